#pragma once
// Audio effects as the buses run them: an effect instance processes a bus's block in
// place on the mixer thread. Scripts describe effects with effect structs (object kind
// 27); every bus slot holding a struct runs an instance of its own made from it, so one
// struct in two slots runs as two independent instances.
//
// Parameter words are single atomic words: the game thread changes them while the
// mixer may be processing, and a change takes effect from the next frame processed.
#include <atomic>
#include <cstdint>
#include <memory>

class QXObjectBase;

class AudioEffect {
 public:
  AudioEffect() = default;
  virtual ~AudioEffect() = default;
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  // Processes `frames` interleaved frames of `channels` 32-bit float samples in place.
  virtual void Process(float* samples, int channels, int frames) = 0;
  // Applies one parameter value; index 0 is the bypass of every effect.
  virtual void SetParameter(int index, float value) = 0;

  // Bypassed for any value other than 0 (not-a-number included).
  void SetBypass(float value) { m_bypass.store(!(value == 0.0f), std::memory_order_relaxed); }
  bool Bypassed() const { return m_bypass.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> m_bypass{false};
};

// Multiplies every sample by its gain: the gain effect, and every bus's own gain stage.
class GainEffect : public AudioEffect {
 public:
  // Bypass off, gain 1 (the bus gain stage).
  GainEffect() = default;
  // From parameter values: bypass, gain.
  GainEffect(float bypass, float gain);

  void Process(float* samples, int channels, int frames) override;
  void SetParameter(int index, float value) override;
  // Clamped to 0..FLT_MAX; not-a-number counts as 0.
  void SetGain(float gain);
  float Gain() const { return m_gain.load(std::memory_order_relaxed); }

 private:
  std::atomic<float> m_gain{1.0f};
};

// --- effect structs --------------------------------------------------------------------------
// The struct side of effects, reached by the buses and audio_effect_create.

// A new effect struct of the type (0..10) with its parameters read by name from the
// parameters struct where it has them (none: the defaults); null for any other type.
QXObjectBase* AudioEffectStruct_Create(uint32_t type, QXObjectBase* parameters);
// A new instance made from the struct's current values, which the struct keeps in its
// list of instances; null when the object is no effect struct.
std::shared_ptr<AudioEffect> AudioEffectStruct_MakeInstance(QXObjectBase* effectStruct);
// Drops the struct's own reference to an instance (a bus slot let go of it).
void AudioEffectStruct_ForgetInstance(QXObjectBase* effectStruct, AudioEffect* instance);
