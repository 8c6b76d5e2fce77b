// The designer sheet loaders: class, enemy, encounter, item and animation sheets.
#include "FakeImages.h"
#include "TablesWorld.h"

using kts::Args;
using kts::Value;
using kwtest::Builtin;
using kwtest::Show;
namespace g = kts::global;

namespace kts {
Value tcond_sample();  // a condition script of the status tests
}

namespace {

using Sheet = std::vector<std::vector<const char*>>;

class SheetLoaders : public kwtest::TablesWorld {
 protected:
  std::vector<std::string> calls;
  std::string cond;

  void SetUp() override {
    TablesWorld::SetUp();
    kts::triggerTypeMap = Builtin("ds_map_create");
    Builtin("ds_map_set", {kts::triggerTypeMap, "battleStart", 21});
    kwtest::StandIn("scr_readsheet_handle_triggerfuncts", [this](const Args& a) {
      calls.push_back("instruction " + Show(a[0]) + " " + Show(kts::csv[a[0]][0]));
      return Value();
    });
    cond = Show(kts::ref(kts::tcond_sample));
  }
  // The sheet a load reads, its first row the header.
  void Serve(const char* name, Sheet rows) { WriteSheet(name, rows); }
  // Records calls of a stubbed row routine by name and arguments.
  void Record(const char* name) {
    kwtest::StandIn(name, [this, name](const Args& a) {
      std::string line = name;
      for (int i = 0; i < a.count(); ++i) line += " " + Show(a[i]);
      calls.push_back(line);
      return Value();
    });
  }
};

TEST_F(SheetLoaders, AllySheetDeclaresClassesAndTheirPrograms) {
  Serve("Data/Allies", {{"AllyHeader", "al_from_header_row"},
         {"AllyHeader", "al_sheet_zazeza"},
         {},
         {"AllyParams", "x"},
         {"TriggerHeader", "battleStart", "sample", "nothing"},
         {"TriggerSet", "strength"},
         {"AllyHeader"},
         {"Other", "al_other"}});
  kts::scr_readsheet_ally("Data/Allies", "spr_allies", false);
  EXPECT_EQ(Show(g::allyData), R"([ [ "al_sheet_zazeza","","",0,105,0,"","","","",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 ] ])");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::allyDataKeyMap, "al_from_header_row")), "undefined");
  EXPECT_EQ(Show(g::triggerInstructions[0][0]), "[ 21," + cond + " ]");
  EXPECT_EQ(calls, (std::vector<std::string>{"instruction 4 TriggerSet"}));
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SheetLoaders, EnemySheetGoesThroughTheEnemyRoutines) {
  for (const char* name : {"scren_data_set", "scren_data_elm", "scren_data_trig"}) Record(name);
  Serve("Data/Enemies", {{"Kind"},
         {"EnemyHeader", "en_wolf"},
         {"EnemyParams", "anim_wolf", "ff0000"},
         {"EnemyParams", "short"},
         {"EnemyPatterns", "x"},
         {"AllyHeader", "al_ignored"},
         {"TriggerHeader", "unknown", "sample"},
         {"TriggerPattern", "fire"}});
  kts::trigger_inst_current = 4;
  kts::scr_readsheet_enemy("Data/Enemies", "spr_enemies", false);
  EXPECT_EQ(calls, (std::vector<std::string>{"scren_data_set en_wolf", "scren_data_elm 3 anim_wolf 4 255",
                                             "scren_data_trig undefined", "instruction 6 TriggerPattern"}));
  EXPECT_EQ(Show(g::triggerInstructions[4][0][1]), cond);
  EXPECT_EQ(kts::array_length(g::allyData).AsInt(), 1);
}

TEST_F(SheetLoaders, EncounterSheetWritesTriplesOfKnownEnemies) {
  g::enemyDataKeyMap = Builtin("ds_map_create");
  g::encounterDataKeyMap = Builtin("ds_map_create");
  Builtin("ds_map_set", {g::enemyDataKeyMap, "en_a", 0});
  Builtin("ds_map_set", {g::enemyDataKeyMap, "en_b", 1});
  kts::encounter_data_entry_num = -1;
  kwtest::StandIn("screnc_data_set", [](const Args& a) {
    ++kts::encounter_data_entry_num;
    Builtin("ds_map_set", {g::encounterDataKeyMap, a[0], kts::encounter_data_entry_num});
    g::encounterData[kts::encounter_data_entry_num][0] = a[0];
    g::encounterData[kts::encounter_data_entry_num][1] = 1;
    return Value();
  });
  Serve("Data/Encounters", {{"enc_header", "en_a", "1", "2"},
         {"enc_two", "en_a", "10", "20", "en_b", "-5", "6.5"},
         {"enc_gap", "en_a", "1", "2", "", "3", "4"},
         {"enc_unknown", "en_x", "1", "2", "en_b", "3", "4"},
         {"enc_two", "en_b", "0", "0"},
         {},
         {"enc_short", "en_a", "7"}});
  kts::scr_readsheet_encounter("Data/Encounters");
  EXPECT_EQ(Show(g::encounterData[0]), R"([ "enc_two",1,"en_a",10,20,"en_b",-5,6.50 ])");
  EXPECT_EQ(Show(g::encounterData[1]), R"([ "enc_gap",1,"en_a",1,2 ])");
  EXPECT_EQ(Show(g::encounterData[2]), R"([ "enc_unknown",1,0,0,0,"en_b",3,4 ])");
  // A row that stops after an x offset takes 0 for y instead of reading past its end.
  EXPECT_EQ(Show(g::encounterData[3]), R"([ "enc_short",1,"en_a",7,0 ])");
  EXPECT_EQ(kts::array_length(g::encounterData).AsInt(), 4);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR!! Enemy key not found: en_x for encounter key:  enc_unknown",
                                                  "ERROR!! Duplicate encounter key: enc_two"}));
}

TEST_F(SheetLoaders, ItemSheetFillsEntriesByTypeNameWithTheIcon) {
  kts::itemTypeMap = Builtin("ds_map_create");
  kts::scr_readsheet_init_itemtypes();
  struct Case {
    const char* name;
    const char* kind;
  } types[] = {{"Character", "0"}, {"Weapon", "1"}, {"Loot", "2"}, {"Pickup", "4"}, {"None", "7"}, {"Potion", "undefined"}};
  for (const Case& c : types) EXPECT_EQ(Show(kts::ds_map_find_value(kts::itemTypeMap, c.name)), c.kind) << c.name;
  EXPECT_EQ(Builtin("ds_map_size", {kts::itemTypeMap}).AsInt(), 5);

  // A sheet of only its header changes nothing.
  Serve("Data/Items", {{"ItemHeader", "it_header", "0"}});
  kts::scr_readsheet_items("Data/Items", "spr_items", false);
  EXPECT_EQ(Show(kts::item_data_entry_max), "-1");

  kwtest::FakeImages_Install();
  kwtest::FakeImages_Register("spr_items", 321);
  Serve("Data/Items", {{"Kind"},
         {"ItemHeader", "it_bell", "0"},
         {"ItemParams", "Weapon", "3"},
         {"ItemParams", "Unknown"},
         {"TriggerHeader", "battleStart", "nothing", "sample"},
         {"TriggerCondition", "x"}});
  kts::scr_readsheet_items("Data/Items", "spr_items", true);
  EXPECT_EQ(ItemIndex("it_bell"), "0");
  EXPECT_EQ(Show(g::itemData[0][0][1]), "1");
  EXPECT_EQ(Show(g::itemData[0][0][4]), "321");
  EXPECT_EQ(Show(g::itemData[0][0][5]), "3");
  EXPECT_EQ(Show(g::triggerInstructions[0][0]), "[ 21," + cond + " ]");
  EXPECT_EQ(Show(g::itemData[0][0][17]), "0");
  EXPECT_EQ(calls, (std::vector<std::string>{"instruction 4 TriggerCondition"}));
}

TEST_F(SheetLoaders, AnimationSheetSkipsColumnsFiveToEight) {
  kts::animation_data_entry_num = 0;
  kwtest::StandIn("scranim_data_set", [this](const Args& a) {
    calls.push_back("set " + Show(a[0]));
    return Value();
  });
  kwtest::StandIn("scranim_data_elm", [this](const Args& a) {
    std::string line = "elm";
    for (int i = 0; i < a.count(); ++i) line += " " + Show(a[i]) + (a[i].Kind() == VALUE_STRING ? "'" : "");
    calls.push_back(line);
    return Value();
  });
  Serve("Data/Anims", {{"Key"},
         {"anim_a", "spr_a", "12", "1.5", "4", "x", "x", "x", "x", "0:1:2", "3:4"},
         {},
         {"anim_short", "spr"}});
  kts::scr_readsheet_anim("Data/Anims");
  EXPECT_EQ(calls, (std::vector<std::string>{"set anim_a", "elm 1 spr_a' 2 12 3 1.50 4 4"}));
  EXPECT_EQ(Show(g::animationData[0][9]), "0:1:2");
  EXPECT_EQ(Show(g::animationData[0][10]), "3:4");
  EXPECT_EQ(kts::array_length(g::animationData[0]).AsInt(), 11);
  EXPECT_EQ(Show(g::animationData[0][5]), "0");
}

}  // namespace
