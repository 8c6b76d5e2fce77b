#pragma once
// The sample blocks of buses and effects (the bodies are with the buses).
#include <cstdint>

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
