#pragma once
// Effect structs: what scripts hold of an effect (made by audio_effect_create, object
// kind 27). A struct keeps the effect's type and parameter values and the instances made
// from it for bus slots; changing a parameter clamps the value, keeps it and hands it to
// every instance at once. The structs are the game thread's; their instances run on the
// mixer thread (AudioEffect.h).
#include <memory>
#include <vector>

#include "Files/Code/QXObjectBase.h"
#include "Files/Sound/Effects/AudioEffect.h"

// One parameter of a class's table.
struct EffectParamDesc {
  const char* name;
  float minimum;
  float maximum;
  float defaultValue;
  bool integer;  // values are floored
};

class AudioEffectStruct : public QXObjectBase {
 public:
  static constexpr int MAX_PARAMETERS = 5;

  ~AudioEffectStruct() override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;

  virtual std::shared_ptr<AudioEffect> MakeInstance();
  // Clamps (not-a-number to the minimum), floors integer parameters, keeps the value
  // and gives it to every instance.
  virtual void SetParameter(int index, float value);
  virtual const EffectParamDesc* GetParamDescs(int* count) const;
  // An instance a bus slot let go of leaves the list; the equaliser's band structs also
  // let go of the bands made for it.
  virtual void ForgetInstance(AudioEffect* instance);
  // Gives a value to every instance as it is, in list order.
  void PushParameter(int index, float value);

  int32_t Type() const { return m_type; }
  float Parameter(int index) const;
  int ParameterCount() const;
  const std::vector<std::shared_ptr<AudioEffect>>& Instances() const { return m_instances; }

 protected:
  explicit AudioEffectStruct(int32_t type);
  // Class set-up and the starting values read by name from `parameters` (may be null).
  void Construct(QXObjectBase* parameters);
  void SetStored(int index, float value) { m_values[index] = value; }
  std::vector<std::shared_ptr<AudioEffect>> m_instances;

 private:
  friend QXObjectBase* AudioEffectStruct_Create(uint32_t type, QXObjectBase* parameters);
  int32_t m_type;
  float m_values[MAX_PARAMETERS] = {};
};

// The classes of the types 0 to 9: each gives its parameter table.
class BitcrusherEffectStruct : public AudioEffectStruct {
 public:
  BitcrusherEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
};
class DelayEffectStruct : public AudioEffectStruct {
 public:
  DelayEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
};
class GainEffectStruct : public AudioEffectStruct {
 public:
  GainEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
};
class Reverb1EffectStruct : public AudioEffectStruct {
 public:
  Reverb1EffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
};
class TremoloEffectStruct : public AudioEffectStruct {
 public:
  TremoloEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
};
// The filters also keep their frequency below half the output rate.
class HPF2EffectStruct : public AudioEffectStruct {
 public:
  HPF2EffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
  void SetParameter(int index, float value) override;
};
class LPF2EffectStruct : public AudioEffectStruct {
 public:
  LPF2EffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
  void SetParameter(int index, float value) override;
};
class PeakEQEffectStruct : public AudioEffectStruct {
 public:
  PeakEQEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
  void SetParameter(int index, float value) override;
};
class HiShelfEffectStruct : public AudioEffectStruct {
 public:
  HiShelfEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
  void SetParameter(int index, float value) override;
};
class LoShelfEffectStruct : public AudioEffectStruct {
 public:
  LoShelfEffectStruct();
  const EffectParamDesc* GetParamDescs(int* count) const override;
  void SetParameter(int index, float value) override;
};

// The eight-band equaliser's struct: its bands are structs of their own.
class EQEffectStruct : public AudioEffectStruct {
 public:
  static constexpr int BANDS = 8;
  EQEffectStruct();
  bool Mark(uint32_t* bitset, int bitsetSize) override;
  std::shared_ptr<AudioEffect> MakeInstance() override;
  const EffectParamDesc* GetParamDescs(int* count) const override;
  void ForgetInstance(AudioEffect* instance) override;
  AudioEffectStruct* Band(int index) const { return index >= 0 && index < BANDS ? m_bands[index] : nullptr; }

 private:
  friend QXObjectBase* AudioEffectStruct_Create(uint32_t type, QXObjectBase* parameters);
  void ConstructBands(QXObjectBase* parameters);
  AudioEffectStruct* m_bands[BANDS] = {};
};

// The struct of an object, or null when it is none.
AudioEffectStruct* AudioEffectStruct_FromObject(QXObjectBase* obj);
// The starting value of a parameter: the default without a parameters struct or without
// a value under the name there; else the value read through its getters and prototypes
// as a real.
float AudioEffectStruct_ReadInitialValue(QXObjectBase* parameters, const char* name, float defaultValue);

// The class prototypes, one per type, made on first use. They are keyed by variable
// ids, so the runner's reset forgets them with everything else.
struct AudioEffectStructState {
  QXObjectBase* prototypes[AUDIO_EFFECT_TYPE_COUNT] = {};
  bool operator==(const AudioEffectStructState&) const = default;
};
extern AudioEffectStructState g_AudioEffectStructs;
inline void AudioEffectStruct_ResetState() { g_AudioEffectStructs = AudioEffectStructState{}; }
