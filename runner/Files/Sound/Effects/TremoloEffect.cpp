// The wavetable oscillator and the tremolo it drives.
#include "Files/Sound/Effects/TremoloEffect.h"

#include <cmath>
#include <mutex>

#include "Files/Sound/Audio_Properties.h"
#include "Platform/MemoryManager.h"

namespace {
// The tables are made once for the process by the first oscillator and read-only after;
// they live until the process ends.
std::atomic<float*> s_tables[WavetableLFO::SHAPES];
std::atomic<bool> s_tablesMade{false};
std::mutex s_tableLock;

float ShapeAt(int shape, float x) {
  switch (shape) {
    case 0: return 1.0f - x;
    case 1: return x;
    case 2: return (std::sin(x * 6.2831855f - 1.5707964f) + 1.0f) * 0.5f;
    case 3: return x < 0.5f ? 0.0f : 1.0f;
    default: return x < 0.5f ? 2.0f * x : 2.0f - 2.0f * x;
  }
}

void MakeTables() {
  if (s_tablesMade.load(std::memory_order_acquire)) return;
  std::lock_guard<std::mutex> guard(s_tableLock);
  for (int s = 0; s < WavetableLFO::SHAPES; ++s) {
    if (s_tables[s].load(std::memory_order_relaxed)) continue;
    float* table = (float*)MemAlloc_CodeMain(sizeof(float) * WavetableLFO::TABLE_SIZE);
    if (!table) return;  // a later oscillator tries again
    for (int k = 0; k < WavetableLFO::TABLE_SIZE; ++k) table[k] = ShapeAt(s, (float)k * 0.001953125f);
    s_tables[s].store(table, std::memory_order_release);
  }
  s_tablesMade.store(true, std::memory_order_release);
}

// Into [0, 1); the callers keep it within one period either side.
float Wrap(float phase) {
  while (phase >= 1.0f) phase -= 1.0f;
  while (phase < 0.0f) phase += 1.0f;
  return phase;
}
}  // namespace

// --- the oscillator ---------------------------------------------------------------------------

const float* WavetableLFO::Table(int shape) {
  return shape >= 0 && shape < SHAPES ? s_tables[shape].load(std::memory_order_acquire) : nullptr;
}

WavetableLFO::WavetableLFO() { MakeTables(); }

void WavetableLFO::SetFrequency(float v) {
  const float f = AudioEffect_Clamp(v, 0.0f, 20.0f);
  frequency.store(f, std::memory_order_relaxed);
  const uint64_t rate = sampleRate.load(std::memory_order_relaxed);
  increment.store(rate ? f / (float)rate : 0.0f, std::memory_order_relaxed);
}

void WavetableLFO::SetSampleRate(uint64_t rate) {
  sampleRate.store(rate, std::memory_order_relaxed);
  // A device without a rate holds the oscillator still rather than divide by zero.
  increment.store(rate ? frequency.load(std::memory_order_relaxed) / (float)rate : 0.0f, std::memory_order_relaxed);
}

void WavetableLFO::SetShape(int32_t n) { shape.store(n < 0 ? 0 : n > 4 ? 4 : n, std::memory_order_relaxed); }

void WavetableLFO::SetOffset(float v) {
  const float o = AudioEffect_Clamp(v, 0.0f, 1.0f);
  const float moved = phase.load(std::memory_order_relaxed) + o - offset.load(std::memory_order_relaxed);
  offset.store(o, std::memory_order_relaxed);
  phase.store(Wrap(moved), std::memory_order_relaxed);
}

float WavetableLFO::Next() {
  const float* table = Table(shape.load(std::memory_order_relaxed));
  if (!table) return 1.0f;
  const float now = phase.load(std::memory_order_relaxed);
  const float p = AudioEffect_Clamp(now, 0.0f, 1.0f) * (float)TABLE_SIZE;
  const int i = (int)p;
  const float fraction = p - (float)i;
  const float lo = i < TABLE_SIZE ? table[i] : table[i - TABLE_SIZE];
  const float hi = i + 1 < TABLE_SIZE ? table[i + 1] : table[i + 1 - TABLE_SIZE];
  phase.store(Wrap(now + increment.load(std::memory_order_relaxed)), std::memory_order_relaxed);
  return lo + (hi - lo) * fraction;
}

// --- the tremolo -------------------------------------------------------------------------------

TremoloEffect::TremoloEffect(const float* p) {
  SetBypass(p[0]);
  for (WavetableLFO& l : m_lfos) l.SetFrequency(AudioEffect_Clamp(p[1], 0.0f, 20.0f));
  for (int j = 1; j < AUDIO_EFFECT_MAX_CHANNELS; j += 2) m_lfos[j].SetOffset(AudioEffect_Clamp(p[3], 0.0f, 1.0f));
  for (WavetableLFO& l : m_lfos) l.SetShape((int32_t)AudioEffect_Clamp(p[4], 0.0f, 4.0f));
  m_intensity.Start(AudioEffect_Clamp(p[2], 0.0f, 1.0f));
  const int rate = Audio_GetOutputSampleRate();
  for (WavetableLFO& l : m_lfos) l.SetSampleRate(rate > 0 ? (uint64_t)rate : 0);
}

void TremoloEffect::SetParameter(int index, float value) {
  switch (index) {
    case 0: SetBypass(value); break;
    case 1:
      for (WavetableLFO& l : m_lfos) l.SetFrequency(value);
      break;
    case 2: m_intensity.SetTarget(AudioEffect_Clamp(value, 0.0f, 1.0f)); break;
    case 3:
      for (int j = 1; j < AUDIO_EFFECT_MAX_CHANNELS; j += 2) m_lfos[j].SetOffset(value);
      break;
    case 4:
      for (WavetableLFO& l : m_lfos) l.SetShape((int32_t)AudioEffect_Clamp(value, 0.0f, 4.0f));
      break;
    default: break;
  }
}

void TremoloEffect::Process(float* samples, int channels, int frames) {
  if (!samples || channels <= 0 || frames <= 0) return;
  const int c = channels < AUDIO_EFFECT_MAX_CHANNELS ? channels : AUDIO_EFFECT_MAX_CHANNELS;
  float* x = samples;
  for (int f = 0; f < frames; ++f, x += channels) {
    const bool bypassed = Bypassed();
    const float a = m_intensity.Next();
    for (int j = 0; j < c; ++j) {
      // The oscillators run on while bypassed.
      const float l = m_lfos[j].Next();
      if (!bypassed) x[j] = (1.0f - a) * x[j] + x[j] * l * a;
    }
  }
}
