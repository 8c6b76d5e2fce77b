// The script face of the sequence family: the named properties of sequences, tracks,
// keyframe stores, keyframes, keys, sequence instances and evaluation nodes, each a
// native getter and setter on its class's prototype. Every check of an array write
// runs before the first change, so an object is never left half changed.
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Async.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Eval.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Platform/MemoryManager.h"

namespace {
int64_t IndexOf(const RValue* v) { return RValue_AsInt64(v); }
bool Whole(const RValue* index) { return IndexOf(index) == (int64_t)ARRAY_INDEX_NO_INDEX; }
bool RefuseIndex(const RValue* index) {
  if (Whole(index)) return false;
  ReportRuntimeError("trying to index a property which is not an array");
  return true;
}
template <typename T>
T* As(QXObjectBase* obj, int kind) {
  return obj && obj->m_kind == kind ? static_cast<T*>(obj) : nullptr;
}
float Real(const RValue* v) { return (float)(RValue_Kind(v) == VALUE_REAL ? v->val : RValue_AsReal(v)); }
void ReplaceText(char** text, const RValue* value) {
  const char* t = QXGetArgString(value, 0);
  char* copy = MemoryManager_StrDup(t ? t : "");
  MemFree(*text);
  *text = copy;
}
void SetObjectOrMinusOne(RValue* out, QXObjectBase* obj) {
  if (obj) {
    RValue_SetObject(out, obj);
  } else {
    RValue_SetReal(out, -1);
  }
}
void ObjectList(RValue* out, const RValue* index, QXObjectBase* const* list, int32_t count) {
  if (Whole(index)) {
    MakeArrayOfObjects(out, list, count);
    return;
  }
  const int64_t i = IndexOf(index);
  if (i < 0 || i >= count) {
    ReportRuntimeError("trying to access index %d from an array with %d elements", (int)i, (int)count);
    return;
  }
  SetObjectOrMinusOne(out, list[i]);
}
// A list walked from its last member through the previous links.
template <typename T, typename Prev>
int32_t Collect(T* last, Prev prev, T*** out) {
  int32_t n = 0, cap = 0;
  T** list = nullptr;
  for (T* t = last; t && n < (1 << 20); t = prev(t)) {
    if (n == cap) {
      cap = cap ? cap * 2 : 8;
      list = (T**)MemRealloc_CodeMain(list, sizeof(T*) * (size_t)cap);
    }
    list[n++] = t;
  }
  *out = list;
  return n;
}
void TrackList(RValue* out, const RValue* index, CSequenceBaseTrack* last) {
  CSequenceBaseTrack** list = nullptr;
  const int32_t n = Collect(last, [](CSequenceBaseTrack* t) { return t->m_pPrev; }, &list);
  ObjectList(out, index, (QXObjectBase* const*)list, n);
  MemFree(list);
}
void NodeList(RValue* out, const RValue* index, TrackEvalNode* first) {
  TrackEvalNode** list = nullptr;
  int32_t n = 0, cap = 0;
  for (TrackEvalNode* t = first; t && n < (1 << 20); t = t->m_pNext) {
    if (n == cap) {
      cap = cap ? cap * 2 : 8;
      list = (TrackEvalNode**)MemRealloc_CodeMain(list, sizeof(TrackEvalNode*) * (size_t)cap);
    }
    list[n++] = t;
  }
  ObjectList(out, index, (QXObjectBase* const*)list, n);
  MemFree(list);
}

// The array behind a list write, each element an object of the kind: null (an error
// raised, or a value to ignore) otherwise.
RefDynamicArrayOfRValue* CheckedArray(const RValue* value, const RValue* index, const char* property, int kind,
                                      const char* entryError) {
  if (!Whole(index)) {
    ReportRuntimeError("Can't currently set an individual element of the %s property", property);
    return nullptr;
  }
  if (RValue_Kind(value) != VALUE_ARRAY || !value->ptr) return nullptr;
  RefDynamicArrayOfRValue* a = (RefDynamicArrayOfRValue*)value->ptr;
  if (a->m_length > 0 && !a->m_pElements) {
    ReportRuntimeError("Invalid array passed to %s property", property);
    return nullptr;
  }
  for (int32_t i = 0; i < a->m_length; ++i) {
    const RValue* e = &a->m_pElements[i];
    if (RValue_Kind(e) != VALUE_OBJECT || !e->pObj || e->pObj->m_kind != kind) {
      ReportRuntimeError(entryError, (int)i);
      return nullptr;
    }
  }
  return a;
}

// --- keyframe arrays ---------------------------------------------------------------------------------

void WriteKeyframes(CKeyFrameStore* store, const RValue* value, const RValue* index) {
  RefDynamicArrayOfRValue* a =
      CheckedArray(value, index, "keyframes", OBJECT_KIND_KEYFRAME,
                   "Invalid value found in keyframe array passed to keyframes property");
  if (!a) return;
  const int32_t n = a->m_length;
  if (store->m_capacity < n) {
    int32_t cap = 1;
    while (cap < n) cap <<= 1;
    store->m_keyframes = (Keyframe**)MemRealloc_CodeMain(store->m_keyframes, sizeof(Keyframe*) * (size_t)cap);
    store->m_capacity = cap;
  }
  // Playback looks keyframes up by binary search: they are kept in time order (a
  // stable sort), and of keyframes at the same time only the first stays.
  int32_t count = 0;
  for (int32_t i = 0; i < n; ++i) {
    Keyframe* k = static_cast<Keyframe*>(a->m_pElements[i].pObj);
    int32_t p = count;
    while (p > 0 && store->m_keyframes[p - 1]->m_frame > k->m_frame) --p;
    if (p > 0 && store->m_keyframes[p - 1]->m_frame == k->m_frame) continue;
    std::memmove(store->m_keyframes + p + 1, store->m_keyframes + p, sizeof(Keyframe*) * (size_t)(count - p));
    store->m_keyframes[p] = k;
    ++count;
    GC_WriteBarrier(store, k);
  }
  store->m_count = count;
  store->MarkChanged();
}

void GetStoreKeyframes(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CKeyFrameStore* s = As<CKeyFrameStore>(target, OBJECT_KIND_KEYFRAMESTORE);
  if (s) ObjectList(out, &args[0], (QXObjectBase* const*)s->m_keyframes, s->m_count);
}
void SetStoreKeyframes(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  if (CKeyFrameStore* s = As<CKeyFrameStore>(target, OBJECT_KIND_KEYFRAMESTORE)) WriteKeyframes(s, &args[0], &args[1]);
}

// --- sequences -------------------------------------------------------------------------------------

CSequence* Seq(QXObjectBase* t) { return As<CSequence>(t, OBJECT_KIND_SEQUENCE); }

#define SEQ_GET(name, expr)                                                          \
  void name(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {  \
    CSequence* s = Seq(target);                                                      \
    if (!s || RefuseIndex(&args[0])) return;                                         \
    expr;                                                                            \
  }
#define SEQ_SET(name, expr)                                                          \
  void name(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {      \
    CSequence* s = Seq(target);                                                      \
    if (!s || RefuseIndex(&args[1])) return;                                         \
    const RValue* v = &args[0];                                                      \
    (void)v;                                                                         \
    expr;                                                                            \
  }

SEQ_GET(GetSeqName, RValue_SetStringCopy(out, s->m_name ? s->m_name : ""))
SEQ_SET(SetSeqName, ReplaceText(&s->m_name, v))
SEQ_GET(GetSeqLoopmode, RValue_SetReal(out, s->m_loopmode))
SEQ_SET(SetSeqLoopmode, {
  const int32_t m = RValue_AsInt32(v);
  if (m >= 0 && m <= 2) {
    s->m_loopmode = m;
  } else {
    Console_DebugPrintf("Trying to set loopmode property of sequence to out-of-bounds value %f\n", RValue_AsReal(v));
  }
})
SEQ_GET(GetSeqSpeed, RValue_SetReal(out, s->m_playbackSpeed))
SEQ_SET(SetSeqSpeed, s->m_playbackSpeed = Real(v))
SEQ_GET(GetSeqSpeedType, RValue_SetReal(out, s->m_playbackSpeedType))
SEQ_SET(SetSeqSpeedType, {
  const int32_t m = RValue_AsInt32(v);
  if (m == 0 || m == 1) {
    s->m_playbackSpeedType = m;
  } else {
    Console_DebugPrintf("Trying to set playbackSpeedType property of sequence to out-of-bounds value %f\n",
                        RValue_AsReal(v));
  }
})
SEQ_GET(GetSeqLength, RValue_SetReal(out, s->m_length))
SEQ_SET(SetSeqLength, s->m_length = Real(v) < 0 ? 0 : Real(v))
SEQ_GET(GetSeqXOrigin, RValue_SetReal(out, s->m_xorigin))
SEQ_SET(SetSeqXOrigin, s->m_xorigin = Real(v))
SEQ_GET(GetSeqYOrigin, RValue_SetReal(out, s->m_yorigin))
SEQ_SET(SetSeqYOrigin, s->m_yorigin = Real(v))
SEQ_GET(GetSeqVolume, RValue_SetReal(out, s->m_volume))
SEQ_SET(SetSeqVolume, s->m_volume = Real(v) > 0 ? Real(v) : 0)

void GetEventKeyframes(CKeyFrameStore* store, RValue* out, const RValue* index) {
  if (RefuseIndex(index)) return;
  if (!store) {
    RValue_SetReal(out, -1);
    return;
  }
  MakeArrayOfObjects(out, (QXObjectBase* const*)store->m_keyframes, store->m_count);
}
void SetEventKeyframes(CKeyFrameStore* store, const RValue* v, const RValue* index) {
  if (!store) {
    if (Whole(index)) ReportRuntimeError("Sequence data is corrupted");
    return;
  }
  WriteKeyframes(store, v, index);
}
void GetSeqMessages(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  if (CSequence* s = Seq(t)) GetEventKeyframes(s->m_pMessageEvents, out, &args[0]);
}
void SetSeqMessages(QXObjectBase* t, QXObjectBase*, RValue*, int, RValue* args) {
  if (CSequence* s = Seq(t)) SetEventKeyframes(s->m_pMessageEvents, &args[0], &args[1]);
}
void GetSeqMoments(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  if (CSequence* s = Seq(t)) GetEventKeyframes(s->m_pMoments, out, &args[0]);
}
void SetSeqMoments(QXObjectBase* t, QXObjectBase*, RValue*, int, RValue* args) {
  if (CSequence* s = Seq(t)) SetEventKeyframes(s->m_pMoments, &args[0], &args[1]);
}

void GetSeqTracks(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  if (CSequence* s = Seq(t)) TrackList(out, &args[0], s->m_pLastTrack);
}

// The tracks of a list write, each once (a track named twice would link to itself).
int32_t DistinctTracks(RefDynamicArrayOfRValue* a, CSequenceBaseTrack** out) {
  int32_t n = 0;
  for (int32_t i = 0; i < a->m_length; ++i) {
    auto* t = static_cast<CSequenceBaseTrack*>(a->m_pElements[i].pObj);
    bool seen = false;
    for (int32_t j = 0; j < n && !seen; ++j) seen = out[j] == t;
    if (!seen) out[n++] = t;
  }
  return n;
}

void SetSeqTracks(QXObjectBase* t, QXObjectBase*, RValue*, int, RValue* args) {
  CSequence* s = Seq(t);
  if (!s) return;
  RefDynamicArrayOfRValue* a = CheckedArray(&args[0], &args[1], "tracks", OBJECT_KIND_SEQUENCETRACK,
                                            "Entry %d in array passed to tracks property is not a track");
  if (!a) return;
  CSequenceBaseTrack** list = (CSequenceBaseTrack**)MemAlloc_CodeMain(sizeof(void*) * (size_t)(a->m_length + 1));
  const int32_t n = DistinctTracks(a, list);
  s->m_pFirstTrack = s->m_pLastTrack = nullptr;
  for (int32_t i = 0; i < n; ++i) s->AppendTrack(list[i]);
  MemFree(list);
}

const ObjectPropertyEntry kSequenceProps[] = {
    {"name", GetSeqName, SetSeqName},
    {"loopmode", GetSeqLoopmode, SetSeqLoopmode},
    {"playbackSpeed", GetSeqSpeed, SetSeqSpeed},
    {"playbackSpeedType", GetSeqSpeedType, SetSeqSpeedType},
    {"length", GetSeqLength, SetSeqLength},
    {"xorigin", GetSeqXOrigin, SetSeqXOrigin},
    {"yorigin", GetSeqYOrigin, SetSeqYOrigin},
    {"volume", GetSeqVolume, SetSeqVolume},
    {"messageEventKeyframes", GetSeqMessages, SetSeqMessages},
    {"momentKeyframes", GetSeqMoments, SetSeqMoments},
    {"tracks", GetSeqTracks, SetSeqTracks},
};

// --- tracks ----------------------------------------------------------------------------------------

CSequenceBaseTrack* Track(QXObjectBase* t) { return As<CSequenceBaseTrack>(t, OBJECT_KIND_SEQUENCETRACK); }

#define TRACK_GET(name, expr)                                                        \
  void name(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {  \
    CSequenceBaseTrack* t = Track(target);                                           \
    if (!t || RefuseIndex(&args[0])) return;                                         \
    expr;                                                                            \
  }
#define TRACK_SET(name, expr)                                                        \
  void name(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {      \
    CSequenceBaseTrack* t = Track(target);                                           \
    if (!t || RefuseIndex(&args[1])) return;                                         \
    const RValue* v = &args[0];                                                      \
    expr;                                                                            \
  }

void TagWrite(CSequenceBaseTrack* t, int kind, bool value) {
  const bool current = !t->m_tags[kind];
  if (value == current) return;
  t->m_hasTagMap = true;
  if (value) {
    delete t->m_tags[kind];
    t->m_tags[kind] = nullptr;
  } else {
    t->SetTag(new TrackTag(kind));
  }
}

TRACK_GET(GetTrackType, RValue_SetReal(out, t->m_type))
TRACK_GET(GetTrackName, RValue_SetStringCopy(out, t->m_name ? t->m_name : ""))
TRACK_SET(SetTrackName, {
  ReplaceText(&t->m_name, v);
  SequenceTrack_SetSubTypeFromName(t);
})
TRACK_GET(GetTrackSubType, RValue_SetReal(out, t->m_subType))
TRACK_GET(GetTrackTraits, RValue_SetInt32(out, t->m_traits))
TRACK_SET(SetTrackTraits, t->m_traits = RValue_AsInt32(v))
TRACK_GET(GetTrackVisible, RValue_SetReal(out, t->IsVisible() ? 1 : 0))
TRACK_SET(SetTrackVisible, TagWrite(t, TRACKTAG_INVISIBLE, RValue_AsBool(v)))
TRACK_GET(GetTrackEnabled, RValue_SetReal(out, t->IsEnabled() ? 1 : 0))
TRACK_SET(SetTrackEnabled, TagWrite(t, TRACKTAG_DISABLE, RValue_AsBool(v)))
TRACK_GET(GetTrackLinked, RValue_SetReal(out, t->GetLinkedTrack() ? 1 : 0))
TRACK_GET(GetTrackLinkedTrack, SetObjectOrMinusOne(out, t->GetLinkedTrack()))
TRACK_GET(GetTrackInterpolation,
          RValue_SetReal(out, t->m_type == SEQTRACK_REAL || t->m_type == SEQTRACK_COLOUR
                                  ? static_cast<CSequenceParameterTrack*>(t)->m_interpolation
                                  : 0))
TRACK_SET(SetTrackInterpolation, {
  if (t->m_type != SEQTRACK_REAL && t->m_type != SEQTRACK_COLOUR) return;
  const int32_t m = RValue_AsInt32(v);
  if (m == 0 || m == 1) {
    static_cast<CSequenceParameterTrack*>(t)->m_interpolation = m;
  } else {
    Console_DebugPrintf("Trying to set interpolation property of track to out-of-bounds value %f\n", RValue_AsReal(v));
  }
})
TRACK_GET(GetTrackMask, SetObjectOrMinusOne(out, t->m_pMaskTrack))
TRACK_GET(GetTrackSubject, SetObjectOrMinusOne(out, t->m_pSubjectTrack))
TRACK_SET(SetTrackMask, {
  CSequenceBaseTrack* m = RValue_Kind(v) == VALUE_OBJECT ? Track(v->pObj) : nullptr;
  if (!m || m->m_type != SEQTRACK_CLIPMASK_MASK) {
    ReportRuntimeError("Attempting to set mask track to an invalid value");
    return;
  }
  t->m_pMaskTrack = m;
  GC_WriteBarrier(t, m);
})
TRACK_SET(SetTrackSubject, {
  CSequenceBaseTrack* m = RValue_Kind(v) == VALUE_OBJECT ? Track(v->pObj) : nullptr;
  if (!m || m->m_type != SEQTRACK_CLIPMASK_SUBJECT) {
    ReportRuntimeError("Attempting to set subject track to an invalid value");
    return;
  }
  t->m_pSubjectTrack = m;
  GC_WriteBarrier(t, m);
})

void GetTrackTracks(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  if (CSequenceBaseTrack* t = Track(target)) TrackList(out, &args[0], t->m_pLastSub);
}
void SetTrackTracks(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CSequenceBaseTrack* t = Track(target);
  if (!t) return;
  RefDynamicArrayOfRValue* a = CheckedArray(&args[0], &args[1], "tracks", OBJECT_KIND_SEQUENCETRACK,
                                            "Entry %d in array passed to tracks property is not a track");
  if (!a) return;
  CSequenceBaseTrack** list = (CSequenceBaseTrack**)MemAlloc_CodeMain(sizeof(void*) * (size_t)(a->m_length + 1));
  const int32_t n = DistinctTracks(a, list);
  for (CSequenceBaseTrack* s = t->m_pLastSub; s; s = s->m_pPrev) {
    if (s->m_pParent == t) s->m_pParent = nullptr;
  }
  t->m_pFirstSub = t->m_pLastSub = nullptr;
  // A track that would become its own ancestor (or nest too deep) is left out.
  for (int32_t i = n - 1; i >= 0; --i) {
    CSequenceBaseTrack* s = list[i];
    if (s->m_pParent && s->m_pParent != t) s->m_pParent = nullptr;
    t->AppendSubTrack(s);
  }
  MemFree(list);
}
void GetTrackKeyframes(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CSequenceBaseTrack* t = Track(target);
  if (!t) return;
  CKeyFrameStore* s = t->GetKeyframeStore();
  if (!s) {
    if (!RefuseIndex(&args[0])) RValue_SetReal(out, -1);
    return;
  }
  ObjectList(out, &args[0], (QXObjectBase* const*)s->m_keyframes, s->m_count);
}
void SetTrackKeyframes(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CSequenceBaseTrack* t = Track(target);
  if (!t) return;
  CKeyFrameStore* s = t->GetKeyframeStore();
  if (!s) {
    if (Whole(&args[1])) ReportRuntimeError("Track data is corrupted");
    return;
  }
  WriteKeyframes(s, &args[0], &args[1]);
}

#define TRACK_PROPS                                                                                     \
  {"type", GetTrackType, nullptr}, {"name", GetTrackName, SetTrackName}, {"subType", GetTrackSubType, nullptr}, \
      {"traits", GetTrackTraits, SetTrackTraits}, {"tracks", GetTrackTracks, SetTrackTracks},                 \
      {"visible", GetTrackVisible, SetTrackVisible}, {"enabled", GetTrackEnabled, SetTrackEnabled},            \
      {"linked", GetTrackLinked, nullptr}, {"linkedTrack", GetTrackLinkedTrack, nullptr},                      \
      {"keyframes", GetTrackKeyframes, SetTrackKeyframes}
const ObjectPropertyEntry kTrackProps[] = {TRACK_PROPS};
const ObjectPropertyEntry kParamTrackProps[] = {TRACK_PROPS,
                                                {"interpolation", GetTrackInterpolation, SetTrackInterpolation}};
const ObjectPropertyEntry kClipMaskProps[] = {TRACK_PROPS,
                                              {"mask", GetTrackMask, SetTrackMask},
                                              {"subject", GetTrackSubject, SetTrackSubject}};

// --- keyframes -------------------------------------------------------------------------------------

Keyframe* Kf(QXObjectBase* t) { return As<Keyframe>(t, OBJECT_KIND_KEYFRAME); }
#define KF_GET(name, expr)                                                           \
  void name(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {  \
    Keyframe* k = Kf(target);                                                        \
    if (!k || RefuseIndex(&args[0])) return;                                         \
    expr;                                                                            \
  }
#define KF_SET(name, expr)                                                           \
  void name(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {      \
    Keyframe* k = Kf(target);                                                        \
    if (!k || RefuseIndex(&args[1])) return;                                         \
    const RValue* v = &args[0];                                                      \
    expr;                                                                            \
  }
KF_GET(GetKfFrame, RValue_SetReal(out, k->m_frame))
KF_SET(SetKfFrame, k->m_frame = Real(v))
KF_GET(GetKfLength, RValue_SetReal(out, k->m_length))
KF_SET(SetKfLength, k->m_length = Real(v))
KF_GET(GetKfStretch, RValue_SetReal(out, k->m_stretch ? 1 : 0))
KF_SET(SetKfStretch, k->m_stretch = RValue_AsBool(v))
KF_GET(GetKfDisabled, RValue_SetReal(out, k->m_disabled ? 1 : 0))
KF_SET(SetKfDisabled, k->m_disabled = RValue_AsBool(v))

void GetKfChannels(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  Keyframe* k = Kf(target);
  if (!k) return;
  CTrackKeyBase** keys = nullptr;
  int32_t n = 0;
  if (k->m_channels) {
    keys = (CTrackKeyBase**)MemAlloc_CodeMain(sizeof(void*) * (size_t)(k->m_channels->Count() + 1));
    k->m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) { keys[n++] = key; });
  }
  if (Whole(&args[0])) {
    for (int32_t i = 0; i < n; ++i) {
      for (int32_t j = 0; j + 1 < n - i; ++j) {
        if (keys[j + 1]->m_channel < keys[j]->m_channel) std::swap(keys[j], keys[j + 1]);
      }
    }
  }
  ObjectList(out, &args[0], (QXObjectBase* const*)keys, n);
  MemFree(keys);
}
void SetKfChannels(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  Keyframe* k = Kf(target);
  if (!k) return;
  RefDynamicArrayOfRValue* a = CheckedArray(&args[0], &args[1], "channels", OBJECT_KIND_TRACKKEY,
                                            "Entry %d in array passed to channels property is not an keyframe channel");
  if (!a) return;
  if (!k->m_channels) k->m_channels = new KeyChannelMap(1);
  k->m_channels->Reset(k->m_channels->Capacity());
  for (int32_t i = 0; i < a->m_length; ++i) {
    auto* key = static_cast<CTrackKeyBase*>(a->m_pElements[i].pObj);
    k->m_channels->Insert(key->m_channel, key);
    GC_WriteBarrier(k, key);
  }
  k->MarkChanged();
}

const ObjectPropertyEntry kKeyframeProps[] = {{"frame", GetKfFrame, SetKfFrame},
                                              {"length", GetKfLength, SetKfLength},
                                              {"stretch", GetKfStretch, SetKfStretch},
                                              {"disabled", GetKfDisabled, SetKfDisabled},
                                              {"channels", GetKfChannels, SetKfChannels}};

// --- keys ------------------------------------------------------------------------------------------

CTrackKeyBase* Key(QXObjectBase* t) { return As<CTrackKeyBase>(t, OBJECT_KIND_TRACKKEY); }
template <typename T>
T* KeyOf(QXObjectBase* t, SequenceKeyType type) {
  CTrackKeyBase* k = Key(t);
  return k && k->m_keyType == type ? static_cast<T*>(k) : nullptr;
}
#define KEY_GET(name, T, type, expr)                                                 \
  void name(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {  \
    T* k = KeyOf<T>(target, type);                                                   \
    if (!k || RefuseIndex(&args[0])) return;                                         \
    expr;                                                                            \
  }
#define KEY_SET(name, T, type, expr)                                                 \
  void name(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {      \
    T* k = KeyOf<T>(target, type);                                                   \
    if (!k || RefuseIndex(&args[1])) return;                                         \
    const RValue* v = &args[0];                                                      \
    expr;                                                                            \
  }

void GetKeyChannel(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CTrackKeyBase* k = Key(target);
  if (k && !RefuseIndex(&args[0])) RValue_SetReal(out, k->m_channel);
}
void SetKeyChannel(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CTrackKeyBase* k = Key(target);
  if (k && !RefuseIndex(&args[1])) k->m_channel = RValue_AsInt32(&args[0]);
}
// The one number of an index key (sprite, object, particle system, image index).
void GetKeyIndex(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CTrackKeyBase* k = Key(target);
  if (!k || RefuseIndex(&args[0])) return;
  RValue_SetReal(out, static_cast<CIndexTrackKey*>(k)->m_index);
}
void SetKeyIndex(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CTrackKeyBase* k = Key(target);
  if (!k || RefuseIndex(&args[1])) return;
  static_cast<CIndexTrackKey*>(k)->m_index = RValue_AsInt32(&args[0]);
  k->MarkChanged();
}
KEY_GET(GetAudioSound, CAudioTrackKey, SEQKEY_AUDIO, RValue_SetReal(out, k->m_soundIndex))
KEY_SET(SetAudioSound, CAudioTrackKey, SEQKEY_AUDIO, k->m_soundIndex = RValue_AsInt32(v))
KEY_GET(GetAudioEmitter, CAudioTrackKey, SEQKEY_AUDIO, RValue_SetReal(out, k->m_emitterIndex))
KEY_SET(SetAudioEmitter, CAudioTrackKey, SEQKEY_AUDIO, k->m_emitterIndex = RValue_AsInt32(v))
KEY_GET(GetAudioMode, CAudioTrackKey, SEQKEY_AUDIO, RValue_SetReal(out, k->m_playbackMode))
KEY_SET(SetAudioMode, CAudioTrackKey, SEQKEY_AUDIO, k->m_playbackMode = RValue_AsInt32(v))
KEY_GET(GetBoolValue, CBoolTrackKey, SEQKEY_BOOL, RValue_SetReal(out, k->m_value ? 1 : 0))
KEY_SET(SetBoolValue, CBoolTrackKey, SEQKEY_BOOL, k->m_value = RValue_AsBool(v))
KEY_GET(GetStringValue, CStringTrackKey, SEQKEY_STRING, RValue_SetStringCopy(out, k->m_value ? k->m_value : ""))
KEY_SET(SetStringValue, CStringTrackKey, SEQKEY_STRING, ReplaceText(&k->m_value, v))

void ClearCurve(CCurveTrackKey* k) {
  k->m_curveIndex = -1;
  k->m_curveEmbedded = 0;
  k->m_pEmbeddedCurve = nullptr;
}
KEY_GET(GetRealValue, CRealTrackKey, SEQKEY_REAL, RValue_SetReal(out, k->m_value))
KEY_SET(SetRealValue, CRealTrackKey, SEQKEY_REAL, {
  k->m_value = Real(v);
  ClearCurve(k);
  k->MarkChanged();
})

void GetKeyCurve(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CTrackKeyBase* b = Key(target);
  if (!b || (b->m_keyType != SEQKEY_REAL && b->m_keyType != SEQKEY_COLOUR) || RefuseIndex(&args[0])) return;
  SetObjectOrMinusOne(out, static_cast<CCurveTrackKey*>(b)->Curve());
}
void SetKeyCurve(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CTrackKeyBase* b = Key(target);
  if (!b || (b->m_keyType != SEQKEY_REAL && b->m_keyType != SEQKEY_COLOUR) || RefuseIndex(&args[1])) return;
  auto* k = static_cast<CCurveTrackKey*>(b);
  const RValue* v = &args[0];
  CAnimCurve* curve = nullptr;
  if (RValue_Kind(v) == VALUE_OBJECT && v->pObj && v->pObj->m_kind == OBJECT_KIND_ANIMCURVE) {
    curve = static_cast<CAnimCurve*>(v->pObj);
    if (curve->m_index == -1) {
      k->m_pEmbeddedCurve = curve;
      k->m_curveEmbedded = 1;
      k->m_curveIndex = -1;
    } else {
      k->m_pEmbeddedCurve = nullptr;
      k->m_curveEmbedded = 0;
      k->m_curveIndex = curve->m_index;
    }
  } else {
    const int32_t index = RValue_AsInt32(v);
    curve = CAnimCurveManager::GetCurve(index);
    if (!curve) {
      ReportRuntimeError("Invalid curve passed to curve property of keyframe channel");
      return;
    }
    k->m_pEmbeddedCurve = nullptr;
    k->m_curveEmbedded = 0;
    k->m_curveIndex = index;
  }
  GC_WriteBarrier(k, curve);
  k->MarkChanged();
}

void GetColour(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CColorTrackKey* k = KeyOf<CColorTrackKey>(target, SEQKEY_COLOUR);
  if (!k) return;
  const uint32_t c = (uint32_t)k->m_colour;
  const double parts[4] = {(double)(c >> 24) / 255.0, (double)(c & 0xFF) / 255.0, (double)((c >> 8) & 0xFF) / 255.0,
                           (double)((c >> 16) & 0xFF) / 255.0};
  if (Whole(&args[0])) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    RValue_SetArray(out, a);
    RefArray_SetLength(a, 4);
    for (int i = 0; i < 4; ++i) RValue_SetReal(RefArray_Element(a, i), parts[i]);
    return;
  }
  const int64_t i = IndexOf(&args[0]);
  if (i < 0 || i > 3) {
    ReportRuntimeError("trying to access index %d from an array with 4 elements", (int)i);
    return;
  }
  RValue_SetReal(out, parts[i]);
}
void SetColour(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CColorTrackKey* k = KeyOf<CColorTrackKey>(target, SEQKEY_COLOUR);
  if (!k || RefuseIndex(&args[1])) return;
  const RValue* v = &args[0];
  if (RValue_Kind(v) == VALUE_ARRAY) {
    RefDynamicArrayOfRValue* a = (RefDynamicArrayOfRValue*)v->ptr;
    if (!a || a->m_length != 4 || !a->m_pElements) {
      ReportRuntimeError("Invalid array passed to color property");
      return;
    }
    uint32_t c = 0;
    const int shifts[4] = {24, 0, 8, 16};
    for (int i = 0; i < 4; ++i) c |= ((uint32_t)(int32_t)(RValue_AsReal(&a->m_pElements[i]) * 255.0) & 0xFF) << shifts[i];
    k->m_colour = (int32_t)c;
  } else {
    k->m_colour = RValue_AsInt32(v);
  }
  ClearCurve(k);
  k->MarkChanged();
}

void GetSeqKeySequence(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CIndexTrackKey* k = KeyOf<CIndexTrackKey>(target, SEQKEY_SEQUENCE);
  if (k && !RefuseIndex(&args[0])) SetObjectOrMinusOne(out, CSequenceManager::GetSequence(k->m_index));
}
void SetSeqKeySequence(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CIndexTrackKey* k = KeyOf<CIndexTrackKey>(target, SEQKEY_SEQUENCE);
  if (!k || RefuseIndex(&args[1])) return;
  const RValue* v = &args[0];
  CSequence* s = RValue_Kind(v) == VALUE_OBJECT ? Seq(v->pObj) : CSequenceManager::GetSequence(RValue_AsInt32(v));
  if (!s || s->m_index < 0) {
    ReportRuntimeError("Invalid sequence passed to sequence property of keyframe channel");
    return;
  }
  k->m_index = s->m_index;
  k->MarkChanged();
}

void GetEvents(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  CMessageEventKey* k = KeyOf<CMessageEventKey>(target, SEQKEY_MESSAGE);
  if (!k) return;
  if (Whole(&args[0])) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    RValue_SetArray(out, a);
    RefArray_SetLength(a, k->m_eventCount);
    for (int32_t i = 0; i < k->m_eventCount; ++i) {
      RValue_SetStringCopy(RefArray_Element(a, i), k->m_events[i] ? k->m_events[i] : "");
    }
    return;
  }
  const int64_t i = IndexOf(&args[0]);
  if (i < 0 || i >= k->m_eventCount) {
    ReportRuntimeError("Trying to access entry %d in an array with %d elements", (int)i, (int)k->m_eventCount);
    return;
  }
  RValue_SetStringCopy(out, k->m_events[i] ? k->m_events[i] : "");
}
void SetEvents(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  CMessageEventKey* k = KeyOf<CMessageEventKey>(target, SEQKEY_MESSAGE);
  if (!k) return;
  if (!Whole(&args[1])) {
    ReportRuntimeError("Can't currently set an individual element of the events property");
    return;
  }
  const RValue* v = &args[0];
  if (RValue_Kind(v) != VALUE_ARRAY || !v->ptr) return;
  RefDynamicArrayOfRValue* a = (RefDynamicArrayOfRValue*)v->ptr;
  if (a->m_length > 0 && !a->m_pElements) {
    ReportRuntimeError("Invalid array passed to events property");
    return;
  }
  for (int32_t i = 0; i < a->m_length; ++i) {
    if (RValue_Kind(&a->m_pElements[i]) != VALUE_STRING) {
      ReportRuntimeError("Entry %d in array passed to events property is not a string", (int)i);
      return;
    }
  }
  for (int32_t i = 0; i < k->m_eventCount; ++i) MemFree(k->m_events[i]);
  MemFree(k->m_events);
  k->m_events = a->m_length ? (char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)a->m_length) : nullptr;
  for (int32_t i = 0; i < a->m_length; ++i) k->m_events[i] = MemoryManager_StrDup(QXGetArgString(&a->m_pElements[i], 0));
  k->m_eventCount = a->m_length;
}

KEY_GET(GetText, CTextTrackKey, SEQKEY_TEXT, RValue_SetStringCopy(out, k->m_text ? k->m_text : ""))
KEY_SET(SetText, CTextTrackKey, SEQKEY_TEXT, ReplaceText(&k->m_text, v))
KEY_GET(GetWrap, CTextTrackKey, SEQKEY_TEXT, RValue_SetReal(out, k->m_wrap ? 1 : 0))
KEY_SET(SetWrap, CTextTrackKey, SEQKEY_TEXT, k->m_wrap = RValue_AsBool(v))
KEY_GET(GetAlignH, CTextTrackKey, SEQKEY_TEXT, RValue_SetInt32(out, k->m_alignment & 0xFF))
KEY_SET(SetAlignH, CTextTrackKey, SEQKEY_TEXT,
        k->m_alignment = (int32_t)(((uint32_t)k->m_alignment & ~0xFFu) | ((uint32_t)RValue_AsInt32(v) & 0xFF)))
KEY_GET(GetAlignV, CTextTrackKey, SEQKEY_TEXT, RValue_SetInt32(out, k->m_alignment >> 8))
KEY_SET(SetAlignV, CTextTrackKey, SEQKEY_TEXT,
        k->m_alignment = (int32_t)(((uint32_t)k->m_alignment & 0xFFu) | (((uint32_t)RValue_AsInt32(v) & 0xFF) << 8)))
KEY_GET(GetFont, CTextTrackKey, SEQKEY_TEXT, RValue_SetReal(out, k->m_fontIndex))
KEY_SET(SetFont, CTextTrackKey, SEQKEY_TEXT, k->m_fontIndex = RValue_AsInt32(v))

const ObjectPropertyEntry kBaseKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel}};
const ObjectPropertyEntry kAudioKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                              {"soundIndex", GetAudioSound, SetAudioSound},
                                              {"emitterIndex", GetAudioEmitter, SetAudioEmitter},
                                              {"playbackMode", GetAudioMode, SetAudioMode}};
const ObjectPropertyEntry kBoolKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                             {"value", GetBoolValue, SetBoolValue}};
const ObjectPropertyEntry kColourKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                               {"color", GetColour, SetColour},
                                               {"colour", GetColour, SetColour},
                                               {"curve", GetKeyCurve, SetKeyCurve}};
const ObjectPropertyEntry kGraphicKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                                {"spriteIndex", GetKeyIndex, SetKeyIndex}};
const ObjectPropertyEntry kInstanceKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                                 {"objectIndex", GetKeyIndex, SetKeyIndex}};
const ObjectPropertyEntry kMessageKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                                {"events", GetEvents, SetEvents}};
const ObjectPropertyEntry kParticleKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                                 {"particleSystemIndex", GetKeyIndex, SetKeyIndex}};
const ObjectPropertyEntry kRealKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                             {"value", GetRealValue, SetRealValue},
                                             {"curve", GetKeyCurve, SetKeyCurve}};
const ObjectPropertyEntry kSequenceKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                                 {"sequence", GetSeqKeySequence, SetSeqKeySequence}};
const ObjectPropertyEntry kFramesKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                               {"imageIndex", GetKeyIndex, SetKeyIndex}};
const ObjectPropertyEntry kStringKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel},
                                               {"value", GetStringValue, SetStringValue}};
const ObjectPropertyEntry kTextKeyProps[] = {{"channel", GetKeyChannel, SetKeyChannel}, {"text", GetText, SetText},
                                             {"wrap", GetWrap, SetWrap},           {"alignmentV", GetAlignV, SetAlignV},
                                             {"alignmentH", GetAlignH, SetAlignH}, {"fontIndex", GetFont, SetFont}};

// --- sequence instances ----------------------------------------------------------------------------

CSequenceInstance* Inst(QXObjectBase* t) { return As<CSequenceInstance>(t, OBJECT_KIND_SEQUENCEINSTANCE); }
#define INST_GET(name, expr)                                                         \
  void name(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {  \
    CSequenceInstance* I = Inst(target);                                             \
    if (!I || RefuseIndex(&args[0])) return;                                         \
    expr;                                                                            \
  }
#define INST_SET(name, expr)                                                         \
  void name(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {      \
    CSequenceInstance* I = Inst(target);                                             \
    if (!I || RefuseIndex(&args[1])) return;                                         \
    const RValue* v = &args[0];                                                      \
    expr;                                                                            \
  }

INST_GET(GetInstSequence, {
  if (CSequence* s = CSequenceManager::GetSequence(I->m_sequence)) {
    RValue_SetObject(out, s);
  } else {
    RValue_SetReal(out, I->m_sequence);
  }
})
INST_SET(SetInstSequence, {
  CSequence* s = nullptr;
  if (RValue_Kind(v) == VALUE_OBJECT) {
    if (!v->pObj) {
      Console_DebugPrintf("sequence property - invalid sequence specified\n");
      return;
    }
    if (v->pObj->m_kind != OBJECT_KIND_SEQUENCE) {
      Console_DebugPrintf("sequence property - specified object is not a sequence\n");
      return;
    }
    s = Seq(v->pObj);
  } else {
    s = CSequenceManager::GetSequence(RValue_AsInt32(v));
    if (!s) {
      Console_DebugPrintf("sequence property - specified sequence does not exist\n");
      return;
    }
  }
  I->m_sequence = s->m_index;
  GC_WriteBarrier(I, s);
  Console_DebugPrintf("setting sequence ID %d!!!\n", RValue_AsInt32(v));
})
INST_GET(GetInstHead, RValue_SetReal(out, I->m_headPosition))
INST_SET(SetInstHead, {
  float h = Real(v);
  if (!(h > 0)) h = 0;
  if (CSequence* s = CSequenceManager::GetSequence(I->m_sequence)) {
    if (!(h < s->m_length)) h = s->m_length;
  }
  I->m_headPosition = I->m_prevHeadPosition = h;
})
INST_GET(GetInstDir, RValue_SetReal(out, I->m_headDirection))
INST_SET(SetInstDir, {
  const float d = Real(v);
  if (d > 0) I->m_headDirection = 1;
  if (d < 0) I->m_headDirection = -1;
})
INST_GET(GetInstSpeed, RValue_SetReal(out, I->m_speedScale))
INST_SET(SetInstSpeed, I->m_speedScale = Real(v))
INST_GET(GetInstVolume, RValue_SetReal(out, I->m_volume))
INST_SET(SetInstVolume, I->m_volume = Real(v) > 0 ? Real(v) : 0)
INST_GET(GetInstPaused, RValue_SetReal(out, I->m_paused ? 1 : 0))
INST_GET(GetInstFinished, RValue_SetReal(out, I->m_finished ? 1 : 0))
void GetInstActive(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  if (CSequenceInstance* I = Inst(target)) NodeList(out, &args[0], static_cast<TrackEvalNode*>(I->m_pActiveTracks));
}
INST_GET(GetInstElement, {
  CRoom* room = g_Room.current;
  if (!room) {
    I->m_elementID = -1;
    RValue_SetReal(out, -1);
    return;
  }
  auto matches = [&](CLayerElementBase* e) {
    return e && e->kind == LAYER_ELEMENT_SEQUENCE &&
           static_cast<CLayerSequenceElement*>(e)->instanceId == I->m_tableIndex;
  };
  if (I->m_elementID == -1 || !matches(GetLayerElementFromID(room, I->m_elementID))) {
    I->m_elementID = -1;
    for (CLayer* l = room->m_layers.first; l && I->m_elementID == -1; l = l->next) {
      for (CLayerElementBase* e = l->elements.first; e; e = e->next) {
        if (matches(e)) {
          I->m_elementID = e->id;
          break;
        }
      }
    }
  }
  RValue_SetReal(out, I->m_elementID);
})
INST_GET(GetInstAsyncLoad, RValue_SetReal(out, g_Async.loadMap))
INST_GET(GetInstEventData, RValue_SetReal(out, g_Published.eventDataMap))

const ObjectPropertyEntry kInstanceProps[] = {
    {"sequence", GetInstSequence, SetInstSequence}, {"headPosition", GetInstHead, SetInstHead},
    {"headDirection", GetInstDir, SetInstDir},      {"speedScale", GetInstSpeed, SetInstSpeed},
    {"volume", GetInstVolume, SetInstVolume},       {"paused", GetInstPaused, nullptr},
    {"finished", GetInstFinished, nullptr},         {"activeTracks", GetInstActive, nullptr},
    {"elementID", GetInstElement, nullptr},         {"async_load", GetInstAsyncLoad, nullptr},
    {"event_data", GetInstEventData, nullptr},
};

// --- evaluation nodes ------------------------------------------------------------------------------

TrackEvalNode* Node(QXObjectBase* t) { return As<TrackEvalNode>(t, OBJECT_KIND_EVALNODE); }
void Rebuild(TrackEvalNode* n) {
  Matrix_Identity(n->m_matrix);
  Matrix_BuildLocalTransform(n->m_matrix, n->m_posx, n->m_posy, n->m_scalex, n->m_scaley, n->m_rotation, n->m_xorigin,
                             n->m_yorigin);
}
#define NODE_REAL(get, set, field, after)                                             \
  void get(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {    \
    TrackEvalNode* n = Node(target);                                                  \
    if (n && !RefuseIndex(&args[0])) RValue_SetReal(out, n->field);                   \
  }                                                                                   \
  void set(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {        \
    TrackEvalNode* n = Node(target);                                                  \
    if (!n || RefuseIndex(&args[1])) return;                                          \
    n->field = Real(&args[0]);                                                        \
    after;                                                                            \
  }
NODE_REAL(GetPosX, SetPosX, m_posx, Rebuild(n))
NODE_REAL(GetPosY, SetPosY, m_posy, Rebuild(n))
NODE_REAL(GetRot, SetRot, m_rotation, Rebuild(n))
NODE_REAL(GetScaleX, SetScaleX, m_scalex, Rebuild(n))
NODE_REAL(GetScaleY, SetScaleY, m_scaley, Rebuild(n))
NODE_REAL(GetXOrigin, SetXOrigin, m_xorigin, {
  n->m_frameParams |= SEQFRAME_XORIGIN_FIXED;
  Rebuild(n);
})
NODE_REAL(GetYOrigin, SetYOrigin, m_yorigin, {
  n->m_frameParams |= SEQFRAME_YORIGIN_FIXED;
  Rebuild(n);
})
NODE_REAL(GetGain, SetGain, m_gain, )
NODE_REAL(GetPitch, SetPitch, m_pitch, )
NODE_REAL(GetFalloff, SetFalloff, m_falloff, )
NODE_REAL(GetImageIndex, SetImageIndex, m_imageindex, n->m_frameParams |= SEQFRAME_IMAGEINDEX)
NODE_REAL(GetImageSpeed, SetImageSpeed, m_imagespeed, n->m_frameParams |= SEQFRAME_IMAGESPEED)

void GetMatrix(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {
  TrackEvalNode* n = Node(target);
  if (!n) return;
  if (Whole(&args[0])) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    RValue_SetArray(out, a);
    RefArray_SetLength(a, 16);
    for (int i = 0; i < 16; ++i) RValue_SetReal(RefArray_Element(a, i), n->m_matrix[i]);
    return;
  }
  const int64_t i = IndexOf(&args[0]);
  if (i < 0 || i > 15) {
    ReportRuntimeError("trying to access index %d from an array with 16 elements", (int)i);
    return;
  }
  RValue_SetReal(out, n->m_matrix[i]);
}
void SetMatrix(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  TrackEvalNode* n = Node(target);
  if (!n) return;
  if (!Whole(&args[1])) {
    const int64_t i = IndexOf(&args[1]);
    if (i < 0 || i > 15) {
      ReportRuntimeError("Trying to access index %d from an array with 16 elements", (int)i);
      return;
    }
    n->m_matrix[i] = Real(&args[0]);
  } else {
    const RValue* v = &args[0];
    RefDynamicArrayOfRValue* a = RValue_Kind(v) == VALUE_ARRAY ? (RefDynamicArrayOfRValue*)v->ptr : nullptr;
    if (!a || a->m_length != 16 || !a->m_pElements) {
      ReportRuntimeError("Invalid array passed to matrix property");
      return;
    }
    for (int i = 0; i < 16; ++i) n->m_matrix[i] = Real(&a->m_pElements[i]);
  }
  n->m_setParams |= SEQPARAM_ROTATION | SEQPARAM_POSITION | SEQPARAM_SCALE;
}

// The node keeps red, green, blue, alpha; scripts see alpha, red, green, blue.
void GetNodeColour(float* c, RValue* out, const RValue* index) {
  const double parts[4] = {c[3], c[0], c[1], c[2]};
  if (Whole(index)) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    RValue_SetArray(out, a);
    RefArray_SetLength(a, 4);
    for (int i = 0; i < 4; ++i) RValue_SetReal(RefArray_Element(a, i), parts[i]);
    return;
  }
  const int64_t i = IndexOf(index);
  if (i < 0 || i > 3) {
    ReportRuntimeError("trying to access index %d from an array with 4 elements", (int)i);
    return;
  }
  RValue_SetReal(out, parts[i]);
}
void SetNodeColour(TrackEvalNode* n, float* c, uint32_t bit, const char* error, const RValue* v, const RValue* index) {
  static const int kOrder[4] = {3, 0, 1, 2};
  if (!Whole(index)) {
    const int64_t i = IndexOf(index);
    if (i < 0 || i > 3) {
      ReportRuntimeError("Trying to access index %d from an array with 4 elements", (int)i);
      return;
    }
    c[kOrder[i]] = Real(v);
    return;
  }
  if (RValue_Kind(v) == VALUE_ARRAY) {
    RefDynamicArrayOfRValue* a = (RefDynamicArrayOfRValue*)v->ptr;
    if (!a || a->m_length != 4 || !a->m_pElements) {
      ReportRuntimeError("%s", error);
      return;
    }
    for (int i = 0; i < 4; ++i) c[kOrder[i]] = Real(&a->m_pElements[i]);
  } else {
    const uint32_t w = (uint32_t)RValue_AsInt32(v);
    c[3] = (float)((w >> 24) & 255) / 255.0f;
    c[0] = (float)((w >> 16) & 255) / 255.0f;
    c[1] = (float)((w >> 8) & 255) / 255.0f;
    c[2] = (float)(w & 255) / 255.0f;
  }
  n->m_setParams |= bit;
}
void GetMul(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  if (TrackEvalNode* n = Node(t)) GetNodeColour(n->m_colormultiply, out, &args[0]);
}
void SetMul(QXObjectBase* t, QXObjectBase*, RValue*, int, RValue* args) {
  if (TrackEvalNode* n = Node(t)) {
    SetNodeColour(n, n->m_colormultiply, SEQPARAM_COLOURMULTIPLY, "Invalid array passed to colorMultiply property",
                  &args[0], &args[1]);
  }
}
void GetAdd(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  if (TrackEvalNode* n = Node(t)) GetNodeColour(n->m_coloradd, out, &args[0]);
}
void SetAdd(QXObjectBase* t, QXObjectBase*, RValue*, int, RValue* args) {
  if (TrackEvalNode* n = Node(t)) {
    SetNodeColour(n, n->m_coloradd, SEQPARAM_COLOURADD, "Invalid array passed to colorAdd property", &args[0],
                  &args[1]);
  }
}

int32_t NodeType(const TrackEvalNode* n) { return n->m_track ? n->m_track->m_type : -1; }
#define NODE_BY_TYPE(name, type, expr, otherwise)                                    \
  void name(QXObjectBase* target, QXObjectBase*, RValue* out, int, RValue* args) {  \
    TrackEvalNode* n = Node(target);                                                 \
    if (!n || RefuseIndex(&args[0])) return;                                         \
    if (NodeType(n) == (type)) {                                                     \
      expr;                                                                          \
    } else {                                                                         \
      RValue_SetReal(out, otherwise);                                                \
    }                                                                                \
  }
NODE_BY_TYPE(GetNodeSprite, SEQTRACK_GRAPHIC, RValue_SetReal(out, n->m_spriteIndex), -1)
NODE_BY_TYPE(GetNodeEmitter, SEQTRACK_AUDIO, RValue_SetReal(out, n->m_emitterIndex), -1)
NODE_BY_TYPE(GetNodeSound, SEQTRACK_AUDIO, RValue_SetReal(out, n->m_soundIndex), -1)
NODE_BY_TYPE(GetNodeInstance, SEQTRACK_INSTANCE, RValue_SetReal(out, n->m_instanceID), -4)
NODE_BY_TYPE(GetNodeSequenceID, SEQTRACK_SEQUENCE, RValue_SetReal(out, n->m_sequenceID), -1)
NODE_BY_TYPE(GetNodeSequence, SEQTRACK_SEQUENCE, SetObjectOrMinusOne(out, n->m_pSequence), -1)
NODE_BY_TYPE(GetFrameX, SEQTRACK_TEXT, RValue_SetReal(out, n->m_frameSizeX), -1)
NODE_BY_TYPE(GetFrameY, SEQTRACK_TEXT, RValue_SetReal(out, n->m_frameSizeY), -1)
NODE_BY_TYPE(GetCharSp, SEQTRACK_TEXT, RValue_SetReal(out, n->m_characterSpacing), -1)
NODE_BY_TYPE(GetLineSp, SEQTRACK_TEXT, RValue_SetReal(out, n->m_lineSpacing), -1)
NODE_BY_TYPE(GetParaSp, SEQTRACK_TEXT, RValue_SetReal(out, n->m_paragraphSpacing), -1)
#define NODE_TEXT_SET(name, field, bit)                                              \
  void name(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {      \
    TrackEvalNode* n = Node(target);                                                 \
    if (!n || RefuseIndex(&args[1]) || NodeType(n) != SEQTRACK_TEXT) return;         \
    n->field = Real(&args[0]);                                                       \
    n->m_setParams |= (bit);                                                         \
  }
NODE_TEXT_SET(SetFrameX, m_frameSizeX, SEQPARAM_FRAMESIZE)
NODE_TEXT_SET(SetFrameY, m_frameSizeY, SEQPARAM_FRAMESIZE)
NODE_TEXT_SET(SetCharSp, m_characterSpacing, SEQPARAM_CHARSPACING)
NODE_TEXT_SET(SetLineSp, m_lineSpacing, SEQPARAM_LINESPACING)
NODE_TEXT_SET(SetParaSp, m_paragraphSpacing, SEQPARAM_PARASPACING)
void GetNodeTrack(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  TrackEvalNode* n = Node(t);
  if (n && !RefuseIndex(&args[0])) SetObjectOrMinusOne(out, n->m_track);
}
void GetNodeParent(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  TrackEvalNode* n = Node(t);
  if (n && !RefuseIndex(&args[0])) SetObjectOrMinusOne(out, n->m_pParent);
}
void GetNodeChildren(QXObjectBase* t, QXObjectBase*, RValue* out, int, RValue* args) {
  if (TrackEvalNode* n = Node(t)) NodeList(out, &args[0], n->m_pActiveTracks);
}

const ObjectPropertyEntry kNodeProps[] = {
    {"posx", GetPosX, SetPosX},
    {"posy", GetPosY, SetPosY},
    {"rotation", GetRot, SetRot},
    {"scalex", GetScaleX, SetScaleX},
    {"scaley", GetScaleY, SetScaleY},
    {"xorigin", GetXOrigin, SetXOrigin},
    {"yorigin", GetYOrigin, SetYOrigin},
    {"gain", GetGain, SetGain},
    {"pitch", GetPitch, SetPitch},
    {"falloff", GetFalloff, SetFalloff},
    {"imageindex", GetImageIndex, SetImageIndex},
    {"imagespeed", GetImageSpeed, SetImageSpeed},
    {"matrix", GetMatrix, SetMatrix},
    {"colormultiply", GetMul, SetMul},
    {"colourmultiply", GetMul, SetMul},
    {"coloradd", GetAdd, SetAdd},
    {"colouradd", GetAdd, SetAdd},
    {"spriteIndex", GetNodeSprite, nullptr},
    {"emitterIndex", GetNodeEmitter, nullptr},
    {"soundIndex", GetNodeSound, nullptr},
    {"instanceID", GetNodeInstance, nullptr},
    {"sequenceID", GetNodeSequenceID, nullptr},
    {"sequence", GetNodeSequence, nullptr},
    {"frameSizeX", GetFrameX, SetFrameX},
    {"frameSizeY", GetFrameY, SetFrameY},
    {"characterSpacing", GetCharSp, SetCharSp},
    {"lineSpacing", GetLineSp, SetLineSp},
    {"paragraphSpacing", GetParaSp, SetParaSp},
    {"track", GetNodeTrack, nullptr},
    {"parent", GetNodeParent, nullptr},
    {"activeTracks", GetNodeChildren, nullptr},
};

// The shared engine-object getters read the family's fields through these readers.
const char* ReaderName(QXObjectBase* o) {
  switch (o->m_kind) {
    case OBJECT_KIND_SEQUENCE: return static_cast<CSequence*>(o)->m_name;
    case OBJECT_KIND_SEQUENCETRACK: return static_cast<CSequenceBaseTrack*>(o)->m_name;
    case OBJECT_KIND_TRACKKEY: {
      CTrackKeyBase* k = static_cast<CTrackKeyBase*>(o);
      if (k->m_keyType == SEQKEY_STRING) return static_cast<CStringTrackKey*>(k)->m_value;
      if (k->m_keyType == SEQKEY_TEXT) return static_cast<CTextTrackKey*>(k)->m_text;
      return nullptr;
    }
    default: return nullptr;
  }
}
double ReaderNumber(QXObjectBase* o, int field) {
  if (o->m_kind == OBJECT_KIND_SEQUENCE) {
    const CSequence* s = static_cast<CSequence*>(o);
    const double f[8] = {0, (double)s->m_loopmode, s->m_playbackSpeed, (double)s->m_playbackSpeedType,
                         s->m_length, s->m_xorigin, s->m_yorigin, s->m_volume};
    return field >= 1 && field <= 7 ? f[field] : 0;
  }
  if (o->m_kind == OBJECT_KIND_SEQUENCEINSTANCE) {
    const CSequenceInstance* I = static_cast<CSequenceInstance*>(o);
    switch (field) {
      case 2: return I->m_headPosition;
      case 4: return I->m_headDirection;
      case 5: return I->m_speedScale;
      case 6: return I->m_volume;
      default: return 0;
    }
  }
  if (o->m_kind == OBJECT_KIND_SEQUENCETRACK) return field == 1 ? static_cast<CSequenceBaseTrack*>(o)->m_subType : 0;
  if (o->m_kind == OBJECT_KIND_TRACKKEY) {
    CTrackKeyBase* k = static_cast<CTrackKeyBase*>(o);
    if (field == 1 && k->m_keyType == SEQKEY_AUDIO) return static_cast<CAudioTrackKey*>(k)->m_playbackMode;
    if (field == 3 && k->m_keyType == SEQKEY_TEXT) return static_cast<CTextTrackKey*>(k)->m_fontIndex;
  }
  return 0;
}
bool ReaderKeyframes(QXObjectBase* o, int store, RValue* out) {
  if (o->m_kind != OBJECT_KIND_SEQUENCE) return false;
  CKeyFrameStore* s = store == 0 ? static_cast<CSequence*>(o)->m_pMessageEvents : static_cast<CSequence*>(o)->m_pMoments;
  if (!s) return false;
  MakeArrayOfObjects(out, (QXObjectBase* const*)s->m_keyframes, s->m_count);
  return true;
}
const EngineFieldReader kReader = {ReaderName, ReaderNumber, ReaderKeyframes};
void RegisterReaders() {
  for (int kind : {OBJECT_KIND_SEQUENCE, OBJECT_KIND_SEQUENCEINSTANCE, OBJECT_KIND_SEQUENCETRACK, OBJECT_KIND_TRACKKEY}) {
    Property_SetFieldReader(kind, &kReader);
  }
}

template <size_t N>
const ObjectPropertyEntry* Table(const ObjectPropertyEntry (&t)[N], int* count) {
  *count = (int)N;
  return t;
}
}  // namespace

const ObjectPropertyEntry* SequenceProperties(int slot, int* count) {
  RegisterReaders();
  switch (slot) {
    case SEQPROTO_SEQUENCE: return Table(kSequenceProps, count);
    case SEQPROTO_TRACK: return Table(kTrackProps, count);
    case SEQPROTO_CLIPMASKTRACK: return Table(kClipMaskProps, count);
    case SEQPROTO_REALTRACK:
    case SEQPROTO_COLOURTRACK: return Table(kParamTrackProps, count);
    case SEQPROTO_KEYFRAME: return Table(kKeyframeProps, count);
    case SEQPROTO_INSTANCE: return Table(kInstanceProps, count);
    case SEQPROTO_EVALNODE: return Table(kNodeProps, count);
    default: break;
  }
  switch (slot - SEQPROTO_KEY_FIRST) {
    case SEQKEY_GRAPHIC: return Table(kGraphicKeyProps, count);
    case SEQKEY_INSTANCE: return Table(kInstanceKeyProps, count);
    case SEQKEY_PARTICLE: return Table(kParticleKeyProps, count);
    case SEQKEY_SEQUENCE: return Table(kSequenceKeyProps, count);
    case SEQKEY_AUDIO: return Table(kAudioKeyProps, count);
    case SEQKEY_TEXT: return Table(kTextKeyProps, count);
    case SEQKEY_SPRITEFRAMES: return Table(kFramesKeyProps, count);
    case SEQKEY_BOOL: return Table(kBoolKeyProps, count);
    case SEQKEY_STRING: return Table(kStringKeyProps, count);
    case SEQKEY_REAL: return Table(kRealKeyProps, count);
    case SEQKEY_COLOUR: return Table(kColourKeyProps, count);
    case SEQKEY_MESSAGE: return Table(kMessageKeyProps, count);
    case SEQKEY_MOMENT: return Table(kBaseKeyProps, count);
    default: break;
  }
  *count = 0;
  return nullptr;
}

PFUNC_NativeProperty SequenceStore_KeyframesGetter() { return GetStoreKeyframes; }
PFUNC_NativeProperty SequenceStore_KeyframesSetter() { return SetStoreKeyframes; }
