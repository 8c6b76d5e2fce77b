// The music table against the built game's recordings: every row's loops lie inside
// the tracks the sound generator made, and agree with the manifest's loop and tempo.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Instance.h"
#include "GameBoot.h"
#include "game/core/core.h"
#include "tools/gamedata/Manifest.h"

namespace kwtest {
namespace {

class MusicTableTest : public GameBoot {
 protected:
  double SoundLength(int sound) {
    int index = -1;
    EXPECT_TRUE(Function_ResolveName("audio_sound_length", &index));
    RValue arg, result;
    RValue_InitReal(&arg, sound);
    RValue_InitUndefined(&result);
    RValue* args[] = {&arg};
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
    const double v = RValue_Kind(result) == VALUE_UNDEFINED ? -1 : RValue_AsReal(&result);
    RValue_Clear(&result);
    return v;
  }
};

TEST_F(MusicTableTest, EveryLoopLiesInsideItsGeneratedTrack) {
  gamedata::Manifest manifest;
  std::string error;
  ASSERT_TRUE(gamedata::Manifest_Read(KW_MANIFEST_DIR, &manifest, &error)) << error;
  std::map<int, const gamedata::ManifestSound*> sounds;
  for (const gamedata::ManifestSound& s : manifest.sounds) sounds[s.index] = &s;
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);

  // The music controller fills the table with itself as self; any instance of an object
  // without events serves.
  CInstance* self = Instance_CreateDepth(kts::obj_4, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(self, nullptr);
  {
    kts::UnitFrame frame("kts_Test", 0, self, nullptr);
    kts::scr_init_music();
  }

  for (int id = 0; id < 17; ++id) {
    const kts::Value row = kts::global::musicData[id];
    SCOPED_TRACE("music id " + std::to_string(id));
    // Calm: sound, loop start, loop end, tempo; then the same of the action track.
    const int cells[2][4] = {{2, 4, 5, 8}, {3, 6, 7, 9}};
    for (const auto& c : cells) {
      const int sound = row[c[0]].AsInt();
      const double start = row[c[1]].AsReal(), end = row[c[2]].AsReal(), tempo = row[c[3]].AsReal();
      ASSERT_TRUE(sounds.count(sound)) << "sound " << sound;
      const gamedata::ManifestSound& s = *sounds[sound];
      EXPECT_TRUE(s.IsMusic()) << s.name;
      EXPECT_DOUBLE_EQ(s.loopStart, start) << s.name;
      EXPECT_DOUBLE_EQ(s.loopEnd, end) << s.name;
      EXPECT_DOUBLE_EQ(s.tempo, tempo) << s.name;
      EXPECT_LT(start, end);
      EXPECT_GE(SoundLength(sound), end) << s.name << " ends before its loop does";
    }
  }
}

}  // namespace
}  // namespace kwtest
