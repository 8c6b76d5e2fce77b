// The music player and the music controller: starting a pair, requesting and making a
// change of mood on a bar line away from the loop seam, the loop itself, fades and
// volume, the boss and stage choices. Voices are the recording audio's; a frame moves
// every playing voice on by 1/60 s and runs the controller's Step.
#include <cmath>

#include "Files/Object/Event.h"
#include "Files/Room/Room.h"
#include "SoundWorld.h"
#include "fixtures/FrameClock.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Music : public kwtest::SoundWorld {
 protected:
  CInstance* controller = nullptr;
  std::unique_ptr<kwtest::AsSelf> asController;
  // current_time moves only with the frames, so a busy machine cannot stretch the time
  // between a change and the check of its stamp.
  FrameClock clock_{16667, 0};

  // The controller at its game index, which the stage music names.
  std::vector<kwtest::ObjectSpec> Objects() const override {
    static const std::vector<std::string> places = [] {
      std::vector<std::string> n;
      for (int i = 2; i < kts::obj_musicController; ++i) n.push_back("obj_place_" + std::to_string(i));
      return n;
    }();
    std::vector<kwtest::ObjectSpec> objects = SoundWorld::Objects();
    for (const std::string& n : places) objects.push_back({n.c_str()});
    objects.push_back({"obj_musicController"});
    return objects;
  }
  void SetUp() override {
    clock_.Install();
    clock_.Advance(10000000);
    SoundWorld::SetUp();
    controller = Create("obj_musicController");
    asController = std::make_unique<kwtest::AsSelf>(controller);
    Calls().clear();
  }
  void TearDown() override {
    asController.reset();
    SoundWorld::TearDown();
    clock_.Uninstall();
  }

  static kwtest::FakeVoice& Calm() { return Voice(kts::currentMusicCalm); }
  static kwtest::FakeVoice& Action() { return Voice(kts::currentMusicAction); }
  void Frame(double seconds = 1.0 / 60) {
    for (auto& [id, voice] : kwtest::FakeAudio::Get().voices) {
      if (!voice.stopped) voice.position += seconds;
    }
    clock_.Advance(int64_t(seconds * 1e6));
    Perform_Event(controller, controller, EVENT_STEP, 0);
  }
};

TEST_F(Music, TheControllerStartsSilentWithTheTableBuilt) {
  EXPECT_EQ(Show(kts::musicId), "0");
  EXPECT_EQ(Show(kts::isAction), "0");
  EXPECT_EQ(Show(kts::currentMusicCalm), "-1");
  EXPECT_EQ(Show(kts::currentMusicAction), "-1");
  EXPECT_EQ(Show(kts::needsToTransfer), "0");
  EXPECT_EQ(Show(kts::transferTimePrev), "-10000");
  EXPECT_EQ(Show(kts::transferTimeCurr), "-10000");
  EXPECT_EQ(Show(kts::lastMusicChange), "-100000");
  EXPECT_EQ(kts::array_length(g::musicData).AsInt(), 17);
  // With nothing playing a step reads position 0 of no voice and changes nothing.
  Frame();
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(Music, PlayStartsBothRecordingsTogetherWithOneAudible) {
  const std::string serious = std::to_string(kts::mus_boss_serious);
  kts::scr_music_play(9);
  // Both voices are new, silent and looping; no stop on a fresh controller.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "audio_play_sound " + serious + " 1000 1 0", "audio_play_sound " + serious + " 1000 1 0",
                         "audio_sound_set_track_position 100000 0", "audio_sound_set_track_position 100001 0",
                         "audio_sound_gain 100000 0.1 50", "audio_sound_gain 100001 0 50"}));
  EXPECT_EQ(Show(kts::currentMusicCalm), "100000");
  EXPECT_EQ(Show(kts::currentMusicAction), "100001");
  EXPECT_EQ(Show(kts::isAction), "0");
  EXPECT_EQ(Show(kts::musicId), "9");
  EXPECT_NEAR(Value(kts::lastMusicChange).AsReal(), Value(kts::current_time).AsReal(), 50);

  // A new start stops the pair (action first), drops a pending request, and can start
  // with the action recording audible.
  kts::scr_music_transfer(true);
  Calls().clear();
  kts::scr_music_play(2, true);
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "audio_stop_sound 100001", "audio_stop_sound 100000",
                         "audio_play_sound " + std::to_string(kts::mus_outskirts) + " 1000 1 0",
                         "audio_play_sound " + std::to_string(kts::mus_outskirts_action) + " 1000 1 0",
                         "audio_sound_set_track_position 100002 0", "audio_sound_set_track_position 100003 0",
                         "audio_sound_gain 100002 0 50", "audio_sound_gain 100003 0.1 50"}));
  EXPECT_EQ(Show(kts::needsToTransfer), "0");
  EXPECT_EQ(Show(kts::isAction), "1");
}

TEST_F(Music, ARequestForTheAudibleMoodCancels) {
  kts::scr_music_play(2);
  Calm().position = 30.5;
  kts::scr_music_transfer(true);
  EXPECT_EQ(Show(kts::needsToTransfer), "1");
  EXPECT_EQ(Show(kts::transferTimePrev), "30500");
  EXPECT_EQ(Show(kts::transferTimeCurr), "30500");
  Calls().clear();
  kts::scr_music_transfer(false);
  EXPECT_EQ(Show(kts::needsToTransfer), "0");
  EXPECT_EQ(Show(kts::isAction), "0");
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  // Nothing changes at the next bar lines.
  for (int i = 0; i < 300; ++i) Frame();
  EXPECT_EQ(Show(kts::isAction), "0");
}

// The change is made at the first step whose position in ms passes a multiple of the
// whole bar (four beats at the audible recording's tempo) counted from the recording's
// start, and only where the position is more than 1.5 s inside the loop at both ends.
TEST_F(Music, ChangesHappenOnTheNextBarLineInsideTheLoop) {
  struct Case {
    const char* what;
    int row;
    bool fromAction;
    double requestAt;  // the audible position at the request, s
    double lineAt;     // the bar line the change waits for, s
  } cases[] = {
      // 130 bpm: a bar of 1846.15 ms, taken as 1846; 59.000 s lies 1774 ms into a bar.
      {"outskirts calm at 130 bpm", 2, false, 59.0, 59.072},
      // 132 bpm: 1818.18 ms, taken as 1818.
      {"nest calm at 132 bpm", 3, false, 59.0, 59.994},
      // The action recording's own tempo: 140 bpm, 1714 ms.
      {"outskirts action at 140 bpm", 2, true, 59.0, 59.988},
      // Within 1.5 s of the loop end: no check until the loop has wrapped and the track
      // is 1.5 s past its start (16.26 s). The first check there compares 16.26 s (1502 ms
      // into its bar) with 147.0 s recorded at the request (1166 ms into its bar): no
      // line between them, so the change waits for the line at 9 x 1846 ms.
      {"outskirts calm near its loop end", 2, false, 147.0, 16.614},
      // 147.5 s lies 1666 ms into its bar, later than the first check's 1502 ms: that
      // first check after the wait makes the change.
      {"outskirts calm later near its loop end", 2, false, 147.5, 16.26},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kts::scr_music_play(c.row, c.fromAction);
    kwtest::FakeVoice& audible = c.fromAction ? Action() : Calm();
    audible.position = c.requestAt;
    kts::scr_music_transfer(!c.fromAction);
    const Value row = g::musicData[c.row];
    bool wrapped = false;
    int frames = 0;
    while (Value(kts::isAction).Truth() == c.fromAction && frames < 10000) {
      Frame();
      ++frames;
      if (audible.position < c.requestAt - 100) wrapped = true;
    }
    ASSERT_LT(frames, 10000) << "the change is made";
    const double p = audible.position;
    EXPECT_EQ(wrapped, c.requestAt > 140);
    EXPECT_GE(p + 1e-9, c.lineAt);
    EXPECT_LT(p, c.lineAt + 1.0 / 60) << "at the first step past the line";
    EXPECT_EQ(Show(kts::needsToTransfer), "0");
    EXPECT_NEAR(Value(kts::lastMusicChange).AsReal(), Value(kts::current_time).AsReal(), 50);
    // The other recording is placed at the same share of its own loop.
    const int from = c.fromAction ? 6 : 4, to = c.fromAction ? 4 : 6;
    const double fs = row[from].AsReal(), fe = row[from + 1].AsReal();
    const double ts = row[to].AsReal(), te = row[to + 1].AsReal();
    kwtest::FakeVoice& other = c.fromAction ? Calm() : Action();
    EXPECT_NEAR(other.position, ts + (te - ts) * (p - fs) / (fe - fs), 1e-9);
    EXPECT_DOUBLE_EQ(other.gain, 0.1);
    EXPECT_DOUBLE_EQ(audible.gain, 0);
    const std::string cross = c.fromAction ? "audio_sound_gain " + Show(kts::currentMusicAction) + " 0 150"
                                           : "audio_sound_gain " + Show(kts::currentMusicAction) + " 0.1 150";
    EXPECT_EQ(Calls()[Calls().size() - 2], cross) << "the action voice's fade comes first";
  }
}

TEST_F(Music, TheChangeCarriesThePlaceInTheLoopOver) {
  kts::scr_music_play(2);
  Calm().position = 60;
  kts::scr_music_transfer_logic();
  // 13.71 + 123.43 x (60 - 14.76) / 132.93, about 55.72
  EXPECT_NEAR(Action().position, 55.7169, 0.0001);
  EXPECT_EQ(Show(kts::isAction), "1");
  // And back: the calm recording returns to 60 s.
  kts::scr_music_transfer_logic();
  EXPECT_NEAR(Calm().position, 60, 1e-9);
  EXPECT_EQ(Show(kts::isAction), "0");
}

TEST_F(Music, TheAudibleRecordingLoopsKeepingItsOvershoot) {
  kts::scr_music_play(2);
  Calm().position = 147.80;
  Action().position = 147.80;
  Frame(0);
  EXPECT_NEAR(Calm().position, 14.87, 1e-9);
  EXPECT_DOUBLE_EQ(Action().position, 147.80) << "the silent one runs on";
  // A step that passes the end by 0.02 s goes on 0.02 s past the start, step by step.
  Calm().position = 147.67;
  Frame(0.04);
  EXPECT_NEAR(Calm().position, 14.78, 1e-9);
  // The action loop when action is audible.
  kts::scr_music_play(2, true);
  Action().position = 137.14;
  Frame(0.05);
  EXPECT_NEAR(Action().position, 13.76, 1e-9);
  // Through the seam under the frame clock: never past the loop end once a step is over.
  Action().position = 136.0;
  for (int i = 0; i < 200; ++i) {
    Frame();
    EXPECT_LE(Action().position, 137.14 + 1e-9);
  }
  EXPECT_NEAR(Action().position, 13.71 + (136.0 + 200.0 / 60 - 137.14), 1e-6);
}

TEST_F(Music, EnteringTheAdventureRoomMakesTheMoodCalmWithoutAFade) {
  kts::scr_music_play(2, true);
  Calls().clear();
  g_Room.currentIndex = 3;
  Perform_Event(controller, controller, EVENT_OTHER, 4);
  EXPECT_EQ(Show(kts::isAction), "1");
  g_Room.currentIndex = 2;
  Perform_Event(controller, controller, EVENT_OTHER, 4);
  EXPECT_EQ(Show(kts::isAction), "0");
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  // From then on the calm recording's loop is kept.
  Calm().position = 147.70;
  Frame(0);
  EXPECT_NEAR(Calm().position, 14.77, 1e-9);
}

TEST_F(Music, FadesAndVolume) {
  kts::scr_music_play(2);
  Calls().clear();
  kts::scr_music_fadeout(50);
  kts::scr_music_fadeout(2000);
  kts::scr_music_apply_volume(-1);
  kts::scr_music_apply_volume();
  kts::scr_music_apply_volume(0.5);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"audio_sound_gain 100000 0 100", "audio_sound_gain 100000 0 2000",
                                               "audio_sound_gain 100000 0 0", "audio_sound_gain 100000 0.1 0",
                                               "audio_sound_gain 100000 0.05 0"}));
  EXPECT_FALSE(Calm().stopped) << "a fade-out stops nothing";

  // The gain follows master x music x 0.4, and music off makes every gain 0.
  g::config[1] = 100;
  g::config[2] = 25;
  EXPECT_DOUBLE_EQ(kts::scr_music_get_default_volume().AsReal(), 0.1);
  g::musicEnabled = false;
  EXPECT_DOUBLE_EQ(kts::scr_music_get_default_volume().AsReal(), 0);
  Calls().clear();
  kts::scr_music_play(3, true);
  kts::scr_music_apply_volume();
  kts::scr_music_transfer_logic();
  for (const std::string& c : Calls()) {
    if (c.rfind("audio_sound_gain", 0) != 0) continue;
    EXPECT_EQ(c.substr(c.rfind(' ', c.size() - 1) - 2, 2), " 0") << c;
  }

  // Before any start the voices are -1, which the audio finds no voice for.
  kts::currentMusicCalm = -1;
  kts::currentMusicAction = -1;
  kts::isAction = false;
  Calls().clear();
  kts::scr_music_fadeout(600);
  EXPECT_EQ(Calls(), (std::vector<std::string>{"audio_sound_gain -1 0 600"}));
}

TEST_F(Music, TheBossTrackOfTheStage) {
  struct Case {
    double stage;
    std::vector<int> rows;  // of successive calls after the flags were cleared
    const char* flags;      // the flags after them
  } cases[] = {
      {3, {9, 10, 11, 9}, "[ 1,1,1 ]"},
      {2, {10, 9, 11, 9}, "[ 1,1,1 ]"},
      {5, {11, 9, 10}, "[ 1,1,1 ]"},
      {6, {10, 11, 9}, "[ 1,1,1 ]"},
      {1, {9}, "[ 1,0,0 ]"},
      {7, {12, 12}, "[ 0,0,0 ]"},
      {8, {12}, "[ 0,0,0 ]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    for (int i = 0; i < 3; ++i) g::bossfightMusicPlayed[i] = false;
    g::stageCurrent = c.stage;
    for (int row : c.rows) {
      kts::scr_music_play_boss_track();
      EXPECT_EQ(Show(kts::musicId), std::to_string(row));
      EXPECT_EQ(Show(kts::isAction), "0");
    }
    EXPECT_EQ(Show(g::bossfightMusicPlayed), c.flags);
  }
}

TEST_F(Music, EveryStagesTrackStartsCalmOnTheController) {
  const int rows[] = {-1, 2, 3, 4, 5, 6, 7, 8, 0, 0};
  // Run from another instance: the script finds the controller itself.
  kwtest::AsSelf asLoader(loader);
  for (int stage = 1; stage <= 9; ++stage) {
    kts::scr_stage_play_music(stage);
    EXPECT_EQ(Show(kts::musicId.of(kts::obj_musicController)), std::to_string(rows[stage])) << stage;
    EXPECT_EQ(Show(kts::isAction.of(kts::obj_musicController)), "0");
  }
}

}  // namespace
