// Buses on the null device and a collector of the test's own: the "effects", "gain" and
// "bypass" properties, effect slots (with gain effect structs), the mixing order,
// emitters on buses and what keeps a bus alive.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Effects/AudioEffectStruct.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Files/Variable/GlobalVariables.h"
#include "fixtures/AudioWorld.h"
#include "fixtures/Fakes.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace {
std::string ErrorOf(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(no error)"); }

// A gain effect struct scaling by `factor`.
AudioEffectStruct* Scale(float factor) {
  auto* fx = AudioEffectStruct_FromObject(AudioEffectStruct_Create(AUDIO_EFFECT_GAIN, nullptr));
  fx->SetParameter(1, factor);
  return fx;
}

RValue ObjectValue(QXObjectBase* obj) {
  RValue v;
  RValue_InitObject(&v, obj);
  return v;
}

class BusTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
    world.Init();
  }
  AudioBus* Main() { return g_pAudioBusManager->MainBus(); }
  // A property read as scripts read it (no index: the whole property).
  RValue Get(AudioBus* bus, const char* name, int index = ARRAY_INDEX_NO_INDEX) {
    RValue out;
    RValue_InitUnset(&out);
    Variable_GetOnInstance(bus, Variable_GetOrAddId(name), index, &out, false, false);
    return out;
  }
  void Set(AudioBus* bus, const char* name, RValue value, int index = ARRAY_INDEX_NO_INDEX) {
    bus->SetVariable(Variable_GetOrAddId(name), index, &value);
  }
  // One block of a constant mono sound playing on `bus` (the main bus by default) at the
  // listener; the first left sample of the output.
  int MixedSample(AudioBus* bus = nullptr) {
    const int s = world.AddSound(48000);
    const int id = world.Play(s);
    if (bus) alSourceBus(Audio_SourceName(Audio_FindVoice(id)->sourceIndex), bus);
    std::vector<int16_t> out;
    world.Mix(160, &out);
    Audio_StopAll(true);
    return out[80 * 2];
  }

  kwtest::AudioWorld world;
};

TEST_F(BusTest, TheMainBusIsPublishedAndTheEffectsPropertyIsAFreshArrayOfEight) {
  EXPECT_EQ(g_GlobalVars.audioBusMain, Main());
  EXPECT_STREQ(Main()->m_pClassName, "AudioBus");
  EXPECT_STREQ(Main()->m_pPrototype->m_pClassName, "AudioBusPrototype");
  RValue a = Get(Main(), "effects");
  ASSERT_EQ(RValue_Kind(a), VALUE_ARRAY);
  ASSERT_EQ(a.pArray->m_length, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(RValue_Kind(a.pArray->m_pElements[i]), VALUE_UNDEFINED) << i;
  RValue b = Get(Main(), "effects");
  EXPECT_NE(a.pArray, b.pArray);
  RValue_Free(&a);
  RValue_Free(&b);
  EXPECT_EQ(RValue_Kind(Get(Main(), "effects", 7)), VALUE_UNDEFINED);
  EXPECT_EQ(ErrorOf([&] { Get(Main(), "effects", 8); }), "Invalid index 8 for array of size 8.");
  EXPECT_EQ(ErrorOf([&] { Get(Main(), "effects", -1); }), "Invalid index -1 for array of size 8.");
}

TEST_F(BusTest, EffectsTakeStructsOrUndefinedByIndexOnly) {
  RValue array;
  RValue_InitUndefined(&array);
  RValue_SetArray(&array, RefArray_New());
  EXPECT_EQ(ErrorOf([&] { Set(Main(), "effects", array); }),
            "Cannot overwrite AudioBus.effects - access elements by index.");
  RValue_Free(&array);
  RValue five;
  RValue_InitReal(&five, 5);
  EXPECT_EQ(ErrorOf([&] { Set(Main(), "effects", five, 0); }),
            "Elements in AudioBus.effects must be either an AudioEffect struct or undefined.");
  auto* fx = Scale(0.5f);
  EXPECT_EQ(ErrorOf([&] { Set(Main(), "effects", ObjectValue(fx), 8); }), "Invalid index 8 for array of size 8.");
  Set(Main(), "effects", ObjectValue(fx), 3);
  RValue got = Get(Main(), "effects", 3);
  EXPECT_EQ(got.pObj, fx);
  RValue whole = Get(Main(), "effects");
  EXPECT_EQ(whole.pArray->m_pElements[3].pObj, fx);
  RValue_Free(&whole);
  ASSERT_EQ(fx->Instances().size(), 1u);
  EXPECT_EQ(Main()->slots[3].effect, fx->Instances()[0]);
  RValue undefined;
  RValue_InitUndefined(&undefined);
  Set(Main(), "effects", undefined, 3);
  EXPECT_EQ(Main()->slots[3].effectStruct, nullptr);
  EXPECT_TRUE(fx->Instances().empty());  // the struct forgot the slot's instance
}

TEST_F(BusTest, OneStructInTwoSlotsRunsTwoInstancesUntilItIsDestroyed) {
  auto* fx = Scale(0.5f);
  AudioBus* user = g_pAudioBusManager->CreateBus();
  Main()->SetSlot(0, fx);
  user->SetSlot(5, fx);
  ASSERT_EQ(fx->Instances().size(), 2u);
  std::shared_ptr<AudioEffect> first = fx->Instances()[0], second = fx->Instances()[1];
  EXPECT_NE(first, second);
  EXPECT_EQ(Main()->slots[0].effect, first);
  EXPECT_EQ(user->slots[5].effect, second);
  // A parameter change reaches both instances.
  fx->SetParameter(1, 0.25f);
  EXPECT_EQ(static_cast<GainEffect*>(first.get())->Gain(), 0.25f);
  EXPECT_EQ(static_cast<GainEffect*>(second.get())->Gain(), 0.25f);
  // Reassigning a slot lets go of its old instance.
  Main()->SetSlot(0, fx);
  ASSERT_EQ(fx->Instances().size(), 2u);
  EXPECT_EQ(fx->Instances()[0], second);
  EXPECT_EQ(first.use_count(), 1);
  delete fx;  // the struct's end empties every slot holding it
  EXPECT_EQ(Main()->slots[0].effectStruct, nullptr);
  EXPECT_EQ(user->slots[5].effect, nullptr);
  EXPECT_EQ(second.use_count(), 1);
}

TEST_F(BusTest, TheMainBusRunsItsEffectsAndGainUnlessBypassed) {
  const int plain = MixedSample();
  EXPECT_NEAR(plain, 1000.0 / std::sqrt(2.0), 1.0);
  RValue half;
  RValue_InitReal(&half, 0.5);
  Set(Main(), "gain", half);
  EXPECT_EQ(Get(Main(), "gain").val, 0.5);
  auto* fx = Scale(0.5f);
  Main()->SetSlot(2, fx);
  EXPECT_NEAR(MixedSample(), plain * 0.25, 1.0);
  RValue on;
  RValue_InitBool(&on, true);
  Set(Main(), "bypass", on);
  EXPECT_EQ(RValue_Kind(Get(Main(), "bypass")), VALUE_BOOL);
  EXPECT_EQ(Get(Main(), "bypass").val, 1.0);
  EXPECT_EQ(MixedSample(), plain);  // the summed buses go out unchanged
  // A gain that is not a number, or below 0, is silence.
  RValue nan;
  RValue_InitReal(&nan, std::nan(""));
  Set(Main(), "gain", nan);
  EXPECT_EQ(Main()->gain.Gain(), 0.0f);
}

TEST_F(BusTest, AUserBusRunsOnlyWithEmittersAndSumsIntoTheMainBus) {
  const int plain = MixedSample();
  AudioBus* user = g_pAudioBusManager->CreateBus();
  GC_AddRoot(user);
  user->gain.SetGain(0.5f);
  user->SetSlot(0, Scale(0.5f));
  Main()->gain.SetGain(2.0f);
  // No emitter on it: its effects and gain are skipped, its samples still flow on.
  EXPECT_NEAR(MixedSample(user), plain * 2, 1.0);
  const int e = Audio_CreateEmitter();
  Audio_SetEmitterBus(e, user);
  EXPECT_EQ(Audio_GetEmitterBus(e), user);
  EXPECT_NEAR(MixedSample(user), plain * 0.5, 1.0);  // 0.5 x 0.5 x 2
  // Voices played on the emitter go to its bus.
  AudioPlayParams p;
  p.InitOnEmitter(e, world.AddSound(4800), 0, false);
  const int id = p.Play();
  EXPECT_EQ(world.SourceOf(id)->bus, user);
  ObjectContainer_Remove(user);
}

TEST_F(BusTest, EmittersMoveBetweenBusesAndClearingTheMainBusDoesNothing) {
  AudioBus* user = g_pAudioBusManager->CreateBus();
  GC_AddRoot(user);
  const int a = Audio_CreateEmitter(), b = Audio_CreateEmitter(), c = Audio_CreateEmitter(),
            d = Audio_CreateEmitter();
  Audio_SetEmitterBus(a, user);
  Audio_SetEmitterBus(d, user);
  int got[4] = {};
  ASSERT_EQ(Audio_BusGetEmitters(user, got, 4), 2);
  EXPECT_EQ(got[0], a);
  EXPECT_EQ(got[1], d);
  EXPECT_EQ(Audio_BusGetEmitters(Main(), got, 4), 2);
  EXPECT_EQ(Main()->emitters.Length(), 2u);  // b and c
  AudioPlayParams p;
  p.InitOnEmitter(d, world.AddSound(48000), 0, false);
  const int id = p.Play();
  Audio_BusClearEmitters(Main());
  EXPECT_EQ(Audio_GetEmitterBus(a), user);
  Audio_BusClearEmitters(user);
  EXPECT_EQ(Audio_GetEmitterBus(a), Main());
  EXPECT_EQ(world.SourceOf(id)->bus, Main());  // the playing voice followed its emitter
  EXPECT_EQ(user->emitters.Length(), 0u);
  EXPECT_EQ(Main()->emitters.Length(), 4u);
  (void)b, (void)c;
  ObjectContainer_Remove(user);
}

TEST_F(BusTest, ABusIsKeptAliveByItsEmittersAndFreedWhenTheyLeave) {
  AudioBus* user = g_pAudioBusManager->CreateBus();
  const int e = Audio_CreateEmitter();
  Audio_SetEmitterBus(e, user);
  AudioPlayParams p;
  p.InitOnEmitter(e, world.AddSound(48000), 0, false);
  const int id = p.Play();
  auto* fx = Scale(0.5f);
  user->SetSlot(1, fx);
  std::weak_ptr<AudioEffect> instance = fx->Instances()[0];
  GC_CollectAll();
  // Nothing of the script holds it, but its emitter can hand it out again.
  EXPECT_EQ(Audio_GetEmitterBus(e), user);
  EXPECT_EQ(g_pAudioBusManager->buses[0], user);
  EXPECT_FALSE(instance.expired());  // the slot's struct stays too
  Audio_FreeEmitter(e);  // back to the main bus
  world.Tick();
  world.Tick();
  GC_CollectAll();
  EXPECT_EQ(g_pAudioBusManager->buses[0], nullptr);
  EXPECT_TRUE(instance.expired());
  EXPECT_EQ(Audio_GetEmitterBus(Audio_CreateEmitter()), Main());
  (void)id;
  // A new bus takes the empty slot.
  EXPECT_EQ(g_pAudioBusManager->CreateBus(), g_pAudioBusManager->buses[0]);
}

TEST_F(BusTest, AFreedBusLeavesNoSourcePointingAtIt) {
  AudioBus* user = g_pAudioBusManager->CreateBus();
  const int id = world.Play(world.AddSound(48000));
  ALsource* src = world.SourceOf(id);
  alSourceBus(Audio_SourceName(Audio_FindVoice(id)->sourceIndex), user);
  GC_CollectAll();
  EXPECT_EQ(g_pAudioBusManager->buses[0], nullptr);
  EXPECT_EQ(src->bus, Main());
  world.Mix(160);
}

}  // namespace
