// Emitters, the listener, the master gain and the falloff model on the null device.
#include <gtest/gtest.h>

#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "Files/Support/Support_Data_Structures.h"
#include "fixtures/AudioWorld.h"
#include "fixtures/Raised.h"

namespace {
std::string ErrorOf(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(no error)"); }

class EmitterTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Init(); }
  int PlayOn(int emitter, int sound) {
    AudioPlayParams p;
    p.InitOnEmitter(emitter, sound, 0, false);
    return p.Play();
  }
  kwtest::AudioWorld world;
};

TEST_F(EmitterTest, AFreedEmitterIsReusedWithItsDefaults) {
  const int a = Audio_CreateEmitter(), b = Audio_CreateEmitter(), c = Audio_CreateEmitter();
  EXPECT_EQ(a, 0);
  EXPECT_EQ(c, 2);
  Audio_EmitterPosition(b, 1, 2, 3);
  Audio_EmitterVelocity(b, 4, 5, 6);
  Audio_EmitterFalloff(b, 7, 8, 9);
  Audio_EmitterGain(b, 0.25f);
  Audio_EmitterPitch(b, 2);
  Audio_SetEmitterListenerMask(b, 6);
  Audio_FreeEmitter(b);
  EXPECT_FALSE(Audio_EmitterExists(b));
  Audio_SetDefaultListenerMask(3);
  ASSERT_EQ(Audio_CreateEmitter(), 1);
  const CEmitter* e = g_Audio.emitters.Get(1);
  float p[3], v[3];
  Audio_GetEmitterPosition(1, p);
  Audio_GetEmitterVelocity(1, v);
  EXPECT_EQ(p[0] + p[1] + p[2] + v[0] + v[1] + v[2], 0);
  EXPECT_FLOAT_EQ(e->falloffReference, 100);
  EXPECT_FLOAT_EQ(e->falloffMax, 100000);
  EXPECT_FLOAT_EQ(e->falloffFactor, 1);
  EXPECT_FLOAT_EQ(Audio_GetEmitterGain(1), 1);
  EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(1), 1);
  EXPECT_EQ(Audio_GetEmitterListenerMask(1), 3);  // the default mask at reuse
  EXPECT_EQ(Audio_GetEmitterBus(1), g_pAudioBusManager->MainBus());
}

TEST_F(EmitterTest, TheNinthEmitterGrowsTheTableByEight) {
  for (int i = 0; i < 8; ++i) Audio_CreateEmitter();
  EXPECT_EQ(g_Audio.emitters.Length(), 8u);
  EXPECT_EQ(Audio_CreateEmitter(), 8);
  int used = 0, highest = 0, length = 0;
  Audio_CountEmitters(&used, &highest, &length);
  EXPECT_EQ(used, 9);
  EXPECT_EQ(highest, 8);
  EXPECT_EQ(length, 16);
}

TEST_F(EmitterTest, LookupsOfMissingEmittersRaiseTheirError) {
  const int e = Audio_CreateEmitter();
  Audio_FreeEmitter(e);
  const std::string missing = "Audio emitter with index 0 does not exist!\n";
  EXPECT_EQ(ErrorOf([] { Audio_EmitterPosition(0, 1, 1, 1); }), missing);
  EXPECT_EQ(ErrorOf([] { Audio_FreeEmitter(0); }), missing);
  EXPECT_EQ(ErrorOf([] { Audio_GetEmitterBus(0); }), missing);
  EXPECT_EQ(ErrorOf([] { Audio_EmitterGain(-1, 1); }), "Audio emitter with index -1 does not exist!\n");
  EXPECT_EQ(ErrorOf([] { Audio_EmitterGain(99, 1); }), "Audio emitter with index 99 does not exist!\n");
  // A negative pitch is ignored before any lookup; existence never raises.
  EXPECT_EQ(ErrorOf([] { Audio_EmitterPitch(99, -1); }), "(no error)");
  EXPECT_EQ(ErrorOf([] { Audio_EmitterExists(99); }), "(no error)");
  // With errors suppressed the getters answer their neutral values.
  g_Error.suppressErrors = true;
  EXPECT_FLOAT_EQ(Audio_GetEmitterGain(0), 0);
  EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(0), 1);
  EXPECT_EQ(Audio_GetEmitterListenerMask(0), 1);
  g_Error.suppressErrors = false;
}

TEST_F(EmitterTest, GainPitchAndMaskReachThePlayingVoicesAtOnce) {
  const int s = world.AddSound(48000);
  const int e = Audio_CreateEmitter();
  const int id = PlayOn(e, s);
  ALsource* src = world.SourceOf(id);
  ASSERT_NE(src, nullptr);
  Audio_EmitterGain(e, -0.5f);
  EXPECT_FLOAT_EQ(Audio_GetEmitterGain(e), 0);
  EXPECT_FLOAT_EQ(src->gain, 0);
  Audio_EmitterGain(e, 0.5f);
  Audio_EmitterPitch(e, 2);
  EXPECT_FLOAT_EQ(src->gain, 0.5f);
  EXPECT_FLOAT_EQ(src->pitch, 2);
  Audio_SetEmitterListenerMask(e, 4);
  EXPECT_EQ(src->listenerMask, 4);
  Audio_EmitterFalloff(e, 10, 20, 3);
  EXPECT_FLOAT_EQ(src->referenceDistance, 10);
  EXPECT_FLOAT_EQ(src->maxDistance, 20);
  EXPECT_FLOAT_EQ(src->rolloffFactor, 3);
  // Position and velocity reach them at the tick.
  Audio_EmitterPosition(e, 5, 6, 7);
  Audio_EmitterVelocity(e, 1, 0, 0);
  EXPECT_FLOAT_EQ(src->position[0], 0);
  world.Tick();
  EXPECT_FLOAT_EQ(src->position[2], 7);
  EXPECT_FLOAT_EQ(src->velocity[0], 1);
}

TEST_F(EmitterTest, FreeingAnEmitterFadesItsVoicesOut) {
  const int s = world.AddSound(48000);
  const int e = Audio_CreateEmitter();
  const int id = PlayOn(e, s);
  CNoise* v = Audio_FindVoice(id);
  ALsource* src = world.SourceOf(id);
  Audio_FreeEmitter(e);
  EXPECT_EQ(v->stopping, 1);  // a soft stop, not a cut: silent, still playing
  EXPECT_TRUE(v->active);
  EXPECT_FLOAT_EQ(src->gain, 0);
  EXPECT_EQ(src->state, AL_PLAYING);
  world.Tick();
  world.Tick();
  EXPECT_FALSE(v->active);
}

TEST_F(EmitterTest, TheListenerHasOneIndex) {
  Audio_ListenerPosition(0, 1, 2, 3);
  Audio_ListenerOrientation(0, 0, 0, -1, 0, 1, 0);
  Audio_ListenerPosition(1, 9, 9, 9);  // nothing
  EXPECT_EQ(Audio_GetListenerData(1), -1);
  const int data = Audio_GetListenerData(0);
  const CDS_Map* map = DsMap_Get(data);
  ASSERT_NE(map, nullptr);
  auto real = [map](const char* key) {
    RValue k;
    RValue_InitString(&k, key);
    const CHashNode* n = map->Find(&k);
    RValue_Free(&k);
    return n ? n->value.val : -999.0;
  };
  EXPECT_EQ(real("x"), 1);
  EXPECT_EQ(real("z"), 3);
  EXPECT_EQ(real("lookat_z"), -1);
  EXPECT_EQ(real("up_y"), 1);
  DsMap_Destroy(data);
  // The tick hands the listener to the device.
  world.Tick();
  EXPECT_FLOAT_EQ(GetCurrentALContext()->listenerPosition[1], 2);

  EXPECT_EQ(Audio_GetListenerInfo(1), -1);
  const int info = Audio_GetListenerInfo(0);
  RValue k;
  RValue_InitString(&k, "name");
  const CHashNode* name = DsMap_Get(info)->Find(&k);
  RValue_Free(&k);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(RefString_Text(name->value.pRefString), "default");
  DsMap_Destroy(info);
  EXPECT_EQ(Audio_GetListenerCount(), 1);

  Audio_SetMasterGain(0, -2);
  EXPECT_FLOAT_EQ(Audio_GetMasterGain(0), 0);
  Audio_SetMasterGain(0, 0.75f);
  EXPECT_FLOAT_EQ(GetCurrentALContext()->listenerGain, 0.75f);
  EXPECT_FLOAT_EQ(Audio_GetMasterGain(1), 0);
}

TEST_F(EmitterTest, AnUnknownFalloffModelIsStoredReportedAndLeavesTheDeviceModel) {
  Audio_SetFalloffModel(4);
  EXPECT_EQ(GetCurrentALContext()->distanceModel, AL_LINEAR_DISTANCE_CLAMPED);
  world.ClearLog();
  Audio_SetFalloffModel(9);
  EXPECT_EQ(g_Audio.falloffModel, 9);
  EXPECT_TRUE(world.Logged("Attempting to set audio falloff to unknown model\n"));
  EXPECT_EQ(GetCurrentALContext()->distanceModel, AL_LINEAR_DISTANCE_CLAMPED);
  const int s = world.AddSound(4800);
  const float at[6] = {0, 0, 0, 1, 100, 1};
  AudioPlayParams p;
  p.InitAt(s, at, 0, false);
  const int id = p.Play();
  EXPECT_TRUE(world.Logged("Audio falloff is an unknown model\n"));
  EXPECT_EQ(world.SourceOf(id)->distanceModel, -1);
  Audio_SetFalloffModel(0);
  EXPECT_EQ(GetCurrentALContext()->distanceModel, 0);
}

TEST(EmitterWithoutAudioTest, EveryOperationAnswersItsNeutralValue) {
  kwtest::AudioWorld world;  // not started: audio unavailable
  EXPECT_EQ(Audio_CreateEmitter(), -1);
  EXPECT_EQ(ErrorOf([] { Audio_EmitterPosition(0, 1, 1, 1); }), "(no error)");
  EXPECT_FLOAT_EQ(Audio_GetEmitterGain(0), 0);
  EXPECT_FLOAT_EQ(Audio_GetEmitterPitch(0), 1);
  EXPECT_EQ(Audio_GetEmitterListenerMask(0), 1);
  float p[3] = {1, 1, 1};
  Audio_GetEmitterPosition(0, p);
  EXPECT_EQ(p[0] + p[1] + p[2], 0);
  EXPECT_EQ(Audio_GetListenerData(0), -1);
  Audio_SetDefaultListenerMask(5);  // no availability test
  EXPECT_EQ(Audio_GetDefaultListenerMask(), 5);
  Audio_SetDefaultListenerMask(1);
}

}  // namespace
