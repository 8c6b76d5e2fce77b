// The settings in the built game: the start-up room's holders write both option files
// and the save file from an empty save area, read what a player stored, stay for the
// whole game, and the KW_DEV_OPTIONS test switch reaches the developer options.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/IO/LoadSave.h"
#include "GameBoot.h"
#include "fixtures/SaveArea.h"
#include "game/settings/settings.h"

namespace kwtest {
namespace {

class SettingsBootTest : public GameBoot {
 protected:
  void TearDown() override {
    ::unsetenv("KW_DEV_OPTIONS");
    GameBoot::TearDown();
  }
  static std::string PathOf(const char* name) {
    char path[2048];
    LoadSave_SaveAreaPath(path, sizeof path, name);
    return path;
  }
  static std::string Saved(const char* name) { return SaveArea::Read(PathOf(name)); }
  // How many lines of a file hold a key.
  static int Keys(const char* name) {
    const std::string text = Saved(name);
    int n = 0;
    for (size_t at = text.find("=\""); at != std::string::npos; at = text.find("=\"", at + 1)) ++n;
    return n;
  }
  static int Instances(int object) {
    int index = -1;
    EXPECT_TRUE(Function_ResolveName("instance_number", &index));
    RValue arg, result;
    RValue_InitReal(&arg, object);
    RValue_InitUndefined(&result);
    RValue* args[] = {&arg};
    Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
    const int n = (int)RValue_AsReal(&result);
    RValue_Clear(&result);
    return n;
  }
};

TEST_F(SettingsBootTest, AnEmptySaveAreaGetsCompleteFilesAndTheHoldersStay) {
  ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 100), 0);
  EXPECT_EQ(Keys("SaveFile/config.ini"), 35);
  EXPECT_EQ(Keys("SaveFileNonSynced/config.ini"), 7);
  EXPECT_NE(Saved("SaveFile/config.ini").find("masterVolume=\"50.000000\""), std::string::npos);
  // 36 character keys, 14 story flags, 67 counters and the story key text.
  EXPECT_EQ(Keys("SaveFile/savedata.ini"), 36 + 14 + 67 + 1);
  for (int object : {kts::obj_input_save, kts::obj_save_manager, kts::obj_config_manager}) {
    EXPECT_EQ(Instances(object), 1) << object;
  }
  EXPECT_TRUE((bool)kts::global::lunarLock);
  EXPECT_FALSE((bool)kts::global::devMode);
  EXPECT_EQ(kts::Value(kts::global::playerInputMax).AsReal(), 9);
}

TEST_F(SettingsBootTest, StoredSettingsAreReadAndKept) {
  SaveArea::Write(PathOf("SaveFile/config.ini"),
                  "[Config]\nmasterVolume=\"80\"\nlegacyKey=\"on\"\nlockOverride=\"Qw7bTn2LxHf9RcVp4K\"\n");
  SaveArea::Write(PathOf("SaveFile/savedata.ini"), "[SaveInfo]\ndifficulty_v2=\"2\"\n[StorySaveKey]\nStorySaveKey=\"met:3;\"\n");
  ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 100), 0);
  EXPECT_EQ(kts::Value(kts::global::config[1]).AsReal(), 80);
  EXPECT_EQ(kts::Value(kts::global::saveInfo[4]).AsReal(), 2);
  // The options are read after the developer options are set: the stored override holds.
  EXPECT_FALSE((bool)kts::global::lunarLock);
  const std::string options = Saved("SaveFile/config.ini"), save = Saved("SaveFile/savedata.ini");
  EXPECT_NE(options.find("masterVolume=\"80.000000\""), std::string::npos) << options;
  EXPECT_NE(options.find("legacyKey=\"on\""), std::string::npos) << options;
  EXPECT_NE(save.find("difficulty_v2=\"2.000000\""), std::string::npos) << save;
  EXPECT_NE(save.find("StorySaveKey=\"met:3;\""), std::string::npos) << save;
  // The files are written whole under a temporary name and moved over the old ones: only
  // settings files are left in the folder.
  const auto folder = std::filesystem::path(PathOf("SaveFile/config.ini")).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    EXPECT_EQ(e.path().extension().string(), ".ini") << e.path();
  }
}

TEST_F(SettingsBootTest, TheDevOptionsSwitchSetsDeveloperOptions) {
  ::setenv("KW_DEV_OPTIONS", "devMode=1 testEncounter=enc_mouse_paladin1", 1);
  ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 100), 0);
  EXPECT_TRUE((bool)kts::global::devMode);
  EXPECT_FALSE((bool)kts::global::lunarLock);
  EXPECT_TRUE((bool)kts::global::debugLog);
  EXPECT_EQ(std::string(kts::Value(kts::global::testRunString).Text()), "TEST RUN - enc_mouse_paladin1");
}

}  // namespace
}  // namespace kwtest
