// The sequence built-ins of the resource group: creating, finding and destroying
// sequences, their length, speed, loop mode and name, walking tracks and keyframes,
// building tracks, keyframes and key data from scratch, and replacing the object an
// instance track of a playing sequence makes.
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Function/Function_Resource.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Eval.h"
#include "Files/TimeLine/Sequence_Play.h"
#include "Platform/MemoryManager.h"

// A sequence argument: a sequence struct, a sequence name or the index of a sequence.
CSequence* Sequence_GetFromValue(const RValue* v) {
  if (RValue_Kind(v) == VALUE_OBJECT) {
    return v->pObj && v->pObj->m_kind == OBJECT_KIND_SEQUENCE ? static_cast<CSequence*>(v->pObj) : nullptr;
  }
  if (RValue_Kind(v) == VALUE_STRING) return CSequenceManager::FindByName(QXGetArgString(v, 0));
  return CSequenceManager::GetSequence(QXGetArgInt32(v, 0));
}

// A track argument: a track struct or a track id.
CSequenceBaseTrack* SequenceTrack_GetFromValue(const RValue* v) {
  if (RValue_Kind(v) == VALUE_OBJECT) {
    return v->pObj && v->pObj->m_kind == OBJECT_KIND_SEQUENCETRACK ? static_cast<CSequenceBaseTrack*>(v->pObj)
                                                                   : nullptr;
  }
  return SequenceTrack_FindById(QXGetArgInt32(v, 0));
}

namespace {
bool CountIs(int argc, int wanted, const char* message) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s", message);
  return false;
}
bool Count(int argc, int wanted, const char* name) {
  if (argc == wanted) return true;
  ReportRuntimeError("%s() - wrong number of arguments", name);
  return false;
}

void Reals(RValue* out, const int32_t* values, int32_t n) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValue_SetArray(out, a);
  RefArray_SetLength(a, n);
  for (int32_t i = 0; i < n; ++i) RValue_SetReal(RefArray_Element(a, i), values[i]);
}

void F_Create(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, -1);
  CSequence* s = CSequenceManager::CreateSequence();
  if (!s) {
    ReportRuntimeError("sequence_create() - could not create new sequence");
    return;
  }
  RValue_SetObject(&result, s);
}

void F_Destroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "sequence_destroy() - requires a sequence ID or object")) return;
  CSequence* s = Sequence_GetFromValue(&args[0]);
  if (!s) {
    ReportRuntimeError("sequence_destroy() - specified sequence not valid");
    return;
  }
  if (s->m_fromGameData) {
    ReportRuntimeError("sequence_destroy() - can't delete a sequence created in the IDE");
    return;
  }
  CSequenceManager::DestroySequence(s);
}

void F_Exists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "sequence_exists() - requires a sequence ID or struct")) return;
  bool exists;
  if (RValue_Kind(args[0]) == VALUE_OBJECT) {
    QXObjectBase* o = args[0].pObj;
    exists = o && o->m_kind == OBJECT_KIND_SEQUENCE && CSequenceManager::Exists(o);
  } else {
    exists = CSequenceManager::GetSequence(QXGetArgInt32(args, 0)) != nullptr;
  }
  RValue_SetReal(&result, exists ? 1 : 0);
}

void F_Get(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "sequence_get() - requires a sequence ID")) return;
  CSequence* s = Sequence_GetFromValue(&args[0]);
  if (!s) {
    ReportRuntimeError("sequence_get() - specified sequence not valid");
    return;
  }
  RValue_SetObject(&result, s);
}

#define SEQ_BUILTIN(fn, name, argc, ...)                                                   \
  void fn(RValue& result, QXObjectBase*, QXObjectBase*, int count, RValue* args) {          \
    RValue_SetReal(&result, -1);                                                             \
    if (!Count(count, argc, name)) return;                                                   \
    CSequence* s = Sequence_GetFromValue(&args[0]);                                          \
    if (!s) return;                                                                          \
    __VA_ARGS__;                                                                             \
  }
SEQ_BUILTIN(F_GetName, "sequence_get_name", 1, RValue_SetStringCopy(&result, s->m_name ? s->m_name : ""))
SEQ_BUILTIN(F_Name, "sequence_name", 2, {
  const char* t = QXGetArgString(args, 1);
  char* copy = MemoryManager_StrDup(t ? t : "");
  MemFree(s->m_name);
  s->m_name = copy;
})
SEQ_BUILTIN(F_GetLength, "sequence_get_length", 1, RValue_SetReal(&result, s->m_length))
SEQ_BUILTIN(F_Length, "sequence_length", 2, {
  const int32_t n = QXGetArgInt32(args, 1);
  s->m_length = (float)(n < 0 ? 0 : n);
})
SEQ_BUILTIN(F_GetFps, "sequence_get_fps", 1, RValue_SetReal(&result, s->m_playbackSpeed))
SEQ_BUILTIN(F_Fps, "sequence_fps", 2, {
  const float f = (float)QXGetArgReal(args, 1);
  s->m_playbackSpeed = f > 0 ? f : 0;
})
SEQ_BUILTIN(F_GetLoopmode, "sequence_get_loopmode", 1, RValue_SetReal(&result, s->m_loopmode))
SEQ_BUILTIN(F_Loopmode, "sequence_loopmode", 2, s->m_loopmode = QXGetArgInt32(args, 1))
SEQ_BUILTIN(F_GetTracks, "sequence_get_tracks", 1, {
  int32_t n = 0, cap = 0;
  int32_t* ids = nullptr;
  for (CSequenceBaseTrack* t = s->m_pFirstTrack; t && n < (1 << 20); t = t->m_pNext) {
    if (n == cap) {
      cap = cap ? cap * 2 : 8;
      ids = (int32_t*)MemRealloc_CodeMain(ids, sizeof(int32_t) * (size_t)cap);
    }
    ids[n++] = t->m_trackId;
  }
  Reals(&result, ids, n);
  MemFree(ids);
})
SEQ_BUILTIN(F_GetObjects, "sequence_get_objects", 1, {
  int32_t n = 0;
  int32_t* objects = CSequence_GetObjects(s, &n);
  Reals(&result, objects, n);
  MemFree(objects);
})

#define TRACK_BUILTIN(fn, name, argc, initial, ...)                                        \
  void fn(RValue& result, QXObjectBase*, QXObjectBase*, int count, RValue* args) {          \
    RValue_SetReal(&result, initial);                                                        \
    if (!Count(count, argc, name)) return;                                                   \
    CSequenceBaseTrack* t = SequenceTrack_GetFromValue(&args[0]);                            \
    if (!t) return;                                                                          \
    __VA_ARGS__;                                                                             \
  }
TRACK_BUILTIN(F_TrackGetName, "sequence_track_get_name", 1, -1,
              RValue_SetStringCopy(&result, t->m_name ? t->m_name : ""))
TRACK_BUILTIN(F_TrackGetType, "sequence_track_get_type", 1, -1, RValue_SetReal(&result, t->m_type))
TRACK_BUILTIN(F_TrackNumKeyframes, "sequence_track_get_numkeyframes", 1, 0,
              RValue_SetReal(&result, t->GetNumKeyframes()))
TRACK_BUILTIN(F_TrackGetTracks, "sequence_track_get_tracks", 1, 0, {
  int32_t n = 0, cap = 0;
  int32_t* ids = nullptr;
  for (CSequenceBaseTrack* s = t->m_pFirstSub; s && n < (1 << 20); s = s->m_pNext) {
    if (n == cap) {
      cap = cap ? cap * 2 : 8;
      ids = (int32_t*)MemRealloc_CodeMain(ids, sizeof(int32_t) * (size_t)cap);
    }
    ids[n++] = s->m_trackId;
  }
  Reals(&result, ids, n);
  MemFree(ids);
})
TRACK_BUILTIN(F_TrackGetCurves, "sequence_track_get_animcurves", 1, -1, {
  int32_t* ids = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)(t->m_ownedCurveCount + 1));
  for (int32_t i = 0; i < t->m_ownedCurveCount; ++i) ids[i] = t->m_ownedCurves[i] ? t->m_ownedCurves[i]->m_index : -1;
  Reals(&result, ids, t->m_ownedCurveCount);
  MemFree(ids);
})

void F_TrackGetKeyframe(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Count(argc, 2, "sequence_track_get_keyframe")) return;
  const int32_t index = QXGetArgInt32(args, 1);
  CSequenceBaseTrack* t = SequenceTrack_GetFromValue(&args[0]);
  if (index < 0 || !t) return;
  switch (t->m_type) {
    case SEQTRACK_GRAPHIC: case SEQTRACK_AUDIO: case SEQTRACK_REAL: case SEQTRACK_COLOUR: case SEQTRACK_BOOL:
    case SEQTRACK_STRING: case SEQTRACK_SEQUENCE: case SEQTRACK_INSTANCE: case SEQTRACK_TEXT: case SEQTRACK_PARTICLE:
      break;
    default: return;
  }
  if (index >= t->GetNumKeyframes()) return;
  CKeyFrameStore* store = t->GetKeyframeStore();
  Keyframe* k = store ? store->At(index) : nullptr;
  if (!k) return;
  const int map = DsMap_Create();
  DsMap_AddDouble(map, "key", k->m_frame);
  DsMap_AddDouble(map, "length", k->m_length);
  DsMap_AddDouble(map, "stretch", k->m_stretch ? 1 : 0);
  DsMap_AddDouble(map, "disabled", k->m_disabled ? 1 : 0);
  CTrackKeyBase* key = Keyframe_GetFirstChannelData(k);
  if (key) {
    auto index_ = [&](const char* name) { DsMap_AddDouble(map, name, static_cast<CIndexTrackKey*>(key)->m_index); };
    switch (key->m_keyType) {
      case SEQKEY_GRAPHIC: index_("sprite_index"); break;
      case SEQKEY_SEQUENCE: index_("sequence_index"); break;
      case SEQKEY_INSTANCE: index_("object_index"); break;
      case SEQKEY_PARTICLE: index_("particle_index"); break;
      case SEQKEY_AUDIO: {
        auto* a = static_cast<CAudioTrackKey*>(key);
        DsMap_AddDouble(map, "sound_index", a->m_soundIndex);
        DsMap_AddDouble(map, "emitter_index", a->m_emitterIndex);
        DsMap_AddDouble(map, "mode", a->m_playbackMode);
        break;
      }
      case SEQKEY_REAL: {
        auto* r = static_cast<CRealTrackKey*>(key);
        DsMap_AddDouble(map, "value", r->m_value);
        double curve = -1;
        if (r->m_curveIndex != -1) {
          CAnimCurve* c = r->m_curveEmbedded ? t->FindOwnedCurve(r->m_curveIndex)
                                             : CAnimCurveManager::GetCurve(r->m_curveIndex);
          if (c) curve = c->m_index;
        }
        DsMap_AddDouble(map, "curve_index", curve);
        break;
      }
      case SEQKEY_COLOUR:
        DsMap_AddDouble(map, "value", (double)(uint32_t) static_cast<CColorTrackKey*>(key)->m_colour);
        break;
      case SEQKEY_BOOL: DsMap_AddDouble(map, "value", static_cast<CBoolTrackKey*>(key)->m_value ? 1 : 0); break;
      case SEQKEY_STRING: {
        const char* v = static_cast<CStringTrackKey*>(key)->m_value;
        DsMutex_Lock();
        DsMap_AddStringLocked(map, "value", v ? v : "");
        DsMutex_Unlock();
        break;
      }
      case SEQKEY_TEXT: {
        auto* x = static_cast<CTextTrackKey*>(key);
        DsMutex_Lock();
        DsMap_AddStringLocked(map, "text", x->m_text ? x->m_text : "");
        DsMutex_Unlock();
        DsMap_AddDouble(map, "wrap", x->m_wrap ? 1 : 0);
        DsMap_AddDouble(map, "alignmentV", (x->m_alignment >> 8) & 0xFF);
        DsMap_AddDouble(map, "alignmentH", x->m_alignment & 0xFF);
        DsMap_AddDouble(map, "font_index", x->m_fontIndex);
        break;
      }
      default: break;
    }
  }
  RValue_SetReal(&result, map);
}

SequenceTrackType TrackTypeOf(int32_t type) {
  switch (type) {
    case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 13: case 14:
    case 17: case 18:
      return (SequenceTrackType)type;
    default: return SEQTRACK_NONE;
  }
}
SequenceKeyType KeyTypeOf(int32_t type) {
  switch (type) {
    case 1: return SEQKEY_GRAPHIC;
    case 2: return SEQKEY_AUDIO;
    case 3: return SEQKEY_REAL;
    case 4: return SEQKEY_COLOUR;
    case 5: return SEQKEY_BOOL;
    case 6: return SEQKEY_STRING;
    case 7: return SEQKEY_SEQUENCE;
    case 13: return SEQKEY_SPRITEFRAMES;
    case 14: return SEQKEY_INSTANCE;
    case 15: return SEQKEY_MESSAGE;
    case 16: return SEQKEY_MOMENT;
    case 17: return SEQKEY_TEXT;
    case 18: return SEQKEY_PARTICLE;
    default: return SEQKEY_TYPE_COUNT;
  }
}

void F_TrackNew(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "sequencetrack_new() - requires a type parameter")) return;
  const SequenceTrackType type = TrackTypeOf(QXGetArgInt32(args, 0));
  CSequenceBaseTrack* t = type == SEQTRACK_NONE ? nullptr : SequenceTrack_Create(type);
  if (!t) {
    ReportRuntimeError("Unsupported track type");
    return;
  }
  RValue_SetObject(&result, t);
}

void F_KeyframeNew(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "sequencekeyframe_new() - requires a type parameter")) return;
  const SequenceKeyType type = KeyTypeOf(QXGetArgInt32(args, 0));
  if (type == SEQKEY_TYPE_COUNT) {
    ReportRuntimeError("Unsupported keyframe type");
    return;
  }
  RValue_SetObject(&result, new Keyframe(type, 0, 0, false, false, new KeyChannelMap(1)));
}

void F_KeyDataNew(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "sequencekeyframedata_new() - requires a type parameter")) return;
  const SequenceKeyType type = KeyTypeOf(QXGetArgInt32(args, 0));
  CTrackKeyBase* key = type == SEQKEY_TYPE_COUNT ? nullptr : TrackKey_Create(type);
  if (!key) {
    ReportRuntimeError("Unsupported keyframe type");
    return;
  }
  RValue_SetObject(&result, key);
}

void F_OverrideObject(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!Count(argc, 3, "sequence_instance_override_object")) return;
  QXObjectBase* o = RValue_Kind(args[0]) == VALUE_OBJECT ? args[0].pObj : nullptr;
  if (!o || o->m_kind != OBJECT_KIND_SEQUENCEINSTANCE) {
    ReportRuntimeError("sequence_instance_override_object() - specified sequence instance is not valid");
    return;
  }
  auto* inst = static_cast<CSequenceInstance*>(o);
  CSequence* s = CSequenceManager::GetSequence(inst->m_sequence);
  if (!s) return;
  const int32_t object = QXGetArgInt32(args, 1), replacement = QXGetArgInt32(args, 2);
  const int32_t depth = TrackPathStack_Depth();
  TrackPathStack_Push(s);
  try {
    SequenceInstance_OverrideObject(inst, s->m_pLastTrack, object, replacement, -1);
  } catch (...) {
    while (TrackPathStack_Depth() > depth) TrackPathStack_Pop();
    throw;
  }
  TrackPathStack_Pop();
}
}  // namespace

TRoutine Sequence_FindBuiltin(const char* name) {
  struct Entry {
    const char* name;
    TRoutine fn;
  };
  static const Entry kEntries[] = {
      {"sequence_create", F_Create},
      {"sequence_destroy", F_Destroy},
      {"sequence_exists", F_Exists},
      {"sequence_get", F_Get},
      {"sequence_get_name", F_GetName},
      {"sequence_name", F_Name},
      {"sequence_get_length", F_GetLength},
      {"sequence_length", F_Length},
      {"sequence_get_fps", F_GetFps},
      {"sequence_fps", F_Fps},
      {"sequence_get_loopmode", F_GetLoopmode},
      {"sequence_loopmode", F_Loopmode},
      {"sequence_get_tracks", F_GetTracks},
      {"sequence_get_objects", F_GetObjects},
      {"sequence_instance_override_object", F_OverrideObject},
      {"sequence_track_get_name", F_TrackGetName},
      {"sequence_track_get_type", F_TrackGetType},
      {"sequence_track_get_numkeyframes", F_TrackNumKeyframes},
      {"sequence_track_get_tracks", F_TrackGetTracks},
      {"sequence_track_get_animcurves", F_TrackGetCurves},
      {"sequence_track_get_keyframe", F_TrackGetKeyframe},
      {"sequence_track_new", F_TrackNew},
      {"sequence_keyframe_new", F_KeyframeNew},
      {"sequence_keyframedata_new", F_KeyDataNew},
  };
  for (const Entry& e : kEntries) {
    if (!std::strcmp(e.name, name)) return e.fn;
  }
  return nullptr;
}
