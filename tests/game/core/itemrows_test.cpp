// The item table's row routines: the opener's defaults, the pair setters and their
// count warnings, trigger program headers and the level switch.
#include <functional>

#include "TablesWorld.h"

using kts::Args;
using kts::i64;
using kts::undefined;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class ItemRows : public kwtest::TablesWorld {
 protected:
  static std::string Kinds(const Value& row, std::initializer_list<int> fields) {
    std::string out;
    for (int f : fields) out += std::string(out.empty() ? "" : " ") + KindName(row[f].Kind());
    return out;
  }
  static const char* KindName(uint32_t kind) {
    switch (kind) {
      case VALUE_REAL: return "real";
      case VALUE_STRING: return "string";
      case VALUE_BOOL: return "bool";
      case VALUE_INT64: return "int64";
      case VALUE_UNDEFINED: return "undefined";
      case VALUE_UNSET: return "unset";
      default: return "other";
    }
  }
};

TEST_F(ItemRows, TheOpenerWritesTheDefaultsOfAllFourTables) {
  kts::scrit_data_set("nothing_item", 0);
  kts::scrit_data_set("it_raven_grimoire", 0);
  EXPECT_EQ(ItemIndex("nothing_item"), "0");
  EXPECT_EQ(ItemIndex("it_raven_grimoire"), "1");
  EXPECT_EQ(Show(kts::item_data_entry_max), "1");
  EXPECT_EQ(Show(kts::item_data_entry_num), "1");

  Value row = g::itemData[1][0];
  EXPECT_EQ(Show(row), R"([ "it_raven_grimoire",7,"","",105,0,0,0,0,0,0,0,0,-1,16777215,0,0 ])");
  EXPECT_EQ(Kinds(row, {1, 4, 8, 9, 10, 11, 12, 13, 15, 16}),
            "int64 real real bool int64 bool bool real int64 real");
  EXPECT_EQ(kts::array_length(row).AsInt(), 17);

  Value stat = g::itemStat[1][0];
  EXPECT_EQ(kts::array_length(stat).AsInt(), 30);
  for (int i = 0; i < 30; ++i) EXPECT_EQ(Show(stat[i]), "0") << i;
  Value hitbox = g::itemHitbox[1][0];
  EXPECT_EQ(Show(hitbox), "[ 0,0,0,0,0,0,0,0,0,0,0,0,-1,-1,0,0,0,0,0,0,0 ]");
  EXPECT_EQ(Kinds(hitbox, {4, 5, 6}), "real int64 real");
  EXPECT_EQ(Show(g::itemCd[1][0]), "[ 0,0,0,0,1,1,1,0 ]");
  EXPECT_EQ(Show(kts::trigger_insert_place), "17");
  EXPECT_EQ(Value(kts::trigger_insert_place).Kind(), (uint32_t)VALUE_INT64);
}

TEST_F(ItemRows, AKnownKeyOpensItsEntryAtTheNewLevelAndResetsARowItReopens) {
  kts::scrit_data_set("nothing_item", 0);
  kts::scrit_data_set("mv_hblade_0", 0);
  kts::scrit_data_elm({8, 10});
  kts::scrit_data_trig({35});
  kts::scrit_data_set("mv_hblade_0", 1);
  kts::scrit_data_elm({8, 20});
  EXPECT_EQ(Show(kts::item_data_entry_max), "1");
  EXPECT_EQ(Show(kts::item_data_entry_lv), "1");
  EXPECT_EQ(Show(kwtest::Builtin("ds_map_size", {g::itemDataKeyMap})), "2");
  EXPECT_EQ(Show(g::itemData[1][0][8]), "10");
  EXPECT_EQ(Show(g::itemData[1][1][8]), "20");
  EXPECT_EQ(Show(g::itemData[1][1][0]), "mv_hblade_0");

  // Opening level 0 again resets its fields; the program reference past them stays
  // until the row's own programs overwrite it.
  kts::scrit_data_set("mv_hblade_0", 0);
  EXPECT_EQ(Show(g::itemData[1][0][8]), "0");
  EXPECT_EQ(Show(g::itemData[1][0][17]), "0");
  kts::scrit_data_trig({36});
  EXPECT_EQ(Show(g::itemData[1][0][17]), "1");
}

TEST_F(ItemRows, PairSettersWriteLeftToRightOrWarnAndWriteNothing) {
  kts::scrit_data_set("nothing_item", 0);
  kts::scrit_data_set("a", 0);
  kts::scrit_data_set("b", 0);
  kts::scrit_data_set("c", 0);  // entry 3
  struct Case {
    const char* call;
    std::function<Value()> run;
    const char* message;  // null: none
    const char* result;
  } cases[] = {
      {"elm(15)", [] { return kts::scrit_data_elm({15}); }, "INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_elm 3", "0"},
      {"elm(4, 7, 5)", [] { return kts::scrit_data_elm({4, 7, 5}); },
       "INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_elm 3", "0"},
      {"elm()", [] { return kts::scrit_data_elm({}); }, "INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_elm 3", "0"},
      {"stat(1)", [] { return kts::scrit_data_stat({1}); }, "INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_stat 3",
       "0"},
      {"stat()", [] { return kts::scrit_data_stat({}); }, nullptr, "undefined"},
      {"cdinfo(1, 2, 3)", [] { return kts::scrit_data_cdinfo({1, 2, 3}); },
       "INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_cdinfo 3", "0"},
      {"cdinfo()", [] { return kts::scrit_data_cdinfo({}); }, nullptr, "undefined"},
      {"hitbox(6, 1, 7)", [] { return kts::scrit_data_hitbox({6, 1, 7}); },
       "INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_hitbox 3", "undefined"},
      {"hitbox()", [] { return kts::scrit_data_hitbox({}); }, nullptr, "undefined"},
  };
  const std::string data = Show(g::itemData[3][0]), stat = Show(g::itemStat[3][0]), cd = Show(g::itemCd[3][0]),
                    hitbox = Show(g::itemHitbox[3][0]);
  for (const Case& c : cases) {
    Console().clear();
    EXPECT_EQ(Show(c.run()), c.result) << c.call;
    EXPECT_EQ(Messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}) << c.call;
  }
  EXPECT_EQ(Show(g::itemData[3][0]), data);
  EXPECT_EQ(Show(g::itemStat[3][0]), stat);
  EXPECT_EQ(Show(g::itemCd[3][0]), cd);
  EXPECT_EQ(Show(g::itemHitbox[3][0]), hitbox);

  // Each setter writes its own table at the current entry and level, the later of two
  // pairs on one field winning; values keep their kind.
  kts::scrit_data_elm({15, 3, 15, 4});
  kts::scrit_data_stat({2, 0.25, 29, 7});
  kts::scrit_data_cdinfo({1, 4000, 0, i64(2)});
  kts::scrit_data_hitbox({6, 1.25, 14, 255});
  EXPECT_EQ(Show(g::itemData[3][0][15]), "4");
  EXPECT_EQ(Show(g::itemStat[3][0][2]), "0.25");
  EXPECT_EQ(Show(g::itemStat[3][0][29]), "7");
  EXPECT_EQ(Show(g::itemCd[3][0][1]), "4000");
  EXPECT_EQ(Value(g::itemCd[3][0][0]).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(Show(g::itemHitbox[3][0][6]), "1.25");
  EXPECT_EQ(Show(g::itemHitbox[3][0][14]), "255");
  EXPECT_EQ(Show(g::itemData[2][0][15]), "0");
}

TEST_F(ItemRows, HitboxFieldSevenTakesAStatusKeyAsItsIndex) {
  kts::scrhbs_data_set("hbs_none");
  kts::scrhbs_data_set("hbs_burn_0");
  kts::scrhbs_data_set("hbs_burn_1");
  kts::scrit_data_set("it_a", 0);
  struct Case {
    Value field, key;
    const char* stored;
  } cases[] = {
      {7, "hbs_burn_1", "2"},
      {7.0000001, "hbs_burn_0", "1"},  // the field compares by value
      {i64(7), "hbs_burn_1", "2"},
      {7, "hbs_nothing_like_it", "0"},
      {8, "hbs_burn_1", "hbs_burn_1"},  // any other field keeps the value
  };
  for (const Case& c : cases) {
    kts::scrit_data_hitbox({c.field, c.key});
    EXPECT_EQ(Show(g::itemHitbox[0][0][c.field]), c.stored) << Show(c.key);
  }
}

TEST_F(ItemRows, TriggerProgramsNumberAcrossEntriesFromField17) {
  kts::scrit_data_set("nothing_item", 0);
  kts::scrit_data_set("it_a", 0);
  // A field past the row's end grows it; the first program still lands at 17.
  kts::scrit_data_elm({20, "far"});
  EXPECT_EQ(Show(g::itemData[1][0]), R"([ "it_a",7,"","",105,0,0,0,0,0,0,0,0,-1,16777215,0,0,0,0,0,"far" ])");
  kts::scrit_data_trig({35, 100007});
  kts::scrit_data_trig({21});
  EXPECT_EQ(Show(g::itemData[1][0][17]), "0");
  EXPECT_EQ(Show(g::itemData[1][0][18]), "1");
  EXPECT_EQ(Show(g::itemData[1][0][20]), "far");
  EXPECT_EQ(Show(g::triggerInstructions[0]), "[ [ 35,100007 ] ]");
  EXPECT_EQ(Show(g::triggerInstructions[1]), "[ [ 21 ] ]");
  EXPECT_EQ(Show(kts::trigger_cond_current), "1");
  EXPECT_EQ(Value(kts::trigger_cond_current).Kind(), (uint32_t)VALUE_INT64);

  // The next entry's programs go on with the same count; no arguments leave the id
  // undefined.
  kts::scrit_data_set("it_b", 0);
  kts::scrit_data_trig({});
  EXPECT_EQ(Show(g::itemData[2][0][17]), "2");
  EXPECT_EQ(Show(g::triggerInstructions[2]), "[ [ undefined ] ]");
  EXPECT_EQ(Show(kts::trigger_inst_current), "2");
}

TEST_F(ItemRows, ScritswPicksTheLevelsValueOrTheLast) {
  struct Case {
    double level;
    std::vector<Value> values;
    const char* result;
  } cases[] = {
      {0, {10, 20, 30}, "10"}, {1, {10, 20, 30}, "20"}, {2, {10, 20, 30}, "30"}, {3, {10, 20, 30}, "30"},
      {9, {10, 20, 30}, "30"}, {1, {5}, "5"},           {0, {}, "undefined"},   {1, {}, "undefined"},
  };
  for (const Case& c : cases) {
    kts::currItemLevel = c.level;
    Value r;
    switch (c.values.size()) {
      case 0: r = kts::scritsw({}); break;
      case 1: r = kts::scritsw({c.values[0]}); break;
      default: r = kts::scritsw({c.values[0], c.values[1], c.values[2]}); break;
    }
    EXPECT_EQ(Show(r), c.result) << c.level << " of " << c.values.size();
  }
}

TEST_F(ItemRows, DeveloperCaptureTakesTheChosenLevelOnlyInDeveloperMode) {
  kts::debug_add_test_item = true;
  kts::debug_add_test_level = 1;
  kts::scrit_data_set("it_a", 1);  // developer mode off
  g::devMode = true;
  kts::scrit_data_set("it_a", 0);
  kts::scrit_data_set("it_b", 1);
  kts::scrit_data_set("it_c", 1);
  kts::debug_add_test_item = false;
  kts::scrit_data_set("it_d", 1);
  EXPECT_EQ(Show(g::testItemNum), "2");
  EXPECT_EQ(Show(g::testItem), R"([ "it_b","it_c" ])");
  EXPECT_EQ(Show(g::testItemLv), "[ 1,1 ]");
}

}  // namespace
