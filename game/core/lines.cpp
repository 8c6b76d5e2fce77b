// Distances and sides of points against segments, lines and intervals.
#include "game/core/core.h"

namespace kts {

// The squared distance from P to the segment AB: to the nearer end when P lies beyond
// it along the segment, else to the line through A and B.
Value math_distsq_line_point(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& px,
                             const Value& py) {
  KTS_FRAME(math_distsq_line_point);
  Value dx = x2 - x1;
  Value dy = y2 - y1;
  Value ax = px - x1;
  Value ay = py - y1;
  Value bx = px - x2;
  Value by = py - y2;
  Value cross = dx * ay - dy * ax;
  if (dx * bx + dy * by > 0) return bx * bx + by * by;
  if ((-dx) * ax - dy * ay > 0) return ax * ax + ay * ay;
  Value length = dx * dx + dy * dy;
  if (length != 0) return cross * cross / length;
  // A and B coincide.
  return bx * bx + by * by;
}
KTS_SCRIPT(math_distsq_line_point);

// With y growing downwards: whether P lies on the left looking from A towards B.
Value math_line_check_left(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& px,
                           const Value& py) {
  KTS_FRAME(math_line_check_left);
  return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1) < 0;
}
KTS_SCRIPT(math_line_check_left);

// The distance from x to the interval between a and b (0 inside it).
Value math_dist_line_plane(const Value& a, const Value& b, const Value& x) {
  KTS_FRAME(math_dist_line_plane);
  Value lo = min(a, b);
  Value hi = max(a, b);
  if (math_check_interval(lo, hi, x)) return 0;
  return min(abs(a - x), abs(b - x));
}
KTS_SCRIPT(math_dist_line_plane);

}  // namespace kts
