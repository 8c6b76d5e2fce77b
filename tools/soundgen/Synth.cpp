// Effects and music from a few oscillators and envelopes: cheap enough that the music
// (over forty minutes of it) costs far less than its encoding.
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/gamedata/GameDataWriter.h"

namespace soundgen {
namespace {

// Raised whenever the samples or the encoding made of a line change.
constexpr int kSynthVersion = 1;
constexpr double kPi = 3.14159265358979323846;

// A small deterministic generator (splitmix64), seeded by the sound's index.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x4B57) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return (double)(Next() >> 11) / 9007199254740992.0; }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  int Below(int n) { return (int)(Next() % (uint64_t)n); }

 private:
  uint64_t state_;
};

// Cheap white noise for hits and hats.
class Noise {
 public:
  explicit Noise(uint32_t seed) : state_(seed | 1u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (float)((double)state_ / 2147483648.0 - 1.0);
  }

 private:
  uint32_t state_;
};

double Triangle(double phase) {
  const double p = phase - std::floor(phase);
  return p < 0.5 ? 4 * p - 1 : 3 - 4 * p;
}

double Semitones(double base, double steps) { return base * std::pow(2.0, steps / 12.0); }

// Fades the ends so that no effect starts or stops with a click.
void Fade(std::vector<float>* s, int in, int out) {
  const int64_t n = (int64_t)s->size();
  for (int64_t i = 0; i < n && i < in; ++i) (*s)[(size_t)i] *= (float)i / (float)in;
  for (int64_t i = 0; i < n && i < out; ++i) (*s)[(size_t)(n - 1 - i)] *= (float)i / (float)out;
}

double EffectSeconds(const gamedata::ManifestSound& sound) {
  Random r((uint64_t)sound.index);
  return r.Range(0.08, 0.5);
}

// One of five shapes: a decaying blip, a sweep, a noise hit, a three-note arpeggio, a zap.
std::vector<float> Effect(const gamedata::ManifestSound& sound, int64_t frames) {
  constexpr double kRate = kEffectRate;
  Random r((uint64_t)sound.index);
  (void)r.Unit();  // the length (EffectSeconds)
  const int shape = r.Below(5);
  const double f0 = r.Range(220, 1200), f1 = r.Range(110, 1800), decay = r.Range(4, 18);
  const bool minor = r.Below(2) == 0;
  Noise noise((uint32_t)(sound.index * 2654435761u + 1));
  std::vector<float> out((size_t)frames);
  const double seconds = (double)frames / kRate;
  double phase = 0, low = 0;
  for (int64_t i = 0; i < frames; ++i) {
    const double t = (double)i / kRate, x = t / seconds;
    double v = 0;
    switch (shape) {
      case 0:
        phase += f0 / kRate;
        v = std::sin(2 * kPi * phase) * std::exp(-decay * t);
        break;
      case 1:
        phase += f0 * std::pow(f1 / f0, x) / kRate;
        v = Triangle(phase) * (1 - x);
        break;
      case 2:
        low += (noise.Next() - low) * (0.05 + 0.4 * f0 / 1200);
        v = 2.5 * low * std::exp(-decay * 1.5 * t);
        break;
      case 3: {
        const int note = std::min(2, (int)(x * 3));
        const double steps[3] = {0, minor ? 3.0 : 4.0, 7};
        phase += Semitones(f0, steps[note]) / kRate;
        const double local = x * 3 - note;
        v = (std::sin(2 * kPi * phase) + 0.3 * std::sin(6 * kPi * phase)) * 0.8 * (1 - 0.7 * local);
        break;
      }
      default:
        phase += (f0 + 0.6 * f0 * std::sin(2 * kPi * 18 * t)) * (1 - 0.6 * x) / kRate;
        v = (phase - std::floor(phase) < 0.5 ? 0.5 : -0.5) * (1 - x);
        break;
    }
    out[(size_t)i] = (float)(0.5 * v);
  }
  Fade(&out, kEffectRate / 300, kEffectRate / 100);
  return out;
}

// The beat is on every multiple of 60 / tempo seconds from the start of the recording,
// the bar four beats. Before the loop starts only the kick and the bass play; in the
// loop a hat on the off-beats and an arpeggio of eighth notes join them. The chords run
// through a four-bar progression in a key taken from the index. Envelopes decay by a
// factor a frame and restart on their note: no exponential a frame.
std::vector<float> Music(const gamedata::ManifestSound& sound, int64_t frames) {
  constexpr double kRate = kMusicRate;
  Random r((uint64_t)sound.index);
  const double root = Semitones(55.0, r.Below(12));
  const bool minor = r.Below(2) == 0;
  static const int kProgressions[4][4] = {{0, 9, 5, 7}, {0, 5, 7, 5}, {0, 7, 9, 5}, {0, 3, 5, 7}};
  const int* progression = kProgressions[r.Below(4)];
  const double tones[4] = {0, minor ? 3.0 : 4.0, 7, 12};
  // The bass note and the arpeggio's four notes of each bar of the progression, as
  // phase steps a frame.
  double bassStep[4], arpStep[4][4];
  for (int bar = 0; bar < 4; ++bar) {
    bassStep[bar] = Semitones(root, progression[bar]) / kRate;
    for (int n = 0; n < 4; ++n) arpStep[bar][n] = Semitones(root * 4, progression[bar] + tones[n]) / kRate;
  }
  auto decay = [&](double perSecond) { return std::exp(-perSecond / kRate); };
  const double kickDecay = decay(14), sweepDecay = decay(30), bassDecay = decay(3), hatDecay = decay(60),
               arpDecay = decay(6);
  const double half = 30.0 / sound.tempo * kRate;  // an eighth note in frames
  const int64_t loopStart = (int64_t)std::llround(sound.loopStart * kRate);
  const int64_t loopEnd = std::min(frames, (int64_t)std::llround(sound.loopEnd * kRate));
  Noise noise((uint32_t)(sound.index * 2654435761u + 7));
  std::vector<float> out((size_t)frames);
  double bassPhase = 0, arpPhase = 0, kickPhase = 0;
  double kick = 0, sweep = 0, bass = 0, hat = 0, arp = 0;
  int64_t eighth = -1;
  double nextEighth = 0;
  for (int64_t i = 0; i < loopEnd; ++i) {
    if ((double)i >= nextEighth) {
      ++eighth;
      nextEighth = (double)(eighth + 1) * half;
      hat = arp = 1;
      if (eighth % 2 == 0) kick = sweep = bass = 1, kickPhase = 0;
    }
    const int bar = (int)((eighth / 8) % 4);
    // Kick: a falling sine on every beat.
    kickPhase += (45 + 90 * sweep) / kRate;
    double v = 0.55 * std::sin(2 * kPi * kickPhase) * kick;
    // Bass: the chord's root, one note a beat.
    bassPhase += bassStep[bar];
    v += 0.22 * Triangle(bassPhase) * bass;
    if (i >= loopStart) {
      if (eighth % 2 == 1) v += 0.08 * noise.Next() * hat;
      arpPhase += arpStep[bar][eighth % 4];
      v += 0.1 * Triangle(arpPhase) * arp;
    }
    kick *= kickDecay, sweep *= sweepDecay, bass *= bassDecay, hat *= hatDecay, arp *= arpDecay;
    out[(size_t)i] = (float)std::clamp(v, -1.0, 1.0);
  }
  // Past the loop's end the loop plays again from its start: a player that keeps its
  // position past the end and sets it back by the overshoot hears no seam.
  for (int64_t i = loopEnd; i < frames; ++i) out[(size_t)i] = out[(size_t)(loopStart + (i - loopEnd))];
  Fade(&out, kMusicRate / 300, kMusicRate / 100);
  return out;
}

}  // namespace

int Synth_Rate(const gamedata::ManifestSound& sound) { return sound.IsMusic() ? kMusicRate : kEffectRate; }

int64_t Synth_Frames(const gamedata::ManifestSound& sound) {
  const double seconds = sound.IsMusic() ? sound.loopEnd + 4 * 60.0 / sound.tempo : EffectSeconds(sound);
  return (int64_t)std::ceil(seconds * Synth_Rate(sound));
}

std::vector<float> Synth_Samples(const gamedata::ManifestSound& sound) {
  const int64_t frames = Synth_Frames(sound);
  if (sound.silent) return std::vector<float>((size_t)frames, 0.0f);
  return sound.IsMusic() ? Music(sound, frames) : Effect(sound, frames);
}

uint64_t Synth_Key(const gamedata::ManifestSound& sound) {
  char text[256];
  std::snprintf(text, sizeof text, "synth %d rate %d index %d %s silent %d tempo %.17g loop %.17g %.17g", kSynthVersion,
                Synth_Rate(sound), sound.index, sound.kind == 101 ? "wav" : "ogg", sound.silent ? 1 : 0, sound.tempo,
                sound.loopStart, sound.loopEnd);
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a
  for (const char* p = text; *p; ++p) h = (h ^ (uint8_t)*p) * 0x100000001B3ull;
  return h;
}

std::vector<uint8_t> Synth_Wav(const std::vector<float>& samples, int rate) {
  std::vector<uint8_t> pcm(samples.size() * 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    const int v = (int)std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f);
    pcm[2 * i] = (uint8_t)(v & 0xFF);
    pcm[2 * i + 1] = (uint8_t)((v >> 8) & 0xFF);
  }
  return gamedata::WavImage(1, 16, rate, pcm);
}

}  // namespace soundgen
