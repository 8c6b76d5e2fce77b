#pragma once
// Second-order filters with the Audio EQ Cookbook designs (high-pass, low-pass, peaking
// band, high and low shelf), and the eight-band equaliser that runs the instances of its
// band structs in series.
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Effects/AudioEffect.h"

// What the five filters share: the coefficients (already divided by a0) and the
// per-channel state, which keeps running while bypassed so that lifting the bypass
// does not click.
class BiquadEffect : public AudioEffect {
 public:
  void Process(float* samples, int channels, int frames) override;

  float B0() const { return m_b0.load(std::memory_order_relaxed); }
  float B1() const { return m_b1.load(std::memory_order_relaxed); }
  float B2() const { return m_b2.load(std::memory_order_relaxed); }
  float A1() const { return m_a1.load(std::memory_order_relaxed); }
  float A2() const { return m_a2.load(std::memory_order_relaxed); }

 protected:
  // Stores a design normalised by a0.
  void Store(float a0, float b0, float b1, float b2, float a1, float a2);
  // The frequency range of the moment: 10 Hz to the smaller of 20 kHz and half the rate.
  static float ClampFrequency(float f);

 private:
  std::atomic<float> m_b0{1.0f}, m_b1{0.0f}, m_b2{0.0f}, m_a1{0.0f}, m_a2{0.0f};
  float m_x1[AUDIO_EFFECT_MAX_CHANNELS] = {};
  float m_x2[AUDIO_EFFECT_MAX_CHANNELS] = {};
  float m_y1[AUDIO_EFFECT_MAX_CHANNELS] = {};
  float m_y2[AUDIO_EFFECT_MAX_CHANNELS] = {};
};

// High- and low-pass: cutoff and q. Parameter values: bypass, cutoff, q.
class PassFilterEffect : public BiquadEffect {
 public:
  void SetParameter(int index, float value) override;
  float Cutoff() const { return m_cutoff.load(std::memory_order_relaxed); }
  float Q() const { return m_q.load(std::memory_order_relaxed); }

 protected:
  PassFilterEffect(const float* p, bool highPass);

 private:
  void Design();
  const bool m_highPass;
  std::atomic<float> m_cutoff{1000.0f};
  std::atomic<float> m_q{1.0f};
};

class HPF2Effect : public PassFilterEffect {
 public:
  explicit HPF2Effect(const float* p) : PassFilterEffect(p, true) {}
};

class LPF2Effect : public PassFilterEffect {
 public:
  explicit LPF2Effect(const float* p) : PassFilterEffect(p, false) {}
};

// Peaking band and shelves: frequency, q and a linear gain. Parameter values: bypass,
// freq, q, gain.
class GainFilterEffect : public BiquadEffect {
 public:
  enum Shape { PEAK, HIGH_SHELF, LOW_SHELF };
  void SetParameter(int index, float value) override;
  float Freq() const { return m_freq.load(std::memory_order_relaxed); }
  float Q() const { return m_q.load(std::memory_order_relaxed); }
  float GainValue() const { return m_gain.load(std::memory_order_relaxed); }

 protected:
  GainFilterEffect(const float* p, Shape shape);

 private:
  void Design();
  const Shape m_shape;
  std::atomic<float> m_freq{1000.0f};
  std::atomic<float> m_q{1.0f};
  std::atomic<float> m_gain{1.0f};
};

class PeakEQEffect : public GainFilterEffect {
 public:
  explicit PeakEQEffect(const float* p) : GainFilterEffect(p, PEAK) {}
};

class HiShelfEffect : public GainFilterEffect {
 public:
  explicit HiShelfEffect(const float* p) : GainFilterEffect(p, HIGH_SHELF) {}
};

class LoShelfEffect : public GainFilterEffect {
 public:
  explicit LoShelfEffect(const float* p) : GainFilterEffect(p, LOW_SHELF) {}
};

// The equaliser: low cut, low shelf, four peaking bands, high shelf and high cut, in
// that order. The band instances belong to the band structs; the equaliser borrows them
// and skips a band whose instance has gone.
class EQEffect : public AudioEffect {
 public:
  static constexpr int BANDS = 8;
  EQEffect() = default;

  void Process(float* samples, int channels, int frames) override;
  void SetParameter(int index, float value) override;
  // Made before the instance reaches a bus.
  void SetBand(int index, const std::shared_ptr<AudioEffect>& band);
  std::shared_ptr<AudioEffect> Band(int index) const;

 private:
  std::weak_ptr<AudioEffect> m_bands[BANDS];
  AudioBuffer m_saved;
};
