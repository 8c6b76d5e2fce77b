// Bus effects: each effect type on a block of 1024 frames of 48 kHz stereo, then a whole
// chain of eight effects on one bus. "core_share" is the time a block takes over the
// time it plays for, that is the share of one core the effect keeps busy (the goal for
// the chain: under 2%).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Files/Sound/Effects/AudioEffect.h"
#include "Files/Sound/Effects/BiquadEffects.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kFrames = 1024;
constexpr double kBlockSeconds = kFrames / 48000.0;

// Each type's table defaults, with the mixes at full so that no path is skipped.
const float kDefaults[10][5] = {
    {0, 1, 20, 8, 1},        // bitcrusher
    {0, 0.2f, 0.5f, 1},      // delay
    {0, 0.5f},               // gain
    {0, 1500, 1.5f},         // high-pass
    {0, 500, 1.5f},          // low-pass
    {0, 0.7f, 0.1f, 1},      // reverb
    {0, 5, 1, 0, 0},         // tremolo
    {0, 1500, 1, 0.5f},      // peaking band
    {0, 5000, 1, 2},         // high shelf
    {0, 500, 1, 2},          // low shelf
};
const char* const kNames[10] = {"bitcrusher", "delay",  "gain",    "hpf2",     "lpf2",
                                "reverb1",    "tremolo", "peakeq", "hishelf", "loshelf"};

std::vector<float> Block() {
  std::vector<float> x(2 * kFrames);
  for (int f = 0; f < kFrames; ++f) x[2 * f] = x[2 * f + 1] = 0.3f * (float)std::sin(f * 0.0577);
  return x;
}

void SetCounters(benchmark::State& state) {
  state.counters["core_share"] =
      benchmark::Counter(kBlockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Effect(benchmark::State& state) {
  MemoryManager_Init();
  const int type = (int)state.range(0);
  std::shared_ptr<AudioEffect> fx = AudioEffect_Create(type, kDefaults[type], 5);
  std::vector<float> x = Block();
  const std::vector<float> in = x;
  for (auto _ : state) {
    fx->Process(x.data(), 2, kFrames);
    benchmark::DoNotOptimize(x.data());
    x = in;  // the same input every time, never running off into denormals
  }
  state.SetLabel(kNames[type]);
  SetCounters(state);
}
BENCHMARK(BM_Effect)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

// Eight slots of one bus: reverb, delay, the equaliser's eight bands are a separate case.
void BM_ChainOfEight(benchmark::State& state) {
  MemoryManager_Init();
  const int types[8] = {AUDIO_EFFECT_LPF2,    AUDIO_EFFECT_HPF2,   AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_BITCRUSHER,
                        AUDIO_EFFECT_TREMOLO, AUDIO_EFFECT_DELAY, AUDIO_EFFECT_REVERB1, AUDIO_EFFECT_GAIN};
  std::vector<std::shared_ptr<AudioEffect>> chain;
  for (int t : types) chain.push_back(AudioEffect_Create(t, kDefaults[t], 5));
  std::vector<float> x = Block();
  const std::vector<float> in = x;
  for (auto _ : state) {
    for (const auto& fx : chain) fx->Process(x.data(), 2, kFrames);
    benchmark::DoNotOptimize(x.data());
    x = in;
  }
  SetCounters(state);
}
BENCHMARK(BM_ChainOfEight)->Unit(benchmark::kMicrosecond);

// The equaliser: its eight bands in series over a copy of the block.
void BM_Equaliser(benchmark::State& state) {
  MemoryManager_Init();
  std::vector<std::shared_ptr<AudioEffect>> bands;
  EQEffect eq;
  const int types[8] = {AUDIO_EFFECT_HPF2,   AUDIO_EFFECT_LOSHELF, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_PEAKEQ,
                        AUDIO_EFFECT_PEAKEQ, AUDIO_EFFECT_PEAKEQ,  AUDIO_EFFECT_HISHELF, AUDIO_EFFECT_LPF2};
  for (int i = 0; i < 8; ++i) {
    bands.push_back(AudioEffect_Create(types[i], kDefaults[types[i]], 5));
    eq.SetBand(i, bands.back());
  }
  std::vector<float> x = Block();
  const std::vector<float> in = x;
  for (auto _ : state) {
    eq.Process(x.data(), 2, kFrames);
    benchmark::DoNotOptimize(x.data());
    x = in;
  }
  SetCounters(state);
}
BENCHMARK(BM_Equaliser)->Unit(benchmark::kMicrosecond);
}  // namespace
