// Events, alarms and the game speed through the built-in table.
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Object/Event.h"
#include "Files/Run/Async.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/RoomChange.h"
#include "Files/Support/Support_Data_Structures.h"
#include "MiscWorld.h"

namespace misc {
namespace {

using kwtest::MiniWorld;

// A handler that records itself, then hands on to the parent's handler by name, as a
// compiled event that calls event_inherited does.
void RecordThenInherit(QXObjectBase* self, QXObjectBase* other) {
  KTSFrame frame("inheriting", 1, self);
  MiniWorld::TraceLog().push_back(MiniWorld::Entry(self));
  RValueHolder result;
  int index = -1;
  ASSERT_TRUE(Function_ResolveName("event_inherited", &index));
  Builtin_CallByIndex(self, other, result.get(), 0, index, nullptr);
  MiniWorld::TraceLog().push_back("back in " + MiniWorld::Entry(self));
}

class EventTest : public MiscTest {
 protected:
  int base = world.AddObject("base");
  int mid = world.AddObject("mid", base);
  int leaf = world.AddObject("leaf", mid);
  int orphan = world.AddObject("orphan");
  void SetUp() override { MiniWorld::TraceLog().clear(); }
};

TEST_F(EventTest, EventInheritedRunsEveryAncestorsHandlerWithTheSameSelf) {
  for (int object : {base, mid, leaf}) world.Handle(object, EVENT_CREATE, 0, RecordThenInherit);
  world.Handle(orphan, EVENT_CREATE, 0, RecordThenInherit);
  world.Link();
  world.Create(leaf);
  // Each handler runs as its own object, self staying the leaf; the context comes
  // back to each handler after its parent's returns.
  EXPECT_EQ(MiniWorld::TraceLog(),
            (std::vector<std::string>{"leaf:0.0@leaf", "mid:0.0@leaf", "base:0.0@leaf", "back in base:0.0@leaf",
                                      "back in mid:0.0@leaf", "back in leaf:0.0@leaf"}));
  MiniWorld::TraceLog().clear();
  world.Create(orphan);
  EXPECT_EQ(MiniWorld::TraceLog(), (std::vector<std::string>{"orphan:0.0@orphan", "back in orphan:0.0@orphan"}))
      << "without a parent there is nothing to inherit";
}

TEST_F(EventTest, AChildWithoutAHandlerOfItsOwnInheritsOnceNotTwice) {
  // mid has no Create handler: leaf's event_inherited reaches base's through mid.
  world.Handle(base, EVENT_CREATE, 0, MiniWorld::Trace);
  world.Handle(leaf, EVENT_CREATE, 0, RecordThenInherit);
  world.Link();
  world.Create(leaf);
  EXPECT_EQ(MiniWorld::TraceLog(),
            (std::vector<std::string>{"leaf:0.0@leaf", "base:0.0@leaf", "back in leaf:0.0@leaf"}));
}

TEST_F(EventTest, EventInheritedOutsideAnyEventIsAnError) {
  world.Link();
  CInstance* inst = world.Create(leaf);
  EXPECT_EQ(Error("event_inherited", {}, inst), "Attempt to dispatch event on non-instance object");
}

TEST_F(EventTest, PerformAndUserEventsReachTheHandlersSelfsObjectHasOrInherits) {
  world.Handle(base, EVENT_OTHER, 12, MiniWorld::Trace);
  world.Handle(mid, EVENT_STEP, 1, MiniWorld::Trace);
  world.Handle(orphan, EVENT_STEP, 1, MiniWorld::Trace);
  world.Link();
  CInstance* inst = world.Create(leaf);
  Call("event_user", {Real(2)}, inst);
  Call("event_perform", {Real(EVENT_STEP), Real(1)}, inst);
  // Another object's handler, run on self whatever self's object is.
  Call("event_perform_object", {Real(orphan), Real(EVENT_STEP), Real(1)}, inst);
  EXPECT_EQ(MiniWorld::TraceLog(), (std::vector<std::string>{"base:7.12@leaf", "mid:3.1@leaf", "orphan:3.1@leaf"}));
  // The typed entry point is the same event.
  MiniWorld::TraceLog().clear();
  KTS_event_user(inst, inst, 2);
  EXPECT_EQ(MiniWorld::TraceLog(), (std::vector<std::string>{"base:7.12@leaf"}));
  // A struct as self is no instance (raised to the script that called, as here).
  QXObjectBase* st = NewStruct();
  KTSFrame script("gml_Script_caller", 1, st);
  EXPECT_EQ(Error("event_user", {Real(2)}, st), "Attempt to dispatch event on non-instance object");
}

TEST_F(EventTest, AnAsynchronousEventTakesTheMapAndDestroysItAfterDelivery) {
  world.Handle(orphan, EVENT_OTHER, 62, MiniWorld::Trace);
  world.Link();
  world.Create(orphan);
  const int map = DsMap_Create();
  Call("event_perform_async", {Real(62), Real(map)});
  EXPECT_TRUE(MiniWorld::TraceLog().empty()) << "queued, not performed";
  EXPECT_TRUE((DsMap_Get(map) != nullptr));
  Http_ProcessRequests();
  EXPECT_EQ(MiniWorld::TraceLog(), (std::vector<std::string>{"orphan:7.62@orphan"}));
  EXPECT_FALSE((DsMap_Get(map) != nullptr));
  // A subtype no asynchronous event uses performs nothing, and the map goes all the same.
  const int other = DsMap_Create();
  Call("event_perform_async", {Real(65), Real(other)});
  Http_ProcessRequests();
  EXPECT_EQ(MiniWorld::TraceLog().size(), 1u);
  EXPECT_FALSE((DsMap_Get(other) != nullptr));
  DS_FreeAll();
}

TEST_F(EventTest, AlarmsOutsideZeroToElevenReadMinusOneAndIgnoreWrites) {
  world.Link();
  CInstance* inst = world.Create(leaf);
  Call("alarm_set", {Real(3), Real(40)}, inst);
  EXPECT_EQ(Text("alarm_get", {Real(3)}, inst), "40");
  EXPECT_EQ(inst->alarm[3], 40);
  for (double index : {12.0, -1.0, 1e12}) {
    Call("alarm_set", {Real(index), Real(7)}, inst);
    EXPECT_EQ(Text("alarm_get", {Real(index)}, inst), "-1") << index;
  }
  for (int i = 0; i < 12; ++i) EXPECT_NE(inst->alarm[i], 7) << i;
  EXPECT_EQ(Text("alarm_get", {Real(2.9)}, inst), Text("alarm_get", {Real(2)}, inst)) << "truncated toward zero";
  // A struct has no alarms.
  QXObjectBase* st = NewStruct();
  Call("alarm_set", {Real(0), Real(5)}, st);
  EXPECT_EQ(Text("alarm_get", {Real(0)}, st), "-1");
}

TEST_F(EventTest, GameSpeedInFramesPerSecondOrMicrosecondsPerFrame) {
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "0") << "no game speed set";
  EXPECT_EQ(Text("game_get_speed", {Real(1)}), "0");
  Call("game_set_speed", {Real(60), Real(0)});
  EXPECT_EQ(Call("game_get_speed", {Real(1)}).val, 1000000.0 / 60);
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "60");
  Call("game_set_speed", {Real(20000), Real(1)});
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "50");
  EXPECT_EQ(Text("game_get_speed", {Real(1)}), "20000");
  Call("game_set_speed", {Real(30), Real(2)});
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "50") << "another unit changes nothing";
  EXPECT_EQ(Error("game_set_speed", {Real(-1), Real(0)}), "game_set_speed() - game time can't run backwards");
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "50");
  // Setting restarts the frame clock.
  g_FrameLoop.timer.elapsed = 12345;
  Call("game_set_speed", {Real(30.5), Real(0)});
  EXPECT_EQ(g_FrameLoop.timer.elapsed, 0);
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "30.5");
  Call("game_set_speed", {Real(0), Real(1)});
  EXPECT_EQ(Text("game_get_speed", {Real(0)}), "0");
  EXPECT_EQ(Text("game_get_speed", {Real(1)}), "0");
}

}  // namespace
}  // namespace misc
