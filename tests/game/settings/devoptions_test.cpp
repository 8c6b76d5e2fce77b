// The developer options: the shipped values, the gates, the KW_DEV_OPTIONS test switch
// and the setting of the override code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "SettingsWorld.h"
#include "game/kts/TestSwitches.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class DevOptions : public kwtest::SettingsWorld {
 protected:
  void TearDown() override {
    ::unsetenv("KW_DEV_OPTIONS");
    ::unsetenv("KW_LUNAR_OVERRIDE_CODE");
    SettingsWorld::TearDown();
  }
  // The options that end on or off, as "name=0/1" texts, in one line.
  static std::string Switches() {
    std::string out;
    const std::pair<const char*, const kts::GlobalVar*> names[] = {
        {"devMode", &g::devMode},       {"testRun", &g::testRun},         {"multiStart", &g::multiStart},
        {"lagTest", &g::lagTest},       {"lagTestNoSignal", &g::lagTestNoSignal}, {"debugLog", &g::debugLog},
        {"devMoveWindowUp", &g::devMoveWindowUp}, {"trailerMode", &g::trailerMode}, {"gifMode", &g::gifMode},
        {"testLoot", &g::testLoot},     {"testStore", &g::testStore},     {"testQuestBattle", &g::testQuestBattle},
        {"testScreenshotItems", &g::testScreenshotItems}, {"showfloorSkipStart", &g::showfloorSkipStart},
        {"lunarLock", &g::lunarLock},   {"showHud", &g::showHud},         {"showDebugMessages", &g::showDebugMessages},
        {"devAcceptSpCommand", &g::devAcceptSpCommand},
    };
    for (const auto& [name, var] : names) out += std::string(out.empty() ? "" : " ") + name + "=" + (*var ? "1" : "0");
    return out;
  }
};

TEST_F(DevOptions, ShippedValues) {
  kts::scr_init_dev_options();
  EXPECT_EQ(Switches(),
            "devMode=0 testRun=0 multiStart=0 lagTest=0 lagTestNoSignal=0 debugLog=0 devMoveWindowUp=0 trailerMode=0 "
            "gifMode=0 testLoot=0 testStore=0 testQuestBattle=0 testScreenshotItems=0 showfloorSkipStart=0 "
            "lunarLock=1 showHud=1 showDebugMessages=1 devAcceptSpCommand=1");
  EXPECT_EQ(Show(g::testRunString), "TEST RUN - enc_frog_seamstress1");
  EXPECT_EQ(Show(g::debugDialogPage), "12");
  EXPECT_EQ(Show(g::testStartingGold), "35");
  EXPECT_EQ(Show(g::showfloorForceDifficulty), "-1");
  EXPECT_EQ(Show(g::showfloorEnemyHpMult), "0.85");
  EXPECT_EQ(Show(g::testLootKey), "it_ruby_circlet");
  EXPECT_EQ(kts::array_length(g::testItem).AsInt(), 0);
  EXPECT_EQ(kts::array_length(g::testItemLv).AsInt(), 0);
  EXPECT_EQ(Show(g::testItemNum), "0");
  EXPECT_TRUE(kwtest::Builtin("ds_exists", {g::lagTestUdpList, 2}).Truth());
  EXPECT_TRUE(kwtest::Builtin("ds_exists", {g::lagTestTcpList, 2}).Truth());
  EXPECT_NE(Show(g::lagTestUdpList), Show(g::lagTestTcpList));
  EXPECT_GT(kts::Value(g::lunarLockOverrideSpNumber).AsReal(), 0);
}

// Each KW_DEV_OPTIONS text, with the switches it leaves. The values a test names are
// set after the game's own and before what derives from them.
TEST_F(DevOptions, TheTestSwitchSetsOptionsBeforeTheGates) {
  struct Case {
    const char* text;
    const char* switches;
  };
  const Case cases[] = {
      {"devMode=1",
       "devMode=1 testRun=0 multiStart=0 lagTest=0 lagTestNoSignal=0 debugLog=1 devMoveWindowUp=1 trailerMode=0 "
       "gifMode=0 testLoot=0 testStore=0 testQuestBattle=0 testScreenshotItems=0 showfloorSkipStart=0 lunarLock=0 "
       "showHud=1 showDebugMessages=1 devAcceptSpCommand=1"},
      {"devMode=true multiStart=1 lagTestNoSignal=1 testRun=1 showfloorSkipStart=1",
       "devMode=1 testRun=1 multiStart=1 lagTest=1 lagTestNoSignal=1 debugLog=1 devMoveWindowUp=1 trailerMode=0 "
       "gifMode=0 testLoot=0 testStore=0 testQuestBattle=0 testScreenshotItems=0 showfloorSkipStart=0 lunarLock=0 "
       "showHud=1 showDebugMessages=1 devAcceptSpCommand=1"},
      // Without developer mode the gated switches stay off.
      {"testRun=1 testLoot=1 multiStart=1 gifMode=1 showHud=0",
       "devMode=0 testRun=0 multiStart=0 lagTest=0 lagTestNoSignal=0 debugLog=0 devMoveWindowUp=0 trailerMode=0 "
       "gifMode=0 testLoot=0 testStore=0 testQuestBattle=0 testScreenshotItems=0 showfloorSkipStart=0 lunarLock=1 "
       "showHud=0 showDebugMessages=1 devAcceptSpCommand=1"},
  };
  for (const Case& c : cases) {
    ::setenv("KW_DEV_OPTIONS", c.text, 1);
    kts::scr_init_dev_options();
    EXPECT_EQ(Switches(), c.switches) << c.text;
  }
}

TEST_F(DevOptions, TheTestSwitchTakesNumbersFlagsAndTexts) {
  Console().clear();
  ::setenv("KW_DEV_OPTIONS",
           "  testEncounter=enc_bird_archon1\ttestQuestline=3 showfloorEnemyHpMult=0.5e0 testStage=6x "
           "testLootKey= nothing=1 devMode config=5 =1 testEncNumber=nan",
           1);
  g::config = 9;
  kts::scr_init_dev_options();
  EXPECT_EQ(Show(g::testEncounter), "enc_bird_archon1");
  EXPECT_EQ(Show(g::testRunString), "TEST RUN - enc_bird_archon1");
  EXPECT_EQ(Show(g::testQuestline), "3");
  EXPECT_EQ(Show(g::debugDialogPage), "3");
  EXPECT_EQ(Show(g::showfloorEnemyHpMult), "0.50");
  EXPECT_EQ(kts::Value(g::testStage).Kind(), (uint32_t)VALUE_STRING);  // not a number whole: text
  EXPECT_EQ(Show(g::testStage), "6x");
  EXPECT_EQ(Show(g::testLootKey), "");
  EXPECT_EQ(Show(g::testEncNumber), "nan");
  // Words that set nothing are reported; globals that are not developer options stay.
  EXPECT_EQ(Show(g::config), "9");
  EXPECT_FALSE((bool)g::devMode);
  std::string log;
  for (const std::string& line : Console()) log += line;
  for (const char* word : {"\"nothing=1\"", "\"devMode\"", "\"config=5\"", "\"=1\""}) {
    EXPECT_NE(log.find(word), std::string::npos) << word << " in " << log;
  }
}

TEST_F(DevOptions, TheOverrideCodeIsASettingWithTheGamesOwnDefault) {
  kts::scr_init_dev_options();
  EXPECT_EQ(Show(g::lunarLockOverridePassword), "Qw7bTn2LxHf9RcVp4K");
  ::setenv("KW_LUNAR_OVERRIDE_CODE", "our-own-code", 1);
  kts::scr_init_dev_options();
  EXPECT_EQ(Show(g::lunarLockOverridePassword), "our-own-code");
  // The configuration file's override key is compared with the code in force.
  Store("SaveFile/config.ini", "[Config]\nlockOverride=\"our-own-code\"\n");
  Create("obj_config_manager");
  EXPECT_FALSE((bool)g::lunarLock);
}

}  // namespace
