// The tables' texts in the current language: each reload walks its table, looks the keys
// up in the running instance's maps and writes only its own fields.
#include <string>

#include "TextWorld.h"
#include "game/core/core.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class LangReload : public kwtest::TextWorld {
 protected:
  static void Text(const kts::InstVar& map, const std::string& key, const char* text) {
    kts::ds_map_set(map, key.c_str(), text);
  }
  // A row of n fields holding "old", with the key in its key field.
  static Value Row(int n, int keyField, const char* key) {
    Value row;
    for (int i = n - 1; i >= 0; --i) row[i] = "old";
    row[keyField] = key;
    return row;
  }
};

TEST_F(LangReload, EachTableTakesItsFieldsInItsOwnOrder) {
  for (const char* key : {"npc_a", "ally_a", "en_a"}) {
    Text(kts::langTitleMap, std::string(key) + "___0", "title0");
    Text(kts::langTitleMap, std::string(key) + "___1", "title1");
  }
  g::npcData[0] = Row(4, 0, "npc_a");
  g::allyData[0] = Row(4, 0, "ally_a");
  g::enemyData[0] = Row(4, 0, "en_a");
  kts::scr_langreload_npc();
  kts::scr_langreload_ally();
  kts::scr_langreload_enemy();
  struct Case {
    const char* table;
    Value row;
    const char* field1;
    const char* field2;
  } cases[] = {
      {"npc", g::npcData[0], "title0", "title1"},
      // A character's titles go the other way round.
      {"ally", g::allyData[0], "title1", "title0"},
      {"enemy", g::enemyData[0], "title0", "title1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(c.row[1]), c.field1) << c.table;
    EXPECT_EQ(Show(c.row[2]), c.field2) << c.table;
    EXPECT_EQ(Show(c.row[3]), "old") << c.table << ": a field not its own";
  }
}

TEST_F(LangReload, AStatusCountsTheLinesOfItsNewDescription) {
  Text(kts::langNameMap, "hbs_two___0", "Two");
  Text(kts::langDescMap, "hbs_two___0", "a#b#c");
  Text(kts::langDescMap, "hbs_empty___0", "");
  g::hbsInfo[0] = Row(9, 1, "hbs_two");
  g::hbsInfo[1] = Row(9, 1, "hbs_empty");
  g::hbsInfo[2] = Row(9, 1, "hbs_missing");
  // The table's placeholder row, as the data loader leaves it when nothing is defined.
  g::hbsInfo[3] = 0;
  g::hbsInfo[3][0] = 0;
  kts::scr_langreload_hbs();
  EXPECT_EQ(kts::array_length(g::hbsInfo[3]).AsInt(), 1);
  const struct {
    int entry;
    const char* name;
    const char* desc;
    double lines;
  } cases[] = {
      {0, "Two", "a#b#c", 3},
      {1, "hbs_empty", "", 1},
      // A key with no texts shows the key itself.
      {2, "hbs_missing", "hbs_missing", 1},
  };
  for (const auto& c : cases) {
    const Value row = g::hbsInfo[c.entry];
    EXPECT_EQ(Show(row[2]), c.name) << c.entry;
    EXPECT_EQ(Show(row[3]), c.desc) << c.entry;
    EXPECT_EQ(row[7].AsReal(), c.lines) << c.entry;
    EXPECT_EQ(Show(row[4]), "old") << c.entry;
  }
}

TEST_F(LangReload, ItemsAndTrinketsFallBackToTheirBaseTexts) {
  g::moveUpgradeMax = 1;
  Text(kts::langNameMap, "it_sword___0", "Sword");
  Text(kts::langDescMap, "it_sword___0", "Sharp");
  Text(kts::langDescMap, "it_sword___1", "Sharper");
  g::itemData[0][0] = Row(5, 0, "it_sword");
  g::itemData[0][1] = Row(5, 0, "it_sword");
  // A pickup has level 0 alone.
  g::itemData[1][0] = Row(5, 0, "it_sword");
  Text(kts::langNameMap, "tr_bell___0", "Bell");
  Text(kts::langDescMap, "tr_bell___0", "Rings");
  g::trinketData[0] = Row(5, 0, "tr_bell");
  kts::scr_langreload_item();
  kts::scr_langreload_trinket();
  EXPECT_EQ(Show(g::itemData[0][0][2]), "Sword");
  EXPECT_EQ(Show(g::itemData[0][0][3]), "Sharp");
  // The upgraded level is reloaded too: its own description, the base name with "+1".
  EXPECT_EQ(Show(g::itemData[0][1][2]), "Sword+1");
  EXPECT_EQ(Show(g::itemData[0][1][3]), "Sharper");
  EXPECT_EQ(Show(g::itemData[0][1][4]), "old");
  EXPECT_EQ(Show(g::itemData[1][0][2]), "Sword");
  EXPECT_EQ(kts::array_length(g::itemData[1]).AsInt(), 1);
  // No level-1 description: the level-0 one in both.
  EXPECT_EQ(Show(g::trinketData[0][1]), "Bell");
  EXPECT_EQ(Show(g::trinketData[0][2]), "Rings");
  EXPECT_EQ(Show(g::trinketData[0][3]), "Rings");
}

TEST_F(LangReload, EmptyMapsReplaceThePreviousLanguageWithKeys) {
  g::npcData[0] = Row(3, 0, "npc_a");
  g::npcData[0][1] = "Vieux titre";
  kts::scr_langreload_npc();
  EXPECT_EQ(Show(g::npcData[0][1]), "npc_a");
  EXPECT_EQ(Show(g::npcData[0][2]), "npc_a");
}

}  // namespace
