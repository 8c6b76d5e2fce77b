// The write barrier on every runtime path that stores an object into another: whatever
// the path, a young object stored into an old one survives a young collection, and an
// object stored during an incremental mark, into an object already marked or into one
// made during the mark, survives that mark.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Language.h"
#include "Files/Code/ObjectContainer.h"
#include "Files/Code/Property.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/WeakRef.h"
#include "Files/Run/TimeSource.h"
#include "GCTestWorld.h"

namespace {
// A clock that moves one microsecond on every reading: with a zero budget an
// incremental step marks a few objects and stops.
int64_t s_tick = 0;
int64_t TickNow(void*) { return ++s_tick; }
void TickSleep(void*, int64_t us) { s_tick += us; }
const TimingClock kTickClock = {TickNow, TickSleep, nullptr};

RValue* Nothing(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }

// The object stored: a method value, which every path can hold (a callback and an
// accessor's getter must be one).
QXObjectBase* NewChild() {
  RValue v;
  Method_Create(&v, Nothing, nullptr);
  return v.pObj;
}

RValue ObjectValue(QXObjectBase* obj) {
  RValue v;
  RValue_InitObject(&v, obj);
  return v;
}

// One way of storing: prepare (before any collection) gives what the child is stored
// into (the parent, or an object the parent holds); store puts the child there and
// answers the object whose survival shows that the barrier was applied.
struct Path {
  const char* name;
  QXObjectBase* (*prepare)(QXObjectBase* parent);
  QXObjectBase* (*store)(QXObjectBase* parent, QXObjectBase* holder, QXObjectBase* child);
};

QXObjectBase* Itself(QXObjectBase* parent) { return parent; }

QXObjectBase* HeldArray(QXObjectBase* parent) {
  RValue* slot = parent->GetMemberForWrite("list");
  RValue_SetArray(slot, RefArray_New());
  RValue_InitReal(RefArray_ElementForWrite(slot, 0), 0);
  return slot->pArray;
}

QXObjectBase* Generic(QXObjectBase* parent) {
  InitGenericObject(parent);
  return parent;
}

const Path kPaths[] = {
    {"variable write (SetVariable)", Itself,
     [](QXObjectBase* parent, QXObjectBase*, QXObjectBase* child) {
       RValue v = ObjectValue(child);
       parent->SetVariable(Variable_GetOrAddId("held"), ARRAY_INDEX_NO_INDEX, &v);
       return child;
     }},
    {"array element write", HeldArray,
     [](QXObjectBase* parent, QXObjectBase*, QXObjectBase* child) {
       RValue v = ObjectValue(child);
       parent->SetVariable(Variable_GetOrAddId("list"), 0, &v);
       return child;
     }},
    {"member write (Object_Put)", Generic,
     [](QXObjectBase* parent, QXObjectBase*, QXObjectBase* child) {
       RValue v = ObjectValue(child);
       Object_Put(parent, &v, "held", false);
       return child;
     }},
    {"accessor made around a getter", Itself,
     [](QXObjectBase* parent, QXObjectBase*, QXObjectBase* child) {
       RValue args[2];
       RValue_InitUndefined(&args[0]);
       args[1] = ObjectValue(child);
       RValue accessor;
       RValue_InitUndefined(&accessor);
       F_NewProperty(accessor, nullptr, nullptr, 2, args);
       parent->SetMemberObject("held", accessor.pObj, 0);
       return child;
     }},
    {"time source callback", Itself,
     [](QXObjectBase*, QXObjectBase*, QXObjectBase* child) {
       RValue callback = ObjectValue(child);
       EXPECT_GE(TimeSource_Create(TIMESOURCE_ID_GAME, 1, TIMESOURCE_UNITS_STEPS, &callback, nullptr, -1, 0), 0);
       return child;
     }},
    {"method binding its self", Itself,
     [](QXObjectBase* parent, QXObjectBase*, QXObjectBase* child) {
       RValue method;
       Method_Create(&method, Nothing, child);
       parent->SetMemberObject("held", method.pObj, 0);
       return child;
     }},
    {"caught exception with its stack trace", Itself,
     [](QXObjectBase* parent, QXObjectBase*, QXObjectBase*) -> QXObjectBase* {
       KTSFrame frame("kts_Script_thrower", 3, parent);
       try {
         ReportRuntimeError("thrown");
       } catch (const QXKTSException& e) {
         RValue caught = e.value;
         parent->SetVariable(Variable_GetOrAddId("caught"), ARRAY_INDEX_NO_INDEX, &caught);
         RValue* stack = e.value.pObj->FindMember("stacktrace");
         return stack && RValue_Kind(*stack) == VALUE_ARRAY ? stack->pArray : nullptr;
       }
       return nullptr;
     }},
};

class BarrierTest : public GCWorld {
 protected:
  void SetUp() override {
    GCWorld::SetUp();
    TimeSource_Init();
  }
  void TearDown() override {
    TimeSource_Free();
    GCWorld::TearDown();
  }

  // A rooted weak reference to the object: its target clears when the object is freed.
  static CWeakRef* Watch(QXObjectBase* obj) {
    CWeakRef* weak = new CWeakRef();
    GC_AddRoot(weak);
    weak->SetTarget(obj);
    obj->AddWeakRef(weak);
    return weak;
  }
};

TEST_F(BarrierTest, AYoungObjectStoredIntoAnOldOneSurvivesAYoungCollection) {
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    g_GCFlags.creationGeneration = 4;
    QXObjectBase* parent = NewStruct();
    Hold("parent", parent);
    QXObjectBase* holder = path.prepare(parent);
    g_GCFlags.creationGeneration = 0;
    QXObjectBase* child = NewChild();
    QXObjectBase* kept = path.store(parent, holder, child);
    ASSERT_NE(kept, nullptr);
    CWeakRef* watch = Watch(kept);
    GC_Collect(0);
    EXPECT_EQ(watch->m_pTarget, kept) << "freed by a young collection";
    RValue_SetUndefined(g_Globals.global->GetMemberForWrite("parent"));
    ObjectContainer_Remove(watch);
    TimeSource_Free();
    TimeSource_Init();
  }
}

TEST_F(BarrierTest, AnObjectStoredDuringAnIncrementalMarkSurvivesIt) {
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    // Enough for the mark to run over many steps of one clock reading each.
    QXObjectBase* parent = NewStruct();
    Hold("parent", parent);
    for (int i = 0; i < 200; ++i) parent->SetMemberObject(("c" + std::to_string(i)).c_str(), NewStruct(), 0);
    QXObjectBase* holder = path.prepare(parent);
    QXObjectBase* child = NewChild();  // unreachable while the mark begins
    CWeakRef* watch = Watch(child);
    Timing_SetClock(&kTickClock);
    g_GCFlags.frameBudget = 0;
    for (int i = 0; i < 500 && holder->m_markStamp != g_GC.stamp; ++i) GC_Collect(-1);
    ASSERT_EQ(holder->m_markStamp, g_GC.stamp);
    ASSERT_EQ(g_GC.markingState, 1) << "the mark must still be in progress";
    QXObjectBase* kept = path.store(parent, holder, child);
    ASSERT_NE(kept, nullptr);
    if (kept != child) {
      ObjectContainer_Remove(watch);
      watch = Watch(kept);
    }
    for (int i = 0; i < 500 && g_GC.markingState; ++i) GC_Collect(-1);
    ASSERT_EQ(g_GC.markingState, 0);
    EXPECT_EQ(watch->m_pTarget, kept) << "freed by the mark it was stored during";
    Timing_SetClock(nullptr);
    g_GCFlags.frameBudget = 100;
    RValue_SetUndefined(g_Globals.global->GetMemberForWrite("parent"));
    ObjectContainer_Remove(watch);
    TimeSource_Free();
    TimeSource_Init();
  }
}
}  // namespace
