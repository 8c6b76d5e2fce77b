// The effect base, the parameter ramp and smoother, the gain effect and the maker of
// instances by type.
#include "Files/Sound/Effects/AudioEffect.h"

#include <cfloat>
#include <cmath>

#include "Files/Sound/Effects/BiquadEffects.h"
#include "Files/Sound/Effects/BitcrusherEffect.h"
#include "Files/Sound/Effects/DelayEffect.h"
#include "Files/Sound/Effects/Reverb1Effect.h"
#include "Files/Sound/Effects/TremoloEffect.h"

float AudioEffect_NarrowToFloat(double v) {
  if (v > FLT_MAX) return FLT_MAX;
  if (v < -FLT_MAX) return -FLT_MAX;
  return (float)v;
}

// --- ramp and smoother -----------------------------------------------------------------------

void EffectRamp::Start(float value) {
  target.store(value, std::memory_order_relaxed);
  current.store(value, std::memory_order_relaxed);
  step.store(0.0f, std::memory_order_relaxed);
  remaining.store(0, std::memory_order_relaxed);
}

void EffectRamp::Set(float value, float minimum, float maximum) {
  const float t = AudioEffect_Clamp(value, minimum, maximum);
  target.store(t, std::memory_order_relaxed);
  remaining.store(length, std::memory_order_relaxed);
  step.store((t - current.load(std::memory_order_relaxed)) / (float)length, std::memory_order_relaxed);
}

float EffectRamp::Next() {
  const uint64_t r = remaining.load(std::memory_order_relaxed);
  float c;
  if (r > 0) {
    remaining.store(r - 1, std::memory_order_relaxed);
    c = current.load(std::memory_order_relaxed) + step.load(std::memory_order_relaxed);
  } else {
    c = target.load(std::memory_order_relaxed);
    step.store(0.0f, std::memory_order_relaxed);
  }
  current.store(c, std::memory_order_relaxed);
  return c;
}

EffectSmoother::EffectSmoother() {
  // One period of 720 frames: the nearest float to -2 pi / 720, in single precision.
  coefficient = std::exp(-0.008726646f);
  oneMinusCoefficient = 1.0f - coefficient;
}

// --- gain -----------------------------------------------------------------------------------

GainEffect::GainEffect(float bypass, float gain) {
  SetBypass(bypass);
  SetGain(gain);
}

void GainEffect::SetGain(float gain) { m_gain.store(AudioEffect_Clamp(gain, 0.0f, FLT_MAX), std::memory_order_relaxed); }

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

// --- instances by type -------------------------------------------------------------------------

std::shared_ptr<AudioEffect> AudioEffect_Create(int type, const float* values, int count) {
  // Every class reads its table's length of values; a short list is padded with 0.
  float p[5] = {0, 0, 0, 0, 0};
  for (int i = 0; i < count && i < 5; ++i) p[i] = values[i];
  switch (type) {
    case AUDIO_EFFECT_BITCRUSHER: return std::make_shared<BitcrusherEffect>(p);
    case AUDIO_EFFECT_DELAY: return std::make_shared<DelayEffect>(p);
    case AUDIO_EFFECT_GAIN: return std::make_shared<GainEffect>(p[0], p[1]);
    case AUDIO_EFFECT_HPF2: return std::make_shared<HPF2Effect>(p);
    case AUDIO_EFFECT_LPF2: return std::make_shared<LPF2Effect>(p);
    case AUDIO_EFFECT_REVERB1: return std::make_shared<Reverb1Effect>(p);
    case AUDIO_EFFECT_TREMOLO: return std::make_shared<TremoloEffect>(p);
    case AUDIO_EFFECT_PEAKEQ: return std::make_shared<PeakEQEffect>(p);
    case AUDIO_EFFECT_HISHELF: return std::make_shared<HiShelfEffect>(p);
    case AUDIO_EFFECT_LOSHELF: return std::make_shared<LoShelfEffect>(p);
    default: return nullptr;
  }
}
