// Feeds arbitrary bytes, as a game data file, to the readers of the animation-curve,
// sequence and time-line chunks ("ACRV", "SEQN", "TMLN"): every such chunk of a
// container whose framing holds is read, then what was read is used the way the runner
// uses it (curves evaluated, parameter tracks sampled, keyframe ranges searched, the
// objects of instance tracks listed, handlers and moments prepared, moments searched)
// and everything is freed again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Animation/Sequence.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Load.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/MemoryManager.h"

namespace {
void UseCurve(CAnimCurve* curve) {
  for (int32_t i = 0; curve && i < curve->m_channelCount; ++i) {
    CAnimCurveChannel* ch = curve->Channel(i);
    if (!ch) continue;
    for (float x : {-1.0f, 0.0f, 0.37f, 1.0f}) ch->Evaluate(x);
  }
}

void UseTracks(CSequenceBaseTrack* last, float length, int depth) {
  if (depth > SEQUENCE_MAX_DEPTH) return;
  for (CSequenceBaseTrack* t = last; t; t = t->m_pPrev) {
    if (t->m_type == SEQTRACK_REAL || t->m_type == SEQTRACK_COLOUR) {
      float value[4];
      for (int32_t row = 0; row < 3; ++row) t->EvaluateLinked(row, length / 2, 0, value);
    }
    for (int32_t i = 0; i < t->m_ownedCurveCount; ++i) UseCurve(t->m_ownedCurves[i]);
    if (CKeyFrameStore* store = t->GetKeyframeStore()) {
      int32_t firsts[2], lasts[2];
      for (int32_t mode = 0; mode < 3; ++mode) {
        store->GetKeyframesPassed(mode, 1, length, 0, length, 1, firsts, lasts, true, false);
        store->GetKeyframesPassed(mode, 0.5f, length, length, 1, -1, firsts, lasts, false, true);
      }
      for (int32_t k = 0; k < store->m_count; ++k) {
        CTrackKeyBase* key = Keyframe_GetFirstChannelData(store->At(k));
        if (key && (key->m_keyType == SEQKEY_REAL || key->m_keyType == SEQKEY_COLOUR)) {
          UseCurve(static_cast<CCurveTrackKey*>(key)->Curve());
        }
      }
    }
    UseTracks(t->m_pLastSub, length, depth + 1);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The load's errors would fill the log with every damaged input.
  Console_SetStandardOutput(false);
  GC_CreateGlobals();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8 || size > (1u << 20)) return 0;
  // An exact-size copy: a read past the end is the sanitizer's to see.
  std::vector<uint8_t> image(data, data + size);
  GameFileReader file(image.data(), (uint32_t)size);
  char why[256];
  if (GameFile_CheckFraming(file, why, sizeof(why))) {
    uint32_t pos = 8;
    GameFileChunk chunk;
    // A damaged chunk's error is raised as the load raises it; the load stops there.
    try {
      while (GameFile_NextChunk(file, &pos, &chunk)) {
        bool ok = true;
        if (chunk.tag == GameFile_Tag("ACRV")) ok = AnimCurve_LoadChunk(chunk);
        if (chunk.tag == GameFile_Tag("SEQN")) ok = Sequence_Load(chunk);
        if (chunk.tag == GameFile_Tag("TMLN")) ok = TimeLine_Load(chunk);
        if (!ok) break;
      }
    } catch (const QXKTSException&) {
    }
  }
  for (int32_t i = 0; i < g_AnimCurves.capacity; ++i) UseCurve(g_AnimCurves.curves[i]);
  for (int32_t i = 0; i < g_Sequences.sequenceCapacity; ++i) {
    CSequence* s = g_Sequences.sequences[i];
    if (!s) continue;
    UseTracks(s->m_pLastTrack, s->m_length, 0);
    int32_t n = 0;
    MemFree(CSequence_GetObjects(s, &n));
  }
  Sequence_Prepare();
  for (int32_t i = 0; i < TimeLine_TableSize(); ++i) {
    if (CTimeLine* t = TimeLine_Data(i)) {
      t->FirstMomentAtOrAfter(5.5);
      t->LastMomentAtOrBefore(5.5);
      t->AddMomentScript(3, 100000);
      t->ClearMoment(0);
    }
  }
  Sequence_ResetState();
  TimeLine_Free();
  GC_CollectAll();
  return 0;
}
