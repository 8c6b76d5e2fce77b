// The bus objects, the bus manager with its main bus and user buses, the attachment of
// emitters and the mixing order between buses.
#include "Files/Sound/Audio_Bus.h"

#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/QXOpenAL/QXOpenAL.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"

AudioBusManager* g_pAudioBusManager = nullptr;

namespace {
Mutex s_busLock;  // "Audio Mixer Mutex"

Mutex* BusLock() {
  // Made on first use: the device thread and the game thread may both be first.
  static Mutex* lock = [] {
    Mutex_InitNamed(&s_busLock, "Audio Mixer Mutex");
    return &s_busLock;
  }();
  return lock;
}

struct BusLockScope {
  BusLockScope() { AudioBus_Lock(); }
  ~BusLockScope() { AudioBus_Unlock(); }
  BusLockScope(const BusLockScope&) = delete;
  BusLockScope& operator=(const BusLockScope&) = delete;
};

void AddInto(float* to, const float* from, int32_t n) {
  int32_t i = 0;
  for (; i + 4 <= n; i += 4) {
    to[i] += from[i];
    to[i + 1] += from[i + 1];
    to[i + 2] += from[i + 2];
    to[i + 3] += from[i + 3];
  }
  for (; i < n; ++i) to[i] += from[i];
}

bool HasEmitter(const AudioBus* bus, const CEmitter* e) {
  for (uint64_t i = 0; i < bus->emitters.Length(); ++i) {
    if (bus->emitters.Get((int64_t)i) == e) return true;
  }
  return false;
}

// Takes the first occurrence out, keeping the list without holes.
void RemoveEmitter(AudioBus* bus, const CEmitter* e) {
  const uint64_t n = bus->emitters.Length();
  for (uint64_t i = 0; i < n; ++i) {
    if (bus->emitters.Get((int64_t)i) != e) continue;
    for (uint64_t k = i + 1; k < n; ++k) bus->emitters.Set((int64_t)k - 1, bus->emitters.Get((int64_t)k));
    bus->emitters.SetLength(n - 1);
    return;
  }
}

void AppendEmitter(AudioBus* bus, CEmitter* e) {
  const uint64_t n = bus->emitters.Length();
  bus->emitters.SetLength(n + 1);
  bus->emitters.Set((int64_t)n, e);
}

// --- properties ---------------------------------------------------------------------------

// The prototype lives as long as some bus marks it; with no bus left the collector may
// have freed it, and the next bus makes a new one. A new manager makes a new one too:
// the variable names its members are keyed by may have been rebuilt since.
QXObjectBase* s_prototype = nullptr;
std::atomic<int> s_liveBuses{0};

AudioBus* Self(QXObjectBase* target) { return AudioBus_FromObject(target); }

int32_t IndexArg(const RValue* v) { return (int32_t)RValue_AsInt64(v); }

void GetBypass(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue*) {
  AudioBus* bus = Self(target);
  RValue_SetBool(result, bus && bus->bypass.load(std::memory_order_relaxed));
}

void SetBypass(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  if (AudioBus* bus = Self(target)) bus->bypass.store(RValue_ToBool(&args[0]), std::memory_order_relaxed);
}

void GetGain(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue*) {
  AudioBus* bus = Self(target);
  RValue_SetReal(result, bus ? bus->gain.Gain() : 0.0);
}

void SetGain(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  AudioBus* bus = Self(target);
  if (!bus) return;
  const double g = RValue_Kind(args[0]) == VALUE_REAL ? args[0].val : RValue_ToReal(&args[0]);
  bus->gain.SetGain((float)g);
}

void GetEffects(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue* args) {
  AudioBus* bus = Self(target);
  if (!bus) return;
  const int32_t index = IndexArg(&args[0]);
  if (index == ARRAY_INDEX_NO_INDEX) {
    RefDynamicArrayOfRValue* a = RefArray_New();
    RValue_SetArray(result, a);
    RefArray_SetLength(a, AUDIO_BUS_SLOTS);
    for (int i = 0; i < AUDIO_BUS_SLOTS; ++i) {
      QXObjectBase* s = bus->slots[i].effectStruct;
      if (s) {
        RValue_SetObject(RefArray_Element(a, i), s);
        GC_WriteBarrier(a, s);
      } else {
        RValue_SetUndefined(RefArray_Element(a, i));
      }
    }
    return;
  }
  if ((uint32_t)index >= AUDIO_BUS_SLOTS) {
    ReportRuntimeError("Invalid index %d for array of size %d.", index, AUDIO_BUS_SLOTS);
    return;
  }
  QXObjectBase* s = bus->slots[index].effectStruct;
  if (s) {
    RValue_SetObject(result, s);
  } else {
    RValue_SetUndefined(result);
  }
}

// Setters get the value in args[0] and the index in args[1].
void SetEffects(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  AudioBus* bus = Self(target);
  if (!bus) return;
  const int32_t index = IndexArg(&args[1]);
  if (index == ARRAY_INDEX_NO_INDEX) {
    ReportRuntimeError("Cannot overwrite AudioBus.effects - access elements by index.");
    return;
  }
  if ((uint32_t)index >= AUDIO_BUS_SLOTS) {
    ReportRuntimeError("Invalid index %d for array of size %d.", index, AUDIO_BUS_SLOTS);
    return;
  }
  const RValue& v = args[0];
  if (RValue_Kind(v) == VALUE_OBJECT && v.pObj && v.pObj->m_kind == OBJECT_KIND_AUDIOEFFECT) {
    bus->SetSlot(index, v.pObj);
  } else if (RValue_Kind(v) == VALUE_UNDEFINED) {
    bus->SetSlot(index, nullptr);
  } else {
    ReportRuntimeError("Elements in AudioBus.effects must be either an AudioEffect struct or undefined.");
  }
}

const ObjectPropertyEntry kProperties[] = {
    {"bypass", GetBypass, SetBypass},
    {"gain", GetGain, SetGain},
    {"effects", GetEffects, SetEffects},
};
}  // namespace

void AudioBus_Lock() { Mutex_Lock(BusLock()); }
void AudioBus_Unlock() { Mutex_Unlock(BusLock()); }

// --- buffers -------------------------------------------------------------------------------------

AudioBuffer::~AudioBuffer() { MemFree(samples); }

void AudioBuffer::Resize(int32_t channels, int32_t frames) {
  if (channels < 1) channels = 1;
  if (frames < 1) frames = 1;
  if (channels > allocatedColumns || frames > allocatedRows) {
    MemFree(samples);
    samples = (float*)MemAlloc_CodeMain(sizeof(float) * (size_t)channels * (size_t)frames);
    allocatedColumns = channels;
    allocatedRows = frames;
  }
  columns = channels;
  rows = frames;
  std::memset(samples, 0, sizeof(float) * (size_t)channels * (size_t)frames);
}

float AudioBuffer::Get(int32_t column, int32_t row) const {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return 0;
  return samples[column + row * columns];
}

void AudioBuffer::Set(int32_t column, int32_t row, float value) {
  if (column < 0 || row < 0 || column >= columns || row >= rows) return;
  samples[column + row * columns] = value;
}

// --- buses ---------------------------------------------------------------------------------------

AudioBus::AudioBus() : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET) {
  if (s_liveBuses.fetch_add(1) == 0) s_prototype = nullptr;
  RegisterWithCollector(OBJECT_KIND_AUDIOBUS);
  InitClass(&s_prototype, "AudioBus", "AudioBusPrototype", kProperties,
            (int)(sizeof kProperties / sizeof kProperties[0]));
}

AudioBus::~AudioBus() {
  s_liveBuses.fetch_sub(1);
  emitters.Clear();
  for (AudioEffectSlot& s : slots) {
    s.effect.reset();
    s.effectStruct = nullptr;
  }
}

AudioBus* AudioBus_FromObject(QXObjectBase* obj) {
  return obj && obj->m_kind == OBJECT_KIND_AUDIOBUS ? static_cast<AudioBus*>(obj) : nullptr;
}

bool AudioBus::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (const AudioEffectSlot& s : slots) GCRemember(s.effectStruct, false);
  BusLockScope lock;
  AudioBusManager* m = g_pAudioBusManager;
  if (m && m->mainBus == this) {
    for (int32_t i = 0; i < m->busCount; ++i) {
      if (m->buses[i] && m->buses[i]->emitters.Length() > 0) GCRemember(m->buses[i], false);
    }
  }
  return true;
}

void AudioBus::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  {
    BusLockScope lock;
    if (g_pAudioBusManager) g_pAudioBusManager->RemoveBus(this);
  }
  delete this;
}

void AudioBus::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  {
    BusLockScope lock;
    if (g_pAudioBusManager) g_pAudioBusManager->RemoveBus(this);
  }
  delete this;
}

void AudioBus::DetachSlot(int index) {
  AudioEffectSlot& s = slots[index];
  if (s.effectStruct && s.effect) AudioEffectStruct_ForgetInstance(s.effectStruct, s.effect.get());
  s.effect.reset();
  s.effectStruct = nullptr;
}

void AudioBus::SetSlot(int index, QXObjectBase* effectStruct) {
  if (index < 0 || index >= AUDIO_BUS_SLOTS) return;
  BusLockScope lock;
  DetachSlot(index);
  if (!effectStruct) return;
  slots[index].effectStruct = effectStruct;
  slots[index].effect = AudioEffectStruct_MakeInstance(effectStruct);
  GC_WriteBarrier(this, effectStruct);
}

void AudioBus::Process(int32_t channels, int32_t frames) {
  for (AudioEffectSlot& s : slots) {
    // A reference of the block's own: a slot emptied meanwhile cannot free it under us.
    std::shared_ptr<AudioEffect> effect = s.effect;
    if (effect) effect->Process(buffer.samples, channels, frames);
  }
  gain.Process(buffer.samples, channels, frames);
}

// --- the manager -----------------------------------------------------------------------------

AudioBusManager* AudioBusManager::Create() {
  s_prototype = nullptr;
  AudioBusManager* m = new AudioBusManager();
  {
    BusLockScope lock;
    m->mainBus = new AudioBus();
    GC_AddRoot(m->mainBus);
  }
  g_GlobalVars.audioBusMain = m->mainBus;
  return m;
}

AudioBusManager::~AudioBusManager() {
  BusLockScope lock;
  if (g_GlobalVars.audioBusMain == mainBus) g_GlobalVars.audioBusMain = nullptr;
  // The buses outlive the manager until the collector frees them; the emitters they
  // list go with audio now.
  if (mainBus) {
    mainBus->emitters.Clear();
    ObjectContainer_Remove(mainBus);
  }
  for (int32_t i = 0; i < busCount; ++i) {
    if (buses[i]) buses[i]->emitters.Clear();
  }
  MemFree(buses);
  buses = nullptr;
  busCount = 0;
  mainBus = nullptr;
}

AudioBus* AudioBusManager::CreateBus() {
  AudioBus* bus = new AudioBus();
  BusLockScope lock;
  int32_t at = 0;
  while (at < busCount && buses[at]) ++at;
  if (at == busCount) {
    buses = (AudioBus**)MemRealloc_CodeMain(buses, sizeof(AudioBus*) * (size_t)(busCount + 1));
    buses[busCount++] = nullptr;
  }
  buses[at] = bus;
  return bus;
}

void Emitter_SetBus(CEmitter* e, AudioBus* bus) {
  e->bus = bus;
  for (uint64_t i = 0; i < e->voices.Length(); ++i) {
    if (CNoise* v = e->voices.Get((int64_t)i)) alSourceBus(Audio_SourceName(v->sourceIndex), bus);
  }
}

void AudioBusManager::AttachEmitter(CEmitter* e, AudioBus* bus) {
  if (!e || !bus || e->bus == bus) return;
  BusLockScope lock;
  if (e->bus) RemoveEmitter(e->bus, e);
  if (!HasEmitter(bus, e)) AppendEmitter(bus, e);
  Emitter_SetBus(e, bus);
  // The main bus keeps a bus with emitters alive: tell an ongoing collection.
  if (bus != mainBus) GC_WriteBarrier(mainBus, bus);
}

void AudioBusManager::AttachToMain(CEmitter* e) {
  if (mainBus) AttachEmitter(e, mainBus);
}

void AudioBusManager::RemoveBus(AudioBus* bus) {
  if (!bus) return;
  if (bus == mainBus) {
    for (uint64_t i = 0; i < bus->emitters.Length(); ++i) Emitter_SetBus(bus->emitters.Get((int64_t)i), nullptr);
    ObjectContainer_Remove(bus);
    mainBus = nullptr;
    if (g_GlobalVars.audioBusMain == bus) g_GlobalVars.audioBusMain = nullptr;
  } else {
    for (int32_t i = 0; i < busCount; ++i) {
      if (buses[i] != bus) continue;
      buses[i] = nullptr;
      for (uint64_t k = 0; k < bus->emitters.Length(); ++k) Emitter_SetBus(bus->emitters.Get((int64_t)k), mainBus);
      break;
    }
  }
  bus->emitters.Clear();
  // A source that played on the bus and stopped keeps pointing at it.
  QXOpenAL_ReplaceBus(bus, mainBus);
}

void AudioBusManager::RemoveEffectEverywhere(QXObjectBase* effectStruct) {
  if (!effectStruct) return;
  BusLockScope lock;
  auto clear = [effectStruct](AudioBus* bus) {
    if (!bus) return;
    for (AudioEffectSlot& s : bus->slots) {
      if (s.effectStruct != effectStruct) continue;
      s.effect.reset();
      s.effectStruct = nullptr;
    }
  };
  clear(mainBus);
  for (int32_t i = 0; i < busCount; ++i) clear(buses[i]);
}

void AudioBusManager::Prepare(int32_t scratchChannels, int32_t outputChannels, int32_t frames) {
  buffer.Resize(scratchChannels, frames);
  if (mainBus) mainBus->buffer.Resize(outputChannels, frames);
  for (int32_t i = 0; i < busCount; ++i) {
    if (buses[i]) buses[i]->buffer.Resize(outputChannels, frames);
  }
}

void AudioBusManager::Mix(int32_t channels, int32_t frames) {
  // The scratch has served the sources; it becomes the output, sized for it.
  buffer.Resize(channels, frames);
  if (!mainBus) return;
  const int32_t n = channels * frames;
  for (int32_t i = 0; i < busCount; ++i) {
    AudioBus* bus = buses[i];
    if (!bus || bus->buffer.columns != channels || bus->buffer.rows < frames) continue;
    if (!bus->bypass.load(std::memory_order_relaxed) && bus->emitters.Length() > 0) bus->Process(channels, frames);
    AddInto(mainBus->buffer.samples, bus->buffer.samples, n);
  }
  if (mainBus->buffer.columns != channels || mainBus->buffer.rows < frames) return;
  if (!mainBus->bypass.load(std::memory_order_relaxed)) mainBus->Process(channels, frames);
  AddInto(buffer.samples, mainBus->buffer.samples, n);
}

// --- script operations -------------------------------------------------------------------------

void Audio_BusClearEmitters(AudioBus* bus) {
  AudioBusManager* m = g_pAudioBusManager;
  if (!m || !bus || bus == m->mainBus) return;
  for (uint64_t i = 0; i < g_Audio.emitters.Length(); ++i) {
    CEmitter* e = g_Audio.emitters.Get((int64_t)i);
    if (e && e->active && e->bus == bus) m->AttachToMain(e);
  }
}

int Audio_BusGetEmitters(AudioBus* bus, int* out, int max) {
  if (!bus) return 0;
  int n = 0;
  for (uint64_t i = 0; i < g_Audio.emitters.Length(); ++i) {
    CEmitter* e = g_Audio.emitters.Get((int64_t)i);
    if (!e || !e->active || e->bus != bus) continue;
    if (out && n < max) out[n] = (int)i;
    ++n;
  }
  return n;
}

QXObjectBase* Audio_EffectCreate(uint32_t type, QXObjectBase* parameters) {
  return AudioEffectStruct_Create(type, parameters);
}
