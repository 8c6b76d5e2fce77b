// Sound playback: what each script sets on the sound and how it starts the voice, the
// gain and pitch rules, the pan positions, the placeholder sound and the master switch.
#include <functional>

#include "SoundWorld.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Playback : public kwtest::SoundWorld {};

TEST_F(Playback, EachScriptSetsGainAndPitchThenStartsItsVoice) {
  struct Case {
    const char* what;
    std::function<void()> call;
    std::vector<std::string> calls;
    double pitchLow, pitchHigh;  // the pitch set, within [low, high]
  } cases[] = {
      {"a loud sound at pitch range 0 plays at exactly 1", [] { kts::scr_play_sound(27, 0); },
       {"randomize", "audio_sound_gain 27 0.4 0", "audio_sound_pitch 27", "audio_play_sound 27 1 0"}, 1, 1},
      {"range 0.2 draws from [0.9, 1.1)", [] { kts::scr_play_sound(5, 0.2); },
       {"randomize", "audio_sound_gain 5 0.25 0", "audio_sound_pitch 5", "audio_play_sound 5 1 0"}, 0.9, 1.1},
      {"the placeholder is skipped, unseeded", [] { kts::scr_play_sound(23, 0.2); }, {}, 0, -1},
      {"between two bounds; plays the placeholder", [] { kts::scr_play_sound2(23, 0.5, 0.6); },
       {"randomize", "audio_sound_gain 23 0.25 0", "audio_sound_pitch 23", "audio_play_sound 23 1 0"}, 0.5, 0.6},
      {"a given pitch, unseeded; plays the placeholder", [] { kts::scr_play_sound_pitch(23, 1.3); },
       {"audio_sound_gain 23 0.25 0", "audio_sound_pitch 23", "audio_play_sound 23 1 0"}, 1.3, 1.3},
      {"cutscene: master x music x 0.3, no default volume", [] { kts::scr_play_sound_cutscene(27); },
       {"audio_sound_gain 27 0.075 0", "audio_sound_pitch 27", "audio_play_sound 27 1 0"}, 1, 1},
      {"cutscene skips the placeholder", [] { kts::scr_play_sound_cutscene(23); }, {}, 0, -1},
      {"loop: no gain, pitch 1, looping; plays the placeholder", [] { kts::scr_play_sound_loop(23); },
       {"audio_sound_pitch 23", "audio_play_sound 23 1 1"}, 1, 1},
      {"battle field left bound pans to 30", [] { kts::scr_play_sound_pos(0, 0, 0); },
       {"randomize", "audio_sound_gain 0 0.175 0", "audio_sound_pitch 0",
        "audio_play_sound_at 0 30 0 0 100 200 1 0 1"},
       1, 1},
      {"the field's centre pans to 0", [] { kts::scr_play_sound_pos(5, 960, 0.1); },
       {"randomize", "audio_sound_gain 5 0.25 0", "audio_sound_pitch 5", "audio_play_sound_at 5 0 0 0 100 200 1 0 1"},
       0.95, 1.05},
      {"right bound -30, and further out unclamped", [] { kts::scr_play_sound_pos(5, 2880, 0); },
       {"randomize", "audio_sound_gain 5 0.25 0", "audio_sound_pitch 5",
        "audio_play_sound_at 5 -60 0 0 100 200 1 0 1"},
       1, 1},
      {"pos2 between bounds", [] { kts::scr_play_sound_pos2(5, 1920, 0.96, 1.04); },
       {"randomize", "audio_sound_gain 5 0.25 0", "audio_sound_pitch 5",
        "audio_play_sound_at 5 -30 0 0 100 200 1 0 1"},
       0.96, 1.04},
      {"pos2 skips the placeholder", [] { kts::scr_play_sound_pos2(23, 0, 1, 1); }, {}, 0, -1},
      {"interface left edge pans to 5", [] { kts::scr_play_sound_pos_gui(5, 0, 0); },
       {"randomize", "audio_sound_gain 5 0.25 0", "audio_sound_pitch 5", "audio_play_sound_at 5 5 0 0 100 200 1 0 1"},
       1, 1},
      {"interface right edge pans to -5", [] { kts::scr_play_sound_pos_gui(5, 1920, 0); },
       {"randomize", "audio_sound_gain 5 0.25 0", "audio_sound_pitch 5",
        "audio_play_sound_at 5 -5 0 0 100 200 1 0 1"},
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Calls().clear();
    kwtest::FakeAudio::Get().pitches.clear();
    c.call();
    EXPECT_EQ(Calls(), c.calls);
    const std::vector<double>& pitches = kwtest::FakeAudio::Get().pitches;
    if (c.pitchLow > c.pitchHigh) {
      EXPECT_TRUE(pitches.empty());
      continue;
    }
    ASSERT_EQ(pitches.size(), 1u);
    EXPECT_GE(pitches[0], c.pitchLow);
    EXPECT_LE(pitches[0], c.pitchHigh);
  }
}

TEST_F(Playback, RandomPitchesSpreadOverTheirRange) {
  double low = 9, high = -9;
  for (int i = 0; i < 300; ++i) {
    kts::scr_play_sound(5, 0.2);
    const double p = kwtest::FakeAudio::Get().pitches.back();
    low = std::min(low, p);
    high = std::max(high, p);
  }
  EXPECT_GE(low, 0.9);
  EXPECT_LT(high, 1.1);
  EXPECT_LT(low, 0.92);
  EXPECT_GT(high, 1.08);
}

TEST_F(Playback, TheBattleFieldsTemporaryVolumeAndTheOptions) {
  // soundTempVolume scales the battle field's scripts only.
  g::soundTempVolume = 0.3;
  kts::scr_play_sound_pos(27, 0, 0);
  kts::scr_play_sound_pos2(27, 0, 1, 1);
  kts::scr_play_sound_pos_gui(27, 0, 0);
  kts::scr_play_sound(27, 0);
  std::vector<std::string> gains;
  for (const std::string& c : Calls()) {
    if (c.rfind("audio_sound_gain", 0) == 0) gains.push_back(c);
  }
  EXPECT_EQ(gains, (std::vector<std::string>{"audio_sound_gain 27 0.12 0", "audio_sound_gain 27 0.12 0",
                                             "audio_sound_gain 27 0.4 0", "audio_sound_gain 27 0.4 0"}));

  // The effects option silences effects; the cutscene sound follows the music option.
  Calls().clear();
  g::soundTempVolume = 1;
  g::config[3] = 0;
  kts::scr_play_sound(27, 0);
  g::config[3] = 100;
  g::config[2] = 0;
  kts::scr_play_sound_cutscene(27);
  EXPECT_EQ(Calls()[1], "audio_sound_gain 27 0 0");
  EXPECT_EQ(Calls()[4], "audio_sound_gain 27 0 0");

  // A zoomed field pans from its own left bound.
  Calls().clear();
  g::bfMinX = 87.27272727272727;
  g::bfMaxX = 1832.7272727272727;
  kts::scr_play_sound_pos(5, 87.27272727272727, 0);
  EXPECT_EQ(Calls().back(), "audio_play_sound_at 5 30 0 0 100 200 1 0 1");
}

TEST_F(Playback, NothingAtAllWhileSoundIsOff) {
  g::soundEnabled = false;
  kts::scr_play_sound(5, 0.2);
  kts::scr_play_sound2(5, 1, 2);
  kts::scr_play_sound_pitch(5, 1);
  kts::scr_play_sound_cutscene(5);
  kts::scr_play_sound_loop(5);
  kts::scr_play_sound_pos(5, 0, 0);
  kts::scr_play_sound_pos2(5, 0, 1, 1);
  kts::scr_play_sound_pos_gui(5, 0, 0);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(Playback, DefaultVolumes) {
  struct Case {
    Value sound;
    double volume;
  } cases[] = {{27, 1.6},  {208, 1.6}, {18, 1.4},  {186, 1.4}, {36, 1.2},  {220, 1.2}, {33, 0.8},
               {215, 0.8}, {0, 0.7},   {212, 0.7}, {8, 0.6},   {152, 0.6}, {165, 0.5}, {46, 0.4},
               {174, 0.4}, {17, 0.35}, {175, 0.35}, {188, 0.3}, {63, 0.25}, {113, 0.25},
               // Compared within the runtime's tolerance.
               {27.000001, 1.6}, {27.001, 1}, {1, 1}, {23, 1}, {221, 1}, {Value(), 1}, {"loud", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.sound));
    EXPECT_DOUBLE_EQ(kts::scr_sound_get_default_volume(c.sound).AsReal(), c.volume);
  }
  EXPECT_DOUBLE_EQ(kts::scr_sound_get_default_volume().AsReal(), 1);
  EXPECT_EQ(Unhandled(), std::vector<std::string>{});
}

}  // namespace
