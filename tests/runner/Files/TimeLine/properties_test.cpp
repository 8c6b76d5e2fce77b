// The struct properties of the sequence family: range checks and their console lines,
// list writes (tracks, keyframes, channels) and what reads back, instance head and
// direction, node matrices and colours, key colours and curves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Eval.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class SequencePropertyTest : public kwtest::RunnerTest {
 protected:
  SequencePropertyTest() {
    GC_CreateGlobals();
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  }
  ~SequencePropertyTest() override { Console_SetLogCallback(nullptr); }

  static void Get(QXObjectBase* obj, const char* name, RValue* out, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder target;
    RValue_SetObject(target.get(), obj);
    Variable_GetOnTarget(target.get(), Variable_GetOrAddId(name), index, out, nullptr, nullptr);
  }
  static double GetReal(QXObjectBase* obj, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder v;
    Get(obj, name, v.get(), index);
    return RValue_AsReal(v.get());
  }
  static void Set(QXObjectBase* obj, const char* name, RValue* value, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder target;
    RValue_SetObject(target.get(), obj);
    Variable_SetOnTarget(target.get(), Variable_GetOrAddId(name), index, value);
  }
  static void SetReal(QXObjectBase* obj, const char* name, double v, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder value;
    RValue_SetReal(value.get(), v);
    Set(obj, name, value.get(), index);
  }
  static void Objects(RValue* out, std::vector<QXObjectBase*> objects) {
    MakeArrayOfObjects(out, objects.data(), (int32_t)objects.size());
  }
  static void Reals(RValue* out, std::vector<double> values) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    RValue_SetArray(out, a);
    RefArray_SetLength(a, (int32_t)values.size());
    for (size_t i = 0; i < values.size(); ++i) RValue_SetReal(RefArray_Element(a, (int)i), values[i]);
  }
  // The objects of an array read back.
  static std::vector<QXObjectBase*> List(QXObjectBase* obj, const char* name) {
    RValueHolder v;
    Get(obj, name, v.get());
    std::vector<QXObjectBase*> out;
    if (RValue_Kind(v.get()) != VALUE_ARRAY) return out;
    auto* a = (RefDynamicArrayOfRValue*)v.get()->ptr;
    for (int32_t i = 0; i < a->m_length; ++i) out.push_back(a->m_pElements[i].pObj);
    return out;
  }
};

TEST_F(SequencePropertyTest, EnumerationsRefuseOutOfRangeValuesWithAConsoleLine) {
  CSequence* s = CSequenceManager::CreateSequence();
  SetReal(s, "loopmode", 3);
  SetReal(s, "loopmode", -1);
  EXPECT_EQ(s->m_loopmode, 0);
  SetReal(s, "loopmode", 2);
  EXPECT_EQ(GetReal(s, "loopmode"), 2);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "Trying to set loopmode property of sequence to out-of-bounds value 3.000000\n");
  EXPECT_EQ(Log()[1], "Trying to set loopmode property of sequence to out-of-bounds value -1.000000\n");
  SetReal(s, "playbackSpeedType", 4);
  EXPECT_EQ(s->m_playbackSpeedType, 0);
  SetReal(s, "length", -3);
  SetReal(s, "volume", -1);
  EXPECT_EQ(s->m_length, 0);
  EXPECT_EQ(s->m_volume, 0);
  EXPECT_EQ(kwtest::RaisedMessage([&] { GetReal(s, "length", 0); }), "trying to index a property which is not an array");
}

TEST_F(SequencePropertyTest, TrackListsReadBackInTheirOwnOrder) {
  CSequence* s = CSequenceManager::CreateSequence();
  CSequenceBaseTrack* a = SequenceTrack_Create(SEQTRACK_GROUP);
  CSequenceBaseTrack* b = SequenceTrack_Create(SEQTRACK_GROUP);
  RValueHolder v;
  Objects(v.get(), {a, b, a});  // a track named twice enters once
  Set(s, "tracks", v.get());
  EXPECT_EQ(List(s, "tracks"), (std::vector<QXObjectBase*>{b, a}));
  CSequenceBaseTrack* parent = SequenceTrack_Create(SEQTRACK_GROUP);
  Objects(v.get(), {a, b});
  Set(parent, "tracks", v.get());
  EXPECT_EQ(List(parent, "tracks"), (std::vector<QXObjectBase*>{a, b}));
  EXPECT_EQ(a->m_pParent, parent);
  // A track cannot become its own sub-track.
  Objects(v.get(), {parent});
  Set(parent, "tracks", v.get());
  EXPECT_TRUE(List(parent, "tracks").empty());
  Objects(v.get(), {s});
  EXPECT_EQ(kwtest::RaisedMessage([&] { Set(parent, "tracks", v.get()); }),
            "Entry 0 in array passed to tracks property is not a track");
}

TEST_F(SequencePropertyTest, KeyframeArraysAreSortedAndRepeatsDropped) {
  CSequenceBaseTrack* t = SequenceTrack_Create(SEQTRACK_GRAPHIC);
  std::vector<QXObjectBase*> frames;
  for (float f : {5.0f, 1.0f, 5.0f, 3.0f}) {
    frames.push_back(new Keyframe(SEQKEY_GRAPHIC, f, 1, false, false, new KeyChannelMap(1)));
  }
  RValueHolder v;
  Objects(v.get(), frames);
  Set(t, "keyframes", v.get());
  CKeyFrameStore* store = t->OwnStore();
  ASSERT_EQ(store->m_count, 3);
  EXPECT_EQ(store->m_keyframes[0], frames[1]);
  EXPECT_EQ(store->m_keyframes[1], frames[3]);
  EXPECT_EQ(store->m_keyframes[2], frames[0]);
  Objects(v.get(), {t});
  EXPECT_EQ(kwtest::RaisedMessage([&] { Set(t, "keyframes", v.get()); }),
            "Invalid value found in keyframe array passed to keyframes property");
  EXPECT_EQ(store->m_count, 3);
}

TEST_F(SequencePropertyTest, InstanceHeadAndDirectionAreKeptInRange) {
  CSequence* s = CSequenceManager::CreateSequence();
  s->m_length = 120;
  CSequenceInstance* inst = CSequenceManager::CreateInstance();
  inst->m_sequence = s->m_index;
  SetReal(inst, "headPosition", 500);
  EXPECT_EQ(inst->m_headPosition, 120);
  EXPECT_EQ(inst->m_prevHeadPosition, 120);
  SetReal(inst, "headPosition", -5);
  EXPECT_EQ(inst->m_headPosition, 0);
  SetReal(inst, "headDirection", 0);
  EXPECT_EQ(inst->m_headDirection, 1);
  SetReal(inst, "headDirection", -0.1);
  EXPECT_EQ(inst->m_headDirection, -1);
  SetReal(inst, "sequence", 42);
  EXPECT_EQ(Log().back(), "sequence property - specified sequence does not exist\n");
  EXPECT_EQ(GetReal(inst, "elementID"), -1);
}

TEST_F(SequencePropertyTest, NodeMatrixAndColourWritesCheckTheirArrays) {
  TrackEvalNode* n = new TrackEvalNode();
  RValueHolder v;
  Reals(v.get(), {1, 2, 3});
  EXPECT_EQ(kwtest::RaisedMessage([&] { Set(n, "matrix", v.get()); }), "Invalid array passed to matrix property");
  EXPECT_EQ(n->m_setParams, 0u);
  std::vector<double> m(16, 0.0);
  m[12] = 7;
  Reals(v.get(), m);
  Set(n, "matrix", v.get());
  EXPECT_EQ(n->m_matrix[12], 7);
  EXPECT_EQ(n->m_setParams, SEQPARAM_ROTATION | SEQPARAM_POSITION | SEQPARAM_SCALE);
  EXPECT_EQ(kwtest::RaisedMessage([&] { SetReal(n, "matrix", 1, 16); }),
            "Trying to access index 16 from an array with 16 elements");

  SetReal(n, "colormultiply", 16711680);
  EXPECT_EQ(GetReal(n, "colormultiply", 0), 0);  // alpha
  EXPECT_EQ(GetReal(n, "colormultiply", 1), 1);  // red
  EXPECT_EQ(GetReal(n, "colormultiply", 2), 0);
  n->m_setParams = 0;
  SetReal(n, "colormultiply", 0.5, 0);
  EXPECT_EQ(n->m_colormultiply[3], 0.5f);
  EXPECT_EQ(n->m_setParams, 0u);  // an element write sets no bit
  EXPECT_EQ(GetReal(n, "instanceID"), -4);
  EXPECT_EQ(GetReal(n, "spriteIndex"), -1);
}

TEST_F(SequencePropertyTest, KeyColoursCurvesAndTextAlignment) {
  auto* k = new CColorTrackKey();
  k->m_curveIndex = 3;
  RValueHolder v;
  Reals(v.get(), {1, 1, 0, 0});
  Set(k, "colour", v.get());
  EXPECT_EQ((uint32_t)k->m_colour, 0xFF0000FFu);
  EXPECT_EQ(k->m_curveIndex, -1);
  EXPECT_EQ(GetReal(k, "color", 1), 1);
  EXPECT_EQ(kwtest::RaisedMessage([&] { GetReal(k, "colour", 4); }),
            "trying to access index 4 from an array with 4 elements");

  auto* r = new CRealTrackKey();
  EXPECT_EQ(kwtest::RaisedMessage([&] { SetReal(r, "curve", 99); }),
            "Invalid curve passed to curve property of keyframe channel");
  CAnimCurve* curve = CAnimCurveManager::CreateNew();
  SetReal(r, "curve", curve->m_index);
  RValueHolder read;
  Get(r, "curve", read.get());
  EXPECT_EQ(read.get()->pObj, curve);

  auto* text = new CTextTrackKey();
  text->m_alignment = 0x0101;
  SetReal(text, "alignmentV", 2);
  EXPECT_EQ(text->m_alignment, 0x0201);
  SetReal(text, "alignmentH", 0x1FF);
  EXPECT_EQ(text->m_alignment, 0x02FF);
}

TEST_F(SequencePropertyTest, ChannelsReadSortedAndWriteByChannelNumber) {
  KeyChannelMap* map = new KeyChannelMap(4);
  for (int c : {2, 0, 1}) {
    CTrackKeyBase* key = TrackKey_Create(SEQKEY_REAL);
    key->m_channel = c;
    map->Insert(c, key);
  }
  Keyframe* k = new Keyframe(SEQKEY_REAL, 0, 1, false, false, map);
  std::vector<QXObjectBase*> keys = List(k, "channels");
  ASSERT_EQ(keys.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<CTrackKeyBase*>(keys[i])->m_channel, i);
  CTrackKeyBase* first = TrackKey_Create(SEQKEY_REAL);
  CTrackKeyBase* second = TrackKey_Create(SEQKEY_REAL);
  first->m_channel = second->m_channel = 0;
  RValueHolder v;
  Objects(v.get(), {first, second});
  Set(k, "channels", v.get());
  EXPECT_EQ(k->m_channels->Count(), 1);
  EXPECT_EQ(*k->m_channels->Find(0), second);
}

}  // namespace

namespace {
TEST_F(SequencePropertyTest, TheSharedEngineGettersReadSequenceFields) {
  CSequence* s = CSequenceManager::CreateSequence();
  s->m_playbackSpeed = 24;
  s->m_name = MemoryManager_StrDup("intro");
  RValue noIndex;
  RValue_InitInt64(&noIndex, ARRAY_INDEX_NO_INDEX);
  RValueHolder out;
  Property_GetField2(s, s, out.get(), 1, &noIndex);
  EXPECT_EQ(out.get()->val, 24);
  Property_GetNameField(s, s, out.get(), 1, &noIndex);
  EXPECT_STREQ(QXGetArgString(out.get(), 0), "intro");
  Property_GetMomentKeyframes(s, s, out.get(), 1, &noIndex);
  EXPECT_EQ(RValue_Kind(out.get()), VALUE_ARRAY);
}
}  // namespace
