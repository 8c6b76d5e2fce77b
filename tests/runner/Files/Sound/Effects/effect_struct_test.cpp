// Effect structs as scripts see them, on the null device: the table defaults, the
// clamping of the property setters, starting values from a parameters struct, the
// equaliser's bands, and instances made for bus slots.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sound/Effects/AudioEffectStruct.h"
#include "Files/Sound/Effects/BiquadEffects.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

class EffectStructTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
    world.Init();
  }
  static AudioEffectStruct* Make(int type, QXObjectBase* parameters = nullptr) {
    return AudioEffectStruct_FromObject(AudioEffectStruct_Create((uint32_t)type, parameters));
  }
  static RValue Get(QXObjectBase* obj, const char* name) {
    RValue out;
    RValue_InitUnset(&out);
    Variable_GetOnInstance(obj, Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, &out, false, false);
    return out;
  }
  static void Set(QXObjectBase* obj, const char* name, double v) {
    RValue value;
    RValue_InitReal(&value, v);
    obj->SetVariable(Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, &value);
  }
  static void SetObject(QXObjectBase* obj, const char* name, QXObjectBase* member) {
    RValue value;
    RValue_InitObject(&value, member);
    obj->SetVariable(Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, &value);
  }
  // A struct as a script's {} makes it.
  static QXObjectBase* Plain() {
    RValue v;
    Object_NewPlain(&v);
    return v.pObj;
  }
  static float Db(double db) { return (float)Audio_DbToLinear(db); }

  kwtest::AudioWorld world;
};

TEST_F(EffectStructTest, AStructWithoutParametersHasItsTableDefaultsAndItsClass) {
  AudioEffectStruct* gain = Make(AUDIO_EFFECT_GAIN);
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->m_kind, OBJECT_KIND_AUDIOEFFECT);
  EXPECT_STREQ(gain->m_pClassName, "GainEffect");
  EXPECT_STREQ(gain->m_pPrototype->m_pClassName, "GainEffectPrototype");
  EXPECT_EQ(Get(gain, "gain").val, 0.5);
  RValue bypass = Get(gain, "bypass");
  EXPECT_EQ(RValue_Kind(bypass), VALUE_BOOL);
  EXPECT_EQ(bypass.val, 0.0);
  RValue type = Get(Make(AUDIO_EFFECT_REVERB1), "type");
  EXPECT_EQ(RValue_Kind(type), VALUE_INT32);
  EXPECT_EQ(type.v32, 5);
  AudioEffectStruct* crush = Make(AUDIO_EFFECT_BITCRUSHER);
  EXPECT_EQ(Get(crush, "mix").val, (double)0.8f);
  EXPECT_EQ(Get(crush, "factor").val, 20.0);
  EXPECT_EQ(Get(Make(AUDIO_EFFECT_TREMOLO), "rate").val, 5.0);
  EXPECT_EQ(Make(11), nullptr);
  EXPECT_EQ(Make(-1), nullptr);
}

TEST_F(EffectStructTest, SettersClampFloorAndTakeBypassAsABoolean) {
  struct Case {
    int type;
    const char* name;
    double given;
    double stored;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {AUDIO_EFFECT_BITCRUSHER, "factor", 7.9, 7},
      {AUDIO_EFFECT_BITCRUSHER, "factor", 0, 1},
      {AUDIO_EFFECT_BITCRUSHER, "resolution", 100, 16},
      {AUDIO_EFFECT_BITCRUSHER, "mix", nan, 0},
      {AUDIO_EFFECT_DELAY, "time", 9, 5},
      {AUDIO_EFFECT_GAIN, "gain", 1e300, (double)FLT_MAX},
      {AUDIO_EFFECT_TREMOLO, "shape", 3.7, 3},
      {AUDIO_EFFECT_PEAKEQ, "gain", -1, (double)0.000001f},
      {AUDIO_EFFECT_LPF2, "cutoff", 30000, 20000},
      {AUDIO_EFFECT_LPF2, "q", nan, 1},
  };
  for (const Case& c : cases) {
    AudioEffectStruct* s = Make(c.type);
    Set(s, c.name, c.given);
    EXPECT_EQ(Get(s, c.name).val, c.stored) << c.type << " " << c.name << " " << c.given;
  }
  AudioEffectStruct* s = Make(AUDIO_EFFECT_GAIN);
  Set(s, "bypass", 0.7);
  EXPECT_EQ(s->Parameter(0), 1.0f);
  Set(s, "bypass", 0.5);
  EXPECT_EQ(s->Parameter(0), 0.0f);
  // "type" cannot be written.
  EXPECT_ANY_THROW(Set(s, "type", 4));
  EXPECT_EQ(s->Type(), AUDIO_EFFECT_GAIN);
}

TEST_F(EffectStructTest, FilterFrequenciesStayBelowHalfTheOutputRate) {
  world.Device()->frequency = 32000;
  AudioEffectStruct* lpf = Make(AUDIO_EFFECT_LPF2);
  Set(lpf, "cutoff", 30000);
  EXPECT_EQ(Get(lpf, "cutoff").val, 16000.0);
  AudioEffectStruct* hpf = Make(AUDIO_EFFECT_HPF2);
  AudioBus* bus = g_pAudioBusManager->MainBus();
  bus->SetSlot(0, hpf);
  Set(hpf, "cutoff", 25000);
  auto* instance = static_cast<HPF2Effect*>(bus->slots[0].effect.get());
  EXPECT_EQ(instance->Cutoff(), 16000.0f);
  world.Device()->frequency = 44100;
  Set(lpf, "cutoff", 30000);
  EXPECT_EQ(Get(lpf, "cutoff").val, 20000.0);
  Set(hpf, "cutoff", 25000);
  EXPECT_EQ(instance->Cutoff(), 20000.0f);
}

TEST_F(EffectStructTest, StartingValuesComeByNameFromAnyStruct) {
  QXObjectBase* p = Plain();
  GC_AddRoot(p);
  Set(p, "mix", 0.25);
  Set(p, "factor", 3.5);
  Set(p, "unrelated", 9);
  AudioEffectStruct* crush = Make(AUDIO_EFFECT_BITCRUSHER, p);
  EXPECT_EQ(crush->Parameter(4), 0.25f);
  EXPECT_EQ(crush->Parameter(2), 3.0f);  // floored as a setter floors it
  EXPECT_EQ(crush->Parameter(3), 8.0f);  // not given: the default
  // Another effect struct serves too: only the names matter.
  AudioEffectStruct* delay = Make(AUDIO_EFFECT_DELAY, crush);
  EXPECT_EQ(delay->Parameter(3), 0.25f);
  EXPECT_EQ(delay->Parameter(1), 0.2f);
  ObjectContainer_Remove(p);
}

TEST_F(EffectStructTest, TheEqualiserBandsStartAsASmileOrFlat) {
  AudioEffectStruct* eq = Make(AUDIO_EFFECT_EQ);
  auto band = [&](const char* name) { return AudioEffectStruct_FromObject(Get(eq, name).pObj); };
  EXPECT_EQ(band("locut")->Type(), AUDIO_EFFECT_HPF2);
  EXPECT_EQ(band("locut")->Parameter(1), 10.0f);
  EXPECT_EQ(band("locut")->Parameter(2), 1.0f);
  EXPECT_EQ(band("loshelf")->Parameter(1), 200.0f);
  EXPECT_EQ(band("loshelf")->Parameter(3), Db(12));
  EXPECT_EQ(band("eq1")->Parameter(1), 500.0f);
  EXPECT_EQ(band("eq1")->Parameter(3), Db(-24));
  EXPECT_EQ(band("eq3")->Parameter(1), 2000.0f);
  EXPECT_EQ(band("eq4")->Parameter(3), 1.0f);
  EXPECT_EQ(band("hishelf")->Parameter(3), Db(18));
  EXPECT_EQ(band("hicut")->Type(), AUDIO_EFFECT_LPF2);
  EXPECT_EQ(band("hicut")->Parameter(1), 20000.0f);

  QXObjectBase* p = Plain();
  GC_AddRoot(p);
  QXObjectBase* eq1 = Plain();
  Set(eq1, "gain", 2);
  SetObject(p, "eq1", eq1);
  Set(p, "eq2", 5);  // not an object: as if absent
  eq = Make(AUDIO_EFFECT_EQ, p);
  EXPECT_EQ(band("loshelf")->Parameter(3), 1.0f);  // a parameters struct: 0 dB
  EXPECT_EQ(band("hishelf")->Parameter(3), 1.0f);
  EXPECT_EQ(band("eq1")->Parameter(1), 1500.0f);  // the table's default, not 500
  EXPECT_EQ(band("eq1")->Parameter(3), 2.0f);
  EXPECT_EQ(band("eq2")->Parameter(1), 1000.0f);
  ObjectContainer_Remove(p);
}

TEST_F(EffectStructTest, AnEqualiserInASlotRunsItsBandsWhichTheCollectorKeeps) {
  AudioEffectStruct* eq = Make(AUDIO_EFFECT_EQ);
  AudioBus* bus = g_pAudioBusManager->MainBus();
  bus->SetSlot(1, eq);
  std::shared_ptr<AudioEffect> instance = bus->slots[1].effect;
  auto* e = static_cast<EQEffect*>(instance.get());
  for (int i = 0; i < EQEffect::BANDS; ++i) ASSERT_NE(e->Band(i), nullptr) << i;
  AudioEffectStruct* eq2 = static_cast<EQEffectStruct*>(eq)->Band(3);
  EXPECT_EQ(eq2->Instances().size(), 1u);
  // A band's parameters reach the band the equaliser runs.
  Set(eq2, "bypass", 1);
  EXPECT_TRUE(e->Band(3)->Bypassed());
  GC_CollectAll();  // the bus holds the struct, the struct its bands
  EXPECT_NE(e->Band(3), nullptr);
  EXPECT_EQ(Get(eq, "eq2").pObj, eq2);
  // The slot letting go of the equaliser lets go of the bands made for it.
  bus->SetSlot(1, nullptr);
  EXPECT_TRUE(eq2->Instances().empty());
  EXPECT_EQ(e->Band(3), nullptr);
}
}  // namespace
