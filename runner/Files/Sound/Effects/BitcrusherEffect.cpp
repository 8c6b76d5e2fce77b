// The bitcrusher: sample and hold at 1/factor of the rate, quantisation to a number of
// bits, and a mix with the dry signal.
#include "Files/Sound/Effects/BitcrusherEffect.h"

#include <cfloat>
#include <cmath>

namespace {
int32_t Truncated(float v, float lo, float hi) { return (int32_t)AudioEffect_Clamp(v, lo, hi); }
}  // namespace

BitcrusherEffect::BitcrusherEffect(const float* p) {
  SetBypass(p[0]);
  m_gain.Start(AudioEffect_Clamp(p[1], 0.0f, FLT_MAX));
  m_factor.store(Truncated(p[2], 1.0f, 100.0f), std::memory_order_relaxed);
  m_resolution.store(Truncated(p[3], 2.0f, 16.0f), std::memory_order_relaxed);
  m_mix.Start(AudioEffect_Clamp(p[4], 0.0f, 1.0f));
}

void BitcrusherEffect::SetParameter(int index, float value) {
  switch (index) {
    case 0: SetBypass(value); break;
    case 1: m_gain.SetTarget(AudioEffect_Clamp(value, 0.0f, FLT_MAX)); break;
    case 2: m_factor.store(Truncated(value, 1.0f, 100.0f), std::memory_order_relaxed); break;
    case 3: m_resolution.store(Truncated(value, 2.0f, 16.0f), std::memory_order_relaxed); break;
    case 4: m_mix.Set(value, 0.0f, 1.0f); break;
    default: break;
  }
}

void BitcrusherEffect::Process(float* samples, int channels, int frames) {
  if (!samples || channels <= 0 || frames <= 0) return;
  const int c = channels < AUDIO_EFFECT_MAX_CHANNELS ? channels : AUDIO_EFFECT_MAX_CHANNELS;
  float* x = samples;
  for (int f = 0; f < frames; ++f, x += channels) {
    const float g = m_gain.Next();
    const float m = m_mix.Next();
    const int32_t levels = (int32_t)1 << (m_resolution.load(std::memory_order_relaxed) - 1);
    const float positive = (float)(levels - 1);
    const float negative = (float)levels;
    const bool bypassed = Bypassed();
    for (int j = 0; j < c; ++j) {
      const float s = x[j];
      // The hold runs also while bypassed, so its phase is right when the bypass lifts.
      if (m_counter == 0) m_held[j] = AudioEffect_Clamp(g * s, -1.0f, 1.0f);
      if (bypassed) continue;
      const float q = m_held[j] > 0.0f ? positive : negative;
      m_held[j] = std::round(q * m_held[j]) / q;
      x[j] = (1.0f - m) * s + m * m_held[j];
    }
    m_counter = (m_counter + 1) % (uint64_t)m_factor.load(std::memory_order_relaxed);
  }
}
