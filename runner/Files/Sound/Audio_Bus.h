#pragma once
// Audio buses: every source is mixed into the buffer of its bus (the main bus when it
// has none); each bus runs its eight effect slots and its gain stage over its block, the
// user buses are summed into the main bus, and the main bus, after its own effects and
// gain, becomes the output the device mixer converts for the sound card.
//
// Buses are script-visible structs ("AudioBus", object kind 26) with the properties
// "bypass", "gain" and "effects". The main bus is a collector root; user buses live as
// long as scripts reference them or an emitter is attached to them.
//
// The bus lock "Audio Mixer Mutex" is held by the device mixer for a whole block and by
// every change to buses, their slots and their attachments, so the mixer never sees half
// a change.
#include <atomic>
#include <cstdint>
#include <memory>

#include "Files/Code/QXObjectBase.h"
#include "Files/Run/PointerArray.h"
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Effects/AudioEffect.h"

struct CEmitter;

constexpr int AUDIO_BUS_SLOTS = 8;

struct AudioEffectSlot {
  std::shared_ptr<AudioEffect> effect;
  QXObjectBase* effectStruct = nullptr;
};

class AudioBus : public QXObjectBase {
 public:
  AudioBus();
  ~AudioBus() override;

  // The structs of the slots; the main bus also keeps alive every user bus that has
  // emitters attached (an emitter hands its bus out to scripts).
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, struct GCDeferredList* deferred) override;

  // A struct into a slot (null empties it): the slot's old instance is let go and a new
  // one made from the struct. Nothing for an index outside 0..7. Takes the bus lock.
  void SetSlot(int index, QXObjectBase* effectStruct);
  // The slots and the gain stage over the bus's buffer (the caller holds the bus lock).
  void Process(int32_t channels, int32_t frames);

  std::atomic<bool> bypass{false};
  GainEffect gain;
  AudioEffectSlot slots[AUDIO_BUS_SLOTS];
  AudioBuffer buffer;
  cArray<CEmitter*> emitters;  // attached emitters, not owned; no empty slots

 private:
  void DetachSlot(int index);  // under the bus lock
};

struct AudioBusManager {
  AudioBus* mainBus = nullptr;
  AudioBus** buses = nullptr;  // user buses; slots may be empty
  int32_t busCount = 0;
  AudioBuffer buffer;  // the mixer's resampling scratch, then the output accumulator

  // Makes the manager with its main bus, a collector root published as audio_bus_main
  // (Audio_Init).
  static AudioBusManager* Create();
  // The main bus leaves the roots; every bus forgets its emitters (they go with audio).
  ~AudioBusManager();
  AudioBus* MainBus() const { return mainBus; }
  // A new user bus in the first empty slot of the list.
  AudioBus* CreateBus();
  // Moves an emitter to a bus (nothing for no emitter, no bus or the bus it is on).
  void AttachEmitter(CEmitter* emitter, AudioBus* bus);
  void AttachToMain(CEmitter* emitter);
  // A bus being freed: its emitters go to the main bus (none for the main bus itself),
  // the sources still pointing at it too, and the manager forgets it. The caller holds
  // the bus lock.
  void RemoveBus(AudioBus* bus);
  // Empties every slot holding the struct (an effect struct being destroyed).
  void RemoveEffectEverywhere(QXObjectBase* effectStruct);
  // Sizes the scratch for the block's widest source and every bus for the output.
  void Prepare(int32_t scratchChannels, int32_t outputChannels, int32_t frames);
  // Runs the user buses that have emitters and sums every user bus into the main bus,
  // then the main bus into the manager's buffer, which then holds `channels` x `frames`
  // output samples. The caller holds the bus lock.
  void Mix(int32_t channels, int32_t frames);
};

// The one manager (null without audio) and the bus lock.
extern AudioBusManager* g_pAudioBusManager;
void AudioBus_Lock();
void AudioBus_Unlock();

// Sets the emitter's bus and routes the sources of its voices to it.
void Emitter_SetBus(CEmitter* emitter, AudioBus* bus);

// audio_bus_clear_emitters: every active emitter on the bus goes to the main bus
// (nothing for the main bus).
void Audio_BusClearEmitters(AudioBus* bus);
// audio_bus_get_emitters: the indices of the active emitters on the bus, in table
// order; the count is returned and up to `max` are written.
int Audio_BusGetEmitters(AudioBus* bus, int* out, int max);
// audio_effect_create: a new effect struct, or null for an unknown type.
QXObjectBase* Audio_EffectCreate(uint32_t type, QXObjectBase* parameters);
// The bus of an object value, or null when the object is no bus.
AudioBus* AudioBus_FromObject(QXObjectBase* obj);
