// The effect base and the gain effect.
#include "Files/Sound/Effects/AudioEffect.h"

#include <cfloat>

GainEffect::GainEffect(float bypass, float gain) {
  SetBypass(bypass);
  SetGain(gain);
}

void GainEffect::SetGain(float gain) {
  if (!(gain > 0.0f)) gain = 0.0f;
  if (gain > FLT_MAX) gain = FLT_MAX;
  m_gain.store(gain, std::memory_order_relaxed);
}

void GainEffect::SetParameter(int index, float value) {
  if (index == 0) {
    SetBypass(value);
  } else if (index == 1) {
    SetGain(value);
  }
}

void GainEffect::Process(float* samples, int channels, int frames) {
  if (Bypassed() || !samples || channels <= 0 || frames <= 0) return;
  const float g = Gain();
  const int64_t n = (int64_t)channels * frames;
  int64_t i = 0;
  for (; i + 4 <= n; i += 4) {
    samples[i] *= g;
    samples[i + 1] *= g;
    samples[i + 2] *= g;
    samples[i + 3] *= g;
  }
  for (; i < n; ++i) samples[i] *= g;
}
