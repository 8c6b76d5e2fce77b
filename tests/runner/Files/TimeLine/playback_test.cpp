// Sequence playback: keyframe lookups and parameter samples, the play head and its
// modes, the per-step update of a room's sequence elements, event methods, moments and
// broadcast messages, track evaluation and the instances an instance track drives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/GC.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Property.h"
#include "Files/Animation/Sequence.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Room/Layer.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Eval.h"
#include "Files/TimeLine/Sequence_Play.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

std::vector<std::string> g_calls;
QXObjectBase* g_lastSelf = nullptr;

void RecordCall(RValue&, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  g_lastSelf = self;
  g_calls.push_back("call");
}

class PlaybackTest : public kwtest::RunnerTest {
 protected:
  PlaybackTest() {
    g_FrameLoop.timer.speed = 60;
    g_calls.clear();
    g_lastSelf = nullptr;
  }

  static KeyChannelMap* OneKey(CTrackKeyBase* key, int32_t channel = 0) {
    KeyChannelMap* map = new KeyChannelMap(1);
    key->m_channel = channel;
    map->Insert(channel, key);
    return map;
  }
  static CSequence* Sequence(float length, int32_t mode = 0) {
    CSequence* s = CSequenceManager::CreateSequence();
    s->m_length = length;
    s->m_loopmode = mode;
    return s;
  }
  // A bound sequence element on a new layer of the world's room.
  CLayerSequenceElement* Play(CSequence* s, float x = 0, float y = 0) {
    CLayer* layer = AddLayer(&world.Room(), 0, "seq");
    CLayerSequenceElement* e = AllocSequenceElement();
    e->sequenceIndex = s->m_index;
    e->x = x;
    e->y = y;
    AddLayerElement(&world.Room(), layer, e, true);
    return e;
  }
  static CSequenceInstance* Instance(CLayerSequenceElement* e) { return CSequenceManager::GetInstance(e->instanceId); }
  static QXObjectBase* Method() {
    CScriptRef* m = new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET);
    m->m_pNativeBuiltin = RecordCall;
    return m;
  }
  static void AddMessage(CSequence* s, float frame, std::vector<const char*> texts, float length = 0) {
    CMessageEventKey* key = new CMessageEventKey();
    key->m_eventCount = (int32_t)texts.size();
    key->m_events = (char**)MemAlloc_CodeMain(sizeof(char*) * texts.size());
    for (size_t i = 0; i < texts.size(); ++i) key->m_events[i] = MemoryManager_StrDup(texts[i]);
    ASSERT_TRUE(s->m_pMessageEvents->AddKeyframe(frame, length, false, false, OneKey(key)));
  }
  static CSequenceParameterTrack* RealTrack(const char* name, std::vector<std::vector<float>> keys) {
    auto* t = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQTRACK_REAL));
    t->m_name = MemoryManager_StrDup(name);
    SequenceTrack_SetSubTypeFromName(t);
    for (auto& k : keys) {  // frame, length, value per channel...
      KeyChannelMap* map = new KeyChannelMap(4);
      for (size_t c = 2; c < k.size(); ++c) {
        auto* key = new CRealTrackKey();
        key->m_channel = (int32_t)(c - 2);
        key->m_value = k[c];
        map->Insert(key->m_channel, key);
      }
      t->OwnStore()->AddKeyframe(k[0], k[1], false, false, map);
    }
    return t;
  }

  kwtest::MiniWorld world;
};

// --- lookups and samples ------------------------------------------------------------------------

TEST_F(PlaybackTest, FindKeyframeAtUsesSpansAndTheEndRule) {
  CKeyFrameStore* s = new CKeyFrameStore(SEQKEY_GRAPHIC);
  s->AddKeyframe(0, 10, false, false, OneKey(TrackKey_Create(SEQKEY_GRAPHIC)));
  s->AddKeyframe(20, 5, false, false, OneKey(TrackKey_Create(SEQKEY_GRAPHIC)));
  const struct {
    float t, end;
    int32_t want;
  } cases[] = {{0, 25, 0}, {9.9f, 25, 0}, {10, 25, -1}, {20, 25, 1}, {24.9f, 25, 1}, {25, 25, 1}, {25, 30, -1}};
  for (const auto& c : cases) EXPECT_EQ(s->FindKeyframeAt(c.t, c.end), c.want) << c.t << " end " << c.end;

  CKeyFrameStore* st = new CKeyFrameStore(SEQKEY_GRAPHIC);
  st->AddKeyframe(0, 1, true, false, OneKey(TrackKey_Create(SEQKEY_GRAPHIC)));
  st->AddKeyframe(8, 1, true, false, OneKey(TrackKey_Create(SEQKEY_GRAPHIC)));
  EXPECT_EQ(st->FindKeyframeAt(7.9f, 20), 0);
  EXPECT_EQ(st->FindKeyframeAt(8, 20), 1);
  EXPECT_EQ(st->FindKeyframeAt(500, 20), 1);  // a stretched last keyframe reaches on
  EXPECT_EQ(st->GetKeyframeSpan(0, 20), 7);
  EXPECT_EQ(st->GetKeyframeSpan(2, 20), 0);
  EXPECT_EQ((new CKeyFrameStore(SEQKEY_GRAPHIC))->FindKeyframeAt(0, 10), -1);
}

TEST_F(PlaybackTest, SpriteFramesInterpolateTowardsTheNextIndex) {
  CSequenceBaseTrack* t = SequenceTrack_Create(SEQTRACK_SPRITEFRAMES);
  auto* a = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_SPRITEFRAMES));
  auto* b = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_SPRITEFRAMES));
  a->m_index = 2;
  b->m_index = 6;
  t->OwnStore()->AddKeyframe(0, 4, false, false, OneKey(a));
  t->OwnStore()->AddKeyframe(4, 2, false, false, OneKey(b));
  EXPECT_FLOAT_EQ(SpriteFramesTrack_GetFrameAtTime(t, 2), 4.0f);
  EXPECT_FLOAT_EQ(SpriteFramesTrack_GetFrameAtTime(t, 5), 6.5f);
  EXPECT_FLOAT_EQ(SpriteFramesTrack_GetFrameAtTime(t, 7), -1.0f);
}

TEST_F(PlaybackTest, RealAndColourRowsHoldThenRamp) {
  CSequenceParameterTrack* t = RealTrack("x", {{0, 10, 0}, {20, 1, 100}});
  t->m_interpolation = 1;
  float v = -1;
  ASSERT_TRUE(t->Evaluate(0, 15, 30, &v));
  EXPECT_FLOAT_EQ(v, 50);
  ASSERT_TRUE(t->Evaluate(0, 25, 30, &v));
  EXPECT_FLOAT_EQ(v, 100);
  ASSERT_EQ(t->m_sampleCounts[0], 3);
  EXPECT_EQ(t->m_samples[0][1].time, 10);
  // A plain key at channel 0 alone gives row 1 nothing.
  EXPECT_FALSE(t->Evaluate(1, 5, 30, &v));

  auto* c = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQTRACK_COLOUR));
  auto* k0 = new CColorTrackKey();
  auto* k1 = new CColorTrackKey();
  k0->m_colour = 0x00FF0000;  // alpha 0, blue 255
  k1->m_colour = (int32_t)0xFF000000u;
  c->OwnStore()->AddKeyframe(0, 10, false, false, OneKey(k0));
  c->OwnStore()->AddKeyframe(20, 1, false, false, OneKey(k1));
  int32_t colour = 0;
  ASSERT_TRUE(c->Evaluate(0, 0, 30, &colour));
  ASSERT_EQ(c->m_sampleCounts[0], 3);
  EXPECT_EQ(c->m_samples[0][1].time, 9);  // the colour hold ends a frame earlier
  EXPECT_FLOAT_EQ(c->m_samples[0][2].value, 1.0f);
  EXPECT_FLOAT_EQ(c->m_samples[3][0].value, 1.0f);  // blue row
}

TEST_F(PlaybackTest, IntegrateCoversTheRowAndNeverGoesNegative) {
  CSequenceParameterTrack* t = RealTrack("image_speed", {{0, 1, 2}, {10, 1, 2}});
  t->m_interpolation = 1;
  float v;
  ASSERT_TRUE(t->Evaluate(0, 0, 20, &v));
  float out = -1;
  ASSERT_TRUE(SequenceRealTrack_Integrate(t, 0, 0, 5, &out));
  EXPECT_FLOAT_EQ(out, 10);
  ASSERT_TRUE(SequenceRealTrack_Integrate(t, 0, 12, 15, &out));
  EXPECT_FLOAT_EQ(out, 6);
  ASSERT_TRUE(SequenceRealTrack_Integrate(t, 0, 5, 5, &out));
  EXPECT_FLOAT_EQ(out, 0);
  CSequenceParameterTrack* neg = RealTrack("image_speed", {{0, 1, -2}, {10, 1, -3}});
  ASSERT_TRUE(neg->Evaluate(0, 0, 20, &v));
  ASSERT_TRUE(SequenceRealTrack_Integrate(neg, 0, 0, 8, &out));
  EXPECT_EQ(out, 0);
}

// --- the head -----------------------------------------------------------------------------------

TEST_F(PlaybackTest, WrapAppliesEachMode) {
  const struct {
    int mode;
    float head, dir;
    float wantHead, wantDir;
    bool finished, wrapped;
  } cases[] = {
      {1, 10.5f, 1, 0.5f, 1, false, true},  {1, -0.5f, -1, 9.5f, -1, false, true},
      {2, 10.5f, 1, 9.5f, -1, false, true}, {2, -0.5f, -1, 0.5f, 1, false, true},
      {2, 10, 1, 10, -1, false, true},      {0, 10.5f, 1, 10, 1, true, true},
      {0, -1, -1, 0, -1, true, true},       {0, 0, 1, 0, 1, false, false},
      {0, 10.5f, -1, 10, -1, false, false}, {5, 12, 1, 12, 1, false, false},
  };
  for (const auto& c : cases) {
    CSequence* s = Sequence(10, c.mode);
    float h = c.head, d = c.dir;
    bool finished = false, wrapped = false;
    Sequence_WrapHeadPosition(s, &h, &d, &finished, &wrapped);
    EXPECT_FLOAT_EQ(h, c.wantHead) << "mode " << c.mode << " head " << c.head;
    EXPECT_EQ(d, c.wantDir) << "mode " << c.mode << " head " << c.head;
    EXPECT_EQ(finished, c.finished) << "mode " << c.mode << " head " << c.head;
    EXPECT_EQ(wrapped, c.wrapped) << "mode " << c.mode << " head " << c.head;
  }
}

TEST_F(PlaybackTest, TheStepUpdateMovesTheHeadByTheSequenceRate) {
  CSequence* s = Sequence(100);
  CLayerSequenceElement* e = Play(s);
  CSequenceInstance* inst = Instance(e);
  ASSERT_NE(inst, nullptr);
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_FLOAT_EQ(inst->m_headPosition, 0.5f);
  inst->m_headPosition = 10;
  inst->m_speedScale = 2;
  inst->m_headDirection = -1;
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_FLOAT_EQ(inst->m_headPosition, 9);
  s->m_playbackSpeedType = 1;  // frames per step
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_FLOAT_EQ(inst->m_headPosition, 0);  // 9 - 60 clamps to the start
  EXPECT_TRUE(inst->m_finished);
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_FLOAT_EQ(inst->m_headPosition, 0);
}

TEST_F(PlaybackTest, PausedAndChangedElementIsEvaluatedWithoutAdvancing) {
  CSequence* s = Sequence(100);
  AddMessage(s, 0, {"start"});
  CLayerSequenceElement* e = Play(s);
  CSequenceInstance* inst = Instance(e);
  CSequenceManager::UpdateInstances(&world.Room());  // tracks created
  SequenceInstance_Pause(inst);
  SequenceInstance_Pause(inst);
  EXPECT_TRUE(inst->m_paused);
  inst->m_headPosition = 0;
  e->changedParams = SEQ_PARAM_POSITION;
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_EQ(inst->m_headPosition, 0);
  EXPECT_EQ(e->changedParams, 0u);
  EXPECT_EQ(g_SequencePlay.messages.count, 0);
  SequenceInstance_Play(inst);
  EXPECT_FALSE(inst->m_paused);
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_FLOAT_EQ(inst->m_headPosition, 0.5f);
  EXPECT_EQ(g_SequencePlay.messages.count, 1);
}

TEST_F(PlaybackTest, EventMethodsRunWithTheInstanceAsSelf) {
  CSequence* s = Sequence(100);
  s->SetMemberObject("event_create", Method(), PROP_DEFAULT);
  s->SetMemberObject("event_step", Method(), PROP_DEFAULT);
  CLayerSequenceElement* e = Play(s);
  ASSERT_EQ(g_calls.size(), 1u);  // create
  EXPECT_EQ(g_lastSelf, Instance(e));
  CSequenceManager::PerformEvent(&world.Room(), 3, 0);
  EXPECT_EQ(g_calls.size(), 2u);
  CSequenceManager::PerformEvent(&world.Room(), 3, 3);
  CSequenceManager::PerformEvent(&world.Room(), 7, 74);
  EXPECT_EQ(g_calls.size(), 2u);
  SequenceInstance_Pause(Instance(e));
  CSequenceManager::PerformEvent(&world.Room(), 3, 0);
  EXPECT_EQ(g_calls.size(), 2u);
}

// --- moments and messages -----------------------------------------------------------------------

struct Heard {
  double dataMap;
  std::string type, message;
  double element;
};
std::vector<Heard> g_heard;

std::string MapText(CDS_Map* map, const char* key) {
  RValue k;
  RValue_InitString(&k, key);
  CHashNode* n = map ? map->Find(&k) : nullptr;
  RValue_DestroyNoThrow(&k);
  if (!n || RValue_Kind(&n->value) != VALUE_STRING) return "?";
  return QXGetArgString(&n->value, 0);
}
double MapReal(CDS_Map* map, const char* key) {
  RValue k;
  RValue_InitString(&k, key);
  CHashNode* n = map ? map->Find(&k) : nullptr;
  RValue_DestroyNoThrow(&k);
  return n ? n->value.val : -99;
}

void HearMessage(QXObjectBase*, QXObjectBase*) {
  CDS_Map* map = DsMap_Get(g_Published.eventDataMap);
  g_heard.push_back({(double)g_Published.eventDataMap, MapText(map, "event_type"), MapText(map, "message"),
                     MapReal(map, "element_id")});
}

TEST_F(PlaybackTest, AMessageIsBroadcastWhenTheHeadLeavesItsFrame) {
  g_heard.clear();
  const int obj = world.AddObject("listener");
  world.Handle(obj, EVENT_OTHER, 76, HearMessage);
  world.Link();
  world.Create(obj);
  CSequence* s = Sequence(60);
  s->m_playbackSpeedType = 1;
  s->m_playbackSpeed = 1;
  AddMessage(s, 10, {"a", "b"});
  CLayerSequenceElement* e = Play(s);
  CLayerSequenceElement* e2 = Play(s);
  Instance(e)->m_headPosition = 9;
  Instance(e2)->m_headPosition = 40;
  CSequenceManager::UpdateInstances(&world.Room());  // 9 -> 10
  EXPECT_TRUE(g_heard.empty());
  CSequenceManager::UpdateInstances(&world.Room());  // 10 -> 11
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].type, "sequence event");
  EXPECT_EQ(g_heard[0].message, "a");
  EXPECT_EQ(g_heard[1].message, "b");
  EXPECT_EQ(g_heard[0].element, e->id);
  EXPECT_GE(g_heard[0].dataMap, 0);
  EXPECT_EQ(g_Published.eventDataMap, -1);
  EXPECT_EQ(DsMap_Get((int)g_heard[0].dataMap), nullptr);  // the map is gone after its delivery
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_EQ(g_heard.size(), 2u);
}

TEST_F(PlaybackTest, WrapsAndBouncesPassTheirMessageOnce) {
  g_heard.clear();
  const int obj = world.AddObject("listener");
  world.Handle(obj, EVENT_OTHER, 76, HearMessage);
  world.Link();
  world.Create(obj);
  CSequence* loop = Sequence(60, 1);
  loop->m_playbackSpeedType = 1;
  loop->m_playbackSpeed = 1;
  AddMessage(loop, 0, {"loop"});
  Instance(Play(loop))->m_headPosition = 59.5f;
  CSequence* pong = Sequence(10, 2);
  pong->m_playbackSpeedType = 1;
  pong->m_playbackSpeed = 1;
  AddMessage(pong, 10, {"pong"});
  CSequenceInstance* p = Instance(Play(pong));
  p->m_headPosition = 9.5f;
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_FLOAT_EQ(p->m_headPosition, 9.5f);
  EXPECT_EQ(p->m_headDirection, -1);
  ASSERT_EQ(g_heard.size(), 2u);
  EXPECT_EQ(g_heard[0].message, "loop");
  EXPECT_EQ(g_heard[1].message, "pong");
}

TEST_F(PlaybackTest, MomentsCallTheirMethodAndSkipUnresolvedOnes) {
  CSequence* s = Sequence(60);
  s->m_playbackSpeedType = 1;
  s->m_playbackSpeed = 1;
  auto* resolved = new CMomentEventKey();
  resolved->SetMemberObject("event", Method(), PROP_DEFAULT);
  s->m_pMoments->AddKeyframe(1, 0, false, false, OneKey(resolved));
  s->m_pMoments->AddKeyframe(2, 0, false, false, OneKey(new CMomentEventKey()));
  CLayerSequenceElement* e = Play(s);
  for (int i = 0; i < 3; ++i) CSequenceManager::UpdateInstances(&world.Room());
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_lastSelf, Instance(e));
}

// A listener that destroys every sequence element of the room: the walks over the
// element list and the dispatch go on safely.
void DestroyElements(QXObjectBase*, QXObjectBase*) {
  g_heard.push_back({});
  CRoom* room = g_Room.current;
  while (room->m_sequenceElements.count > 0) {
    CLayerElementBase* e = GetLayerElementFromID(room, room->m_sequenceElements.ids[0]);
    Layer_DeleteElement(room, e ? e->layer : nullptr, e, false);
    if (!e) break;
  }
}

TEST_F(PlaybackTest, AHandlerMayDestroyTheElementsDuringTheDispatch) {
  g_heard.clear();
  const int obj = world.AddObject("wrecker");
  world.Handle(obj, EVENT_OTHER, 76, DestroyElements);
  world.Link();
  world.Create(obj);
  world.Create(obj);
  CSequence* s = Sequence(60);
  s->m_playbackSpeedType = 1;
  s->m_playbackSpeed = 1;
  AddMessage(s, 0, {"x"});
  auto* moment = new CMomentEventKey();
  moment->SetMemberObject("event", Method(), PROP_DEFAULT);
  s->m_pMoments->AddKeyframe(0, 0, false, false, OneKey(moment));
  Play(s);
  Play(s);
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_EQ(g_heard.size(), 4u);  // two messages, each heard by both listeners
  EXPECT_TRUE(g_calls.empty());   // the moments' instances were destroyed first
  EXPECT_EQ(world.Room().m_sequenceElements.count, 0);
}

// --- evaluation and instance tracks -------------------------------------------------------------

TEST_F(PlaybackTest, PositionAndOriginTracksPlaceTheNodeUnderTheElement) {
  CSequence* s = Sequence(60);
  CSequenceBaseTrack* group = SequenceTrack_Create(SEQTRACK_GROUP);
  group->AppendSubTrack(RealTrack("position", {{0, 60, 10, 20}}));
  group->AppendSubTrack(RealTrack("origin", {{0, 60, 5, 5}}));
  s->AppendTrack(group);
  CLayerSequenceElement* e = Play(s, 100, 100);
  CSequenceManager::UpdateInstances(&world.Room());
  auto* node = static_cast<TrackEvalNode*>(Instance(e)->m_pActiveTracks);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->m_track, group);
  EXPECT_EQ(node->m_setParams, SEQPARAM_POSITION | SEQPARAM_ORIGIN);
  float world_[16], element[16];
  Sequence_ElementMatrix(s, e, element);
  Matrix_Multiply(world_, node->m_matrix, element);
  // The node's origin point (5, 5) lands at (110, 120).
  EXPECT_FLOAT_EQ(5 * world_[0] + 5 * world_[4] + world_[12], 110);
  EXPECT_FLOAT_EQ(5 * world_[1] + 5 * world_[5] + world_[13], 120);
}

TEST_F(PlaybackTest, ChildrenInheritOrMultiplyTheParentsColour) {
  auto colourTrack = [](uint32_t c) {
    auto* t = static_cast<CSequenceParameterTrack*>(SequenceTrack_Create(SEQTRACK_COLOUR));
    t->m_name = MemoryManager_StrDup("blend_multiply");
    SequenceTrack_SetSubTypeFromName(t);
    auto* k = new CColorTrackKey();
    k->m_colour = (int32_t)c;
    t->OwnStore()->AddKeyframe(0, 60, false, false, OneKey(k));
    return t;
  };
  CSequence* s = Sequence(60);
  CSequenceBaseTrack* parent = SequenceTrack_Create(SEQTRACK_GROUP);
  parent->AppendSubTrack(colourTrack(0xFFFFFF80u));  // red 0.5
  CSequenceBaseTrack* plain = SequenceTrack_Create(SEQTRACK_GROUP);
  CSequenceBaseTrack* tinted = SequenceTrack_Create(SEQTRACK_GROUP);
  tinted->AppendSubTrack(colourTrack(0xFF808080u));
  parent->AppendSubTrack(plain);
  parent->AppendSubTrack(tinted);
  s->AppendTrack(parent);
  CLayerSequenceElement* e = Play(s);
  CSequenceManager::UpdateInstances(&world.Room());
  auto* p = static_cast<TrackEvalNode*>(Instance(e)->m_pActiveTracks);
  TrackEvalNode* first = p->m_pActiveTracks;  // the last sub-track first
  ASSERT_TRUE(first && first->m_pNext);
  EXPECT_EQ(first->m_track, tinted);
  EXPECT_NEAR(first->m_colormultiply[0], 0.25f, 0.01f);
  EXPECT_NEAR(first->m_colormultiply[1], 0.5f, 0.01f);
  EXPECT_EQ(first->m_pNext->m_track, plain);
  EXPECT_NEAR(first->m_pNext->m_colormultiply[0], 0.5f, 0.01f);
  EXPECT_NEAR(first->m_pNext->m_colormultiply[1], 1.0f, 0.01f);
}

TEST_F(PlaybackTest, InstanceTracksShowTheActiveKeyAndDestroyOnlyTheirOwn) {
  const int obj = world.AddObject("actor");
  world.Link();
  CSequence* s = Sequence(20);
  s->m_playbackSpeedType = 1;
  s->m_playbackSpeed = 1;
  CSequenceBaseTrack* track = SequenceTrack_Create(SEQTRACK_INSTANCE);
  for (float f : {0.0f, 10.0f}) {
    auto* key = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_INSTANCE));
    key->m_index = obj;
    track->OwnStore()->AddKeyframe(f, 10, false, false, OneKey(key));
  }
  track->AppendSubTrack(RealTrack("position", {{0, 20, 7, 8}}));
  s->AppendTrack(track);
  CLayerSequenceElement* e = Play(s, 100, 0);
  CSequenceInstance* inst = Instance(e);
  CSequenceManager::UpdateInstances(&world.Room());
  ASSERT_EQ(inst->m_trackInstances.count, 2);
  CInstance* a = CInstance_FindById(inst->m_trackInstances.entries[0]->instanceId);
  CInstance* b = CInstance_FindById(inst->m_trackInstances.entries[1]->instanceId);
  ASSERT_TRUE(a && b);
  EXPECT_TRUE(a->m_instFlags & INSTFLAG_VISIBLE);
  EXPECT_FALSE(b->m_instFlags & INSTFLAG_VISIBLE);
  EXPECT_EQ(a->x, 107);
  EXPECT_EQ(a->y, 8);
  EXPECT_EQ(a->m_pSequenceInstance, inst);

  // A bystander bound to every key: the sequence's own instances go, it stays.
  CInstance* bystander = world.Create(obj);
  const int32_t bystanderId = bystander->id;
  ASSERT_GE(bystanderId, 10000);
  TrackPathStack_Push(s);
  SequenceInstance_OverrideObject(inst, s->m_pLastTrack, -3, bystanderId, -1);
  TrackPathStack_Pop();
  EXPECT_TRUE(a->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_TRUE(b->m_instFlags & INSTFLAG_DESTROYED);
  CSequenceManager::UpdateInstances(&world.Room());
  EXPECT_EQ(bystander->x, 107);
  CSequenceManager::DestroyInstance(inst);
  EXPECT_FALSE(bystander->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_EQ(bystander->m_pSequenceInstance, nullptr);
  EXPECT_FALSE(bystander->m_instFlags & INSTFLAG_IN_SEQUENCE);
}

TEST_F(PlaybackTest, ASequenceThatNestsItselfStopsAtTheDepthLimit) {
  CSequence* s = Sequence(10, 1);
  CSequenceBaseTrack* nest = SequenceTrack_Create(SEQTRACK_SEQUENCE);
  auto* key = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_SEQUENCE));
  key->m_index = s->m_index;
  nest->OwnStore()->AddKeyframe(0, 10, false, false, OneKey(key));
  s->AppendTrack(nest);
  CLayerSequenceElement* e = Play(s);
  CSequenceManager::UpdateInstances(&world.Room());
  CSequenceManager::UpdateInstances(&world.Room());
  int depth = 0;
  for (auto* n = static_cast<TrackEvalNode*>(Instance(e)->m_pActiveTracks); n; n = n->m_pActiveTracks) ++depth;
  EXPECT_EQ(depth, SEQUENCE_MAX_DEPTH);
  EXPECT_EQ(TrackPathStack_Depth(), 0);
  EXPECT_EQ(g_SequencePlay.nesting, 0);
}

}  // namespace

namespace {

int g_draws = 0;
void CountDraw(QXObjectBase*, QXObjectBase*) { ++g_draws; }

TEST_F(PlaybackTest, TheElementDrawsItsTrackInstancesAndTheirLayerDoesNot) {
  g_draws = 0;
  const int obj = world.AddObject("actor");
  world.Handle(obj, EVENT_DRAW, 0, CountDraw);
  world.Link();
  CSequence* s = Sequence(20);
  CSequenceBaseTrack* track = SequenceTrack_Create(SEQTRACK_INSTANCE);
  auto* key = static_cast<CIndexTrackKey*>(TrackKey_Create(SEQKEY_INSTANCE));
  key->m_index = obj;
  track->OwnStore()->AddKeyframe(0, 20, false, false, OneKey(key));
  s->AppendTrack(track);
  CLayerSequenceElement* e = Play(s);
  CSequenceManager::UpdateInstances(&world.Room());
  CInstance* actor = CInstance_FindById(Instance(e)->m_trackInstances.entries[0]->instanceId);
  ASSERT_NE(actor, nullptr);
  DrawSequenceElement(e->layer, e);
  EXPECT_EQ(g_draws, 1);
  actor->m_instFlags &= ~(uint32_t)INSTFLAG_DRAWN_BY_SEQUENCE;
  DrawSequenceElement(e->layer, e);
  EXPECT_EQ(g_draws, 1);
  EXPECT_EQ(TrackPathStack_Depth(), 0);
}

}  // namespace

namespace {

TEST_F(PlaybackTest, GraphicTracksPickTheirFrameByTheSpritesRate) {
  kwtest::InstallSprites();
  const int index = kwtest::AddSprite(0, 0, 7, 7, 0, 0, SPRITE_COLLISION_BOX, 8);
  CSprite* sprite = Sprite_Get(index);
  CSequence* q = Sequence(100);
  Keyframe* k = new Keyframe(SEQKEY_GRAPHIC, 0, 50, false, false, new KeyChannelMap(1));
  TrackEvalNode* n = new TrackEvalNode();
  sprite->m_playbackSpeed = 15;  // frames per second against the sequence's 30
  EXPECT_EQ(SequenceGraphic_Frame(sprite, n, k, 50, 20, 19, q), 2);
  sprite->m_playbackSpeed = 0;  // a rate of 1
  EXPECT_EQ(SequenceGraphic_Frame(sprite, n, k, 50, 20, 19, q), 4);
  sprite->m_playbackSpeed = -30;  // negative positions count back from the end
  EXPECT_EQ(SequenceGraphic_Frame(sprite, n, k, 50, 3, 2, q), 5);
  EXPECT_EQ(SequenceGraphic_Frame(sprite, n, k, 50, 8, 7, q), 0);
  n->m_frameParams = SEQFRAME_IMAGEINDEX;
  n->m_imageindex = 11.7f;
  EXPECT_EQ(SequenceGraphic_Frame(sprite, n, k, 50, 8, 7, q), 7);
  n->m_imageindex = -3;
  EXPECT_EQ(SequenceGraphic_Frame(sprite, n, k, 50, 8, 7, q), 0);
  kwtest::UninstallSprites();
}

}  // namespace
