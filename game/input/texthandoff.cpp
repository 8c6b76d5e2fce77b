// Text entry hand-offs: one step after a box opens it makes the typing control that suits
// the player's port (the on-screen keyboard for a controller, the keyboard control for
// anything else), and whenever a box goes, by a commit or by its creator, it leaves an
// unlocker behind that gives the player's game actions back one step later.
#include "game/input/input.h"

namespace kts {

bool text_entry_port_ok(const Value& port) { return port >= 0 && port < array_length(global::playerInputType); }

KTS_EVENT(obj_text_entry_box, Alarm, 1) {
  const Value box = id;
  // A port the per-port arrays do not hold cannot be a controller's.
  if (text_entry_port_ok(inputId) && global::playerInputType[inputId] == 1) {
    Value ky = y + 200;
    if (y > 400) ky = y - 300;
    Value keyboard = instance_create(x, ky, obj_text_entry_controller_control);
    inputId.of(keyboard) = inputId;
    textBox.of(keyboard) = box;
    scale.of(keyboard) = 0.75;
    depth.of(keyboard) = depth.of(keyboard) - 1;
  } else {
    Value control = instance_create(0, 0, obj_text_entry_keyboard_control);
    inputId.of(control) = inputId;
    textBox.of(control) = box;
  }
}

KTS_EVENT(obj_text_entry_box, CleanUp, 0) {
  Value unlocker = instance_create(0, 0, obj_text_entry_input_unlocker);
  inputId.of(unlocker) = inputId;
}

KTS_EVENT(obj_text_entry_input_unlocker, Create, 0) {
  inputId = 0;
  alarm[0] = 1;
}

KTS_EVENT(obj_text_entry_input_unlocker, Alarm, 0) {
  if (text_entry_port_ok(inputId)) global::inputLock[inputId] = false;
  instance_destroy();
}

}  // namespace kts
