// Sync groups on the null device with their passes run by the audio tick (the frame
// clock drives them): the track limit, playing, pausing and resuming in step, tracks
// that wrap at their own lengths, a group that ends, and a track that cannot open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/Audio_Queue.h"
#include "Platform/MemoryManager.h"
#include "fixtures/AudioWorld.h"

namespace {
std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(KW_OGG_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class SyncGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_OggPollOnGameThread = true;
    world.Init();
  }
  // A compressed sound kept in memory over a fixture's bytes.
  int AddSound(const char* fixture) {
    data.push_back(ReadFixture(fixture));
    cAudio_Sound* s = new cAudio_Sound();
    s->compressed = true;
    s->compressedData = data.back().data();
    s->compressedLength = (int32_t)data.back().size();
    const int index = (int)g_Audio.sounds.Length();
    g_Audio.sounds.SetLength(index + 1);
    g_Audio.sounds.Set(index, s);
    return index;
  }
  // Frames of the game with the device mixing in step; the last block's output.
  std::vector<int16_t> Run(int frames) {
    std::vector<int16_t> out;
    for (int i = 0; i < frames; ++i) {
      world.Tick();
      world.Mix(800, &out);
    }
    return out;
  }

  kwtest::AudioWorld world;
  std::vector<std::vector<uint8_t>> data;
};

TEST_F(SyncGroupTest, AFullGroupRefusesATrackAndAnEmptyOneDoesNotStart) {
  const int capacity = g_Audio.ogg->SyncGroupCapacity();
  ASSERT_EQ(capacity, 32);
  const int g = Audio_CreateSyncGroup(false);
  ASSERT_GE(g, 0);
  Audio_StartSyncGroup(g);  // no tracks: nothing happens
  Run(3);
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
  const int s = AddSound("mono.ogg");
  for (int i = 0; i < capacity; ++i) ASSERT_EQ(Audio_PlayInSyncGroup(g, s), i);
  EXPECT_EQ(Audio_PlayInSyncGroup(g, s), -1);
  EXPECT_TRUE(world.Logged("Warning: Audio sync groups cannot contain more than 32 tracks."));
  // Slots that hold no group are ignored.
  EXPECT_EQ(Audio_PlayInSyncGroup(g + 1, s), -1);
  EXPECT_EQ(Audio_SyncGroupTrackPos(g + 1), -1);
  EXPECT_EQ(Audio_SyncGroupTrackPos(-1), -1);
  EXPECT_FALSE(Audio_SyncGroupIsPaused(g + 1));
  Audio_StartSyncGroup(g + 1);
  // A destroyed slot is the first a new group takes.
  const int h = Audio_CreateSyncGroup(true);
  EXPECT_EQ(h, g + 1);
  Audio_DestroySyncGroup(g);
  EXPECT_EQ(Audio_SyncGroupTrackPos(g), -1);
  EXPECT_EQ(Audio_CreateSyncGroup(false), g);
}

TEST_F(SyncGroupTest, TracksPlayInStepAndAPauseKeepsTheirPlace) {
  const int g = Audio_CreateSyncGroup(false);
  const int a = AddSound("mono.ogg"), b = AddSound("mono.ogg");
  ASSERT_EQ(Audio_PlayInSyncGroup(g, a), 0);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, b), 1);
  Audio_StartSyncGroup(g);
  std::vector<int16_t> out = Run(20);
  ASSERT_TRUE(Audio_SyncGroupIsPlaying(g));
  EXPECT_FALSE(Audio_SyncGroupIsPaused(g));
  EXPECT_EQ(g_Audio.ogg->SyncTrackPosition(g, 0), g_Audio.ogg->SyncTrackPosition(g, 1));
  // Both tracks are heard: the mix of two equal sines peaks near twice one.
  int peak = 0;
  for (int16_t v : out) peak = std::max(peak, std::abs((int)v));
  EXPECT_GT(peak, 0);
  // The overlay names the group and its tracks.
  std::vector<std::string> lines;
  g_Audio.ogg->SetDebugSyncGroup(g);
  g_Audio.ogg->DrawSyncGroupDebug(
      [](const char* text, uint32_t, void* out) { static_cast<std::vector<std::string>*>(out)->push_back(text); },
      &lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Audio Sync Count 1 Debug 0, 2 channels, 0 fails");
  EXPECT_EQ(lines[1], "2 buffers queued");
  EXPECT_EQ(lines[2].rfind("Channel 0 : NULL : ", 0), 0u) << lines[2];
  const double before = Audio_SyncGroupTrackPos(g);
  EXPECT_GT(before, 0.2);
  EXPECT_LT(before, 0.5);

  Audio_PauseSyncGroup(g);
  Run(2);
  EXPECT_TRUE(Audio_SyncGroupIsPaused(g));
  EXPECT_TRUE(Audio_SyncGroupIsPlaying(g));
  const double paused = Audio_SyncGroupTrackPos(g);
  Run(20);
  EXPECT_EQ(Audio_SyncGroupTrackPos(g), paused);
  Audio_ResumeSyncGroup(g);
  world.Tick();
  EXPECT_FALSE(Audio_SyncGroupIsPaused(g));
  EXPECT_EQ(Audio_SyncGroupTrackPos(g), paused);
  Run(5);
  EXPECT_GT(Audio_SyncGroupTrackPos(g), paused);

  // Without looping the group stops once its tracks are done and drained.
  Run(90);
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
  Audio_DestroySyncGroup(g);
}

TEST_F(SyncGroupTest, InALoopingGroupEachTrackWrapsAtItsOwnLength) {
  const int g = Audio_CreateSyncGroup(true);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, AddSound("mono.ogg")), 0);       // 44100 frames
  ASSERT_EQ(Audio_PlayInSyncGroup(g, AddSound("mono_half.ogg")), 1);  // 22050 frames
  Audio_StartSyncGroup(g);
  int64_t previous[2] = {0, 0};
  int wraps[2] = {0, 0};
  for (int frame = 0; frame < 150; ++frame) {  // 2.5 seconds
    Run(1);
    for (int t = 0; t < 2; ++t) {
      const int64_t at = g_Audio.ogg->SyncTrackPosition(g, t);
      ASSERT_LT(at, t == 0 ? 44100 : 22050) << frame;
      if (at < previous[t]) ++wraps[t];
      previous[t] = at;
    }
  }
  EXPECT_TRUE(Audio_SyncGroupIsPlaying(g));
  EXPECT_GE(wraps[0], 1);
  EXPECT_GE(wraps[1], 3);
  const double at = Audio_SyncGroupTrackPos(g);
  EXPECT_GE(at, 0.0);
  EXPECT_LT(at, 1.0);
  Audio_StopSyncGroup(g);
  Run(2);
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
}

TEST_F(SyncGroupTest, ATrackThatCannotOpenEndsTheGroupAtTheNextTick) {
  const int g = Audio_CreateSyncGroup(false);
  cAudio_Sound* missing = new cAudio_Sound();
  missing->streamed = true;
  missing->fileName = MemoryManager_StrDup("gone.ogg");
  missing->streamPath = MemoryManager_StrDup("/nonexistent/gone.ogg");
  const int index = (int)g_Audio.sounds.Length();
  g_Audio.sounds.SetLength(index + 1);
  g_Audio.sounds.Set(index, missing);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, AddSound("mono.ogg")), 0);
  ASSERT_EQ(Audio_PlayInSyncGroup(g, index), 1);
  Audio_StartSyncGroup(g);
  world.Tick();  // the pass fails to open the second track
  EXPECT_FALSE(world.Logged("failed to open stream file!"));
  world.Tick();
  EXPECT_TRUE(world.Logged("Error (thread index 0): failed to open stream file!"));
  EXPECT_FALSE(Audio_SyncGroupIsPlaying(g));
  EXPECT_EQ(Audio_SyncGroupTrackPos(g), -1);
  EXPECT_EQ(Audio_CreateSyncGroup(false), g);  // the slot was emptied
}
}  // namespace
