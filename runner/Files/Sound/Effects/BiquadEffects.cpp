// The five second-order filters and the equaliser built of them. Designs follow the
// Audio EQ Cookbook; the shelves use its q form of alpha. A design is stored whenever
// frequency, q or gain changes and applies from the next sample, without interpolation.
#include "Files/Sound/Effects/BiquadEffects.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "Files/Sound/Audio_Properties.h"

namespace {
constexpr float kTwoPi = 6.2831855f;
}  // namespace

// --- shared -----------------------------------------------------------------------------------

float BiquadEffect::ClampFrequency(float f) {
  const float half = (float)Audio_GetOutputSampleRate() * 0.5f;
  return AudioEffect_Clamp(f, 10.0f, half < 20000.0f ? half : 20000.0f);
}

void BiquadEffect::Store(float a0, float b0, float b1, float b2, float a1, float a2) {
  m_b0.store(b0 / a0, std::memory_order_relaxed);
  m_b1.store(b1 / a0, std::memory_order_relaxed);
  m_b2.store(b2 / a0, std::memory_order_relaxed);
  m_a1.store(a1 / a0, std::memory_order_relaxed);
  m_a2.store(a2 / a0, std::memory_order_relaxed);
}

void BiquadEffect::Process(float* samples, int channels, int frames) {
  if (!samples || channels <= 0 || frames <= 0) return;
  const int c = channels < AUDIO_EFFECT_MAX_CHANNELS ? channels : AUDIO_EFFECT_MAX_CHANNELS;
  float* x = samples;
  for (int f = 0; f < frames; ++f, x += channels) {
    const float b0 = B0(), b1 = B1(), b2 = B2(), a1 = A1(), a2 = A2();
    const bool bypassed = Bypassed();
    for (int j = 0; j < c; ++j) {
      const float s = x[j];
      const float y = b0 * s + b1 * m_x1[j] + b2 * m_x2[j] - a1 * m_y1[j] - a2 * m_y2[j];
      m_x2[j] = m_x1[j];
      m_x1[j] = s;
      m_y2[j] = m_y1[j];
      m_y1[j] = y;
      if (!bypassed) x[j] = y;
    }
  }
}

// --- high- and low-pass ------------------------------------------------------------------------

PassFilterEffect::PassFilterEffect(const float* p, bool highPass) : m_highPass(highPass) {
  SetBypass(p[0]);
  m_cutoff.store(ClampFrequency(p[1]), std::memory_order_relaxed);
  Design();
  m_q.store(AudioEffect_Clamp(p[2], 1.0f, 100.0f), std::memory_order_relaxed);
  Design();
}

void PassFilterEffect::SetParameter(int index, float value) {
  switch (index) {
    case 0: SetBypass(value); return;
    case 1: m_cutoff.store(ClampFrequency(value), std::memory_order_relaxed); break;
    case 2: m_q.store(AudioEffect_Clamp(value, 1.0f, 100.0f), std::memory_order_relaxed); break;
    default: return;
  }
  Design();
}

void PassFilterEffect::Design() {
  const float fs = (float)Audio_GetOutputSampleRate();
  const float w0 = Cutoff() * kTwoPi / fs;
  const float cs = (float)std::cos((double)w0);
  const float sn = (float)std::sin((double)w0);
  const float alpha = sn / (2.0f * Q());
  if (m_highPass) {
    Store(1.0f + alpha, (1.0f + cs) / 2.0f, -(1.0f + cs), (1.0f + cs) / 2.0f, -2.0f * cs, 1.0f - alpha);
  } else {
    Store(1.0f + alpha, (1.0f - cs) / 2.0f, 1.0f - cs, (1.0f - cs) / 2.0f, -2.0f * cs, 1.0f - alpha);
  }
}

// --- peaking band and shelves -------------------------------------------------------------------

GainFilterEffect::GainFilterEffect(const float* p, Shape shape) : m_shape(shape) {
  SetBypass(p[0]);
  m_freq.store(ClampFrequency(p[1]), std::memory_order_relaxed);
  Design();
  m_q.store(AudioEffect_Clamp(p[2], 1.0f, 100.0f), std::memory_order_relaxed);
  Design();
  m_gain.store(AudioEffect_Clamp(p[3], 0.000001f, FLT_MAX), std::memory_order_relaxed);
  Design();
}

void GainFilterEffect::SetParameter(int index, float value) {
  switch (index) {
    case 0: SetBypass(value); return;
    case 1: m_freq.store(ClampFrequency(value), std::memory_order_relaxed); break;
    case 2: m_q.store(AudioEffect_Clamp(value, 1.0f, 100.0f), std::memory_order_relaxed); break;
    case 3: m_gain.store(AudioEffect_Clamp(value, 0.000001f, FLT_MAX), std::memory_order_relaxed); break;
    default: return;
  }
  Design();
}

void GainFilterEffect::Design() {
  const float fs = (float)Audio_GetOutputSampleRate();
  const float w0 = Freq() * kTwoPi / fs;
  const float cs = std::cos(w0);
  const float alpha = std::sin(w0) / (2.0f * Q());
  const float A = std::sqrt(GainValue());
  const float B = 2.0f * std::sqrt(A) * alpha;
  switch (m_shape) {
    case PEAK:
      Store(1.0f + alpha / A, 1.0f + alpha * A, -2.0f * cs, 1.0f - alpha * A, -2.0f * cs, 1.0f - alpha / A);
      break;
    case LOW_SHELF:
      Store((A + 1.0f) + (A - 1.0f) * cs + B, A * ((A + 1.0f) - (A - 1.0f) * cs + B),
            2.0f * A * ((A - 1.0f) - (A + 1.0f) * cs), A * ((A + 1.0f) - (A - 1.0f) * cs - B),
            -2.0f * ((A - 1.0f) + (A + 1.0f) * cs), (A + 1.0f) + (A - 1.0f) * cs - B);
      break;
    case HIGH_SHELF:
      Store((A + 1.0f) - (A - 1.0f) * cs + B, A * ((A + 1.0f) + (A - 1.0f) * cs + B),
            -2.0f * A * ((A - 1.0f) + (A + 1.0f) * cs), A * ((A + 1.0f) + (A - 1.0f) * cs - B),
            2.0f * ((A - 1.0f) - (A + 1.0f) * cs), (A + 1.0f) - (A - 1.0f) * cs - B);
      break;
  }
}

// --- the equaliser -----------------------------------------------------------------------------

void EQEffect::SetParameter(int index, float value) {
  if (index == 0) SetBypass(value);
}

void EQEffect::SetBand(int index, const std::shared_ptr<AudioEffect>& band) {
  if (index >= 0 && index < BANDS) m_bands[index] = band;
}

std::shared_ptr<AudioEffect> EQEffect::Band(int index) const {
  return index >= 0 && index < BANDS ? m_bands[index].lock() : nullptr;
}

void EQEffect::Process(float* samples, int channels, int frames) {
  if (!samples || channels <= 0 || frames <= 0) return;
  // The bands run also while bypassed, so their state is current when the bypass lifts;
  // the block is then put back as it came. The copy grows only for a larger block.
  m_saved.Resize(channels, frames);
  const size_t bytes = sizeof(float) * (size_t)channels * (size_t)frames;
  std::memcpy(m_saved.samples, samples, bytes);
  for (const std::weak_ptr<AudioEffect>& weak : m_bands) {
    if (std::shared_ptr<AudioEffect> band = weak.lock()) band->Process(samples, channels, frames);
  }
  if (Bypassed()) std::memcpy(samples, m_saved.samples, bytes);
}
