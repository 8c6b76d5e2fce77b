// The save file: its first writing, the reading rules, the story key text, the pending
// lists, the counters and a player's character choice.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "SettingsWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Builtin;
using kwtest::Show;
using kwtest::StandIn;

const char* const kSave = "SaveFile/savedata.ini";

class Save : public kwtest::SettingsWorld {
 protected:
  double difficulty = 1;
  bool creditsRun = false;
  std::set<int> remotePlayers;

  void SetUp() override {
    SettingsWorld::SetUp();
    StandIn("scr_difficulty", [this](const kts::Args&) { return kts::Value(difficulty); });
    StandIn("scr_stagefirst_credits", [this](const kts::Args&) { return kts::Value(creditsRun); });
    StandIn("scr_client_plbin_check",
            [this](const kts::Args& a) { return kts::Value(remotePlayers.count(a[1].AsInt()) == 0); });
    Create("obj_input_save");
  }
  void MakeHolder() { Create("obj_save_manager"); }
  static std::map<std::string, std::string> In(const char* section) { return Section(kSave, section); }
  // The class wins as the data loader reads them, once the class table exists.
  static void ReadWins() {
    kts::with(kts::obj_save_manager, [] {
      kts::ini_open(kSave);
      kts::scr_save_read_characterwin();
      kts::ini_close();
    });
  }
};

TEST_F(Save, FirstStartWritesTheWholeFile) {
  MakeHolder();
  const auto names = In("CharName"), colors = In("CharColor"), classes = In("CharIndex"), trinkets = In("CharTrinket");
  ASSERT_EQ(names.size(), 9u);
  for (int n = 0; n < 9; ++n) {
    const std::string s = std::to_string(n);
    EXPECT_EQ(names.at("charName_" + s), "");
    EXPECT_EQ(colors.at("charColor_" + s), "0.000000");
    EXPECT_EQ(classes.at("charIndex_" + s), "0.000000");
    EXPECT_EQ(trinkets.at("charTrinket2_" + s), "0.000000");
  }
  EXPECT_EQ(colors.size() + classes.size() + trinkets.size(), 27u);
  const auto flags = In("StoryFlag");
  EXPECT_EQ(flags.size(), 14u);
  EXPECT_EQ(flags.at("shopkeeperFlagPostclear"), "0.000000");
  EXPECT_EQ(flags.at("otherFlag_v2"), "0.000000");
  EXPECT_EQ(flags.count("battleEndFlag") + flags.count("creditsFlag") + flags.count("total"), 0u);
  const auto info = In("SaveInfo");
  EXPECT_EQ(info.size(), 67u);
  int ones = 0;
  for (const auto& [key, value] : info) {
    if (value == "1.000000") ++ones;
    else EXPECT_EQ(value, "0.000000") << key;
  }
  EXPECT_EQ(ones, 4);
  for (const char* key : {"tutIntroCutscene", "tutIntroDialog", "difficulty_v2", "shopCountSinceDialog"}) {
    EXPECT_EQ(info.at(key), "1.000000") << key;
  }
  EXPECT_EQ(info.count("mapVisitOutskirtsC") + info.count("mapVisitPinnacleL") + info.count("mapWinNestC") +
                info.count("mapWinPinnacleL"),
            4u);
  EXPECT_EQ(In("StorySaveKey").at("StorySaveKey"), "");
  EXPECT_TRUE(In("ItemDiscovery").empty() && In("AllyWin").empty() && In("AllyWinTime").empty());
  EXPECT_EQ(Show(g::stageFirst), "0");
  EXPECT_EQ(Show(g::saveInfo[4]), "1");
  EXPECT_EQ(kts::array_length(g::saveInfo).AsInt(), 67);
  EXPECT_EQ(kts::array_length(g::storyFlag).AsInt(), 16);
}

TEST_F(Save, ReadingRules) {
  Store(kSave,
        "[SaveInfo]\nrunCountLocal=\"-3\"\nrunCountOnline=\"abc\"\nshopCountLocal_v3=\"7.5xyz\"\ndifficulty=\"3\"\n"
        "stgFirst=\"4\"\nmapWinNestL=\"1e999\"\n"
        "[StoryFlag]\nbattleEndFlag=\"5\"\nbirdFlag_v2=\"2\"\nwolfFlag_v2=\"-1\"\n"
        "[CharColor]\ncharColor_2=\"-2\"\n[CharName]\ncharName_1=\"Ann 2\"\n[CharIndex]\ncharIndex_3=\"12\"\n"
        "[Unknown]\nold=\"1\"\n");
  MakeHolder();
  struct Case {
    const char* what;
    kts::Value value;
    const char* expected;
  };
  const Case cases[] = {
      {"a negative count", g::saveInfo[6], "0"},
      {"no leading number", g::saveInfo[7], "0"},
      {"a leading number", g::saveInfo[9], "7.50"},
      {"only an older difficulty key", g::saveInfo[4], "1"},
      {"a number too large", g::saveInfo[46], "0"},
      {"the first stage", g::stageFirst, "4"},
      {"a flag never saved", g::storyFlag[14], "0"},
      {"a saved flag", g::storyFlag[7], "2"},
      {"a negative flag", g::storyFlag[8], "0"},
      {"a negative colour", g::saveCharColor[2], "0"},
      {"a name", g::saveCharName[1], "Ann 2"},
      {"a class past the table", g::saveCharIndex[3], "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(c.value), c.expected) << c.what;
  // Keys under other names stay as they were; the file now holds every current key.
  EXPECT_EQ(In("SaveInfo").at("difficulty"), "3");
  EXPECT_EQ(In("SaveInfo").at("runCountLocal"), "0.000000");
  EXPECT_EQ(In("StoryFlag").at("battleEndFlag"), "5");
  EXPECT_EQ(In("Unknown").at("old"), "1");
  EXPECT_EQ(In("SaveInfo").size(), 68u);
}

TEST_F(Save, ADamagedFileReadsAsDefaultsAndLeavesTheOptionFilesAlone) {
  std::string junk = "[SaveInfo\n\x7f\xfe difficulty_v2=\"3";
  junk.push_back('\0');
  junk += "\"\n[CharName]\ncharName_0=\"\x01\x02\"\"\"\n==\n[";
  Store(kSave, junk);
  const std::string options = "[Config]\nmasterVolume=\"12.000000\"\n";
  Store("SaveFile/config.ini", options);
  MakeHolder();
  EXPECT_TRUE(Unhandled().empty());
  EXPECT_EQ(Show(g::saveInfo[4]), "1");
  EXPECT_EQ(In("SaveInfo").size(), 67u);
  EXPECT_EQ(In("CharName").size(), 9u);
  EXPECT_EQ(Saved("SaveFile/config.ini"), options);
}

// Each stored story key text, what the map holds after the read, and the text the save
// after it writes.
TEST_F(Save, StoryKeyText) {
  struct Case {
    const char* stored;
    std::vector<std::pair<const char*, const char*>> map;
    const char* written;  // null: more than one key, in the map's order
  };
  const Case cases[] = {
      {"", {}, ""},
      {"a:1;", {{"a", "1"}}, "a:1;"},
      {"a:0.333;", {{"a", "0.33"}}, "a:0.33;"},
      {";;a:1;;", {{"a", "1"}}, "a:1;"},
      {"a:1:2;", {{"a", "1"}}, "a:1;"},
      {"a:1;a:4;", {{"a", "4"}}, "a:4;"},
      // Damaged pieces are left out: no value, a value that is not a number.
      {"b;a:7;c:x;d:;e:2", {{"a", "7"}, {"e", "2"}}, nullptr},
      {";;;", {}, ""},
  };
  for (const Case& c : cases) {
    Store(kSave, std::string("[StorySaveKey]\nStorySaveKey=\"") + c.stored + "\"\n");
    MakeHolder();
    EXPECT_EQ(Builtin("ds_map_size", {g::storySaveKey}).AsInt(), (int)c.map.size()) << c.stored;
    for (const auto& [key, value] : c.map) {
      kts::Value v = Builtin("ds_map_find_value", {g::storySaveKey, key});
      EXPECT_EQ(v.Kind(), (uint32_t)VALUE_REAL) << c.stored;
      EXPECT_EQ(Show(v), value) << c.stored << " " << key;
    }
    const std::string written = In("StorySaveKey").at("StorySaveKey");
    if (c.written) {
      EXPECT_EQ(written, c.written) << c.stored;
    } else {
      EXPECT_TRUE(written == "a:7;e:2;" || written == "e:2;a:7;") << written;
    }
    kts::with(kts::obj_save_manager, [&] { Instance_Destroy(g_Call.self); });
  }
}

TEST_F(Save, MapTextWithoutNumbers) {
  kts::Value map = Builtin("ds_map_create");
  kts::scr_dsmap_decode(map, "a:1:2;b:;c:x;d", false);
  EXPECT_EQ(Builtin("ds_map_size", {map}).AsInt(), 3);
  EXPECT_EQ(Show(Builtin("ds_map_find_value", {map, "a"})), "1");
  EXPECT_EQ(Builtin("ds_map_find_value", {map, "a"}).Kind(), (uint32_t)VALUE_STRING);
  EXPECT_EQ(Show(Builtin("ds_map_find_value", {map, "b"})), "");
  EXPECT_EQ(Show(Builtin("ds_map_find_value", {map, "c"})), "x");
  kts::Value empty = Builtin("ds_map_create");
  EXPECT_EQ(Show(kts::scr_dsmap_encode(empty)), "");
}

// Story key texts of every shape (the file is a player's to edit): decoding never stops
// the game, keeps only numbers, and what it keeps is written and read back the same.
TEST_F(Save, AnyStoryKeyTextDecodesToNumbersThatRoundTrip) {
  const char alphabet[] = {'a', 'b', ':', ';', '1', '.', '5', '-', 'e', ' ', 'x', '\xc3', '\xa9'};
  uint32_t seed = 12345;
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  kts::Value map = Builtin("ds_map_create"), again = Builtin("ds_map_create");
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int length = (int)(next() % 24);
    for (int i = 0; i < length; ++i) text += alphabet[next() % sizeof alphabet];
    ASSERT_EQ(kwtest::Raised([&] { kts::scr_dsmap_decode(map, text.c_str(), true); }), "") << text;
    const int n = Builtin("ds_map_size", {map}).AsInt();
    for (kts::Value key = Builtin("ds_map_find_first", {map}); !key.IsUndefined();
         key = Builtin("ds_map_find_next", {map, key})) {
      ASSERT_EQ(Builtin("ds_map_find_value", {map, key}).Kind(), (uint32_t)VALUE_REAL) << text;
    }
    const kts::Value encoded = kts::scr_dsmap_encode(map);
    kts::scr_dsmap_decode(again, encoded, true);
    ASSERT_EQ(Builtin("ds_map_size", {again}).AsInt(), n) << text << " -> " << Show(encoded);
    ASSERT_EQ(Show(kts::scr_dsmap_encode(again)), Show(encoded)) << text;
  }
}

TEST_F(Save, PendingDiscoveriesAndWinsAreWrittenOnceListedAndThenCleared) {
  MakeHolder();
  g::itemData[0][0][0] = "nothing_item";
  g::itemData[0][0][16] = 0;
  g::itemData[1][0][0] = "it_a";
  g::itemData[1][0][16] = 3;
  g::itemData[2][0][0] = "it_b";
  g::itemData[2][0][16] = 5;
  g::allyData[0][0] = "al_wizard_zazeza";
  g::allyData[1][0] = "al_heavyblade";
  ReadWins();
  // The item's mark changed twice.
  g::discoveryRefreshArray[0] = 1;
  g::discoveryRefreshArray[1] = 1;
  g::discoveryRefreshNum = 2;
  // Two local players of the same class win a run on hard.
  difficulty = 2;
  g::playerNum[0] = 2;
  g::playerCharId[0][0] = 1;
  g::playerCharId[0][1] = 1;
  g::clientOwnId = 0;
  g::adventureTotalTime = 754000;
  kts::scr_save_increment_charwin();
  EXPECT_EQ(Show(g::allyWin[1][1][2]), "2");
  EXPECT_EQ(Show(g::allyWinTime[1][1][2]), "754000");
  EXPECT_EQ(Show(g::allyWinRefreshNum), "2");
  EXPECT_EQ(Show(g::allyWinRefreshArray), "[ 1,1 ]");
  kts::scr_save_save();
  EXPECT_EQ(Show(g::discoveryRefreshNum), "0");
  EXPECT_EQ(Show(g::allyWinRefreshNum), "0");
  EXPECT_EQ(In("ItemDiscovery"), (std::map<std::string, std::string>{{"it_a", "3.000000"}}));
  const auto wins = In("AllyWin"), times = In("AllyWinTime");
  EXPECT_EQ(wins.size(), 8u);
  EXPECT_EQ(times.size(), 8u);
  EXPECT_EQ(wins.at("al_heavyblade_1_2"), "2.000000");
  EXPECT_EQ(wins.at("al_heavyblade_0_0"), "0.000000");
  EXPECT_EQ(times.at("al_heavyblade_1_2"), "754000.000000");
  // Nothing pending: nothing more is written, and the written keys keep their text.
  g::itemData[1][0][16] = 9;
  kts::scr_save_save();
  EXPECT_EQ(In("ItemDiscovery").at("it_a"), "3.000000");
}

TEST_F(Save, BestRunTimesAndWhoseWinsCount) {
  MakeHolder();
  g::allyData[0][0] = "al_wizard_zazeza";
  ReadWins();
  g::playerNum[0] = 1;
  g::playerCharId[0][0] = 0;
  g::clientOwnId = 0;
  const std::pair<double, const char*> runs[] = {{754000, "754000"}, {900000, "754000"}, {600000, "600000"}};
  for (const auto& [time, best] : runs) {
    g::adventureTotalTime = time;
    kts::scr_save_increment_charwin();
    EXPECT_EQ(Show(g::allyWinTime[0][0][1]), best) << time;
  }
  EXPECT_EQ(Show(g::allyWin[0][0][1]), "3");
  kts::scr_save_save();
  EXPECT_EQ(In("AllyWin").at("al_wizard_zazeza_0_1"), "3.000000");
  EXPECT_EQ(In("AllyWinTime").at("al_wizard_zazeza_0_1"), "600000.000000");
  // A player of another machine counts nothing here.
  remotePlayers = {0};
  kts::scr_save_increment_charwin();
  EXPECT_EQ(Show(g::allyWin[0][0][1]), "3");
  EXPECT_EQ(Show(g::allyWinRefreshNum), "0");
}

TEST_F(Save, StageCounters) {
  MakeHolder();
  struct Case {
    bool win;
    double stage, difficulty;
    bool credits;
    int entry;  // the entry that counts, -1 for none
  };
  const Case cases[] = {
      {false, 1, 3, false, 14}, {false, 1, 0, false, 11}, {false, 7, 1, false, 36}, {false, 8, 3, false, 42},
      {false, 0, 1, false, -1}, {false, 9, 0, false, -1}, {false, 4, 2, true, -1},
      {true, 2, 0, false, 43},  {true, 6, 2, false, 61},  {true, 8, 3, false, 66},  {true, 1, 3, false, -1},
      {true, 7, 0, false, -1},  {true, 9, 3, false, -1},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 67; ++i) g::saveInfo[i] = 0;
    g::stageCurrent = c.stage;
    difficulty = c.difficulty;
    creditsRun = c.credits;
    c.win ? kts::scr_save_increment_stagewin() : kts::scr_save_increment_stagevisit();
    std::vector<int> counted;
    for (int i = 0; i < 67; ++i) {
      if (kts::Value(g::saveInfo[i]).AsReal() != 0) counted.push_back(i);
    }
    EXPECT_EQ(counted, c.entry < 0 ? std::vector<int>{} : std::vector<int>{c.entry})
        << (c.win ? "win " : "visit ") << c.stage << " " << c.difficulty;
  }
  // The counters change memory only.
  EXPECT_EQ(In("SaveInfo").at("mapVisitOutskirtsL"), "0.000000");
}

TEST_F(Save, ACharacterChoiceIsKeptUnderThePortsControlSlot) {
  MakeHolder();
  g::inputI2P[0] = 1;
  g::inputI2P[1] = -1;
  g::inputI2P[2] = 0;
  g::playerInputControllerSlot[0] = 8;
  g::playerInputControllerSlot[2] = 3;
  g::playerName[0][1] = "Bea";
  g::playerPaletteId[1] = -1;
  g::playerCharId[0][1] = 4;
  g::playerTrinket[1] = -2;
  g::playerInputType[0] = 0;
  g::playerInputType[1] = 1;
  g::playerInputType[2] = 2;
  kts::scr_save_charinfo(1);  // no player on the port
  kts::scr_save_charinfo(2);  // a network player's
  EXPECT_EQ(In("CharName").at("charName_3"), "");
  EXPECT_EQ(Show(g::saveCharName[3]), "");
  kts::scr_save_charinfo(0);
  EXPECT_EQ(Show(g::saveCharName[8]), "Bea");
  EXPECT_EQ(In("CharName").at("charName_8"), "Bea");
  EXPECT_EQ(In("CharColor").at("charColor_8"), "0.000000");
  EXPECT_EQ(In("CharIndex").at("charIndex_8"), "4.000000");
  EXPECT_EQ(In("CharTrinket").at("charTrinket2_8"), "0.000000");
}

TEST_F(Save, DiscoveriesAndWinsAreReadOnceTheTablesExist) {
  Store(kSave,
        "[ItemDiscovery]\nit_a=\"6\"\nit_gone=\"1\"\n[AllyWin]\nal_wizard_zazeza_1_3=\"4\"\n"
        "[AllyWinTime]\nal_wizard_zazeza_1_3=\"-5\"\n");
  MakeHolder();
  g::itemData[0][0][0] = "nothing_item";
  g::itemData[0][0][16] = 2;
  g::itemData[1][0][0] = "it_a";
  g::allyData[0][0] = "al_wizard_zazeza";
  g::discoveryRefreshNum = 3;
  kts::with(kts::obj_save_manager, [] {
    kts::ini_open(kSave);
    kts::scr_save_read_itemdiscovery();
    kts::scr_save_read_characterwin();
    kts::ini_close();
  });
  EXPECT_EQ(Show(g::itemData[0][0][16]), "0");
  EXPECT_EQ(Show(g::itemData[1][0][16]), "6");
  EXPECT_EQ(Show(g::discoveryRefreshNum), "0");
  EXPECT_EQ(Show(g::allyWin[0][1][3]), "4");
  EXPECT_EQ(Show(g::allyWinTime[0][1][3]), "-5");  // used unchanged
  EXPECT_EQ(Show(g::allyWin[0][0][0]), "0");
  // Without an open document the readers raise the INI layer's error.
  EXPECT_EQ(kwtest::Raised([] { kts::scr_save_read_itemdiscovery(); }), "Trying to read from undefined INI file");
}

TEST_F(Save, WithoutAHolderNothingIsReadOrWritten) {
  g::playerInputMax = 9;
  kts::with(kts::obj_input_save, [] { kts::scr_init_save(); });
  EXPECT_EQ(Show(g::saveInfo), "0");
  kts::scr_save_save();
  g::stageCurrent = 2;
  kts::scr_save_increment_stagevisit();
  kts::scr_save_increment_stagewin();
  EXPECT_EQ(Show(g::saveInfo), "0");
  EXPECT_FALSE(kwtest::SaveArea::Exists(PathOf(kSave)));
}

}  // namespace
