#pragma once
// The tremolo: every channel's amplitude follows a wavetable oscillator of its own; the
// odd channels may run with a phase offset.
#include "Files/Sound/Effects/AudioEffect.h"

// A low-frequency oscillator reading one of five shared 512-entry tables (falling and
// rising ramp, sine from 0, square, triangle), interpolated linearly.
struct WavetableLFO {
  static constexpr int TABLE_SIZE = 512;
  static constexpr int SHAPES = 5;

  std::atomic<uint64_t> sampleRate{48000};
  std::atomic<int32_t> shape{0};
  std::atomic<float> frequency{1.0f};
  std::atomic<float> phase{0.0f};
  std::atomic<float> increment{0.0f};
  std::atomic<float> offset{0.0f};

  // Makes the shared tables when they are not made yet.
  WavetableLFO();
  void SetFrequency(float v);
  void SetSampleRate(uint64_t rate);
  void SetShape(int32_t n);
  void SetOffset(float v);
  // The value at the current phase, then one step on; 1 when the shape's table could
  // not be made.
  float Next();

  // The shared table of a shape (null while it could not be made).
  static const float* Table(int shape);
};

class TremoloEffect : public AudioEffect {
 public:
  // Parameter values: bypass, rate, intensity, offset, shape.
  explicit TremoloEffect(const float* p);

  void Process(float* samples, int channels, int frames) override;
  void SetParameter(int index, float value) override;
  const WavetableLFO& LFO(int channel) const { return m_lfos[channel]; }

 private:
  EffectSmoother m_intensity;
  WavetableLFO m_lfos[AUDIO_EFFECT_MAX_CHANNELS];
};
