// The music controller in the built game under the frame clock, on the null audio
// device with the generated recordings: read through the voices' track positions, the
// audible recording loops at its loop points and a change of mood is made on a bar line.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Instance.h"
#include "Files/Sound/Audio_Main.h"
#include "GameBoot.h"
#include "game/presentation/presentation.h"

namespace kwtest {
namespace {

class MusicControllerTest : public GameBoot {
 protected:
  double Position(const kts::Value& voice) { return Call("audio_sound_get_track_position", {voice.AsReal()}); }

  // One frame, after giving the stream threads a moment: they decode in real time
  // beside the frame clock.
  bool Frame() {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return RunUntil([] { return true; }, 1) == 1;
  }

  CInstance* controller = nullptr;
  // Runs game code with the controller as self.
  template <typename F>
  void OnController(F&& f) {
    kts::UnitFrame frame("kts_Test", 0, controller, nullptr);
    f();
  }
};

TEST_F(MusicControllerTest, LoopsAtTheLoopPointsAndChangesMoodOnABarLine) {
  // Into the adventure room, with the options at 50; the start-up room placed the
  // controller, which stays, and the global initialiser switched the music on.
  ASSERT_GT(RunUntil([] { return Room() == 2; }, 100), 0);
  ASSERT_TRUE(Audio_Available());
  ASSERT_EQ(Call("instance_number", {(double)kts::obj_musicController}), 1.0);
  controller = CInstance_FindById((int)Call("instance_find", {(double)kts::obj_musicController, 0}));
  ASSERT_NE(controller, nullptr);
  {
    kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
    // The volume options (the language, window and frame-rate options keep theirs).
    for (int i = 1; i <= 6; ++i) kts::global::config[i] = 50;
    EXPECT_TRUE((bool)kts::Value(kts::global::musicEnabled));
  }
  kts::Value calm, action;
  OnController([&] {
    EXPECT_EQ(kts::array_length(kts::global::musicData).AsInt(), 17);
    kts::scr_music_play(2);  // "outskirts": calm loop 14.76-147.69 s at 130 bpm
    calm = kts::currentMusicCalm;
    action = kts::currentMusicAction;
  });
  ASSERT_TRUE(Frame());
  ASSERT_EQ(Call("audio_is_playing", {calm.AsReal()}), 1.0);
  ASSERT_EQ(Call("audio_is_playing", {action.AsReal()}), 1.0);

  // The loop: from just before the loop's end, the calm recording comes back to its
  // loop's start, just past it, instead of running on to the end of the file.
  Call("audio_sound_set_track_position", {calm.AsReal(), 146.8});
  double highest = 0, after = -1;
  for (int i = 0; i < 600 && after < 0; ++i) {
    ASSERT_TRUE(Frame());
    const double p = Position(calm);
    if (p > 100) highest = std::max(highest, p);
    if (highest > 0 && p > 14 && p < 100) after = p;
  }
  ASSERT_GT(after, 0) << "the calm recording wrapped";
  EXPECT_GT(highest, 147.0);
  EXPECT_GE(after, 14.76);
  EXPECT_LT(after, 14.76 + 1.0) << "it goes on from the loop's start";
  bool isAction = true;
  OnController([&] { isAction = kts::Value(kts::isAction).Truth(); });
  EXPECT_FALSE(isAction);

  // The change: requested well inside the loop, made at the first check that passes a
  // multiple of the 1846 ms bar counted from the recording's start.
  Call("audio_sound_set_track_position", {calm.AsReal(), 40.0});
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(Frame());
  double requestedAt = 0;
  OnController([&] {
    kts::scr_music_transfer(true);
    requestedAt = kts::Value(kts::transferTimeCurr).AsReal();
  });
  EXPECT_GT(requestedAt, 40000);
  double prev = 0, curr = 0;
  int frames = 0;
  for (; frames < 600 && !isAction; ++frames) {
    ASSERT_TRUE(Frame());
    OnController([&] {
      isAction = kts::Value(kts::isAction).Truth();
      prev = kts::Value(kts::transferTimePrev).AsReal();
      curr = kts::Value(kts::transferTimeCurr).AsReal();
    });
  }
  ASSERT_TRUE(isAction) << "the change was made";
  const double bar = std::floor(60 / (130.0 / 4) * 1000);
  EXPECT_EQ(bar, 1846);
  // The last two checks lie on either side of a bar line, and it is the first line
  // after the request.
  EXPECT_EQ(std::floor(curr / bar), std::floor(prev / bar) + 1) << prev << " " << curr;
  EXPECT_EQ(std::floor(curr / bar), std::floor(requestedAt / bar) + 1) << requestedAt << " " << curr;
  EXPECT_LT(curr - std::floor(curr / bar) * bar, 400) << "the change is made close after the line";
  // The cross-fade of 150 ms: the action recording at the music gain, the calm one
  // silent; and the action recording has taken the calm one's place in its own loop
  // (13.71-137.14 s against 14.76-147.69 s), 15 frames on (the stream seeks on its
  // decoder's thread).
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(Frame());
  const double placed = 13.71 + (137.14 - 13.71) * (curr / 1000 - 14.76) / (147.69 - 14.76);
  const double now = Position(action);
  EXPECT_GT(now, placed);
  EXPECT_LT(now, placed + 15.0 / 60 + 0.5);
  EXPECT_NEAR(Call("audio_sound_get_gain", {action.AsReal()}), 0.1, 1e-6);
  EXPECT_NEAR(Call("audio_sound_get_gain", {calm.AsReal()}), 0.0, 1e-6);

  // The action recording now keeps its own loop.
  Call("audio_sound_set_track_position", {action.AsReal(), 136.5});
  highest = 0;
  after = -1;
  for (int i = 0; i < 600 && after < 0; ++i) {
    ASSERT_TRUE(Frame());
    const double p = Position(action);
    if (p > 100) highest = std::max(highest, p);
    if (highest > 0 && p > 13 && p < 100) after = p;
  }
  EXPECT_GT(highest, 136.5);
  EXPECT_GE(after, 13.71);
  EXPECT_LT(after, 13.71 + 1.0);

  OnController([&] { kts::scr_music_fadeout(100); });
}

}  // namespace
}  // namespace kwtest
