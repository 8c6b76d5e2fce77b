// Small utilities on single numbers.
#include "game/core/core.h"

namespace kts {

// x kept between a and b, given in either order. A value that is not a number never
// wins a comparison of min and max, so it comes out as the lower bound.
Value math_bound(const Value& x, const Value& a, const Value& b) {
  KTS_FRAME(math_bound);
  Value low = min(a, b);
  Value high = max(a, b);
  return min(max(low, x), high);
}
KTS_SCRIPT(math_bound);

// The angle brought into [−π, π] one turn at a time.
Value math_bound_rad(Value angle) {
  KTS_FRAME(math_bound_rad);
  // No number of turns brings an infinite angle, or one that is not a number, into
  // range: they come back as they are.
  if ((angle > 3.141592653589793 || angle < -3.141592653589793) && (is_infinity(angle) || is_nan(angle))) {
    return angle;
  }
  while (angle > 3.141592653589793) angle -= 6.283185307179586;
  while (angle < -3.141592653589793) angle += 6.283185307179586;
  return angle;
}
KTS_SCRIPT(math_bound_rad);

// Strictly between low and high; the bounds are not put in order.
Value math_contained_exclusive(const Value& x, const Value& low, const Value& high) {
  KTS_FRAME(math_contained_exclusive);
  return x > low && x < high;
}
KTS_SCRIPT(math_contained_exclusive);

// x reflected about centre.
Value math_mirror(const Value& x, const Value& centre) {
  KTS_FRAME(math_mirror);
  Value d = x - centre;
  return centre - d;
}
KTS_SCRIPT(math_mirror);

// A remainder with the sign of the divisor (the operator keeps the dividend's).
Value math_modulo(const Value& x, const Value& m) {
  KTS_FRAME(math_modulo);
  Value r = x % m;
  return (r + m) % m;
}
KTS_SCRIPT(math_modulo);

// x rounded to a multiple of m, ties to the even multiple.
Value math_round_mult(const Value& x, const Value& m) {
  KTS_FRAME(math_round_mult);
  return round(x / m) * m;
}
KTS_SCRIPT(math_round_mult);

Value math_diff(const Value& a, const Value& b) {
  KTS_FRAME(math_diff);
  return abs((a - b).AsReal());
}
KTS_SCRIPT(math_diff);

Value math_deg_to_rad(const Value& degrees) {
  KTS_FRAME(math_deg_to_rad);
  return degtorad(degrees.AsReal());
}
KTS_SCRIPT(math_deg_to_rad);

// Divides by 3.14159, not π: π radians come out as 180.000152 degrees.
Value math_rad_to_deg(const Value& radians) {
  KTS_FRAME(math_rad_to_deg);
  return (radians * 180) / 3.14159;
}
KTS_SCRIPT(math_rad_to_deg);

}  // namespace kts
