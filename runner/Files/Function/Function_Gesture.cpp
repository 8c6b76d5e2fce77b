// The gesture settings: eleven setters and their getters. Times are given in seconds
// and kept in microseconds; no setter checks its argument.
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Function.h"
#include "Files/IO/Gesture.h"

namespace {

GestureSettings& S() { return g_Gestures.settings; }

int64_t Micros(const RValue* a) { return int64_t(QXGetArgReal(a, 0) * 1000000.0); }

template <int64_t GestureSettings::*Field>
void SetTime(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  S().*Field = Micros(a);
}
template <int64_t GestureSettings::*Field>
void GetTime(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&r, double(S().*Field) / 1000000.0);
}
template <float GestureSettings::*Field>
void SetFloat(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  S().*Field = QXGetArgFloat(a, 0);
}
template <float GestureSettings::*Field>
void GetFloat(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&r, double(S().*Field));
}
void SetTapCount(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) { S().tapCount = QXGetArgBool(a, 0); }
void GetTapCount(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&r, S().tapCount ? 1 : 0); }

}  // namespace

void Gesture_RegisterFunctions() {
  using G = GestureSettings;
  Function_Register("gesture_drag_time", SetTime<&G::dragTime>, 1, true);
  Function_Register("gesture_drag_distance", SetFloat<&G::dragDistance>, 1, true);
  Function_Register("gesture_flick_speed", SetFloat<&G::flickSpeed>, 1, true);
  Function_Register("gesture_double_tap_time", SetTime<&G::doubleTapTime>, 1, true);
  Function_Register("gesture_double_tap_distance", SetFloat<&G::doubleTapDistance>, 1, true);
  Function_Register("gesture_pinch_distance", SetFloat<&G::pinchDistance>, 1, true);
  Function_Register("gesture_pinch_angle_towards", SetFloat<&G::pinchAngleTowards>, 1, true);
  Function_Register("gesture_pinch_angle_away", SetFloat<&G::pinchAngleAway>, 1, true);
  Function_Register("gesture_rotate_time", SetTime<&G::rotateTime>, 1, true);
  Function_Register("gesture_rotate_angle", SetFloat<&G::rotateAngle>, 1, true);
  Function_Register("gesture_tap_count", SetTapCount, 1, true);
  Function_Register("gesture_get_drag_time", GetTime<&G::dragTime>, 0, true);
  Function_Register("gesture_get_drag_distance", GetFloat<&G::dragDistance>, 0, true);
  Function_Register("gesture_get_flick_speed", GetFloat<&G::flickSpeed>, 0, true);
  Function_Register("gesture_get_double_tap_time", GetTime<&G::doubleTapTime>, 0, true);
  Function_Register("gesture_get_double_tap_distance", GetFloat<&G::doubleTapDistance>, 0, true);
  Function_Register("gesture_get_pinch_distance", GetFloat<&G::pinchDistance>, 0, true);
  Function_Register("gesture_get_pinch_angle_towards", GetFloat<&G::pinchAngleTowards>, 0, true);
  Function_Register("gesture_get_pinch_angle_away", GetFloat<&G::pinchAngleAway>, 0, true);
  Function_Register("gesture_get_rotate_time", GetTime<&G::rotateTime>, 0, true);
  Function_Register("gesture_get_rotate_angle", GetFloat<&G::rotateAngle>, 0, true);
  Function_Register("gesture_get_tap_count", GetTapCount, 0, true);
}
