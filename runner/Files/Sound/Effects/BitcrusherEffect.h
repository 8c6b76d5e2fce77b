#pragma once
// The bitcrusher: a new input sample every `factor` frames, held and quantised to
// `resolution` bits, mixed with the dry signal.
#include "Files/Sound/Effects/AudioEffect.h"

class BitcrusherEffect : public AudioEffect {
 public:
  // Parameter values: bypass, gain, factor, resolution, mix.
  explicit BitcrusherEffect(const float* p);

  void Process(float* samples, int channels, int frames) override;
  void SetParameter(int index, float value) override;

  int Factor() const { return m_factor.load(std::memory_order_relaxed); }
  int Resolution() const { return m_resolution.load(std::memory_order_relaxed); }

 private:
  EffectSmoother m_gain;
  std::atomic<int32_t> m_factor{20};
  std::atomic<int32_t> m_resolution{8};
  EffectRamp m_mix;
  float m_held[AUDIO_EFFECT_MAX_CHANNELS] = {};
  uint64_t m_counter = 0;
};
