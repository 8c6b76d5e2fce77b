// The frame body around the step: its pieces in order, the early end of a frame whose
// step asked for a room change, the frozen frame, the room-change handling and the
// frame override.
#include <algorithm>
#include <string>
#include <vector>

#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Run/Options.h"
#include "Platform/Timing.h"
#include "Window.h"
#include "fixtures/FrameClock.h"
#include "fixtures/FrameWorld.h"

namespace {
using kwtest::FrameWorld;
using kwtest::MiniWorld;
using kwtest::Note;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

class FrameBodyTest : public FrameWorld {};

TEST_F(FrameBodyTest, AFrameRunsInputStepDrawScrollAndCollection) {
  FrameClock clock(1000, 1000000);
  clock.Install();
  FrameBody_Start();
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Link();
  world.Create(o);
  RecordFrameServices();
  clock.Advance(250);
  Run_FrameBody();
  EXPECT_EQ(Trace(), (Lines{"<Garbage Collector", ">", "<IO&Vantreo", ">", "<Update", "o:3.0@o", ">", "<Draw", "draw",
                            ">", "<Scroll", ">", "<Garbage Collector", ">"}));
  EXPECT_EQ(g_Step.deltaTimeMicros, 250);
  EXPECT_EQ(g_FrameBody.frameNumber, 1);
}

void GoToRoomInBeginStep(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  Room_RequestGoto(1);
}

TEST_F(FrameBodyTest, ARoomGotoInBeginStepSkipsTheRestOfTheFrame) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_BEGIN, GoToRoomInBeginStep);
  for (int subtype : {EVENT_STEP_NORMAL, EVENT_STEP_END}) world.Handle(o, EVENT_STEP, subtype);
  world.Link();
  AddRoom("first", {});
  AddRoom("second", {});
  CInstance* inst = world.Create(o, 10, 10);
  inst->hspeed = 4;
  RecordFrameServices();
  g_FrameLoop.running = true;
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  Run_Frame();
  // No Step, End Step, motion, drawing, collection or present in that frame.
  EXPECT_EQ(Trace(), (Lines{"<TimingWait", ">", "<Garbage Collector", ">", "<IO&Vantreo", ">", "<Update", "o:3.1@o",
                            ">"}));
  EXPECT_EQ(inst->x, 10);
  EXPECT_EQ(g_FrameBody.frameNumber, 0);
  // The change itself happened at the end of the frame.
  EXPECT_EQ(g_Room.currentIndex, 1);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_NONE);
}

TEST_F(FrameBodyTest, AFrameWithoutARoomChangeIsPresented) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Link();
  AddRoom("first", {});
  world.Create(o);
  RecordFrameServices();
  g_FrameLoop.running = true;
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  Run_Frame();
  ASSERT_FALSE(Trace().empty());
  EXPECT_EQ(Trace().back(), "present");
  g_FrameLoop.drawEventsEnabled = false;
  Trace().clear();
  Run_Frame();
  EXPECT_EQ(std::count(Trace().begin(), Trace().end(), "present"), 0);
  g_FrameLoop.drawEventsEnabled = true;
}

TEST_F(FrameBodyTest, AFrozenGameReadsInputOnly) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Link();
  world.Create(o);
  RecordFrameServices();
  g_GameOptions.freezeWhenInactive = true;
  g_Window.hasFocus = false;
  Run_FrameBody();
  EXPECT_EQ(Trace(), (Lines{"<Garbage Collector", ">", "<IO&Vantreo", ">"}));
  g_Window.hasFocus = true;
  Trace().clear();
  Run_FrameBody();
  EXPECT_EQ(Trace().size(), 14u);
  g_GameOptions.freezeWhenInactive = false;
  g_Window.hasFocus = false;
}

TEST_F(FrameBodyTest, RoomChangeRequestsEndRestartOrSwitch) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_OTHER, 4);  // Room Start
  world.Link();
  AddRoom("zero", {{o, 100001}});
  AddRoom("one", {{o, 100002}});
  const int32_t order[] = {0, 1};
  Room_SetOrder(order, 2);
  StartGame();
  ASSERT_EQ(g_Room.currentIndex, 0);

  g_Room.changeRequest = ROOM_CHANGE_NONE;
  EXPECT_FALSE(Run_HandleRoomChange());
  g_Room.changeRequest = 1;
  EXPECT_FALSE(Run_HandleRoomChange());
  EXPECT_EQ(g_Room.currentIndex, 1);
  g_Room.changeRequest = ROOM_CHANGE_RESTART;
  EXPECT_FALSE(Run_HandleRoomChange());
  EXPECT_EQ(g_Room.currentIndex, 0);  // the game starts again in its first room
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_NONE);

  g_IO.current.keyDown['A'] = 1;
  g_Room.changeRequest = ROOM_CHANGE_LOAD_GAME;
  EXPECT_FALSE(Run_HandleRoomChange());
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_NONE);
  EXPECT_FALSE(IO_KeyDown('A'));  // input is cleared before a load

  for (int end : {ROOM_CHANGE_END_GAME, ROOM_CHANGE_ABORT}) {
    g_FrameLoop.running = true;
    g_Room.changeRequest = end;
    EXPECT_TRUE(Run_HandleRoomChange());
    EXPECT_FALSE(g_FrameLoop.running);
  }
  g_Room.changeRequest = ROOM_CHANGE_NONE;
}

int s_overrideCalls = 0;

TEST_F(FrameBodyTest, AFrameOverrideReplacesTheBodyAndCallsItsPieces) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Link();
  world.Create(o);
  RecordFrameServices();
  EXPECT_FALSE(Rollback_IsActive());
  s_overrideCalls = 0;
  SetFrameOverride([](void* context) {
    ++s_overrideCalls;
    EXPECT_EQ(context, GetFrameOverrideContext());
    Run_StepForOverride(context);
    Run_IO(context);
    g_Room.changeRequest = 0;
    Run_Draw(context);  // skipped: a room change is pending
    Run_GarbageCollect(context);
    g_Room.changeRequest = ROOM_CHANGE_NONE;
    Run_Draw(context);
  });
  Run_FrameBody();
  SetFrameOverride(nullptr);
  EXPECT_EQ(s_overrideCalls, 1);
  EXPECT_EQ(Trace(), (Lines{"o:3.0@o", "<IO&Vantreo", ">", "<Draw", "draw", ">", "<Scroll", ">"}));
}

}  // namespace
