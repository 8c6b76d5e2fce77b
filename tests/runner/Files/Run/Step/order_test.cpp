// The step's order: every stage in its place, the early end on a room change, the
// changes applied between stages and the creation stamps that keep a new instance
// out of the walk that made it.
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Networking/Network.h"
#include "Files/Networking/qxSocket.h"
#include "Files/Particle/Particle.h"
#include "Files/Run/Async.h"
#include "Files/Room/Room.h"
#include "Files/Run/RoomChange.h"
#include "Files/Code/Error.h"
#include "Files/Script/Script.h"
#include "Files/TimeLine/TimeLine.h"
#include "host/HostSocket.h"
#include "runner/Files/Run/Step/StepWorld.h"

namespace {
using kwtest::Count;
using kwtest::MiniWorld;
using kwtest::Note;
using kwtest::StepWorld;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

RValue* TimeSourceFired(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  Note("timesource");
  return result;
}

// The script of the one moment of the time line.
RValue* Moment(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  // The HTTP result posted below and the datagram's event.
  if (Async_PendingCount() == 2) Note("network");
  Note("timeline " + std::to_string(TimeLine_Data(g_Error.eventObjectIndex)->FindMoment(g_Error.eventSubtype)));
  return result;
}

class StepOrderTest : public StepWorld {
 protected:
  void TearDown() override {
    kwtest::UninstallSprites();
    StepWorld::TearDown();
  }
};

TEST_F(StepOrderTest, EveryStageRunsInItsPlace) {
  const int o = world.AddObject("o");
  // A bystander whose mask covers the whole room meets o in the collision stage.
  const int c = world.AddObject("c");
  world.Handle(c, EVENT_COLLISION, o);
  for (auto [type, subtype] : std::vector<std::pair<int, int>>{{EVENT_DRAW, 65},
                                                              {EVENT_OTHER, 7},
                                                              {EVENT_STEP, EVENT_STEP_BEGIN},
                                                              {EVENT_ALARM, 0},
                                                              {EVENT_KEYBOARD, 'A'},
                                                              {EVENT_MOUSE, 16},
                                                              {EVENT_MOUSE, 0},
                                                              {EVENT_STEP, EVENT_STEP_NORMAL},
                                                              {EVENT_OTHER, 8},
                                                              {EVENT_OTHER, 0},
                                                              {EVENT_OTHER, 62},
                                                              {EVENT_STEP, EVENT_STEP_END}}) {
    world.Handle(o, type, subtype);
  }
  world.Link();
  world.Room().m_width = 100;
  world.Room().m_height = 100;
  CInstance* inst = world.Create(o, -50, 10);
  kwtest::InstallSprites();
  inst->SetSpriteIndex(kwtest::AddSprite(0, 0, 9, 9));  // under the mouse at (-45, 15)
  world.Create(c, 0, 0)->SetSpriteIndex(kwtest::AddSprite(-2000, -2000, 1999, 1999));
  g_IO.current.x[0] = -45;
  g_IO.current.y[0] = 15;

  // A datagram waits on a UDP socket: the network stage queues its event, which shows
  // in the list between Begin Step and the time lines.
  g_Network.bindAddress = 0x7F000001;
  const int h = SocketTable_Alloc();
  qxSocket* udp = new qxSocket(eSocketType_udp);
  udp->id = h;
  udp->recvBuffer.Reserve(65536);
  g_Network.table[h].socket = udp;
  ASSERT_GE(udp->CreateHandle(), 0);
  ASSERT_EQ(udp->Bind(0), 0);
  const int sender = Host_SocketCreate(false);
  ASSERT_EQ(Host_SocketSendTo(sender, "x", 1, HostSocketAddress{0x7F000001, Host_SocketLocalPort(udp->handle)}), 1);
  Host_SocketClose(sender);

  kwtest::SubsystemFakes& fake = kwtest::Fakes();
  fake.Sequence_PerformEvent = [](int type, int subtype) {
    if (type == EVENT_STEP && subtype == EVENT_STEP_BEGIN && Async_PendingCount() != 1) Note("network too early");
    Note("seq " + std::to_string(type) + "." + std::to_string(subtype));
    if (type == EVENT_STEP && subtype == EVENT_STEP_END && ParticleSystem_CountParticles(0) != 0) {
      Note("particles too early");
    }
  };
  // A stream of one particle a step: the particle update comes after End Step.
  ASSERT_EQ(ParticleSystem_Alloc(-1, true, nullptr), 0);
  ParticleEmitter_Stream(0, ParticleEmitter_Create(0), ParticleType_Create(), 1);
  ASSERT_TRUE(world.Code().LoadScripts({{"moment", world.Code().Add("kts_Script_moment", Moment)}}));
  ASSERT_TRUE(Script_Prepare());
  TimeLine_Data(TimeLine_Add())->AddMomentScript(0, SCRIPT_ID_BASE);
  fake.Joystick_GetPos = [](int joystick) { return joystick == 0; };
  fake.Joystick_GetPosEx = [](int, LegacyJoystickState* s) {
    *s = LegacyJoystickState{0, 32768, 0};
    return true;
  };

  g_Step.drawEvent65Requested = true;
  inst->m_instFlags |= INSTFLAG_TIMELINE_RUNNING;
  inst->PathState()->timeline_index = 0;
  RValue callback;
  Method_Create(&callback, TimeSourceFired, nullptr);
  const int source = TimeSource_Create(TIMESOURCE_ID_GAME, 1, TIMESOURCE_UNITS_STEPS, &callback, nullptr, -1,
                                       TIMESOURCE_EXPIRY_FRESH);
  ASSERT_TRUE(TimeSource_Start(source));
  inst->alarm[0] = 1;
  g_IO.current.keyDown['A'] = 1;
  g_IO.current.buttonDown[0] = 1;
  const int path = Path_Add();
  Path_Data(path)->SetClosed(false);
  Path_Data(path)->AddPoint(0, 0, 100);
  Path_Data(path)->AddPoint(10, 0, 100);
  inst->StartPath(path, 100, 1, 0, true, 0);
  Async_PostMapEvent(-1, 62);

  Run_Step();
  EXPECT_EQ(Trace(), (Lines{"o:8.65@o",   // Draw 65 on request
                            "o:7.7@o",    // animation end (one frame: every step)
                            "seq 3.1",    "o:3.1@o",  // Begin Step (nothing from the network yet)
                            "network",    "timeline 0", "timesource",
                            "o:2.0@o",    // alarm 0
                            "o:5.65@o",   // keyboard
                            "o:6.16@o",   // joystick 1 left
                            "o:6.0@o",    // left button held over the instance
                            "seq 3.0",    "o:3.0@o",  // Step
                            "o:7.8@o",    // end of path, in the motion stage
                            "o:7.0@o",    // outside the room
                            "seq 7.62",   "o:7.62@o",  // an asynchronous result
                            "seq 7.68",   // the datagram's networking event (o has no handler)
                            "c:4.0@c",    // the collision stage
                            "seq 3.2",    "o:3.2@o"}));  // End Step
  EXPECT_EQ(ParticleSystem_CountParticles(0), 1);
  // The requests are used up: no Draw 65, alarm, path end or result in the next step.
  Trace().clear();
  Run_Step();
  EXPECT_EQ(Count("o:8.65@o") + Count("o:2.0@o") + Count("o:7.8@o") + Count("o:7.62@o"), 0);
  EXPECT_EQ(Count("o:3.0@o"), 1);
  EXPECT_FALSE(g_Step.drawEvent65Requested);
}

void GoToRoomInBeginStep(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  g_Room.changeRequest = 3;
}

TEST_F(StepOrderTest, ARoomChangeInBeginStepEndsTheStep) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_BEGIN, GoToRoomInBeginStep);
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Handle(o, EVENT_STEP, EVENT_STEP_END);
  world.Handle(o, EVENT_ALARM, 0);
  // A bystander overlapping the instance: the collision stage would report them.
  const int p = world.AddObject("p");
  world.Handle(p, EVENT_COLLISION, o);
  world.Link();
  kwtest::InstallSprites();
  const int sprite = kwtest::AddSprite(0, 0, 9, 9);
  CInstance* inst = world.Create(o, 10, 10);
  inst->SetSpriteIndex(sprite);
  world.Create(p, 12, 12)->SetSpriteIndex(sprite);
  inst->hspeed = 5;
  inst->alarm[0] = 2;
  Run_Step();
  EXPECT_EQ(Trace(), (Lines{"o:3.1@o"}));
  EXPECT_EQ(inst->x, 10);  // no motion
  EXPECT_EQ(inst->alarm[0], 2);
  EXPECT_EQ(inst->xprevious, 10);
}

int s_made = -1;
void MakeOnce(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  if (s_made < 0) s_made = Instance_CreateDepth(Object_FindByName("made"), 0, 0, 0, nullptr, nullptr)->id;
}

TEST_F(StepOrderTest, AnInstanceMadeDuringStepGetsEndStepButNotStep) {
  const int maker = world.AddObject("maker");
  const int made = world.AddObject("made");
  world.Handle(maker, EVENT_STEP, EVENT_STEP_NORMAL, MakeOnce);
  world.Handle(made, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Handle(made, EVENT_STEP, EVENT_STEP_END);
  world.Handle(maker, EVENT_STEP, EVENT_STEP_END);
  world.Link();
  world.Create(maker);
  s_made = -1;
  Run_Step();
  EXPECT_NE(s_made, -1);
  EXPECT_EQ(Trace(), (Lines{"maker:3.0@maker", "maker:3.2@maker", "made:3.2@made"}));
  Trace().clear();
  Run_Step();
  EXPECT_EQ(Trace(), (Lines{"maker:3.0@maker", "made:3.0@made", "maker:3.2@maker", "made:3.2@made"}));
}

void ChangeToB(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  static_cast<CInstance*>(self)->ChangeObject(Object_FindByName("B"), false);
}

TEST_F(StepOrderTest, ChangesMadeInAStageApplyBeforeTheNextStage) {
  const int a = world.AddObject("A");
  const int b = world.AddObject("B");
  world.Handle(a, EVENT_STEP, EVENT_STEP_BEGIN, ChangeToB);
  world.Handle(b, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Link();
  CInstance* inst = world.Create(a);
  Run_Step();
  // Listed by B from the stage after the change on.
  EXPECT_EQ(Trace(), (Lines{"A:3.1@A", "B:3.0@B"}));
  EXPECT_EQ(world.Object(a)->m_instances.count, 0);
  EXPECT_EQ(world.Object(b)->m_instances.count, 1);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_CHANGE_PENDING);
}

void DestroySelf(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  static_cast<CInstance*>(self)->Destroy();
}

TEST_F(StepOrderTest, DestroyedAndDeactivatedInstancesAreSkippedByLaterStages) {
  const int o = world.AddObject("o");
  world.Handle(o, EVENT_STEP, EVENT_STEP_BEGIN, DestroySelf);
  world.Handle(o, EVENT_STEP, EVENT_STEP_NORMAL);
  world.Handle(o, EVENT_OTHER, 7);
  world.Link();
  CInstance* doomed = world.Create(o);
  CInstance* asleep = world.Create(o);
  asleep->Deactivate();
  Instance_ApplyDeferredChanges();
  doomed->hspeed = 3;
  Run_Step();
  EXPECT_EQ(Trace(), (Lines{"o:7.7@o", "o:3.1@o"}));
  EXPECT_EQ(doomed->x, 0);
  EXPECT_EQ(world.Room().m_deactivated.count, 1);
}
}  // namespace
