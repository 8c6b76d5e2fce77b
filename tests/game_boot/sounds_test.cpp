// The game's sounds from the built data file and the generated files beside it: every
// sound of the manifest plays on the null audio device through the built-ins the game
// calls, music lasts past its loop, and the empty slot's sound plays silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/QXOpenAL/QXOpenAL_Internal.h"
#include "GameBoot.h"
#include "tools/gamedata/Manifest.h"

namespace kwtest {
namespace {

class SoundsTest : public GameBoot {
 protected:

  // The PCM bytes of a sound's device buffer; empty when it has none.
  static std::vector<uint8_t> BufferBytes(int sound) {
    const cAudio_Sound* s = Audio_GetSound(sound);
    ALCcontext* context = g_QXOpenAL.current.load();
    if (!s || s->deviceBuffer <= 0 || !context) return {};
    MutexScope lock(&context->lock);
    const ALbuffer* b = QXOpenAL_FindBuffer(context, s->deviceBuffer);
    return b && b->data ? std::vector<uint8_t>(b->data, b->data + b->size) : std::vector<uint8_t>{};
  }
};

TEST_F(SoundsTest, EverySoundPlaysAndMusicRunsPastItsLoop) {
  gamedata::Manifest manifest;
  std::string error;
  ASSERT_TRUE(gamedata::Manifest_Read(KW_MANIFEST_DIR, &manifest, &error)) << error;
  ASSERT_GE(manifest.sounds.size(), 200u);
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  ASSERT_TRUE(Audio_Available()) << "the game's options turn audio on";

  // Effects in batches, checked after one frame (the shortest ends after five); then
  // every music recording at once, until each stream's decoder thread has moved its
  // position (the threads run in real time beside the frame clock).
  std::vector<const gamedata::ManifestSound*> effects, music;
  for (const gamedata::ManifestSound& s : manifest.sounds) (s.IsMusic() ? music : effects).push_back(&s);
  auto play = [&](const std::vector<const gamedata::ManifestSound*>& sounds) {
    std::vector<double> voices;
    for (const gamedata::ManifestSound* s : sounds) {
      voices.push_back(Call("audio_play_sound", {(double)s->index, 0, 0}));
      EXPECT_GE(voices.back(), AUDIO_FIRST_VOICE_ID) << s->at.Where() << " " << s->name;
    }
    return voices;
  };
  auto stop = [&](const std::vector<double>& voices) {
    for (double v : voices) Call("audio_stop_sound", {v});
    RunUntil([] { return false; }, 1);
  };
  for (size_t from = 0; from < effects.size(); from += 32) {
    const std::vector<const gamedata::ManifestSound*> batch(
        effects.begin() + (ptrdiff_t)from, effects.begin() + (ptrdiff_t)std::min(effects.size(), from + 32));
    const std::vector<double> voices = play(batch);
    RunUntil([] { return true; }, 1);
    for (size_t i = 0; i < batch.size(); ++i) {
      SCOPED_TRACE(batch[i]->at.Where() + " " + batch[i]->name);
      EXPECT_EQ(Call("audio_is_playing", {voices[i]}), 1.0);
      const double length = Call("audio_sound_length", {(double)batch[i]->index});
      EXPECT_GT(length, 0.05);
      EXPECT_LT(length, 1.0) << "effects are short";
    }
    stop(voices);
  }

  ASSERT_EQ(music.size(), 23u) << "the calm and action recordings of the 17 music rows";
  const std::vector<double> voices = play(music);
  // At most 25 s of game time (the shortest recording lasts 49 s), at least 3 s of real time.
  RunUntil(
      [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        for (double v : voices) {
          if (!(Call("audio_sound_get_track_position", {v}) > 0)) return false;
        }
        return true;
      },
      1500);
  for (size_t i = 0; i < music.size(); ++i) {
    const gamedata::ManifestSound& s = *music[i];
    SCOPED_TRACE(s.at.Where() + " " + s.name);
    EXPECT_EQ(s.kind, 100) << "music is streamed";
    EXPECT_EQ(Call("audio_is_playing", {voices[i]}), 1.0);
    EXPECT_GT(Call("audio_sound_get_track_position", {voices[i]}), 0.0) << "the stream is decoded";
    EXPECT_GE(Call("audio_sound_length", {(double)s.index}), s.loopEnd);
  }
  stop(voices);
}

TEST_F(SoundsTest, TheEmptySlotsSoundPlaysSilence) {
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  const double voice = Call("audio_play_sound", {23, 0, 0});
  ASSERT_GE(voice, AUDIO_FIRST_VOICE_ID);
  RunUntil([] { return true; }, 1);
  EXPECT_EQ(Call("audio_is_playing", {voice}), 1.0);
  const std::vector<uint8_t> silence = BufferBytes(23), effect = BufferBytes(0);
  ASSERT_GT(silence.size(), 1000u);
  EXPECT_EQ(std::count(silence.begin(), silence.end(), 0), (ptrdiff_t)silence.size());
  ASSERT_GT(effect.size(), 1000u);
  EXPECT_LT(std::count(effect.begin(), effect.end(), 0), (ptrdiff_t)effect.size() / 2) << "an effect is not silent";
}

}  // namespace
}  // namespace kwtest
