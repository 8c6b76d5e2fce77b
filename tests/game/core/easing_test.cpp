// Fades over a lifetime, waves, loops, parabolas and the smooth step.
#include "UtilityWorld.h"

using kts::Value;
using kwtest::Real;

namespace {

class Easing : public kwtest::UtilityWorld {};

TEST_F(Easing, FadeInAndOutMultipliesItsTwoRamps) {
  struct Case {
    double fadeIn, fadeOut, duration, now, expected;
  } cases[] = {
      {100, 200, 1000, -10, 0}, {100, 200, 1000, 50, 0.5}, {100, 200, 1000, 500, 1},
      {100, 200, 1000, 900, 0.5}, {100, 200, 1000, 1000, 0}, {100, 200, 1000, 4000, 0},
      {0, 0, 1000, -50, 1}, {0, 0, 1000, 500, 1}, {0, 0, 1000, 5000, 1},
      {0, 200, 1000, -10, 1},      // no fade-in: seen before the start
      {100, 0, 1000, 5000, 1},     // no fade-out: seen after the end
      {100, 100, 150, 75, 0.5625},  // the ramps overlap: 0.75 x 0.75
      {-5, 200, 1000, -10, 1},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_fade_in_and_out(c.fadeIn, c.fadeOut, 0, c.duration, c.now)), c.expected)
        << c.fadeIn << " " << c.fadeOut << " " << c.duration << " " << c.now;
  }
  // The start shifts the lifetime.
  EXPECT_DOUBLE_EQ(Real(kts::math_fade_in_and_out(100, 200, 5000, 1000, 5050)), 0.5);
}

TEST_F(Easing, WaveBetweenRisesFromTheMidpointWithItsOwnPi) {
  auto wave = [](double phase) { return 10 * (std::sin(phase * 3.1415 * 2) + 1) / 2; };
  struct Case {
    double start, now, expected;
  } cases[] = {
      {0, 0, 5}, {0, 1000, 5}, {0, 250, wave(0.25)}, {0, 750, wave(0.75)},
      {0, 500, wave(0.5)}, {0, -250, wave(0.75)}, {100, 350, wave(0.25)}, {0, 2250, wave(0.25)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_wave_between(0, 10, 1000, c.start, c.now)), c.expected) << c.now;
  }
  // 3.1415 is not pi: half-way the wave is not quite back at the midpoint.
  EXPECT_NEAR(Real(kts::math_wave_between(0, 10, 1000, 0, 500)), 5.0005, 0.0001);
  EXPECT_GT(Real(kts::math_wave_between(0, 10, 1000, 0, 500)), 5.0004);
  EXPECT_EQ(kwtest::Raised([] { kts::math_wave_between(0, 10, 0, 0, 500); }), "unable to mod by 0");
}

TEST_F(Easing, LoopBetweenStartsOverEachPeriodFromStart) {
  struct Case {
    double now, expected;
  } cases[] = {{250, 0}, {750, 5}, {1249, 9.99}, {1250, 0}, {0, 7.5}, {-250, 5}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_loop_between(0, 10, 1000, 250, c.now)), c.expected) << c.now;
  }
  EXPECT_EQ(kwtest::Raised([] { kts::math_loop_between(0, 10, 0, 0, 500); }), "unable to mod by 0");
}

TEST_F(Easing, ParabolaRisesToItsPeakAndClampsOnRequest) {
  struct Case {
    double edge, peak;
    bool clamp;
    double x, expected;
  } cases[] = {
      {0, 10, false, 0, 0}, {0, 10, false, 100, 0}, {0, 10, false, 25, 7.5}, {0, 10, false, 50, 10},
      {0, 10, false, 150, -30}, {0, 10, true, 150, 0}, {0, 10, true, 25, 7.5},
      {10, 0, false, 150, 40}, {10, 0, true, 150, 10},  // the bounds in either order
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_parabola(c.edge, c.peak, 100, c.clamp, c.x)), c.expected)
        << c.edge << " " << c.clamp << " " << c.x;
  }
  // No width: no error, an infinity or not a number.
  EXPECT_TRUE(std::isinf(Real(kts::math_parabola(0, 10, 0, false, 5))));
  EXPECT_TRUE(std::isnan(Real(kts::math_parabola(0, 10, 0, false, 0))));
}

TEST_F(Easing, SmoothInOutIsTheUnclampedCubic) {
  struct Case {
    double t, expected;
  } cases[] = {{0, 0}, {0.5, 0.5}, {1, 1}, {0.25, 0.15625}, {0.75, 0.84375}, {2, -4}, {-1, 5}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Real(kts::math_smooth_in_out(c.t)), c.expected) << c.t;
}

}  // namespace
