// Sequence playback: keyframe lookups and parameter samples, the play head and its
// modes, pause and play, the event methods, the per-step update of a room's sequence
// elements, and the moments and broadcast messages the head passes.
#include "Files/TimeLine/Sequence_Play.h"

#include <cmath>
#include <cstring>

#include "Files/Animation/Sequence.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/Object.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Eval.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Platform/MemoryManager.h"

SequencePlayState g_SequencePlay;

void SequencePlay_Reset() {
  SequencePlayState& s = g_SequencePlay;
  MemFree(s.messages.items);
  MemFree(s.moments.items);
  MemFree(s.spriteMessages.items);
  MemFree(s.pathStack);
  s = SequencePlayState{};
}

// --- the track path stack -------------------------------------------------------------------------

void TrackPathStack_Push(void* object) {
  SequencePlayState& s = g_SequencePlay;
  if (s.pathCount == s.pathCapacity) {
    s.pathCapacity = s.pathCapacity ? s.pathCapacity * 2 : 1;
    s.pathStack = (void**)MemRealloc_CodeMain(s.pathStack, sizeof(void*) * (size_t)s.pathCapacity);
  }
  s.pathStack[s.pathCount++] = object;
}

void TrackPathStack_Pop() {
  if (g_SequencePlay.pathCount > 0) --g_SequencePlay.pathCount;
}

void TrackPathStack_Copy(TrackPath* out) {
  TrackPath p;
  p.count = g_SequencePlay.pathCount;
  p.elements = g_SequencePlay.pathStack;
  out->Assign(p);
  p.count = 0;
  p.elements = nullptr;
}

int32_t TrackPathStack_Depth() { return g_SequencePlay.pathCount; }

// --- keyframe lookups ------------------------------------------------------------------------------

namespace {
constexpr float kLargestFloat = 3.40282347e+38f;

// The span a lookup tests: a stretched last keyframe reaches everything after it.
float LookupSpan(const CKeyFrameStore* s, int32_t i, float end) {
  const Keyframe* k = s->m_keyframes[i];
  if (!k->m_stretch) return k->m_length;
  if (i + 1 < s->m_count) return s->m_keyframes[i + 1]->m_frame - k->m_frame;
  (void)end;
  return kLargestFloat;
}

bool Holds(const CKeyFrameStore* s, int32_t i, float t, float end) {
  const Keyframe* k = s->m_keyframes[i];
  return k->m_frame <= t && t < k->m_frame + LookupSpan(s, i, end);
}

// The probe the binary search settles on (-1 for an empty store); `found` when a probe
// held the time on the way.
int32_t Probe(const CKeyFrameStore* s, float t, float end, bool* found) {
  *found = false;
  const int32_t n = s->m_count;
  if (n == 0) return -1;
  int32_t mid = n / 2;
  if (n > 1) {
    int32_t lo = 0, hi = n;
    while (lo != mid) {
      if (Holds(s, mid, t, end)) {
        *found = true;
        return mid;
      }
      if (t < s->m_keyframes[mid]->m_frame) {
        hi = mid;
      } else {
        lo = mid;
      }
      mid = (lo + hi) / 2;
    }
  }
  return mid;
}
}  // namespace

int32_t CKeyFrameStore::FindKeyframeAt(float t, float end) const {
  bool found = false;
  const int32_t mid = Probe(this, t, end, &found);
  if (mid < 0 || found) return mid;
  if (Holds(this, mid, t, end)) return mid;
  const Keyframe* k = m_keyframes[mid];
  if (mid == m_count - 1 && t == end && k->m_frame + (k->m_stretch ? end - k->m_frame : k->m_length) == end) return mid;
  return -1;
}

float CKeyFrameStore::GetKeyframeSpan(int32_t i, float end) const {
  if (i < 0 || i >= m_count) return 0;
  const Keyframe* k = m_keyframes[i];
  if (!k->m_stretch) return k->m_length;
  const float next = i + 1 < m_count ? m_keyframes[i + 1]->m_frame : end;
  return next - k->m_frame - 1;
}

float SpriteFramesTrack_GetFrameAtTime(CSequenceBaseTrack* track, float t) {
  CKeyFrameStore* s = track ? track->OwnStore() : nullptr;
  if (!s || s->m_count == 0) return -1.0f;
  bool found = false;
  int32_t c = Probe(s, t, kLargestFloat, &found);
  if (!found && !Holds(s, c, t, kLargestFloat)) return -1.0f;
  Keyframe* kc = s->m_keyframes[c];
  Keyframe* kd = c + 1 < s->m_count ? s->m_keyframes[c + 1] : nullptr;
  CTrackKeyBase* a = Keyframe_GetFirstChannelData(kc);
  CTrackKeyBase* b = kd ? Keyframe_GetFirstChannelData(kd) : nullptr;
  const float f = kc->m_frame;
  auto index = [](CTrackKeyBase* key) { return (float)static_cast<CIndexTrackKey*>(key)->m_index; };
  if (a && b) return index(a) + (t - f) / (kd->m_frame - f) * (index(b) - index(a));
  if (a) {
    float end = f + kc->m_length;
    if (end == f) end = f + 1;
    return index(a) + (t - f) / (end - f);
  }
  return b ? index(b) : -1.0f;
}

// --- parameter samples -------------------------------------------------------------------------

namespace {
bool FollowsCurve(const CTrackKeyBase* key) {
  if (key->m_keyType != SEQKEY_REAL && key->m_keyType != SEQKEY_COLOUR) return false;
  const CCurveTrackKey* k = static_cast<const CCurveTrackKey*>(key);
  return k->m_curveIndex != -1 || (k->m_curveEmbedded && k->m_pEmbeddedCurve);
}

void AppendChannelSamples(CAnimCurve* curve, CSequenceParameterTrack* track, int32_t c, int32_t r, float start,
                          float span, float scale) {
  CAnimCurveChannel* ch = curve->Channel(c);
  if (!ch) return;
  if (ch->NeedsRebuild()) {
    ch->RefreshPoints();
    ch->m_changeStamp = g_Sequences.changeCounter;
  }
  for (int32_t i = 0; i < ch->m_sampleCount; ++i) {
    ParameterSample* s = track->AddSample(r);
    if (!s) return;
    s->time = span * ch->m_samples[i].x + start;
    s->value = scale * ch->m_samples[i].y;
  }
}

void AddPlain(CSequenceParameterTrack* t, int32_t r, float time, float value) {
  if (ParameterSample* s = t->AddSample(r)) {
    s->time = time;
    s->value = value;
  }
}

float ColourRow(uint32_t c, int32_t r) {
  switch (r) {
    case 0: return (float)((c >> 24) & 0xFF) / 255.0f;
    case 1: return (float)(c & 0xFF) / 255.0f;
    case 2: return (float)((c >> 8) & 0xFF) / 255.0f;
    case 3: return (float)((c >> 16) & 0xFF) / 255.0f;
    default: return 0;
  }
}
}  // namespace

void SequenceParameterTrack_BuildRow(CSequenceParameterTrack* t, int32_t r, float x) {
  const bool colour = t->m_type == SEQTRACK_COLOUR;
  const float L = x + 1;
  CKeyFrameStore* store = t->OwnStore();
  if (!store) return;
  const int32_t n = store->m_count;
  for (int32_t i = 0; i < n; ++i) {
    Keyframe* k = store->m_keyframes[i];
    Keyframe* next = i + 1 < n ? store->m_keyframes[i + 1] : nullptr;
    CTrackKeyBase** own = k->m_channels ? k->m_channels->Find(r) : nullptr;
    CTrackKeyBase* key = own ? *own : nullptr;
    if (!key) {
      CTrackKeyBase* first = Keyframe_GetFirstChannelData(k);
      if (first && (colour || FollowsCurve(first))) key = first;
    }
    if (!key || (key->m_keyType != SEQKEY_REAL && key->m_keyType != SEQKEY_COLOUR)) continue;
    const CCurveTrackKey* ck = static_cast<const CCurveTrackKey*>(key);
    if (FollowsCurve(key)) {
      int32_t s;
      if (!k->m_stretch) {
        s = (int32_t)k->m_length;
      } else if (!next) {
        if (L <= 0) continue;
        s = (int32_t)(L - k->m_frame);
      } else {
        s = next->m_frame > k->m_frame ? (int32_t)(next->m_frame - k->m_frame) : (int32_t)k->m_length;
      }
      CAnimCurve* curve = ck->m_curveEmbedded ? ck->m_pEmbeddedCurve : CAnimCurveManager::GetCurve(ck->m_curveIndex);
      if (!curve) {
        Console_DebugPrintf("Could not find anim curve.\n");
        continue;
      }
      const int32_t c = r < curve->m_channelCount ? r : curve->m_channelCount - 1;
      if (c < 0) continue;
      AppendChannelSamples(curve, t, c, r, k->m_frame, (float)s, colour ? 1.0f / 255.0f : 1.0f);
      continue;
    }
    const float v = colour ? ColourRow((uint32_t) static_cast<const CColorTrackKey*>(key)->m_colour, r)
                           : static_cast<const CRealTrackKey*>(key)->m_value;
    AddPlain(t, r, k->m_frame, v);
    // Colour holds end a frame earlier: the ramp to the next key takes the span's last frame.
    const float early = colour ? 1.0f : 0.0f;
    if (k->m_stretch && !next) {
      if (L - k->m_frame > 1) AddPlain(t, r, L, v);
    } else if (k->m_stretch) {
      if (next->m_frame > k->m_frame + 1) AddPlain(t, r, next->m_frame - early, v);
    } else if (k->m_length > 1) {
      AddPlain(t, r, k->m_frame + k->m_length - early, v);
    }
  }
}

bool SequenceRealTrack_Integrate(CSequenceParameterTrack* t, int32_t r, float a, float b, float* out) {
  if (!out || !t->IsEnabled() || !t->OwnStore() || t->OwnStore()->m_count == 0 || !t->m_sampleCounts) return false;
  if (r < 0 || r >= t->m_rowCount || t->m_sampleCounts[r] <= 0) return false;
  if (b - a <= 0) {
    *out = 0;
    return true;
  }
  const int32_t n = t->m_sampleCounts[r];
  const ParameterSample* s = t->m_samples[r];
  if (n == 1) {
    *out = (b - a) * s[0].value;
    return true;
  }
  double sum = 0;
  const float head = std::fmin(s[0].time, b) - a;
  if (head > 0) sum += head * s[0].value;
  for (int32_t i = 0; i + 1 < n && b > s[i].time; ++i) {
    const float t0 = s[i].time, t1 = s[i + 1].time;
    if (a >= t1) continue;
    const float w = std::fmin(t1, b) - std::fmax(t0, a);
    if (w <= 0) continue;
    if (t->m_interpolation == 1 && t1 > t0) {
      const float slope = (s[i + 1].value - s[i].value) / (t1 - t0);
      sum += slope * 0.5f * w * w + (s[i].value + slope * std::fmax(0.0f, a - t0)) * w;
    } else {
      sum += w * s[i].value;
    }
  }
  const float tail = b - std::fmax(a, s[n - 1].time);
  if (tail > 0) sum += tail * s[n - 1].value;
  *out = sum > 0 ? (float)sum : 0.0f;
  return true;
}

// --- the play head -------------------------------------------------------------------------------

void Sequence_WrapHeadPosition(const CSequence* q, float* h, float* d, bool* finished, bool* wrapped) {
  *finished = false;
  const float L = q->m_length;
  switch (q->m_loopmode) {
    case 0:
      if (*h <= 0) {
        *h = 0;
        if (*d < 0) *finished = *wrapped = true;
      } else if (*h >= L) {
        *h = L;
        if (*d > 0) *finished = *wrapped = true;
      }
      break;
    case 1:
      if (*h < 0 || *h >= L) {
        *wrapped = true;
        *h = Sprite_WrapFrame(*h, L);
      }
      break;
    case 2:
      if (*h < 0 || *h >= L) {
        if (*h < 0) *h = -*h;
        // A length of 0 or below cannot reflect: the head stays and plays forward.
        const double turns = L > 0 ? std::trunc((double)*h / L) : 0;
        const float w = Sprite_WrapFrame(*h, L);
        if (std::fmod(turns, 2.0) != 0) {
          *h = L - w;
          *d = -1.0f;
        } else {
          *h = w;
          *d = 1.0f;
        }
        *wrapped = true;
      }
      break;
    default:
      break;
  }
}

float Sequence_StepRate(const CSequence* q, double g) {
  if (q->m_playbackSpeedType == 1) return q->m_playbackSpeed;
  return (float)((double)q->m_playbackSpeed / g);
}

void SequenceInstance_Pause(CSequenceInstance* inst) {
  if (!inst || inst->m_paused) return;
  inst->m_paused = true;
  for (int32_t i = 0; i < inst->m_voices.count; ++i) {
    const int32_t v = inst->m_voices.entries[i]->voice;
    if (v != -1 && !Audio_IsPaused(v)) Audio_PauseSound(v);
  }
  SequenceInstance_SetInstancesInSequence(inst, false);
}

void SequenceInstance_Play(CSequenceInstance* inst) {
  if (!inst || !inst->m_paused) return;
  inst->m_paused = false;
  for (int32_t i = 0; i < inst->m_voices.count; ++i) {
    const int32_t v = inst->m_voices.entries[i]->voice;
    if (v != -1 && Audio_IsPaused(v)) Audio_ResumeSound(v);
  }
}

// --- event methods -------------------------------------------------------------------------------

namespace {
const char* EventMethodName(int32_t type, int32_t subtype, bool instanceEvents) {
  if (type == EVENT_STEP) {
    if (subtype == 0) return "event_step";
    if (subtype == 1) return "event_step_begin";
    if (subtype == 2) return "event_step_end";
    return nullptr;
  }
  if (instanceEvents) {
    if (type == EVENT_CREATE) return "event_create";
    if (type == EVENT_DESTROY) return "event_destroy";
    if (type == EVENT_CLEANUP) return "event_clean_up";
    return nullptr;
  }
  if (type == EVENT_OTHER) {
    if (subtype == 75) return "event_async_system";
    if (subtype == 76) return "event_broadcast_message";
  }
  return nullptr;
}

// Calls a method value held in a member with the sequence instance as self. The value
// is copied first: the method may overwrite the member.
void CallWithSelf(QXObjectBase* self, const RValue* member) {
  if (!member || RValue_Kind(member) != VALUE_OBJECT || !member->pObj ||
      member->pObj->m_kind != OBJECT_KIND_SCRIPTREF) {
    return;
  }
  RValueHolder method;
  RValue_Assign(method.get(), member);
  CScriptRef* ref = static_cast<CScriptRef*>(method.get()->pObj);
  RValue_SetUndefined(&ref->m_boundSelf);
  RValueHolder result;
  CallMethodValueSelf(self, result.get(), method.get(), 0, nullptr);
}

void RunEventMethod(CSequenceInstance* inst, const char* name) {
  CSequence* seq = CSequenceManager::GetSequence(inst->m_sequence);
  if (!seq) return;
  CallWithSelf(inst, seq->FindMember(name));
}

// A copy of the room's element ids: a handler may add or remove elements while the
// list is walked.
struct IdSnapshot {
  int32_t* ids = nullptr;
  int count = 0;
  explicit IdSnapshot(const RoomIdList& list) : count(list.count) {
    if (count > 0) {
      ids = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)count);
      std::memcpy(ids, list.ids, sizeof(int32_t) * (size_t)count);
    }
  }
  ~IdSnapshot() { MemFree(ids); }
  IdSnapshot(const IdSnapshot&) = delete;
  IdSnapshot& operator=(const IdSnapshot&) = delete;
};

CLayerSequenceElement* SequenceElement(CRoom* room, int32_t id) {
  CLayerElementBase* e = GetLayerElementFromID(room, id);
  return e && e->kind == LAYER_ELEMENT_SEQUENCE ? static_cast<CLayerSequenceElement*>(e) : nullptr;
}
}  // namespace

void CSequenceManager::PerformEvent(CRoom* room, int32_t type, int32_t subtype) {
  if (!room) return;
  const char* name = EventMethodName(type, subtype, false);
  if (!name) return;
  IdSnapshot ids(room->m_sequenceElements);
  for (int i = 0; i < ids.count; ++i) {
    CLayerSequenceElement* e = SequenceElement(room, ids.ids[i]);
    CSequenceInstance* inst = e ? GetInstance(e->instanceId) : nullptr;
    if (!inst || inst->m_paused || inst->m_finished) continue;
    GCRootScope keep(inst);
    RunEventMethod(inst, name);
  }
}

void CSequenceManager::PerformInstanceEvent(CSequenceInstance* inst, int32_t type, int32_t subtype) {
  if (!inst) return;
  const char* name = EventMethodName(type, subtype, true);
  if (!name) return;
  GCRootScope keep(inst);
  RunEventMethod(inst, name);
}

// --- binding ------------------------------------------------------------------------------------

int32_t SequenceInstance_CreateForElement(CRoom* room, CLayerSequenceElement* element) {
  if (!element) return -1;
  CSequenceInstance* inst = CSequenceManager::CreateInstance();
  if (!inst) return -1;
  inst->m_sequence = element->sequenceIndex;
  inst->m_headPosition = element->headPosition;
  inst->m_speedScale = element->animationSpeed;
  element->instanceId = inst->m_tableIndex;
  if (room) room->AddSequenceElement(element->id);
  CSequenceManager::PerformInstanceEvent(inst, EVENT_CREATE, 0);
  return element->instanceId;
}

void SequenceInstance_DestroyForElement(CRoom*, CLayerSequenceElement* element) {
  if (!element) return;
  CSequenceInstance* inst = CSequenceManager::GetInstance(element->instanceId);
  element->instanceId = -1;
  if (!inst) return;
  CSequenceManager::PerformInstanceEvent(inst, EVENT_CLEANUP, 0);
  CSequenceManager::DestroyInstance(inst);
}

// --- the update --------------------------------------------------------------------------------

void CSequenceManager::UpdateInstance(CLayerSequenceElement* e, bool drawRefresh) {
  if (!e) return;
  CSequenceInstance* inst = GetInstance(e->instanceId);
  if (!inst) return;
  if (e->changedParams == 0 && (drawRefresh || (inst->m_paused && inst->m_tracksCreated) || inst->m_finished)) return;
  const double g = g_FrameLoop.timer.speed;
  inst->m_wrapped = false;
  GCRootScope keep(inst);
  const int32_t layerId = e->layer ? e->layer->id : -1;
  if (!inst->m_tracksCreated) {
    if (CSequence* seq = GetSequence(inst->m_sequence)) {
      TrackPathStack_Push(seq);
      SequenceInstance_OverrideObject(inst, seq->m_pLastTrack, -1, -1, layerId);
      SequenceInstance_CreateAudioEmitters(inst, seq->m_pLastTrack);
      TrackPathStack_Pop();
    }
    inst->m_tracksCreated = true;
    // A Create event of a track instance may have removed the element.
    if (GetInstance(e->instanceId) != inst) return;
  }
  CSequence* seq = GetSequence(inst->m_sequence);
  if (!seq) return;
  TrackPathStack_Push(seq);
  inst->m_prevHeadPosition = inst->m_headPosition;
  const bool playing = !drawRefresh && !inst->m_paused && !inst->m_finished;
  if (playing) {
    const float r = Sequence_StepRate(seq, g);
    inst->m_headPosition = (inst->m_speedScale * inst->m_headDirection) * r + inst->m_headPosition;
  }
  bool finished = false, wrapped = false;
  Sequence_WrapHeadPosition(seq, &inst->m_headPosition, &inst->m_headDirection, &finished, &wrapped);
  inst->m_wrapped = wrapped;
  float m[16];
  Sequence_ElementMatrix(seq, e, m);
  Sequence_EvaluateInstance(e, seq, inst, m);
  if (playing) {
    SequenceInstance_QueueMessages(inst, seq, e->id, g);
    SequenceInstance_QueueMoments(inst, seq, e->id, g);
  }
  if (finished) {
    SequenceInstance_SetInstancesInSequence(inst, false);
    for (int32_t i = 0; i < inst->m_voices.count; ++i) {
      SequenceVoice* v = inst->m_voices.entries[i];
      Audio_StopSound(v->voice);
      v->voice = -1;
    }
  }
  inst->m_finished = finished;
  e->changedParams = 0;
  TrackPathStack_Pop();
}

void CSequenceManager::UpdateInstances(CRoom* room) {
  if (!room) return;
  g_SequencePlay.messages.count = 0;
  g_SequencePlay.moments.count = 0;
  IdSnapshot ids(room->m_sequenceElements);
  for (int i = 0; i < ids.count; ++i) {
    if (CLayerSequenceElement* e = SequenceElement(room, ids.ids[i])) UpdateInstance(e, false);
  }
  Sequence_DispatchMessages();
  Sequence_RunMoments();
}

void Sequence_UpdateRoom() { CSequenceManager::UpdateInstances(g_Room.current); }

// --- moments and messages ------------------------------------------------------------------------

namespace {
void Append(SequenceEventQueue& q, Keyframe* k, int32_t id, CSequenceInstance* inst) {
  if (q.count == q.capacity) {
    q.capacity = q.capacity ? q.capacity * 2 : 1;
    q.items = (SequenceQueuedEvent*)MemRealloc_CodeMain(q.items, sizeof(SequenceQueuedEvent) * (size_t)q.capacity);
  }
  q.items[q.count++] = SequenceQueuedEvent{k, id, inst};
}

void QueuePassed(CKeyFrameStore* store, const CSequence* q, float r, float direction, float from, float to,
                 bool wrapped, SequenceEventQueue& queue, int32_t id, CSequenceInstance* inst) {
  if (!store || store->GetKeyframeCount() == 0) return;
  const float d = r < 0 ? -direction : direction;
  int32_t firsts[2], lasts[2];
  const float step = r != 0 ? 1.0f / std::fabs(r) : 0.0f;
  if (!store->GetKeyframesPassed(q->m_loopmode, step, q->m_length, from, to, d, firsts, lasts, true, wrapped)) return;
  for (int range = 0; range < 2; ++range) {
    const int32_t first = firsts[range], last = lasts[range];
    if (first == -1) continue;
    const int32_t stepBy = first <= last ? 1 : -1;
    for (int32_t i = first;; i += stepBy) {
      if (Keyframe* k = store->At(i)) Append(queue, k, id, inst);
      if (i == last) break;
    }
  }
}

float InstanceRate(const CSequenceInstance* inst, const CSequence* q, double g) {
  float r = Sequence_StepRate(q, g);
  if (inst->m_speedScale != 0) r *= inst->m_speedScale;
  return r;
}

void Dispatch(SequenceEventQueue& q, const char* type) {
  CRoom* room = g_Room.current;
  for (int32_t n = 0; n < q.count; ++n) {
    CTrackKeyBase* first = Keyframe_GetFirstChannelData(q.items[n].keyframe);
    if (!first || first->m_keyType != SEQKEY_MESSAGE) continue;
    CMessageEventKey* key = static_cast<CMessageEventKey*>(first);
    const int32_t elementId = q.items[n].elementId;
    GCRootScope keepKey(key);
    for (int32_t m = 0; m < key->m_eventCount; ++m) {
      const char* text = key->m_events[m] ? key->m_events[m] : "";
      const int map = CreateDsMap(3, "event_type", 0.0, type, "element_id", (double)elementId, nullptr, "message", 0.0,
                                  text);
      g_Published.eventDataMap = map;
      CSequenceManager::PerformEvent(room, EVENT_OTHER, 76);
      const int64_t b = g_Instances.stageCounter++;
      // The handlers' ids first: a handler may create or destroy instances, and the
      // object lists may be rebuilt while the message is performed.
      int32_t count = 0, capacity = 0;
      int32_t* ids = nullptr;
      for (int i = 0; i < ObjectList_Count(EVENT_OTHER, 76); ++i) {
        CObject* obj = Object_FindByIndex(ObjectList_Items(EVENT_OTHER, 76)[i]);
        for (CObjectInstanceNode* node = obj ? obj->m_instances.first : nullptr; node; node = node->next) {
          if (count == capacity) {
            capacity = capacity ? capacity * 2 : 16;
            ids = (int32_t*)MemRealloc_CodeMain(ids, sizeof(int32_t) * (size_t)capacity);
          }
          ids[count++] = node->inst->id;
        }
      }
      for (int32_t i = 0; i < count; ++i) {
        CInstance* inst = CInstance_FindById(ids[i]);
        if (!inst || !inst->IsActive() || inst->m_creationStep > b) continue;
        Perform_Event(inst, inst, EVENT_OTHER, 76);
      }
      MemFree(ids);
      if (g_Published.eventDataMap >= 0) {
        DsMutex_Lock();
        DsMap_Destroy(g_Published.eventDataMap);
        DsMutex_Unlock();
      }
      g_Published.eventDataMap = -1;
    }
  }
}
}  // namespace

void SequenceInstance_QueueMessages(CSequenceInstance* inst, CSequence* q, int32_t id, double g) {
  if (!inst || !q) return;
  QueuePassed(q->m_pMessageEvents, q, InstanceRate(inst, q, g), inst->m_headDirection, inst->m_prevHeadPosition,
              inst->m_headPosition, inst->m_wrapped, g_SequencePlay.messages, id, nullptr);
}

void SequenceInstance_QueueMoments(CSequenceInstance* inst, CSequence* q, int32_t id, double g) {
  if (!inst || !q) return;
  (void)id;
  QueuePassed(q->m_pMoments, q, InstanceRate(inst, q, g), inst->m_headDirection, inst->m_prevHeadPosition,
              inst->m_headPosition, inst->m_wrapped, g_SequencePlay.moments, inst->m_tableIndex, inst);
}

void Sequence_QueueSpriteMessages(CSequence* q, int32_t id, double g, float scale, float direction, float from,
                                  float to) {
  if (!q) return;
  float r = Sequence_StepRate(q, g);
  if (scale != 0) r *= scale;
  QueuePassed(q->m_pMessageEvents, q, r, direction, from, to, false, g_SequencePlay.spriteMessages, id, nullptr);
}

void Sequence_DispatchMessages() { Dispatch(g_SequencePlay.messages, "sequence event"); }
void Sequence_DispatchQueuedEvents() { Dispatch(g_SequencePlay.spriteMessages, "sprite event"); }
void Sequence_ClearEventQueue() { g_SequencePlay.spriteMessages.count = 0; }

void Sequence_RunMoments() {
  SequenceEventQueue& q = g_SequencePlay.moments;
  for (int32_t n = 0; n < q.count; ++n) {
    // A moment may have destroyed a later entry's instance: only a table entry counts.
    CSequenceInstance* inst = q.items[n].instance;
    if (!inst || CSequenceManager::GetInstance(q.items[n].elementId) != inst) continue;
    CTrackKeyBase* key = Keyframe_GetFirstChannelData(q.items[n].keyframe);
    if (!inst || !key) continue;
    GCRootScope keep(inst);
    CallWithSelf(inst, key->FindMember("event"));
  }
}
