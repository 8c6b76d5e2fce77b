// The time-line table and its moment edits, and the sequence table: slots, lookups,
// destruction of playing instances and the objects a sequence makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GC.h"
#include "Files/Object/Instance.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/MemoryManager.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

class TimeLineTableTest : public kwtest::RunnerTest {
 protected:
  // A time line with script moments at the steps (script i + 1 at the i-th step).
  static CTimeLine* WithSteps(std::vector<int> steps) {
    CTimeLine* t = TimeLine_Data(TimeLine_Add());
    for (size_t i = 0; i < steps.size(); ++i) t->AddMomentScript(steps[i], (int32_t)i + 1);
    return t;
  }
  static std::vector<int> Steps(const CTimeLine* t) {
    std::vector<int> out;
    for (int i = 0; i < t->MomentCount(); ++i) out.push_back(t->GetMomentTime(i));
    return out;
  }
};

TEST_F(TimeLineTableTest, MomentsAreAddedReplacedAndClearedByStep) {
  CTimeLine* t = WithSteps({0, 10});
  t->AddMomentScript(5, 7);
  EXPECT_EQ(Steps(t), (std::vector<int>{0, 5, 10}));
  EXPECT_EQ(TimeLine_CallIndexOf(t->GetMomentEvent(1)), 7);
  t->AddMomentScript(10, 8);  // the step has a moment: nothing added
  EXPECT_EQ(t->MomentCount(), 3);
  t->SetMomentScript(10, 8);
  EXPECT_EQ(TimeLine_CallIndexOf(t->GetMomentEvent(2)), 8);
  t->AddMomentScript(-3, 9);
  EXPECT_EQ(Steps(t), (std::vector<int>{-3, 0, 5, 10}));
  EXPECT_TRUE(TimeLine_IsScriptCall(t->GetMomentEvent(0)));
  EXPECT_EQ(t->GetMomentEvent(4), 0u);
  EXPECT_EQ(t->GetMomentEvent(-1), 0u);
  EXPECT_EQ(t->GetMomentTime(4), 0);

  t->ClearMoment(-3);
  t->ClearMoment(7);  // no moment there
  EXPECT_EQ(Steps(t), (std::vector<int>{0, 5, 10}));
  EXPECT_EQ(TimeLine_CallIndexOf(t->GetMomentEvent(0)), 1);  // each keeps its own code
  EXPECT_EQ(t->FindMoment(5), 1);
  EXPECT_EQ(t->FindMoment(6), -1);
  t->Clear();
  EXPECT_EQ(t->MomentCount(), 0);
}

TEST_F(TimeLineTableTest, MomentSearchesAroundAPosition) {
  const CTimeLine* t = WithSteps({0, 10, 20});
  const std::pair<double, std::pair<int, int>> cases[] = {
      {9.5, {1, 0}}, {-1, {0, -1}}, {25, {3, 2}}, {10, {1, 1}}, {20, {2, 2}}, {0, {0, 0}}};
  for (auto [position, expected] : cases) {
    EXPECT_EQ(t->FirstMomentAtOrAfter(position), expected.first) << position;
    EXPECT_EQ(t->LastMomentAtOrBefore(position), expected.second) << position;
  }
  const CTimeLine* empty = WithSteps({});
  EXPECT_EQ(empty->FirstMomentAtOrAfter(3), 0);
  EXPECT_EQ(empty->LastMomentAtOrBefore(3), -1);
}

TEST_F(TimeLineTableTest, TheTableKeepsItsLengthWhenATimeLineGoes) {
  for (int i = 0; i < 3; ++i) TimeLine_Add();
  EXPECT_EQ(TimeLine_Add(), 3);
  EXPECT_STREQ(TimeLine_Name(3), "__newtimeline3");
  CTimeLine* fourth = TimeLine_Data(3);
  ASSERT_TRUE(TimeLine_Delete(1));
  // Later time lines move down with their names; the last slot is empty.
  EXPECT_EQ(TimeLine_Data(2), fourth);
  EXPECT_STREQ(TimeLine_Name(2), "__newtimeline3");
  EXPECT_FALSE(TimeLine_Exists(3));
  EXPECT_STREQ(TimeLine_Name(3), "<undefined>");
  EXPECT_STREQ(TimeLine_Name(-1), "<undefined>");
  EXPECT_EQ(TimeLine_TableSize(), 4);
  EXPECT_EQ(TimeLine_Count(), 3);
  EXPECT_EQ(TimeLine_Find("__newtimeline3"), 2);
  EXPECT_EQ(TimeLine_Find("__newtimeline1"), -1);
  EXPECT_FALSE(TimeLine_Delete(3));
  EXPECT_FALSE(TimeLine_Delete(-1));
  // The table never shrinks: the next one goes at the end.
  EXPECT_EQ(TimeLine_Add(), 4);
  TimeLine_Init();
  EXPECT_EQ(TimeLine_TableSize(), 0);
  EXPECT_EQ(TimeLine_MomentCount(0), 0);
}

// --- the sequence table ------------------------------------------------------------------------

class SequenceTableTest : public kwtest::RunnerTest {
 protected:
  SequenceTableTest() { GC_CreateGlobals(); }
  // An instance track whose keys create the objects (one keyframe each).
  static CSequenceBaseTrack* InstanceTrack(std::vector<int32_t> objects) {
    CSequenceBaseTrack* t = SequenceTrack_Create(SEQTRACK_INSTANCE);
    float time = 0;
    for (int32_t o : objects) {
      KeyChannelMap* map = new KeyChannelMap(1);
      CIndexTrackKey* key = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_INSTANCE));
      key->m_channel = 0;
      key->m_index = o;
      map->Insert(0, key);
      t->OwnStore()->AddKeyframe(time++, 0, false, false, map);
    }
    return t;
  }
  // A sequence track playing the sequence.
  static CSequenceBaseTrack* Nesting(int32_t sequence) {
    CSequenceBaseTrack* t = SequenceTrack_Create(SEQTRACK_SEQUENCE);
    KeyChannelMap* map = new KeyChannelMap(1);
    CIndexTrackKey* key = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_SEQUENCE));
    key->m_index = sequence;
    map->Insert(0, key);
    t->OwnStore()->AddKeyframe(0, 0, false, false, map);
    return t;
  }
  static std::vector<int32_t> Objects(CSequence* s) {
    int32_t n = -1;
    int32_t* list = CSequence_GetObjects(s, &n);
    std::vector<int32_t> out(list, list + n);
    MemFree(list);
    return out;
  }
};

TEST_F(SequenceTableTest, SequencesTakeTheFirstFreeSlot) {
  std::vector<int> capacities;
  CSequence* made[3];
  for (CSequence*& s : made) {
    s = CSequenceManager::CreateSequence();
    capacities.push_back(g_Sequences.sequenceCapacity);
  }
  EXPECT_EQ(capacities, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(made[2]->m_index, 2);
  CSequenceManager::DestroySequence(made[1]);
  EXPECT_EQ(g_Sequences.sequenceCount, 2);
  EXPECT_EQ(CSequenceManager::CreateSequence()->m_index, 1);
  EXPECT_EQ(CSequenceManager::GetSequence(4), nullptr);
  EXPECT_EQ(CSequenceManager::GetSequence(-1), nullptr);
  EXPECT_FALSE(Sequence_Exists(3));
  // Names: the lower slot wins, case counts, nameless sequences never match.
  made[0]->m_name = MemoryManager_StrDup("walk");
  made[2]->m_name = MemoryManager_StrDup("walk");
  EXPECT_EQ(Sequence_Find("walk"), 0);
  EXPECT_EQ(Sequence_Find("Walk"), -1);
  EXPECT_STREQ(Sequence_Name(2), "walk");
  EXPECT_EQ(Sequence_Name(1), nullptr);
  // One outside the table (a sprite's own) is left alone.
  CSequence* own = new CSequence();
  CSequenceManager::DestroySequence(own);
  EXPECT_EQ(g_Sequences.sequenceCount, 3);
  EXPECT_FALSE(CSequenceManager::Exists(own));
  EXPECT_TRUE(CSequenceManager::Exists(made[0]));
}

TEST_F(SequenceTableTest, TheObjectsASequenceMakesAreListedOnce) {
  CSequence* inner = CSequenceManager::CreateSequence();
  inner->AppendTrack(InstanceTrack({9}));
  CSequence* seq = CSequenceManager::CreateSequence();
  seq->AppendTrack(InstanceTrack({5, -1}));
  CSequenceBaseTrack* group = SequenceTrack_Create(SEQTRACK_GROUP);
  group->AppendSubTrack(InstanceTrack({5, 2}));
  seq->AppendTrack(group);
  // Walked from the last track back: the group's 5 and 2 first.
  EXPECT_EQ(Objects(seq), (std::vector<int32_t>{5, 2}));
  seq->AppendTrack(Nesting(inner->m_index));
  EXPECT_EQ(Objects(seq), (std::vector<int32_t>{9, 5, 2}));
  // Sequences that nest each other, and themselves, are each walked once.
  inner->AppendTrack(Nesting(seq->m_index));
  inner->AppendTrack(Nesting(inner->m_index));
  EXPECT_EQ(Objects(inner), (std::vector<int32_t>{5, 2, 9}));
  EXPECT_EQ(Objects(CSequenceManager::CreateSequence()), std::vector<int32_t>{});
}

TEST_F(SequenceTableTest, DestroyingAnInstanceDestroysOnlyWhatItMade) {
  kwtest::MiniWorld world;
  const int o = world.AddObject("o");
  world.Link();
  CInstance* made = world.Create(o);
  CInstance* controlled = world.Create(o);
  CSequenceInstance* inst = CSequenceManager::CreateInstance();
  EXPECT_EQ(inst->m_tableIndex, 0);
  EXPECT_EQ(CSequenceManager::GetInstance(0), inst);
  TrackPath a, b;
  void* keyA[1] = {made};
  void* keyB[1] = {controlled};
  a.count = b.count = 1;
  a.elements = (void**)MemAlloc_CodeMain(sizeof(void*));
  b.elements = (void**)MemAlloc_CodeMain(sizeof(void*));
  a.elements[0] = keyA[0];
  b.elements[0] = keyB[0];
  for (auto [path, target, owned] : {std::tuple{&a, made, true}, std::tuple{&b, controlled, false}}) {
    SequenceTrackInstance* e = inst->m_trackInstances.Insert(*path);
    e->instanceId = target->id;
    e->owned = owned;
    target->m_instFlags |= INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_MADE2;
    target->m_pSequenceInstance = inst;
  }
  CSequenceManager::DestroyInstance(inst);
  EXPECT_FALSE(made->IsActive());
  EXPECT_TRUE(controlled->IsActive());
  EXPECT_EQ(controlled->m_instFlags & (INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_MADE2), 0u);
  EXPECT_EQ(controlled->m_pSequenceInstance, nullptr);
  EXPECT_EQ(inst->m_trackInstances.entries[1]->instanceId, -1);
  EXPECT_EQ(g_Sequences.instanceCount, 0);
  EXPECT_EQ(CSequenceManager::GetInstance(0), nullptr);
  CSequenceManager::DestroyInstance(nullptr);
}

}  // namespace
