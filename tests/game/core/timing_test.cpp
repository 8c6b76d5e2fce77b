// The per-step questions of timed logic and the rate scaling by the frame rate.
#include "Files/Run/FrameLoop.h"
#include "UtilityWorld.h"

using kts::Value;
using kwtest::IsBool;
using kwtest::kInf;
using kwtest::Real;

namespace {

class Timing : public kwtest::UtilityWorld {
 protected:
  void TearDown() override {
    g_FrameLoop.fps = 0;
    UtilityWorld::TearDown();
  }
};

TEST_F(Timing, CheckIntervalIsClosedAtLowAndOpenAtHigh) {
  struct Case {
    double x;
    bool expected;
  } cases[] = {
      {100, true}, {200, false}, {150, true}, {50, false},
      {99.999995, true},    // within the epsilon of low
      {199.999995, false},  // within the epsilon of high: not below it
      {99.99998, false},
  };
  for (const Case& c : cases) {
    Value r = kts::math_check_interval(100, 200, c.x);
    EXPECT_TRUE(IsBool(r));
    EXPECT_EQ((bool)r, c.expected) << c.x;
  }
  // Consecutive readings: each time is reported in exactly one step.
  const double readings[] = {0, 16.7, 33.4, 50, 66.7};
  for (double t : {0.0, 16.7, 20.0, 50.0, 60.0}) {
    int steps = 0;
    for (int i = 0; i + 1 < 5; ++i) steps += (bool)kts::math_check_interval(readings[i], readings[i + 1], t);
    EXPECT_EQ(steps, 1) << t;
  }
}

TEST_F(Timing, RepeatEachIntervalComparesTheRemainders) {
  struct Case {
    double interval, previous, current;
    bool expected;
  } cases[] = {
      {500, 980, 1010, true},
      {500, 1010, 1040, false},
      {500.7, 980, 1010, true},
      {500.7, 499.9, 500.5, true},  // the interval is cut to 500
      {500, 500, 500, false},
      {500, 480, 1490, false},  // two multiples passed, but the remainder rose
      {500, 999, 1000, true},
  };
  for (const Case& c : cases) {
    Value r = kts::math_repeat_each_interval(c.interval, c.previous, c.current);
    EXPECT_TRUE(IsBool(r));
    EXPECT_EQ((bool)r, c.expected) << c.interval << " " << c.previous << " " << c.current;
  }
  EXPECT_EQ(kwtest::Raised([] { kts::math_repeat_each_interval(0.5, 10, 20); }), "unable to mod by 0");
}

TEST_F(Timing, RepeatIntervalTimesCountsTheMultiplesPassed) {
  struct Case {
    double previous, current, expected;
  } cases[] = {{250, 480, 2}, {250, 299, 0}, {250, 300, 1}, {300, 300, 0}, {0, 1000, 10}, {299.5, 300.5, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Real(kts::math_repeat_interval_times(100, c.previous, c.current)), c.expected)
        << c.previous << " " << c.current;
  }
  EXPECT_EQ(kwtest::Raised([] { kts::math_repeat_interval_times(0, 10, 20); }), "unable to mod by 0");
}

TEST_F(Timing, RateScalingReadsTheMeasuredFrameRate) {
  struct Case {
    int fps;
    double perFrame;
  } cases[] = {{60, 3}, {120, 1.5}, {30, 6}};
  for (const Case& c : cases) {
    g_FrameLoop.fps = c.fps;
    EXPECT_DOUBLE_EQ(Real(kts::math_inc_per_frame(3)), c.perFrame) << c.fps;
  }
  g_FrameLoop.fps = 60;
  EXPECT_DOUBLE_EQ(Real(kts::math_inc_per_second(60)), 1);
  g_FrameLoop.fps = 120;
  EXPECT_DOUBLE_EQ(Real(kts::math_inc_per_second(60)), 0.5);
  // Before the first second has been counted the rate is 0 and nothing guards it.
  g_FrameLoop.fps = 0;
  EXPECT_EQ(Real(kts::math_inc_per_frame(3)), kInf);
  EXPECT_EQ(Real(kts::math_inc_per_second(3)), kInf);
}

TEST_F(Timing, IncrementLoopStartsOverAtTheMinimum) {
  struct Case {
    double step, value, expected;
  } cases[] = {
      {1, 10, 0},  // 11 is above 10
      {1, 9, 10}, {-1, 0, 0}, {15, 0, 0}, {-1, 5, 4}, {0.000005, 10, 10.000005},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(Real(kts::math_increment_loop(0, 10, c.step, c.value)), c.expected) << c.step << " " << c.value;
  }
  // Stepping down past the minimum does not wrap to the top.
  EXPECT_EQ(Real(kts::math_increment_loop(3, 10, -2, 4)), 3);
}

}  // namespace
