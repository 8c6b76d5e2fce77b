// Queries and properties of sounds and voices on the null device: fades, pitch clamps,
// lengths, track positions, loop points, playing and paused states.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Run/Options.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Properties.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"

namespace {
class PropertiesTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Init(); }
  kwtest::AudioWorld world;
};

TEST_F(PropertiesTest, AVoiceFadeReachesItsGainOneSecondLater) {
  const int s = world.AddSound(48000 * 4);
  const int id = world.Play(s);
  ALsource* src = world.SourceOf(id);
  Audio_SoundGain(id, 0.5f, 1000);
  EXPECT_FLOAT_EQ(Audio_GetGain(id), 1.0f);
  for (int i = 0; i < 30; ++i) world.Tick();  // 30 frames of 16667 us: half way
  EXPECT_NEAR(Audio_GetGain(id), 1.0f - 0.5f * 0.50001f, 1e-5);
  EXPECT_FLOAT_EQ(src->gain, Audio_GetGain(id));
  for (int i = 0; i < 30; ++i) world.Tick();  // 1.00002 s
  EXPECT_FLOAT_EQ(Audio_GetGain(id), 0.5f);
  EXPECT_FLOAT_EQ(src->gain, 0.5f);
  // Without a time the gain changes at once, not waiting for the tick; not above 0 is 0.
  Audio_SoundGain(id, -3, 0);
  EXPECT_FLOAT_EQ(src->gain, 0.0f);
  // A sound's own gain multiplies into its voices.
  Audio_SoundGain(id, 1, 0);
  Audio_SoundGain(s, 0.25f, 0);
  EXPECT_FLOAT_EQ(Audio_GetGain(s), 0.25f);
  EXPECT_FLOAT_EQ(src->gain, 0.25f);
}

TEST_F(PropertiesTest, PitchIsClampedForSoundsAndVoices) {
  const int s = world.AddSound(48000);
  const int id = world.Play(s);
  const struct {
    float asked, stored;
  } cases[] = {{0, 0.0039f}, {-5, 0.0039f}, {1000, 256}, {1.5f, 1.5f}, {std::nanf(""), 0.0039f}};
  for (const auto& c : cases) {
    Audio_SoundPitch(id, c.asked);
    EXPECT_FLOAT_EQ(Audio_GetPitch(id), c.stored) << c.asked;
    Audio_SoundPitch(s, c.asked);
    EXPECT_FLOAT_EQ(Audio_GetPitch(s), c.stored) << c.asked;
  }
  Audio_SoundPitch(id, 2);
  Audio_SoundPitch(s, 0.5f);
  EXPECT_FLOAT_EQ(world.SourceOf(id)->pitch, 1.0f);
  EXPECT_FLOAT_EQ(Audio_GetPitch(999), 1.0f);
}

TEST_F(PropertiesTest, LengthsComeFromTheDeviceBufferAndAreKept) {
  const int mono = world.AddSound(24000, 48000);
  const int stereo = world.AddSound(44100 * 2, 44100, 0, 1000, 2);
  EXPECT_FLOAT_EQ(g_Audio.sounds.Get(mono)->length, -1.0f);
  EXPECT_FLOAT_EQ(Audio_SoundLength(mono), 0.5f);
  EXPECT_FLOAT_EQ(Audio_SoundLength(stereo), 2.0f);
  EXPECT_FLOAT_EQ(g_Audio.sounds.Get(mono)->length, 0.5f);
  EXPECT_FLOAT_EQ(Audio_SoundLength(world.Play(stereo)), 2.0f);  // a voice answers for its sound
  EXPECT_FLOAT_EQ(Audio_SoundLength(12345), -1.0f);
}

TEST_F(PropertiesTest, ATrackPositionAtOrBeyondTheLengthIsIgnored) {
  const int s = world.AddSound(48000 * 2);  // 2 s
  // The length is worked out by the first call: nobody asked for it yet.
  Audio_SetTrackPosition(s, 1.5f);
  EXPECT_DOUBLE_EQ(Audio_GetTrackPosition(s), 1.5);
  Audio_SetTrackPosition(s, 2.0f);
  Audio_SetTrackPosition(s, 7.0f);
  EXPECT_DOUBLE_EQ(Audio_GetTrackPosition(s), 1.5);
  Audio_SetTrackPosition(s, -1.0f);
  EXPECT_DOUBLE_EQ(Audio_GetTrackPosition(s), 0.0);
  // New plays start where the sound says; a voice moves itself.
  Audio_SetTrackPosition(s, 0.5f);
  const int id = world.Play(s);
  EXPECT_EQ(world.SourceOf(id)->sampleOffset, 24000u);
  Audio_SetTrackPosition(id, 1.0f);
  EXPECT_DOUBLE_EQ(Audio_GetTrackPosition(id), 1.0);
  world.ClearLog();
  Audio_SetTrackPosition(200000, 1.0f);
  EXPECT_TRUE(world.Logged("Error: audio_sound_set_track_position not supported on sound queues.\n"));
}

TEST_F(PropertiesTest, LoopPointsAreClampedToTheSound) {
  const int s = world.AddSound(48000 * 4);  // 4 s
  Audio_SetLoopEnd(s, 9);
  EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(s), 4.0);
  Audio_SetLoopEnd(s, 3);
  Audio_SetLoopStart(s, 3.5);  // beyond the loop end: clamped to it
  EXPECT_DOUBLE_EQ(Audio_GetLoopStart(s), 3.0);
  Audio_SetLoopStart(s, 1);
  Audio_SetLoopEnd(s, 0.5);  // below the loop start: raised to it
  EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(s), 1.0);
  Audio_SetLoopEnd(s, 0);  // the end of the sound
  EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(s), 0.0);
  Audio_SetLoopStart(s, 6);  // up to the length while the end is open
  EXPECT_DOUBLE_EQ(Audio_GetLoopStart(s), 4.0);

  // Voices take the sound's points when they start and follow later changes.
  Audio_SetLoopStart(s, 1);
  Audio_SetLoopEnd(s, 2);
  const int id = world.Play(s, 0, true);
  EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(id), 2.0);
  Audio_SetLoopEnd(id, 3);
  EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(id), 3.0);
  EXPECT_DOUBLE_EQ(Audio_GetLoopEnd(s), 2.0);
  Audio_SetLoopStart(s, 0.5);
  EXPECT_DOUBLE_EQ(Audio_GetLoopStart(id), 0.5);
  EXPECT_EQ(world.SourceOf(id)->currentBuffer->loopStart, 24000u);
  EXPECT_EQ(world.SourceOf(id)->currentBuffer->loopEnd, 144000u);
  EXPECT_TRUE(Audio_GetVoiceLoop(id));
  Audio_SetVoiceLoop(id, false);
  EXPECT_FALSE(Audio_GetVoiceLoop(id));
  EXPECT_FALSE(world.SourceOf(id)->looping);
}

TEST_F(PropertiesTest, APausedVoiceIsPlayingAndAPlayingOneIsNotPaused) {
  const int s = world.AddSound(48000);
  const int id = world.Play(s);
  EXPECT_TRUE(Audio_IsPlaying(id));
  EXPECT_TRUE(Audio_IsPlaying(s));
  EXPECT_FALSE(Audio_IsPaused(id));
  EXPECT_FALSE(Audio_IsPaused(s));
  Audio_PauseSound(id);
  EXPECT_TRUE(Audio_IsPlaying(id));
  EXPECT_TRUE(Audio_IsPaused(id));
  EXPECT_TRUE(Audio_IsPaused(s));
  EXPECT_TRUE(Audio_SoundExists(id));
  world.Mix(1600);
  Audio_ResumeSound(id);
  world.Mix(48000);  // ends by itself
  EXPECT_FALSE(Audio_IsPlaying(id));
  EXPECT_FALSE(Audio_IsPlaying(s));
  EXPECT_FALSE(Audio_SoundExists(id));
  EXPECT_TRUE(Audio_SoundExists(s));
}

TEST_F(PropertiesTest, NamesTypesAndGroupsAnswerForAVoicesSound) {
  const int a = world.AddSound(4800);
  const int b = world.AddSound(4800, 48000, 0);
  g_Audio.sounds.Get(b)->group = 3;
  MemFree(g_Audio.names.Get(b));
  g_Audio.names.Set(b, MemoryManager_StrDup("snd0"));  // two assets of one name
  EXPECT_EQ(Audio_FindSound("snd0"), b);
  EXPECT_EQ(Audio_FindSound("none"), -1);
  const int id = world.Play(a);
  EXPECT_EQ(Audio_GetType(id), 0);
  g_Audio.sounds.Get(a)->streamed = true;
  EXPECT_EQ(Audio_GetType(id), 1);
  g_Audio.sounds.Get(a)->streamed = false;
  EXPECT_EQ(Audio_GetType(499999), -1);
  EXPECT_STREQ(Audio_GetName(id), "snd0");
  EXPECT_STREQ(Audio_GetName(-4), "<undefined>");
  EXPECT_EQ(Audio_GetSoundGroup(b), 3);
  EXPECT_EQ(Audio_GetSoundGroup(id), 0);
  EXPECT_EQ(Audio_GetSoundGroup(499999), -1);
}

TEST_F(PropertiesTest, AVoicesListenerMaskReachesItsSource) {
  const int id = world.Play(world.AddSound(48000));
  EXPECT_EQ(Audio_GetVoiceListenerMask(id), 1);
  Audio_SetVoiceListenerMask(id, 6);
  EXPECT_EQ(Audio_GetVoiceListenerMask(id), 6);
  EXPECT_EQ(world.SourceOf(id)->listenerMask, 6);
  EXPECT_EQ(Audio_GetVoiceListenerMask(0), 1);  // a sound id
}

TEST_F(PropertiesTest, DecibelsAndOutput) {
  EXPECT_NEAR(Audio_DbToLinear(-6), 0.501187233627, 1e-12);
  EXPECT_NEAR(Audio_LinearToDb(0.5), -6.020599913279624, 1e-12);
  EXPECT_EQ(Audio_GetOutputSampleRate(), 48000);
  EXPECT_EQ(Audio_GetOutputChannels(), 2);
}

TEST(PropertiesWithoutAudioTest, GettersAnswerNeutralValues) {
  kwtest::AudioWorld world;
  world.Init();
  const int s = world.AddSound(48000);
  g_Options.audioDisabled = true;
  EXPECT_FALSE(Audio_SoundExists(s));
  EXPECT_EQ(Audio_GetType(s), -1);
  EXPECT_FLOAT_EQ(Audio_GetGain(s), 0);
  EXPECT_FLOAT_EQ(Audio_GetPitch(s), 1);
  EXPECT_FLOAT_EQ(Audio_SoundLength(s), -1);
  EXPECT_STREQ(Audio_GetName(s), "<undefined>");
  Audio_SoundGain(s, 0.5f, 0);
  g_Options.audioDisabled = false;
  EXPECT_FLOAT_EQ(Audio_GetGain(s), 1);
}

}  // namespace
