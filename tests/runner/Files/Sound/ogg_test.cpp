// The Ogg player: whole-sound decoding, stream information, and a looping stream whose
// reported position follows its loop, on the null device with the streaming polls on
// the game thread (the frame clock drives them).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"

namespace {
std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(KW_OGG_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class OggTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_OggPollOnGameThread = true;
    world.Init();
  }
  // A compressed sound kept in memory (kind 102) over `bytes`.
  int AddSound(const std::vector<uint8_t>& bytes) {
    data.push_back(bytes);
    cAudio_Sound* s = new cAudio_Sound();
    s->compressed = true;
    s->compressedData = data.back().data();
    s->compressedLength = (int32_t)data.back().size();
    const int index = (int)g_Audio.sounds.Length();
    g_Audio.sounds.SetLength(index + 1);
    g_Audio.sounds.Set(index, s);
    return index;
  }

  kwtest::AudioWorld world;
  std::vector<std::vector<uint8_t>> data;
};

TEST_F(OggTest, AMonoFileDecodesToTwoBytesAFrame) {
  const int s = AddSound(ReadFixture("mono.ogg"));
  cAudio_Sound* sound = g_Audio.sounds.Get(s);
  const int b = DecompressOgg(sound);
  ASSERT_NE(b, 0);
  int size = 0, channels = 0, rate = 0;
  alGetBufferi(b, AL_SIZE, &size);
  alGetBufferi(b, AL_CHANNELS, &channels);
  alGetBufferi(b, AL_FREQUENCY, &rate);
  EXPECT_EQ(size, 2 * 44100);
  EXPECT_EQ(channels, 1);
  EXPECT_EQ(rate, 44100);
  g_Audio.ogg->ReadInfo(sound);
  EXPECT_EQ(sound->lengthInSamples, 44100);
  EXPECT_EQ(sound->sampleRate, 44100);
  EXPECT_FLOAT_EQ(sound->length, 1.0f);
}

TEST_F(OggTest, DataThatIsNotOggDecodesToNothing) {
  std::vector<uint8_t> garbage = ReadFixture("mono.ogg");
  garbage.resize(200);  // the headers cut short
  const int s = AddSound(garbage);
  EXPECT_EQ(DecompressOgg(g_Audio.sounds.Get(s)), 0);
  EXPECT_TRUE(world.Logged("opening ogg stream for"));
  // Streamed, it leaves its channel closed and the voice is let go at the next tick.
  AudioPlayParams p;
  p.InitPlain(s, 0, false);
  const int id = p.Play();
  ASSERT_GT(id, 0);
  CNoise* v = Audio_FindVoice(id);
  world.Tick();  // the poll fails to open it
  world.Tick();  // the tick releases the voice
  EXPECT_FALSE(v->active);
  EXPECT_TRUE(world.Logged("Error (thread index 0): ov_open_callbacks returned"));
}

TEST_F(OggTest, ALoopingStreamReportsItsPositionFallingBackToTheLoopStart) {
  const int s = AddSound(ReadFixture("stereo.ogg"));  // three seconds at 44100 Hz
  cAudio_Sound* sound = g_Audio.sounds.Get(s);
  sound->loopStart = 1.0;
  sound->loopEnd = 2.0;
  AudioPlayParams p;
  p.InitPlain(s, 0, true);
  const int id = p.Play();
  ASSERT_GT(id, 0);
  CNoise* v = Audio_FindVoice(id);
  ASSERT_TRUE(v->ogg);
  double previous = 0, highest = 0;
  int wraps = 0;
  for (int frame = 0; frame < 300; ++frame) {  // five seconds
    world.Tick();
    world.Mix(800);
    const double at = Audio_GetOggTrackPosition(v);
    if (at < previous - 0.5) {
      ++wraps;
      EXPECT_NEAR(at, 1.0, 0.02) << frame;
    }
    if (at > highest) highest = at;
    previous = at;
  }
  EXPECT_GE(wraps, 3);
  EXPECT_LT(highest, 2.0);
  EXPECT_GT(highest, 1.95);
  EXPECT_TRUE(v->active);
  // A stop ends the channel; the voice goes at the next tick.
  Audio_StopVoice(v, true);
  world.Tick();
  world.Tick();
  EXPECT_FALSE(v->active);
}

TEST_F(OggTest, AStreamThatEndsReleasesItsVoiceAndRaisesItsEvent) {
  const int s = AddSound(ReadFixture("mono.ogg"));
  AudioPlayParams p;
  p.InitPlain(s, 0, false);
  const int id = p.Play();
  CNoise* v = Audio_FindVoice(id);
  for (int frame = 0; frame < 90 && v->active; ++frame) {
    world.Tick();
    world.Mix(800);
  }
  EXPECT_FALSE(v->active);
  world.Tick();
  const std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].values.at("sound_id"), std::to_string(id));
  EXPECT_EQ(events[0].values.at("was_stopped"), "0");
}
}  // namespace
