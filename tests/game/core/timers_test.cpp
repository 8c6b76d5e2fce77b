// The per-instance timers: the check, after and repeat rules on the step between two
// readings, the first steps after a reset, a timer held by a pause, and the clock
// timer's setter.
#include "ClockWorld.h"

using kts::Value;
namespace g = kts::global;

namespace {

class Timers : public kwtest::ClockWorld {
 protected:
  // The game-time timer with the readings of its last two updates.
  static void Readings(double previous, double current) {
    kts::timegt_previous = previous;
    kts::timegt_current = current;
  }
};

TEST_F(Timers, QuestionsOnOneStep) {
  enum Query { CHECK, AFTER, REPEAT };
  struct Case {
    const char* what;
    double previous, current;
    Query query;
    double a, b;  // t, or period and first time
    bool expected;
  } cases[] = {
      {"reset: nothing is reached", -1, -1, CHECK, -1, 0, false},
      {"reset: after a time below -1", -1, -1, AFTER, -1.5, 0, true},
      {"reset: not after -1", -1, -1, AFTER, -1, 0, false},
      {"reset: no repeat from 0", -1, -1, REPEAT, 100, 0, false},
      {"first step from -1 holds -1", -1, 0, CHECK, -1, 0, true},
      {"first step from -1 does not hold its end", -1, 0, CHECK, 0, 0, false},
      {"the next step holds its start", 0, 16, CHECK, 0, 0, true},
      {"a first step ending below P - 1 repeats at 0", -1, 50, REPEAT, 100, 0, true},
      {"a moment equal to the end waits", 490, 500, CHECK, 500, 0, false},
      {"and is the next step's start", 500, 510, CHECK, 500, 0, true},
      {"a repeat holds its end", 490, 500, REPEAT, 100, 500, true},
      {"and not its start", 500, 510, REPEAT, 100, 500, false},
      {"a step one period long", 100, 200, REPEAT, 100, 0, false},
      {"a step whole periods long", 100, 300, REPEAT, 100, 0, false},
      {"a longer step with a larger end remainder", 150, 390, REPEAT, 100, 0, false},
      {"a longer step with a smaller end remainder", 150, 310, REPEAT, 100, 0, true},
      {"a first time reached from a period before", 390, 500, REPEAT, 100, 500, false},
      {"a fractional period floors the remainder", 95, 105, REPEAT, 100.5, 0, true},
      {"after is strict", 490, 500, AFTER, 500, 0, false},
      {"after one more", 500, 501, AFTER, 500, 0, true},
      {"a timer that did not move", 300, 300, CHECK, 300, 0, false},
  };
  for (const Case& c : cases) {
    Readings(c.previous, c.current);
    Value r;
    if (c.query == CHECK) r = kts::scr_timegt_check(c.a);
    if (c.query == AFTER) r = kts::scr_timegt_after(c.a);
    if (c.query == REPEAT) r = kts::scr_timegt_repeate_every(c.a, c.b);
    EXPECT_EQ(r.Kind(), (uint32_t)VALUE_BOOL) << c.what;
    EXPECT_EQ(bool(r), c.expected) << c.what;
    // The clock timer answers by the same rules.
    kts::timect_previous = c.previous;
    kts::timect_current = c.current;
    if (c.query == CHECK) r = kts::scr_timect_check(c.a);
    if (c.query == AFTER) r = kts::scr_timect_after(c.a);
    if (c.query == REPEAT) r = kts::scr_timect_repeate_every(c.a, c.b);
    EXPECT_EQ(bool(r), c.expected) << c.what << " (clock)";
  }
  Readings(0, 10);
  EXPECT_EQ(kwtest::Raised([] { kts::scr_timegt_repeate_every(0.5, 0); }), "unable to mod by 0");
}

TEST_F(Timers, FirstUpdatesAfterAReset) {
  g::gametime = 1000;
  kts::scr_timegt_reset();
  EXPECT_EQ(Real(kts::scr_timegt_get()), -1);
  // Reset and first update in one step: the first step is -1 to 0.
  kts::scr_timegt_update();
  EXPECT_FALSE(kts::scr_timegt_check(0));
  EXPECT_TRUE(kts::scr_timegt_check(-1));
  g::gametime = 1016;
  kts::scr_timegt_update();
  EXPECT_TRUE(kts::scr_timegt_check(0));
  EXPECT_EQ(Real(kts::scr_timegt_diff()), 16);
  EXPECT_NEAR(Real(kts::scr_timegt_percent_step()), 0.96, 1e-12);

  // Reset in one step, first update in a later one: 0 is in that first step.
  kts::scr_timegt_reset();
  g::gametime = 1040;
  kts::scr_timegt_update();
  EXPECT_TRUE(kts::scr_timegt_check(0));
  EXPECT_EQ(Real(kts::scr_timegt_get()), 24);
}

// In a pause the game-time timer stands: nothing fires, its step is empty; the clock
// timer goes on.
TEST_F(Timers, APauseHoldsTheGameTimerOnly) {
  MakeManager();
  Frame();
  kts::scr_timegt_reset();
  kts::scr_timect_reset();
  kwtest::battleflow::Pause(true);
  for (int i = 0; i < 3; ++i) {
    Frame();
    kts::scr_timegt_update();
    kts::scr_timect_update();
  }
  EXPECT_FALSE(kts::scr_timegt_check(-1));
  EXPECT_FALSE(kts::scr_timegt_repeate_every(1, 0));
  EXPECT_EQ(Real(kts::scr_timegt_diff()), 0);
  EXPECT_EQ(Real(kts::scr_timegt_percent_step()), 0);
  EXPECT_EQ(Real(kts::scr_timect_get()), 60);
  EXPECT_TRUE(kts::scr_timect_check(50));
  EXPECT_NEAR(Real(kts::scr_timect_percent_step()), 1.2, 1e-12);
}

TEST_F(Timers, ClockSetReportsItsMomentAtTheNextUpdate) {
  clock.Advance(3000000);
  kts::scr_timect_set(2000);
  EXPECT_EQ(Real(kts::timect_starttime), Now() - 2000);
  EXPECT_FALSE(kts::scr_timect_check(2000));
  clock.Advance(1000);
  kts::scr_timect_update();
  EXPECT_EQ(Real(kts::timect_previous), 1999);
  EXPECT_EQ(Real(kts::timect_current), 2001);
  EXPECT_TRUE(kts::scr_timect_check(2000));
}

}  // namespace
