// Geometric questions.
#include "game/core/core.h"

namespace kts {

// Whether (px, py) lies inside the quadrilateral A (x1, y1), B (x2, y2), D (x4, y4),
// C (x3, y3), going round A → B → D → C. Each edge's cross product must be negative:
// with y growing downwards that is A top-left, B bottom-left, D bottom-right, C
// top-right. A point on an edge is outside.
Value math_point_within_rect(const Value& px, const Value& py, const Value& x1, const Value& y1, const Value& x2,
                             const Value& y2, const Value& x3, const Value& y3, const Value& x4, const Value& y4) {
  KTS_FRAME(math_point_within_rect);
  if ((x2 - x1) * (py - y1) - (y2 - y1) * (px - x1) < 0) {
    if ((x1 - x3) * (py - y3) - (y1 - y3) * (px - x3) < 0) {
      if ((x3 - x4) * (py - y4) - (y3 - y4) * (px - x4) < 0) {
        if ((x4 - x2) * (py - y2) - (y4 - y2) * (px - x2) < 0) return true;
      }
    }
  }
  return false;
}
KTS_SCRIPT(math_point_within_rect);

}  // namespace kts
