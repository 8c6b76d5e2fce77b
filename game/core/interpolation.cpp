// Fractions into values, values into fractions, and spans of time into fractions. Times
// come in as arguments, in the caller's unit (game-time milliseconds as a rule).
#include "game/core/core.h"

namespace kts {

// a at t <= 0, b at t >= 1, the straight line between.
Value math_percent_between(const Value& a, const Value& b, const Value& t) {
  KTS_FRAME(math_percent_between);
  if (t <= 0) return a;
  if (t >= 1) return b;
  return a + (b - a) * t;
}
KTS_SCRIPT(math_percent_between);

Value math_percent_between_unbound(const Value& a, const Value& b, const Value& t) {
  KTS_FRAME(math_percent_between_unbound);
  return a + (b - a) * t;
}
KTS_SCRIPT(math_percent_between_unbound);

// Where x lies between a and b, as a fraction.
Value math_percent_get(const Value& a, const Value& b, const Value& x) {
  KTS_FRAME(math_percent_get);
  return (x - a) / (b - a);
}
KTS_SCRIPT(math_percent_get);

Value math_percent_get_bound(const Value& a, const Value& b, const Value& x) {
  KTS_FRAME(math_percent_get_bound);
  return math_bound(math_percent_get(a, b, x), 0, 1);
}
KTS_SCRIPT(math_percent_get_bound);

// from until start, to from start + duration on, and the line between.
Value math_lerp_between(const Value& from, const Value& to, const Value& start, const Value& duration,
                        const Value& now) {
  KTS_FRAME(math_lerp_between);
  return math_percent_between(from, to, (now - start) / duration);
}
KTS_SCRIPT(math_lerp_between);

Value math_lerp_between_unbound(const Value& from, const Value& to, const Value& start, const Value& duration,
                                const Value& now) {
  KTS_FRAME(math_lerp_between_unbound);
  Value t = (now - start) / duration;
  return from + (to - from) * t;
}
KTS_SCRIPT(math_lerp_between_unbound);

// Eases current towards target by percentStepGt / steps of the way each step, so the
// easing follows game time: it stands still in pause and hit-stop.
Value math_lerp_smooth_gt(Value current, Value target, Value steps, Value threshold) {
  KTS_FRAME(math_lerp_smooth_gt);
  if (threshold == undefined) threshold = 0.01;
  if (math_diff(current, target) < threshold) return target;
  return math_lerp_between(current, target, 0, steps, global::percentStepGt);
}
KTS_SCRIPT(math_lerp_smooth_gt);

// The same on clock time, for the interface: it keeps moving while the game is paused.
Value math_lerp_smooth_ct(Value current, Value target, Value steps, Value snap) {
  KTS_FRAME(math_lerp_smooth_ct);
  if (snap == undefined) snap = 0.01;
  if (math_diff(current, target) < snap) return target;
  return math_lerp_between(current, target, 0, steps, global::percentStepCt);
}
KTS_SCRIPT(math_lerp_smooth_ct);

// From from to to between start and end, overshooting by about 9.4 % of the way before
// it settles.
Value math_bounce_lerp(const Value& from, const Value& to, const Value& start, const Value& end, const Value& now) {
  KTS_FRAME(math_bounce_lerp);
  Value duration = end - start;
  Value span = to - from;
  if (now > end) return to;
  if (duration <= 0) return to;
  if (now < start) return from;
  Value t = (now - start) / duration;
  Value bounce = (4 * t - 4.6125 * power(t, 2)) + 1.6125 * power(t, 3);
  return from + bounce * span;
}
KTS_SCRIPT(math_bounce_lerp);

// The scale that fits size into room without enlarging it.
Value math_fit_within(const Value& size, const Value& room) {
  KTS_FRAME(math_fit_within);
  Value r = room / size;
  if (r > 1) return 1;
  return r;
}
KTS_SCRIPT(math_fit_within);

}  // namespace kts
