// The SEQN, ACRV and TMLN chunks read from written game data: sequences with their
// event keyframes, tracks, tags, owned and embedded curves and keys; the preparation
// of their handlers and moments; asset curves; time lines; a room's sequence layer;
// and damaged chunks.
#include <optional>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Object/Event.h"
#include "RunnerMain.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Load.h"
#include "Files/TimeLine/TimeLine.h"
#include "Files/Animation/Sequence.h"
#include "fixtures/GameDataFixture.h"

namespace {

using gamedata::SequenceTrack;

gamedata::SequenceKey Key(int32_t channel, int32_t index, float real = 0) {
  gamedata::SequenceKey k;
  k.channel = channel;
  k.index = index;
  k.real = real;
  return k;
}
gamedata::SequenceEventChannel Names(int32_t channel, std::vector<std::string> names,
                                     std::optional<int32_t> count = std::nullopt) {
  gamedata::SequenceEventChannel c;
  c.channel = channel;
  c.names = std::move(names);
  c.count = count;
  return c;
}

class SequenceLoadTest : public GameFileFixture {
 protected:
  void SetUp() override {
    GameFileFixture::SetUp();
    Sequence_RegisterChunkReaders();
    TimeLine_RegisterChunkReader();
    Room_RegisterChunkReader();
  }
  void TearDown() override {
    for (const char* tag : {"ACRV", "SEQN", "TMLN", "ROOM"}) Chunk_RegisterReader(tag, nullptr);
    GameFileFixture::TearDown();
  }
  bool Load() {
    bytes_ = gamedata::Write(g);
    return PrePass(bytes_) && MainPass();
  }
  static CKeyFrameStore* Store(CSequenceBaseTrack* t) { return t ? t->OwnStore() : nullptr; }
  template <typename K>
  static K* KeyOf(CKeyFrameStore* store, int keyframe, int channel = 0) {
    Keyframe* k = store ? store->At(keyframe) : nullptr;
    CTrackKeyBase** key = k ? k->m_channels->Find(channel) : nullptr;
    return key ? static_cast<K*>(*key) : nullptr;
  }
  static std::vector<float> Times(CKeyFrameStore* s) {
    std::vector<float> out;
    for (int i = 0; s && i < s->m_count; ++i) out.push_back(s->At(i)->m_frame);
    return out;
  }
  static gamedata::AnimCurve Line(float y0, float y1) {
    gamedata::AnimCurve c;
    c.channels = {{"", 0, 16, {{0, y0}, {1, y1}}}};
    return c;
  }

  gamedata::GameData g = GameData_Minimal();
  std::vector<uint8_t> bytes_;
};

TEST_F(SequenceLoadTest, SequencesTakeTheirEntryNumbersAndHeaderFields) {
  g.order = {"GEN8", "SEQN", "STRG"};
  ASSERT_TRUE(Load());  // an empty chunk: nothing made
  EXPECT_EQ(g_Sequences.sequenceCount, 0);

  gamedata::Sequence full;
  full.name = "seq_intro";
  full.loopmode = 2;
  full.speed = 12.5f;
  full.speedType = 1;
  full.length = 60;
  full.xorigin = -3;
  full.yorigin = 7;
  full.volume = 0.5f;
  gamedata::Sequence missing;
  missing.present = false;
  g.sequences = {full, missing};
  ASSERT_TRUE(Load());
  ASSERT_EQ(g_Sequences.sequenceCount, 2);
  CSequence* s = CSequenceManager::GetSequence(0);
  EXPECT_STREQ(s->m_name, "seq_intro");
  EXPECT_EQ(s->m_loopmode, 2);
  EXPECT_EQ(s->m_playbackSpeed, 12.5f);
  EXPECT_EQ(s->m_playbackSpeedType, 1);
  EXPECT_EQ(s->m_length, 60);
  EXPECT_EQ(s->m_xorigin, -3.0f);
  EXPECT_EQ(s->m_yorigin, 7.0f);
  EXPECT_EQ(s->m_volume, 0.5f);
  EXPECT_TRUE(s->m_fromGameData);
  // An entry without a record is a sequence with the defaults all the same.
  CSequence* d = CSequenceManager::GetSequence(1);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->m_index, 1);
  EXPECT_EQ(d->m_name, nullptr);
  EXPECT_EQ(d->m_playbackSpeed, 30);
  EXPECT_TRUE(d->m_fromGameData);
}

TEST_F(SequenceLoadTest, EventKeyframesSnapToTheEndAndMomentsReadOneName) {
  gamedata::Sequence s;
  s.length = 60;
  for (float t : {59.9999f, 59.9f, 60.5f, 59.9f}) s.messages.push_back({t, 5, false, false, {Names(0, {"a", "", "b"})}});
  // A name count of 3 stores one name word; the next channel follows it directly.
  s.moments = {{2, 0, false, true, {Names(0, {"on_two"}, 3), Names(1, {"on_two_b"})}}, {4, 0, false, false, {Names(0, {}, 0)}}};
  g.sequences = {s};
  ASSERT_TRUE(Load());
  CSequence* seq = CSequenceManager::GetSequence(0);
  EXPECT_EQ(Times(seq->m_pMessageEvents), (std::vector<float>{59.9f, 60, 60.5f}));  // the repeat dropped
  EXPECT_EQ(seq->m_pMessageEvents->At(0)->m_length, 0);
  auto* message = KeyOf<CMessageEventKey>(seq->m_pMessageEvents, 1);
  ASSERT_NE(message, nullptr);
  ASSERT_EQ(message->m_eventCount, 3);
  EXPECT_STREQ(message->m_events[0], "a");
  EXPECT_EQ(message->m_events[1], nullptr);
  EXPECT_STREQ(message->m_events[2], "b");
  EXPECT_EQ(Times(seq->m_pMoments), (std::vector<float>{2, 4}));
  EXPECT_TRUE(seq->m_pMoments->At(0)->m_disabled);
  EXPECT_STREQ(KeyOf<CMomentEventKey>(seq->m_pMoments, 0, 0)->m_eventName, "on_two");
  EXPECT_STREQ(KeyOf<CMomentEventKey>(seq->m_pMoments, 0, 1)->m_eventName, "on_two_b");
  EXPECT_EQ(KeyOf<CMomentEventKey>(seq->m_pMoments, 1, 0)->m_eventName, nullptr);
}

TEST_F(SequenceLoadTest, TracksReadTheirTagsCurvesSubTracksAndKeys) {
  SequenceTrack real;
  real.type = "RealTrack";
  real.name = "x";
  real.subType = 14;
  real.applyOnce = true;
  real.interpolation = 1;
  gamedata::SequenceKey embedded;
  embedded.real = 2.5f;
  embedded.curveIndex = 0;
  embedded.curve = Line(0, 4);
  real.keyframes = {{0, 1, true, false, {embedded}}, {10, 0, false, false, {Key(1, -1, 7.5f)}}};
  // An entry naming another type is its offset alone; then an owned curve.
  real.curves = {{"Other", {}}, {"KWAnimCurve", Line(1, 3)}};
  real.tags = {{1, 0}, {9, 0}, {2, 0}};

  SequenceTrack group;
  group.type = "GroupTrack";
  group.tracks = {real};
  SequenceTrack audio;
  audio.type = "AudioTrack";
  gamedata::SequenceKey sound = Key(0, 4);
  sound.emitter = 2;
  sound.mode = 1;
  audio.keyframes = {{3, 0, false, false, {sound}}};
  SequenceTrack text;
  text.type = "TextTrack";
  gamedata::SequenceKey words;
  words.text = "hello";
  words.wrap = 1;
  words.alignment = 0x201;
  words.index = 6;
  text.keyframes = {{0, 0, false, false, {words}}};
  SequenceTrack flag;
  flag.type = "BoolTrack";
  gamedata::SequenceKey on;
  on.boolean = 0x101;
  flag.keyframes = {{0, 0, false, false, {on}}};
  gamedata::Sequence s;
  s.tracks = {group, audio, text, flag};
  g.sequences = {s};
  ASSERT_TRUE(Load());

  CSequence* seq = CSequenceManager::GetSequence(0);
  CSequenceBaseTrack* g0 = seq->m_pFirstTrack;
  ASSERT_NE(g0, nullptr);
  EXPECT_EQ(g0->m_type, SEQTRACK_GROUP);
  auto* r = static_cast<CSequenceParameterTrack*>(g0->m_pFirstSub);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->m_pParent, g0);
  EXPECT_STREQ(r->m_name, "x");
  EXPECT_EQ(r->m_subType, 14);
  EXPECT_TRUE(r->m_applyOnce);
  EXPECT_EQ(r->m_interpolation, 1);
  EXPECT_FALSE(r->IsVisible());
  EXPECT_FALSE(r->IsEnabled());
  // The owned curve is in the table; the key's embedded curve is not.
  ASSERT_EQ(r->m_ownedCurveCount, 1);
  EXPECT_EQ(r->m_ownedCurves[0]->m_index, 0);
  EXPECT_EQ(r->FindOwnedCurve(0), r->m_ownedCurves[0]);
  EXPECT_EQ(g_AnimCurves.count, 1);
  EXPECT_EQ(Times(Store(r)), (std::vector<float>{0, 10}));
  EXPECT_TRUE(Store(r)->At(0)->m_stretch);
  EXPECT_EQ(Store(r)->At(0)->m_length, 1);
  auto* k0 = KeyOf<CRealTrackKey>(Store(r), 0);
  EXPECT_EQ(k0->m_value, 2.5f);
  ASSERT_NE(k0->m_pEmbeddedCurve, nullptr);
  EXPECT_EQ(k0->m_pEmbeddedCurve->m_index, -1);
  EXPECT_FLOAT_EQ(k0->m_pEmbeddedCurve->Channel(0)->Evaluate(0.5f), 2);
  EXPECT_EQ(k0->Curve(), k0->m_pEmbeddedCurve);
  EXPECT_EQ(KeyOf<CRealTrackKey>(Store(r), 1, 1)->m_value, 7.5f);  // read after the curve

  CSequenceBaseTrack* a = g0->m_pNext;
  auto* voice = KeyOf<CAudioTrackKey>(Store(a), 0);
  EXPECT_EQ(voice->m_soundIndex, 4);
  EXPECT_EQ(voice->m_emitterIndex, 2);
  EXPECT_EQ(voice->m_playbackMode, 1);
  auto* t = KeyOf<CTextTrackKey>(Store(a->m_pNext), 0);
  EXPECT_STREQ(t->m_text, "hello");
  EXPECT_TRUE(t->m_wrap);
  EXPECT_EQ(t->m_alignment, 0x201);
  EXPECT_EQ(t->m_fontIndex, 6);
  EXPECT_TRUE(KeyOf<CBoolTrackKey>(Store(seq->m_pLastTrack), 0)->m_value);
  EXPECT_EQ(seq->m_pLastTrack->m_pPrev, a->m_pNext);
}

TEST_F(SequenceLoadTest, ALinkedTrackGivesItsKeysToAnEarlierTrackOnly) {
  // Track ids count from the first track read: 0, then 1 and 2.
  const int32_t first = g_Sequences.nextTrackId;
  SequenceTrack target;
  target.type = "GraphicTrack";
  target.keyframes = {{0, 0, false, false, {Key(0, 11)}}};
  SequenceTrack follower = target;
  follower.tags = {{0, first}};
  follower.keyframes = {{5, 0, false, false, {Key(0, 12)}}};
  SequenceTrack early = target;
  early.tags = {{0, first + 3}};  // a track read later
  early.keyframes = {{7, 0, false, false, {Key(0, 13)}}};
  SequenceTrack late = target;
  gamedata::Sequence s;
  s.tracks = {target, follower, early, late};
  g.sequences = {s};
  ASSERT_TRUE(Load());
  CSequenceBaseTrack* t0 = CSequenceManager::GetSequence(0)->m_pFirstTrack;
  CSequenceBaseTrack* t1 = t0->m_pNext;
  CSequenceBaseTrack* t2 = t1->m_pNext;
  CSequenceBaseTrack* t3 = t2->m_pNext;
  EXPECT_EQ(Times(Store(t0)), (std::vector<float>{0, 5}));
  EXPECT_EQ(Store(t1)->m_count, 0);
  EXPECT_EQ(t1->GetKeyframeStore(), Store(t0));
  EXPECT_EQ(Times(Store(t2)), (std::vector<float>{7}));  // its link was not there yet
  EXPECT_EQ(t2->GetLinkedTrack(), t3);
}

TEST_F(SequenceLoadTest, AKeyframeSectionStartsAtTheNextMultipleOfFour) {
  // A record placed two bytes past a multiple of 4: its keyframe section has two bytes
  // of padding before it.
  std::vector<uint8_t> p = GameData_Words({0, 1, 0});
  p.insert(p.end(), {0, 0});
  for (uint32_t w : {0u, 0u, 0x41F00000u, 0u, 0x41200000u, 0u, 0u, 0x3F800000u, 0u, 1u}) {
    p.insert(p.end(), (uint8_t*)&w, (uint8_t*)&w + 4);  // header, no messages, one track
  }
  for (uint32_t w : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) p.insert(p.end(), (uint8_t*)&w, (uint8_t*)&w + 4);
  p.insert(p.end(), {0, 0});  // the padding
  for (uint32_t w : {1u, 0x40400000u, 0u, 0u, 0u, 1u, 0u, 42u, 0u, 0u}) p.insert(p.end(), (uint8_t*)&w, (uint8_t*)&w + 4);
  const uint32_t typeAt = (uint32_t)p.size();
  const char type[] = "GMGraphicTrack";
  p.insert(p.end(), type, type + sizeof(type));
  g.raw = {{"SEQN", p, {}}};
  bytes_ = gamedata::Write(g);
  const uint32_t at = gamedata::FindChunk(bytes_, "SEQN");
  ASSERT_EQ(at % 4, 0u);
  gamedata::PutU32(bytes_, at + 8, at + 14);
  gamedata::PutU32(bytes_, at + 54, at + typeAt);
  ASSERT_TRUE(PrePass(bytes_) && MainPass());
  CSequenceBaseTrack* t = CSequenceManager::GetSequence(0)->m_pFirstTrack;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(Times(Store(t)), (std::vector<float>{3}));
  EXPECT_EQ(KeyOf<CIndexTrackKey>(Store(t), 0)->m_index, 42);
}

TEST_F(SequenceLoadTest, PreparationMakesMethodsOfHandlersAndMoments) {
  AddBuiltinFunctions({"seq_on_step", "seq_on_moment"});
  gamedata::Sequence s;
  s.handlers = {{3, "seq_on_step"}, {-1, "seq_on_step"}, {9, "seq_on_step"}, {0, ""}, {1, "no_such_function"}};
  s.moments = {{1, 0, false, false, {Names(0, {"seq_on_moment"})}}, {2, 0, false, false, {Names(0, {"nothing_named_so"})}}};
  g.sequences = {s};
  ASSERT_TRUE(Load());
  ASSERT_TRUE(Sequence_Prepare());
  CSequence* seq = CSequenceManager::GetSequence(0);
  for (int slot = 0; slot < 8; ++slot) {
    RValue v;
    Object_GetThroughPrototypes(seq, &v, g_SequenceEventNames[slot]);
    EXPECT_EQ(RValue_Kind(v), slot == 3 ? VALUE_OBJECT : VALUE_REAL) << g_SequenceEventNames[slot];
  }
  for (int k = 0; k < 2; ++k) {
    auto* key = KeyOf<CMomentEventKey>(seq->m_pMoments, k);
    EXPECT_EQ(key->m_eventName, nullptr) << k;  // gone, resolved or not
    RValue v;
    Object_GetThroughPrototypes(key, &v, "event");
    EXPECT_EQ(RValue_Kind(v), k == 0 ? VALUE_OBJECT : VALUE_REAL) << k;
  }
}

TEST_F(SequenceLoadTest, AssetCurvesKeepTheirEntryNumbers) {
  gamedata::AnimCurve ease = Line(0, 10);
  ease.name = "ease";
  ease.channels.push_back({"spline", 2, 4, {{0, 0}, {1, 1, 0, 0, 0.5f, 0}}});
  gamedata::AnimCurve hole;
  hole.present = false;
  g.curves = {ease, hole, Line(5, 5)};
  ASSERT_TRUE(Load());
  EXPECT_EQ(g_AnimCurves.count, 3);
  EXPECT_EQ(AnimCurve_Find("ease"), 0);
  CAnimCurve* c = CAnimCurveManager::GetCurve(0);
  EXPECT_TRUE(c->m_fromGameData);
  ASSERT_EQ(c->m_channelCount, 2);
  EXPECT_STREQ(c->Channel(1)->m_name, "spline");
  EXPECT_EQ(c->Channel(1)->m_iterations, 4);
  EXPECT_EQ(c->Channel(1)->m_points[1]->m_outX, 0.5f);
  EXPECT_FLOAT_EQ(c->Channel(0)->Evaluate(0.5f), 5);
  EXPECT_EQ(CAnimCurveManager::GetCurve(1)->m_channelCount, 0);  // a hole keeps its number
  EXPECT_FLOAT_EQ(CAnimCurveManager::GetCurve(2)->Channel(0)->Evaluate(0.2f), 5);
}

TEST_F(SequenceLoadTest, TimeLinesLoadWithTheirMomentsAndNames) {
  g.code = {{"tl_code", GameData_Words({0})}};
  gamedata::TimeLine a;
  a.name = "tl_a";
  a.moments = {{0, 0}, {10, -1}, {25, 0}};
  gamedata::TimeLine hole;
  hole.present = false;
  g.timeLines = {a, hole, {}};
  ASSERT_TRUE(Load());
  EXPECT_EQ(TimeLine_TableSize(), 3);
  EXPECT_EQ(TimeLine_Count(), 2);
  EXPECT_EQ(TimeLine_Find("tl_a"), 0);
  EXPECT_STREQ(TimeLine_Name(1), "<undefined>");
  EXPECT_EQ(TimeLine_Name(2), nullptr);  // a time line without a name
  CTimeLine* t = TimeLine_Data(0);
  ASSERT_EQ(t->MomentCount(), 3);
  EXPECT_EQ(TimeLine_MomentTime(0, 2), 25);
  const TimeLineMomentCode code = t->GetMomentEvent(0);
  ASSERT_NE(code, 0u);
  EXPECT_FALSE(TimeLine_IsScriptCall(code));
  EXPECT_NE(reinterpret_cast<CEvent*>(code)->m_pCode, nullptr);
  EXPECT_EQ(reinterpret_cast<CEvent*>(t->GetMomentEvent(1))->m_pCode, nullptr);  // no event record
  EXPECT_TRUE(TimeLine_Prepare());
}

TEST_F(SequenceLoadTest, ARoomListingSequencesGetsASequenceLayer) {
  g.sequences = {{}, {}, {}};
  gamedata::Room room;
  room.name = "rm";
  room.format = 3;
  room.sequences = {0, 7, -1};
  g.rooms = {room};
  ASSERT_TRUE(Load());
  CLayer* layer = GetLayerFromName(Room_Data(0), "Sequence");
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->depth, 0);
  ASSERT_EQ(layer->elements.count, 1);
  auto* e = static_cast<CLayerSequenceElement*>(layer->elements.first);
  EXPECT_EQ(e->kind, (uint32_t)LAYER_ELEMENT_SEQUENCE);
  EXPECT_EQ(e->sequenceIndex, 0);
  EXPECT_EQ(e->instanceId, -1);
}

TEST_F(SequenceLoadTest, DamagedChunksAreLoadErrors) {
  SequenceTrack deep;
  deep.type = "GroupTrack";
  for (int i = 0; i < SEQUENCE_MAX_DEPTH + 2; ++i) {
    SequenceTrack outer;
    outer.type = "GroupTrack";
    outer.tracks = {deep};
    deep = outer;
  }
  SequenceTrack unknown;
  unknown.type = "NoSuchTrack";
  SequenceTrack many;
  many.type = "GraphicTrack";
  many.keyframes = {{0, 0, false, false, {Key(0, 1)}}};
  gamedata::TimeLine backwards;
  backwards.moments = {{5, -1}, {5, -1}};
  struct Case {
    const char* what;
    std::function<void(gamedata::GameData&)> make;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* logged;
  };
  const Case cases[] = {
      {"a tree past the depth limit", [&](gamedata::GameData& d) { d.sequences = {{}}; d.sequences[0].tracks = {deep}; }, nullptr, "sequence 0 is damaged"},
      {"an unknown track type", [&](gamedata::GameData& d) { d.sequences = {{}}; d.sequences[0].tracks = {unknown}; }, nullptr, "sequence 0 is damaged"},
      {"a sequence count past the file",
       [&](gamedata::GameData& d) { d.sequences = {{}}; },
       [](std::vector<uint8_t>& f) { gamedata::PutU32(f, gamedata::FindChunk(f, "SEQN") + 4, 0x40000000); },
       "fewer offsets than its count"},
      {"a track count past the file",
       [&](gamedata::GameData& d) { d.sequences = {{}}; },
       [](std::vector<uint8_t>& f) {
         const uint32_t seq = gamedata::GetU32(f, gamedata::FindChunk(f, "SEQN") + 8);
         gamedata::PutU32(f, seq + 36, 1000);
       },
       "sequence 0 is damaged"},
      {"a record outside the file",
       [&](gamedata::GameData& d) { d.curves = {Line(0, 1)}; },
       [](std::vector<uint8_t>& f) { gamedata::PutU32(f, gamedata::FindChunk(f, "ACRV") + 8, (uint32_t)f.size() - 4); },
       "animation curve 0 lies outside the file"},
      {"time-line steps out of order", [&](gamedata::GameData& d) { d.timeLines = {backwards}; }, nullptr,
       "time line 0 is damaged"},
      {"asset curves after curves of a sequence",
       [&](gamedata::GameData& d) {
         d.sequences = {{}};
         SequenceTrack owner = many;
         owner.curves = {{"KWAnimCurve", Line(0, 1)}};
         d.sequences[0].tracks = {owner};
         d.curves = {Line(0, 1)};
         d.order = {"GEN8", "SEQN", "ACRV", "STRG"};
       },
       nullptr, "the animation curves come after curves of another chunk"},
  };
  for (const Case& c : cases) {
    gamedata::GameData d = GameData_Minimal();
    c.make(d);
    bytes_ = gamedata::Write(d);
    if (c.damage) c.damage(bytes_);
    Log().clear();
    EXPECT_FALSE(PrePass(bytes_) && MainPass()) << c.what;
    EXPECT_TRUE(Logged(c.logged)) << c.what;
    Runner_ResetAll();
    GameFileFixture::SetUp();
    Sequence_RegisterChunkReaders();
    TimeLine_RegisterChunkReader();
  }
}

}  // namespace
