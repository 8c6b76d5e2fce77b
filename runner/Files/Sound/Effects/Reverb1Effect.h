#pragma once
// The reverb: eight damped combs in parallel and four all-passes in series per channel,
// with the public-domain Freeverb tunings (odd channels 23 samples longer), each channel
// reverberating only its own input and "mix" cross-fading with the dry signal.
#include "Files/Sound/Effects/AudioEffect.h"

class Reverb1Effect : public AudioEffect {
 public:
  static constexpr int COMBS = 8 * AUDIO_EFFECT_MAX_CHANNELS;
  static constexpr int ALLPASSES = 4 * AUDIO_EFFECT_MAX_CHANNELS;

  // Parameter values: bypass, size, damp, mix.
  explicit Reverb1Effect(const float* p);
  ~Reverb1Effect() override;

  void Process(float* samples, int channels, int frames) override;
  void SetParameter(int index, float value) override;
  void SetSize(float v);
  void SetDamp(float v);

  struct Comb {
    std::atomic<float> damp1{0.0f};
    std::atomic<float> damp2{0.0f};
    std::atomic<float> feedback{0.0f};
    float store = 0.0f;
    float* buffer = nullptr;
    uint64_t index = 0;
    uint64_t size = 0;
  };
  struct AllPass {
    float feedback = 0.0f;
    float* buffer = nullptr;
    uint64_t index = 0;
    uint64_t size = 0;
  };
  const Comb& CombAt(int i) const { return m_combs[i]; }
  const AllPass& AllPassAt(int i) const { return m_allPasses[i]; }

 private:
  std::atomic<float> m_roomFeedback{0.0f};
  std::atomic<float> m_damping{0.0f};
  EffectRamp m_mix;
  Comb m_combs[COMBS];
  AllPass m_allPasses[ALLPASSES];
};
