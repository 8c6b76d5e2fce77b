// Event dispatch: the nesting limit, the dispatch context across errors, the gate of
// a pending room change, and the names errors print.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Run/RoomChange.h"
#include "fixtures/MiniWorld.h"

using kwtest::MiniWorld;

namespace {
std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }

std::vector<std::string> s_reported;
void Report(const QXKTSException& e) { s_reported.push_back(e.Message()); }

class DispatchTest : public ::testing::Test {
 protected:
  MiniWorld world;
  int a = world.AddObject("A");
  void SetUp() override {
    s_reported.clear();
    g_pfnReportUnhandledException = Report;
  }
};

// User event 0 performs itself again, counting how many handlers ran.
int s_runs = 0;
void Recurse(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("recurse", 1, self);
  ++s_runs;
  EXPECT_EQ(g_Events.dispatchDepth, s_runs);
  Perform_Event(self, self, EVENT_OTHER, EVENT_OTHER_USER0);
}

TEST_F(DispatchTest, The32ndNestedDispatchRunsAndThe33rdRaises) {
  world.Handle(a, EVENT_OTHER, EVENT_OTHER_USER0, Recurse);
  world.Link();
  CInstance* inst = world.Create(a);
  s_runs = 0;
  Perform_Event(inst, inst, EVENT_OTHER, EVENT_OTHER_USER0);
  EXPECT_EQ(s_runs, EVENT_DISPATCH_MAX_DEPTH);
  EXPECT_EQ(s_reported, (std::vector<std::string>{
                            "PerformEvent recursion depth failure - check for infinite loops, check objects for parenting"}));
  EXPECT_EQ(g_Events.dispatchDepth, 0);
  EXPECT_EQ(g_Error.eventObjectIndex, -1);

  // Muted, the 33rd dispatch is refused quietly and the others finish.
  s_runs = 0;
  g_Error.suppressErrors = true;
  Perform_Event(inst, inst, EVENT_OTHER, EVENT_OTHER_USER0);
  g_Error.suppressErrors = false;
  EXPECT_EQ(s_runs, EVENT_DISPATCH_MAX_DEPTH);
  EXPECT_TRUE(g_Error.errorSuppressed);
  EXPECT_EQ(s_reported.size(), 1u);
}

void Throw(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("throw", 1, self);
  Trace().push_back(MiniWorld::Entry(self));
  ReportRuntimeError("boom %d", 7);
}

// The Step handler catches what a user event raises, as a script try block would.
void CatchUserEvent(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("catch", 1, self);
  Trace().push_back(MiniWorld::Entry(self));
  try {
    Perform_Event(self, self, EVENT_OTHER, EVENT_OTHER_USER0 + 1);
  } catch (const QXKTSException& e) {
    Trace().push_back(std::string("caught ") + e.Message());
  }
  Trace().push_back(MiniWorld::Entry(self));
}

TEST_F(DispatchTest, TheContextIsRestoredWhenAnErrorPassesToAScriptThatCatchesIt) {
  int child = world.AddObject("child", a);
  world.Handle(a, EVENT_STEP, EVENT_STEP_END, CatchUserEvent);
  world.Handle(child, EVENT_OTHER, EVENT_OTHER_USER0 + 1, Throw);
  world.Link();
  CInstance* inst = world.Create(child);
  g_Error.eventType = 5;
  g_Error.eventSubtype = 6;
  g_Error.eventObjectIndex = 7;
  Perform_Event(inst, inst, EVENT_STEP, EVENT_STEP_END);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A:3.2@child", "child:7.11@child", "caught boom 7", "A:3.2@child"}));
  EXPECT_TRUE(s_reported.empty());
  EXPECT_EQ(g_Error.eventType, 5);
  EXPECT_EQ(g_Error.eventSubtype, 6);
  EXPECT_EQ(g_Error.eventObjectIndex, 7);
  EXPECT_EQ(g_Events.dispatchDepth, 0);

  // Uncaught, the error reaches the report from the outermost dispatch.
  Perform_Event(inst, inst, EVENT_OTHER, EVENT_OTHER_USER0 + 1);
  EXPECT_EQ(s_reported, std::vector<std::string>{"boom 7"});
  EXPECT_EQ(g_Error.eventObjectIndex, 7);
}

TEST_F(DispatchTest, WhileARoomChangeIsPendingOnlyCreationDestructionAlarmAndOtherReachPersistentInstances) {
  const int types[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 13, 14};
  for (int type : types) world.Handle(a, type, 0);
  world.Handle(a, EVENT_CLEANUP, 0);
  world.Link();
  CInstance* plain = world.Create(a);
  CInstance* kept = world.Create(a);
  kept->m_instFlags |= INSTFLAG_PERSISTENT;
  auto received = [&](CInstance* inst) {
    std::string got;
    for (int type : types) {
      Trace().clear();
      Perform_Event(inst, inst, type, 0);
      if (!Trace().empty()) got += std::to_string(type) + " ";
    }
    Trace().clear();
    Perform_Event(inst, inst, EVENT_CLEANUP, 0);
    if (!Trace().empty()) got += "12";
    return got;
  };
  EXPECT_EQ(received(plain), "0 1 2 3 4 5 6 7 8 9 10 13 14 12");
  g_Room.changeRequest = 2;
  EXPECT_EQ(received(kept), "0 1 2 7 14 12");
  EXPECT_EQ(received(plain), "12");
  world.Room().m_persistent = true;
  EXPECT_EQ(received(plain), "0 1 2 7 14 12");
  // Perform_Event_All does nothing at all while the change is pending.
  Trace().clear();
  Perform_Event_All(EVENT_OTHER, 0);
  EXPECT_TRUE(Trace().empty());
  g_Room.changeRequest = ROOM_CHANGE_NONE;
  world.Room().m_persistent = false;

  // An error raised while muted holds Clean Up back until the next code run clears it.
  Trace().clear();
  g_Error.errorSuppressed = true;
  Perform_Event(plain, plain, EVENT_CLEANUP, 0);
  EXPECT_TRUE(Trace().empty());
  Perform_Event(plain, plain, EVENT_STEP, 0);
  Perform_Event(plain, plain, EVENT_CLEANUP, 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"A:3.0@A", "A:12.0@A"}));
}

TEST_F(DispatchTest, WhatDispatchRefusesOrIgnores) {
  world.Handle(a, EVENT_STEP, 0);
  world.Link();
  CInstance* inst = world.Create(a);
  Perform_Event(nullptr, inst, EVENT_STEP, 0);
  EXPECT_TRUE(s_reported.empty());
  QXObjectBase* plainStruct = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Perform_Event(plainStruct, inst, EVENT_STEP, 0);
  EXPECT_EQ(s_reported, std::vector<std::string>{"Attempt to dispatch event on non-instance object"});
  // No handler, no object, no room: nothing happens.
  Perform_Event(inst, inst, EVENT_DRAW, 0);
  Perform_Event_Object(inst, inst, 99, EVENT_STEP, 0);
  g_Room.current = nullptr;
  Perform_Event(inst, inst, EVENT_STEP, 0);
  g_Room.current = &world.Room();
  EXPECT_TRUE(Trace().empty());
  // The direct form ignores the room-change gate.
  g_Room.changeRequest = 0;
  Perform_Event_ObjectDirect(inst, inst, a, EVENT_STEP, 0);
  EXPECT_EQ(Trace(), std::vector<std::string>{"A:3.0@A"});
  g_Room.changeRequest = ROOM_CHANGE_NONE;
}

// A handler that destroys itself and creates a new instance at the tail.
void DestroyAndSpawn(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("spawn", 1, self);
  Trace().push_back(std::to_string(static_cast<CInstance*>(self)->id));
  if (Trace().size() == 1) {
    Instance_Destroy(self);
    Instance_CreateDepth(static_cast<CInstance*>(self)->object_index, 0, 0, 0, nullptr, nullptr);
  }
}

TEST_F(DispatchTest, PerformEventAllWalksTheActiveListOldestFirst) {
  world.Handle(a, EVENT_OTHER, 4, DestroyAndSpawn);
  world.Link();
  CInstance* first = world.Create(a);
  CInstance* second = world.Create(a);
  CInstance* asleep = world.Create(a);
  asleep->SetDeactivated(true);
  Perform_Event_All(EVENT_OTHER, 4);
  // The instance made during the walk is reached too: it was appended behind others.
  EXPECT_EQ(Trace(), (std::vector<std::string>{std::to_string(first->id), std::to_string(second->id),
                                                std::to_string(asleep->id + 1)}));
}

TEST_F(DispatchTest, EventNamesForErrorTexts) {
  struct Case {
    int type, subtype;
    const char* name;
  } cases[] = {
      {0, 0, "Create Event"},
      {2, 11, "Alarm Event for alarm 11"},
      {3, 0, " Step Event0"},
      {4, 0, " Step EventA"},
      {5, 65, "Keyboard Event for A-key Key"},
      {5, 1, "Keyboard Event for <any key> Key"},
      {6, 61, "Mouse Event for Mouse Wheel Down"},
      {6, 20, "Mouse Event for <unknown>"},
      {7, 59, "Other Event: <unknown>"},
      {7, 25, "Other Event: User Defined 15"},
      {7, 63, "Async Event: Dialog"},
      {7, 65, "Async Event: <unknown>"},
      {9, 112, "Key Press Event for F1 Key"},
      {9, 124, "Key Press Event for <unknown> Key"},
      {10, 98, "Key Release Event for Keypad-2 Key"},
      {13, 0, "<Unknown Event>"},
      {14, 0, "PreCreate Event"},
  };
  for (const Case& c : cases) EXPECT_STREQ(GetEventName(c.type, c.subtype), c.name) << c.type << "/" << c.subtype;
  // The object world installs the names that error texts print.
  EXPECT_STREQ(g_ErrorContextLookups.objectName(a), "A");
  EXPECT_STREQ(g_ErrorContextLookups.eventName(8, 0), "Draw Event");
}

TEST_F(DispatchTest, ThePauseSignalLastsOneFrame) {
  EXPECT_FALSE(Pause_IsPausedThisFrame());
  Pause_Register();
  EXPECT_FALSE(Pause_IsPausedThisFrame());
  Pause_UpdateFrame();
  EXPECT_TRUE(Pause_IsPausedThisFrame());
  Pause_UpdateFrame();
  EXPECT_FALSE(Pause_IsPausedThisFrame());
}
}  // namespace
