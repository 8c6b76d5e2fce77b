// Audio across threads: the null device's mixer thread on the frame clock while the game
// thread plays, stops and ticks (end-of-playback events arrive on time), and a stream
// decoded on its streaming thread while the game thread reads its position and stops it,
// and a sync group played, paused and ended on its own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Bus.h"
#include "Files/Sound/Audio_Emitter.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Queue.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {
// Waits (really) until the condition holds; false after five seconds.
template <typename F>
bool WaitFor(F condition) {
  for (int i = 0; i < 5000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

int AddWav(std::vector<std::vector<uint8_t>>& keep, int frames) {
  const std::vector<uint8_t> wav = gamedata::WavImage(1, 16, 48000, std::vector<uint8_t>((size_t)frames * 2, 1));
  std::vector<uint8_t> entry(4 + wav.size());
  const uint32_t n = (uint32_t)wav.size();
  std::memcpy(entry.data(), &n, 4);
  std::memcpy(entry.data() + 4, wav.data(), wav.size());
  keep.push_back(entry);
  cAudio_Sound* s = new cAudio_Sound();
  s->audioData = keep.back().data();
  const int index = (int)g_Audio.sounds.Length();
  g_Audio.sounds.SetLength(index + 1);
  g_Audio.sounds.Set(index, s);
  s->Prepare(0);
  return index;
}

int Play(int sound) {
  AudioPlayParams p;
  p.InitPlain(sound, 0, false);
  return p.Play();
}

TEST(AudioThreadTest, TheNullDeviceKeepsTheClocksTimeSoEndsArriveOnTime) {
  kwtest::AudioWorld world(true);
  world.Init();
  std::vector<std::vector<uint8_t>> keep;
  const int half = AddWav(keep, 24000);  // half a second
  const int id = Play(half);
  const int stopped = Play(AddWav(keep, 480000));
  ASSERT_GT(id, 0);
  // 0.4 s: nothing has ended.
  for (int i = 0; i < 24; ++i) world.Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  world.Tick();
  EXPECT_TRUE(world.Events().empty());
  Audio_StopSound(stopped);
  // Past 0.5 s: the device thread catches up with the clock and the half second ends.
  for (int i = 0; i < 12; ++i) world.Tick();
  std::vector<kwtest::AudioEvent> events;
  ASSERT_TRUE(WaitFor([&] {
    world.Tick();
    for (const auto& e : world.Events()) events.push_back(e);
    return events.size() >= 2;
  }));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].values.at("sound_id"), std::to_string(stopped));
  EXPECT_EQ(events[0].values.at("was_stopped"), "1");
  EXPECT_EQ(events[1].values.at("sound_id"), std::to_string(id));
  EXPECT_EQ(events[1].values.at("was_stopped"), "0");
}

TEST(AudioThreadTest, AStreamDecodesOnItsThreadWhileTheGameThreadWatchesAndStopsIt) {
  kwtest::AudioWorld world(true);
  world.Init();
  std::ifstream in(std::string(KW_OGG_FIXTURES) + "/stereo.ogg", std::ios::binary);
  std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(ogg.empty());
  cAudio_Sound* s = new cAudio_Sound();
  s->compressed = true;
  s->compressedData = ogg.data();
  s->compressedLength = (int32_t)ogg.size();
  s->loopStart = 0.5;
  g_Audio.sounds.SetLength(1);
  g_Audio.sounds.Set(0, s);
  AudioPlayParams p;
  p.InitPlain(0, 0, true);
  const int id = p.Play();
  ASSERT_GT(id, 0);
  CNoise* v = Audio_FindVoice(id);
  // The streaming thread opens it and the device thread plays it as the clock moves.
  double at = 0;
  ASSERT_TRUE(WaitFor([&] {
    world.Tick();
    at = Audio_GetOggTrackPosition(v);
    return at > 0.3;
  }));
  Audio_PauseVoice(v);
  Audio_ResumeVoice(v);
  Audio_StopVoice(v, true);
  EXPECT_TRUE(WaitFor([&] {
    world.Tick();
    return !v->active;
  }));
}

TEST(AudioThreadTest, ASyncGroupPlaysOnItsThreadAndEndsWhenDestroyed) {
  kwtest::AudioWorld world(true);
  world.Init();
  std::ifstream in(std::string(KW_OGG_FIXTURES) + "/stereo.ogg", std::ios::binary);
  std::vector<uint8_t> ogg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  cAudio_Sound* s = new cAudio_Sound();
  s->compressed = true;
  s->compressedData = ogg.data();
  s->compressedLength = (int32_t)ogg.size();
  g_Audio.sounds.SetLength(1);
  g_Audio.sounds.Set(0, s);
  const int g = Audio_CreateSyncGroup(true);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, 0), 0);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, 0), 1);
  Audio_StartSyncGroup(g);
  ASSERT_TRUE(WaitFor([&] {
    world.Tick();
    return Audio_SyncGroupTrackPos(g) > 0.2;
  }));
  Audio_PauseSyncGroup(g);
  EXPECT_TRUE(WaitFor([&] { return Audio_SyncGroupIsPaused(g); }));
  Audio_ResumeSyncGroup(g);
  EXPECT_TRUE(WaitFor([&] { return !Audio_SyncGroupIsPaused(g) && Audio_SyncGroupIsPlaying(g); }));
  Audio_DestroySyncGroup(g);  // joins the thread
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
}

TEST(AudioThreadTest, BusesChangeAndAreFreedByTheCollectorThreadWhileTheMixerMixes) {
  g_GCFlags.threadedSweep = true;
  GC_CreateGlobals();
  GC_StartThread();
  {
    kwtest::AudioWorld world(true);
    world.Init();
    std::vector<std::vector<uint8_t>> keep;
    const int sound = AddWav(keep, 48000);
    const int e = Audio_CreateEmitter();
    for (int round = 0; round < 20; ++round) {
      AudioBus* bus = g_pAudioBusManager->CreateBus();
      bus->gain.SetGain(0.5f);
      Audio_SetEmitterBus(e, bus);
      AudioPlayParams p;
      p.InitOnEmitter(e, sound, 0, false);
      ASSERT_GT(p.Play(), 0);
      for (int i = 0; i < 3; ++i) {
        world.Tick();
        bus->bypass.store(i == 1);
        g_pAudioBusManager->MainBus()->gain.SetGain(i == 2 ? 0.5f : 1.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // Kept while its emitter is on it; freed on the collector's thread once it is not.
      GC_CollectAll();
      EXPECT_EQ(Audio_GetEmitterBus(e), bus);
      Audio_BusClearEmitters(bus);
      GC_CollectAll();
      GC_ApplyDeferredReleases();
    }
    for (int32_t i = 0; i < g_pAudioBusManager->busCount; ++i) EXPECT_EQ(g_pAudioBusManager->buses[i], nullptr);
  }
}

}  // namespace
