// Distances and sides against segments and intervals, battlefield coordinates, the
// keypad text alignment and the three-axis rotation of the world matrix.
#include <array>

#include "LegacyWorld.h"
#include "fixtures/RecordingGpu.h"
#include "UtilityWorld.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

class Lines : public UtilityWorld {};

TEST_F(Lines, SquaredDistanceToASegment) {
  const struct {
    double x1, y1, x2, y2, px, py, want;
  } cases[] = {
      {0, 0, 10, 0, 5, 3, 9},    // beside it
      {0, 0, 10, 0, 13, 4, 25},  // beyond B
      {0, 0, 10, 0, -3, 4, 25},  // before A
      {0, 0, 10, 0, 10, 2, 4},   // level with B
      {0, 0, 10, 0, 0, -2, 4},   // level with A
      {2, 2, 2, 2, 5, 6, 25},    // A = B
      {0, 0, 0, 10, 4, 5, 16},   // upright
      {0, 0, 3, 4, 3.9, 0.2, 9},  // slanted: 3 units off (1.5, 2) across the line
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Real(kts::math_distsq_line_point(c.x1, c.y1, c.x2, c.y2, c.px, c.py)), c.want, 1e-9)
        << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2 << " to " << c.px << "," << c.py;
  }
}

TEST_F(Lines, LeftOfADirectedLine) {
  const struct {
    double px, py;
    bool left;
  } cases[] = {
      {5, -1, true}, {5, 1, false}, {5, 0, false},
      {5, -0.0000005, false},  // the cross product, -0.000005, is 0 within the epsilon
      {5, -0.000002, true},
      {-20, -1, true},         // beside the line's extension still counts
  };
  for (const auto& c : cases) {
    const Value r = kts::math_line_check_left(0, 0, 10, 0, c.px, c.py);
    EXPECT_TRUE(IsBool(r));
    EXPECT_EQ((bool)r, c.left) << c.px << "," << c.py;
  }
  // Reversing the line swaps the sides.
  EXPECT_FALSE((bool)kts::math_line_check_left(10, 0, 0, 0, 5, -1));
}

TEST_F(Lines, DistanceToAnInterval) {
  const struct {
    double a, b, x, want;
  } cases[] = {
      {2, 8, 5, 0}, {8, 2, 10, 2}, {2, 8, 0, 2}, {2, 8, 8, 0}, {3, 3, 3, 0}, {2, 8, 2, 0}, {8, 2, -1.5, 3.5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Real(kts::math_dist_line_plane(c.a, c.b, c.x)), c.want) << c.a << " " << c.b << " " << c.x;
  }
}

TEST_F(Lines, BattlefieldCoordinatesByMode) {
  g::bfMinX = 100;
  g::bfMaxX = 500;
  g::bfCenterX = 300;
  g::bfWidth = 400;
  g::bfMinY = 50;
  g::bfMaxY = 250;
  g::bfCenterY = 150;
  g::bfHeight = 200;
  const struct {
    Value f, mode;
    double x, y;
  } cases[] = {
      {0.25, 0, 200, 100}, {0.25, 2, 400, 200}, {0.25, Value(), 400, 200}, {0.25, 1, 400, 200},
      {0, 0, 100, 50},     {1, 0, 500, 250},    {0, 2, 500, 250},          {-0.5, 1, 100, 50},
      {0.5, 2.000005, 300, 150},  // within the epsilon of 2
      {0.5, true, 500, 250},      // true is 1: the centre
  };
  for (const auto& c : cases) {
    const Value x = c.mode.IsUndefined() ? kts::scr_get_rx(c.f) : kts::scr_get_rx(c.f, c.mode);
    const Value y = c.mode.IsUndefined() ? kts::scr_get_ry(c.f) : kts::scr_get_ry(c.f, c.mode);
    EXPECT_EQ(Real(x), c.x) << Show(c.f) << " mode " << Show(c.mode);
    EXPECT_EQ(Real(y), c.y) << Show(c.f) << " mode " << Show(c.mode);
  }
  g::bfWidth = "wide";
  EXPECT_NE(Raised([] { kts::scr_get_rx(0.5, 0); }), "");
}

TEST_F(Lines, AlignmentByKeypadCode) {
  const struct {
    Value code;
    double h, v;  // what the code leaves, from right and bottom before it
  } cases[] = {
      {1, 0, 2}, {2, 1, 2}, {3, 2, 2}, {4, 0, 1}, {5, 1, 1}, {6, 2, 1}, {7, 0, 0}, {8, 1, 0}, {9, 2, 0},
      {7.000005, 0, 0},
      {0, 2, 2}, {10, 2, 2}, {6.5, 2, 2}, {Value(), 2, 2},  // unchanged
  };
  for (const auto& c : cases) {
    kts::draw_set_halign(2);
    kts::draw_set_valign(2);
    EXPECT_TRUE(kts::scr_align(c.code).IsUndefined());
    EXPECT_EQ(Real(Builtin("draw_get_halign")), c.h) << Show(c.code);
    EXPECT_EQ(Real(Builtin("draw_get_valign")), c.v) << Show(c.code);
  }
}

// --- the three-axis rotation of the world matrix ----------------------------------------------

// The matrices live on the device: a recording one.
class Rotation : public UtilityWorld {
 protected:
  void SetUp() override {
    UtilityWorld::SetUp();
    display_ = std::make_unique<RecordingDisplay>();
  }
  void TearDown() override {
    display_.reset();
    UtilityWorld::TearDown();
  }

 private:
  std::unique_ptr<RecordingDisplay> display_;
};

std::array<double, 16> World() {
  const Value m = kts::matrix_get(2);
  std::array<double, 16> out{};
  for (int i = 0; i < 16; ++i) out[size_t(i)] = m[i].AsReal();
  return out;
}
// A point as a row vector through the world matrix.
std::array<double, 3> Through(double x, double y, double z) {
  const std::array<double, 16> m = World();
  return {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
          x * m[2] + y * m[6] + z * m[10] + m[14]};
}
void SetWorld(const std::array<double, 16>& m) {
  Value a = Builtin("array_create", {16, 0});
  for (int i = 0; i < 16; ++i) a[i] = m[size_t(i)];
  kts::matrix_set(2, a);
}
constexpr std::array<double, 16> kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void ExpectPoint(const std::array<double, 3>& got, double x, double y, double z, const char* what) {
  EXPECT_NEAR(got[0], x, 1e-6) << what;
  EXPECT_NEAR(got[1], y, 1e-6) << what;
  EXPECT_NEAR(got[2], z, 1e-6) << what;
}

TEST_F(Rotation, RotationXyzTurnsAboutXThenYThenZAfterTheWorld) {
  const struct {
    double ax, ay, az;
    std::array<double, 3> from, to;
  } cases[] = {
      {90, 0, 0, {0, 1, 0}, {0, 0, -1}},
      {0, 90, 0, {1, 0, 0}, {0, 0, 1}},
      {0, 0, 90, {1, 0, 0}, {0, -1, 0}},
      // x first: (0, 1, 0) -> (0, 0, -1) -> y -> (1, 0, 0); y first would give (0, 0, -1).
      {90, 90, 0, {0, 1, 0}, {1, 0, 0}},
      // y then z: (1, 0, 0) -> (0, 0, 1) stays on z; z then y would give (0, -1, 0).
      {0, 90, 90, {1, 0, 0}, {0, 0, 1}},
  };
  for (const auto& c : cases) {
    SetWorld(kIdentity);
    EXPECT_TRUE(kts::d3d_transform_add_rotation_xyz(c.ax, c.ay, c.az).IsUndefined());
    ExpectPoint(Through(c.from[0], c.from[1], c.from[2]), c.to[0], c.to[1], c.to[2], "rotation");
  }
  // The world's own transformation acts first: a translation by (1, 2, 3), then the turn.
  SetWorld({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1});
  kts::d3d_transform_add_rotation_xyz(0, 0, 90);
  ExpectPoint(Through(0, 0, 0), 2, -1, 3, "after a translation");
}

TEST_F(Rotation, RotationXyzByNothingWritesTheWorldBack) {
  const std::array<double, 16> m{2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1};
  SetWorld(m);
  kts::d3d_transform_add_rotation_xyz(0, 0.000005, 0);  // within the epsilon of 0
  EXPECT_EQ(World(), m);
  // dcos(90) is not exactly 0: the product is taken once.
  SetWorld(kIdentity);
  kts::d3d_transform_add_rotation_xyz(0, 0, 90);
  const std::array<double, 16> w = World();
  EXPECT_EQ(w[1], -1);
  EXPECT_EQ(w[4], 1);
  EXPECT_NEAR(w[0], 6.1e-17, 1e-16);
}

}  // namespace
}  // namespace kwtest
