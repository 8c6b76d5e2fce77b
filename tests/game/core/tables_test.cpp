// The table driver: the order of the row lists, the level loops, and the indices and
// treasure pools that sample rows (standing in for the definitions of later subsystems)
// come out with.
#include <cmath>
#include <functional>
#include <set>

#include "TableNames.h"
#include "TablesWorld.h"

using kts::Args;
using kts::i64;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Tables : public kwtest::TablesWorld {
 protected:
  std::vector<std::string> ran;

  // Every stub the driver calls records its name; move, item and pickup rows also the
  // level they ran at.
  void RecordEveryRow() {
    std::vector<std::string> names = {"scr_ally_internal_data", "scr_enemy_internal_data", "scr_npc_internal_data",
                                      "scr_hallway_internal_data"};
    for (const char* n : kwtest::kAnimationGroups) names.push_back(n);
    for (const char* n : kwtest::kStatusRows) names.push_back(n);
    for (const std::string& n : names) {
      kwtest::StandIn(n, [this, n](const Args&) {
        ran.push_back(n);
        return Value();
      });
    }
    // The projectile looks and the sound sets are the game's own rows: the encounters
    // see neither, the trinkets see them all.
    for (const char* n : {"scr_encounter_internal_data", "scr_trinket_internal_data"}) {
      kwtest::StandIn(n, [this, n](const Args&) {
        ran.push_back(std::string(n) + " after " + Show(kwtest::Builtin("ds_map_size", {g::projDataKeyMap})) +
                      " looks, " + Show(kwtest::Builtin("ds_map_size", {g::projSfxKeyMap})) + " sound sets");
        return Value();
      });
    }
    std::vector<std::string> levelled;
    for (const char* n : kwtest::kMoveRows) levelled.push_back(n);
    for (const char* n : kwtest::kItems) levelled.push_back(std::string("scrdtit_") + n);
    for (const char* n : kwtest::kPickupRows) levelled.push_back(n);
    for (const std::string& n : levelled) {
      kwtest::StandIn(n, [this, n](const Args&) {
        ran.push_back(n + "@" + Show(kts::currItemLevel));
        return Value();
      });
    }
  }

  // Sample definitions in the shape the later subsystems' rows have: the empty moves
  // plain, every class move in its seven variants, every item of the sets with its
  // set's sprite, frame and pool, and a few pickups, potions and upgrades.
  void SampleRows() {
    for (int m = 0; m < 4; ++m) {
      kwtest::StandIn(kwtest::kMoveRows[m], [m](const Args&) {
        kts::scrit_data_set("mv_none_" + kts::string(m), kts::currItemLevel);
        return Value();
      });
    }
    for (const char* cls : kwtest::kClasses) {
      for (int m = 0; m < 4; ++m) {
        const std::string key = std::string("mv_") + cls + "_" + std::to_string(m);
        kwtest::StandIn("scrdtmv_" + key.substr(3), [key](const Args&) {
          for (int e = 0; e < 7; ++e) {
            kts::moveElement = e;
            kts::scrit_data_set(key.c_str() + Value(kts::moveSuffix[e]), kts::currItemLevel);
            kts::scrit_data_elm({6, e, 8, kts::scritsw({100, 200})});
            kts::scrmv_elm_colors(true);
          }
          return Value();
        });
      }
    }
    for (int i = 0; i < 200; ++i) {
      const std::string key = std::string("it_") + kwtest::kItems[i];
      const int set = i / 8, frame = i % 8, pool = kwtest::kSetPool[set];
      kwtest::StandIn("scrdtit_" + key.substr(3), [key, set, frame, pool](const Args&) {
        kts::scrit_data_set(key.c_str(), kts::currItemLevel);
        kts::scrit_data_elm({1, i64(2), 4, 300 + set, 5, frame, 14, 255, 15, i64(pool)});
        return Value();
      });
    }
    kwtest::StandIn("scrdtpk_pickup", [](const Args&) {
      kts::scrit_data_set("pk_gold", kts::currItemLevel);
      kts::scrit_data_elm({1, i64(4)});
      return Value();
    });
    kwtest::StandIn("scrdtpk_potion", [](const Args&) {
      kts::scrit_data_set("pt_regen", kts::currItemLevel);
      kts::scrit_data_elm({1, i64(3), 15, i64(17)});
      kts::scrit_data_set("pt_heal", kts::currItemLevel);
      kts::scrit_data_elm({1, i64(3), 15, i64(18)});
      return Value();
    });
    kwtest::StandIn("scrdtpk_upgrade", [](const Args&) {
      const char* slots[] = {"primary", "secondary", "special", "defensive"};
      for (int s = 0; s < 4; ++s) {
        kts::scrit_data_set(Value("up_red_") + slots[s], kts::currItemLevel);
        kts::scrit_data_elm({1, i64(5), 7, i64(4), 15, i64(19 + s)});
      }
      return Value();
    });
  }

  std::vector<std::string> Pool(int pool) { return kwtest::ListOf(g::possibleTreasureBase[pool]); }
};

TEST_F(Tables, TheDriverRunsEveryRowListInItsOrder) {
  RecordEveryRow();
  kts::scr_readsheet_internal();

  std::vector<std::string> expected(std::begin(kwtest::kAnimationGroups), std::end(kwtest::kAnimationGroups));
  for (const char* n : {"scr_ally_internal_data", "scr_enemy_internal_data", "scr_npc_internal_data"}) {
    expected.push_back(n);
  }
  for (const char* n : kwtest::kStatusRows) expected.push_back(n);
  for (const char* level : {"0", "1"}) {
    for (const char* n : kwtest::kMoveRows) expected.push_back(std::string(n) + "@" + level);
  }
  for (const char* level : {"0", "1"}) {
    for (const char* n : kwtest::kItems) expected.push_back(std::string("scrdtit_") + n + "@" + level);
  }
  for (const char* n : kwtest::kPickupRows) expected.push_back(std::string(n) + "@0");
  expected.push_back("scr_encounter_internal_data after 0 looks, 0 sound sets");
  expected.push_back("scr_trinket_internal_data after 16 looks, 24 sound sets");
  expected.push_back("scr_hallway_internal_data");
  EXPECT_EQ(ran, expected);

  // While the lists register nothing, the empty item is the whole item table.
  EXPECT_EQ(ItemIndex("nothing_item"), "0");
  EXPECT_EQ(Show(kwtest::Builtin("ds_map_size", {g::itemDataKeyMap})), "1");
  EXPECT_EQ(Show(kts::item_data_entry_max), "0");
  EXPECT_EQ(Show(kts::currItemLevel), "0");
  EXPECT_EQ(Show(g::itemData[0][0][1]), "7");
  // The move driver leaves its suffixes and element behind.
  EXPECT_EQ(Show(kts::moveSuffix), R"([ "","_diamond","_opal","_sapphire","_ruby","_garnet","_emerald","_total" ])");
  EXPECT_EQ(Value(kts::moveElement).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(Show(kts::debug_add_test_item), "0");

  kts::scr_readsheet_populate_possible_items();
  EXPECT_EQ(Pool(0), (std::vector<std::string>{"0"}));
  for (int pool = 1; pool < 23; ++pool) EXPECT_TRUE(Pool(pool).empty()) << pool;
}

TEST_F(Tables, TheLevelLoopsRunUpToAndIncludingTheirBound) {
  struct Case {
    Value bound;
    int runs;
  } cases[] = {{0, 1}, {1, 2}, {2, 3}, {1.5, 2}, {-1, 0}, {Value(), 0}, {std::nan(""), 0}};
  for (const Case& c : cases) {
    int moves = 0, items = 0;
    std::vector<std::string> pickupLevels;
    kts::Stub_ClearAll();
    kwtest::StandIn("scrdtmv_none_0", [&](const Args&) { return Value(++moves); });
    kwtest::StandIn("scrdtit_raven_grimoire", [&](const Args&) { return Value(++items); });
    kwtest::StandIn("scrdtpk_pickup", [&](const Args&) {
      pickupLevels.push_back(Show(kts::currItemLevel));
      return Value();
    });
    g::moveUpgradeMax = c.bound;
    g::lootUpgradeMax = c.bound;
    kts::scr_readsheet_internal();
    EXPECT_EQ(moves, c.runs) << Show(c.bound);
    EXPECT_EQ(items, c.runs) << Show(c.bound);
    EXPECT_EQ(pickupLevels, (std::vector<std::string>{"0"})) << Show(c.bound);
    EXPECT_EQ(Show(kts::currItemLevel), "0") << Show(c.bound);
  }
}

TEST_F(Tables, RowsTakeTheirIndicesInRegistrationOrderAndFillTheTreasurePools) {
  SampleRows();
  kts::scr_readsheet_internal();
  kts::scr_readsheet_populate_possible_items();

  // "nothing_item", the four empty moves, then 10 classes x 4 moves x 7 variants.
  EXPECT_EQ(ItemIndex("nothing_item"), "0");
  EXPECT_EQ(ItemIndex("mv_none_0"), "1");
  EXPECT_EQ(ItemIndex("mv_none_3"), "4");
  EXPECT_EQ(ItemIndex("mv_wizard_0"), "5");
  EXPECT_EQ(ItemIndex("mv_wizard_0_diamond"), "6");
  EXPECT_EQ(ItemIndex("mv_wizard_0_emerald"), "11");
  EXPECT_EQ(ItemIndex("mv_ancient_3_emerald"), "284");
  EXPECT_EQ(ItemIndex("mv_wizard_0_total"), "undefined");
  // The items right after the last class move, in one unbroken run of 200.
  EXPECT_EQ(ItemIndex("it_raven_grimoire"), "285");
  EXPECT_EQ(ItemIndex("it_sleeping_greatbow"), "293");
  EXPECT_EQ(ItemIndex("it_aquamarine_bracelet"), "484");
  EXPECT_EQ(ItemIndex("pk_gold"), "485");
  EXPECT_EQ(ItemIndex("up_red_defensive"), "491");
  EXPECT_EQ(Show(kts::item_data_entry_max), "491");
  EXPECT_EQ(Show(kwtest::Builtin("ds_map_size", {g::itemDataKeyMap})), "492");

  // Both levels of one key under one index; the variant's element in field 6.
  Value hblade = kts::ds_map_find_value(g::itemDataKeyMap, "mv_hblade_0");
  Value emerald = kts::ds_map_find_value(g::itemDataKeyMap, "mv_hblade_0_emerald");
  for (const Value& entry : {hblade, emerald}) {
    EXPECT_EQ(Show(g::itemData[entry][0][8]), "100");
    EXPECT_EQ(Show(g::itemData[entry][1][8]), "200");
    EXPECT_EQ(Show(g::itemData[entry][1][0]), Show(g::itemData[entry][0][0]));
  }
  EXPECT_EQ(Show(g::itemData[kts::ds_map_find_value(g::itemDataKeyMap, "mv_wizard_2_ruby")][0][6]), "4");
  // The hit-box colour of each variant: the plain move's stays, diamond is white.
  EXPECT_EQ(Show(g::itemHitbox[hblade][0][14]), "0");
  EXPECT_EQ(Show(g::itemHitbox[hblade + 1][0][14]), "16777215");
  EXPECT_EQ(Show(g::itemHitbox[emerald][0][14]), "16711936");
  // Pickups, potions and upgrades run once, at level 0.
  EXPECT_EQ(kts::array_length(g::itemData[485]).AsInt(), 1);

  // Pools hold their entries in index order, every entry in exactly one of them.
  std::vector<std::string> pool2;
  for (int i = 285; i < 285 + 24; ++i) pool2.push_back(std::to_string(i));
  EXPECT_EQ(Pool(2), pool2);
  std::vector<std::string> pool0;
  for (int i = 0; i <= 284; ++i) pool0.push_back(std::to_string(i));
  pool0.push_back("485");
  EXPECT_EQ(Pool(0), pool0);
  EXPECT_EQ(Pool(16), (std::vector<std::string>{"477", "478", "479", "480", "481", "482", "483", "484"}));
  EXPECT_EQ(Pool(17), (std::vector<std::string>{"486"}));
  EXPECT_EQ(Pool(18), (std::vector<std::string>{"487"}));
  EXPECT_EQ(Pool(22), (std::vector<std::string>{"491"}));
  EXPECT_TRUE(Pool(1).empty());
  size_t total = 0;
  std::set<std::string> seen;
  for (int pool = 0; pool < 23; ++pool) {
    for (const std::string& i : Pool(pool)) seen.insert(i);
    total += Pool(pool).size();
  }
  EXPECT_EQ(total, 492u);
  EXPECT_EQ(seen.size(), 492u);

  // A pool list is cleared before it is filled again.
  kts::scr_readsheet_populate_possible_items();
  EXPECT_EQ(Pool(2), pool2);
}

}  // namespace
