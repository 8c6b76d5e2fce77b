// Small utilities on single numbers.
#include "UtilityWorld.h"

using kts::i64;
using kts::Value;
using kwtest::IsBool;
using kwtest::kInf;
using kwtest::kNaN;
using kwtest::Real;

namespace {

class Numbers : public kwtest::UtilityWorld {};

constexpr double kPi = 3.141592653589793;

TEST_F(Numbers, BoundTakesItsBoundsInEitherOrder) {
  struct Case {
    double x, a, b, expected;
  } cases[] = {{15, 10, 0, 10}, {-5, 0, 10, 0}, {5, 10, 0, 5}, {5, 0, 10, 5}, {kNaN, 0, 10, 0}, {kNaN, 10, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Real(kts::math_bound(c.x, c.a, c.b)), c.expected) << c.x << " " << c.a << " " << c.b;
  }
  // The chosen argument comes back as it was passed.
  EXPECT_EQ(kts::math_bound(i64(5), 0, 10).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(kts::math_bound(20, 0, i64(10)).Kind(), (uint32_t)VALUE_INT64);
}

TEST_F(Numbers, BoundRadTurnsOneTurnAtATime) {
  struct Case {
    double angle, expected;
  } cases[] = {
      {3.2, 3.2 - 2 * kPi},
      {10, 10 - 2 * kPi - 2 * kPi},
      {-3.2, -3.2 + 2 * kPi},
      {kPi, kPi},
      {kPi + 0.000005, kPi + 0.000005},  // within the epsilon of pi
      {-kPi - 0.000005, -kPi - 0.000005},
      {1, 1},
      {-20, -20 + 2 * kPi + 2 * kPi + 2 * kPi},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Real(kts::math_bound_rad(c.angle)), c.expected) << c.angle;
  EXPECT_NEAR(Real(kts::math_bound_rad(3.2)), -3.0832, 0.0001);
  EXPECT_NEAR(Real(kts::math_bound_rad(10)), -2.5664, 0.0001);
  // No number of turns brings these into range: they come back as they are instead
  // of turning for ever.
  EXPECT_EQ(Real(kts::math_bound_rad(kInf)), kInf);
  EXPECT_EQ(Real(kts::math_bound_rad(-kInf)), -kInf);
  EXPECT_TRUE(std::isnan(Real(kts::math_bound_rad(kNaN))));
}

TEST_F(Numbers, ContainedExclusiveExcludesBothEndsAndTheirEpsilon) {
  struct Case {
    double x, low, high;
    bool expected;
  } cases[] = {
      {5, 0, 10, true}, {0, 0, 10, false}, {10, 0, 10, false}, {0.000005, 0, 10, false},
      {9.999995, 0, 10, false}, {0.00002, 0, 10, true}, {5, 10, 0, false},
  };
  for (const Case& c : cases) {
    Value r = kts::math_contained_exclusive(c.x, c.low, c.high);
    EXPECT_TRUE(IsBool(r));
    EXPECT_EQ((bool)r, c.expected) << c.x << " " << c.low << " " << c.high;
  }
}

TEST_F(Numbers, MirrorModuloAndRoundMult) {
  EXPECT_EQ(Real(kts::math_mirror(3, 10)), 17);
  EXPECT_EQ(Real(kts::math_mirror(10, 10)), 10);
  EXPECT_EQ(Real(kts::math_mirror(-4, 0)), 4);

  struct Mod {
    double x, m, expected;
  } mods[] = {{-1, 5, 4}, {7, 5, 2}, {-5, 5, 0}, {3, -5, -2}, {-7, -5, -2}, {12.5, 5, 2.5}, {-0.5, 5, 4.5}};
  for (const Mod& c : mods) EXPECT_EQ(Real(kts::math_modulo(c.x, c.m)), c.expected) << c.x << " " << c.m;
  EXPECT_EQ(kwtest::Raised([] { kts::math_modulo(1, 0); }), "unable to mod by 0");

  struct Round {
    double x, m, expected;
  } rounds[] = {{23, 10, 20}, {25, 10, 20}, {35, 10, 40}, {27, 10, 30}, {7.3, 0.5, 7.5}, {-25, 10, -20}};
  for (const Round& c : rounds) EXPECT_EQ(Real(kts::math_round_mult(c.x, c.m)), c.expected) << c.x << " " << c.m;
  // A multiple of 0 divides by zero without an error.
  EXPECT_TRUE(std::isnan(Real(kts::math_round_mult(7, 0))));
}

TEST_F(Numbers, DiffAndAngleConversionsGiveReals) {
  EXPECT_EQ(Real(kts::math_diff(3, 10)), 7);
  EXPECT_EQ(Real(kts::math_diff(10, 3)), 7);
  Value d = kts::math_diff(i64(3), i64(10));
  EXPECT_EQ(d.Kind(), (uint32_t)VALUE_REAL);
  EXPECT_EQ(Real(d), 7);

  EXPECT_DOUBLE_EQ(Real(kts::math_deg_to_rad(180)), kPi);
  EXPECT_DOUBLE_EQ(Real(kts::math_deg_to_rad(-90)), -kPi / 2);
  EXPECT_EQ(kts::math_deg_to_rad(i64(90)).Kind(), (uint32_t)VALUE_REAL);
  // Divided by 3.14159, not pi.
  EXPECT_DOUBLE_EQ(Real(kts::math_rad_to_deg(kPi)), kPi * 180 / 3.14159);
  EXPECT_NEAR(Real(kts::math_rad_to_deg(kPi)), 180.000152, 0.0000005);
  EXPECT_DOUBLE_EQ(Real(kts::math_rad_to_deg(3.14159)), 180);
  EXPECT_EQ(kwtest::Raised([] { kts::math_diff("ten", 3); }), "unable to convert string \"ten\" to number");
}

}  // namespace
