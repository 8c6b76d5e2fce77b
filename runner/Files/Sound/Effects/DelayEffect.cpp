// The feedback delay. A sample written at frame n is read back at frame n + 1 with a
// delay of 0 frames, so the echo comes d + 1 frames late; the time ramp glides the read
// position, never the buffer.
#include "Files/Sound/Effects/DelayEffect.h"

#include <cstring>

#include "Files/Sound/Audio_Properties.h"
#include "Platform/MemoryManager.h"

DelayLine::~DelayLine() { MemFree(positions); }

void DelayLine::Resize(int32_t channels, int32_t frames) {
  if (channels < 1) channels = 1;
  if (!positions) positions = (uint64_t*)MemAllocZero_CodeMain(sizeof(uint64_t) * (size_t)channels);
  AudioBuffer::Resize(channels, frames);
}

DelayEffect::DelayEffect(const float* p) {
  SetBypass(p[0]);
  m_time.Start(AudioEffect_Clamp(p[1], 0.0f, 5.0f));
  m_feedback.Start(AudioEffect_Clamp(p[2], 0.0f, 1.0f));
  m_mix.Start(AudioEffect_Clamp(p[3], 0.0f, 1.0f));
  m_line.sampleRate = Audio_GetOutputSampleRate();
  const float frames = (float)m_line.sampleRate * 5.0f + 1.0f;
  m_line.Resize(Audio_GetOutputChannels(), (int32_t)frames);
}

void DelayEffect::SetParameter(int index, float value) {
  switch (index) {
    case 0: SetBypass(value); break;
    case 1: m_time.Set(value, 0.0f, 5.0f); break;
    case 2: m_feedback.Set(value, 0.0f, 1.0f); break;
    case 3: m_mix.Set(value, 0.0f, 1.0f); break;
    default: break;
  }
}

void DelayEffect::Process(float* samples, int channels, int frames) {
  if (!samples || channels <= 0 || frames <= 0) return;
  const int64_t size = m_line.rows;
  const float rate = (float)m_line.sampleRate;
  // A block wider than the line (the device gained channels since) passes its extra
  // channels through unchanged.
  const int c = channels < m_line.columns ? channels : m_line.columns;
  float* x = samples;
  for (int f = 0; f < frames; ++f, x += channels) {
    const float t = m_time.Next();
    const float fb = m_feedback.Next();
    float m = m_mix.Next();
    if (Bypassed()) m = 0.0f;  // the line is still written, so the echo carries on
    // The ramps stay inside their ranges but for rounding; the read stays on the line.
    const float d = AudioEffect_Clamp(rate * t, 0.0f, (float)(size - 1));
    const int64_t k = (int64_t)d;
    const float fraction = d - (float)k;
    for (int j = 0; j < c; ++j) {
      const float s = x[j];
      const int64_t w = (int64_t)m_line.positions[j];
      int64_t r1 = w - k;
      while (r1 < 0) r1 += size;
      int64_t r2 = r1 - 1;
      while (r2 < 0) r2 += size;
      const float a = m_line.Get(j, (int32_t)r1);
      const float b = m_line.Get(j, (int32_t)r2);
      const float y = a + (b - a) * fraction;
      const int64_t next = (w + 1) % size;
      m_line.positions[j] = (uint64_t)next;
      m_line.Set(j, (int32_t)next, s + fb * y);
      x[j] = (1.0f - m) * s + m * y;
    }
  }
}
