// Controller rumble: one short-lived object per request that starts the motors of the
// port's controller two steps later and stops them once its time of real time has run.
#include "game/input/input.h"

namespace kts {

Value scr_input_vibrate_input(const Value& port, const Value& l, const Value& r, const Value& t) {
  KTS_FRAME(scr_input_vibrate_input);
  namespace g = global;
  with(obj_controller_vibrate, [&] {
    if (inputId == port) instance_destroy();
  });
  if (g::playerInputType[port] != 1) return undefined;
  if (!g::inputRumbleEnabled[port]) return undefined;
  Value rumble = instance_create(0, 0, obj_controller_vibrate);
  inputId.of(rumble) = port;
  intensityL.of(rumble) = l;
  intensityR.of(rumble) = r;
  time.of(rumble) = t;
  return undefined;
}
KTS_SCRIPT(scr_input_vibrate_input);

KTS_EVENT(obj_controller_vibrate, Create, 0) {
  inputId = 0;
  controllerId = 0;
  intensityL = 1;
  intensityR = 1;
  time = 300;
  scr_timect_reset();
  alarm[0] = 2;
}

KTS_EVENT(obj_controller_vibrate, Alarm, 0) {
  scr_timect_reset();
  controllerId = global::playerInputControllerSlot[inputId];
  gamepad_set_vibration(controllerId, intensityL, intensityR);
}

KTS_EVENT(obj_controller_vibrate, Step, 0) {
  scr_timect_update();
  if (scr_timect_check(time)) {
    gamepad_set_vibration(controllerId, 0, 0);
    instance_destroy();
  }
}

}  // namespace kts
