// The effect instances on blocks of their own, at the 48000 Hz stereo output a runner
// without a device reports: the parameter ramp and smoother, the bitcrusher, the delay,
// the filters and the equaliser, the reverb and the tremolo.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Files/Sound/Effects/AudioEffect.h"
#include "Files/Sound/Effects/BiquadEffects.h"
#include "Files/Sound/Effects/BitcrusherEffect.h"
#include "Files/Sound/Effects/DelayEffect.h"
#include "Files/Sound/Effects/Reverb1Effect.h"
#include "Files/Sound/Effects/TremoloEffect.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

std::vector<float> Sine(double hz, int frames, int channels = 1, double amplitude = 0.5) {
  std::vector<float> out((size_t)frames * channels);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) out[(size_t)f * channels + c] = (float)(amplitude * std::sin(2 * kPi * hz * f / 48000));
  }
  return out;
}

// Root mean square of one channel from frame `from` on.
double Rms(const std::vector<float>& x, int channels, int channel, int from) {
  double sum = 0;
  int n = 0;
  for (size_t i = (size_t)from * channels + channel; i < x.size(); i += channels, ++n) sum += (double)x[i] * x[i];
  return n ? std::sqrt(sum / n) : 0;
}

// A filter's gain at a frequency: a second of sine, measured after the first half.
double GainAt(AudioEffect& fx, double hz) {
  std::vector<float> in = Sine(hz, 48000), out = in;
  fx.Process(out.data(), 1, 48000);
  return Rms(out, 1, 0, 24000) / Rms(in, 1, 0, 24000);
}

TEST(EffectRampTest, ARampReachesItsTargetExactlyAfter720FramesAndTheSmootherFollows) {
  EffectRamp ramp;
  ramp.Start(0.0f);
  ramp.Set(1.0f, 0.0f, 1.0f);
  float v = 0;
  for (int i = 0; i < 360; ++i) v = ramp.Next();
  EXPECT_NEAR(v, 0.5f, 1e-4f);  // linear
  for (int i = 360; i < 720; ++i) v = ramp.Next();
  EXPECT_NEAR(v, 1.0f, 1e-4f);
  EXPECT_EQ(ramp.Next(), 1.0f);  // the 721st frame: the target itself
  // Targets are clamped, not-a-number to the minimum.
  ramp.Set(std::numeric_limits<float>::quiet_NaN(), 0.25f, 1.0f);
  EXPECT_EQ(ramp.target.load(), 0.25f);

  EffectSmoother s;
  EXPECT_NEAR(s.coefficient, 0.9913113f, 1e-6f);
  s.Start(0.0f);
  s.SetTarget(1.0f);
  EXPECT_NEAR(s.Next(), 1.0f - 0.9913113f, 1e-6f);
}

TEST(BitcrusherTest, QuantisesHoldsAndKeepsCountingWhileBypassed) {
  // bypass, gain, factor, resolution, mix
  const float exact[5] = {0, 1, 1, 16, 1};
  BitcrusherEffect crush(exact);
  float x[4] = {0.5f, -0.5f, 1.5f, -0.3f};
  crush.Process(x, 1, 4);
  EXPECT_FLOAT_EQ(x[0], std::round(0.5f * 32767) / 32767);  // steps of 1/32767 above 0
  EXPECT_FLOAT_EQ(x[1], -0.5f);                             // 1/32768 at and below 0
  EXPECT_FLOAT_EQ(x[2], 1.0f);                              // clipped before quantising
  EXPECT_FLOAT_EQ(x[3], std::round(-0.3f * 32768) / 32768);

  const float held[5] = {0, 1, 4, 16, 1};
  BitcrusherEffect hold(held);
  float stereo[16];
  for (int i = 0; i < 16; ++i) stereo[i] = 0.01f * (float)(i + 1) * (i % 2 ? -1.0f : 1.0f);
  hold.Process(stereo, 2, 8);
  for (int f = 0; f < 4; ++f) {
    EXPECT_FLOAT_EQ(stereo[2 * f], std::round(0.01f * 32767) / 32767) << f;
    EXPECT_FLOAT_EQ(stereo[2 * f + 1], std::round(-0.02f * 32768) / 32768) << f;
  }
  EXPECT_FLOAT_EQ(stereo[8], std::round(0.09f * 32767) / 32767);  // frame 4 takes a new sample

  // Bypassed for three frames: unchanged, but the hold phase moves on.
  const float bypassed[5] = {1, 1, 4, 16, 1};
  BitcrusherEffect b(bypassed);
  float y[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  b.Process(y, 1, 3);
  EXPECT_EQ(y[0], 0.1f);
  EXPECT_EQ(y[2], 0.3f);
  b.SetParameter(0, 0.0f);
  b.Process(y + 3, 1, 5);
  EXPECT_FLOAT_EQ(y[3], std::round(0.1f * 32767) / 32767);  // still frame 0's sample
  EXPECT_FLOAT_EQ(y[4], std::round(0.5f * 32767) / 32767);  // frame 4 samples anew
}

TEST(BitcrusherTest, ParametersAreClampedAndTruncated) {
  const float wild[5] = {0, std::numeric_limits<float>::quiet_NaN(), 250.7f, 1.0f, 3.0f};
  BitcrusherEffect crush(wild);
  EXPECT_EQ(crush.Factor(), 100);
  EXPECT_EQ(crush.Resolution(), 2);
  crush.SetParameter(2, 7.9f);
  crush.SetParameter(3, -5.0f);
  EXPECT_EQ(crush.Factor(), 7);
  EXPECT_EQ(crush.Resolution(), 2);
  float x[64];
  for (float& v : x) v = 0.7f;
  crush.Process(x, 1, 64);
  for (float v : x) EXPECT_TRUE(std::isfinite(v));
}

TEST(DelayTest, AnImpulseComesBackOneFrameLaterThanTheDelayTime) {
  const float half[4] = {0, 0.5f, 0, 1};  // bypass, time, feedback, mix
  DelayEffect delay(half);
  ASSERT_EQ(delay.Line().rows, 5 * 48000 + 1);
  ASSERT_EQ(delay.Line().columns, 2);
  std::vector<float> x(2 * 30000, 0.0f);
  x[0] = 1.0f;
  x[1] = -1.0f;
  delay.Process(x.data(), 2, 30000);
  for (int f = 0; f < 30000; ++f) {
    if (f == 24001) continue;
    ASSERT_EQ(x[2 * f], 0.0f) << f;
  }
  EXPECT_EQ(x[2 * 24001], 1.0f);
  EXPECT_EQ(x[2 * 24001 + 1], -1.0f);

  // A block wider than the line passes the extra channels through.
  std::vector<float> wide(4 * 4, 0.25f);
  delay.Process(wide.data(), 4, 4);
  EXPECT_EQ(wide[2], 0.25f);
  EXPECT_EQ(wide[15], 0.25f);
}

TEST(DelayTest, FullFeedbackRepeatsWithoutDecayAndATimeChangeGlides) {
  const float p[4] = {0, 0.01f, 1, 1};  // 480 frames
  DelayEffect delay(p);
  std::vector<float> x(4000, 0.0f);
  x[0] = 1.0f;
  delay.Process(x.data(), 1, 4000);
  // Echoes at 481, 962, ...: each a full copy.
  int echoes = 0;
  for (int f = 1; f < 4000; ++f) {
    if (x[f] != 0.0f) {
      EXPECT_NEAR(x[f], 1.0f, 1e-6f) << f;
      EXPECT_EQ(f % 481, 0) << f;
      ++echoes;
    }
  }
  EXPECT_EQ(echoes, 8);

  // Doubling the time moves the read point over 720 frames, not at once. The input
  // counts frames, so the output tells which frame is read.
  const float q[4] = {0, 0.01f, 0, 1};
  DelayEffect glide(q);
  std::vector<float> ramp(4000);
  for (int f = 0; f < 4000; ++f) ramp[f] = (float)f;
  glide.Process(ramp.data(), 1, 2000);
  EXPECT_EQ(ramp[1999], 1999.0f - 481.0f);
  glide.SetParameter(1, 0.02f);
  glide.Process(ramp.data() + 2000, 1, 2000);
  EXPECT_NEAR(ramp[2360], 2360.0f - 481.0f - 240.0f, 1.0f);  // halfway: 720 frames late
  EXPECT_NEAR(ramp[3000], 3000.0f - 961.0f, 0.01f);
}

TEST(BiquadTest, TheLowPassPassesTheBassAndCutsTheTreble) {
  const float p[3] = {0, 500, 1.5f};
  LPF2Effect lpf(p);
  EXPECT_NEAR(GainAt(lpf, 100), 1.0, 0.05);
  LPF2Effect lpf2(p);
  EXPECT_NEAR(20 * std::log10(GainAt(lpf2, 5000)), -40.0, 2.0);
  const float hp[3] = {0, 500, 1.5f};
  HPF2Effect hpf(hp);
  EXPECT_LT(GainAt(hpf, 50), 0.02);
}

TEST(BiquadTest, TheGainFiltersShapeTheirBands) {
  const float peak[4] = {0, 1500, 1, 0.01f};  // the table defaults: -40 dB at 1500 Hz
  PeakEQEffect eq(peak);
  EXPECT_NEAR(GainAt(eq, 1500), 0.01, 0.002);
  // A shelf at 0 dB is the identity: b equals a.
  const float flat[4] = {0, 500, 1, 1};
  LoShelfEffect shelf(flat);
  EXPECT_NEAR(shelf.B0(), 1.0f, 1e-6f);
  EXPECT_NEAR(shelf.B1(), shelf.A1(), 1e-6f);
  EXPECT_NEAR(shelf.B2(), shelf.A2(), 1e-6f);
  const float high[4] = {0, 2000, 1, 4};  // +12 dB above 2 kHz
  HiShelfEffect hs(high);
  EXPECT_NEAR(GainAt(hs, 12000), 4.0, 0.2);
  HiShelfEffect hs2(high);
  EXPECT_NEAR(GainAt(hs2, 100), 1.0, 0.05);
}

TEST(BiquadTest, OutOfRangeValuesAreClampedAndNeverReachTheSamples) {
  const float p[4] = {0, 25000, std::numeric_limits<float>::quiet_NaN(), 0};
  PeakEQEffect eq(p);
  EXPECT_EQ(eq.Freq(), 20000.0f);  // below half of 48000
  EXPECT_EQ(eq.Q(), 1.0f);
  EXPECT_EQ(eq.GainValue(), 0.000001f);
  eq.SetParameter(1, -std::numeric_limits<float>::infinity());
  EXPECT_EQ(eq.Freq(), 10.0f);
  std::vector<float> x = Sine(440, 4800, 2);
  eq.Process(x.data(), 2, 4800);
  for (float v : x) ASSERT_TRUE(std::isfinite(v));
}

TEST(BiquadTest, ABypassedFilterKeepsItsStateRunning) {
  const float p[3] = {1, 500, 1.5f};
  LPF2Effect bypassed(p);
  const float q[3] = {0, 500, 1.5f};
  LPF2Effect live(q);
  std::vector<float> a = Sine(5000, 480), b = a;
  const std::vector<float> in = a;
  bypassed.Process(a.data(), 1, 480);
  live.Process(b.data(), 1, 480);
  EXPECT_EQ(a, in);
  bypassed.SetParameter(0, 0.0f);
  std::vector<float> c = Sine(5000, 480), d = c;
  bypassed.Process(c.data(), 1, 480);
  live.Process(d.data(), 1, 480);
  EXPECT_EQ(c, d);  // the same state as the filter that never stopped
}

// An equaliser over three bands of its own.
struct EqFixture {
  std::shared_ptr<AudioEffect> low, peak, high;
  EQEffect eq;
  EqFixture() {
    const float lp[3] = {0, 10, 1}, pk[4] = {0, 1000, 1, 0.1f}, hp[3] = {0, 20000, 1};
    low = std::make_shared<HPF2Effect>(lp);
    peak = std::make_shared<PeakEQEffect>(pk);
    high = std::make_shared<LPF2Effect>(hp);
    eq.SetBand(0, low);
    eq.SetBand(3, peak);
    eq.SetBand(7, high);
  }
};

TEST(EqTest, TheBandsRunInSeriesAndABypassedEqualiserIsBitIdentical) {
  EqFixture f;
  std::vector<float> x = Sine(1000, 48000, 2);
  const std::vector<float> in = x;
  f.eq.SetParameter(0, 1.0f);
  f.eq.Process(x.data(), 2, 48000);
  EXPECT_EQ(std::memcmp(x.data(), in.data(), x.size() * sizeof(float)), 0);
  f.eq.SetParameter(0, 0.0f);
  f.eq.Process(x.data(), 2, 48000);
  EXPECT_NEAR(Rms(x, 2, 1, 24000) / Rms(in, 2, 1, 24000), 0.1, 0.01);
  // A band whose instance has gone is skipped.
  f.peak.reset();
  x = in;
  f.eq.Process(x.data(), 2, 48000);
  EXPECT_NEAR(Rms(x, 2, 0, 24000) / Rms(in, 2, 0, 24000), 1.0, 0.02);
}

TEST(ReverbTest, MixZeroIsDryAndALargerRoomRingsLonger) {
  const float dry[4] = {0, 0.7f, 0.1f, 0};
  Reverb1Effect none(dry);
  std::vector<float> x = Sine(300, 4800, 2);
  const std::vector<float> in = x;
  none.Process(x.data(), 2, 4800);
  EXPECT_EQ(x, in);

  // Energy of the tail between 0.5 s and 1 s after an impulse on both channels.
  auto tail = [](float size, std::vector<float>* out) {
    const float p[4] = {0, size, 0.1f, 1};
    Reverb1Effect r(p);
    std::vector<float> y(2 * 48000, 0.0f);
    y[0] = y[1] = 1.0f;
    r.Process(y.data(), 2, 48000);
    if (out) *out = y;
    return Rms(y, 2, 0, 24000);
  };
  std::vector<float> big;
  const double large = tail(1.0f, &big), small = tail(0.0f, nullptr);
  EXPECT_GT(large, 0.0);
  EXPECT_GT(large, 50 * small);
  // Each channel has its own lengths: the same input rings differently.
  bool differ = false;
  for (int f = 0; f < 48000 && !differ; ++f) differ = big[2 * f] != big[2 * f + 1];
  EXPECT_TRUE(differ);
}

TEST(TremoloTest, ASquareAtFullIntensityGatesHalfASecondAtATime) {
  const float p[5] = {0, 1, 1, 0, 3};  // rate 1 Hz, intensity 1, offset 0, square
  TremoloEffect t(p);
  std::vector<float> x(96000, 1.0f);
  t.Process(x.data(), 1, 96000);
  // Table step 93.75 frames: each edge is a linear change over the last step before
  // the half period (entries 255 to 256, and 511 to the table's start).
  EXPECT_EQ(x[0], 0.0f);
  EXPECT_EQ(x[23800], 0.0f);
  EXPECT_GT(x[23960], 0.0f);
  EXPECT_LT(x[23960], 1.0f);
  EXPECT_EQ(x[24100], 1.0f);
  EXPECT_EQ(x[47800], 1.0f);
  EXPECT_LT(x[47960], 1.0f);
  EXPECT_EQ(x[48100], 0.0f);
  // The phase adds up in single precision: "about" 24000 frames, drifting slightly.
  EXPECT_EQ(x[72500], 1.0f);
  EXPECT_EQ(x[95500], 1.0f);
}

TEST(TremoloTest, IntensityOffsetAndAStillOscillator) {
  // Half intensity on a rising ramp: between 0.5 and 1.
  const float ramp[5] = {0, 5, 0.5f, 0, 1};
  TremoloEffect a(ramp);
  std::vector<float> x(48000, 1.0f);
  a.Process(x.data(), 1, 48000);
  float lo = 2, hi = -1;
  for (float v : x) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_NEAR(lo, 0.5f, 0.01f);
  EXPECT_NEAR(hi, 1.0f, 0.01f);

  // An offset of half a period on the odd channel: the two channels alternate.
  const float alternate[5] = {0, 1, 1, 0.5f, 3};
  TremoloEffect b(alternate);
  std::vector<float> s(2 * 96000, 1.0f);
  b.Process(s.data(), 2, 96000);
  for (int f : {1000, 20000, 30000, 47000, 60000, 90000}) EXPECT_EQ(s[2 * f] + s[2 * f + 1], 1.0f) << f;
  EXPECT_NE(s[2 * 1000], s[2 * 30000]);

  // Rate 0: the gain the phase gives, held.
  const float still[5] = {0, 0, 1, 0, 0};  // falling ramp at phase 0: 1
  TremoloEffect c(still);
  std::vector<float> y(4800, 0.5f);
  c.Process(y.data(), 1, 4800);
  for (float v : y) ASSERT_EQ(v, 0.5f);
  c.SetParameter(3, 0.5f);  // only the odd channels move
  EXPECT_EQ(c.LFO(0).phase.load(), 0.0f);
  EXPECT_EQ(c.LFO(1).phase.load(), 0.5f);
}

TEST(AudioEffectTest, TheFactoryMakesTypesZeroToNineAndNothingElse) {
  const float p[5] = {0, 0, 0, 0, 0};
  for (int type = 0; type <= 9; ++type) EXPECT_NE(AudioEffect_Create(type, p, 5), nullptr) << type;
  EXPECT_EQ(AudioEffect_Create(AUDIO_EFFECT_EQ, p, 5), nullptr);
  EXPECT_EQ(AudioEffect_Create(-1, p, 5), nullptr);
  EXPECT_EQ(AudioEffect_Create(11, p, 5), nullptr);
  // Gain: bypass from any value that is not 0, not-a-number included.
  auto g = AudioEffect_Create(AUDIO_EFFECT_GAIN, p, 2);
  g->SetParameter(0, std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(g->Bypassed());
  g->SetParameter(0, 0.0f);
  g->SetParameter(1, 3.0f);
  float x[5] = {1, 2, 3, 4, 5};
  g->Process(x, 1, 5);
  EXPECT_EQ(x[4], 15.0f);  // the scalar tail too
}
}  // namespace
