// The SEQN chunk: sequences with their tracks, tags, owned curves, keyframes and keys,
// event handler names and moments; and Sequence_Prepare, which turns the stored
// function names into method values once every chunk is read.
//
// The records lie anywhere in the file and are read through one bounds-checked
// cursor; every count is checked against what is left of the file before anything is
// made, and nested track records stop at a depth limit, so a damaged chunk gives a
// load error and never a read outside the file.
#include <cstring>

#include "Files/Animation/Sequence.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameFileReader.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Load.h"
#include "Platform/MemoryManager.h"

namespace {
char* CopyText(const char* text) { return text ? MemoryManager_StrDup(text) : nullptr; }

// A stored s32 count of records at least `size` bytes long: negative counts read as 0;
// a count whose records cannot fit in what is left fails the cursor.
uint32_t CountOf(GameFileCursor& c, int32_t n, uint32_t size) {
  if (n <= 0) return 0;
  if ((uint64_t)(uint32_t)n * size > c.Remaining()) {
    c.Fail();
    return 0;
  }
  return (uint32_t)n;
}
uint32_t ReadCount(GameFileCursor& c, uint32_t size) { return CountOf(c, c.S32(), size); }

// A channel map for n keys: the map's capacity must be a power of two.
KeyChannelMap* NewChannelMap(uint32_t n) {
  int capacity = 1;
  while ((uint32_t)capacity < n && capacity < (1 << 24)) capacity <<= 1;
  return new KeyChannelMap(capacity);
}

// A keyframe's time snapped to the end when it lies within 0.0002 below it.
float SnapToEnd(float time, float length) {
  return (time < length && time > length - 0.0002f) ? length : time;
}

// Message and moment keyframes of a sequence.
void ReadEventKeyframes(GameFileCursor& c, CSequence* seq, bool moments) {
  const uint32_t count = ReadCount(c, 20);
  for (uint32_t i = 0; i < count && c.Ok(); ++i) {
    const float time = SnapToEnd(c.F32(), seq->m_length);
    c.F32();  // the stored length is not used: event keyframes have none
    const bool stretch = c.U32() != 0;
    const bool disabled = c.U32() != 0;
    const uint32_t channels = ReadCount(c, 8);
    KeyChannelMap* map = NewChannelMap(channels);
    for (uint32_t j = 0; j < channels && c.Ok(); ++j) {
      const int32_t channel = c.S32();
      const int32_t names = c.S32();
      if (moments) {
        CMomentEventKey* key = new CMomentEventKey();
        key->m_channel = channel;
        // One name word whatever the count says, when it says any.
        if (names > 0) key->m_eventName = CopyText(c.Text());
        map->Insert(channel, key);
      } else {
        CMessageEventKey* key = new CMessageEventKey();
        key->m_channel = channel;
        const uint32_t n = CountOf(c, names, 4);
        key->m_events = (char**)MemAllocZero_CodeMain(sizeof(char*) * (n ? n : 1));
        for (uint32_t k = 0; k < n && c.Ok(); ++k) key->m_events[key->m_eventCount++] = CopyText(c.Text());
        map->Insert(channel, key);
      }
    }
    CKeyFrameStore* store = moments ? seq->m_pMoments : seq->m_pMessageEvents;
    store->AddKeyframe(time, 0.0f, stretch, disabled, map);
  }
}

// The size of one key record of a track type (its embedded curve aside).
uint32_t KeyRecordSize(SequenceTrackType type) {
  switch (type) {
    case SEQTRACK_AUDIO:
    case SEQTRACK_REAL:
    case SEQTRACK_COLOUR: return 16;
    case SEQTRACK_TEXT: return 20;
    default: return 8;
  }
}

CTrackKeyBase* ReadKey(GameFileCursor& c, SequenceTrackType type, SequenceKeyType keyType) {
  const int32_t channel = c.S32();
  CTrackKeyBase* key = TrackKey_Create(keyType);
  key->m_channel = channel;
  switch (keyType) {
    case SEQKEY_GRAPHIC:
    case SEQKEY_INSTANCE:
    case SEQKEY_PARTICLE:
    case SEQKEY_SEQUENCE:
    case SEQKEY_SPRITEFRAMES: static_cast<CIndexTrackKey*>(key)->m_index = c.S32(); break;
    case SEQKEY_BOOL: static_cast<CBoolTrackKey*>(key)->m_value = (c.U32() & 0xFF) != 0; break;
    case SEQKEY_STRING: static_cast<CStringTrackKey*>(key)->m_value = CopyText(c.Text()); break;
    case SEQKEY_AUDIO: {
      CAudioTrackKey* k = static_cast<CAudioTrackKey*>(key);
      k->m_soundIndex = c.S32();
      k->m_emitterIndex = c.S32();
      k->m_playbackMode = c.S32();
      break;
    }
    case SEQKEY_REAL:
    case SEQKEY_COLOUR: {
      CCurveTrackKey* k = static_cast<CCurveTrackKey*>(key);
      if (keyType == SEQKEY_REAL) {
        static_cast<CRealTrackKey*>(key)->m_value = c.F32();
      } else {
        static_cast<CColorTrackKey*>(key)->m_colour = c.S32();
      }
      k->m_curveEmbedded = c.S32();
      k->m_curveIndex = c.S32();
      if (k->m_curveEmbedded != 0 && c.Ok()) {
        k->m_pEmbeddedCurve = AnimCurve_LoadEmbedded(c, false);
        if (k->m_pEmbeddedCurve) GC_WriteBarrier(k, k->m_pEmbeddedCurve);
      }
      break;
    }
    case SEQKEY_TEXT: {
      CTextTrackKey* k = static_cast<CTextTrackKey*>(key);
      k->m_text = CopyText(c.Text());
      k->m_wrap = c.S32() == 1;
      k->m_alignment = c.S32();
      k->m_fontIndex = c.S32();
      break;
    }
    default: break;
  }
  (void)type;
  return key;
}

void ReadKeyframes(GameFileCursor& c, CSequenceBaseTrack* track) {
  const uint32_t pos = c.Pos();
  if (pos % 4) c.Seek((uint64_t)pos + (4 - pos % 4));
  CKeyFrameStore* own = track->OwnStore();
  if (!own) return;
  CKeyFrameStore* target = own;
  if (track->GetLinkedTrack()) {
    // A link to a track of another kind keeps the keys in the track's own store: a
    // store holds keys of one class.
    CKeyFrameStore* linked = track->GetKeyframeStore();
    if (linked && linked->m_keyType == own->m_keyType) target = linked;
  }
  if (track->m_type == SEQTRACK_REAL || track->m_type == SEQTRACK_COLOUR) {
    static_cast<CSequenceParameterTrack*>(track)->m_interpolation = c.S32();
  }
  const uint32_t count = ReadCount(c, 20);
  const uint32_t keySize = KeyRecordSize(track->m_type);
  for (uint32_t i = 0; i < count && c.Ok(); ++i) {
    const float time = c.F32();
    const float length = c.F32();
    const bool stretch = c.U32() != 0;
    const bool disabled = c.U32() != 0;
    const uint32_t channels = ReadCount(c, keySize);
    KeyChannelMap* map = NewChannelMap(channels);
    for (uint32_t j = 0; j < channels && c.Ok(); ++j) {
      CTrackKeyBase* key = ReadKey(c, track->m_type, own->m_keyType);
      map->Insert(key->m_channel, key);
    }
    target->AddKeyframe(time, length, stretch, disabled, map);
  }
}
}  // namespace

CSequenceBaseTrack* Sequence_LoadTrack(GameFileCursor& c, int depth) {
  const GameFileReader& file = c.File();
  const char* typeName = c.Text();
  const char* name = c.Text();
  const int32_t subType = c.S32();
  const int32_t traits = c.S32();
  const bool applyOnce = c.U32() != 0;
  const int32_t g = c.S32(), curves = c.S32(), subs = c.S32();
  if (!c.Ok()) return nullptr;
  const SequenceTrackType type = SequenceTrack_TypeFromName(typeName);
  // An unknown kind of track cannot be read past: its keyframe layout is unknown. A
  // tree deeper than any a game builds is a damaged file, not a stack to exhaust.
  if (type == SEQTRACK_NONE || depth >= SEQUENCE_MAX_DEPTH) {
    c.Fail();
    return nullptr;
  }
  CSequenceBaseTrack* track = SequenceTrack_Create(type);
  track->m_name = CopyText(name);
  track->m_subType = subType;
  track->m_traits = traits;
  track->m_applyOnce = applyOnce;
  const uint32_t tags = CountOf(c, g, 4);
  for (uint32_t i = 0; i < tags && c.Ok(); ++i) {
    const int32_t kind = c.S32();
    if (kind == TRACKTAG_LINK) {
      track->SetTag(new TagLink(c.S32()));
    } else if (kind == TRACKTAG_INVISIBLE || kind == TRACKTAG_DISABLE) {
      track->SetTag(new TrackTag(kind));
    }
  }
  if (tags > 0) track->m_hasTagMap = true;
  const uint32_t owned = CountOf(c, curves, 4);
  for (uint32_t i = 0; i < owned && c.Ok(); ++i) {
    const uint32_t at = c.U32();
    const char* curveType = nullptr;
    if (at == 0 || !file.Text(at, &curveType) || !curveType || std::strcmp(curveType, "KWAnimCurve") != 0) continue;
    if (CAnimCurve* curve = AnimCurve_LoadEmbedded(c, true)) track->AddOwnedCurve(curve);
  }
  const uint32_t subCount = CountOf(c, subs, 32);
  for (uint32_t i = 0; i < subCount && c.Ok(); ++i) {
    if (CSequenceBaseTrack* sub = Sequence_LoadTrack(c, depth + 1)) track->AppendSubTrack(sub);
  }
  if (c.Ok() && (type < SEQTRACK_CLIPMASK || type > SEQTRACK_GROUP)) ReadKeyframes(c, track);
  if (!c.Ok()) return nullptr;
  return track;
}

bool Sequence_LoadTracks(CSequence* seq, const GameFileReader& file, uint32_t record) {
  if (!seq || !file.Base() || record == 0) return true;
  GameFileCursor c(file, record, file.Size());
  const char* name = c.Text();
  seq->m_loopmode = c.S32();
  seq->m_playbackSpeed = c.F32();
  seq->m_playbackSpeedType = c.S32();
  seq->m_length = c.F32();
  seq->m_xorigin = (float)c.S32();
  seq->m_yorigin = (float)c.S32();
  seq->m_volume = c.F32();
  if (!c.Ok()) return false;
  MemFree(seq->m_name);
  seq->m_name = CopyText(name);
  ReadEventKeyframes(c, seq, false);
  const uint32_t tracks = ReadCount(c, 32);
  for (uint32_t i = 0; i < tracks && c.Ok(); ++i) {
    if (CSequenceBaseTrack* t = Sequence_LoadTrack(c, 0)) seq->AppendTrack(t);
  }
  const uint32_t handlers = ReadCount(c, 8);
  for (uint32_t i = 0; i < handlers && c.Ok(); ++i) {
    const int32_t slot = c.S32();
    const char* function = c.Text();
    if (!function || !function[0] || slot < 0 || slot >= SEQUENCE_EVENT_SLOTS) continue;
    int index = -1;
    Function_ResolveName(function, &index);
    if (index != -1) seq->m_eventFunctions[slot] = index;
  }
  ReadEventKeyframes(c, seq, true);
  return c.Ok();
}

bool Sequence_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  c.U32();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the sequence list holds fewer offsets than its count");
  // Rooms and keys name sequences by entry number, which only an empty table keeps.
  if (g_Sequences.sequenceCount > 0) return GameFile_Damaged("a second sequence chunk");
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    CSequence* seq = CSequenceManager::CreateSequence();
    seq->m_fromGameData = true;
    if (!Sequence_LoadTracks(seq, *chunk.file, offset)) return GameFile_Damaged("sequence %u is damaged", i);
  }
  return true;
}

bool Sequence_Prepare() {
  for (int32_t i = 0; i < g_Sequences.sequenceCapacity; ++i) {
    CSequence* seq = g_Sequences.sequences[i];
    if (!seq) continue;
    for (int slot = 0; slot < SEQUENCE_EVENT_SLOTS; ++slot) {
      const int32_t f = seq->m_eventFunctions[slot];
      if (f == -1) continue;
      RValueHolder method;
      Method_ForNumber(method.get(), f, nullptr, nullptr);
      if (RValue_Kind(method.get()) == VALUE_OBJECT && method.get()->pObj) {
        seq->SetMemberObject(g_SequenceEventNames[slot], method.get()->pObj, PROP_DEFAULT);
      }
    }
    CKeyFrameStore* moments = seq->m_pMoments;
    for (int32_t k = 0; k < moments->m_count; ++k) {
      CTrackKeyBase* first = Keyframe_GetFirstChannelData(moments->m_keyframes[k]);
      if (!first || first->m_keyType != SEQKEY_MOMENT) continue;
      CMomentEventKey* key = static_cast<CMomentEventKey*>(first);
      if (!key->m_eventName) continue;
      int index = -1;
      Function_ResolveName(key->m_eventName, &index);
      if (index != -1) {
        key->SetMemberReal("event", -1.0, PROP_DEFAULT);
        RValueHolder method;
        Method_ForNumber(method.get(), index, nullptr, nullptr);
        if (RValue_Kind(method.get()) == VALUE_OBJECT && method.get()->pObj) {
          key->SetMemberObject("event", method.get()->pObj, PROP_DEFAULT);
        }
      }
      MemFree(key->m_eventName);
      key->m_eventName = nullptr;
    }
  }
  return true;
}

void Sequence_RegisterChunkReaders() {
  Chunk_RegisterReader("ACRV", AnimCurve_LoadChunk);
  Chunk_RegisterReader("SEQN", Sequence_Load);
}
