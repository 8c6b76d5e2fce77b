// Questions of timed logic asked once a step with two readings of a timer (the one of
// the previous step and the one of now), and amounts scaled by the frame rate.
#include "game/core/core.h"

namespace kts {

// Closed at low, open at high: with readings (p, c) then (c, n), a time equal to c
// counts in the second step only, so every timed action fires exactly once.
Value math_check_interval(const Value& low, const Value& high, const Value& x) {
  KTS_FRAME(math_check_interval);
  return x >= low && x < high;
}
KTS_SCRIPT(math_check_interval);

// Whether a multiple of the interval was passed between the two readings: the
// remainder fell. One answer a step, however many multiples were passed.
Value math_repeat_each_interval(const Value& interval, const Value& previous, const Value& current) {
  KTS_FRAME(math_repeat_each_interval);
  Value whole = floor(interval);
  Value a = current % whole;
  Value b = previous % whole;
  return b > a;
}
KTS_SCRIPT(math_repeat_each_interval);

// How many multiples of the interval lie in (previous, current].
Value math_repeat_interval_times(const Value& interval, const Value& previous, const Value& current) {
  KTS_FRAME(math_repeat_interval_times);
  Value gridPrevious = previous - previous % interval;
  return floor((current - gridPrevious) / interval);
}
KTS_SCRIPT(math_repeat_interval_times);

// An amount meant per frame at 60 frames a second, per frame at the measured rate.
Value math_inc_per_frame(const Value& amount) {
  KTS_FRAME(math_inc_per_frame);
  Value factor = 60 / fps;
  return amount * factor;
}
KTS_SCRIPT(math_inc_per_frame);

// An amount meant per second, per frame at the measured rate.
Value math_inc_per_second(const Value& amount) {
  KTS_FRAME(math_inc_per_second);
  Value factor = 1 / fps;
  return amount * factor;
}
KTS_SCRIPT(math_inc_per_second);

// Steps value, starting over at minimum past maximum; below minimum it stays at minimum.
Value math_increment_loop(const Value& minimum, const Value& maximum, const Value& step, const Value& value) {
  KTS_FRAME(math_increment_loop);
  Value r = value + step;
  if (r > maximum) r = minimum;
  if (r < minimum) r = minimum;
  return r;
}
KTS_SCRIPT(math_increment_loop);

}  // namespace kts
