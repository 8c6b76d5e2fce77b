// Game time under the frame clock: the time manager's Begin Step publishes it once a
// step; pauses, hit-stops and game speed hold or scale it without a jump; the step
// fractions; the manager's room events; the game-time timer's setter.
#include <vector>

#include "ClockWorld.h"

using kts::Value;
namespace g = kts::global;
namespace bf = kwtest::battleflow;

namespace {

class GameTime : public kwtest::ClockWorld {};

TEST_F(GameTime, ResetStartsAtAThousandAndCalcAddsTheWholeMillisecondsSince) {
  clock.Advance(35400);
  kts::scr_reset_game_time();
  EXPECT_EQ(Real(kts::game_time()), 1000);
  EXPECT_EQ(Real(kts::calc_game_time()), 1000);
  EXPECT_EQ(Real(g::roomStartTime), Now() - 1000);
  const double reset = Now();
  clock.Advance(12700);  // current_time moves by whole milliseconds
  EXPECT_EQ(Now() - reset, 13);
  EXPECT_EQ(Real(kts::calc_game_time()), 1000 + 13);
  // game_time is the published value, not a new reading.
  EXPECT_EQ(Real(kts::game_time()), 1000);
}

TEST_F(GameTime, CalcFloorsTheRunningOrTheFrozenTime) {
  struct Case {
    double sinceStart, totalPause, lost;
    bool paused;
    double lastRecorded, expected;
  } cases[] = {
      {1234.9, 0, 0, false, 0, 1234},       // a fraction is dropped
      {2000, 300, 0, false, 0, 1700},       // pauses cut out
      {2000, 300, -500, false, 0, 2200},    // faster play adds
      {1000, 0, 1000.5, false, 0, -1},      // towards minus infinity
      {5000, 100, 0, true, 1500.7, 1400},   // held at the moment the pause began
      {5000, 100, 50.2, true, 1500, 1349},  // held, with the speed's share
  };
  clock.Advance(10000000);
  for (const Case& c : cases) {
    g::roomStartTime = Now() - c.sinceStart;
    g::totalPauseTime = c.totalPause;
    g::gameSpeedLostTime = c.lost;
    g::isPaused = c.paused;
    g::lastRecordedTime = c.lastRecorded;
    EXPECT_EQ(Real(kts::calc_game_time()), c.expected) << c.sinceStart << " " << c.lost;
  }
}

// A run through every condition, one 20 ms frame at a time: game time stands from the
// moment a pause or hit-stop begins and goes on from there; half speed halves its
// steps. A game-time timer's check fires once; the clock timer never stops.
TEST_F(GameTime, PauseHitStopAndSpeedKeepGameTimeContinuous) {
  MakeManager();
  kts::scr_timegt_reset();
  kts::scr_timect_reset();
  std::vector<double> times, fractions;
  int fired = 0;
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frame();
      kts::scr_timegt_update();
      kts::scr_timect_update();
      if (kts::scr_timegt_check(150)) ++fired;
      times.push_back(Real(g::gametime));
      fractions.push_back(Real(g::percentStepGt));
      EXPECT_NEAR(Real(g::percentStepCt), 1.2, 1e-9);  // 20 ms of clock every frame
    }
  };
  frames(5);
  bf::Pause(true);
  frames(5);
  bf::Pause(false);
  frames(3);
  bf::FrameStop(100);
  frames(6);  // held through the frame that reaches its end
  g::gameTimeSpeed = 0.5;
  frames(3);
  g::gameTimeSpeed = 1;
  frames(1);

  EXPECT_EQ(times, (std::vector<double>{1020, 1040, 1060, 1080, 1100,  // running
                                        1100, 1100, 1100, 1100, 1100,  // paused
                                        1120, 1140, 1160,              // running
                                        1160, 1160, 1160, 1160, 1160,  // in the hit-stop, and the step that ends it
                                        1180,                          // running
                                        1190, 1200, 1210,              // half speed
                                        1230}));
  EXPECT_NEAR(fractions[4], 1.2, 1e-9);
  EXPECT_EQ(fractions[5], 0);
  EXPECT_NEAR(fractions[10], 1.2, 1e-9);
  EXPECT_EQ(fractions[17], 0);
  EXPECT_NEAR(fractions[19], 0.6, 1e-9);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(Real(kts::scr_timegt_get()), 230);
  EXPECT_EQ(Real(kts::scr_timect_get()), 23 * 20);
}

TEST_F(GameTime, PausingInAHitStopCountsTheStopAsPause) {
  MakeManager();
  Frame();
  bf::FrameStop(100);
  Frame();
  Frame();
  EXPECT_EQ(Real(g::gametime), 1020);
  bf::Pause(true);
  EXPECT_EQ(Real(g::frameStopTime), 0);
  Frame(500000);  // far past the hit-stop's end
  EXPECT_EQ(Real(g::gametime), 1020);
  bf::Pause(false);
  Frame();
  EXPECT_EQ(Real(g::gametime), 1040);
}

// Room Start ends slow motion and measures nothing of the room change; Room End puts
// the game speed back.
TEST_F(GameTime, RoomEventsEndSlowMotionAndGameSpeed) {
  MakeManager();
  Frame();
  {
    kwtest::AsSelf asManager(manager);
    kts::timeMult = 0.5;
    kts::timeMultLength = 100000;
    kts::timeMultCreated = kts::game_time();
  }
  Frame();
  EXPECT_EQ(Real(g::gametime), 1030);
  clock.Advance(400000);  // the room change
  Perform_Event(manager, manager, EVENT_OTHER, 4);
  {
    kwtest::AsSelf asManager(manager);
    EXPECT_EQ(Real(kts::timeMult), 1);
    EXPECT_EQ(Real(kts::timeMultLength), 0);
  }
  Frame();
  EXPECT_NEAR(Real(g::percentStepCt), 1.2, 1e-9);
  EXPECT_EQ(Real(g::gametime), 1030 + 400 + 20);

  g::gameTimeSpeed = 0.25;
  Perform_Event(manager, manager, EVENT_OTHER, 5);
  EXPECT_EQ(Real(g::gameTimeSpeed), 1);
}

// Made by another object's event rather than with its room, the manager steps before
// any Room Start: its first step measures from its creation.
TEST_F(GameTime, AManagerMadeInTheMiddleOfARoomStepsAtOnce) {
  Frame();
  manager = Create("obj_time_manager");
  EXPECT_EQ(Real(g::gameTimeSpeed), 1);
  Frame();
  EXPECT_EQ(Unhandled(), std::vector<std::string>{});
  EXPECT_NEAR(Real(g::percentStepCt), 1.2, 1e-9);
  EXPECT_EQ(Real(g::gametime), 1040);
}

TEST_F(GameTime, SetMovesTheTimerSoThatTheNextUpdateReportsFromTheMomentBefore) {
  g::gametime = 1000;
  kts::scr_timegt_set(500);
  EXPECT_EQ(Real(kts::timegt_starttime), 500);
  EXPECT_FALSE(kts::scr_timegt_check(499));  // nothing before the next update
  g::gametime = 1016;
  kts::scr_timegt_update();
  struct Case {
    double t;
    bool fires;
  } cases[] = {{498, false}, {499, true}, {500, true}, {515, true}, {516, false}};
  for (const Case& c : cases) EXPECT_EQ(bool(kts::scr_timegt_check(c.t)), c.fires) << c.t;
}

}  // namespace
