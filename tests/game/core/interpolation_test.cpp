// Fractions into values and back, spans of time into fractions, easing towards a target
// on game time and clock time, the overshooting curve and the fitting scale.
#include "UtilityWorld.h"

using kts::i64;
using kts::undefined;
using kts::Value;
using kwtest::kInf;
using kwtest::kNaN;
using kwtest::Real;
namespace g = kts::global;

namespace {

class Interpolation : public kwtest::UtilityWorld {};

// The overshooting curve, from its formula.
double Bounce(double t) { return (4 * t - 4.6125 * t * t) + 1.6125 * t * t * t; }

TEST_F(Interpolation, PercentBetweenHoldsAtTheEndsWithinTheEpsilon) {
  struct Case {
    double t, expected;
  } cases[] = {
      {-0.5, 10}, {1.5, 20}, {0.25, 12.5}, {0.000005, 10}, {0.999995, 20}, {0.00002, 10.0002}, {kNaN, 20},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_percent_between(10, 20, c.t)), c.expected) << c.t;
  }
  // The ends come back as they were passed.
  EXPECT_STREQ(kts::math_percent_between("start", 20, 0).Text(), "start");
  EXPECT_EQ(kts::math_percent_between(10, i64(20), 1).Kind(), (uint32_t)VALUE_INT64);

  EXPECT_EQ(Real(kts::math_percent_between_unbound(10, 20, 1.5)), 25);
  EXPECT_EQ(Real(kts::math_percent_between_unbound(10, 20, -0.5)), 5);
}

TEST_F(Interpolation, PercentGetHasNoGuardAndItsBoundFormClamps) {
  EXPECT_EQ(Real(kts::math_percent_get(10, 20, 15)), 0.5);
  EXPECT_EQ(Real(kts::math_percent_get(10, 20, 25)), 1.5);
  EXPECT_EQ(Real(kts::math_percent_get(10, 10, 15)), kInf);
  EXPECT_TRUE(std::isnan(Real(kts::math_percent_get(10, 10, 10))));
  EXPECT_EQ(Real(kts::math_percent_get_bound(10, 20, 25)), 1);
  EXPECT_EQ(Real(kts::math_percent_get_bound(20, 10, 25)), 0);
  EXPECT_EQ(Real(kts::math_percent_get_bound(10, 20, 12)), 0.2);
}

TEST_F(Interpolation, LerpBetweenHoldsBeforeTheStartAndAfterTheEnd) {
  struct Case {
    double duration, now, expected;
  } cases[] = {
      {500, 1250, 50}, {500, 900, 0}, {500, 1600, 100}, {500, 1000, 0}, {500, 1500, 100},
      // A duration of 0 jumps at the start.
      {0, 999, 0}, {0, 1000, 100}, {0, 5000, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real(kts::math_lerp_between(0, 100, 1000, c.duration, c.now)), c.expected) << c.duration << " " << c.now;
  }
  // The unbounded form carries the line on at both ends.
  EXPECT_EQ(Real(kts::math_lerp_between_unbound(0, 100, 1000, 500, 1600)), 120);
  EXPECT_EQ(Real(kts::math_lerp_between_unbound(0, 100, 1000, 500, 500)), -100);
}

TEST_F(Interpolation, SmoothLerpsFollowTheirOwnClock) {
  struct Case {
    double stepGt, current, target, steps;
    Value threshold;
    double expected;
  } cases[] = {
      {1, 0, 100, 10, undefined, 10},
      {2, 0, 100, 10, undefined, 20},
      {0, 0, 100, 10, undefined, 0},       // game time stands still
      {1, 99.995, 100, 10, undefined, 100},  // within the default threshold 0.01
      {1, 99.98, 100, 10, undefined, 99.982},
      {1, 96, 100, 10, 5, 100},
      {1, 0, 100, 0.5, undefined, 100},  // fewer steps than the step's length
      {0, 0, 100, 0, undefined, 100},    // steps 0: at once, even standing still
      {1, 0, 100, -10, undefined, 0},
  };
  for (const Case& c : cases) {
    g::percentStepGt = c.stepGt;
    g::percentStepCt = 7;  // the clock-time form's, not this one's
    EXPECT_DOUBLE_EQ(Real(kts::math_lerp_smooth_gt(c.current, c.target, c.steps, c.threshold)), c.expected)
        << c.stepGt << " " << c.current << " " << c.steps;
  }
  // Fed back each step, each step takes a tenth of what is left.
  g::percentStepGt = 1;
  Value v = 0;
  for (int i = 0; i < 3; ++i) v = kts::math_lerp_smooth_gt(v, 100, 10);
  EXPECT_DOUBLE_EQ(Real(v), 100 - 100 * 0.9 * 0.9 * 0.9);

  // The clock-time form: 2 at 60 frames a second, 4 at 30.
  g::percentStepGt = 0;
  g::percentStepCt = 1;
  EXPECT_DOUBLE_EQ(Real(kts::math_lerp_smooth_ct(0, 10, 5)), 2);
  g::percentStepCt = 2;
  EXPECT_DOUBLE_EQ(Real(kts::math_lerp_smooth_ct(0, 10, 5)), 4);
  EXPECT_EQ(Real(kts::math_lerp_smooth_ct(9.995, 10, 5)), 10);
  EXPECT_EQ(Real(kts::math_lerp_smooth_ct(8, 10, 5, 3)), 10);
}

TEST_F(Interpolation, BounceLerpOvershootsAndSettles) {
  struct Case {
    double start, end, now, expected;
  } cases[] = {
      {0, 1000, 500, 104.84375},
      {0, 1000, 250, 100 * Bounce(0.25)},
      {0, 1000, 2000.0 / 3, 100 * Bounce(2.0 / 3)},
      {0, 1000, 1001, 100},
      {0, 1000, -1, 0},
      {0, 1000, 0, 0},
      {0, 0, -5, 100},  // no duration: the end at every time
      {0, 0, 0, 100},
      {10, 5, 7, 100},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_bounce_lerp(0, 100, c.start, c.end, c.now)), c.expected) << c.now;
  }
  EXPECT_NEAR(Real(kts::math_bounce_lerp(0, 100, 0, 1000, 2000.0 / 3)), 109.44, 0.01);
  EXPECT_NEAR(Real(kts::math_bounce_lerp(0, 100, 0, 1000, 1000)), 100, 1e-9);
  // From the other side, scaled by the span.
  EXPECT_DOUBLE_EQ(Real(kts::math_bounce_lerp(50, 10, 100, 300, 150)), 50 - 40 * Bounce(0.25));
}

TEST_F(Interpolation, FitWithinNeverEnlarges) {
  EXPECT_EQ(Real(kts::math_fit_within(200, 100)), 0.5);
  EXPECT_EQ(Real(kts::math_fit_within(50, 100)), 1);
  EXPECT_EQ(Real(kts::math_fit_within(100, 100)), 1);
  EXPECT_DOUBLE_EQ(Real(kts::math_fit_within(100, 100.000005)), 1.00000005);  // not above 1 beyond the epsilon
  EXPECT_EQ(kts::math_fit_within(50, i64(100)).Kind(), (uint32_t)VALUE_REAL);
}

}  // namespace
