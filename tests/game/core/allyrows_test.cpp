// The class table's row routines, the pair writers they share with the trinket and
// hallway tables, and the battle actor set-up from class and enemy rows.
#include "TablesWorld.h"

using kts::Args;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class AllyRows : public kwtest::TablesWorld {};

TEST_F(AllyRows, ADeclaredRowHasItsDefaultsAndItsProgramsFollowField33) {
  kts::scral_data_set({"al_wizard_zazeza"});
  EXPECT_EQ(Show(kts::ds_map_find_value(g::allyDataKeyMap, "al_wizard_zazeza")), "0");
  EXPECT_EQ(Show(g::allyData[0]), R"([ "al_wizard_zazeza","","",0,105,0,"","","","" ])");
  EXPECT_EQ(Show(g::allyStat[0]), "[ 0,1,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,0,0,1,0,0,0,0,0 ]");
  kts::scral_data_trig({5});
  kts::scral_data_trig({6});
  EXPECT_EQ(Show(g::allyData[0][34]), "0");
  EXPECT_EQ(Show(g::allyData[0][35]), "1");

  kts::scral_data_set({"al_sniper_zazeza"});
  EXPECT_EQ(Show(kts::ally_data_entry_num), "1");
  EXPECT_EQ(Show(kts::trigger_insert_place), "34");
}

TEST_F(AllyRows, ADuplicateKeyIsLoggedAndTheRowsStayAsTheyWere) {
  kts::scral_data_set({"al_a"});
  kts::scral_data_set({"al_b"});
  kts::scral_data_set({"al_a"});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR!! Duplicate ally key: al_a"}));
  EXPECT_EQ(Show(kts::ally_data_entry_num), "1");
  EXPECT_EQ(kts::array_length(g::allyData).AsInt(), 2);
  EXPECT_EQ(Show(kts::ds_map_find_value(g::allyDataKeyMap, "al_a")), "0");
  // What follows the duplicate still writes the row declared last.
  kts::scral_data_elm({6, "mv_b_0"});
  EXPECT_EQ(Show(g::allyData[1][6]), "mv_b_0");
}

TEST_F(AllyRows, PaletteCountCoversTheHighestPaletteDeclared) {
  kts::scral_data_set({"al_a"});
  kts::scral_data_color({3, "anim_a_zazeza3", 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(Show(g::allyData[0][5]), "4");
  EXPECT_EQ(Show(g::allyPalette[0][3]), R"([ "anim_a_zazeza3",1,2,3,4,5,6 ])");
  // Colours left out are stored as undefined.
  kts::scral_data_color({1, "anim_a_zazeza1", 7});
  EXPECT_EQ(Show(g::allyData[0][5]), "4");
  EXPECT_EQ(Show(g::allyPalette[0][1]), R"([ "anim_a_zazeza1",7,undefined,undefined,undefined,undefined,undefined ])");
}

// The pair writers of the class, trinket and hallway tables: pairs left to right, and a
// bad count logged with the row index, writing nothing.
TEST_F(AllyRows, PairWritersTakePairsLeftToRightAndRefuseABadCount) {
  kts::scral_data_set({"al_a"});
  kts::scrtr_data_set("tr_nothing");
  kts::scrhw_data_set("hw_nest");
  struct Writer {
    const char* name;
    Value (*write)(const Args&);
    std::function<Value()> field6;
  } writers[] = {
      {"scral_data_elm", kts::scral_data_elm, [] { return g::allyData[0][6]; }},
      {"scral_data_stat", kts::scral_data_stat, [] { return g::allyStat[0][6]; }},
      {"scrtr_data_elm", kts::scrtr_data_elm, [] { return g::trinketData[0][6]; }},
      {"scrhw_data_elm", kts::scrhw_data_elm, [] { return g::hallwayData[0][6]; }},
  };
  for (const Writer& w : writers) {
    SCOPED_TRACE(w.name);
    Console().clear();
    w.write({6, "first", 6, "second"});
    EXPECT_EQ(Show(w.field6()), "second");
    EXPECT_EQ(Show(w.write({})), "0");
    EXPECT_EQ(Show(w.write({6})), "0");
    EXPECT_EQ(Show(w.write({6, "x", 7})), "0");
    const std::string message = std::string("INCORRECT NUMBER OF ARGUMENTS FOR ") + w.name + " 0";
    EXPECT_EQ(Messages(), (std::vector<std::string>{message, message, message}));
    EXPECT_EQ(Show(w.field6()), "second");
  }
}

class Actors : public kwtest::TablesWorld {
 protected:
  std::vector<std::string> calls;

  void SetUp() override {
    TablesWorld::SetUp();
    kwtest::StandIn("scr_playercolor_set", [this](const Args& a) {
      calls.push_back("color " + Show(a[0]) + " " + Show(a[1]) + " " + Show(a[2]) + " " + Show(a[3]));
      return Value();
    });
    kwtest::StandIn("scr_statcontroller_refresh", [this](const Args&) {
      calls.push_back("refresh");
      return Value();
    });
    kwtest::StandIn("scr_triggerrecp_add_trigger_id", [this](const Args& a) {
      calls.push_back("listen " + Show(a[0]) + " " + Show(a[1]));
      return Value();
    });
    kts::teamId = 0;
    kts::playerId = 1;
  }

  // A class row with every stat set to base + its index, and palettes 0 to 5.
  static void DeclareClass(const char* key, int base) {
    kts::scral_data_set({key});
    kts::scral_data_elm({4, base + 300});
    for (int i = 0; i <= 30; ++i) kts::scral_data_stat({i, base + i});
    for (int p = 0; p <= 5; ++p) {
      kts::scral_data_color({p, Value((std::string(key) + "_" + std::to_string(p)).c_str()), base + 10 * p + 1, 2, 3, 4, 5, 6});
    }
  }
};

TEST_F(Actors, ACharacterTakesItsClassPaletteAndWholeStats) {
  DeclareClass("al_a", 1000);
  DeclareClass("al_b", 2000);
  kts::scrdt_ally(0, 5);
  kts::scrdt_ally(1, 5);
  EXPECT_EQ(calls, (std::vector<std::string>{"color 0 1 0 5", "refresh", "color 0 1 1 5", "refresh"}));
  EXPECT_EQ(Show(g::playerCharId[0][1]), "1");
  EXPECT_EQ(Show(kts::animationKey), "al_b_5");
  EXPECT_EQ(Show(g::playerPaletteId[1]), "5");
  EXPECT_EQ(Show(g::playerMiniSpr[0][1]), "2300");
  EXPECT_EQ(Show(g::playerMiniSubimg[0][1]), "5");
  EXPECT_EQ(Show(kts::color), "2051");
  EXPECT_EQ(Show(kts::focusDotColor), "2051");
  // No stat of the earlier class survives the second set-up.
  for (int i = 0; i <= 30; ++i) {
    EXPECT_EQ(Value(g::playerBaseStat[0][1][i]).AsReal(), 2000 + i) << i;
    EXPECT_EQ(Value(g::playerStat[0][1][i]).AsReal(), 2000 + i) << i;
  }
}

TEST_F(Actors, AnEnemyTakesItsRowAndListensToItsPrograms) {
  kts::teamId = 1;
  struct Case {
    int length;
    std::vector<std::string> listens;
  } cases[] = {{13, {}}, {15, {"listen 40 1", "listen 41 1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    calls.clear();
    g::enemyData = Value();
    const Value row[] = {"en_a", "Name", "Nm", "anim_a", 255, 0, 0, 0, 24, 1.5, 0.75, true, 2};
    for (int i = 0; i < c.length; ++i) g::enemyData[0][i] = i < 13 ? row[i] : Value(40 + i - 13);
    for (int i = 0; i <= 30; ++i) g::enemyStat[0][i] = i == 1 ? 1000 : i;
    g::playerStat[1][1][1] = 7;
    kts::scrdt_enemy(0);

    std::vector<std::string> expected = {"color 1 1 0 0"};
    expected.insert(expected.end(), c.listens.begin(), c.listens.end());
    expected.push_back("refresh");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Show(kts::animationKey), "anim_a");
    EXPECT_EQ(Show(kts::color), "255");
    EXPECT_EQ(Show(g::playerCharId[1][1]), "0");
    EXPECT_EQ(Show(g::playerName[1][1]), "Name");
    EXPECT_EQ(Show(g::playerNameShort[1][1]), "Nm");
    EXPECT_EQ(Show(g::playerKO[1][1]), "0");
    EXPECT_EQ(Show(g::playerHp[1][1]), "1000");
    EXPECT_EQ(Show(g::playerBaseStat[1][1][30]), "30");
    EXPECT_EQ(Show(kts::radius), "24");
    EXPECT_EQ(Show(kts::characterDrawScale), "1.50");
    EXPECT_EQ(Show(kts::defaultCharacterDrawScale), "1.50");
    EXPECT_EQ(Show(kts::focusScale), "0.75");
    EXPECT_EQ(Show(kts::focusCircleScale), "0.75");
    EXPECT_EQ(Show(kts::isSpawn), "1");
    EXPECT_EQ(Show(kts::spawnDrawType), "2");
  }
}

}  // namespace
