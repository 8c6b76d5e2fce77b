// The status-effect table: registration, field writes, trigger program headers (also of
// the class table), the copy into a status instance, the sheet form and the flag check.
#include "FakeImages.h"
#include "TablesWorld.h"

using kts::Args;
using kts::i64;
using kts::undefined;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace kts {
// A condition script the sheet form can find by name.
Value tcond_sample() {
  KTS_FRAME(tcond_sample);
  return true;
}
KTS_SCRIPT(tcond_sample);
}  // namespace kts

namespace {

class Statuses : public kwtest::TablesWorld {};

TEST_F(Statuses, RegistrationGivesDenseIdsDefaultsAndSkipsDuplicates) {
  kts::scrhbs_data_set("hbs_none");
  kts::scrhbs_data_set_ext("hbs_burn_2", "hbs_burn");
  kts::scrhbs_data_set("hbs_stun");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::hbsDataKeyMap, "hbs_none")), "0");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::hbsDataKeyMap, "hbs_burn_2")), "1");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::hbsDataKeyMap, "hbs_stun")), "2");
  EXPECT_EQ(Show(g::hbsInfo[0]), R"([ "hbs_none","hbs_none","","",105,0,16777215,1,1,1,0,0,0,1,0,0,0,0 ])");
  EXPECT_EQ(Show(g::hbsInfo[1]), R"([ "hbs_burn_2","hbs_burn","","",105,0,16777215,1,1,1,0,0,0,1,0,0,0,0 ])");
  for (int f : {8, 9, 10, 11, 12, 13, 17}) EXPECT_EQ(Value(g::hbsInfo[0][f]).Kind(), (uint32_t)VALUE_BOOL) << f;
  for (int f : {14, 15}) EXPECT_EQ(Value(g::hbsInfo[0][f]).Kind(), (uint32_t)VALUE_INT64) << f;
  // The extended form leaves field 11 to the array's growth.
  EXPECT_EQ(Value(g::hbsInfo[1][11]).Kind(), (uint32_t)VALUE_REAL);
  EXPECT_EQ(Show(kts::trigger_insert_place), "18");

  // A duplicate is logged and changes nothing; what follows it writes the row before.
  kts::trigger_insert_place = 19;
  kts::scrhbs_data_set("hbs_none");
  kts::scrhbs_data_set_ext("hbs_burn_2", "other");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR!! Duplicate hbs key: hbs_none",
                                                  "ERROR!! Duplicate hbs key: hbs_burn_2"}));
  EXPECT_EQ(Show(kts::hbs_data_entry_num), "2");
  EXPECT_EQ(Show(kts::trigger_insert_place), "19");
  EXPECT_EQ(Show(g::hbsInfo[1][1]), "hbs_burn");
  kts::scrhbs_data_elm({6, 255});
  EXPECT_EQ(Show(g::hbsInfo[2][6]), "255");
}

TEST_F(Statuses, FieldWritesTakePairsOrWarnWithTheRowNumber) {
  kts::scrhbs_data_set("hbs_none");
  kts::scrhbs_data_set("hbs_burn_0");
  const std::string before = Show(g::hbsInfo[1]);
  struct Case {
    std::vector<Value> args;
  } bad[] = {{{4, 300, 5}}, {{}}, {{9}}};
  for (const Case& c : bad) {
    Console().clear();
    Value r = c.args.empty()          ? kts::scrhbs_data_elm({})
              : c.args.size() == 1 ? kts::scrhbs_data_elm({c.args[0]})
                                   : kts::scrhbs_data_elm({c.args[0], c.args[1], c.args[2]});
    EXPECT_TRUE(r.IsUndefined());
    EXPECT_EQ(Messages(), (std::vector<std::string>{"INCORRECT NUMBER OF ARGUMENTS FOR scrhbs_data_elm 1"}))
        << c.args.size();
  }
  EXPECT_EQ(Show(g::hbsInfo[1]), before);

  // Later pairs win; any index is taken, past the layout too.
  kts::scrhbs_data_elm({6, 255, 6, 0, 12, true, 22, "far"});
  EXPECT_EQ(Show(g::hbsInfo[1][6]), "0");
  EXPECT_EQ(Show(g::hbsInfo[1][12]), "1");
  EXPECT_EQ(kts::array_length(g::hbsInfo[1]).AsInt(), 23);
  EXPECT_EQ(Show(g::hbsInfo[0][6]), "16777215");
}

TEST_F(Statuses, TriggerProgramsNumberOnAcrossClassesStatusesAndItems) {
  // A class row as the class table's opener leaves it: programs from field 34.
  kts::ally_data_entry_num = 0;
  kts::trigger_insert_place = i64(34);
  kts::scral_data_trig({9});
  EXPECT_EQ(Show(g::allyData[0][34]), "0");
  EXPECT_EQ(Show(kts::trigger_insert_place), "35");

  kts::scrhbs_data_set("hbs_none");
  kts::scrhbs_data_set("hbs_shield");
  kts::scrhbs_data_trig({32, 100001, 100002});
  EXPECT_EQ(Show(kts::trigger_cond_current), "1");
  EXPECT_EQ(Value(kts::trigger_cond_current).Kind(), (uint32_t)VALUE_INT64);
  kts::trigger_cond_current = 3;  // as the instruction definers leave it
  kts::scrhbs_data_trig({29});
  EXPECT_EQ(Show(kts::trigger_cond_current), "1");
  kts::scrit_data_set("it_a", 0);
  kts::scrit_data_trig({35});

  EXPECT_EQ(Show(g::hbsInfo[1][18]), "1");
  EXPECT_EQ(Show(g::hbsInfo[1][19]), "2");
  EXPECT_EQ(kts::array_length(g::hbsInfo[1]).AsInt(), 20);
  EXPECT_EQ(kts::array_length(g::hbsInfo[0]).AsInt(), 18);
  EXPECT_EQ(Show(g::itemData[0][0][17]), "3");
  EXPECT_EQ(Show(g::triggerInstructions), "[ [ [ 9 ] ],[ [ 32,100001,100002 ] ],[ [ 29 ] ],[ [ 35 ] ] ]");
}

TEST_F(Statuses, ACopyIntoAStatusInstanceRegistersItsPrograms) {
  std::vector<std::string> added;
  kwtest::StandIn("scr_triggerrecp_add_trigger_id", [&](const Args& a) {
    added.push_back(Show(a[0]) + " " + Show(a[1]));
    return Value();
  });
  kts::scrhbs_data_set("hbs_none");
  kts::scrhbs_data_set("hbs_haste_0");
  kts::scrhbs_data_elm({2, "Haste", 3, "Faster#and faster", 4, 77, 5, 3, 8, false, 9, true, 12, true, 13, false,
                        14, i64(2)});
  kts::scrhbs_data_trig({29});
  kts::scrhbs_data_trig({30});

  CInstance* status = Create("obj_hotbarStatus");
  CInstance* plain = Create("obj_hotbarStatus");
  {
    kwtest::AsSelf self(status);
    kts::scr_hbstatus_set_data(1);
    EXPECT_EQ(Show(kts::statusId), "1");
    EXPECT_EQ(Show(kts::name), "Haste");
    EXPECT_EQ(Show(kts::desc), "Faster#and faster");
    EXPECT_EQ(Show(kts::sprite), "77");
    EXPECT_EQ(Show(kts::subimg), "3");
    EXPECT_EQ(Show(kts::isVisible), "0");
    EXPECT_EQ(Show(kts::isBuff), "1");
    EXPECT_EQ(Show(kts::displayNumber), "1");
    EXPECT_EQ(Show(kts::displayTimer), "0");
    EXPECT_EQ(Show(kts::refreshType), "2");
  }
  EXPECT_EQ(added, (std::vector<std::string>{"0 1", "1 1"}));
  added.clear();
  {
    kwtest::AsSelf self(plain);
    kts::scr_hbstatus_set_data(0);
  }
  EXPECT_TRUE(added.empty());
}

TEST_F(Statuses, TheSheetFormRegistersStatusesAndTheirPrograms) {
  std::vector<std::string> handled;
  WriteSheet("Data/Statuses", {{"Kind", "Key"},
                               {"StatusHeader", "hbs_sheet"},
                               {"StatusParams", "3", "0.5"},
                               {"TriggerHeader", "battleStart", "sample", "nothing", "sample"},
                               {"TriggerSet", "strength"},
                               {"Comment", "ignored"},
                               {"StatusHeader", "hbs_second"},
                               {"StatusParams", "1", "0"}});
  kwtest::StandIn("scr_readsheet_handle_triggerfuncts", [&](const Args& a) {
    handled.push_back(Show(a[0]) + " " + Show(kts::csv[a[0]][0]));
    return Value();
  });
  kwtest::FakeImages_Install();
  kwtest::FakeImages_Register("spr_statuses", 321);
  kts::triggerTypeMap = kwtest::Builtin("ds_map_create");
  kwtest::Builtin("ds_map_set", {kts::triggerTypeMap, "battleStart", 21});

  kts::scrhbs_data_set("hbs_none");
  kts::scr_readsheet_hbs("Data/Statuses", "spr_statuses", true);
  EXPECT_EQ(Show(kts::ds_map_find_value(g::hbsDataKeyMap, "hbs_sheet")), "1");
  EXPECT_EQ(Show(g::hbsInfo[1][4]), "321");
  EXPECT_EQ(Show(g::hbsInfo[1][5]), "3");
  EXPECT_EQ(Value(g::hbsInfo[1][12]).Kind(), (uint32_t)VALUE_BOOL);
  EXPECT_EQ(Show(g::hbsInfo[1][12]), "1");
  EXPECT_EQ(Show(g::hbsInfo[2][12]), "0");
  // The conditions found fill the header from position 1; one not found leaves no gap.
  const std::string cond = Show(kts::ref(kts::tcond_sample));
  EXPECT_EQ(Show(g::triggerInstructions[0][0]), "[ 21," + cond + "," + cond + " ]");
  EXPECT_EQ(Show(g::hbsInfo[1][18]), "0");
  // Instruction rows go to the trigger engine by their index in the sheet less its header.
  EXPECT_EQ(handled, (std::vector<std::string>{"3 TriggerSet"}));

  // Without the loaded sprite the icon is the asset of that name (none here). Read a
  // second time, both keys are duplicates: the parameters go to the status registered
  // last.
  kts::scr_readsheet_hbs("Data/Statuses", "spr_statuses", false);
  EXPECT_EQ(Show(g::hbsInfo[1][4]), "321");
  EXPECT_EQ(Show(g::hbsInfo[2][4]), "-1");
}

TEST_F(Statuses, TheFlagCheckAnswersWhetherAnyBitOfTheFlagIsSet) {
  struct Case {
    Value word, flag;
    bool set;
  } cases[] = {
      {0, 1, false},          {0, 16384, false},     {i64(1024 | 4), 4, true}, {i64(1024 | 4), 1024, true},
      {i64(1024 | 4), 1028, true}, {i64(1024 | 4), 1, false}, {i64(1024 | 4), 8, false}, {1028.0, 1028, true},
      {i64(128 | 16384), 128, true}, {i64(128 | 16384), 16384, true}, {i64(1), i64(1), true},
  };
  for (const Case& c : cases) {
    g::playerStat[1][2][28] = c.word;
    g::playerStat[0][2][28] = 0;
    Value r = kts::scr_hbsflag_check(1, 2, c.flag);
    EXPECT_EQ(r.Kind(), (uint32_t)VALUE_BOOL);
    EXPECT_EQ((bool)r, c.set) << Show(c.word) << " & " << Show(c.flag);
    EXPECT_FALSE((bool)kts::scr_hbsflag_check(0, 2, c.flag));
  }
}

}  // namespace
