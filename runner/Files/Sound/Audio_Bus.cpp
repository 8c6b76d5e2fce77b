// The bus manager: the main bus, the user buses and the mixing order between them.
#include "Files/Sound/Audio_Bus.h"

#include <cstring>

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
}  // namespace

void AudioBus_Lock() { Mutex_Lock(BusLock()); }
void AudioBus_Unlock() { Mutex_Unlock(BusLock()); }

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

AudioBusManager* AudioBusManager::Create() {
  AudioBusManager* m = new AudioBusManager();
  AudioBus_Lock();
  m->mainBus = new AudioBus();
  AudioBus_Unlock();
  return m;
}

AudioBusManager::~AudioBusManager() {
  AudioBus_Lock();
  for (int32_t i = 0; i < busCount; ++i) delete buses[i];
  MemFree(buses);
  delete mainBus;
  AudioBus_Unlock();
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
    if (!bus || bus->buffer.columns * bus->buffer.rows < n) continue;
    AddInto(mainBus->buffer.samples, bus->buffer.samples, n);
  }
  if (mainBus->buffer.columns * mainBus->buffer.rows >= n) AddInto(buffer.samples, mainBus->buffer.samples, n);
}
