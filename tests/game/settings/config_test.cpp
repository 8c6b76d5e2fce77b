// The options: the table on the configuration holder, the two files with their keys,
// hand-edited, missing and damaged values, the override key and the lock marker.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "SettingsWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

double Num(const kts::Value& v) { return v.AsReal(); }

// The keys of each file, by index.
const std::vector<std::string> kNotSynced = {"isFullscreen", "resolutionX", "resolutionY",    "vsync",
                                             "framerate",    "isPs4Controls_v2", "handheldMode"};

class Config : public kwtest::SettingsWorld {
 protected:
  void SetUp() override {
    SettingsWorld::SetUp();
    kts::scr_init_dev_options();
  }
  CInstance* MakeHolder() { return Create("obj_config_manager"); }
  static std::map<std::string, std::string> Synced() { return Section("SaveFile/config.ini", "Config"); }
  static std::map<std::string, std::string> Machine() { return Section("SaveFileNonSynced/config.ini", "Config"); }
};

TEST_F(Config, FirstStartHoldsTheDefaultsAndWritesBothFilesComplete) {
  MakeHolder();
  const double defaults[42] = {0,  50, 50, 50, 50,  100, 100, 0,   1600, 900, 0,   60,  2,   1,
                               1,  0,  1,  5,  5,   11,  6,   3,   5,    1,   100, 100, 100, 0,
                               1,  90, 5,  0,  100, 25,  100, 0,   1,    0,   0,   0,   0,   0};
  ASSERT_EQ(kts::array_length(g::config).AsInt(), 42);
  for (int i = 0; i < 42; ++i) {
    EXPECT_EQ(kts::Value(g::config[i]).Kind(), (uint32_t)VALUE_REAL) << i;
    EXPECT_EQ(Num(g::config[i]), defaults[i]) << i;
  }
  const auto synced = Synced(), machine = Machine();
  EXPECT_EQ(synced.size(), 35u);
  EXPECT_EQ(machine.size(), 7u);
  for (const std::string& key : kNotSynced) {
    EXPECT_EQ(machine.count(key), 1u) << key;
    EXPECT_EQ(synced.count(key), 0u) << key;
  }
  EXPECT_EQ(synced.at("masterVolume"), "50.000000");
  EXPECT_EQ(synced.at("mouseMCAction"), "11.000000");
  EXPECT_EQ(synced.at("configVer"), "0.000000");
  EXPECT_EQ(machine.at("resolutionX"), "1600.000000");
  EXPECT_EQ(machine.at("isFullscreen"), "0.000000");
}

TEST_F(Config, FullScreenDefaultFollowsTheDisplayWidth) {
  struct Case {
    double width;
    const char* stored;  // the machine file's isFullscreen, or null for no file
    double expected;
  };
  const Case cases[] = {{1920, nullptr, 0}, {1900, nullptr, 0}, {1600, nullptr, 1}, {1600, "0", 0}, {1920, "1", 1}};
  for (const Case& c : cases) {
    std::remove(PathOf("SaveFileNonSynced/config.ini").c_str());
    if (c.stored) Store("SaveFileNonSynced/config.ini", std::string("[Config]\nisFullscreen=") + c.stored + "\n");
    kwtest::DisplayWidth() = c.width;
    CInstance* holder = MakeHolder();
    EXPECT_EQ(Num(g::config[7]), c.expected) << c.width << " " << (c.stored ? c.stored : "-");
    Instance_Destroy(holder);
  }
}

// Each stored text of masterVolume, what it loads as, and what the save after loading
// writes back.
TEST_F(Config, HandEditedValuesLoadByTheNumberReader) {
  struct Case {
    const char* stored;
    double loaded;
    const char* written;
  };
  const Case cases[] = {
      {"80", 80, "80.000000"},       {"\"80\"", 80, "80.000000"}, {"abc", 0, "0.000000"},
      {"7.5volts", 7.5, "7.500000"}, {"-3", -3, "-3.000000"},
      {"", 50, "50.000000"},  // an empty value is no value: the default
      {"nan", 0, "0.000000"}, {"-inf", 0, "0.000000"}, {"1e999", 0, "0.000000"},
      {"0.0000004", 0.0000004, "0.000000"},
  };
  for (const Case& c : cases) {
    Store("SaveFile/config.ini", std::string("[Config]\nmasterVolume=") + c.stored + "\n");
    CInstance* holder = MakeHolder();
    EXPECT_DOUBLE_EQ(Num(g::config[1]), c.loaded) << c.stored;
    EXPECT_EQ(Synced()["masterVolume"], c.written) << c.stored;
    Instance_Destroy(holder);
  }
  // Written as 0.000000, a tiny value comes back as 0.
  CInstance* holder = MakeHolder();
  EXPECT_EQ(Num(g::config[1]), 0);
  Instance_Destroy(holder);
}

TEST_F(Config, PartialFilesKeepForeignKeysAndReadEachKeyOnlyFromItsOwnFile) {
  Store("SaveFile/config.ini",
        "[Config]\nmasterVolume=\"80\"\noldVolume=\"3\"\nresolutionX=\"640\"\n[Other]\nkeep=\"yes\"\n");
  Store("SaveFileNonSynced/config.ini", "[Config]\nmusicVolume=\"10\"\nframerate=\"144\"\n");
  MakeHolder();
  EXPECT_EQ(Num(g::config[1]), 80);
  EXPECT_EQ(Num(g::config[2]), 50);   // its key in the other file is ignored
  EXPECT_EQ(Num(g::config[8]), 1600);  // likewise
  EXPECT_EQ(Num(g::config[11]), 144);
  const auto synced = Synced(), machine = Machine();
  EXPECT_EQ(synced.size(), 35u + 2u);
  EXPECT_EQ(synced.at("oldVolume"), "3");
  EXPECT_EQ(synced.at("resolutionX"), "640");
  EXPECT_EQ(Section("SaveFile/config.ini", "Other").at("keep"), "yes");
  EXPECT_EQ(machine.size(), 7u + 1u);
  EXPECT_EQ(machine.at("musicVolume"), "10");
  EXPECT_EQ(machine.at("framerate"), "144.000000");
}

TEST_F(Config, ADamagedFileTakesDefaultsAndTheOtherFileKeepsItsSettings) {
  std::string junk = "\x01\xff[Config\nmasterVolume\n=\"\x00\x02zz";
  junk.push_back('\0');
  junk += "\n\n[[[]]]\nsfxVolume=\"12";
  Store("SaveFile/config.ini", junk);
  Store("SaveFileNonSynced/config.ini", "[Config]\nresolutionX=\"2560\"\nresolutionY=\"1440\"\n");
  MakeHolder();
  EXPECT_TRUE(Unhandled().empty());
  EXPECT_EQ(Num(g::config[8]), 2560);
  EXPECT_EQ(Num(g::config[9]), 1440);
  EXPECT_EQ(Machine().at("resolutionX"), "2560.000000");
  // Whatever the damaged file still holds, every synced option now stands in it.
  const auto synced = Synced();
  for (const char* key : {"masterVolume", "musicVolume", "language", "handheldMode"}) {
    EXPECT_EQ(synced.count(key), std::string(key) == "handheldMode" ? 0u : 1u) << key;
  }
}

TEST_F(Config, TheOverrideKeyLiftsTheLockAndStaysAsItIs) {
  struct Case {
    const char* stored;  // the key's text, or null for no file
    bool lock;
  };
  ASSERT_EQ(Show(g::lunarLockOverridePassword), "Qw7bTn2LxHf9RcVp4K");
  const Case cases[] = {
      {nullptr, true},
      {"0", true},
      {"qw7btn2lxhf9rcvp4k", true},  // letter case counts
      {"Qw7bTn2LxHf9RcVp4K", false},
      {"Qw7bTn2LxHf9RcVp4K ", true},
  };
  for (const Case& c : cases) {
    const std::string label = c.stored ? c.stored : "-";
    std::remove(PathOf("SaveFile/config.ini").c_str());
    if (c.stored) Store("SaveFile/config.ini", std::string("[Config]\nlockOverride=\"") + c.stored + "\"\n");
    g::lunarLock = true;
    ClearCreated();
    CInstance* holder = MakeHolder();
    EXPECT_EQ((bool)g::lunarLock, c.lock) << label;
    // The marker of the lock stands exactly while the lock is on.
    EXPECT_EQ(Created(), c.lock ? std::vector<std::string>{"0 0 227 0"} : std::vector<std::string>{}) << label;
    // Saving never removes or rewrites the key.
    if (c.stored) {
      EXPECT_EQ(Synced().at("lockOverride"), c.stored);
    } else {
      EXPECT_EQ(Synced().count("lockOverride"), 0u);
    }
    Instance_Destroy(holder);
  }
}

TEST_F(Config, DeveloperModeLeavesNoLockMarker) {
  g::lunarLock = false;
  MakeHolder();
  EXPECT_TRUE(Created().empty());
}

TEST_F(Config, WithoutAHolderNothingIsReadOrWritten) {
  g::config = 7;
  kts::scr_config_read_save();
  kts::scr_config_save();
  EXPECT_EQ(Show(g::config), "7");
  EXPECT_FALSE(kwtest::SaveArea::Exists(PathOf("SaveFile/config.ini")));
  EXPECT_FALSE(kwtest::SaveArea::Exists(PathOf("SaveFileNonSynced/config.ini")));
}

TEST_F(Config, SavingWritesWhatMenusChanged) {
  MakeHolder();
  g::config[1] = 33.5;
  g::config[8] = true;
  kts::scr_config_save();
  EXPECT_EQ(Synced().at("masterVolume"), "33.500000");
  EXPECT_EQ(Machine().at("resolutionX"), "1.000000");
}

}  // namespace
