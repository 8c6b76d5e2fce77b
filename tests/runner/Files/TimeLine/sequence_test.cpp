// The sequence object family: change stamps, keyframe stores and the keyframes a play
// head passes, track links and tags, the parameter-track cache, sub-track cycles, and
// what the collector keeps and frees.
#include <gtest/gtest.h>

#include <vector>

#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "fixtures/RunnerTest.h"

namespace {

class SequenceTest : public kwtest::RunnerTest {
 protected:
  SequenceTest() { GC_CreateGlobals(); }
  ~SequenceTest() override { g_pfnSequenceRebuildRow = nullptr; }

  // A store of graphic keys with keyframes at the times (length 0, one key each).
  static CKeyFrameStore* StoreAt(std::vector<float> times, float length = 0) {
    CKeyFrameStore* s = new CKeyFrameStore(SEQKEY_GRAPHIC);
    for (float t : times) EXPECT_TRUE(s->AddKeyframe(t, length, false, false, OneKey(SEQKEY_GRAPHIC)));
    return s;
  }
  static KeyChannelMap* OneKey(SequenceKeyType type, int32_t channel = 0) {
    KeyChannelMap* map = new KeyChannelMap(1);
    CTrackKeyBase* key = TrackKey_Create(type);
    key->m_channel = channel;
    map->Insert(channel, key);
    return map;
  }
};

// Counts its refreshes. The base's kind 0 is a plain struct's, which the collector
// would pool: a family member always takes a kind of its own.
class CountingObject : public CSequenceBaseClass {
 public:
  CountingObject() { m_kind = OBJECT_KIND_TRACKKEY; }
  void Refresh() override { ++refreshes; }
  int refreshes = 0;
};

TEST_F(SequenceTest, ANewSequenceHasEmptyStoresAndUnsetHandlers) {
  CSequence* seq = new CSequence();
  EXPECT_EQ(seq->m_kind, OBJECT_KIND_SEQUENCE);
  EXPECT_STREQ(seq->m_pClassName, "Sequence");
  ASSERT_NE(seq->m_pMessageEvents, nullptr);
  ASSERT_NE(seq->m_pMoments, nullptr);
  EXPECT_EQ(seq->m_pMessageEvents->m_keyType, SEQKEY_MESSAGE);
  EXPECT_EQ(seq->m_pMoments->m_keyType, SEQKEY_MOMENT);
  EXPECT_EQ(seq->m_pMoments->GetKeyframeCount(), 0);
  EXPECT_STREQ(seq->m_pMoments->m_pClassName, "SequenceKeyframeStore");
  EXPECT_TRUE(seq->m_pMoments->HasMember("keyframes"));
  EXPECT_EQ(seq->m_pFirstTrack, nullptr);
  for (const char* name : g_SequenceEventNames) {
    RValue v;
    Object_GetThroughPrototypes(seq, &v, name);
    EXPECT_EQ(RValue_Kind(v), VALUE_REAL) << name;
    EXPECT_EQ(v.val, -1) << name;
  }
  EXPECT_EQ(seq->m_playbackSpeed, 30);
  EXPECT_EQ(seq->m_volume, 1);
  // A moment key carries its "event" member from the start.
  CTrackKeyBase* moment = TrackKey_Create(SEQKEY_MOMENT);
  EXPECT_TRUE(moment->HasMember("event"));
  EXPECT_EQ(static_cast<CColorTrackKey*>(TrackKey_Create(SEQKEY_COLOUR))->m_colour, -1);
  EXPECT_EQ(static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_SPRITEFRAMES))->m_index, 0);
}

TEST_F(SequenceTest, StampsAdvanceOnceForEachObjectAndRefreshRunsOncePerChange) {
  CountingObject* a = new CountingObject();
  CountingObject* b = new CountingObject();
  EXPECT_EQ(b->m_changeStamp, a->m_changeStamp + 1);
  const int32_t before = g_Sequences.changeCounter;
  SequenceTrack_Create(SEQTRACK_GRAPHIC);  // the track, then its store
  EXPECT_EQ(g_Sequences.changeCounter, before + 2);

  EXPECT_TRUE(a->EnsureFresh(a->m_changeStamp - 1));
  EXPECT_FALSE(a->EnsureFresh(a->m_changeStamp));
  EXPECT_EQ(a->refreshes, 1);
  b->MarkChanged();
  a->EnsureFresh(0);
  EXPECT_EQ(a->refreshes, 2);
  // A change below a store reaches the store's stamp through its refresh.
  CKeyFrameStore* store = StoreAt({1, 2});
  store->EnsureFresh(store->m_changeStamp);
  const int32_t seen = store->m_changeStamp;
  EXPECT_FALSE(store->EnsureFresh(seen));
  Keyframe_GetFirstChannelData(store->At(1))->MarkChanged();
  EXPECT_TRUE(store->EnsureFresh(seen));
}

TEST_F(SequenceTest, KeyframesAreKeptInTimeOrderWithoutRepeats) {
  CKeyFrameStore* s = StoreAt({5, 1, 3});
  ASSERT_EQ(s->m_count, 3);
  EXPECT_EQ(s->At(0)->m_frame, 1);
  EXPECT_EQ(s->At(1)->m_frame, 3);
  EXPECT_EQ(s->At(2)->m_frame, 5);
  EXPECT_FALSE(s->AddKeyframe(3, 0, false, false, OneKey(SEQKEY_GRAPHIC)));
  EXPECT_EQ(s->m_count, 3);
  EXPECT_EQ(Keyframe_GetFirstChannelData(s->At(0))->m_kind, OBJECT_KIND_TRACKKEY);
  EXPECT_TRUE(s->AddKeyframe(4, 0, false, false, new KeyChannelMap(1)));
  EXPECT_EQ(Keyframe_GetFirstChannelData(s->At(2)), nullptr);
}

TEST_F(SequenceTest, KeyframesPassedBetweenTwoHeadPositions) {
  CKeyFrameStore* s = StoreAt({0, 10, 20});
  struct Case {
    int mode;
    float r, from, to, direction;
    bool atBoundary, wrapped;
    int first0, last0, first1, last1;
    bool found;
  };
  const Case cases[] = {
      {0, 1, 0, 10, 1, false, false, 0, 0, -1, -1, true},
      {0, 1, 10, 20, 1, false, false, 1, 1, -1, -1, true},
      {0, 1, 20, 10, -1, false, false, 2, 2, -1, -1, true},
      {0, 1, 25, 30, 1, true, false, -1, -1, -1, -1, false},  // nothing sits at 30
      {0, 1, 5, 25, 1, false, false, 1, 2, -1, -1, true},
      {0, 1, 25, 5, -1, false, false, 2, 1, -1, -1, true},  // met from the top
      {0, 1, 10, 0, -1, true, false, 1, 0, -1, -1, true},  // at the start, 0 itself too
      // Loop: the head wrapped from 25 to 5: nothing in 25..30, keyframe 0 in 0..5.
      {1, 1, 25, 5, 1, false, true, -1, -1, 0, 0, true},
      // Backward from 5, wrapped to 15: 0 is the open end of (0, 5]; 20 lies in (15, 30].
      {1, 1, 5, 15, -1, false, true, -1, -1, 2, 2, true},
      // Ping-pong, two frames a step: a head that moved less than 1.98 bounced at 0.
      // (Back down to 0 finds nothing: 0 is that range's open end; 0 up to 1.5 finds it.)
      {2, 0.5f, 0.5f, 1.5f, 1, false, false, -1, -1, 0, 0, true},
      {2, 0.5f, 0, 4, 1, false, false, 0, 0, -1, -1, true},
      {5, 1, 0, 10, 1, false, false, -1, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    int32_t firsts[2] = {7, 7}, lasts[2] = {7, 7};
    const bool found = s->GetKeyframesPassed(c.mode, c.r, 30, c.from, c.to, c.direction, firsts, lasts,
                                             c.atBoundary, c.wrapped);
    const std::vector<int> got = {firsts[0], lasts[0], firsts[1], lasts[1]};
    EXPECT_EQ(got, (std::vector<int>{c.first0, c.last0, c.first1, c.last1}))
        << "mode " << c.mode << " " << c.from << " -> " << c.to;
    EXPECT_EQ(found, c.found) << "mode " << c.mode << " " << c.from << " -> " << c.to;
  }
  // A keyframe with a length is passed while the head is inside it.
  CKeyFrameStore* spans = StoreAt({0, 10}, 8);
  int32_t first = -1, last = -1;
  EXPECT_TRUE(spans->FindKeyframeRange(5, 6, &first, &last, 1, false, -1));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);
  // An empty store finds nothing and leaves every result -1.
  int32_t firsts[2] = {3, 3}, lasts[2] = {3, 3};
  EXPECT_FALSE(StoreAt({})->GetKeyframesPassed(1, 1, 30, 0, 10, 1, firsts, lasts, false, false));
  EXPECT_EQ(std::vector<int>({firsts[0], firsts[1], lasts[0], lasts[1]}), std::vector<int>({-1, -1, -1, -1}));
}

TEST_F(SequenceTest, LinksResolveLateStayCachedAndStopOnALoop) {
  CSequenceBaseTrack* a = SequenceTrack_Create(SEQTRACK_GRAPHIC);
  const int32_t next = g_Sequences.nextTrackId;
  a->SetTag(new TagLink(next));
  EXPECT_EQ(a->GetLinkedTrack(), nullptr);
  EXPECT_EQ(a->GetKeyframeStore(), a->OwnStore());  // its own until the link resolves
  CSequenceBaseTrack* b = SequenceTrack_Create(SEQTRACK_GRAPHIC);
  ASSERT_EQ(b->m_trackId, next);
  EXPECT_EQ(a->GetLinkedTrack(), b);
  EXPECT_EQ(a->GetKeyframeStore(), b->OwnStore());
  b->OwnStore()->AddKeyframe(0, 0, false, false, OneKey(SEQKEY_GRAPHIC));
  EXPECT_EQ(a->GetNumKeyframes(), 1);
  // Once resolved it stays, whatever the map holds later.
  static_cast<TagLink*>(a->m_tags[TRACKTAG_LINK])->linkedTrackId = a->m_trackId;
  EXPECT_EQ(a->GetLinkedTrack(), b);
  // Tags of a kind replace each other; visibility and enabling follow them.
  EXPECT_TRUE(b->IsVisible());
  b->SetTag(new TrackTag(TRACKTAG_INVISIBLE));
  b->SetTag(new TrackTag(TRACKTAG_DISABLE));
  EXPECT_FALSE(b->IsVisible());
  EXPECT_FALSE(b->IsEnabled());
  // A loop a script made: both ends still answer.
  b->SetTag(new TagLink(a->m_trackId));
  EXPECT_NE(a->GetKeyframeStore(), nullptr);
  float out = 0;
  EXPECT_FALSE(a->EvaluateLinked(0, 0, 0, &out));
}

TEST_F(SequenceTest, ATrackCannotBecomeASubTrackOfItsOwnSubtree) {
  CSequenceBaseTrack* root = SequenceTrack_Create(SEQTRACK_GROUP);
  CSequenceBaseTrack* child = SequenceTrack_Create(SEQTRACK_GROUP);
  CSequenceBaseTrack* grandchild = SequenceTrack_Create(SEQTRACK_GRAPHIC);
  EXPECT_EQ(root->OwnStore(), nullptr);
  EXPECT_TRUE(root->AppendSubTrack(child));
  EXPECT_TRUE(child->AppendSubTrack(grandchild));
  EXPECT_FALSE(root->AppendSubTrack(root));
  EXPECT_FALSE(grandchild->AppendSubTrack(root));
  EXPECT_FALSE(root->AppendSubTrack(grandchild));  // already placed
  EXPECT_EQ(child->m_pParent, root);
  EXPECT_EQ(root->m_pFirstSub, child);
  // A chain deeper than the limit is refused at the limit.
  CSequenceBaseTrack* t = grandchild;
  int depth = 2;
  for (; depth < SEQUENCE_MAX_DEPTH + 4; ++depth) {
    CSequenceBaseTrack* next = SequenceTrack_Create(SEQTRACK_GROUP);
    if (!t->AppendSubTrack(next)) break;
    t = next;
  }
  EXPECT_EQ(depth, SEQUENCE_MAX_DEPTH - 1);
  EXPECT_EQ(SequenceTrack_Create((SequenceTrackType)12), nullptr);
}

TEST_F(SequenceTest, ParameterRowsInterpolateBetweenSamples) {
  CSequenceParameterTrack* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQTRACK_REAL));
  for (auto [time, value] : {std::pair<float, float>{0, 0}, {10, 100}}) {
    KeyChannelMap* map = OneKey(SEQKEY_REAL);
    static_cast<CRealTrackKey*>(*map->Find(0))->m_value = value;
    track->OwnStore()->AddKeyframe(time, 0, false, false, map);
  }
  struct Case {
    int interpolation;
    float time, value;
  };
  for (const Case& c : {Case{1, 5, 50}, Case{0, 5, 0}, Case{1, -1, 0}, Case{1, 11, 100}, Case{1, 10, 100},
                        Case{0, 10, 100}}) {
    track->m_interpolation = c.interpolation;
    float out = -7;
    ASSERT_TRUE(track->Evaluate(0, c.time, 0, &out));
    EXPECT_FLOAT_EQ(out, c.value) << c.interpolation << " at " << c.time;
  }
  // A new keyframe rebuilds the row; a row far past any channel gives nothing.
  KeyChannelMap* map = OneKey(SEQKEY_REAL);
  static_cast<CRealTrackKey*>(*map->Find(0))->m_value = 300;
  track->OwnStore()->AddKeyframe(20, 0, false, false, map);
  track->m_interpolation = 1;
  float out = 0;
  ASSERT_TRUE(track->Evaluate(0, 15, 0, &out));
  EXPECT_FLOAT_EQ(out, 200);
  EXPECT_FALSE(track->GetCachedValue(SEQUENCE_MAX_PARAMETER_ROWS, 0, 0, &out));
  EXPECT_FALSE(track->GetCachedValue(3, 0, 0, &out));  // no keys on channel 3
  track->SetTag(new TrackTag(TRACKTAG_DISABLE));
  EXPECT_FALSE(track->Evaluate(0, 5, 0, &out));
}

TEST_F(SequenceTest, ColourTracksPackTheirFourRows) {
  static float s_rows[4];
  g_pfnSequenceRebuildRow = [](CSequenceParameterTrack* t, int32_t row, float) {
    if (row < 4) t->AddSample(row)->value = s_rows[row];
  };
  struct Case {
    float alpha, red, green, blue;
    uint32_t colour;
  };
  for (const Case& c : {Case{1, 0, 0.5f, 1, 0xFFFF7F00u}, Case{0, -0.2f, 2, 0.25f, 0x003FFFFFu}}) {
    const float rows[4] = {c.alpha, c.red, c.green, c.blue};
    std::copy(rows, rows + 4, s_rows);
    CSequenceParameterTrack* track = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQTRACK_COLOUR));
    track->OwnStore()->AddKeyframe(0, 0, false, false, OneKey(SEQKEY_COLOUR));
    int32_t out = 0;
    ASSERT_TRUE(track->Evaluate(0, 0, 0, &out));
    EXPECT_EQ((uint32_t)out, c.colour);
  }
}

TEST_F(SequenceTest, TheCollectorKeepsWhatATabledSequenceReaches) {
  CSequence* seq = CSequenceManager::CreateSequence();
  CSequenceBaseTrack* track = SequenceTrack_Create(SEQTRACK_CLIPMASK);
  CSequenceBaseTrack* mask = SequenceTrack_Create(SEQTRACK_CLIPMASK_MASK);
  track->m_pMaskTrack = mask;
  CAnimCurve* owned = CAnimCurveManager::CreateNew();
  track->AddOwnedCurve(owned);
  seq->AppendTrack(track);
  const int32_t trackId = track->m_trackId, maskId = mask->m_trackId;
  GC_CollectAll();
  EXPECT_EQ(SequenceTrack_FindById(trackId), track);
  EXPECT_EQ(SequenceTrack_FindById(maskId), mask);  // reached through its clip mask

  // A linked clip mask does not report its own mask.
  CSequenceBaseTrack* target = SequenceTrack_Create(SEQTRACK_CLIPMASK);
  seq->AppendTrack(target);
  track->SetTag(new TagLink(target->m_trackId));
  GC_CollectAll();
  EXPECT_EQ(SequenceTrack_FindById(maskId), nullptr);

  // Out of the table, the sequence goes with its tracks, and a freed track takes its
  // owned curves out of the curve table.
  CSequenceManager::DestroySequence(seq);
  GC_CollectAll();
  EXPECT_EQ(SequenceTrack_FindById(trackId), nullptr);
  EXPECT_FALSE(CAnimCurveManager::Exists(owned));
  EXPECT_EQ(g_AnimCurves.count, 0);
}

}  // namespace
