// Sounds and audio groups from game data files: the SOND, AUDO and AGRP readers, group
// files loaded on their thread with progress and the load event, unloading, and the
// refusals of damaged data.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <fstream>
#include <iterator>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "fixtures/AudioWorld.h"
#include "fixtures/Fakes.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/SaveArea.h"
#include "tools/gamedata/GameDataWriter.h"

namespace {
std::vector<uint8_t> ReadFixture(const char* name) {
  std::ifstream in(std::string(KW_OGG_FIXTURES) + "/" + name, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Pcm(int frames, int16_t value) {
  std::vector<uint8_t> pcm((size_t)frames * 2);
  for (int i = 0; i < frames; ++i) std::memcpy(&pcm[(size_t)i * 2], &value, 2);
  return pcm;
}

gamedata::Sound Sound(const char* name, int kind, int group, int data) {
  gamedata::Sound s;
  s.name = name;
  s.kind = kind;
  s.group = group;
  s.audioData = data;
  s.fileName = std::string(name) + ".wav";
  s.volume = 0.75f;
  return s;
}

std::vector<uint8_t> s_groupFile;
std::vector<int> s_progress;
std::vector<std::string> s_lines;

class AudioGroupTest : public GameFileFixture {
 protected:
  kwtest::SaveArea area;
  void SetUp() override {
    GameFileFixture::SetUp();
    g = GameData_Minimal();
    g.options = gamedata::Options();
    g.options->flags = 1u << 2;  // audio on
    g.sounds = {Sound("click", 101, 0, 0), Sound("theme1", 103, 1, 0), Sound("theme2", 103, 1, 1),
                Sound("theme3", 103, 1, 2)};
    g.sounds.insert(g.sounds.begin() + 1, gamedata::Sound{});
    g.sounds[1].present = false;  // a hole at index 1
    g.audio = {{true, gamedata::WavImage(1, 16, 48000, Pcm(4800, 1000))}};
    g.audioGroups = {"audiogroup_default", "music"};
    const std::vector<uint8_t> ogg = ReadFixture("mono.ogg");
    ASSERT_FALSE(ogg.empty());
    s_groupFile = gamedata::WriteAudioGroupFile({{true, ogg}, {true, ogg}, {true, ogg}});
    PutGroupFile(s_groupFile);
  }
  // The group file in the program folder; no bytes: no file.
  void PutGroupFile(const std::vector<uint8_t>& bytes) {
    const std::string path = area.Program() + "audiogroup1.dat";
    std::remove(path.c_str());
    if (!bytes.empty()) kwtest::SaveArea::Write(path, std::string(bytes.begin(), bytes.end()));
  }
  void TearDown() override {
    s_groupFile.clear();
    GameFileFixture::TearDown();
  }

  // Reads the file and starts audio as the runner does.
  bool Start() {
    file = gamedata::Write(g);
    if (!PrePass(file) || !MainPass()) return false;
    world.Init();
    Audio_PrepareSounds();
    return true;
  }
  int Play(int sound) {
    AudioPlayParams p;
    p.InitPlain(sound, 0, false);
    return p.Play();
  }
  // Ticks until the group is loaded (the load thread may take a moment).
  void TickUntilLoaded(int n) {
    for (int i = 0; i < 2000 && !AudioGroup::IsLoaded(n); ++i) {
      world.Tick();
      if (!AudioGroup::IsLoaded(n)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  gamedata::GameData g;
  std::vector<uint8_t> file;
  kwtest::AudioWorld world;
};

TEST_F(AudioGroupTest, TheGameFileFillsTheSoundTableWithItsGroups) {
  ASSERT_TRUE(Start());
  EXPECT_TRUE(Logged("Audio_Load()"));
  EXPECT_TRUE(Logged("AudioGroup_Load()"));
  ASSERT_EQ(g_Audio.sounds.Length(), 5u);
  EXPECT_EQ(Audio_GetSound(1), nullptr);
  EXPECT_STREQ(Audio_GetName(1), "<undefined>");
  EXPECT_STREQ(Audio_GetName(0), "click");
  const cAudio_Sound* click = Audio_GetSound(0);
  EXPECT_FLOAT_EQ(click->gain.current, 0.75f);
  EXPECT_STREQ(click->fileName, "click.wav");
  EXPECT_GT(click->deviceBuffer, 0);
  const cAudio_Sound* theme = Audio_GetSound(2);
  EXPECT_TRUE(theme->decompressOnLoad);
  EXPECT_EQ(theme->group, 1);
  EXPECT_EQ(theme->deviceBuffer, 0);  // its data is in the group file
  EXPECT_STREQ(AudioGroup::Name(1), "music");
  EXPECT_STREQ(AudioGroup::Name(2), "<undefined>");
  int assets[4] = {};
  EXPECT_EQ(Audio_GroupAssets(1, assets, 4), 3);
  EXPECT_EQ(assets[0], 2);
  EXPECT_GT(Play(0), 0);
  EXPECT_EQ(Play(2), -1);
  EXPECT_TRUE(Logged("Error: Audio group for theme1 (1) is not loaded"));
}

TEST_F(AudioGroupTest, AGroupLoadsOnItsThreadStepByStepAndSaysSoOnce) {
  ASSERT_TRUE(Start());
  for (int n : {0, 2, 5, -1}) EXPECT_FALSE(AudioGroup::Load(n)) << n;
  EXPECT_EQ(AudioGroup::Progress(1), 0);
  // The load thread logs before decoding each sound: the progress it has reached then.
  s_progress.clear();
  s_lines.clear();
  Console_SetLogCallback([](const char* text) {
    if (std::strstr(text, "Decoding ogg")) s_progress.push_back(AudioGroup::Progress(1));
    s_lines.push_back(text);
  });
  ASSERT_TRUE(AudioGroup::Load(1));
  EXPECT_FALSE(AudioGroup::Load(1));  // already loading
  TickUntilLoaded(1);
  EXPECT_EQ(s_progress, (std::vector<int>{0, 33, 66}));
  EXPECT_EQ(AudioGroup::Progress(1), 100);
  ASSERT_TRUE(AudioGroup::IsLoaded(1));
  world.Tick();
  std::vector<kwtest::AudioEvent> events = world.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].subtype, 72);
  EXPECT_EQ(events[0].values, (std::map<std::string, std::string>{{"type", "audiogroup_load"}, {"group_id", "1"}}));
  EXPECT_FALSE(AudioGroup::Load(1));

  // Decoded whole: a second of mono at 44100 Hz.
  const cAudio_Sound* theme = Audio_GetSound(2);
  int size = 0;
  alGetBufferi(theme->deviceBuffer, AL_SIZE, &size);
  EXPECT_EQ(size, 2 * 44100);
  const int id = Play(2);
  ASSERT_GT(id, 0);

  // Unloading fades the group's voices out and lets go of the data once none plays.
  EXPECT_TRUE(AudioGroup::Unload(1));
  EXPECT_FALSE(AudioGroup::Unload(1));
  EXPECT_EQ(Audio_FindVoice(id), nullptr);  // stopping
  world.Tick();
  EXPECT_FALSE(AudioGroup::IsLoaded(1));
  world.Tick();
  world.Tick();
  EXPECT_EQ(theme->deviceBuffer, -1);
  EXPECT_EQ(s_lines, (std::vector<std::string>{"Audio group 1 -> Loading...\n", "Audio_WAVs()\n", "Decoding ogg theme1 ...\n",
                                                "Decoding ogg theme2 ...\n", "Decoding ogg theme3 ...\n",
                                                "Audio group 1 -> Loaded\n", "Audio group 1 -> Unloading...\n",
                                                "Audio group 1 -> Unloaded\n"}));
  Console_SetLogCallback(nullptr);
  // And it loads again.
  ASSERT_TRUE(AudioGroup::Load(1));
  TickUntilLoaded(1);
  EXPECT_GT(Play(3), 0);
}

TEST_F(AudioGroupTest, GroupFilesThatAreMissingOrDamagedAreRefused) {
  ASSERT_TRUE(Start());
  std::vector<uint8_t> good = s_groupFile;
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* message;
  };
  std::vector<uint8_t> tag = good, empty = good, past = good, entry = good;
  std::memcpy(tag.data() + 8, "AUDX", 4);
  gamedata::PutU32(empty, 12, 0);
  gamedata::PutU32(past, 12, (uint32_t)past.size());
  gamedata::PutU32(entry, 20, (uint32_t)entry.size() - 2);  // entry 0 lies past the end
  const Case cases[] = {{"missing", {}, "Failed to load audiogroup1.dat\n"},
                        {"wrong tag", tag, "Format error loading audiogroup1.dat\n"},
                        {"empty chunk", empty, "Format error loading audiogroup1.dat\n"},
                        {"chunk past the end", past, "Format error loading audiogroup1.dat\n"},
                        {"entry past the end", entry, "Format error loading audiogroup1.dat\n"}};
  for (const Case& c : cases) {
    PutGroupFile(c.bytes);
    EXPECT_FALSE(AudioGroup::Load(1)) << c.what;
    EXPECT_TRUE(Logged(c.message)) << c.what;
    EXPECT_EQ(AudioGroup::Progress(1), 0) << c.what;
    EXPECT_FALSE(AudioGroup::IsLoaded(1)) << c.what;
  }
}

TEST_F(AudioGroupTest, WithoutAGroupChunkEverySoundIsInTheGameFile) {
  g.audioGroups.clear();
  g.audio.push_back({true, gamedata::WavImage(1, 16, 48000, Pcm(100, 5))});
  g.sounds[2].kind = 101;
  g.sounds[2].audioData = 1;
  ASSERT_TRUE(Start());
  EXPECT_EQ(Audio_GetSound(2)->group, 0);
  EXPECT_GT(Audio_GetSound(2)->deviceBuffer, 0);
  EXPECT_GT(Play(2), 0);
  EXPECT_TRUE(AudioGroup::IsLoaded(0));
  EXPECT_EQ(AudioGroup::Progress(0), 100);
}

TEST_F(AudioGroupTest, DamagedSoundAndAudioChunksEndTheLoad) {
  struct Case {
    const char* what;
    const char* tag;
    uint32_t at;
    uint32_t value;
  };
  const Case cases[] = {{"a sound record past the end", "SOND", 4, 0xFFFFFF00u},
                        {"a sound count past the end", "SOND", 0, 1000},
                        {"an audio entry past the end", "AUDO", 4, 0xFFFFFFF0u},
                        {"a group count past the end", "AGRP", 0, 99}};
  for (const Case& c : cases) {
    std::vector<uint8_t> f = gamedata::Write(g);
    const uint32_t at = gamedata::FindChunk(f, c.tag);
    ASSERT_NE(at, 0u) << c.what;
    gamedata::PutU32(f, at + c.at, c.value);
    EXPECT_TRUE(!PrePass(f) || !MainPass()) << c.what;
    EXPECT_TRUE(Logged("Damaged game data file")) << c.what;
  }
}
}  // namespace
