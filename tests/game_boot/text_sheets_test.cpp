// The English sheets of the built game: applying the language reads every sheet of the
// sheet list without one missing text, and every text the game looks up is there: the
// fixed keys of its code and the names, descriptions and titles of every entry its data
// tables hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/Instance.h"
#include "GameBoot.h"
#include "fixtures/Raised.h"
#include "game/text/text.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

// The keys the game's code looks up by name in the string table.
const char* const kStringKeys[] = {
    "multNumx", "seconds_1", "seconds_x", "infodraw_short_cooldown", "infodraw_short_gcd", "textbox_charlimit",
    // The words of the description tokens.
    "itdesc_charge", "itdesc_charges", "itdesc_supercharge", "itdesc_supercharges", "itdesc_ultracharge",
    "itdesc_ultracharges", "itdesc_omegacharge", "itdesc_omegacharges", "itdesc_darkspell", "itdesc_vanish",
    "itdesc_ghost", "itdesc_warcry", "itdesc_flutterstep", "itdesc_lucky", "itdesc_stoneskin", "itdesc_super",
    "itdesc_berserk", "itdesc_abyssrage", "itdesc_hex", "itdesc_hex_super", "itdesc_hex_poison",
    "itdesc_hex_anti", "itdesc_haste", "itdesc_smite", "itdesc_counter", "itdesc_elegy", "itdesc_blackstrike",
    "itdesc_stillness", "itdesc_quickness", "itdesc_repeat", "itdesc_flowstr", "itdesc_flowdex",
    "itdesc_flowint", "itdesc_flashstr", "itdesc_flashdex", "itdesc_flashint", "itdesc_snare", "itdesc_snare2",
    "itdesc_poison", "itdesc_decay", "itdesc_burn", "itdesc_curse", "itdesc_bleed", "itdesc_spark",
    "itdesc_ghostflame", "itdesc_sap",
    // The press-start screen's prompt.
    "press_start"};

std::string Show(const Value& v) {
  const Value text = kts::string(v);
  return text.Text();
}

// Whether the game has set this global (reading one never set is an error).
bool IsSet(const kts::GlobalVar& var) {
  return RaisedMessage([&] { Value v = var; }, "set") == "set";
}

class TextSheetsTest : public GameBoot {
 protected:
  std::vector<std::string> missing;

  void Need(const Value& map, const char* kind, const Value& key, int part) {
    if (!kts::is_string(key)) return;  // a table's placeholder row
    const std::string text = std::string(key.Text()) + "___" + std::to_string(part);
    if (!kts::ds_map_exists(map, text.c_str())) missing.push_back(std::string(kind) + " " + text);
  }

  // The state the global initialiser and the data loader give the table rows, and the
  // tables with texts, for a game that does not build its tables at start yet.
  static void BuildTables() {
    for (kts::GlobalVar* map : {&g::itemDataKeyMap, &g::hbsDataKeyMap, &g::projDataKeyMap, &g::projTypeKeyMap,
                                &g::projSfxKeyMap, &g::dialogDataKeyMap, &g::allyDataKeyMap, &g::trinketDataKeyMap,
                                &g::hallwayDataKeyMap}) {
      *map = kts::ds_map_create();
    }
    g::hbsInfo[0][0] = 0;
    g::moveUpgradeMax = 1;
    g::lootUpgradeMax = 1;
    g::devMode = false;
    g::testItemNum = 0;
    kts::item_data_entry_max = -1;
    kts::item_data_entry_num = -1;
    kts::item_data_entry_lv = 0;
    kts::currItemLevel = 0;
    kts::trigger_inst_current = -1;
    kts::hbs_data_entry_num = -1;
    kts::ally_data_entry_num = -1;
    kts::debug_add_test_item = false;
    kts::debug_add_test_level = 0;
    g::projData[0][0][0] = 0;
    g::projSoundData[0][0][0][0] = 23;
    kts::proj_data_entry_num = -1;
    kts::proj_data_entry_type = kts::i64(0);
    kts::proj_sfx_entry_num = -1;
    kts::dialog_index = -1;
    g::allyData[0][0] = 0;
    g::allyStat[0][0] = 0;
    g::allyPalette[0][0][0] = 0;
    kts::trinket_data_entry_max = -1;
    kts::trinket_data_entry_num = -1;
    g::hallwayData[0][0] = 0;
    kts::hallway_data_entry_num = -1;
    // The driver's tables that carry texts, in its order (the projectile looks need
    // sprite sizes and carry none).
    kts::scr_ally_internal_data();
    kts::scr_enemy_internal_data();
    kts::scr_hbstatus_internal_data();
    kts::scrit_data_set("nothing_item", 0);
    for (kts::currItemLevel = 0; kts::currItemLevel <= g::moveUpgradeMax; ++kts::currItemLevel) {
      kts::scr_move_internal_data();
    }
    for (kts::currItemLevel = 0; kts::currItemLevel <= g::lootUpgradeMax; ++kts::currItemLevel) {
      kts::scr_item_internal_data();
    }
    kts::currItemLevel = 0;
    kts::scr_pickup_internal_data();
    kts::scr_trinket_internal_data();
  }
};

TEST_F(TextSheetsTest, EnglishHasEveryTextTheGameLooksUp) {
  ASSERT_GT(RunUntil([] { return Room() == kts::AdventureRoom; }, 60), 0);
  CInstance* self = Instance_CreateDepth(kts::obj_4, 0, 0, 0, nullptr, nullptr);
  ASSERT_NE(self, nullptr);
  kts::UnitFrame frame("kts_Test", 0, self, nullptr);

  // What the start-up does before a language is applied, where it does not yet.
  ASSERT_EQ(RaisedMessage([] {
              if (!IsSet(g::config)) g::config[15] = 0;
              if (!IsSet(g::languageMap)) {
                g::languageMap = kts::ds_map_create();
                g::languageEnumMap = kts::ds_map_create();
                kts::scr_lang_enable_init();
              }
            }),
            "");
  if (!IsSet(g::itemData)) {
    ASSERT_EQ(RaisedMessage([] { BuildTables(); }), "");
  }
  Console().clear();

  // The language changer's steps, English current.
  EXPECT_EQ(Show(kts::scr_lang_get()), "0");
  EXPECT_EQ(Show(g::languageParams[kts::LanguageParam::name][0]), "English");
  ASSERT_EQ(RaisedMessage([] {
              kts::scr_lang_font_load(kts::scr_lang_get());
              kts::scr_readsheet_sheetlist();
              kts::scr_lang_strings_init();
              kts::langNameMap = kts::ds_map_create();
              kts::langDescMap = kts::ds_map_create();
              kts::langTitleMap = kts::ds_map_create();
              kts::langUpgradeMap = kts::ds_map_create();
              kts::scr_readsheet_strings();
            }),
            "");

  std::string log;
  for (const std::string& line : Console()) log += line;
  EXPECT_EQ(log.find("MISSING TRANSLATION"), std::string::npos) << log;
  EXPECT_EQ(log.find("WARNING"), std::string::npos) << log;
  EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;

  for (const char* key : kStringKeys) {
    if (!kts::ds_map_exists(g::languageMap, key)) missing.push_back(std::string("string ") + key);
  }
  // The tables as the language reload walks them: items at level 0, statuses by their
  // name keys, trinkets, classes and enemies by their titles.
  const int items = kts::array_length(g::itemData).AsInt();
  EXPECT_GE(items, 1);
  for (int i = 0; i < items; ++i) {
    const Value key = g::itemData[i][0][0];
    Need(kts::langNameMap, "name", key, 0);
    Need(kts::langDescMap, "description", key, 0);
  }
  for (int i = 0; IsSet(g::hbsInfo) && i < kts::array_length(g::hbsInfo).AsInt(); ++i) {
    const Value row = g::hbsInfo[i];
    if (kts::array_length(row).AsInt() < 2) continue;
    Need(kts::langNameMap, "name", row[1], 0);
    Need(kts::langDescMap, "description", row[1], 0);
  }
  for (int i = 0; IsSet(g::trinketData) && i < kts::array_length(g::trinketData).AsInt(); ++i) {
    Need(kts::langNameMap, "name", g::trinketData[i][0], 0);
    Need(kts::langDescMap, "description", g::trinketData[i][0], 0);
  }
  for (kts::GlobalVar* table : {&g::allyData, &g::enemyData}) {
    for (int i = 0; IsSet(*table) && i < kts::array_length(*table).AsInt(); ++i) {
      const Value key = (*table)[i][0];
      Need(kts::langTitleMap, "title", key, 0);
      Need(kts::langTitleMap, "title", key, 1);
    }
  }
  EXPECT_TRUE(missing.empty()) << [&] {
    std::string all;
    for (const std::string& m : missing) all += m + "\n";
    return all;
  }();
}

}  // namespace
}  // namespace kwtest
