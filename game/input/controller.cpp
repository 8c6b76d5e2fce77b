// The input controller: one instance for the whole game. It chooses the port set-up at
// every room start, lets devices join and frees lost controllers in every Begin Step
// before the sampling pass, and follows the pads' connection events.
#include "game/input/input.h"

namespace kts {

namespace {
// Any key held, or the mouse moved or clicked in the cursor controller's last step.
bool keyboard_activity() {
  namespace g = global;
  return keyboard_check(1) || g::mouseMoved || g::mouseLC || g::mouseRC || g::mouseMC;
}
}  // namespace

KTS_EVENT(obj_input_controller, Create, 0) {
  noNewInputsFor = 0;
  noNewInputsAt = current_time;
  global::mouseMoved = false;
  global::multiplayerMode = true;
  acceptingNewPlayers = false;
  scr_input_controller_reset_all();
}

KTS_EVENT(obj_input_controller, Other, 4) {
  if (global::config[41]) {
    scr_input_setup_ports_single();
  } else {
    scr_input_setup_ports_mult();
  }
}

KTS_EVENT(obj_input_controller, Step, 1) {
  namespace g = global;
  if (current_time - noNewInputsAt < noNewInputsFor) return;

  if (!g::multiplayerMode) {
    g::playerInputForKeyboard = 0;
    if (!g::config[40] && keyboard_activity()) {
      g::playerInputType[0] = 0;
      g::playerInputControllerSlot[0] = 8;
    }
    for (Value i = 0; i < g::playerInputControllerSlotsMax; ++i) {
      if (!g::playerInputControllerPluggedIn[i]) continue;
      if (g::playerInputType[0] == 1 && g::playerInputControllerSlot[0] == i) continue;
      if (scr_input_controller_any(i)) {
        g::playerInputType[0] = 1;
        g::playerInputControllerSlot[0] = i;
      }
    }
  } else {
    if (acceptingNewPlayers) {
      if (g::playerInputForKeyboard < 0 && !g::config[40] && keyboard_activity()) {
        scr_input_assign_slot_keyboard();
        return;
      }
      for (Value i = 0; i < g::playerInputControllerSlotsMax; ++i) {
        if (g::playerInputControllerPluggedIn[i] && g::playerInputForController[i] == -1 &&
            scr_input_controller_any(i)) {
          scr_input_assign_slot_controller(i);
          return;
        }
      }
    }
    acceptingNewPlayers = g::playerInputs < g::playerInputMax;
    for (Value i = 0; i < g::playerInputs; ++i) {
      if (g::playerInputType[i] == 3) acceptingNewPlayers = true;
    }
    for (Value i = 0; i < g::playerInputs; ++i) {
      if (scr_input_check_disconnected(i)) {
        g::playerInputType[i] = 3;
        g::playerInputControllerSlot[i] = -1;
      }
    }
  }
  scr_input_controller_update_all();
}

KTS_EVENT(obj_input_controller, Other, 75) {
  namespace g = global;
  Value type = ds_map_find_value(async_load, "event_type");
  Value pad = ds_map_find_value(async_load, "pad_index");
  show_debug_message("Event = " + string(type));
  show_debug_message("Pad = " + string(pad));
  if (type == "gamepad discovered") {
    gamepad_set_axis_deadzone(pad, 0.25);
    gamepad_set_button_threshold(pad, 0.25);
    if (g::config[38] && pad >= 4) return;
    if (g::config[39] && pad < 4) return;
    g::playerInputControllerPluggedIn[pad] = true;
  } else if (type == "gamepad lost") {
    g::playerInputControllerPluggedIn[pad] = false;
    g::playerInputForController[pad] = -1;
  }
}

}  // namespace kts
