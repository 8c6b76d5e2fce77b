// The microsecond clock and the waits, driven by injected clocks.
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Timing.h"
#include "fixtures/FrameClock.h"
#include "host/HostClock.h"

namespace {
// A clock whose time moves only through timer waits (recorded) and message pumps.
struct ScriptedClock {
  int64_t now = 5000000;
  std::vector<int64_t> timerWaits;
  int pumps = 0;
  int64_t pumpStep = 50;
  TimingClock clock{Now, Sleep, this};
  static int64_t Now(void* self) { return static_cast<ScriptedClock*>(self)->now; }
  static void Sleep(void* self, int64_t us) {
    auto* c = static_cast<ScriptedClock*>(self);
    c->timerWaits.push_back(us);
    c->now += us;
  }
};
ScriptedClock* s_current = nullptr;
void Pump() {
  ++s_current->pumps;
  s_current->now += s_current->pumpStep;
}

class TimingTest : public ::testing::Test {
 protected:
  ScriptedClock sc;
  void SetUp() override {
    s_current = &sc;
    Timing_SetClock(&sc.clock);
    Timing_SetMessagePump(Pump);
    Timing_SetSleepMargin(10);
  }
  void TearDown() override {
    Timing_SetMessagePump(nullptr);
    Timing_SetClock(nullptr);
    Timing_SetSleepMargin(10);
  }
};

TEST_F(TimingTest, TimeCountsFromInstallOfTheClock) {
  EXPECT_EQ(Timing_Time(), 0);
  sc.now += 1234;
  EXPECT_EQ(Timing_Time(), 1234);
  Timing_Init();
  EXPECT_EQ(Timing_Time(), 0);
}

TEST_F(TimingTest, PreciseWaitSleepsAllButTheMarginThenSpins) {
  const struct {
    int64_t wait;
    int margin;
    bool precise;
    std::vector<int64_t> timer;
    bool spins;
  } cases[] = {
      {12000, 10, true, {2000}, true},        // 2 ms on the timer, the margin spun
      {5000, 10, true, {}, true},             // shorter than the margin: no timer at all
      {10999, 10, true, {}, true},            // (10999 - 10000) / 1000 truncates to 0
      {25000, 4, true, {21000}, true},        // the margin is a setting
      {5000000, 10, false, {3000000}, false}, // capped at 3 s
      {0, 10, true, {}, false},
      {-5, 10, false, {}, false},
  };
  for (const auto& c : cases) {
    sc.timerWaits.clear();
    sc.pumps = 0;
    Timing_SetSleepMargin(c.margin);
    int64_t start = Timing_Time();
    Timing_WaitMicroseconds(c.wait, c.precise);
    EXPECT_EQ(sc.timerWaits, c.timer) << "wait " << c.wait;
    EXPECT_EQ(sc.pumps > 0, c.spins) << "wait " << c.wait;
    if (c.precise && c.wait > 0) {
      int64_t took = Timing_Time() - start;
      EXPECT_GE(took, c.wait);
      EXPECT_LT(took, c.wait + sc.pumpStep) << "ends at the first reading past its due time";
    }
  }
}

TEST_F(TimingTest, PreciseWaitEndsWhenTheClockGoesBack) {
  static int s_backPumps;
  s_backPumps = 0;
  Timing_SetMessagePump([] {
    ++s_backPumps;
    s_current->now -= 1;
  });
  const int64_t start = Timing_Time();
  Timing_WaitMicroseconds(5000, true);
  EXPECT_EQ(s_backPumps, 1) << "the first reading before the start ends the wait";
  EXPECT_TRUE(sc.timerWaits.empty()) << "nothing is slept to make up for it";
  EXPECT_EQ(Timing_Time(), start - 1);
}

TEST(FrameClockTest, FramesAndWaitsMoveTheFrameClockOnly) {
  FrameClock clock(16667);
  clock.Install();
  EXPECT_EQ(Timing_Time(), 0);
  clock.NextFrame(3);
  EXPECT_EQ(Timing_Time(), 3 * 16667);
  int64_t before = Host_MonotonicMicroseconds();
  Timing_WaitMicroseconds(12000, true);  // the spin hands the standing clock its time
  Timing_WaitMicroseconds(5000000, true);
  EXPECT_EQ(Timing_Time(), 3 * 16667 + 12000 + 3000000);
  EXPECT_EQ(clock.SleptMicros(), 12000 + 3000000);
  EXPECT_LT(Host_MonotonicMicroseconds() - before, 1000000) << "waits on a frame clock never really sleep";
  clock.Uninstall();
  EXPECT_FALSE(Timing_ClockIsInjected());
}

// A game process's own frame clock: frame n starts at n steps at the least, however
// long its frames really take; a wait moves it on and the next frame never goes back.
TEST(FrameClockTest, ProcessFrameClockStandsStillWithinAFrame) {
  Timing_UseFrameClock(16667);
  EXPECT_TRUE(Timing_ClockIsInjected());
  EXPECT_EQ(Timing_Time(), 0);
  Timing_FrameStart();
  EXPECT_EQ(Timing_Time(), 16667);
  const int64_t before = Host_MonotonicMicroseconds();
  Timing_WaitMicroseconds(5000, true);
  EXPECT_EQ(Timing_Time(), 16667 + 5000) << "a wait moves it on by as much as it waits";
  EXPECT_LT(Host_MonotonicMicroseconds() - before, 1000000) << "and does not really sleep";
  Timing_FrameStart();
  EXPECT_EQ(Timing_Time(), 2 * 16667);
  Timing_WaitMicroseconds(40000, true);  // a frame that waited past the next one's start
  Timing_FrameStart();
  EXPECT_EQ(Timing_Time(), 2 * 16667 + 40000);
  Timing_FrameStart();
  EXPECT_EQ(Timing_Time(), 2 * 16667 + 40000) << "frame 4 is already due";
  Timing_FrameStart();
  EXPECT_EQ(Timing_Time(), 5 * 16667);

  Timing_UseFrameClock(0);
  EXPECT_FALSE(Timing_ClockIsInjected());
  Timing_FrameStart();  // the host clock has no frame hook
}

TEST(HostTimingTest, RealPreciseWaitLastsAtLeastItsTime) {
  Timing_SetClock(nullptr);
  int64_t start = Timing_Time();
  Timing_WaitMicroseconds(2000, true);
  EXPECT_GE(Timing_Time() - start, 2000);
}
}  // namespace
