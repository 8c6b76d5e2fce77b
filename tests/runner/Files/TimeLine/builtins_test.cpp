// The sequence built-ins of the resource group.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/GC.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {

class SequenceBuiltinTest : public kwtest::RunnerTest {
 protected:
  SequenceBuiltinTest() { GC_CreateGlobals(); }
  // Calls the built-in with reals (or the values given) and returns its result.
  static void Call(const char* name, RValue* out, std::initializer_list<RValue*> args) {
    TRoutine fn = Sequence_FindBuiltin(name);
    ASSERT_NE(fn, nullptr) << name;
    RValue argv[4];
    int n = 0;
    for (RValue* a : args) {
      RValue_InitUndefined(&argv[n]);
      RValue_Assign(&argv[n++], a);
    }
    fn(*out, nullptr, nullptr, n, argv);
    for (int i = 0; i < n; ++i) RValue_DestroyNoThrow(&argv[i]);
  }
  static RValue* Real(RValueHolder& h, double v) {
    RValue_SetReal(h.get(), v);
    return h.get();
  }
};

TEST_F(SequenceBuiltinTest, SettersClampAndGettersReadBack) {
  CSequence* s = CSequenceManager::CreateSequence();
  RValueHolder seq, v, out;
  RValue_SetObject(seq.get(), s);
  Call("sequence_length", out.get(), {seq.get(), Real(v, 2.7)});
  EXPECT_EQ(s->m_length, 2);
  Call("sequence_length", out.get(), {seq.get(), Real(v, -5)});
  EXPECT_EQ(s->m_length, 0);
  Call("sequence_fps", out.get(), {seq.get(), Real(v, -1)});
  EXPECT_EQ(s->m_playbackSpeed, 0);
  Call("sequence_get_fps", out.get(), {Real(v, s->m_index)});
  EXPECT_EQ(out.get()->val, 0);
  RValueHolder name;
  RValue_SetStringCopy(name.get(), "intro");
  Call("sequence_name", out.get(), {seq.get(), name.get()});
  Call("sequence_get_length", out.get(), {name.get()});  // by name
  EXPECT_EQ(out.get()->val, 0);
  Call("sequence_get_loopmode", out.get(), {Real(v, 99)});
  EXPECT_EQ(out.get()->val, -1);
}

TEST_F(SequenceBuiltinTest, ExistsAcceptsSequencesAndIndicesOnly) {
  CSequence* s = CSequenceManager::CreateSequence();
  RValueHolder v, out, track;
  RValue_SetObject(track.get(), SequenceTrack_Create(SEQTRACK_GROUP));
  Call("sequence_exists", out.get(), {track.get()});
  EXPECT_EQ(out.get()->val, 0);
  Call("sequence_exists", out.get(), {Real(v, s->m_index + 1)});
  EXPECT_EQ(out.get()->val, 0);
  Call("sequence_exists", out.get(), {Real(v, s->m_index)});
  EXPECT_EQ(out.get()->val, 1);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call("sequence_exists", out.get(), {v.get(), v.get()}); }),
            "sequence_exists() - requires a sequence ID or struct");
  s->m_fromGameData = true;
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call("sequence_destroy", out.get(), {Real(v, s->m_index)}); }),
            "sequence_destroy() - can't delete a sequence created in the IDE");
}

TEST_F(SequenceBuiltinTest, TracksAreFoundByTheirIds) {
  CSequence* s = CSequenceManager::CreateSequence();
  CSequenceBaseTrack* t = SequenceTrack_Create(SEQTRACK_STRING);
  t->m_name = MemoryManager_StrDup("words");
  s->AppendTrack(t);
  auto* key = static_cast<CStringTrackKey*>(TrackKey_Create(SEQKEY_STRING));
  key->m_value = MemoryManager_StrDup("hello");
  KeyChannelMap* map = new KeyChannelMap(1);
  map->Insert(0, key);
  t->OwnStore()->AddKeyframe(3, 1, false, false, map);
  RValueHolder v, out, ids;
  Call("sequence_get_tracks", ids.get(), {Real(v, s->m_index)});
  ASSERT_EQ(RValue_Kind(ids.get()), VALUE_ARRAY);
  auto* a = (RefDynamicArrayOfRValue*)ids.get()->ptr;
  ASSERT_EQ(a->m_length, 1);
  Call("sequence_track_get_name", out.get(), {&a->m_pElements[0]});
  EXPECT_STREQ(QXGetArgString(out.get(), 0), "words");
  Call("sequence_track_get_keyframe", out.get(), {&a->m_pElements[0], Real(v, 0)});
  CDS_Map* m = DsMap_Get((int)out.get()->val);
  ASSERT_NE(m, nullptr);
  RValueHolder k;
  RValue_SetStringCopy(k.get(), "value");
  CHashNode* n = m->Find(k.get());
  ASSERT_NE(n, nullptr);
  EXPECT_STREQ(QXGetArgString(&n->value, 0), "hello");
  RValue_SetStringCopy(k.get(), "key");
  EXPECT_EQ(m->Find(k.get())->value.val, 3);

  RValueHolder frames;
  RValue_SetObject(frames.get(), SequenceTrack_Create(SEQTRACK_SPRITEFRAMES));
  Call("sequence_track_get_keyframe", out.get(), {frames.get(), Real(v, 0)});
  EXPECT_EQ(out.get()->val, -1);
}

TEST_F(SequenceBuiltinTest, ConstructorsMakeTheirKindsAndRefuseOthers) {
  RValueHolder v, out;
  Call("sequence_keyframedata_new", out.get(), {Real(v, 18)});
  EXPECT_EQ(out.get()->pObj->m_kind, OBJECT_KIND_TRACKKEY);
  Call("sequence_keyframe_new", out.get(), {Real(v, 18)});
  EXPECT_EQ(out.get()->pObj->m_kind, OBJECT_KIND_KEYFRAME);
  Call("sequence_track_new", out.get(), {Real(v, 14)});
  EXPECT_EQ(static_cast<CSequenceBaseTrack*>(out.get()->pObj)->m_type, SEQTRACK_INSTANCE);
  for (double type : {12.0, 15.0, 16.0}) {
    EXPECT_EQ(kwtest::RaisedMessage([&] { Call("sequence_track_new", out.get(), {Real(v, type)}); }),
              "Unsupported track type");
  }
  EXPECT_EQ(kwtest::RaisedMessage([&] { Call("sequence_keyframe_new", out.get(), {Real(v, 9)}); }),
            "Unsupported keyframe type");
}

}  // namespace
