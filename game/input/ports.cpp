// Input ports: which device drives which port, the single-player and multiplayer set-ups,
// devices joining and leaving, the device families the options switch off, and the kind of
// controller a port shows button pictures for. The set-ups, the reset and the joins run
// with the input controller as self.
#include "game/input/input.h"

namespace kts {

Value scr_input_setup_ports_single() {
  KTS_FRAME(scr_input_setup_ports_single);
  namespace g = global;
  g::multiplayerMode = false;
  acceptingNewPlayers = false;
  Value type0 = g::playerInputType[0];
  Value slot0 = g::playerInputControllerSlot[0];
  scr_input_controller_reset_all();
  for (Value i = 0; i < g::playerInputMax; ++i) {
    g::playerInputType[i] = 3;
    g::playerInputControllerSlot[i] = -1;
    g::inputI2P[i] = 0;
  }
  for (Value s = 0; s < g::playerInputControllerSlotsMax; ++s) g::playerInputForController[s] = 0;
  for (Value p = 0; p < 10; ++p) g::inputP2I[p] = 0;
  // The device used last keeps port 0.
  g::playerInputType[0] = type0;
  g::playerInputControllerSlot[0] = slot0;
  g::playerInputForKeyboard = 0;
  g::playerInputs = 1;
  noNewInputsFor = 300;
  noNewInputsAt = current_time;
  return undefined;
}
KTS_SCRIPT(scr_input_setup_ports_single);

Value scr_input_setup_ports_mult() {
  KTS_FRAME(scr_input_setup_ports_mult);
  namespace g = global;
  g::multiplayerMode = true;
  acceptingNewPlayers = true;
  scr_input_controller_reset_all();
  for (Value i = 0; i < g::playerInputMax; ++i) {
    g::playerInputType[i] = 3;
    g::playerInputControllerSlot[i] = -1;
  }
  for (Value s = 0; s < g::playerInputControllerSlotsMax; ++s) g::playerInputForController[s] = -1;
  g::playerInputForKeyboard = -1;
  g::playerInputs = 0;
  noNewInputsFor = 300;
  noNewInputsAt = current_time;
  return undefined;
}
KTS_SCRIPT(scr_input_setup_ports_mult);

Value scr_input_controller_reset_all() {
  KTS_FRAME(scr_input_controller_reset_all);
  namespace g = global;
  g::inputPressed = 0;
  g::inputHeld = 0;
  g::inputReleased = 0;
  g::inputPressedAny = 0;
  g::inputHeldAny = 0;
  g::inputReleasedAny = 0;
  g::inputLock = 0;
  g::inputXAxis = 0;
  g::inputYAxis = 0;
  g::inputPressedIIL = 0;
  g::inputHeldIIL = 0;
  g::inputReleasedIIL = 0;
  g::inputXAxisIIL = 0;
  g::inputYAxisIIL = 0;
  g::inputNonLockNum = 0;
  g::inputNonLockBin = 0;
  for (Value p = 0; p < g::networkInputMax; ++p) {
    for (Value a = 0; a < 20; ++a) {
      g::inputPressedIIL[p][a] = false;
      g::inputHeldIIL[p][a] = false;
      g::inputReleasedIIL[p][a] = false;
      g::inputPressed[p][a] = false;
      g::inputHeld[p][a] = false;
      g::inputReleased[p][a] = false;
      g::inputPressedAny[a] = false;
      g::inputHeldAny[a] = false;
      g::inputReleasedAny[a] = false;
    }
  }
  for (Value p = 0; p < g::networkInputMax; ++p) {
    g::inputXAxis[p] = 0;
    g::inputYAxis[p] = 0;
    g::inputLock[p] = false;
    tapOnceNeutralH[p] = false;
    tapOnceNeutralV[p] = false;
    // Read before the next pass writes them, the unlocked axes answer 0 rather than fail.
    g::inputXAxisIIL[p] = 0;
    g::inputYAxisIIL[p] = 0;
  }
  return undefined;
}
KTS_SCRIPT(scr_input_controller_reset_all);

namespace {
// The lowest active port that no device drives, or a new port while there is room; -1 when
// all nine are in use.
Value free_port_for_join() {
  namespace g = global;
  for (Value i = 0; i < g::playerInputs; ++i) {
    if (g::playerInputType[i] == 3) return i;
  }
  if (g::playerInputs < g::playerInputMax) {
    Value port = g::playerInputs;
    g::playerInputs += 1;
    acceptingNewPlayers = g::playerInputs < g::playerInputMax;
    return port;
  }
  return -1;
}
}  // namespace

Value scr_input_assign_slot_keyboard() {
  KTS_FRAME(scr_input_assign_slot_keyboard);
  namespace g = global;
  Value port = free_port_for_join();
  if (port < 0) return undefined;
  g::playerInputType[port] = 0;
  g::playerInputControllerSlot[port] = 8;
  g::playerInputForKeyboard = port;
  return undefined;
}
KTS_SCRIPT(scr_input_assign_slot_keyboard);

Value scr_input_assign_slot_controller(const Value& slot) {
  KTS_FRAME(scr_input_assign_slot_controller);
  namespace g = global;
  Value port = free_port_for_join();
  if (port < 0) return undefined;
  g::playerInputType[port] = 1;
  g::playerInputControllerSlot[port] = slot;
  g::playerInputForController[slot] = port;
  return undefined;
}
KTS_SCRIPT(scr_input_assign_slot_controller);

Value scr_input_controller_no_new_players() {
  KTS_FRAME(scr_input_controller_no_new_players);
  acceptingNewPlayers = false;
  return undefined;
}
KTS_SCRIPT(scr_input_controller_no_new_players);

Value scr_input_disconnect_unassigned() {
  KTS_FRAME(scr_input_disconnect_unassigned);
  namespace g = global;
  for (Value i = 0; i < g::playerInputs; ++i) {
    if (g::inputI2P[i] >= 0) continue;
    g::playerInputType[i] = 3;
    Value slot = g::playerInputControllerSlot[i];
    g::playerInputControllerSlot[i] = -1;
    if (slot >= 0 && slot <= 7) g::playerInputForController[slot] = -1;
    if (i == g::playerInputForKeyboard) g::playerInputForKeyboard = -1;
  }
  return undefined;
}
KTS_SCRIPT(scr_input_disconnect_unassigned);

Value scr_input_disconnect_disabled() {
  KTS_FRAME(scr_input_disconnect_disabled);
  namespace g = global;
  if (g::config[39]) {
    for (Value s = 0; s < 4; ++s) {
      g::playerInputControllerPluggedIn[s] = false;
      g::playerInputForController[s] = -1;
    }
  }
  if (g::config[38]) {
    for (Value s = 4; s < 8; ++s) {
      g::playerInputControllerPluggedIn[s] = false;
      g::playerInputForController[s] = -1;
    }
  }
  if (g::config[40]) {
    g::playerInputForKeyboard = -1;
    for (Value i = 0; i < g::playerInputs; ++i) {
      if (g::playerInputType[i] == 0) {
        g::playerInputType[i] = 3;
        g::playerInputControllerSlot[i] = -1;
      }
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_input_disconnect_disabled);

Value scr_input_check_disconnected(const Value& port) {
  KTS_FRAME(scr_input_check_disconnected);
  namespace g = global;
  if (g::playerInputType[port] != 1) return false;
  Value slot = g::playerInputControllerSlot[port];
  // A slot past the controllers (a keyboard port retyped by hand) has no controller to be plugged in.
  if (slot < 0 || slot >= g::playerInputControllerSlotsMax) return true;
  return !g::playerInputControllerPluggedIn[slot];
}
KTS_SCRIPT(scr_input_check_disconnected);

Value scr_input_get_controller_type(const Value& port) {
  KTS_FRAME(scr_input_get_controller_type);
  namespace g = global;
  Value type = g::playerInputType[port];
  if (type == 3) return 0;
  if (type == 0) return 1;
  if (type == 1) {
    if (g::config[37]) return 3;
    return g::playerInputControllerSlot[port] < 4 ? 2 : 3;
  }
  if (type == 2) return 4;
  return undefined;
}
KTS_SCRIPT(scr_input_get_controller_type);

}  // namespace kts
