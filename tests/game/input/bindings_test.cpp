// The action table and the key-configuration file: defaults on a first start, a partial or
// damaged file, restoring a slot, and the lookups from a port to its bound key or button.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/input/input.h"
#include "game/settings/SettingsWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

constexpr const char* kFile = "SaveFile/keyconfig.ini";
const char* const kKeyboard = "[ -1,38,40,37,39,160,32,90,88,67,86,-1,90,13,88,27,82,69,27,70 ]";
const char* const kController =
    "[ -1,32781,32782,32783,32784,32773,32774,32771,32769,32770,32772,-1,32769,-1,32770,-1,32775,32776,32778,"
    "32777 ]";

class Bindings : public kwtest::SettingsWorld {
 protected:
  size_t KeysInFile() {
    size_t n = Section(kFile, "inputsave").size();
    for (const char* s : {"cont0", "cont1", "cont2", "cont3", "cont4", "cont5", "cont6", "cont7", "keyboard"}) {
      n += Section(kFile, s).size();
    }
    return n;
  }
};

TEST_F(Bindings, AFirstStartTakesTheDefaultsAndWritesTheWholeFile) {
  Create("obj_input_save");
  EXPECT_EQ(Show(g::playerInputKeybind[8]), kKeyboard);
  for (int slot = 0; slot < 8; ++slot) EXPECT_EQ(Show(g::playerInputKeybind[slot]), kController) << slot;
  EXPECT_EQ(KeysInFile(), 207u);
  EXPECT_EQ(Section(kFile, "keyboard").at("up"), "38.000000");
  EXPECT_EQ(Section(kFile, "cont0").at("none"), "-1.000000");
  const auto settings = Section(kFile, "inputsave");
  EXPECT_EQ(settings.at("inpbuffer_keyboard"), "800.000000");
  EXPECT_EQ(settings.at("holdenabled_v2_cont3"), "1.000000");
  EXPECT_EQ(settings.at("rumbleenabled_cont0"), "1.000000");
}

TEST_F(Bindings, AFileKeepsWhatItHoldsAndTheRestTakesDefaults) {
  Store(kFile,
        "[keyboard]\nup=\"87\"\nzzz=\"5\"\n[inputsave]\nholdenabled_cont2=\"0\"\nholdenabled_v2_cont1=\"0\"\n"
        "inpbuffer_cont4=\"250\"\n");
  Create("obj_input_save");
  EXPECT_EQ(Show(g::playerInputKeybind[8][1]), "87");
  EXPECT_EQ(Show(g::playerInputKeybind[8][2]), "40");
  EXPECT_EQ(Show(g::playerInputKeybind[3]), kController);
  // Only the current name of the hold switch is read.
  EXPECT_EQ(Show(g::inputHoldEnabled), "[ 1,0,1,1,1,1,1,1,1,0,0,0 ]");
  EXPECT_EQ(Show(g::inputBuffering[4]), "250");
  EXPECT_EQ(Section(kFile, "keyboard").at("zzz"), "5");
  EXPECT_EQ(KeysInFile(), 207u + 2u);
}

TEST_F(Bindings, CodesThatAreNoKeyOfTheirKindFallBackToTheDefault) {
  struct Case {
    const char* section;
    const char* key;
    const char* text;
    int slot, action;
    const char* expected;
  };
  const Case cases[] = {
      {"keyboard", "left", "65", 8, 3, "65"},     {"keyboard", "down", "999", 8, 2, "40"},
      {"keyboard", "right", "abc", 8, 4, "39"},   {"keyboard", "focus", "16.5", 8, 5, "160"},
      {"keyboard", "a0", "-1", 8, 7, "-1"},       {"keyboard", "a1", "32769", 8, 8, "88"},
      {"cont2", "a2", "32772", 2, 9, "32772"},    {"cont2", "confirm", "90", 2, 12, "32769"},
      {"cont5", "chat", "32785", 5, 19, "32777"}, {"cont5", "pause", "-7", 5, 18, "32778"},
  };
  std::map<std::string, std::string> sections;
  for (const Case& c : cases) sections[c.section] += std::string(c.key) + "=\"" + c.text + "\"\n";
  std::string file;
  for (const auto& [name, keys] : sections) file += "[" + name + "]\n" + keys;
  Store(kFile, file);
  Create("obj_input_save");
  for (const Case& c : cases) {
    EXPECT_EQ(Show(g::playerInputKeybind[c.slot][c.action]), c.expected) << c.section << "." << c.key;
  }
  EXPECT_EQ(Section(kFile, "keyboard").at("down"), "40.000000");
}

TEST_F(Bindings, RestoringASlotTouchesThatRowOnly) {
  Create("obj_input_save");
  for (int slot = 0; slot < 9; ++slot) {
    for (int a = 0; a < 20; ++a) g::playerInputKeybind[slot][a] = 1;
  }
  kts::with(kts::obj_input_save, [] { kts::scr_input_restore_defaults(8); });
  EXPECT_EQ(Show(g::playerInputKeybind[8]), kKeyboard);
  EXPECT_EQ(Show(g::playerInputKeybind[3][0]), "1");
  kts::with(kts::obj_input_save, [] { kts::scr_input_restore_defaults(3); });
  EXPECT_EQ(Show(g::playerInputKeybind[3]), kController);
  EXPECT_EQ(Show(g::playerInputKeybind[2][13]), "1");
}

TEST_F(Bindings, LookupsAnswerForThePortsDeviceOnly) {
  Create("obj_input_save");
  g::playerInputForKeyboard = 1;
  g::playerInputControllerSlot[1] = -1;
  g::playerInputControllerSlot[4] = 2;
  g::playerInputKeybind[2][12] = 32771;
  struct Case {
    const char* what;
    kts::Value got;
    const char* expected;
  };
  const Case cases[] = {
      {"keyboard port's key", kts::scr_input_get_vkey(1, 12), "90"},
      {"controller port's key", kts::scr_input_get_vkey(4, 12), "-1"},
      {"other port's key", kts::scr_input_get_vkey(0, 12), "-1"},
      {"keyboard port's button", kts::scr_input_get_ckey(1, 12), "-1"},
      {"controller port's button", kts::scr_input_get_ckey(4, 12), "32771"},
      {"unbound button", kts::scr_input_get_ckey(4, 13), "-1"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.got), c.expected) << c.what;
}

}  // namespace
