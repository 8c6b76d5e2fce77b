// The collector: reachability, weak references, dispose hooks, incremental marking
// with the write barrier, promotion, scheduling and the root container.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/ObjectContainer.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/WeakRef.h"
#include "fixtures/FrameClock.h"
#include "GCTestWorld.h"

namespace {
using CollectorTest = GCWorld;

// A clock that moves one microsecond on every reading: with a zero budget an
// incremental step then marks one object and stops.
int64_t s_tick = 0;
int64_t TickNow(void*) { return ++s_tick; }
void TickSleep(void*, int64_t us) { s_tick += us; }
const TimingClock kTickClock = {TickNow, TickSleep, nullptr};

void UseOneObjectSteps() {
  Timing_SetClock(&kTickClock);
  g_GCFlags.frameBudget = 0;
}

TEST_F(CollectorTest, ReachableSurvivesUnreachableIsFreed) {
  QXObjectBase* kept = NewStruct();
  QXObjectBase* child = NewStruct();
  QXObjectBase* lost = NewStruct();
  Hold("kept", kept);
  kept->SetMemberObject("child", child, 0);
  lost->SetMemberObject("child", child, 0);
  GC_Collect(0);
  EXPECT_TRUE(Registered(kept));
  EXPECT_TRUE(Registered(child));
  EXPECT_FALSE(Registered(lost));

  // An array element keeps its object alive too.
  QXObjectBase* element = NewStruct();
  RValue* slot = g_Globals.global->GetMemberForWrite("list");
  RValue* e = RefArray_ElementForWrite(slot, 2);
  RValue_SetObject(e, element, slot->pArray);
  GC_Collect(4);
  EXPECT_TRUE(Registered(element));
  RValue_SetUndefined(slot);
  GC_Collect(4);
  EXPECT_FALSE(Registered(element));
}

TEST_F(CollectorTest, WeakReferenceReadsUndefinedOnceItsTargetIsFreed) {
  QXObjectBase* target = NewStruct();
  CWeakRef* weak = new CWeakRef();
  GC_AddRoot(weak);
  weak->SetTarget(target);
  target->AddWeakRef(weak);
  int refId = Variable_FindIdByName("ref");
  ASSERT_GE(refId, 0);

  RValue* v = weak->GetVarRef(refId);
  ASSERT_EQ(RValue_Kind(*v), VALUE_OBJECT);
  EXPECT_EQ(v->pObj, target);

  GC_Collect(0);  // the weak reference does not keep its target
  EXPECT_FALSE(Registered(target));
  EXPECT_GE(weak->m_gcIndex, 0) << "the weak reference itself lives on";
  EXPECT_EQ(weak->m_pTarget, nullptr);
  EXPECT_EQ(RValue_Kind(*weak->GetVarRef(refId)), VALUE_UNDEFINED);

  RValue index;
  RValue_InitInt64(&index, 0);
  RValue out;
  RValue_InitUndefined(&out);
  try {
    WeakRef_GetRef(weak, weak, &out, 1, &index);
    FAIL() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), "trying to index a property which is not an array");
  }
  ObjectContainer_Remove(weak);
}

TEST_F(CollectorTest, LiveTargetKeepsItsWeakReferenceAlive) {
  QXObjectBase* target = NewStruct();
  Hold("target", target);
  CWeakRef* weak = new CWeakRef();
  weak->SetTarget(target);
  target->AddWeakRef(weak);
  GC_Collect(4);
  ASSERT_EQ(target->m_numWeakRefs, 1u);
  EXPECT_EQ(target->m_pWeakRefs[0], weak);
  EXPECT_EQ(weak->m_pTarget, target);
  // Retargeting leaves the old target's list.
  QXObjectBase* other = NewStruct();
  Hold("other", other);
  weak->SetTarget(other);
  other->AddWeakRef(weak);
  EXPECT_EQ(target->m_numWeakRefs, 0u);
  EXPECT_EQ(other->m_numWeakRefs, 1u);
}

int s_disposeCalls = 0;
RValue* DisposeHook(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) {
  ++s_disposeCalls;
  return result;
}

TEST_F(CollectorTest, DisposeHookRunsOnceAndTheNextCollectionFrees) {
  g_GCFlags.mainLoopRunning = true;
  s_disposeCalls = 0;
  QXObjectBase* obj = NewStruct();
  RValue hook;
  Method_Create(&hook, DisposeHook, nullptr);
  obj->SetMemberObject("@@Dispose@@", hook.pObj, 0);

  GC_Collect(0);
  EXPECT_EQ(s_disposeCalls, 1);
  EXPECT_TRUE(Registered(obj)) << "the collection that ran the hook frees nothing";
  EXPECT_TRUE(obj->m_flags & OBJFLAG_DISPOSED);

  GC_Collect(0);
  EXPECT_EQ(s_disposeCalls, 1);
  EXPECT_FALSE(Registered(obj));
}

TEST_F(CollectorTest, FreeingAStructCallsItsDisposeMember) {
  s_disposeCalls = 0;
  QXObjectBase* obj = NewStruct();
  obj->m_getHook = g_pDefaultGetHook;
  RValue method;
  Method_Create(&method, DisposeHook, nullptr);
  obj->SetMemberObject("dispose", method.pObj, 0);
  GC_Collect(0);
  EXPECT_FALSE(Registered(obj));
  EXPECT_EQ(s_disposeCalls, 1);
}

TEST_F(CollectorTest, ObjectCreatedDuringAnIncrementalMarkSurvivesIt) {
  QXObjectBase* holder = NewStruct();
  Hold("holder", holder);
  for (int i = 0; i < 20; ++i) holder->SetMemberObject(("c" + std::to_string(i)).c_str(), NewStruct(), 0);
  UseOneObjectSteps();

  GC_Collect(-1);
  GCStats stats;
  GC_GetStats(&stats);
  ASSERT_EQ(stats.marking, 1) << "the mark must still be in progress";
  QXObjectBase* late = NewStruct();
  // Outside the band, or on a free entry inside it and counted as marked.
  EXPECT_TRUE(late->m_gcIndex < g_GC.bandLow || late->m_gcIndex >= g_GC.bandHigh ||
              late->m_markStamp == g_GC.stamp);
  for (int i = 0; i < 200 && g_GC.markingState; ++i) GC_Collect(-1);
  ASSERT_EQ(g_GC.markingState, 0);
  EXPECT_TRUE(Registered(late));
  GC_Collect(0);
  EXPECT_FALSE(Registered(late)) << "it was garbage all along";
}

TEST_F(CollectorTest, SweepResumesAcrossStepsAndWeakReferencesSeeItsVerdictAtOnce) {
  QXObjectBase* kept = NewStruct();
  Hold("kept", kept);
  std::vector<QXObjectBase*> garbage;
  for (int i = 0; i < 300; ++i) garbage.push_back(NewStruct());
  CWeakRef* weak = new CWeakRef();
  Hold("weak", weak);
  weak->SetTarget(garbage[150]);
  garbage[150]->AddWeakRef(weak);
  UseOneObjectSteps();

  for (int i = 0; i < 500 && g_GC.markingState != 2; ++i) GC_Collect(-1);
  ASSERT_EQ(g_GC.markingState, 2) << "the sweep must still be in progress";
  EXPECT_EQ(weak->LiveTarget(), nullptr) << "its target was found unreachable";
  const int refId = Variable_FindIdByName("ref");
  ASSERT_GE(refId, 0);
  EXPECT_EQ(RValue_Kind(*weak->GetVarRef(refId)), VALUE_UNDEFINED);
  // Made while the sweep runs, perhaps on an entry it has already freed: it survives.
  QXObjectBase* late = NewStruct();
  Hold("late", late);
  const int collections = g_GC.collectionCounter;
  int steps = 0;
  for (; steps < 2000 && g_GC.markingState == 2; ++steps) GC_Collect(-1);
  EXPECT_GT(steps, 1);
  EXPECT_EQ(g_GC.markingState, 0);
  EXPECT_EQ(g_GC.collectionCounter, collections + 1);
  EXPECT_TRUE(Registered(kept));
  EXPECT_TRUE(Registered(late));
  EXPECT_EQ(weak->m_pTarget, nullptr);
  for (QXObjectBase* obj : garbage) EXPECT_FALSE(Registered(obj));
}

TEST_F(CollectorTest, FullCollectionFinishesTheSweepUnderWayFirst) {
  std::vector<QXObjectBase*> garbage;
  for (int i = 0; i < 300; ++i) garbage.push_back(NewStruct());
  UseOneObjectSteps();
  for (int i = 0; i < 500 && g_GC.markingState != 2; ++i) GC_Collect(-1);
  ASSERT_EQ(g_GC.markingState, 2);
  const int collections = g_GC.collectionCounter;
  QXObjectBase* late = NewStruct();
  GC_Collect(0);
  EXPECT_EQ(g_GC.markingState, 0);
  EXPECT_EQ(g_GC.collectionCounter, collections + 2);
  for (QXObjectBase* obj : garbage) EXPECT_FALSE(Registered(obj));
  EXPECT_FALSE(Registered(late)) << "the full collection after it found the new garbage";
}

TEST_F(CollectorTest, PromotionAndCompactionResumeAcrossSteps) {
  QXObjectBase* holder = NewStruct();
  Hold("holder", holder);
  std::vector<QXObjectBase*> kept;
  for (int i = 0; i < 200; ++i) {
    QXObjectBase* dead = NewStruct();
    (void)dead;
    kept.push_back(NewStruct());
    holder->SetMemberObject(("k" + std::to_string(i)).c_str(), kept.back(), 0);
  }
  UseOneObjectSteps();
  g_GC.nextTarget = 2;
  for (int i = 0; i < 5000 && g_GC.markingState != 3; ++i) GC_Collect(-1);
  ASSERT_EQ(g_GC.markingState, 3) << "the compaction must still be in progress";
  ASSERT_EQ(g_GC.targetGeneration, 2);
  // Made meanwhile: neither moved into the range still to come nor promoted.
  QXObjectBase* late = NewStruct();
  holder->SetMemberObject("late", late, 0);
  EXPECT_TRUE(late->m_gcIndex < g_GC.bandLow || late->m_gcIndex >= g_GC.bandHigh);
  for (int i = 0; i < 5000 && g_GC.markingState == 3; ++i) GC_Collect(-1);
  ASSERT_EQ(g_GC.markingState, 0);
  EXPECT_EQ(late->m_generation, 0);
  int32_t highest = -1;
  for (QXObjectBase* obj : kept) {
    EXPECT_EQ(obj->m_generation, 1);
    EXPECT_EQ(g_GC.table.entries[obj->m_gcIndex], obj);
    highest = std::max(highest, obj->m_gcIndex);
  }
  EXPECT_LT(highest, 2 * 200 + 16) << "the survivors were packed down";
  EXPECT_TRUE(Registered(late));
}

TEST_F(CollectorTest, YoungObjectStoredIntoAMarkedObjectSurvivesTheMark) {
  QXObjectBase* young = NewStruct();
  QXObjectBase* control = NewStruct();
  QXObjectBase* holder = NewStruct();
  Hold("holder", holder);
  for (int i = 0; i < 20; ++i) holder->SetMemberObject(("c" + std::to_string(i)).c_str(), NewStruct(), 0);
  UseOneObjectSteps();

  for (int i = 0; i < 200 && holder->m_markStamp != g_GC.stamp; ++i) GC_Collect(-1);
  ASSERT_EQ(holder->m_markStamp, g_GC.stamp);
  ASSERT_EQ(g_GC.markingState, 1);
  holder->SetMemberObject("young", young, 0);
  for (int i = 0; i < 200 && g_GC.markingState; ++i) GC_Collect(-1);
  EXPECT_TRUE(Registered(young));
  EXPECT_FALSE(Registered(control));
}

TEST_F(CollectorTest, ObjectStoreWithItsHolderKeepsAYoungObjectFromAYoungCollection) {
  g_GCFlags.creationGeneration = 3;
  QXObjectBase* old = NewStruct();
  g_GCFlags.creationGeneration = 0;
  Hold("old", old);
  RValue* slot = old->GetOrCreateSlot(Variable_GetOrAddId("young"));

  // A young collection does not look inside older objects: only the holder the
  // store names tells it that the young object is held.
  QXObjectBase* held = NewStruct();
  RValue_SetObject(slot, held, old);
  GC_Collect(0);
  EXPECT_TRUE(Registered(held));

  QXObjectBase* unnamed = NewStruct();
  RValue_SetObject(slot, unnamed);
  GC_Collect(0);
  EXPECT_FALSE(Registered(unnamed)) << "a store naming no holder must not stand in for one";
  RValue_SetUndefined(slot);
}

TEST_F(CollectorTest, CollectionsPromoteByTheirTarget) {
  // Reachable objects made in generations 0..3; the generations after one
  // collection of each target.
  const struct {
    int target;
    int expected[4];
  } cases[] = {
      {0, {0, 1, 2, 3}}, {1, {0, 1, 2, 3}}, {2, {1, 1, 2, 3}}, {3, {1, 2, 2, 3}}, {4, {1, 2, 3, 3}},
  };
  for (const auto& c : cases) {
    QXObjectBase* objs[4];
    for (int g = 0; g < 4; ++g) {
      g_GCFlags.creationGeneration = g;
      objs[g] = NewStruct();
      GC_AddRoot(objs[g]);
    }
    g_GCFlags.creationGeneration = 0;
    GC_Collect(c.target);
    for (int g = 0; g < 4; ++g) {
      EXPECT_TRUE(Registered(objs[g]));
      EXPECT_EQ(objs[g]->m_generation, c.expected[g]) << "target " << c.target << ", made in " << g;
      EXPECT_EQ(g_GC.table.entries[objs[g]->m_gcIndex], objs[g]) << "the table follows compaction";
      ObjectContainer_Remove(objs[g]);
    }
  }
}

TEST_F(CollectorTest, CompactionKeepsYoungGenerationsDense) {
  std::vector<QXObjectBase*> kept;
  for (int i = 0; i < 100; ++i) {
    QXObjectBase* o = NewStruct();
    if (i % 4 == 0) {
      GC_AddRoot(o);
      kept.push_back(o);
    }
  }
  GC_Collect(2);
  GCStats stats;
  GC_GetStats(&stats);
  const GCGenerationStats& g1 = stats.generations[1];
  EXPECT_LE(g1.highestIndex - g1.lowestIndex + 1, (int)kept.size() + 4)
      << "survivors were moved together";
  for (QXObjectBase* o : kept) {
    EXPECT_EQ(o->m_generation, 1);
    EXPECT_EQ(g_GC.table.entries[o->m_gcIndex], o);
  }
}

TEST_F(CollectorTest, NextTargetRules) {
  struct Gen {
    int baselineMarked, baselineFreed, lastMarked, lastFreed;
    float ratio;
    int64_t time;
  };
  const struct {
    const char* why;
    int t;
    Gen g;
    int64_t youngerTime;
    int expected;
    float ratioAfter;
  } cases[] = {
      {"nothing marked in the baseline", 1, {0, 0, 900, 0, 4096, 900}, 0, 0, 4096},
      {"small and quick", 1, {500, 0, 200, 0, 4096, 500}, 0, 0, 4096},
      {"survivors grew past twice the baseline", 1, {1000, 900, 500, 100, 4096, 0}, 0, 2, 4096},
      {"nothing freed recently", 0, {300, 0, 300, 0, 0.0f, 0}, 0, 1, 0},
      {"freeing rate fell", 1, {300, 0, 300, 30, 4096, 0}, 0, 2, 4096 * 1.1f},
      {"freeing rate held", 1, {300, 0, 300, 90, 0.5f, 0}, 0, 0, 0.5f * 1.1f},
      {"slower than the younger generation", 2, {300, 0, 300, 300, 1.0f, 900}, 400, 3, 1.1f},
      {"not slower than the younger generation", 2, {300, 0, 300, 300, 1.0f, 700}, 400, 0, 1.1f},
      {"escalation stops below 4", 3, {1000, 900, 500, 100, 1.0f, 0}, 0, 3, 1.0f},
      {"generation 3 does not test rates", 3, {300, 0, 300, 0, 4096, 0}, 0, 0, 4096 * 1.1f},
  };
  for (const auto& c : cases) {
    ResetStatistics();
    GCGeneration& G = g_GC.generations[c.t];
    G.baselineMarked = c.g.baselineMarked;
    G.baselineFreed = c.g.baselineFreed;
    G.lastMarked = c.g.lastMarked;
    G.lastFreed = c.g.lastFreed;
    G.freedRatio = c.g.ratio;
    G.time = c.g.time;
    if (c.t > 0) g_GC.generations[c.t - 1].time = c.youngerTime;
    EXPECT_EQ(GC_ChooseNextTarget(c.t), c.expected) << c.why;
    EXPECT_FLOAT_EQ(G.freedRatio, c.ratioAfter) << c.why;
    if (c.t == 3 && c.expected == 3) {
      EXPECT_EQ(g_GC.generations[3].baselineMarked, c.g.lastMarked) << c.why;
    }
  }
  ResetStatistics();
}

TEST_F(CollectorTest, GrowingSurvivorsClimbOneGenerationPerCollection) {
  FrameClock clock;  // standing still: each frame's collection finishes its mark
  clock.Install();
  std::vector<int> targets;
  for (int frame = 0; frame < 5; ++frame) {
    for (int i = 0; i < 300; ++i) GC_AddRoot(NewStruct());
    targets.push_back(g_GC.nextTarget);
    GC_Collect(-1);
    ASSERT_EQ(g_GC.markingState, 0);
    clock.NextFrame();
  }
  EXPECT_EQ(std::vector<int>(targets.begin(), targets.begin() + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_LE(targets[4], 3);
}

TEST_F(CollectorTest, AutomaticCollectionOffStillHonoursARequest) {
  g_GCFlags.autoCollect = false;
  QXObjectBase* garbage = NewStruct();
  GC_Collect(-1);
  EXPECT_TRUE(Registered(garbage));
  EXPECT_EQ(g_GC.collectionCounter, 0);
  g_GCFlags.collectRequested = true;
  GC_Collect(-1);
  EXPECT_FALSE(Registered(garbage));
  EXPECT_FALSE(g_GCFlags.collectRequested);
  EXPECT_EQ(g_GC.collectionCounter, 1);
}

TEST_F(CollectorTest, HeadlessCollectAllDoesNothing) {
  QXObjectBase* garbage = NewStruct();
  g_GCFlags.headless = true;
  GC_CollectAll();
  g_GCFlags.headless = false;
  EXPECT_TRUE(Registered(garbage));
  GC_CollectAll();
  EXPECT_FALSE(Registered(garbage));
}

TEST_F(CollectorTest, BusyCollectorThreadDefersTheSweepToTheNextCall) {
  QXObjectBase* garbage = NewStruct();
  // Pretend the collector thread still works on a previous hand-over.
  g_GC.threadedInEffect = true;
  g_GC.requested.fetch_add(1);
  GC_Collect(-1);
  EXPECT_EQ(g_GC.markingState, 1) << "the mark is complete but stays in progress";
  EXPECT_TRUE(Registered(garbage));
  g_GC.done.fetch_add(1);
  GC_Collect(-1);
  EXPECT_EQ(g_GC.markingState, 0);
  EXPECT_FALSE(Registered(garbage));
}

TEST_F(CollectorTest, RootContainerShrinksWhenSparse) {
  // Remove down to `left` from a container of the given capacity.
  const struct {
    int fill, left, capacityBefore, capacityAfter;
  } cases[] = {{21, 15, 64, 32}, {40, 31, 128, 64}, {6, 3, 16, 8}};
  alignas(64) static char storage[64 * 64];
  for (const auto& c : cases) {
    GCObjectContainer* box = new GCObjectContainer();
    Hold("box", box);
    std::vector<QXObjectBase*> keys;
    for (int i = 0; i < c.fill; ++i) keys.push_back(reinterpret_cast<QXObjectBase*>(storage + 64 * i));
    for (QXObjectBase* k : keys) box->Insert(k);
    ASSERT_EQ(box->Capacity(), c.capacityBefore);
    for (int i = c.fill - 1; i > c.left; --i) box->Remove(keys[i]);
    EXPECT_EQ(box->Capacity(), c.capacityBefore) << "no shrink at " << c.left + 1;
    box->Remove(keys[c.left]);
    EXPECT_EQ(box->Count(), c.left);
    EXPECT_EQ(box->Capacity(), c.capacityAfter) << "fill " << c.fill;
    for (int i = 0; i < c.left; ++i) EXPECT_TRUE(box->Contains(keys[i]));
    for (int i = 0; i < c.left; ++i) box->Remove(keys[i]);
  }
}

TEST_F(CollectorTest, RootsLiveUntilRemoved) {
  QXObjectBase* obj = NewStruct();
  GC_AddRoot(obj);
  GC_Collect(4);
  EXPECT_TRUE(Registered(obj));
  ObjectContainer_Remove(obj);
  GC_Collect(4);
  EXPECT_FALSE(Registered(obj));
}
}  // namespace

namespace {
TEST_F(CollectorTest, NestedArraysDyingInOneGameThreadSweepAreFreedSafely) {
  // Held by each other and by a struct, all unreachable: whatever the walk order,
  // no release may reach an array the sweep already deleted (the address sanitizer
  // reports one).
  g_GCFlags.threadedSweep = false;
  RValue outer, inner;
  RValue_InitUndefined(&outer);
  RValue_InitUndefined(&inner);
  RefArray_ElementForWrite(&inner, 1);
  RValue_InitString(RefArray_ElementForWrite(&inner, 0), "text");
  for (int i = 0; i < 3; ++i) RValue_Assign(RefArray_ElementForWrite(&outer, i), &inner);
  RValue_Assign(RefArray_ElementForWrite(&inner, 1), &outer);
  QXObjectBase* holder = NewStruct();
  RValue_Assign(holder->GetMemberForWrite("both"), &outer);
  const int32_t live = g_GC.table.liveCount;
  RValue_Clear(&outer);
  RValue_Clear(&inner);
  GC_Collect(4);
  EXPECT_FALSE(Registered(holder));
  EXPECT_EQ(g_GC.table.liveCount, live - 3) << "both arrays and the struct are freed";
}

// Dying holders and the dying arrays they hold, freed in one sweep whatever their table
// order: `var a = [1]; var s = {arr: a}` with arrays below and above their structs, and
// arrays holding each other in a ring. The sanitizer build catches a release into a
// freed array; the live count a leak. A struct's `dispose` member still finds the dying
// array it holds whole, even one the table walk meets first.
int s_disposedLength = -1;
std::string s_disposedMember;
RValue* DisposeReadsItsArray(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue**) {
  RValue* held = self->FindMember(s_disposedMember.c_str());
  s_disposedLength = held && RValue_Kind(*held) == VALUE_ARRAY ? RefArray_Length(held->pArray) : -1;
  return result;
}

TEST_F(CollectorTest, DyingHoldersReleaseTheirDyingArraysInAnyTableOrder) {
  Holders h = HoldersInBothTableOrders();
  ASSERT_GE(h.arrays.size(), 2u);
  // The last struct in the table disposes reading the first array in the table.
  QXObjectBase* last = h.structs[0];
  for (QXObjectBase* s : h.structs) last = s->m_gcIndex > last->m_gcIndex ? s : last;
  size_t first = 0;
  for (size_t i = 0; i < h.arrays.size(); ++i) {
    if (h.arrays[i].pArray->m_gcIndex < h.arrays[first].pArray->m_gcIndex) first = i;
  }
  s_disposedMember = "arr" + std::to_string(first);
  last->m_getHook = g_pDefaultGetHook;
  RValue method;
  Method_Create(&method, DisposeReadsItsArray, nullptr);
  last->SetMemberObject("dispose", method.pObj, 0);
  s_disposedLength = -1;
  for (RValue& a : h.arrays) RValue_Clear(&a);
  const int32_t before = g_GC.table.liveCount;
  GC_Collect(0);
  for (QXObjectBase* s : h.structs) EXPECT_FALSE(Registered(s));
  EXPECT_EQ(g_GC.table.liveCount, before - (int32_t)(h.arrays.size() + h.structs.size()) - 1);
  EXPECT_EQ(s_disposedLength, 2);
}
}  // namespace
