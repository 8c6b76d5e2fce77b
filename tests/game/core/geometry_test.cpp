// The point-in-quadrilateral test of line collisions.
#include "UtilityWorld.h"

using kts::Value;
using kwtest::IsBool;

namespace {

class Geometry : public kwtest::UtilityWorld {};

struct Quad {
  double x1, y1, x2, y2, x3, y3, x4, y4;  // A, B, C, D
};

bool Within(double px, double py, const Quad& q) {
  Value r = kts::math_point_within_rect(px, py, q.x1, q.y1, q.x2, q.y2, q.x3, q.y3, q.x4, q.y4);
  EXPECT_TRUE(IsBool(r));
  return (bool)r;
}

TEST_F(Geometry, PointWithinRectIsStrictlyInside) {
  // A top-left, B bottom-left, C top-right, D bottom-right.
  const Quad square{0, 0, 0, 10, 10, 0, 10, 10};
  struct Case {
    double px, py;
    bool expected;
  } cases[] = {
      {5, 5, true}, {0.1, 0.1, true}, {9.9, 9.9, true},
      {0, 5, false}, {10, 5, false}, {5, 0, false}, {5, 10, false},  // on each edge
      // The test value is the edge's cross product, the edge's length (10) times the
      // distance: within the epsilon of 0 is outside.
      {0.0000005, 5, false}, {0.000002, 5, true},
      {-1, 5, false}, {15, 5, false}, {5, -1, false}, {5, 11, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Within(c.px, c.py, square), c.expected) << c.px << ", " << c.py;

  // The other turning order encloses nothing.
  const Quad reversed{0, 0, 10, 0, 0, 10, 10, 10};
  EXPECT_FALSE(Within(5, 5, reversed));

  // A diamond: A top, B left, C right, D bottom; the corners of its box are outside.
  const Quad diamond{5, 0, 0, 5, 10, 5, 5, 10};
  EXPECT_TRUE(Within(5, 5, diamond));
  EXPECT_TRUE(Within(7, 4, diamond));
  EXPECT_FALSE(Within(1, 1, diamond));
  EXPECT_FALSE(Within(9, 9, diamond));
}

}  // namespace
