// The comb and all-pass reverb. Every buffer (about 400 KB for eight channels) is made
// with the instance; processing allocates nothing.
#include "Files/Sound/Effects/Reverb1Effect.h"

#include "Platform/MemoryManager.h"

namespace {
// The same lengths at every rate; odd channels use the second set.
constexpr uint64_t kCombLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr uint64_t kAllPassLengths[4] = {556, 441, 341, 225};
constexpr uint64_t kOddSpread = 23;

float* ZeroBlock(uint64_t size) { return (float*)MemAllocZero_CodeMain(sizeof(float) * (size_t)size); }
}  // namespace

Reverb1Effect::Reverb1Effect(const float* p) {
  m_mix.length = 720;
  int comb = 0, allPass = 0;
  for (int pair = 0; pair < AUDIO_EFFECT_MAX_CHANNELS / 2; ++pair) {
    for (uint64_t spread : {(uint64_t)0, kOddSpread}) {
      for (uint64_t length : kCombLengths) {
        Comb& c = m_combs[comb++];
        c.size = length + spread;
        c.buffer = ZeroBlock(c.size);
      }
    }
    for (uint64_t spread : {(uint64_t)0, kOddSpread}) {
      for (uint64_t length : kAllPassLengths) {
        AllPass& a = m_allPasses[allPass++];
        a.size = length + spread;
        a.buffer = ZeroBlock(a.size);
      }
    }
  }
  SetBypass(p[0]);
  SetSize(p[1]);
  SetDamp(p[2]);
  m_mix.Start(AudioEffect_Clamp(p[3], 0.0f, 1.0f));
  for (AllPass& a : m_allPasses) a.feedback = 0.5f;
}

Reverb1Effect::~Reverb1Effect() {
  for (Comb& c : m_combs) MemFree(c.buffer);
  for (AllPass& a : m_allPasses) MemFree(a.buffer);
}

void Reverb1Effect::SetSize(float v) {
  const float room = AudioEffect_Clamp(v, 0.0f, 1.0f) * 0.28f + 0.7f;
  m_roomFeedback.store(room, std::memory_order_relaxed);
  const float feedback = AudioEffect_Clamp(room, 0.0f, 1.0f);
  for (Comb& c : m_combs) c.feedback.store(feedback, std::memory_order_relaxed);
}

void Reverb1Effect::SetDamp(float v) {
  const float damping = AudioEffect_Clamp(v, 0.0f, 1.0f) * 0.4f;
  m_damping.store(damping, std::memory_order_relaxed);
  const float damp1 = AudioEffect_Clamp(damping, 0.0f, 1.0f);
  for (Comb& c : m_combs) {
    c.damp1.store(damp1, std::memory_order_relaxed);
    c.damp2.store(1.0f - damp1, std::memory_order_relaxed);
  }
}

void Reverb1Effect::SetParameter(int index, float value) {
  switch (index) {
    case 0: SetBypass(value); break;
    case 1: SetSize(value); break;
    case 2: SetDamp(value); break;
    case 3: m_mix.Set(value, 0.0f, 1.0f); break;
    default: break;
  }
}

void Reverb1Effect::Process(float* samples, int channels, int frames) {
  if (!samples || channels <= 0 || frames <= 0) return;
  const int c = channels < AUDIO_EFFECT_MAX_CHANNELS ? channels : AUDIO_EFFECT_MAX_CHANNELS;
  float* x = samples;
  for (int f = 0; f < frames; ++f, x += channels) {
    float m = m_mix.Next();
    if (Bypassed()) m = 0.0f;  // the tail still runs, to carry on when the bypass lifts
    for (int j = 0; j < c; ++j) {
      const float s = x[j];
      const float input = s * 0.015f;
      float out = 0.0f;
      for (Comb* comb = &m_combs[8 * j], *end = comb + 8; comb < end; ++comb) {
        const float y = comb->buffer[comb->index];
        comb->store = y * comb->damp2.load(std::memory_order_relaxed) +
                      comb->store * comb->damp1.load(std::memory_order_relaxed);
        comb->buffer[comb->index] = comb->store * comb->feedback.load(std::memory_order_relaxed) + input;
        if (++comb->index == comb->size) comb->index = 0;
        out += y;
      }
      for (AllPass* a = &m_allPasses[4 * j], *end = a + 4; a < end; ++a) {
        const float b = a->buffer[a->index];
        a->buffer[a->index] = b * a->feedback + out;
        if (++a->index == a->size) a->index = 0;
        out = b - out;
      }
      x[j] = (1.0f - m) * s + m * out;
    }
  }
}
