// Frame pacing: the wait before a frame, the vertical-blank rule, the frame timer, the
// wait's use for pooled objects and the scheduler resolution, all under a test clock.
#include <gtest/gtest.h>

#include <cstdint>

#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "Platform/Timing.h"
#include "fixtures/Fakes.h"
#include "fixtures/FrameClock.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

TEST(FramePacingTest, TheWaitIsTheFrameLessTheWorkClampedToOneSecond) {
  const struct {
    int rate;
    int64_t spent;
    bool paced;
    int64_t wait;
  } cases[] = {
      {60, 20000, true, 0},           // the work took longer than a frame
      {60, 0, true, 16666},           // 1 000 000 / 60, truncated
      {60, 10000, true, 6666},
      {1, 0, true, 1000000},          // capped at one second
      {1, -5000000, true, 1000000},   // a clock that went back still waits at most a second
      {60, 0, false, 0},              // not paced
      {0, 0, true, 1000000},          // a rate below 1 counts as 1
      {1, INT64_MIN, true, 1000000},  // no overflow converting a wait that long
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FramePacing_Wait(c.rate, c.spent, c.paced), c.wait) << c.rate << " " << c.spent;
  }
}

TEST(FramePacingTest, VerticalBlanksPaceWhenTheRefreshIsAnIntegerMultipleBelowFive) {
  const struct {
    double refresh;
    int rate;
    bool paces;
    int swap;
  } cases[] = {
      {144, 60, false, 0},   // m = 2.4
      {120, 60, true, 2},    // m = 2
      {300, 60, false, 0},   // m = 5 is not below 5
      {239.5, 60, true, 4},  // within 0.1 of 4
      {59.95, 60, true, 1},  // just below the rate
      {75, 60, false, 0},    // m = 1.25
      {30, 60, false, 0},    // half the rate: no multiple
      {0, 60, false, 0},     // an unknown refresh rate never paces
  };
  for (const auto& c : cases) {
    int swap = 0;
    EXPECT_EQ(FramePacing_VBlankPaces(c.refresh, c.rate, &swap), c.paces) << c.refresh;
    if (c.paces) {
      EXPECT_EQ(swap, c.swap) << c.refresh;
    }
  }
}

TEST(FrameTimerTest, ATimerWithASpeedTicksByAFixedStepWhateverTheClockDoes) {
  FrameClock clock(1000, 5000000);
  clock.Install();
  CFrameTimer t;
  FrameTimer_SetSpeed(&t, 60);
  EXPECT_EQ(t.tick, Timing_Time());
  clock.Advance(123456);  // a late frame
  FrameTimer_Tick(&t);
  EXPECT_EQ(t.delta, 16666);
  t.paused = true;
  FrameTimer_Tick(&t);
  EXPECT_EQ(t.elapsed, 16666);  // paused ticks do not count
  EXPECT_EQ(FrameTimer_GetSpeed(&t), 60);

  // A speed far below one frame a second ticks by the longest step the timer takes
  // (a million seconds), not by a step no 64-bit count holds.
  FrameTimer_SetSpeed(&t, 1e-30);
  FrameTimer_Tick(&t);
  EXPECT_EQ(t.delta, 1000000000000);
  EXPECT_EQ(t.elapsed, 1000000000000);

  FrameTimer_SetSpeed(&t, 0);
  EXPECT_EQ(t.tick, 0);
  EXPECT_FALSE(t.paused);
  EXPECT_EQ(FrameTimer_GetSpeed(&t), 30);  // no speed and no delta yet
  FrameTimer_Tick(&t);
  clock.Advance(20000);
  FrameTimer_Tick(&t);
  EXPECT_EQ(t.delta, 20000);
  EXPECT_EQ(FrameTimer_GetSpeed(&t), 50);  // measured
}

// A world for whole frames: a room, the frame loop at its start values and a clock
// that only moves when told.
class FrameLoopTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    clock_.Install();
    FrameLoop_Start();
    g_FrameLoop.running = true;
  }

  // The microseconds the frame waited before its work.
  int64_t FrameWait() {
    const int64_t before = clock_.SleptMicros();
    Run_Frame();
    return clock_.SleptMicros() - before;
  }

  kwtest::MiniWorld world_;
  FrameClock clock_{1000, 1000000};
};

int64_t s_workMicros = 0;
FrameClock* s_clock = nullptr;

TEST_F(FrameLoopTest, AFrameWaitsWhatIsLeftOfItsTimeAfterThePreviousFramesWork) {
  g_GameFile.modernRuntime = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 60);
  // The frame body's work takes s_workMicros on the clock.
  s_clock = &clock_;
  kwtest::Fakes().IO_DrawVirtualKeys = [] { s_clock->Advance(s_workMicros); };
  s_workMicros = 0;
  EXPECT_EQ(FrameWait(), 16666);
  s_workMicros = 20000;
  EXPECT_EQ(FrameWait(), 16666);  // this frame's work is paid by the next one
  s_workMicros = 0;
  EXPECT_EQ(FrameWait(), 0);
  s_workMicros = 10000;
  EXPECT_EQ(FrameWait(), 16666);
  EXPECT_EQ(FrameWait(), 6666);
  EXPECT_EQ(g_FrameLoop.targetRate, 60);
  EXPECT_EQ(g_FrameLoop.frameCounter, 5u);
}

TEST_F(FrameLoopTest, AGameSpeedBelowOneFramePerSecondPacesAtOne) {
  g_GameFile.modernRuntime = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 0.5);
  EXPECT_EQ(FrameWait(), 1000000);
  EXPECT_EQ(g_FrameLoop.targetRate, 1);
  EXPECT_EQ(Run_Frame(), 1);
}

TEST_F(FrameLoopTest, WithoutAGameSpeedTheModernRuntimeDoesNotWait) {
  g_GameFile.modernRuntime = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 0);
  EXPECT_EQ(FrameWait(), 0);
  EXPECT_EQ(g_FrameLoop.targetRate, 60);
}

TEST_F(FrameLoopTest, TheOlderRuntimePacesByTheRoomSpeedRaisedToOne) {
  g_GameFile.modernRuntime = false;
  world_.Room().m_speed = 0;
  EXPECT_EQ(FrameWait(), 1000000);
  EXPECT_EQ(world_.Room().m_speed, 1);
  world_.Room().m_speed = 50;
  FrameWait();
  EXPECT_EQ(FrameWait(), 20000);
}

TEST_F(FrameLoopTest, TheVerticalBlankRuleSkipsTheWaitOnlyWhenThePresentPaces) {
  g_GameFile.modernRuntime = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 60);
  g_Display.monitorRefreshRate = 120;
  // Until there is a device that presents by vertical blanks, the frame sleeps.
  EXPECT_EQ(FrameWait(), 16666);
  g_Display.deviceReady = true;
  EXPECT_EQ(FrameWait(), 0);
  EXPECT_EQ(g_FrameLoop.swapInterval, 2);
  g_Display.monitorRefreshRate = 144;
  EXPECT_EQ(FrameWait(), 16666);
  g_Display.monitorRefreshRate = 120;
  Display_SetTimingMethod(0);
  EXPECT_EQ(FrameWait(), 16666);
  Display_SetTimingMethod(1);
  g_Display.sleepTimingFallback = true;
  EXPECT_EQ(FrameWait(), 16666);
  DisplayM_ResetState();
}

TEST_F(FrameLoopTest, AQuitDuringTheWaitEndsTheFrameBeforeItsWork) {
  g_GameFile.modernRuntime = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 60);
  static int s_ticks = 0;
  s_ticks = 0;
  kwtest::Fakes().IO_DrawVirtualKeys = [] { ++s_ticks; };
  Timing_SetMessagePump([] { g_FrameLoop.running = false; });
  EXPECT_EQ(Run_Frame(), 60);
  Timing_SetMessagePump(nullptr);
  EXPECT_EQ(s_ticks, 0);
  EXPECT_EQ(g_FrameLoop.frameCounter, 0u);
}

TEST_F(FrameLoopTest, FramesAreCountedPerSecond) {
  g_GameFile.modernRuntime = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 50);
  for (int i = 0; i < 120; ++i) Run_Frame();
  EXPECT_EQ(g_FrameLoop.fps, 50);
}

TEST(ObjectPoolTest, TrimmingDeletesPooledObjectsUntilTheBudgetIsSpent) {
  // A clock that moves one microsecond per reading.
  static int64_t s_now = 0;
  TimingClock ticking{[](void*) { return ++s_now; }, [](void*, int64_t micros) { s_now += micros; }, nullptr};
  Timing_SetClock(&ticking);
  for (int i = 0; i < 20; ++i) {
    QXObjectBase* o = new QXObjectBase(0, VALUE_UNSET);
    ObjectPool_Push(o);
  }
  ASSERT_EQ(ObjectPool_Count(OBJECT_KIND_STRUCT), 20);
  // The clock is read after every 8th deletion: the first reading past the budget stops.
  EXPECT_EQ(ObjectPool_TrimWithinBudget(0), 0);
  EXPECT_EQ(ObjectPool_Count(OBJECT_KIND_STRUCT), 12);
  EXPECT_GT(ObjectPool_TrimWithinBudget(1000), 0);
  EXPECT_EQ(ObjectPool_Count(OBJECT_KIND_STRUCT), 0);
  Timing_SetClock(nullptr);
}

TEST(SchedulerResolutionTest, APeriodLowersTheSleepMarginUntilItEnds) {
  Timing_SetSleepMargin(10);
  SetSchedulerResolution(5);
  EXPECT_EQ(GetSchedulerResolution(), 5);
  EXPECT_EQ(Timing_GetSleepMargin(), 5);
  SetSchedulerResolution(5000);  // clamped to the range, the margin restored first
  EXPECT_EQ(GetSchedulerResolution(), 1000);
  EXPECT_EQ(Timing_GetSleepMargin(), 10);
  SetSchedulerResolution(0);
  EXPECT_EQ(GetSchedulerResolution(), -1);
  EXPECT_EQ(Timing_GetSleepMargin(), 10);
}

}  // namespace
