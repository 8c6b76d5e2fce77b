// The sequence table and the table of playing sequence instances: creation in the
// first free slot, lookups, destruction with what a playing instance made, the objects
// a sequence instantiates, the "Sequence" layer of a room and the release at game end.
#include <cstring>

#include "Files/Animation/Sequence.h"
#include "Files/Code/GC.h"
#include "Files/Object/Instance.h"
#include "Files/Particle/Particle.h"
#include "Files/Room/Layer.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/TimeLine/AnimCurve.h"
#include "Files/TimeLine/Sequence_Class.h"
#include "Files/TimeLine/Sequence_Play.h"
#include "Platform/MemoryManager.h"

namespace {
// Puts the object into the first empty slot of a table, growing it (doubling, 0 to 1)
// when it is full; answers the slot.
template <typename T>
int32_t TakeSlot(T**& table, int32_t& count, int32_t& capacity, T* obj) {
  if (count == capacity) {
    const int32_t grown = capacity ? capacity * 2 : 1;
    table = (T**)MemRealloc_CodeMain(table, sizeof(T*) * (size_t)grown);
    for (int32_t i = capacity; i < grown; ++i) table[i] = nullptr;
    capacity = grown;
  }
  for (int32_t i = 0; i < capacity; ++i) {
    if (table[i]) continue;
    table[i] = obj;
    ++count;
    GC_AddRoot(obj);
    return i;
  }
  return -1;
}

template <typename T>
bool GiveSlot(T** table, int32_t& count, int32_t capacity, const QXObjectBase* obj) {
  for (int32_t i = 0; i < capacity; ++i) {
    if (table[i] != obj) continue;
    table[i] = nullptr;
    --count;
    ObjectContainer_Remove(const_cast<QXObjectBase*>(obj));
    return true;
  }
  return false;
}
}  // namespace

CSequence* CSequenceManager::CreateSequence() {
  SequenceState& s = g_Sequences;
  CSequence* seq = new CSequence();
  const int32_t slot = TakeSlot(s.sequences, s.sequenceCount, s.sequenceCapacity, seq);
  if (slot < 0) return nullptr;
  seq->m_index = slot;
  return seq;
}

void CSequenceManager::DestroySequence(CSequence* sequence) {
  if (sequence) GiveSlot(g_Sequences.sequences, g_Sequences.sequenceCount, g_Sequences.sequenceCapacity, sequence);
}

CSequence* CSequenceManager::GetSequence(int32_t index) {
  if (index < 0 || index >= g_Sequences.sequenceCapacity) return nullptr;
  return g_Sequences.sequences[index];
}

CSequence* CSequenceManager::FindByName(const char* name) {
  if (!name) return nullptr;
  for (int32_t i = 0; i < g_Sequences.sequenceCapacity; ++i) {
    CSequence* s = g_Sequences.sequences[i];
    if (s && s->m_name && std::strcmp(s->m_name, name) == 0) return s;
  }
  return nullptr;
}

bool CSequenceManager::Exists(const QXObjectBase* obj) {
  if (!obj) return false;
  for (int32_t i = 0; i < g_Sequences.sequenceCapacity; ++i) {
    if (g_Sequences.sequences[i] == obj) return true;
  }
  return false;
}

bool Sequence_Exists(int32_t index) { return CSequenceManager::GetSequence(index) != nullptr; }

int32_t Sequence_Find(const char* name) {
  CSequence* s = CSequenceManager::FindByName(name);
  return s ? s->m_index : -1;
}

const char* Sequence_Name(int32_t index) {
  CSequence* s = CSequenceManager::GetSequence(index);
  return s ? s->m_name : nullptr;
}

CSequenceInstance* CSequenceManager::CreateInstance() {
  SequenceState& s = g_Sequences;
  CSequenceInstance* inst = new CSequenceInstance();
  const int32_t slot = TakeSlot(s.instances, s.instanceCount, s.instanceCapacity, inst);
  if (slot < 0) return nullptr;
  inst->m_tableIndex = slot;
  return inst;
}

CSequenceInstance* CSequenceManager::GetInstance(int32_t index) {
  if (index < 0 || index >= g_Sequences.instanceCapacity) return nullptr;
  return g_Sequences.instances[index];
}

void CSequenceManager::ReleaseTrackInstances(CSequenceInstance* instance) {
  if (!instance) return;
  for (int32_t i = 0; i < instance->m_trackInstances.count; ++i) {
    SequenceTrackInstance* e = instance->m_trackInstances.entries[i];
    if (e->instanceId < 0) continue;
    CInstance* inst = CInstance_FindById(e->instanceId);
    if (!inst) continue;
    inst->m_instFlags &= ~(uint32_t)(INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_MADE2);
    inst->m_pSequenceInstance = nullptr;  // forgetting needs no barrier
    if (e->owned) inst->Destroy();
    e->instanceId = -1;
  }
}

void CSequenceManager::DestroyInstance(CSequenceInstance* instance) {
  if (!instance) return;
  ReleaseTrackInstances(instance);
  for (int32_t i = 0; i < instance->m_voices.count; ++i) {
    SequenceVoice* v = instance->m_voices.entries[i];
    if (!Audio_EmitterExists(v->emitter)) continue;
    Audio_StopSound(v->voice);
    Audio_FreeEmitter(v->emitter);
    v->voice = -1;
    v->emitter = -1;
  }
  instance->m_particleSystems.ForEach([](int32_t, int32_t& system) {
    if (system != -1) ParticleSystem_Destroy(system);
  });
  instance->m_particleSystems.Reset(128);
  instance->m_particleKeys.Reset(128);
  GiveSlot(g_Sequences.instances, g_Sequences.instanceCount, g_Sequences.instanceCapacity, instance);
}

// --- the objects a sequence makes -------------------------------------------------------------------

namespace {
struct ObjectWalk {
  int32_t* list = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  // Sequences already entered: one that nests itself is walked once.
  CSequence* seen[SEQUENCE_MAX_DEPTH];
  int32_t seenCount = 0;

  void Add(int32_t object) {
    for (int32_t i = 0; i < count; ++i) {
      if (list[i] == object) return;
    }
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 4;
      list = (int32_t*)MemRealloc_CodeMain(list, sizeof(int32_t) * (size_t)capacity);
    }
    list[count++] = object;
  }
  void Keys(CKeyFrameStore* store, void (*each)(ObjectWalk&, CTrackKeyBase*)) {
    if (!store) return;
    for (int32_t i = 0; i < store->m_count; ++i) {
      KeyChannelMap* map = store->m_keyframes[i]->m_channels;
      if (map) map->ForEach([&](int32_t, CTrackKeyBase*& key) { each(*this, key); });
    }
  }
  // The list that ends at `last`, walked from it through its earlier siblings.
  void Tracks(CSequenceBaseTrack* last, int depth) {
    if (depth >= SEQUENCE_MAX_DEPTH) return;
    for (CSequenceBaseTrack* t = last; t; t = t->m_pPrev) {
      switch (t->m_type) {
        case SEQTRACK_INSTANCE:
          Keys(t->OwnStore(), [](ObjectWalk& w, CTrackKeyBase* key) {
            const int32_t object = key ? static_cast<CIndexTrackKey*>(key)->m_index : -1;
            if (object != -1) w.Add(object);
          });
          break;
        case SEQTRACK_CLIPMASK:
          Tracks(t->m_pMaskTrack, depth + 1);
          Tracks(t->m_pSubjectTrack, depth + 1);
          break;
        case SEQTRACK_SEQUENCE: {
          CKeyFrameStore* store = t->OwnStore();
          for (int32_t i = 0; store && i < store->m_count; ++i) {
            KeyChannelMap* map = store->m_keyframes[i]->m_channels;
            if (!map) continue;
            map->ForEach([&](int32_t, CTrackKeyBase*& key) {
              CSequence* nested = key ? CSequenceManager::GetSequence(static_cast<CIndexTrackKey*>(key)->m_index) : nullptr;
              if (nested) Sequence(nested, depth + 1);
            });
          }
          break;
        }
        default:
          break;
      }
      Tracks(t->m_pLastSub, depth + 1);
    }
  }
  void Sequence(CSequence* s, int depth) {
    for (int32_t i = 0; i < seenCount; ++i) {
      if (seen[i] == s) return;
    }
    if (seenCount == SEQUENCE_MAX_DEPTH) return;
    seen[seenCount++] = s;
    Tracks(s->m_pLastTrack, depth);
  }
};
}  // namespace

int32_t* CSequence_GetObjects(CSequence* sequence, int32_t* count) {
  ObjectWalk w;
  if (sequence) w.Sequence(sequence, 0);
  if (count) *count = w.count;
  return w.list;
}

// --- rooms -----------------------------------------------------------------------------------

void Room_AddSequenceLayer(CRoom* room, const int32_t* sequences, int count) {
  if (!room || !sequences || count <= 0) return;
  CLayer* layer = AddLayer(room, 0, "Sequence");
  if (!layer) return;
  if (g_Layer.largestLoadedId < layer->id) Layer_SetMaxLoadedID(layer->id);
  for (int i = 0; i < count; ++i) {
    const int32_t index = sequences[i];
    if (index < 0 || index >= g_Sequences.sequenceCount || !CSequenceManager::GetSequence(index)) continue;
    CLayerSequenceElement* e = AllocSequenceElement();
    e->sequenceIndex = index;
    e->instanceId = -1;
    e->x = 0;
    e->y = 0;
    AddLayerElement(room, layer, e, false);
  }
}

// --- game end and reset ------------------------------------------------------------------------

void Sequence_FreeAll() {
  SequenceState& s = g_Sequences;
  for (int32_t i = 0; i < s.sequenceCapacity; ++i) {
    if (s.sequences[i]) ObjectContainer_Remove(s.sequences[i]);
  }
  for (int32_t i = 0; i < s.instanceCapacity; ++i) {
    if (s.instances[i]) ObjectContainer_Remove(s.instances[i]);
  }
  MemFree(s.sequences);
  MemFree(s.instances);
  s.sequences = nullptr;
  s.instances = nullptr;
  s.sequenceCount = s.sequenceCapacity = 0;
  s.instanceCount = s.instanceCapacity = 0;
  AnimCurve_FreeAll();
}

void Sequence_ResetState() {
  Sequence_FreeAll();
  delete g_Sequences.trackIds;
  // The prototypes are collector roots; the reset's collection frees them.
  for (QXObjectBase* p : g_Sequences.prototypes) {
    if (p) ObjectContainer_Remove(p);
  }
  g_Sequences = SequenceState{};
  SequencePlay_Reset();
}
