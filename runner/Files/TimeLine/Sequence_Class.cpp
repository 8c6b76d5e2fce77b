// The sequence object family: the base with its change stamps, keys, keyframes and
// keyframe stores, tracks with their tags, links and sample cache, sequences and
// sequence instances.
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Object/Instance.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Play.h"
#include "Platform/MemoryManager.h"

SequenceState g_Sequences;
void (*g_pfnSequenceRebuildRow)(CSequenceParameterTrack* track, int32_t row, float extra) = nullptr;

uint32_t SequenceHash_Int(int32_t key) { return HashMap_HashInt(key); }

const char* const g_SequenceEventNames[8] = {"event_create",       "event_destroy",          "event_clean_up",
                                             "event_step",         "event_step_begin",       "event_step_end",
                                             "event_async_system", "event_broadcast_message"};

void MakeArrayOfObjects(RValue* result, QXObjectBase* const* objects, int32_t count) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValue_SetArray(result, a);
  RefArray_SetLength(a, count);
  for (int32_t i = 0; i < count; ++i) {
    if (objects[i]) {
      RValue_SetObject(RefArray_Element(a, i), objects[i]);
      GC_WriteBarrier(a, objects[i]);
    } else {
      RValue_SetUndefined(RefArray_Element(a, i));
    }
  }
}

// --- the base ------------------------------------------------------------------------------------

CSequenceBaseClass::CSequenceBaseClass() : QXObjectBase(0, VALUE_UNSET) {
  RegisterWithCollector(OBJECT_KIND_STRUCT);
  m_changeStamp = m_refreshStamp = g_Sequences.changeCounter;
  ++g_Sequences.changeCounter;
}

bool CSequenceBaseClass::EnsureFresh(int32_t stamp) {
  if (m_refreshStamp < g_Sequences.changeCounter) {
    Refresh();
    m_refreshStamp = g_Sequences.changeCounter;
  }
  return stamp < m_changeStamp;
}

int32_t CSequenceBaseClass::MarkChanged() {
  m_changeStamp = g_Sequences.changeCounter;
  return ++g_Sequences.changeCounter;
}

void CSequenceBaseClass::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void CSequenceBaseClass::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

// --- keys -------------------------------------------------------------------------------------

namespace {
const char* const kKeyClassNames[SEQKEY_TYPE_COUNT] = {
    "SequenceGraphicKeyframeData",  "SequenceInstanceKeyframeData", "SequenceParticleKeyframeData",
    "SequenceSequenceKeyframeData", "SequenceAudioKeyframeData",    "SequenceTextKeyframeData",
    "SequenceSpriteFramesKeyframeData", "SequenceBoolKeyframeData", "SequenceStringKeyframeData",
    "SequenceRealKeyframeData",     "SequenceColourKeyframeData",   "SequenceMessageEventKeyframeData",
    "SequenceKeyframeData"};
const char* const kKeyPrototypeNames[SEQKEY_TYPE_COUNT] = {
    "SequenceGraphicKeyframeDataPrototype",  "SequenceInstanceKeyframeDataPrototype",
    "SequenceParticleKeyframeDataPrototype", "SequenceSequenceKeyframeDataPrototype",
    "SequenceAudioKeyframeDataPrototype",    "SequenceTextKeyframeDataPrototype",
    "SequenceSpriteFramesKeyframeDataPrototype", "SequenceBoolKeyframeDataPrototype",
    "SequenceStringKeyframeDataPrototype",   "SequenceRealKeyframeDataPrototype",
    "SequenceColourKeyframeDataPrototype",   "SequenceMessageEventKeyframeDataPrototype",
    "SequenceKeyframeDataPrototype"};

CAnimCurve* TableCurve(int32_t index) { return CAnimCurveManager::GetCurve(index); }
}  // namespace

CTrackKeyBase::CTrackKeyBase(SequenceKeyType type) : m_keyType(type) {
  m_kind = OBJECT_KIND_TRACKKEY;
  // Each key class has its own prototype and properties.
  int propertyCount = 0;
  const int slot = (int)SEQPROTO_KEY_FIRST + (int)type;
  const ObjectPropertyEntry* properties = SequenceProperties(slot, &propertyCount);
  InitClass(&g_Sequences.prototypes[slot], kKeyClassNames[type], kKeyPrototypeNames[type], properties, propertyCount);
}

CTrackKeyBase::~CTrackKeyBase() {}
CStringTrackKey::~CStringTrackKey() { MemFree(m_value); }
CTextTrackKey::~CTextTrackKey() { MemFree(m_text); }
CMomentEventKey::~CMomentEventKey() { MemFree(m_eventName); }
CMessageEventKey::~CMessageEventKey() {
  for (int32_t i = 0; i < m_eventCount; ++i) MemFree(m_events[i]);
  MemFree(m_events);
}

bool CTrackKeyBase::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  if (m_keyType == SEQKEY_REAL || m_keyType == SEQKEY_COLOUR) {
    const CCurveTrackKey* k = static_cast<const CCurveTrackKey*>(this);
    GCRemember(TableCurve(k->m_curveIndex), false);
    GCRemember(k->m_pEmbeddedCurve, false);
  } else if (m_keyType == SEQKEY_SEQUENCE) {
    GCRemember(CSequenceManager::GetSequence(static_cast<const CIndexTrackKey*>(this)->m_index), false);
  }
  return true;
}

CIndexTrackKey::CIndexTrackKey(SequenceKeyType type) : CTrackKeyBase(type) {
  m_index = type == SEQKEY_SPRITEFRAMES ? 0 : -1;
}

CAnimCurve* CCurveTrackKey::Curve() const {
  if (m_curveEmbedded) return m_pEmbeddedCurve;
  return m_curveIndex != -1 ? TableCurve(m_curveIndex) : nullptr;
}

CMomentEventKey::CMomentEventKey() : CTrackKeyBase(SEQKEY_MOMENT) { SetMemberReal("event", -1.0, PROP_DEFAULT); }

CTrackKeyBase* TrackKey_Create(SequenceKeyType type) {
  switch (type) {
    case SEQKEY_GRAPHIC:
    case SEQKEY_INSTANCE:
    case SEQKEY_PARTICLE:
    case SEQKEY_SEQUENCE:
    case SEQKEY_SPRITEFRAMES: return new CIndexTrackKey(type);
    case SEQKEY_AUDIO: return new CAudioTrackKey();
    case SEQKEY_TEXT: return new CTextTrackKey();
    case SEQKEY_BOOL: return new CBoolTrackKey();
    case SEQKEY_STRING: return new CStringTrackKey();
    case SEQKEY_REAL: return new CRealTrackKey();
    case SEQKEY_COLOUR: return new CColorTrackKey();
    case SEQKEY_MESSAGE: return new CMessageEventKey();
    case SEQKEY_MOMENT: return new CMomentEventKey();
    default: return nullptr;
  }
}

// --- keyframes --------------------------------------------------------------------------------

Keyframe::Keyframe(SequenceKeyType type, float frame, float length, bool stretch, bool disabled,
                   KeyChannelMap* channels)
    : m_keyType(type), m_frame(frame), m_length(length), m_stretch(stretch), m_disabled(disabled), m_channels(channels) {
  m_kind = OBJECT_KIND_KEYFRAME;
  int propertyCount = 0;
  const ObjectPropertyEntry* properties = SequenceProperties(SEQPROTO_KEYFRAME, &propertyCount);
  InitClass(&g_Sequences.prototypes[SEQPROTO_KEYFRAME], "SequenceKeyframe", "SequenceKeyframePrototype", properties, propertyCount);
}

Keyframe::~Keyframe() { delete m_channels; }

bool Keyframe::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  if (m_channels) m_channels->ForEach([](int32_t, CTrackKeyBase*& key) { GCRemember(key, false); });
  return true;
}

void Keyframe::Refresh() {
  if (!m_channels) return;
  const int32_t s = m_changeStamp;
  int32_t stamp = m_changeStamp;
  if (m_keyType == SEQKEY_REAL) {
    // Real keyframes follow the curves of the table their keys name; the keys
    // themselves never change after they are made.
    m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
      CAnimCurve* curve = key ? TableCurve(static_cast<CCurveTrackKey*>(key)->m_curveIndex) : nullptr;
      if (curve && curve->EnsureFresh(s) && curve->m_changeStamp > stamp) stamp = curve->m_changeStamp;
    });
  } else {
    m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
      if (key && key->EnsureFresh(s) && key->m_changeStamp > stamp) stamp = key->m_changeStamp;
    });
  }
  m_changeStamp = stamp;
}

CTrackKeyBase* Keyframe_GetFirstChannelData(Keyframe* keyframe) {
  if (!keyframe || !keyframe->m_channels) return nullptr;
  CTrackKeyBase* first = nullptr;
  keyframe->m_channels->ForEach([&](int32_t, CTrackKeyBase*& key) {
    if (!first) first = key;
  });
  return first;
}

// --- stores ------------------------------------------------------------------------------------


IKeyframeStore::IKeyframeStore(SequenceKeyType type) : m_keyType(type) {
  m_kind = OBJECT_KIND_KEYFRAMESTORE;
  InitGenericObject(this);
  m_pClassName = "SequenceKeyframeStore";
  // The "keyframes" member presents the keyframe array and replaces it when written.
  RValue* slot = GetMemberForWrite("keyframes");
  RValue_SetObject(slot, Property_Create(nullptr, SequenceStore_KeyframesGetter(), SequenceStore_KeyframesSetter()), this);
  slot->flags = PROP_DEFAULT;
}

CKeyFrameStore::CKeyFrameStore(SequenceKeyType type) : IKeyframeStore(type) {}

CKeyFrameStore::~CKeyFrameStore() {
  MemFree(m_keyframes);
  m_count = 0;
}

bool CKeyFrameStore::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (int32_t i = 0; i < m_count; ++i) GCRemember(m_keyframes[i], false);
  return true;
}

void CKeyFrameStore::Refresh() {
  const int32_t s = m_changeStamp;
  for (int32_t i = 0; i < m_count; ++i) {
    Keyframe* k = m_keyframes[i];
    if (k->EnsureFresh(s) && k->m_changeStamp > m_changeStamp) m_changeStamp = k->m_changeStamp;
  }
}

bool CKeyFrameStore::AddKeyframe(float time, float length, bool stretch, bool disabled, KeyChannelMap* channels) {
  for (int32_t i = 0; i < m_count; ++i) {
    if (m_keyframes[i]->m_frame == time) {
      delete channels;
      return false;
    }
  }
  if (m_count + 1 > m_capacity) {
    m_capacity = m_capacity ? m_capacity * 2 : 1;
    m_keyframes = (Keyframe**)MemRealloc_CodeMain(m_keyframes, sizeof(Keyframe*) * (size_t)m_capacity);
  }
  int32_t p = 0;
  while (p < m_count && !(m_keyframes[p]->m_frame > time)) ++p;
  std::memmove(m_keyframes + p + 1, m_keyframes + p, sizeof(Keyframe*) * (size_t)(m_count - p));
  ++m_count;
  Keyframe* k = new Keyframe(m_keyType, time, length, stretch, disabled, channels);
  if (channels) channels->ForEach([k](int32_t, CTrackKeyBase*& key) { GC_WriteBarrier(k, key); });
  m_keyframes[p] = k;
  GC_WriteBarrier(this, k);
  k->MarkChanged();
  MarkChanged();
  return true;
}

namespace {
// The last keyframe at index 0..count-1 whose time is at or below t (strictly below
// without `inclusive`); 0 when every keyframe lies beyond.
int32_t LastAtOrBelow(Keyframe* const* k, int32_t count, float t, bool inclusive) {
  uint32_t lo = 0, hi = (uint32_t)count, mid = hi / 2;
  while (mid != lo) {
    const float f = k[mid]->m_frame;
    if (inclusive ? f <= t : f < t) {
      lo = mid;
    } else {
      hi = mid;
    }
    mid = (lo + hi) / 2;
  }
  return (int32_t)mid;
}
}  // namespace

bool CKeyFrameStore::FindKeyframeRange(float a, float b, int32_t* first, int32_t* last, float direction,
                                       bool atBoundary, float boundary) {
  if (m_count == 0) return false;
  const float lo = a < b ? a : b, hi = a < b ? b : a;
  const bool upperInclusive = direction <= 0 || (atBoundary && hi == boundary);
  const bool lowerInclusive = direction > 0 || (atBoundary && lo == 0);
  const float start = m_keyframes[0]->m_frame;
  if (upperInclusive ? start > hi : start >= hi) return false;
  int32_t f = LastAtOrBelow(m_keyframes, m_count, lo, true);
  const float end = m_keyframes[f]->m_frame + m_keyframes[f]->m_length;
  if (end < lo || (end == lo && !lowerInclusive)) ++f;
  const int32_t l = LastAtOrBelow(m_keyframes, m_count, hi, upperInclusive);
  if (l < f) return false;
  if (a > b) {
    *first = l;
    *last = f;
  } else {
    *first = f;
    *last = l;
  }
  return true;
}

bool CKeyFrameStore::GetKeyframesPassed(int32_t mode, float r, float length, float from, float to, float direction,
                                        int32_t firsts[2], int32_t lasts[2], bool atBoundary, bool wrapped) {
  firsts[0] = firsts[1] = lasts[0] = lasts[1] = -1;
  bool any = false;
  auto range = [&](int i, float a, float b, float dir, bool boundaryOn, float boundary) {
    if (FindKeyframeRange(a, b, &firsts[i], &lasts[i], dir, boundaryOn, boundary)) {
      any = true;
    } else {
      firsts[i] = lasts[i] = -1;
    }
  };
  const float threshold = r > 0 ? 0.99f / r : 0.0f;
  const bool forward = direction > 0;
  switch (mode) {
    case 0:
      range(0, from, to, direction, atBoundary, length);
      break;
    case 1:
      if (forward ? (!wrapped && from <= to) : (!wrapped && to <= from)) {
        range(0, from, to, direction, atBoundary, length);
      } else if (forward) {
        if (!(atBoundary && from == length)) range(0, from, length, direction, atBoundary, length);
        range(1, 0, to, direction, atBoundary, length);
      } else {
        if (!(atBoundary && from == 0)) range(0, from, 0, direction, atBoundary, length);
        range(1, length, to, direction, atBoundary, length);
      }
      break;
    case 2:
      if (forward ? (!wrapped && from <= to && to - from >= threshold)
                  : (!wrapped && to <= from && from - to >= threshold)) {
        range(0, from, to, direction, false, -1);
      } else if (forward) {
        if (!(atBoundary && from <= 0)) range(0, from, 0, -direction, false, -1);
        range(1, 0, to, direction, atBoundary, length);
      } else {
        if (!(atBoundary && from >= length)) range(0, from, length, -direction, false, -1);
        range(1, length, to, direction, atBoundary, length);
      }
      break;
    default:
      break;
  }
  return any;
}

// --- tracks -------------------------------------------------------------------------------------

namespace {
struct TrackTypeName {
  const char* name;
  SequenceTrackType type;
};
const TrackTypeName kTrackTypes[] = {
    {"RealTrack", SEQTRACK_REAL},         {"GraphicTrack", SEQTRACK_GRAPHIC},
    {"InstanceTrack", SEQTRACK_INSTANCE}, {"ParticleTrack", SEQTRACK_PARTICLE},
    {"ColourTrack", SEQTRACK_COLOUR},     {"SpriteFramesTrack", SEQTRACK_SPRITEFRAMES},
    {"SequenceTrack", SEQTRACK_SEQUENCE}, {"AudioTrack", SEQTRACK_AUDIO},
    {"TextTrack", SEQTRACK_TEXT},         {"GroupTrack", SEQTRACK_GROUP},
    {"ClipMaskTrack", SEQTRACK_CLIPMASK}, {"ClipMask_Mask", SEQTRACK_CLIPMASK_MASK},
    {"ClipMask_Subject", SEQTRACK_CLIPMASK_SUBJECT}, {"StringTrack", SEQTRACK_STRING},
    {"BoolTrack", SEQTRACK_BOOL}};

// The key class of a track type's store; SEQKEY_TYPE_COUNT for a type without one.
SequenceKeyType KeyTypeOf(SequenceTrackType type) {
  switch (type) {
    case SEQTRACK_GRAPHIC: return SEQKEY_GRAPHIC;
    case SEQTRACK_AUDIO: return SEQKEY_AUDIO;
    case SEQTRACK_REAL: return SEQKEY_REAL;
    case SEQTRACK_COLOUR: return SEQKEY_COLOUR;
    case SEQTRACK_BOOL: return SEQKEY_BOOL;
    case SEQTRACK_STRING: return SEQKEY_STRING;
    case SEQTRACK_SEQUENCE: return SEQKEY_SEQUENCE;
    case SEQTRACK_SPRITEFRAMES: return SEQKEY_SPRITEFRAMES;
    case SEQTRACK_INSTANCE: return SEQKEY_INSTANCE;
    case SEQTRACK_TEXT: return SEQKEY_TEXT;
    case SEQTRACK_PARTICLE: return SEQKEY_PARTICLE;
    default: return SEQKEY_TYPE_COUNT;
  }
}

bool IsKnownTrackType(SequenceTrackType type) {
  for (const TrackTypeName& t : kTrackTypes) {
    if (t.type == type) return true;
  }
  return false;
}

TrackIdMap& TrackIds() {
  if (!g_Sequences.trackIds) g_Sequences.trackIds = new TrackIdMap(128);
  return *g_Sequences.trackIds;
}
}  // namespace

SequenceTrackType SequenceTrack_TypeFromName(const char* name) {
  if (!name || !name[0] || !name[1]) return SEQTRACK_NONE;
  for (const TrackTypeName& t : kTrackTypes) {
    if (std::strcmp(name + 2, t.name) == 0) return t.type;
  }
  return SEQTRACK_NONE;
}

CSequenceBaseTrack* SequenceTrack_FindById(int32_t id) {
  if (!g_Sequences.trackIds) return nullptr;
  CSequenceBaseTrack** t = g_Sequences.trackIds->Find(id);
  return t ? *t : nullptr;
}

CSequenceBaseTrack::CSequenceBaseTrack(SequenceTrackType type) : m_trackId(g_Sequences.nextTrackId++), m_type(type) {
  m_kind = OBJECT_KIND_SEQUENCETRACK;
  TrackIds().Insert(m_trackId, this);
  int slot = SEQPROTO_TRACK;
  const char* cls = "SequenceTrack";
  const char* proto = "SequenceTrackPrototype";
  if (type == SEQTRACK_CLIPMASK) {
    slot = SEQPROTO_CLIPMASKTRACK, cls = "SequenceClipMaskTrack", proto = "SequenceClipMaskTrackPrototype";
  } else if (type == SEQTRACK_REAL) {
    slot = SEQPROTO_REALTRACK, cls = "SequenceRealTrack", proto = "SequenceRealTrackPrototype";
  } else if (type == SEQTRACK_COLOUR) {
    slot = SEQPROTO_COLOURTRACK, cls = "SequenceColourTrack", proto = "SequenceColourPrototype";
  }
  int propertyCount = 0;
  const ObjectPropertyEntry* properties = SequenceProperties(slot, &propertyCount);
  InitClass(&g_Sequences.prototypes[slot], cls, proto, properties, propertyCount);
  const SequenceKeyType key = KeyTypeOf(type);
  if (key != SEQKEY_TYPE_COUNT) {
    m_pStore = new CKeyFrameStore(key);
    GC_WriteBarrier(this, m_pStore);
  }
}

CSequenceBaseTrack::~CSequenceBaseTrack() {
  MemFree(m_name);
  MemFree(m_ownedCurves);
  for (TrackTag*& tag : m_tags) {
    delete tag;
    tag = nullptr;
  }
}

bool CSequenceBaseTrack::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (int32_t i = 0; i < m_ownedCurveCount; ++i) GCRemember(m_ownedCurves[i], false);
  GCRemember(m_pParent, false);
  for (CSequenceBaseTrack* t = m_pLastSub; t; t = t->m_pPrev) GCRemember(t, false);
  for (CSequenceBaseTrack* t = m_pPrev; t; t = t->m_pPrev) GCRemember(t, false);
  GCRemember(m_pStore, false);
  GCRemember(GetKeyframeStore(), false);
  CSequenceBaseTrack* linked = GetLinkedTrack();
  GCRemember(linked, false);
  if (m_type == SEQTRACK_CLIPMASK && !linked) {
    GCRemember(m_pMaskTrack, false);
    GCRemember(m_pSubjectTrack, false);
  }
  return true;
}

void CSequenceBaseTrack::ClearWeakRefs() {
  for (int32_t i = 0; i < m_ownedCurveCount; ++i) {
    CAnimCurve* c = m_ownedCurves[i];
    if (c && CAnimCurveManager::Exists(c)) CAnimCurveManager::Destroy(c);
  }
  if (g_Sequences.trackIds) {
    CSequenceBaseTrack** t = g_Sequences.trackIds->Find(m_trackId);
    if (t && *t == this) g_Sequences.trackIds->Delete(m_trackId);
  }
  QXObjectBase::ClearWeakRefs();
}

CSequenceBaseTrack* CSequenceBaseTrack::GetLinkedTrack() {
  TagLink* link = static_cast<TagLink*>(m_tags[TRACKTAG_LINK]);
  if (!link) return nullptr;
  if (!link->cachedTrack) link->cachedTrack = SequenceTrack_FindById(link->linkedTrackId);
  return link->cachedTrack;
}

CKeyFrameStore* CSequenceBaseTrack::GetKeyframeStore() {
  // A chain a script made to loop ends after so many links, at the track reached.
  CSequenceBaseTrack* t = this;
  for (int i = 0; i < SEQUENCE_MAX_DEPTH; ++i) {
    CSequenceBaseTrack* next = t->GetLinkedTrack();
    if (!next) break;
    t = next;
  }
  return t->m_pStore;
}

int32_t CSequenceBaseTrack::GetNumKeyframes() {
  CKeyFrameStore* s = GetKeyframeStore();
  return s ? s->m_count : 0;
}

bool CSequenceBaseTrack::EvaluateLinked(int32_t row, float time, float extra, void* out) {
  CSequenceBaseTrack* t = this;
  for (int i = 0; i < SEQUENCE_MAX_DEPTH; ++i) {
    CSequenceBaseTrack* next = t->GetLinkedTrack();
    if (!next) break;
    t = next;
  }
  if (t->m_type != SEQTRACK_REAL && t->m_type != SEQTRACK_COLOUR) return false;
  return static_cast<CSequenceParameterTrack*>(t)->Evaluate(row, time, extra, out);
}

CAnimCurve* CSequenceBaseTrack::FindOwnedCurve(int32_t curveIndex) const {
  for (int32_t i = 0; i < m_ownedCurveCount; ++i) {
    if (m_ownedCurves[i] && m_ownedCurves[i]->m_index == curveIndex) return m_ownedCurves[i];
  }
  return nullptr;
}

void CSequenceBaseTrack::SetTag(TrackTag* tag) {
  m_hasTagMap = true;
  if (!tag || tag->kind < 0 || tag->kind >= TRACKTAG_KINDS) {
    delete tag;
    return;
  }
  delete m_tags[tag->kind];
  m_tags[tag->kind] = tag;
}

void CSequenceBaseTrack::AddOwnedCurve(CAnimCurve* curve) {
  if (m_ownedCurveCount == m_ownedCurveCapacity) {
    m_ownedCurveCapacity = m_ownedCurveCapacity ? m_ownedCurveCapacity * 2 : 1;
    m_ownedCurves = (CAnimCurve**)MemRealloc_CodeMain(m_ownedCurves, sizeof(CAnimCurve*) * (size_t)m_ownedCurveCapacity);
  }
  m_ownedCurves[m_ownedCurveCount++] = curve;
  GC_WriteBarrier(this, curve);
}

bool CSequenceBaseTrack::AppendSubTrack(CSequenceBaseTrack* sub) {
  if (!sub || sub->m_pParent) return false;
  int depth = 0;
  for (CSequenceBaseTrack* t = this; t; t = t->m_pParent) {
    if (t == sub || ++depth >= SEQUENCE_MAX_DEPTH) return false;
  }
  sub->m_pParent = this;
  sub->m_pPrev = m_pLastSub;
  sub->m_pNext = nullptr;
  if (m_pLastSub) {
    m_pLastSub->m_pNext = sub;
  } else {
    m_pFirstSub = sub;
  }
  m_pLastSub = sub;
  GC_WriteBarrier(this, sub);
  GC_WriteBarrier(sub, this);
  return true;
}

// --- parameter tracks ------------------------------------------------------------------------------

CSequenceParameterTrack::CSequenceParameterTrack(SequenceTrackType type) : CSequenceBaseTrack(type) {}

CSequenceParameterTrack::~CSequenceParameterTrack() {
  for (int32_t i = 0; i < m_rowCount; ++i) MemFree(m_samples[i]);
  MemFree(m_samples);
  MemFree(m_sampleCounts);
  MemFree(m_sampleCapacities);
}

void CSequenceParameterTrack::EnsureRows(int32_t rows) {
  if (rows <= m_rowCount) return;
  m_samples = (ParameterSample**)MemRealloc_CodeMain(m_samples, sizeof(ParameterSample*) * (size_t)rows);
  m_sampleCounts = (int32_t*)MemRealloc_CodeMain(m_sampleCounts, sizeof(int32_t) * (size_t)rows);
  m_sampleCapacities = (int32_t*)MemRealloc_CodeMain(m_sampleCapacities, sizeof(int32_t) * (size_t)rows);
  for (int32_t i = m_rowCount; i < rows; ++i) {
    m_samples[i] = nullptr;
    m_sampleCounts[i] = 0;
    m_sampleCapacities[i] = 0;
  }
  m_rowCount = rows;
}

ParameterSample* CSequenceParameterTrack::AddSample(int32_t row) {
  if (row < 0 || row >= SEQUENCE_MAX_PARAMETER_ROWS) return nullptr;
  EnsureRows(row + 1);
  if (m_sampleCounts[row] < 0) m_sampleCounts[row] = 0;
  if (m_sampleCounts[row] == m_sampleCapacities[row]) {
    m_sampleCapacities[row] = m_sampleCapacities[row] ? m_sampleCapacities[row] * 2 : 1;
    m_samples[row] =
        (ParameterSample*)MemRealloc_CodeMain(m_samples[row], sizeof(ParameterSample) * (size_t)m_sampleCapacities[row]);
  }
  ParameterSample* s = &m_samples[row][m_sampleCounts[row]++];
  s->time = 0;
  s->value = 0;
  return s;
}

bool CSequenceParameterTrack::HasKeyframeChangesSince(int32_t stamp) { return m_pStore && m_pStore->EnsureFresh(stamp); }

int32_t CSequenceParameterTrack::GetKeyframeStamp() const { return m_pStore ? m_pStore->m_changeStamp : -1; }

void CSequenceParameterTrack::RebuildRow(int32_t row, float extra) {
  EnsureRows(row + 1);
  m_sampleCounts[row] = 0;
  if (g_pfnSequenceRebuildRow) {
    g_pfnSequenceRebuildRow(this, row, extra);
    return;
  }
  SequenceParameterTrack_BuildRow(this, row, extra);
}

bool CSequenceParameterTrack::GetCachedValue(int32_t row, float time, float extra, float* out) {
  // A row is a key channel; one far beyond any a track uses would only make the cache
  // allocate rows by the million.
  if (!out || row < 0 || row >= SEQUENCE_MAX_PARAMETER_ROWS) return false;
  bool rebuild = row >= m_rowCount || m_sampleCounts[row] == 0;
  if (!rebuild && m_refreshStamp < g_Sequences.changeCounter) {
    rebuild = HasKeyframeChangesSince(m_changeStamp);
    m_refreshStamp = g_Sequences.changeCounter;
  }
  if (rebuild) {
    const int32_t rows = m_rowCount > row + 1 ? m_rowCount : row + 1;
    const int32_t known = m_rowCount;
    for (int32_t i = 0; i < rows; ++i) {
      if (i < known && m_sampleCounts[i] == -1) continue;
      RebuildRow(i, extra);
    }
    const int32_t k = GetKeyframeStamp();
    if (k > m_changeStamp) m_changeStamp = k;
  }
  const int32_t n = m_sampleCounts[row];
  if (n <= 0) return false;
  const ParameterSample* s = m_samples[row];
  if (time < s[0].time) {
    *out = s[0].value;
    return true;
  }
  if (time > s[n - 1].time) {
    *out = s[n - 1].value;
    return true;
  }
  uint32_t lo = 0, hi = (uint32_t)n, mid = hi / 2;
  while (mid != lo) {
    if (s[mid].time <= time) {
      lo = mid;
    } else {
      hi = mid;
    }
    mid = (lo + hi) / 2;
  }
  if (m_interpolation != 0 && (int32_t)mid + 1 < n) {
    const ParameterSample& p = s[mid];
    const ParameterSample& q = s[mid + 1];
    const float d = q.time - p.time;
    const float f = d > 0 ? (time - p.time) / d : 0.0f;
    *out = (1.0f - f) * p.value + f * q.value;
  } else {
    *out = s[mid].value;
  }
  return true;
}

bool CSequenceParameterTrack::Evaluate(int32_t row, float time, float extra, void* out) {
  if (!IsEnabled() || !m_pStore || m_pStore->m_count == 0) return false;
  if (m_type == SEQTRACK_REAL) return GetCachedValue(row, time, extra, (float*)out);
  uint32_t bytes[4];
  for (int32_t r = 0; r < 4; ++r) {
    float v = 1.0f;
    if (!GetCachedValue(r, time, extra, &v)) return false;
    const int32_t b = (int32_t)(v * 255.0f);
    bytes[r] = (uint32_t)b < 255u ? (uint32_t)b : 255u;
  }
  *(int32_t*)out = (int32_t)(bytes[1] | (bytes[2] << 8) | (bytes[3] << 16) | (bytes[0] << 24));
  return true;
}

CSequenceBaseTrack* SequenceTrack_Create(SequenceTrackType type) {
  if (!IsKnownTrackType(type)) return nullptr;
  if (type == SEQTRACK_REAL || type == SEQTRACK_COLOUR) return new CSequenceParameterTrack(type);
  return new CSequenceBaseTrack(type);
}

// --- sequences -----------------------------------------------------------------------------------

CSequence::CSequence() {
  m_kind = OBJECT_KIND_SEQUENCE;
  int propertyCount = 0;
  const ObjectPropertyEntry* properties = SequenceProperties(SEQPROTO_SEQUENCE, &propertyCount);
  InitClass(&g_Sequences.prototypes[SEQPROTO_SEQUENCE], "Sequence", "SequencePrototype", properties, propertyCount);
  for (const char* name : g_SequenceEventNames) SetMemberReal(name, -1.0, PROP_DEFAULT);
  for (int32_t& f : m_eventFunctions) f = -1;
  m_pMessageEvents = new CKeyFrameStore(SEQKEY_MESSAGE);
  GC_WriteBarrier(this, m_pMessageEvents);
  m_pMoments = new CKeyFrameStore(SEQKEY_MOMENT);
  GC_WriteBarrier(this, m_pMoments);
}

CSequence::~CSequence() { MemFree(m_name); }

bool CSequence::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  GCRemember(m_pMessageEvents, false);
  GCRemember(m_pMoments, false);
  for (CSequenceBaseTrack* t = m_pLastTrack; t; t = t->m_pPrev) GCRemember(t, false);
  return true;
}

void CSequence::AppendTrack(CSequenceBaseTrack* track) {
  track->m_pPrev = m_pLastTrack;
  track->m_pNext = nullptr;
  if (m_pLastTrack) {
    m_pLastTrack->m_pNext = track;
  } else {
    m_pFirstTrack = track;
  }
  m_pLastTrack = track;
  GC_WriteBarrier(this, track);
}

// --- sequence instances ---------------------------------------------------------------------------

TrackPath::~TrackPath() { MemFree(elements); }

void TrackPath::Assign(const TrackPath& other) {
  if (&other == this) return;
  MemFree(elements);
  elements = nullptr;
  count = other.count;
  if (count > 0) {
    elements = (void**)MemAlloc_CodeMain(sizeof(void*) * (size_t)count);
    std::memcpy(elements, other.elements, sizeof(void*) * (size_t)count);
  }
}

bool TrackPath::Equals(const TrackPath& other) const {
  return count == other.count && (count == 0 || std::memcmp(elements, other.elements, sizeof(void*) * count) == 0);
}

CSequenceInstance::CSequenceInstance() {
  m_kind = OBJECT_KIND_SEQUENCEINSTANCE;
  int propertyCount = 0;
  const ObjectPropertyEntry* properties = SequenceProperties(SEQPROTO_INSTANCE, &propertyCount);
  InitClass(&g_Sequences.prototypes[SEQPROTO_INSTANCE], "SequenceInstance", "SequenceInstancePrototype", properties, propertyCount);
}

CSequenceInstance::~CSequenceInstance() {}

void CSequenceInstance::ClearWeakRefs() {
  for (int32_t i = 0; i < m_voices.count; ++i) {
    SequenceVoice* v = m_voices.entries[i];
    Audio_StopSound(v->voice);
    if (Audio_EmitterExists(v->emitter)) Audio_FreeEmitter(v->emitter);
  }
  m_voices.Clear();
  QXObjectBase::ClearWeakRefs();
}

bool CSequenceInstance::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  GCRemember(CSequenceManager::GetSequence(m_sequence), false);
  GCRemember(m_pActiveTracks, false);
  for (int32_t i = 0; i < m_trackInstances.count; ++i) {
    const int32_t id = m_trackInstances.entries[i]->instanceId;
    if (id >= 0) GCRemember(CInstance_FindById(id), false);
  }
  return true;
}
