// The audio core on the null device: start-up, voice ids and voice taking, soft stops,
// the channel count, -noaudio, play failures, fades, the end-of-playback events and the
// play struct.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Property.h"
#include "fixtures/RunnerTest.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {
class AudioCoreTest : public ::testing::Test {
 protected:
  void SetUp() override { world.Init(); }

  // A sound asset of 16-bit mono PCM at `rate`, prepared as the loader prepares it.
  int AddSound(int frames, int rate = 48000, int group = 0, int16_t value = 1000) {
    std::vector<uint8_t> pcm((size_t)frames * 2);
    for (int i = 0; i < frames; ++i) std::memcpy(&pcm[(size_t)i * 2], &value, 2);
    const std::vector<uint8_t> wav = gamedata::WavImage(1, 16, rate, pcm);
    auto entry = std::make_unique<std::vector<uint8_t>>(4 + wav.size());
    const uint32_t n = (uint32_t)wav.size();
    std::memcpy(entry->data(), &n, 4);
    std::memcpy(entry->data() + 4, wav.data(), wav.size());
    cAudio_Sound* s = new cAudio_Sound();
    s->audioData = entry->data();
    s->group = group;
    entries.push_back(std::move(entry));
    const int index = (int)g_Audio.sounds.Length();
    g_Audio.sounds.SetLength(index + 1);
    g_Audio.sounds.Set(index, s);
    g_Audio.names.SetLength(index + 1);
    g_Audio.names.Set(index, MemoryManager_StrDup(("snd" + std::to_string(index)).c_str()));
    s->Prepare(0);
    return index;
  }
  int Play(int sound, double priority = 0, bool loop = false) {
    AudioPlayParams p;
    p.InitPlain(sound, priority, loop);
    return p.Play();
  }
  int SourceState(const CNoise* v) {
    int state = 0;
    alGetSourcei(Audio_SourceName(v->sourceIndex), AL_SOURCE_STATE, &state);
    return state;
  }
  ALsource* SourceOf(const CNoise* v) {
    return QXOpenAL_FindSource(GetCurrentALContext(), Audio_SourceName(v->sourceIndex));
  }

  kwtest::AudioWorld world;
  std::vector<std::unique_ptr<std::vector<uint8_t>>> entries;
};

TEST_F(AudioCoreTest, WithoutAnOutputDeviceTheNullDevicePlaysAndSaysSoOnce) {
  EXPECT_EQ(world.CountLogged("Could not initialize audio output device.  Falling back to use dummy output.\n"), 1);
  EXPECT_TRUE(Audio_Available());
  EXPECT_EQ(g_Audio.sourceCount, 128);
  EXPECT_EQ(world.Device()->frequency, 48000);
  EXPECT_EQ(world.Device()->format, AL_FORMAT_STEREO16);
  EXPECT_EQ(GetCurrentALContext()->distanceModel, AL_INVERSE_DISTANCE);
}

TEST_F(AudioCoreTest, VoiceIdsStartAt400001AndAreNeverReused) {
  const int s = AddSound(100);
  EXPECT_EQ(Play(s), 400001);
  EXPECT_EQ(Play(s), 400002);
  world.Mix(1600);  // both end; their records are taken again
  const int third = Play(s);
  EXPECT_EQ(third, 400003);
  EXPECT_EQ(Audio_FindVoice(third)->sourceIndex, 0);
  Audio_SetChannelCount(8);  // a new voice table keeps counting
  EXPECT_EQ(Play(s), 400004);
}

TEST_F(AudioCoreTest, AFullTableGivesTheEarliestVoiceOfTheLowestLowerPriority) {
  Audio_SetChannelCount(1);
  ASSERT_EQ(g_Audio.sourceCount, 4);
  const int s = AddSound(48000);
  const int ids[4] = {Play(s, 1), Play(s, 3), Play(s, 1), Play(s, 5)};
  for (int id : ids) EXPECT_GT(id, 0);
  world.Mix(1600);  // all still playing
  const int taken = Play(s, 5);
  ASSERT_GT(taken, 0);
  EXPECT_EQ(Audio_FindVoice(taken)->sourceIndex, 0);  // the first of the two at 1
  EXPECT_EQ(Audio_FindVoice(ids[0]), nullptr);
  EXPECT_EQ(Audio_FindVoice(Play(s, 5))->sourceIndex, 2);
  EXPECT_EQ(Audio_FindVoice(Play(s, 5))->sourceIndex, 1);
  world.ClearLog();
  EXPECT_EQ(Play(s, 5), -1);  // nothing below 5 is left; silently
  EXPECT_TRUE(world.Log().empty());
  // The plays that were cut short end as stopped.
  world.Tick();
  int stopped = 0;
  for (const auto& e : world.Events()) stopped += e.values.at("was_stopped") == "1";
  EXPECT_EQ(stopped, 3);
}

TEST_F(AudioCoreTest, ASoftStopIsSilentAtOnceAndStopsOnTheSecondTick) {
  const int s = AddSound(48000);
  const int id = Play(s);
  CNoise* v = Audio_FindVoice(id);
  ASSERT_NE(v, nullptr);
  Audio_StopSound(id);
  EXPECT_FLOAT_EQ(SourceOf(v)->gain, 0.0f);
  EXPECT_TRUE(v->active);
  EXPECT_EQ(Audio_FindVoice(id), nullptr);  // a stopping voice is no longer found
  world.Tick();
  Audio_StopVoice(v, false);  // a second soft stop changes nothing
  EXPECT_EQ(v->stopping, 2);
  EXPECT_TRUE(v->active);
  EXPECT_EQ(SourceState(v), AL_PLAYING);
  world.Tick();
  EXPECT_FALSE(v->active);
  EXPECT_EQ(SourceState(v), AL_STOPPED);
  world.Tick();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].values.at("was_stopped"), "1");
  EXPECT_EQ(events[0].values.at("asset_id"), std::to_string(s));
}

TEST_F(AudioCoreTest, ChannelCountsRoundUpToMultiplesOfFourFromTwo) {
  const int cases[][2] = {{5, 6}, {7, 10}, {1, 4}, {8, 8}, {2, 4}};
  for (const auto& c : cases) {
    Audio_SetChannelCount(c[0]);
    EXPECT_EQ(g_Audio.sourceCount, c[1]) << c[0];
    EXPECT_EQ(g_Audio.maxVoices, c[1]) << c[0];
  }
  world.ClearLog();
  Audio_SetChannelCount(4);  // the current count, asked for either way
  Audio_SetChannelCount(1);
  EXPECT_EQ(world.CountLogged("Audio setting channel count to"), 0);
  // Every slot, including the two past a multiple of four, can stream.
  for (int slot = 0; slot < g_Audio.sourceCount; ++slot) EXPECT_FALSE(g_Audio.ogg->ChannelActive(slot)) << slot;
}

TEST_F(AudioCoreTest, PlaysFailWithTheirReasons) {
  const int s = AddSound(100);
  cAudio_Sound* sound = g_Audio.sounds.Get(s);
  AudioPlayParams p;
  p.InitPlain(77, 0, false);
  EXPECT_EQ(p.Play(), -1);
  EXPECT_TRUE(world.Logged("Error: No sound found for asset index 77\n"));
  sound->group = 1;  // a group the (empty) group table does not hold
  p.InitPlain(s, 0, false);
  EXPECT_EQ(p.Play(), -1);
  EXPECT_TRUE(world.Logged("Error: Audio group for snd0 (1) is not loaded\n"));
  sound->group = 0;
  p.InitOnEmitter(3, s, 0, false);
  EXPECT_EQ(p.Play(), -1);
  EXPECT_TRUE(world.Logged("Error: No emitter found for index 3\n"));
  g_Audio.emitters.SetLength(1);
  g_Audio.emitters.Set(0, new CEmitter());
  p.InitOnEmitter(0, s, 0, false);
  EXPECT_EQ(p.Play(), -1);
  EXPECT_TRUE(world.Logged("Error: Emitter 0 is inactive\n"));
  // An active emitter takes the voice into its list, and lets go of it when it ends.
  g_Audio.emitters.Get(0)->active = true;
  p.InitOnEmitter(0, s, 0, false);
  const int id = p.Play();
  ASSERT_GT(id, 0);
  CNoise* v = Audio_FindVoice(id);
  EXPECT_EQ(g_Audio.emitters.Get(0)->voices.Get(0), v);
  world.Mix(1600);
  world.Tick();
  EXPECT_EQ(g_Audio.emitters.Get(0)->voices.Get(0), nullptr);
  EXPECT_FALSE(v->active);
}

TEST_F(AudioCoreTest, WithNoAudioNothingPlaysStopsOrLogs) {
  const int s = AddSound(48000);
  const int id = Play(s);
  g_Options.audioDisabled = true;
  world.ClearLog();
  EXPECT_EQ(Play(s), -1);
  Audio_StopSound(id);
  Audio_StopSound(s);
  Audio_PauseSound(s);
  Audio_StopAll(true);
  EXPECT_TRUE(Audio_FindVoice(id)->active);
  EXPECT_EQ(Audio_FindVoice(id)->stopping, 0);
  Audio_Tick();
  EXPECT_TRUE(world.Log().empty());
  g_Options.audioDisabled = false;
}

TEST_F(AudioCoreTest, PausedVoicesHoldTheirPlaceAndResume) {
  const int s = AddSound(48000);
  const int id = Play(s);
  world.Mix(1600);
  Audio_PauseSound(s);
  CNoise* v = Audio_FindVoice(id);
  EXPECT_EQ(SourceState(v), AL_PAUSED);
  world.Mix(1600);
  EXPECT_EQ(SourceOf(v)->sampleOffset, 1600u);
  Audio_ResumeSound(id);
  EXPECT_EQ(SourceState(v), AL_PLAYING);
  world.Mix(1600);
  EXPECT_EQ(SourceOf(v)->sampleOffset, 3200u);
}

TEST_F(AudioCoreTest, SoundFadesReachTheirVoicesThroughTheTick) {
  const int s = AddSound(480000);
  const int id = Play(s);
  CNoise* v = Audio_FindVoice(id);
  cAudio_Sound* sound = g_Audio.sounds.Get(s);
  sound->gain.Set(0.5f, 100);  // to 0.5 over 100 ms, from 1
  for (int i = 0; i < 3; ++i) world.Tick();  // 50 ms in
  EXPECT_NEAR(SourceOf(v)->gain, 1.0f - 0.5f * 50001 / 100000, 1e-6);
  for (int i = 0; i < 4; ++i) world.Tick();
  EXPECT_FLOAT_EQ(SourceOf(v)->gain, 0.5f);
  // The audio group's gain multiplies in too; a group without an entry counts as 1.
  EXPECT_FLOAT_EQ(AudioGroup_GainOf(0), 1.0f);
  EXPECT_FLOAT_EQ(Audio_EffectiveGain(v), 0.5f);
}

TEST_F(AudioCoreTest, ASoundThatEndsByItselfRaisesItsEventAtTheNextTick) {
  const int s = AddSound(1000);
  const int id = Play(s);
  world.Mix(1600);
  world.Tick();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, 80);
  EXPECT_EQ(events[0].values.at("sound_id"), std::to_string(id));
  EXPECT_EQ(events[0].values.at("was_stopped"), "0");
  // Stopping it now (it is still active until its record is taken) adds nothing.
  Audio_StopVoice(Audio_FindVoice(id), true);
  world.Tick();
  EXPECT_TRUE(world.Events().empty());
}

TEST_F(AudioCoreTest, PositionalPlaysConfigureTheirSources) {
  const int s = AddSound(48000);
  const float at[6] = {10, 20, 30, 5, 500, 2};
  AudioPlayParams p;
  p.InitAt(s, at, 0, false);
  g_Audio.falloffModel = 3;
  ALsource* src = SourceOf(Audio_FindVoice(p.Play()));
  EXPECT_FALSE(src->relative);
  EXPECT_FLOAT_EQ(src->position[2], 30);
  EXPECT_FLOAT_EQ(src->referenceDistance, 5);
  EXPECT_FLOAT_EQ(src->maxDistance, 500);
  EXPECT_FLOAT_EQ(src->rolloffFactor, 2);
  EXPECT_EQ(src->distanceModel, AL_LINEAR_DISTANCE);
  g_Audio.falloffModel = 9;
  p.InitAt(s, at, 0, false);
  src = SourceOf(Audio_FindVoice(p.Play()));
  EXPECT_EQ(src->distanceModel, -1);
  EXPECT_TRUE(world.Logged("Audio falloff is an unknown model\n"));
  p.InitPlain(s, 0, false);
  src = SourceOf(Audio_FindVoice(p.Play()));
  EXPECT_TRUE(src->relative);
  EXPECT_FLOAT_EQ(src->maxDistance, 100000.0f);
}

// Structs for the play requests, on a collector of the test's own.
class PlayStructTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
  }
  static QXObjectBase* Plain() {
    RValue v;
    Object_NewPlain(&v);
    return v.pObj;
  }
  kwtest::AudioWorld world;
};

TEST_F(PlayStructTest, ThePlayStructReadsItsKeysWithDefaults) {
  AudioPlayParams p;
  Audio_ParsePlayParams(nullptr, &p);
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.soundId, -1);

  world.Init();
  QXObjectBase* position = Plain();
  QXObjectBase* request = Plain();
  request->SetMemberReal("sound", 2.9, 0);
  request->SetMemberReal("gain", -3, 0);
  request->SetMemberReal("offset", -0.5, 0);
  request->SetMemberBool("loop", true, 0);
  request->SetMemberObject("position", position, 0);
  RValue v;
  RValue_InitObject(&v, request);
  Audio_ParsePlayParams(&v, &p);
  EXPECT_EQ(p.kind, 1);
  EXPECT_EQ(p.soundId, 2);
  EXPECT_TRUE(p.loop);
  EXPECT_FLOAT_EQ(p.gain, 0);
  EXPECT_FLOAT_EQ(p.offset, 0);
  EXPECT_FLOAT_EQ(p.pitch, 1);
  EXPECT_EQ(p.listenerMask, 1);
  // A position struct without keys: the origin, reference 0, maximum 1, factor 1.
  EXPECT_FLOAT_EQ(p.x + p.y + p.z, 0);
  EXPECT_FLOAT_EQ(p.falloffReference, 0);
  EXPECT_FLOAT_EQ(p.falloffMax, 1);
  EXPECT_FLOAT_EQ(p.falloffFactor, 1);
  // An emitter index beyond the table: no emitter, and the play says so.
  request->SetMemberReal("emitter", 5, 0);
  request->SetMemberReal("sound", 0, 0);
  g_Audio.sounds.SetLength(1);
  g_Audio.sounds.Set(0, new cAudio_Sound());
  Audio_ParsePlayParams(&v, &p);
  EXPECT_EQ(p.kind, 2);
  EXPECT_EQ(p.emitter, nullptr);
  EXPECT_EQ(p.Play(), -1);
  EXPECT_TRUE(world.Logged("Error: No emitter found for index 5\n"));
}
}  // namespace
