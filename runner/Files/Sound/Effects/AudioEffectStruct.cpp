// Effect structs: the classes and their parameter tables, the script properties, the
// factory, the instances made for bus slots and what a struct's end does to them.
#include "Files/Sound/Effects/AudioEffectStruct.h"

#include <cfloat>
#include <cmath>

#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sound/Effects/BiquadEffects.h"

AudioEffectStructState g_AudioEffectStructs;

namespace {
// --- parameter tables ---------------------------------------------------------------------------

constexpr EffectParamDesc kBypass = {"bypass", 0.0f, 1.0f, 0.0f, true};

const EffectParamDesc kBitcrusherParams[] = {
    kBypass,
    {"gain", 0.0f, FLT_MAX, 1.0f, false},
    {"factor", 1.0f, 100.0f, 20.0f, true},
    {"resolution", 2.0f, 16.0f, 8.0f, true},
    {"mix", 0.0f, 1.0f, 0.8f, false},
};
const EffectParamDesc kDelayParams[] = {
    kBypass,
    {"time", 0.0f, 5.0f, 0.2f, false},
    {"feedback", 0.0f, 1.0f, 0.5f, false},
    {"mix", 0.0f, 1.0f, 0.35f, false},
};
const EffectParamDesc kGainParams[] = {kBypass, {"gain", 0.0f, FLT_MAX, 0.5f, false}};
const EffectParamDesc kHPF2Params[] = {
    kBypass, {"cutoff", 10.0f, 20000.0f, 1500.0f, false}, {"q", 1.0f, 100.0f, 1.5f, false}};
const EffectParamDesc kLPF2Params[] = {
    kBypass, {"cutoff", 10.0f, 20000.0f, 500.0f, false}, {"q", 1.0f, 100.0f, 1.5f, false}};
const EffectParamDesc kReverb1Params[] = {
    kBypass,
    {"size", 0.0f, 1.0f, 0.7f, false},
    {"damp", 0.0f, 1.0f, 0.1f, false},
    {"mix", 0.0f, 1.0f, 0.35f, false},
};
const EffectParamDesc kTremoloParams[] = {
    kBypass,
    {"rate", 0.0f, 20.0f, 5.0f, false},
    {"intensity", 0.0f, 1.0f, 1.0f, false},
    {"offset", 0.0f, 1.0f, 0.0f, false},
    {"shape", 0.0f, 4.0f, 0.0f, true},
};
const EffectParamDesc kPeakEQParams[] = {
    kBypass,
    {"freq", 10.0f, 20000.0f, 1500.0f, false},
    {"q", 1.0f, 100.0f, 1.0f, false},
    {"gain", 0.000001f, FLT_MAX, 0.01f, false},
};
const EffectParamDesc kHiShelfParams[] = {
    kBypass,
    {"freq", 10.0f, 20000.0f, 5000.0f, false},
    {"q", 1.0f, 100.0f, 1.0f, false},
    {"gain", 0.000001f, FLT_MAX, 0.01f, false},
};
const EffectParamDesc kLoShelfParams[] = {
    kBypass,
    {"freq", 10.0f, 20000.0f, 500.0f, false},
    {"q", 1.0f, 100.0f, 1.0f, false},
    {"gain", 0.000001f, FLT_MAX, 0.01f, false},
};
const EffectParamDesc kEQParams[] = {kBypass};

template <int N>
const EffectParamDesc* Table(const EffectParamDesc (&table)[N], int* count) {
  if (count) *count = N;
  return table;
}

// --- properties --------------------------------------------------------------------------------

AudioEffectStruct* Self(QXObjectBase* target) { return AudioEffectStruct_FromObject(target); }

double RealOf(const RValue* v) { return RValue_Kind(v) == VALUE_REAL ? v->val : RValue_ToReal(v); }

void GetType(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue*) {
  if (AudioEffectStruct* s = Self(target)) RValue_SetInt32(result, s->Type());
}

void GetBypass(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue*) {
  if (AudioEffectStruct* s = Self(target)) RValue_SetBool(result, s->Parameter(0) != 0.0f);
}

void SetBypass(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  if (AudioEffectStruct* s = Self(target)) s->SetParameter(0, RValue_ToBool(&args[0]) ? 1.0f : 0.0f);
}

template <int I>
void GetParam(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue*) {
  if (AudioEffectStruct* s = Self(target)) RValue_SetReal(result, (double)s->Parameter(I));
}

template <int I>
void SetParam(QXObjectBase* target, QXObjectBase*, RValue*, int, RValue* args) {
  AudioEffectStruct* s = Self(target);
  if (!s) return;
  const double v = RealOf(&args[0]);
  s->SetParameter(I, AudioEffect_NarrowToFloat(v));
}

template <int I>
void GetBand(QXObjectBase* target, QXObjectBase*, RValue* result, int, RValue*) {
  AudioEffectStruct* s = Self(target);
  AudioEffectStruct* band = s && s->Type() == AUDIO_EFFECT_EQ ? static_cast<EQEffectStruct*>(s)->Band(I) : nullptr;
  if (band) {
    RValue_SetObject(result, band);
  } else {
    RValue_SetUndefined(result);
  }
}

#define KW_PARAM(name, i) \
  { name, GetParam<i>, SetParam<i> }
#define KW_HEAD {"type", GetType, nullptr}, {"bypass", GetBypass, SetBypass}

const ObjectPropertyEntry kBitcrusherProps[] = {KW_HEAD, KW_PARAM("gain", 1), KW_PARAM("factor", 2),
                                                KW_PARAM("resolution", 3), KW_PARAM("mix", 4)};
const ObjectPropertyEntry kDelayProps[] = {KW_HEAD, KW_PARAM("time", 1), KW_PARAM("feedback", 2), KW_PARAM("mix", 3)};
const ObjectPropertyEntry kGainProps[] = {KW_HEAD, KW_PARAM("gain", 1)};
const ObjectPropertyEntry kPassProps[] = {KW_HEAD, KW_PARAM("cutoff", 1), KW_PARAM("q", 2)};
const ObjectPropertyEntry kReverb1Props[] = {KW_HEAD, KW_PARAM("size", 1), KW_PARAM("damp", 2), KW_PARAM("mix", 3)};
const ObjectPropertyEntry kTremoloProps[] = {KW_HEAD, KW_PARAM("rate", 1), KW_PARAM("intensity", 2),
                                             KW_PARAM("offset", 3), KW_PARAM("shape", 4)};
const ObjectPropertyEntry kGainFilterProps[] = {KW_HEAD, KW_PARAM("freq", 1), KW_PARAM("q", 2), KW_PARAM("gain", 3)};
const ObjectPropertyEntry kEQProps[] = {
    KW_HEAD,
    {"locut", GetBand<0>, nullptr},
    {"loshelf", GetBand<1>, nullptr},
    {"eq1", GetBand<2>, nullptr},
    {"eq2", GetBand<3>, nullptr},
    {"eq3", GetBand<4>, nullptr},
    {"eq4", GetBand<5>, nullptr},
    {"hishelf", GetBand<6>, nullptr},
    {"hicut", GetBand<7>, nullptr},
};
#undef KW_PARAM
#undef KW_HEAD

struct ClassInfo {
  const char* name;
  const char* prototypeName;
  const ObjectPropertyEntry* properties;
  int count;
};
#define KW_CLASS(name, props) \
  { name, name "Prototype", props, (int)(sizeof props / sizeof props[0]) }
const ClassInfo kClasses[AUDIO_EFFECT_TYPE_COUNT] = {
    KW_CLASS("BitcrusherEffect", kBitcrusherProps), KW_CLASS("DelayEffect", kDelayProps),
    KW_CLASS("GainEffect", kGainProps),             KW_CLASS("HPF2Effect", kPassProps),
    KW_CLASS("LPF2Effect", kPassProps),             KW_CLASS("Reverb1Effect", kReverb1Props),
    KW_CLASS("TremoloEffect", kTremoloProps),       KW_CLASS("PeakEQEffect", kGainFilterProps),
    KW_CLASS("HiShelfEffect", kGainFilterProps),    KW_CLASS("LoShelfEffect", kGainFilterProps),
    KW_CLASS("EQEffect", kEQProps),
};
#undef KW_CLASS

// The bands of the equaliser: member name and type, in processing order.
struct BandInfo {
  const char* name;
  int32_t type;
};
const BandInfo kBands[EQEffectStruct::BANDS] = {
    {"locut", AUDIO_EFFECT_HPF2},   {"loshelf", AUDIO_EFFECT_LOSHELF}, {"eq1", AUDIO_EFFECT_PEAKEQ},
    {"eq2", AUDIO_EFFECT_PEAKEQ},   {"eq3", AUDIO_EFFECT_PEAKEQ},      {"eq4", AUDIO_EFFECT_PEAKEQ},
    {"hishelf", AUDIO_EFFECT_HISHELF}, {"hicut", AUDIO_EFFECT_LPF2},
};

// A member read as scripts read it (getters and prototypes included), copied into out.
bool ReadMember(QXObjectBase* obj, const char* name, RValue* out) {
  return Variable_GetOnInstance(obj, Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, out, false, false);
}

float LinearOf(double db) { return AudioEffect_NarrowToFloat(Audio_DbToLinear(db)); }
}  // namespace

// --- the struct --------------------------------------------------------------------------------

AudioEffectStruct::AudioEffectStruct(int32_t type) : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET), m_type(type) {
  RegisterWithCollector(OBJECT_KIND_AUDIOEFFECT);
}

AudioEffectStruct::~AudioEffectStruct() {
  if (!m_instances.empty()) {
    // The slots holding it let go under the bus lock; the mixer keeps a reference of
    // its own for a block it is in, so an instance goes only once nothing runs it.
    if (g_pAudioBusManager) g_pAudioBusManager->RemoveEffectEverywhere(this);
    m_instances.clear();
  }
}

void AudioEffectStruct::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void AudioEffectStruct::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

AudioEffectStruct* AudioEffectStruct_FromObject(QXObjectBase* obj) {
  return obj && obj->m_kind == OBJECT_KIND_AUDIOEFFECT ? static_cast<AudioEffectStruct*>(obj) : nullptr;
}

void AudioEffectStruct::Construct(QXObjectBase* parameters) {
  const ClassInfo& c = kClasses[m_type];
  InitClass(&g_AudioEffectStructs.prototypes[m_type], c.name, c.prototypeName, c.properties, c.count);
  int n = 0;
  const EffectParamDesc* d = GetParamDescs(&n);
  for (int i = 0; i < n; ++i) {
    SetParameter(i, AudioEffectStruct_ReadInitialValue(parameters, d[i].name, d[i].defaultValue));
  }
}

float AudioEffectStruct::Parameter(int index) const {
  return index >= 0 && index < ParameterCount() ? m_values[index] : 0.0f;
}

int AudioEffectStruct::ParameterCount() const {
  int n = 0;
  GetParamDescs(&n);
  return n;
}

const EffectParamDesc* AudioEffectStruct::GetParamDescs(int* count) const {
  if (count) *count = 0;
  return nullptr;
}

void AudioEffectStruct::SetParameter(int index, float value) {
  int n = 0;
  const EffectParamDesc* d = GetParamDescs(&n);
  if (index < 0 || index >= n) return;
  float v = AudioEffect_Clamp(value, d[index].minimum, d[index].maximum);
  if (d[index].integer) v = std::floor(v);
  m_values[index] = v;
  for (const std::shared_ptr<AudioEffect>& instance : m_instances) instance->SetParameter(index, v);
}

void AudioEffectStruct::PushParameter(int index, float value) {
  for (const std::shared_ptr<AudioEffect>& instance : m_instances) instance->SetParameter(index, value);
}

std::shared_ptr<AudioEffect> AudioEffectStruct::MakeInstance() {
  std::shared_ptr<AudioEffect> instance = AudioEffect_Create(m_type, m_values, ParameterCount());
  if (instance) m_instances.push_back(instance);
  return instance;
}

void AudioEffectStruct::ForgetInstance(AudioEffect* instance) {
  for (auto it = m_instances.begin(); it != m_instances.end(); ++it) {
    if (it->get() != instance) continue;
    m_instances.erase(it);
    return;
  }
}

float AudioEffectStruct_ReadInitialValue(QXObjectBase* parameters, const char* name, float defaultValue) {
  if (!parameters || !Object_HasProperty(parameters, name)) return defaultValue;
  RValueHolder value;
  if (!ReadMember(parameters, name, value.get())) return defaultValue;
  return AudioEffect_NarrowToFloat(RealOf(value.get()));
}

// --- the classes of the types 0 to 9 ----------------------------------------------------------

#define KW_STRUCT_CLASS(Class, type, table)                                                     \
  Class::Class() : AudioEffectStruct(type) {}                                                   \
  const EffectParamDesc* Class::GetParamDescs(int* count) const { return Table(table, count); }
KW_STRUCT_CLASS(BitcrusherEffectStruct, AUDIO_EFFECT_BITCRUSHER, kBitcrusherParams)
KW_STRUCT_CLASS(DelayEffectStruct, AUDIO_EFFECT_DELAY, kDelayParams)
KW_STRUCT_CLASS(GainEffectStruct, AUDIO_EFFECT_GAIN, kGainParams)
KW_STRUCT_CLASS(Reverb1EffectStruct, AUDIO_EFFECT_REVERB1, kReverb1Params)
KW_STRUCT_CLASS(TremoloEffectStruct, AUDIO_EFFECT_TREMOLO, kTremoloParams)
KW_STRUCT_CLASS(HPF2EffectStruct, AUDIO_EFFECT_HPF2, kHPF2Params)
KW_STRUCT_CLASS(LPF2EffectStruct, AUDIO_EFFECT_LPF2, kLPF2Params)
KW_STRUCT_CLASS(PeakEQEffectStruct, AUDIO_EFFECT_PEAKEQ, kPeakEQParams)
KW_STRUCT_CLASS(HiShelfEffectStruct, AUDIO_EFFECT_HISHELF, kHiShelfParams)
KW_STRUCT_CLASS(LoShelfEffectStruct, AUDIO_EFFECT_LOSHELF, kLoShelfParams)
#undef KW_STRUCT_CLASS

#define KW_FILTER_SET(Class)                                                   \
  void Class::SetParameter(int index, float value) {                           \
    if (index != 1) return AudioEffectStruct::SetParameter(index, value);      \
    int n = 0;                                                                 \
    const EffectParamDesc* d = GetParamDescs(&n);                              \
    const float half = (float)Audio_GetOutputSampleRate() * 0.5f;              \
    const float top = d[1].maximum < half ? d[1].maximum : half;               \
    const float v = AudioEffect_Clamp(value, d[1].minimum, top);               \
    SetStored(1, v);                                                           \
    PushParameter(1, v);                                                       \
  }
KW_FILTER_SET(HPF2EffectStruct)
KW_FILTER_SET(LPF2EffectStruct)
KW_FILTER_SET(PeakEQEffectStruct)
KW_FILTER_SET(HiShelfEffectStruct)
KW_FILTER_SET(LoShelfEffectStruct)
#undef KW_FILTER_SET

// --- the equaliser ------------------------------------------------------------------------------

EQEffectStruct::EQEffectStruct() : AudioEffectStruct(AUDIO_EFFECT_EQ) {}

const EffectParamDesc* EQEffectStruct::GetParamDescs(int* count) const { return Table(kEQParams, count); }

bool EQEffectStruct::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  for (AudioEffectStruct* band : m_bands) GCRemember(band, false);
  return true;
}

void EQEffectStruct::ConstructBands(QXObjectBase* parameters) {
  QXObjectBase* given[BANDS] = {};
  if (parameters) {
    for (int i = 0; i < BANDS; ++i) {
      RValueHolder member;
      if (ReadMember(parameters, kBands[i].name, member.get()) && RValue_Kind(member.get()) == VALUE_OBJECT) {
        given[i] = member->pObj;
      }
    }
  }
  for (int i = 0; i < BANDS; ++i) {
    m_bands[i] = AudioEffectStruct_FromObject(AudioEffectStruct_Create((uint32_t)kBands[i].type, given[i]));
  }
  // A band that was not given takes the equaliser's own starting shape: without a
  // parameters struct a smile curve, with one a flat response.
  const bool flat = parameters != nullptr;
  struct Start {
    float frequency;
    double db;
  };
  const Start starts[BANDS] = {{10, 0}, {200, flat ? 0.0 : 12.0}, {500, flat ? 0.0 : -24.0}, {1000, 0},
                               {2000, 0}, {3000, 0}, {5000, flat ? 0.0 : 18.0}, {20000, 0}};
  for (int i = 0; i < BANDS; ++i) {
    AudioEffectStruct* band = m_bands[i];
    if (given[i] || !band) continue;
    band->SetParameter(1, starts[i].frequency);
    if (i == 0 || i == BANDS - 1) {
      band->SetParameter(2, 1.0f);  // the cuts: q 1
    } else {
      band->SetParameter(3, LinearOf(starts[i].db));
    }
  }
  for (AudioEffectStruct* band : m_bands) GC_WriteBarrier(this, band);
}

std::shared_ptr<AudioEffect> EQEffectStruct::MakeInstance() {
  std::shared_ptr<EQEffect> eq = std::make_shared<EQEffect>();
  eq->SetBypass(Parameter(0));
  m_instances.push_back(eq);
  for (int i = 0; i < BANDS; ++i) {
    if (m_bands[i]) eq->SetBand(i, m_bands[i]->MakeInstance());
  }
  return eq;
}

void EQEffectStruct::ForgetInstance(AudioEffect* instance) {
  // The bands made for this instance were only lent to it: they go with it, or every
  // assignment to a slot would leave eight behind in the band structs for good.
  for (const std::shared_ptr<AudioEffect>& mine : m_instances) {
    if (mine.get() != instance) continue;
    EQEffect* eq = static_cast<EQEffect*>(mine.get());
    for (int i = 0; i < BANDS; ++i) {
      std::shared_ptr<AudioEffect> band = eq->Band(i);
      if (band && m_bands[i]) m_bands[i]->ForgetInstance(band.get());
    }
    break;
  }
  AudioEffectStruct::ForgetInstance(instance);
}

// --- the factory and the buses' calls -----------------------------------------------------------

QXObjectBase* AudioEffectStruct_Create(uint32_t type, QXObjectBase* parameters) {
  AudioEffectStruct* s = nullptr;
  switch (type) {
    case AUDIO_EFFECT_BITCRUSHER: s = new BitcrusherEffectStruct(); break;
    case AUDIO_EFFECT_DELAY: s = new DelayEffectStruct(); break;
    case AUDIO_EFFECT_GAIN: s = new GainEffectStruct(); break;
    case AUDIO_EFFECT_HPF2: s = new HPF2EffectStruct(); break;
    case AUDIO_EFFECT_LPF2: s = new LPF2EffectStruct(); break;
    case AUDIO_EFFECT_REVERB1: s = new Reverb1EffectStruct(); break;
    case AUDIO_EFFECT_TREMOLO: s = new TremoloEffectStruct(); break;
    case AUDIO_EFFECT_PEAKEQ: s = new PeakEQEffectStruct(); break;
    case AUDIO_EFFECT_HISHELF: s = new HiShelfEffectStruct(); break;
    case AUDIO_EFFECT_LOSHELF: s = new LoShelfEffectStruct(); break;
    case AUDIO_EFFECT_EQ: {
      EQEffectStruct* eq = new EQEffectStruct();
      eq->Construct(parameters);
      eq->ConstructBands(parameters);
      return eq;
    }
    default: return nullptr;
  }
  s->Construct(parameters);
  return s;
}

std::shared_ptr<AudioEffect> AudioEffectStruct_MakeInstance(QXObjectBase* effectStruct) {
  AudioEffectStruct* s = AudioEffectStruct_FromObject(effectStruct);
  return s ? s->MakeInstance() : nullptr;
}

void AudioEffectStruct_ForgetInstance(QXObjectBase* effectStruct, AudioEffect* instance) {
  if (AudioEffectStruct* s = AudioEffectStruct_FromObject(effectStruct)) s->ForgetInstance(instance);
}
