#pragma once
// Audio buses: every source is mixed into the buffer of its bus (the main bus when it
// has none); the bus manager then sums the user buses into the main bus and the main bus
// into its output buffer, which the device mixer converts for the sound card.
//
// The bus lock "Audio Mixer Mutex" is held by the device mixer for a whole block and by
// every change to buses and their attachments, so the mixer never sees half a change.
#include <cstdint>

#include "Platform/Thread.h"

// A growable block of interleaved 32-bit float frames.
struct AudioBuffer {
  float* samples = nullptr;
  int32_t allocatedColumns = 0;
  int32_t allocatedRows = 0;
  int32_t columns = 0;  // channels
  int32_t rows = 0;     // frames

  AudioBuffer() = default;
  ~AudioBuffer();
  AudioBuffer(const AudioBuffer&) = delete;
  AudioBuffer& operator=(const AudioBuffer&) = delete;

  // Sets the size (each at least 1) and zeroes every sample; reallocates only when the
  // size exceeds what was ever allocated.
  void Resize(int32_t channels, int32_t frames);
  // Element (channel, frame); reads outside the size give 0, writes there are ignored.
  float Get(int32_t column, int32_t row) const;
  void Set(int32_t column, int32_t row, float value);
};

struct AudioBus {
  bool bypass = false;
  AudioBuffer buffer;
};

struct AudioBusManager {
  AudioBus* mainBus = nullptr;
  AudioBus** buses = nullptr;  // user buses; slots may be empty
  int32_t busCount = 0;
  AudioBuffer buffer;  // the mixer's resampling scratch, then the output accumulator

  // Makes the manager with its main bus (Audio_Init).
  static AudioBusManager* Create();
  ~AudioBusManager();
  AudioBus* MainBus() const { return mainBus; }
  // Sizes the scratch for the block's widest source and every bus for the output.
  void Prepare(int32_t scratchChannels, int32_t outputChannels, int32_t frames);
  // Sums the user buses into the main bus and the main bus into the manager's buffer,
  // which then holds `channels` x `frames` output samples. The caller holds the bus lock.
  void Mix(int32_t channels, int32_t frames);
};

// The one manager (null without audio) and the bus lock.
extern AudioBusManager* g_pAudioBusManager;
void AudioBus_Lock();
void AudioBus_Unlock();
