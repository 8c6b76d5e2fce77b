// The settings holders: the key-configuration holder's port set-up before the input
// initialiser, and the holders' tables as their own variables.
#include <gtest/gtest.h>

#include <string>

#include "SettingsWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Holders : public kwtest::SettingsWorld {};

TEST_F(Holders, TheKeyConfigurationHolderSetsThePortsBeforeTheInputInitialiser) {
  Create("obj_input_save");
  // The initialiser stored the settings of the nine local ports, so it ran after the counts.
  EXPECT_EQ(Section("SaveFile/keyconfig.ini", "inputsave").size(), 27u);
  struct Case {
    const char* what;
    kts::Value value;
    const char* expected;
  };
  const Case cases[] = {
      {"slots", g::playerInputControllerSlotsMax, "8"},
      {"local ports", g::playerInputMax, "9"},
      {"all ports", g::networkInputMax, "12"},
      {"inputs", g::playerInputs, "1"},
      {"port kinds", g::playerInputType, "[ 3,3,3,3,3,3,3,3,3,2,2,2 ]"},
      {"plugged in", g::playerInputControllerPluggedIn, "[ 0,0,0,0,0,0,0,0 ]"},
      {"controller players", g::playerInputForController, "[ 0,0,0,0,0,0,0,0 ]"},
      {"keyboard player", g::playerInputForKeyboard, "0"},
      {"control slots", g::playerInputControllerSlot, "[ -1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1 ]"},
      {"buffering", g::inputBuffering, "[ 800,800,800,800,800,800,800,800,800,800,800,800 ]"},
      // The local ports' switches come from the file (on by default), the network ports keep the holder's.
      {"hold", g::inputHoldEnabled, "[ 1,1,1,1,1,1,1,1,1,0,0,0 ]"},
      {"rumble", g::inputRumbleEnabled, "[ 1,1,1,1,1,1,1,1,1,1,1,1 ]"},
      {"mouse", g::mouseLC, "0"},
      {"mouse", g::mouseRR, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.value), c.expected) << c.what;
}

TEST_F(Holders, TablesAreTheHoldersOwn) {
  Create("obj_input_save");
  CInstance* save = Create("obj_save_manager");
  kts::scr_init_dev_options();
  CInstance* config = Create("obj_config_manager");
  const kts::Value s((double)save->id), c((double)config->id);
  EXPECT_EQ(Show(kts::charTrinketKey.of(s)[8]), "charTrinket2_8");
  EXPECT_EQ(Show(kts::storyFlagKey.of(s)[16]), "total");
  EXPECT_EQ(Show(kts::storyFlagNoSave.of(s)), "[ 0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1 ]");
  EXPECT_EQ(Show(kts::saveInfoKey.of(s)[67]), "total");
  EXPECT_EQ(Show(kts::saveInfoKey.of(s)[42]), "mapVisitPinnacleL");
  EXPECT_EQ(Show(kts::saveInfoKey.of(s)[43]), "mapWinNestC");
  EXPECT_EQ(Show(kts::configSaveKey.of(c)[41]), "handheldMode");
  EXPECT_EQ(Show(kts::configCloudSynced.of(c)[37]), "0");
  EXPECT_EQ(Show(kts::configDefaultValue.of(c)[7]), "0");
}

}  // namespace
