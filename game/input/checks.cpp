// The checks: what the rest of the game asks about the game actions, answered from the
// arrays the per-step sampling filled. They read only; a mode other than pressed (0),
// released (1) or held (2) matches nothing.
#include "game/input/input.h"

namespace kts {

Value scr_input_check(const Value& action, const Value& mode) {
  KTS_FRAME(scr_input_check);
  namespace g = global;
  if (mode == 0) return g::inputPressedAny[action];
  if (mode == 1) return g::inputReleasedAny[action];
  if (mode == 2) return g::inputHeldAny[action];
  return false;
}
KTS_SCRIPT(scr_input_check);

Value scr_input_check_i(const Value& action, const Value& mode, const Value& port) {
  KTS_FRAME(scr_input_check_i);
  namespace g = global;
  if (scr_input_check_nonlocal(port)) return false;
  if (mode == 0) return g::inputPressed[port][action];
  if (mode == 1) return g::inputReleased[port][action];
  if (mode == 2) return g::inputHeld[port][action];
  return false;
}
KTS_SCRIPT(scr_input_check_i);

Value scr_input_check_p(const Value& action, const Value& mode, const Value& player) {
  KTS_FRAME(scr_input_check_p);
  if (global::playerRemove[0][player]) return false;
  return scr_input_check_i(action, mode, global::inputP2I[player]);
}
KTS_SCRIPT(scr_input_check_p);

Value scr_input_check_iil(const Value& action, const Value& mode, const Value& port) {
  KTS_FRAME(scr_input_check_iil);
  namespace g = global;
  if (mode == 0) return g::inputPressedIIL[port][action];
  if (mode == 1) return g::inputReleasedIIL[port][action];
  if (mode == 2) return g::inputHeldIIL[port][action];
  return false;
}
KTS_SCRIPT(scr_input_check_iil);

Value scr_input_check_nonlocal(const Value& port) {
  KTS_FRAME(scr_input_check_nonlocal);
  if (port < 0) return true;
  Value type = global::playerInputType[port];
  return type == 2 || type == 3;
}
KTS_SCRIPT(scr_input_check_nonlocal);

Value scr_input_check_axis_value_i(const Value& axis, const Value& port) {
  KTS_FRAME(scr_input_check_axis_value_i);
  if (scr_input_check_nonlocal(port)) return 0;
  if (axis == 32785) return global::inputXAxis[port];
  if (axis == 32786) return global::inputYAxis[port];
  return 0;
}
KTS_SCRIPT(scr_input_check_axis_value_i);

Value scr_input_check_axis_value_iil(const Value& axis, const Value& port) {
  KTS_FRAME(scr_input_check_axis_value_iil);
  if (axis == 32785) return global::inputXAxisIIL[port];
  if (axis == 32786) return global::inputYAxisIIL[port];
  return 0;
}
KTS_SCRIPT(scr_input_check_axis_value_iil);

Value scr_input_check_axis_value_p(const Value& axis, const Value& player) {
  KTS_FRAME(scr_input_check_axis_value_p);
  return scr_input_check_axis_value_i(axis, global::inputP2I[player]);
}
KTS_SCRIPT(scr_input_check_axis_value_p);

Value scr_input_check_confirm(const Value& mode) {
  KTS_FRAME(scr_input_check_confirm);
  return scr_input_check(12, mode) || scr_input_check(13, mode);
}
KTS_SCRIPT(scr_input_check_confirm);

Value scr_input_check_confirm_i(const Value& mode, const Value& port) {
  KTS_FRAME(scr_input_check_confirm_i);
  return scr_input_check_i(12, mode, port) || scr_input_check_i(13, mode, port);
}
KTS_SCRIPT(scr_input_check_confirm_i);

Value scr_input_check_confirm_iil(const Value& mode, const Value& port) {
  KTS_FRAME(scr_input_check_confirm_iil);
  return scr_input_check_iil(12, mode, port) || scr_input_check_iil(13, mode, port);
}
KTS_SCRIPT(scr_input_check_confirm_iil);

Value scr_input_check_confirm_p(const Value& mode, const Value& player) {
  KTS_FRAME(scr_input_check_confirm_p);
  return scr_input_check_confirm_i(mode, global::inputP2I[player]);
}
KTS_SCRIPT(scr_input_check_confirm_p);

Value scr_input_check_cancel(const Value& mode) {
  KTS_FRAME(scr_input_check_cancel);
  return scr_input_check(14, mode) || scr_input_check(15, mode);
}
KTS_SCRIPT(scr_input_check_cancel);

Value scr_input_check_cancel_i(const Value& mode, const Value& port) {
  KTS_FRAME(scr_input_check_cancel_i);
  return scr_input_check_i(14, mode, port) || scr_input_check_i(15, mode, port);
}
KTS_SCRIPT(scr_input_check_cancel_i);

Value scr_input_check_cancel_iil(const Value& mode, const Value& port) {
  KTS_FRAME(scr_input_check_cancel_iil);
  return scr_input_check_iil(14, mode, port) || scr_input_check_iil(15, mode, port);
}
KTS_SCRIPT(scr_input_check_cancel_iil);

Value scr_input_check_cancel_p(const Value& mode, const Value& player) {
  KTS_FRAME(scr_input_check_cancel_p);
  return scr_input_check_cancel_i(mode, global::inputP2I[player]);
}
KTS_SCRIPT(scr_input_check_cancel_p);

}  // namespace kts
