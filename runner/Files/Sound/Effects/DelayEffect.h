#pragma once
// The feedback delay: a fractional delay of up to 5 seconds over a line allocated whole
// when the instance is made, at the output's channel count and rate of that moment.
#include "Files/Sound/Audio_Buffer.h"
#include "Files/Sound/Effects/AudioEffect.h"

// The delay's sample store: one write position per channel beside the buffer.
struct DelayLine : AudioBuffer {
  uint64_t* positions = nullptr;
  int64_t sampleRate = 0;

  DelayLine() = default;
  ~DelayLine();
  // Every sample 0; the positions (one per channel of the first size) start at 0.
  void Resize(int32_t channels, int32_t frames);
};

class DelayEffect : public AudioEffect {
 public:
  // Parameter values: bypass, time (seconds), feedback, mix.
  explicit DelayEffect(const float* p);

  void Process(float* samples, int channels, int frames) override;
  void SetParameter(int index, float value) override;

  const DelayLine& Line() const { return m_line; }

 private:
  EffectRamp m_time;
  EffectRamp m_feedback;
  EffectRamp m_mix;
  DelayLine m_line;
};
