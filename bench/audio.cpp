// Audio: mixing 128 voices of 44.1 kHz stereo into 48 kHz stereo blocks, plain (one gain
// on both channels) and with 3D panning (positions around the listener, distance and
// direction worked out for every source every block), and Tremor decoding a stereo Ogg
// Vorbis file whole. The counters give the share of real time: "rt_share" is the time a
// block takes over the time it plays for (the goal: under 5% for 128 voices), "x_realtime"
// how many seconds of sound one second of decoding yields (the goal: at least 50).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {
constexpr int kVoices = 128;
constexpr int kBlock = 1024;

struct Mixing {
  std::vector<int16_t> pcm;
  std::vector<int16_t> out;
  int sources[kVoices];
  ALCdevice_struct* device = nullptr;

  explicit Mixing(bool positional) {
    MemoryManager_Init();
    Timing_Init();
    Console_SetStandardOutput(false);
    g_QXOpenAL.deviceThreads = false;
    g_GameOptions.audioEnabled = true;
    Audio_Init();
    device = alcGetContextsDevice(GetCurrentALContext());
    // One second of a stereo sine at 44100 Hz, shared by every voice.
    pcm.resize(44100 * 2);
    for (int i = 0; i < 44100; ++i) {
      pcm[2 * (size_t)i] = pcm[2 * (size_t)i + 1] = (int16_t)(8000 * std::sin(i * 0.0627));
    }
    int buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_STEREO16, pcm.data(), (int)(pcm.size() * 2), 44100);
    alGenSources(kVoices, sources);
    for (int i = 0; i < kVoices; ++i) {
      const int s = sources[i];
      alSourcei(s, AL_BUFFER, buffer);
      alSourcei(s, AL_LOOPING, 1);
      alSourcef(s, AL_GAIN, 0.01f);
      if (positional) {
        const float a = (float)i * 0.37f;
        alSource3f(s, AL_POSITION, 50 * std::cos(a), 0, 50 * std::sin(a));
        alSource3f(s, AL_VELOCITY, 1, 0, 0);
      } else {
        alSourcei(s, AL_SOURCE_NON_POSITIONAL, 1);
      }
      alSourcePlay(s);
    }
    out.resize(kBlock * 2);
  }
  ~Mixing() { Audio_Reset(); }
};

void Mix(benchmark::State& state, bool positional) {
  Mixing m(positional);
  for (auto _ : state) {
    ALCdevice_Mix(m.device, m.out.data(), kBlock);
    ALCdevice_PostMix(m.device, kBlock);
    benchmark::DoNotOptimize(m.out.data());
  }
  const double blockSeconds = (double)kBlock / 48000.0;
  state.counters["rt_share"] =
      benchmark::Counter(blockSeconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mix128Voices(benchmark::State& state) { Mix(state, false); }
void BM_Mix128Voices3D(benchmark::State& state) { Mix(state, true); }
BENCHMARK(BM_Mix128Voices)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Mix128Voices3D)->Unit(benchmark::kMicrosecond);

// Ten seconds of stereo at 44100 Hz, written by the Ogg writer.
std::vector<uint8_t> OggImage() {
  const std::string path = "/tmp/kw_bench_audio.ogg";
  const std::string command = std::string(KW_OGGWRITER) + " " + path + " 2 44100 441000 sine";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_TremorDecode(benchmark::State& state) {
  MemoryManager_Init();
  Timing_Init();
  Console_SetStandardOutput(false);
  g_QXOpenAL.deviceThreads = false;
  g_GameOptions.audioEnabled = true;
  Audio_Init();
  std::vector<uint8_t> image = OggImage();
  if (image.empty()) {
    state.SkipWithError("the Ogg writer did not run");
    Audio_Reset();
    return;
  }
  cAudio_Sound sound;
  sound.compressed = true;
  sound.compressedData = image.data();
  sound.compressedLength = (int32_t)image.size();
  for (auto _ : state) {
    int b = DecompressOgg(&sound);
    benchmark::DoNotOptimize(b);
    alDeleteBuffers(1, &b);
  }
  // Seconds of sound decoded per second of decoding.
  state.counters["x_realtime"] = benchmark::Counter(10.0, benchmark::Counter::kIsIterationInvariantRate);
  Audio_Reset();
}
BENCHMARK(BM_TremorDecode)->Unit(benchmark::kMillisecond);
}  // namespace
