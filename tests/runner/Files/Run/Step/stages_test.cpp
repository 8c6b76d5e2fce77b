// Stages one by one: alarms, sprite animation with its animation-end event, time
// sources under the frame clock, and time lines.
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/RoomChange.h"
#include "Files/Code/Error.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/Sprite/SpriteClass.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/FrameClock.h"
#include "runner/Files/Run/Step/StepWorld.h"

namespace {
using kwtest::Count;
using kwtest::MiniWorld;
using kwtest::Note;
using kwtest::StepWorld;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

class StageTest : public StepWorld {};

TEST_F(StageTest, AlarmsCountDownOnlyWhereTheObjectHandlesThem) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_ALARM, 0);
  world.Handle(o, EVENT_ALARM, 1);
  world.Link();
  CInstance* inst = world.Create(o);
  inst->alarm[0] = 1;  // fires at the next alarm stage
  inst->alarm[1] = 3;
  inst->alarm[3] = 5;  // no Alarm 3 handler: left alone
  CInstance* zero = world.Create(o);
  zero->alarm[0] = 0;  // never fires
  std::vector<Lines> fired;
  for (int stage = 0; stage < 4; ++stage) {
    Trace().clear();
    Step_Alarms();
    fired.push_back(Trace());
  }
  EXPECT_EQ(fired, (std::vector<Lines>{{"o:2.0@o"}, {}, {"o:2.1@o"}, {}}));
  EXPECT_EQ(inst->alarm[0], -1);
  EXPECT_EQ(inst->alarm[1], -1);
  EXPECT_EQ(inst->alarm[3], 5);
  EXPECT_EQ(zero->alarm[0], -1);
}

TEST_F(StageTest, AnimationWrapsOnceAndSignalsTheEnd) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_OTHER, 7);
  world.Link();
  kwtest::InstallSprites();
  kwtest::AddSprite(0, 0, 9, 9, 0, 0, SPRITE_COLLISION_BOX, 4);
  CSprite* sprite = Sprite_Get(0);
  sprite->m_playbackSpeed = 1;
  sprite->m_playbackSpeedType = 1;
  CInstance* inst = world.Create(o);
  struct Case {
    int sprite;
    float index, speed, after;
    int events;
  } cases[] = {
      {0, 4.5f, 0, 0.5f, 1},   // past the end: one wrap
      {0, 9, 0, 5, 1},         // far past: still one wrap per step
      {0, -0.5f, 0, 3.5f, 1},  // before the start
      {0, 2, 1, 3, 0},
      {0, 3.5f, 1, 0.5f, 1},
      {-1, 0, 0, 0, 1},        // no sprite: no frames, an end every step
      {-1, 2, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Trace().clear();
    inst->SetSpriteIndex(c.sprite);
    inst->image_index = c.index;
    inst->image_speed = c.speed;
    inst->AdvanceAnimation();
    EXPECT_FLOAT_EQ(inst->image_index, c.after);
    EXPECT_EQ(Count("o:7.7@o"), c.events);
  }
  // The current runtime plays a sprite at its own speed; per second it is scaled by
  // the frame timer's game speed.
  g_GameFile.modernRuntime = true;
  inst->SetSpriteIndex(0);
  inst->image_speed = 1;
  sprite->m_playbackSpeed = 30;
  sprite->m_playbackSpeedType = 0;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 60);
  inst->image_index = 1;
  inst->AdvanceAnimation();
  EXPECT_FLOAT_EQ(inst->image_index, 1.5f);
  // Reaching the frame count wraps once and signals the end.
  inst->image_index = 3.5f;
  Trace().clear();
  inst->AdvanceAnimation();
  EXPECT_FLOAT_EQ(inst->image_index, 0);
  EXPECT_EQ(Count("o:7.7@o"), 1);
  sprite->m_playbackSpeed = 0.5f;
  sprite->m_playbackSpeedType = 1;
  inst->image_index = 1;
  inst->image_speed = 2;
  inst->AdvanceAnimation();
  EXPECT_FLOAT_EQ(inst->image_index, 2);
  kwtest::UninstallSprites();
}

TEST_F(StageTest, PreviousPositionsAreTakenBeforeTheStep) {
  const int o = world.AddObject("o");
  world.Link();
  CInstance* inst = world.Create(o, 5, 6);
  inst->SetPosition(7, 8);
  inst->SetPathPosition(0.25f);
  EXPECT_FALSE(Step_PreviousPositionsAndAnimation());
  EXPECT_EQ(inst->xprevious, 7);
  EXPECT_EQ(inst->yprevious, 8);
  EXPECT_EQ(inst->m_pPathState->path_positionprevious, 0.25f);
  inst->m_instFlags |= INSTFLAG_TIMELINE_RUNNING;
  EXPECT_TRUE(Step_PreviousPositionsAndAnimation());
}

std::vector<int64_t> s_firedAt;
RValue* RecordFiring(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  s_firedAt.push_back(Timing_Time());
  Note("timesource");
  return result;
}

TEST_F(StageTest, TimeSourcesFireFromTheirStageUnderTheFrameClock) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_BEGIN);
  world.Handle(o, EVENT_ALARM, 0);
  world.Link();
  CInstance* inst = world.Create(o);
  FrameClock clock(16000);
  clock.Install();
  s_firedAt.clear();
  RValue callback;
  Method_Create(&callback, RecordFiring, nullptr);
  // Every 50 ms of game time, for ever.
  const int source = TimeSource_Create(TIMESOURCE_ID_GAME, 0.05, TIMESOURCE_UNITS_SECONDS, &callback, nullptr, -1,
                                       TIMESOURCE_EXPIRY_FRESH);
  ASSERT_TRUE(TimeSource_Start(source));
  int64_t last = Timing_Time();
  for (int frame = 0; frame < 7; ++frame) {
    clock.NextFrame();
    const int64_t now = Timing_Time();
    g_Step.deltaTimeMicros = now - last;
    last = now;
    TimeSource_AddRealTime(g_Step.deltaTimeMicros);
    inst->alarm[0] = 1;
    Run_Step();
  }
  clock.Uninstall();
  // 64 ms and 112 ms: the frames where 50 and 100 ms had passed (the excess carries).
  EXPECT_EQ(s_firedAt, (std::vector<int64_t>{64000, 112000}));
  // Inside the step: after Begin Step, before the alarms.
  std::vector<std::string> around;
  for (size_t i = 0; i < Trace().size(); ++i) {
    if (Trace()[i] == "timesource") around = {Trace()[i - 1], Trace()[i + 1]};
  }
  EXPECT_EQ(around, (std::vector<std::string>{"o:3.1@o", "o:2.0@o"}));
}

// Time line 0, whose moments all call one script. The script reads the time line and
// the moment from the event context and notes them, or hands them to s_onMoment.
void (*s_onMoment)(CInstance* inst, int moment) = nullptr;
RValue* MomentScript(QXObjectBase* self, QXObjectBase* other, RValue* result, int, RValue**) {
  const int line = g_Error.eventObjectIndex;
  const int moment = TimeLine_Data(line)->FindMoment(g_Error.eventSubtype);
  if (g_Error.eventType != EVENT_CONTEXT_TIMELINE || self != other) Note("wrong context");
  CInstance* inst = static_cast<CInstance*>(self);
  if (s_onMoment) {
    s_onMoment(inst, moment);
  } else {
    Note(std::to_string(inst->id) + ":" + std::to_string(line) + "." + std::to_string(moment));
  }
  return result;
}
void UseMoments(std::vector<int> steps) {
  TimeLine_Free();
  CTimeLine* line = TimeLine_Data(TimeLine_Add());
  for (int step : steps) line->AddMomentScript(step, SCRIPT_ID_BASE);
}

class TimeLineTest : public StepWorld {
 protected:
  CInstance* inst = nullptr;
  std::string prefix;

  void SetUp() override {
    StepWorld::SetUp();
    const int o = world.AddObject("o");
    world.Link();
    inst = world.Create(o);
    inst->m_instFlags |= INSTFLAG_TIMELINE_RUNNING;
    inst->PathState()->timeline_index = 0;
    prefix = std::to_string(inst->id) + ":0.";
    s_onMoment = nullptr;
    ASSERT_TRUE(world.Code().LoadScripts({{"moment", world.Code().Add("kts_Script_moment", MomentScript)}}));
    ASSERT_TRUE(Script_Prepare());
    UseMoments({0, 5, 10});
  }
  // Runs the stage `steps` times; the moments performed, by index.
  std::string Run(int steps) {
    Trace().clear();
    for (int i = 0; i < steps; ++i) Step_TimeLines();
    std::string out;
    for (const std::string& t : Trace()) out += t.substr(prefix.size());
    return out;
  }
};

TEST_F(TimeLineTest, MomentsRunWhenThePositionPassesThemAndLoopingStartsAgain) {
  EXPECT_EQ(Run(1), "0");
  EXPECT_EQ(inst->m_pPathState->timeline_position, 1);
  EXPECT_EQ(Run(4), "");
  EXPECT_EQ(Run(1), "1");  // at position 5
  EXPECT_EQ(Run(5), "2");  // at position 10
  EXPECT_EQ(inst->m_pPathState->timeline_position, 11);
  EXPECT_EQ(Run(3), "");   // past the end without the loop flag: nothing more
  inst->m_instFlags |= INSTFLAG_TIMELINE_LOOP;
  inst->m_pPathState->timeline_position = 10;
  EXPECT_EQ(Run(1), "2");
  EXPECT_EQ(inst->m_pPathState->timeline_position, 0);
  EXPECT_EQ(Run(1), "0");
}

TEST_F(TimeLineTest, ASpeedOfZeroRunsTheMomentsUpToAPositionAScriptSet) {
  CInstancePathState* ps = inst->m_pPathState;
  ps->timeline_speed = 0;
  EXPECT_EQ(Run(1), "");
  ps->timeline_position = 7;
  EXPECT_EQ(Run(1), "01");  // times 0 to 6
  EXPECT_EQ(Run(1), "");
  EXPECT_EQ(ps->timeline_positionprevious, 7);
}

TEST_F(TimeLineTest, ANegativeSpeedRunsBackwardsAndLoopsToTheEnd) {
  CInstancePathState* ps = inst->m_pPathState;
  inst->m_instFlags |= INSTFLAG_TIMELINE_LOOP;
  ps->timeline_speed = -5;
  ps->timeline_position = 10;
  EXPECT_EQ(Run(1), "2");   // (5, 10]
  EXPECT_EQ(Run(1), "1");   // (0, 5]
  // (-5, 0]: the first moment at or after -5 is the one at 0, which bounds the walk
  // down; below 0 the position goes back to the last moment's time.
  EXPECT_EQ(Run(1), "");
  EXPECT_EQ(ps->timeline_position, 10);
}

void MoveTimeLine(CInstance* inst, int moment) {
  Note(std::to_string(moment));
  if (moment == 0) inst->m_pPathState->timeline_position = 42;
}

TEST_F(TimeLineTest, AScriptThatMovesThePositionKeepsItAndMissingTimeLinesDoNothing) {
  UseMoments({0, 1, 2});
  s_onMoment = MoveTimeLine;
  inst->m_pPathState->timeline_speed = 3;
  Trace().clear();
  Step_TimeLines();
  EXPECT_EQ(Trace(), (Lines{"0", "1", "2"}));
  EXPECT_EQ(inst->m_pPathState->timeline_position, 42);
  // A running flag without moments, an unknown time line, a stopped time line.
  UseMoments({});
  EXPECT_EQ(Run(2), "");
  UseMoments({0});
  inst->m_pPathState->timeline_index = 3;
  EXPECT_EQ(Run(1), "");
  inst->m_pPathState->timeline_index = 0;
  inst->m_pPathState->timeline_position = 0;
  inst->m_instFlags &= ~INSTFLAG_TIMELINE_RUNNING;
  EXPECT_EQ(Run(1), "");
  // A pending room change stops the remaining moments.
  inst->m_instFlags |= INSTFLAG_TIMELINE_RUNNING;
  UseMoments({0, 1});
  inst->m_pPathState->timeline_speed = 2;
  s_onMoment = [](CInstance*, int moment) {
    Note(std::to_string(moment));
    g_Room.changeRequest = 1;
  };
  Trace().clear();
  Step_TimeLines();
  EXPECT_EQ(Trace(), (Lines{"0"}));
}
}  // namespace
