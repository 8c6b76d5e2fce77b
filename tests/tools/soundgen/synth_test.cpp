// The placeholder audio made of a sound's manifest line: effects, silence, music on the
// beat of its tempo past its loop's end, and the key the generator's cache goes by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tools/gamedata/Manifest.h"
#include "tools/soundgen/Synth.h"

namespace {

using gamedata::ManifestSound;

ManifestSound Line(const std::string& text) {
  gamedata::Manifest m;
  std::string error;
  EXPECT_TRUE(gamedata::Manifest_Parse(text, "m.txt", &m, &error)) << error;
  return m.sounds.empty() ? ManifestSound{} : m.sounds[0];
}

double Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
  double peak = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, (double)std::fabs(s[i]));
  return peak;
}

double Energy(const std::vector<float>& s, int64_t from, int64_t to) {
  double e = 0;
  for (int64_t i = std::max<int64_t>(0, from); i < std::min<int64_t>(to, (int64_t)s.size()); ++i) e += (double)s[(size_t)i] * s[(size_t)i];
  return e;
}

TEST(SynthTest, EffectsAreShortAudibleAndTheSameEveryTime) {
  std::vector<std::vector<float>> all;
  for (int index = 0; index < 40; ++index) {
    const ManifestSound s = Line("sound " + std::to_string(index) + " snd_x");
    SCOPED_TRACE(index);
    const std::vector<float> samples = soundgen::Synth_Samples(s);
    EXPECT_EQ((int64_t)samples.size(), soundgen::Synth_Frames(s));
    EXPECT_GE(samples.size(), (size_t)(0.08 * soundgen::kEffectRate));
    EXPECT_LE(samples.size(), (size_t)(0.5 * soundgen::kEffectRate) + 1);
    EXPECT_GT(Peak(samples), 0.1);
    EXPECT_LE(Peak(samples), 1.0);
    // Faded in and out: no click at either end.
    EXPECT_LT(std::fabs(samples.front()), 0.01);
    EXPECT_LT(std::fabs(samples.back()), 0.01);
    EXPECT_EQ(soundgen::Synth_Samples(s), samples);
    all.push_back(samples);
  }
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::unique(all.begin(), all.end()), all.end()) << "every index sounds its own";
}

TEST(SynthTest, ASilentLineIsSilenceOfItsSoundsLength) {
  for (const char* line : {"sound 23 snd_silence silent", "sound 121 mus_none kind=100 tempo=60 loop=100,200 silent"}) {
    const ManifestSound s = Line(line);
    const std::vector<float> samples = soundgen::Synth_Samples(s);
    ASSERT_GT(samples.size(), 1000u) << line;
    EXPECT_EQ(Peak(samples), 0.0) << line;
    ManifestSound loud = s;
    loud.silent = false;
    EXPECT_EQ(soundgen::Synth_Frames(loud), (int64_t)samples.size()) << line;
  }
}

// The kick falls on every multiple of 60 / tempo seconds: each beat starts far louder
// than the moment before it. Before the loop (where no eighth notes play yet) the middle
// of a beat does not. Past the loop's end the loop's start plays again.
TEST(SynthTest, MusicIsOnItsTempoAndRunsABarPastItsLoop) {
  const struct {
    double tempo, loopStart, loopEnd;
  } rows[] = {{130, 14.76, 147.69}, {84, 20.15, 46.33}, {180, 5.33, 112}, {60, 3, 7.5}};
  constexpr int rate = soundgen::kMusicRate;
  for (const auto& row : rows) {
    char text[160];
    std::snprintf(text, sizeof text, "sound 11 mus_x kind=100 tempo=%g loop=%g,%g", row.tempo, row.loopStart, row.loopEnd);
    SCOPED_TRACE(text);
    const ManifestSound s = Line(text);
    const std::vector<float> m = soundgen::Synth_Samples(s);
    const double beat = 60.0 / row.tempo;
    EXPECT_EQ((int64_t)m.size(), (int64_t)std::ceil((row.loopEnd + 4 * beat) * rate)) << "a bar past the loop's end";

    const int64_t window = rate / 50;  // 20 ms
    auto onset = [&](double seconds) {
      const int64_t at = (int64_t)std::llround(seconds * rate);
      return Energy(m, at, at + window) > 4 * Energy(m, at - window, at);
    };
    int beats = 0, onBeat = 0, between = 0;
    for (int k = 1; (k + 1) * beat < row.loopEnd; ++k, ++beats) {
      onBeat += onset(k * beat);
      if ((k + 1) * beat < row.loopStart) between += onset((k + 0.5) * beat);
    }
    EXPECT_GT(beats, 5);
    EXPECT_EQ(onBeat, beats);
    EXPECT_EQ(between, 0);

    const int64_t start = std::llround(row.loopStart * rate), end = std::llround(row.loopEnd * rate);
    const int64_t fade = rate / 100;
    for (int64_t i = end; i < (int64_t)m.size() - fade; ++i) {
      ASSERT_EQ(m[(size_t)i], m[(size_t)(start + i - end)]) << "frame " << i;
    }
    EXPECT_GT(Peak(m, (size_t)start, (size_t)end), 0.3);
  }
}

// A line's key changes with what its file holds and with nothing else: renaming a sound,
// or changing its volume, group or streamed file, makes nothing again.
TEST(SynthTest, TheKeyFollowsWhatTheFileHolds) {
  const uint64_t base = soundgen::Synth_Key(Line("sound 11 mus_a kind=102 tempo=130 loop=14.76,147.69"));
  const struct {
    const char* line;
    bool same;
  } cases[] = {
      {"sound 11 mus_b kind=102 tempo=130 loop=14.76,147.69", true},
      {"sound 11 mus_a kind=103 volume=0.5 tempo=130 loop=14.76,147.69", true},
      {"sound 11 mus_a kind=100 file=music/a.ogg tempo=130 loop=14.76,147.69", true},
      {"sound 11 mus_a kind=101 tempo=130 loop=14.76,147.69", false},
      {"sound 12 mus_a kind=102 tempo=130 loop=14.76,147.69", false},
      {"sound 11 mus_a kind=102 tempo=131 loop=14.76,147.69", false},
      {"sound 11 mus_a kind=102 tempo=130 loop=14.76,147.7", false},
      {"sound 11 mus_a kind=102 tempo=130 loop=14.75,147.69", false},
      {"sound 11 mus_a kind=102 tempo=130 loop=14.76,147.69 silent", false},
      {"sound 11 mus_a kind=102", false},
  };
  for (const auto& c : cases) EXPECT_EQ(soundgen::Synth_Key(Line(c.line)) == base, c.same) << c.line;
  EXPECT_EQ(soundgen::Synth_Key(Line("sound 11 mus_a kind=102 group=music")),
            soundgen::Synth_Key(Line("sound 11 mus_a kind=102")));
}

}  // namespace
