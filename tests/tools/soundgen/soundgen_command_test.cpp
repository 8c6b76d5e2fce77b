// The soundgen program: one file a sound, decodable by the runner's decoder, kept as a
// cache that a later run remakes only where a sound's line changed.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <tremor/ivorbisfile.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "fixtures/GeneratorRun.h"
#include "tools/gamedata/Manifest.h"
#include "tools/soundgen/Synth.h"

#ifdef KW_SOUNDGEN_EXE
namespace {

namespace fs = std::filesystem;

struct OggInfo {
  int channels = 0;
  long rate = 0;
  int64_t frames = -1;
};

// What the runner's decoder reads of an Ogg file; frames -1 when it cannot open it.
OggInfo Decode(const fs::path& path) {
  OggInfo info;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return info;
  OggVorbis_File vf;
  if (ov_open(f, &vf, nullptr, 0) < 0) {
    std::fclose(f);
    return info;
  }
  const vorbis_info* vi = ov_info(&vf, -1);
  info.channels = vi->channels;
  info.rate = vi->rate;
  info.frames = ov_pcm_total(&vf, -1);
  ov_clear(&vf);  // closes the file
  return info;
}

class SoundgenCommandTest : public kwtest::GeneratorRun {
 protected:
  SoundgenCommandTest() : GeneratorRun(KW_SOUNDGEN_EXE, "soundgen", "sounds", "sounds.txt") {}
};

const char* const kSounds = R"(sound 0 snd_click
sound 1 snd_hit kind=103
sound 2 mus_theme kind=100 file=music/theme.ogg tempo=120 loop=0.5,2
sound 3 snd_empty silent
)";

TEST_F(SoundgenCommandTest, WritesEverySoundAndRemakesOnlyChangedLines) {
  WriteManifest(kSounds);
  ASSERT_EQ(Run(), 0);
  gamedata::Manifest m;
  std::string error;
  ASSERT_TRUE(gamedata::Manifest_Parse(kSounds, "sounds.txt", &m, &error)) << error;
  // The WAV sounds hold exactly the synthesis; the Ogg ones decode to its length.
  for (int i : {0, 3}) {
    const std::vector<uint8_t> wav = soundgen::Synth_Wav(soundgen::Synth_Samples(m.sounds[i]), soundgen::kEffectRate);
    EXPECT_EQ(Read(out / gamedata::Manifest_SoundFile(m.sounds[i])), std::string(wav.begin(), wav.end())) << i;
  }
  const OggInfo hit = Decode(out / "snd_hit.ogg"), theme = Decode(out / "mus_theme.ogg");
  EXPECT_EQ(hit.channels, 1);
  EXPECT_EQ(hit.rate, soundgen::kEffectRate);
  EXPECT_EQ(hit.frames, soundgen::Synth_Frames(m.sounds[1]));
  EXPECT_EQ(theme.rate, soundgen::kMusicRate);
  EXPECT_EQ(theme.frames, soundgen::Synth_Frames(m.sounds[2]));
  EXPECT_GE(theme.frames, 2 * soundgen::kMusicRate) << "past the loop's end";

  // Unchanged lines, and lines changed only where the audio does not depend on it.
  auto before = Age();
  WriteManifest(std::string(kSounds) + "# a comment\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Rewritten(before), std::vector<std::string>{});
  WriteManifest("sound 0 snd_click volume=0.5\nsound 1 snd_hit kind=102\n"
                "sound 2 mus_theme kind=100 file=music/t.ogg tempo=120 loop=0.5,2\nsound 3 snd_empty silent\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Rewritten(before), std::vector<std::string>{});

  // A new tempo remakes that sound alone (and the index); a line taken out takes its
  // file with it, and a file the generator did not write stays.
  before = Age();
  std::ofstream(out / "notes.txt") << "mine";
  WriteManifest("sound 0 snd_click\nsound 2 mus_theme kind=100 tempo=90 loop=0.5,2\nsound 3 snd_empty silent\n");
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Rewritten(before), (std::vector<std::string>{"mus_theme.ogg", "soundgen.index"}));
  EXPECT_FALSE(fs::exists(out / "snd_hit.ogg"));
  EXPECT_TRUE(fs::exists(out / "notes.txt"));
  EXPECT_GT(Decode(out / "mus_theme.ogg").frames, theme.frames) << "a slower bar";

  // A file lost from the cache, or a damaged index, is made again.
  fs::remove(out / "snd_click.wav");
  ASSERT_EQ(Run(), 0);
  EXPECT_TRUE(fs::exists(out / "snd_click.wav"));
  std::ofstream(dir / "victim") << "not the generator's";
  std::ofstream(out / "soundgen.index", std::ios::trunc)
      << "../victim 0000000000000000 20\n.. 0 0\nsnd_x.wav zz 1\nsnd_empty.wav\n";
  before = Age();
  ASSERT_EQ(Run(), 0);
  EXPECT_EQ(Rewritten(before).size(), 4u) << "three sounds and the index";
  EXPECT_EQ(Read(dir / "victim"), "not the generator's") << "nothing outside the folder is touched";
}

TEST_F(SoundgenCommandTest, AManifestItCannotReadIsNamedAndNothingIsWritten) {
  WriteManifest("sound 0 snd_click\nsound 1 mus_x kind=100 tempo=120 loop=3,1\n");
  std::string err;
  EXPECT_EQ(Run(&err), 1);
  EXPECT_NE(err.find("sounds.txt:2: a loop runs forward"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(out / "snd_click.wav"));
  const std::string cmd = std::string(KW_SOUNDGEN_EXE) + " " + manifest.string() + " >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2) << "usage";
}

}  // namespace
#endif
