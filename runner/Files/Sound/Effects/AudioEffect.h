#pragma once
// Audio effects as the buses run them: an effect instance processes a bus's block in
// place on the mixer thread. Scripts describe effects with effect structs (object kind
// 27, AudioEffectStruct.h); every bus slot holding a struct runs an instance of its own
// made from it, so one struct in two slots runs as two independent instances.
//
// Parameter words are single atomic words: the game thread changes them while the
// mixer may be processing, and a change takes effect from the next frame processed.
// The several words of one change (a ramp's target, step and count, a filter's five
// coefficients) may reach the mixer at different frames; none is ever torn.
#include <atomic>
#include <cstdint>
#include <memory>

class QXObjectBase;

// The effect types, as the struct's "type" property gives them.
enum AudioEffectType : int32_t {
  AUDIO_EFFECT_BITCRUSHER = 0,
  AUDIO_EFFECT_DELAY = 1,
  AUDIO_EFFECT_GAIN = 2,
  AUDIO_EFFECT_HPF2 = 3,
  AUDIO_EFFECT_LPF2 = 4,
  AUDIO_EFFECT_REVERB1 = 5,
  AUDIO_EFFECT_TREMOLO = 6,
  AUDIO_EFFECT_PEAKEQ = 7,
  AUDIO_EFFECT_HISHELF = 8,
  AUDIO_EFFECT_LOSHELF = 9,
  AUDIO_EFFECT_EQ = 10,
  AUDIO_EFFECT_TYPE_COUNT = 11,
};

// Effects keep per-channel state for this many channels; buses never give more.
constexpr int AUDIO_EFFECT_MAX_CHANNELS = 8;

// v clamped to [lo, hi]; not-a-number becomes lo, so nothing undefined reaches the
// sample loops.
inline float AudioEffect_Clamp(float v, float lo, float hi) {
  if (!(v >= lo)) return lo;
  return v < hi ? v : hi;
}
// A script's double narrowed to a float without leaving the float range (infinities
// become the largest finite values; not-a-number stays).
float AudioEffect_NarrowToFloat(double v);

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

// A linear move of a parameter to its target over `length` frames (720).
struct EffectRamp {
  std::atomic<float> target{0.0f};
  std::atomic<float> current{0.0f};
  std::atomic<float> step{0.0f};
  std::atomic<uint64_t> remaining{0};
  uint64_t length = 720;

  // Target and current both the value; nothing moves (construction).
  void Start(float value);
  // Game thread: a new target clamped to [minimum, maximum], reached in `length` frames.
  void Set(float value, float minimum, float maximum);
  // Mixer thread, once a frame: the value for this frame.
  float Next();
};

// A one-pole follower of a parameter's target (bitcrusher gain, tremolo intensity).
struct EffectSmoother {
  std::atomic<float> target{0.0f};
  float oneMinusCoefficient;
  float coefficient;
  float current = 0.0f;  // the mixer's alone once the effect runs

  EffectSmoother();
  void Start(float value) {
    target.store(value, std::memory_order_relaxed);
    current = value;
  }
  void SetTarget(float value) { target.store(value, std::memory_order_relaxed); }
  float Next() {
    current = current * coefficient + target.load(std::memory_order_relaxed) * oneMinusCoefficient;
    return current;
  }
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

// A new instance of the type (0..9) from the struct's parameter values (count of them
// given); null for any other type. The equaliser is made by its struct.
std::shared_ptr<AudioEffect> AudioEffect_Create(int type, const float* values, int count);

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
