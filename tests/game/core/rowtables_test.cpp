// The trinket and hallway tables, the dialogue and quest data, and the readers of
// received message fields.
#include <cmath>

#include "TablesWorld.h"
#include "game/text/text.h"

using kts::Args;
using kts::Value;
using kwtest::Builtin;
using kwtest::ListOf;
using kwtest::Show;
namespace g = kts::global;

namespace {

class RowTables : public kwtest::TablesWorld {};

TEST_F(RowTables, TrinketRowsReopenKeepingFlagsAndProgramReferences) {
  kts::scrtr_data_set("tr_nothing");
  kts::scrtr_data_trig({3});
  kts::scrtr_data_set("tr_bell");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::trinketDataKeyMap, "tr_nothing")), "0");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::trinketDataKeyMap, "tr_bell")), "1");
  EXPECT_EQ(Show(g::trinketData[0][20]), "0");

  kts::scrtr_data_elm({4, 17, 6, 255, 12, false, 15, 8});
  kts::scrtr_data_trig({4});
  kts::scrtr_data_trig({5});
  // Reopening resets the fields, keeps the index, field 15 and the references.
  kts::scrtr_data_set("tr_bell");
  EXPECT_EQ(Show(kts::trinket_data_entry_num), "1");
  EXPECT_EQ(Show(kts::trinket_data_entry_max), "1");
  const Value row = g::trinketData[1];
  EXPECT_EQ(Show(row[0]), "tr_bell");
  for (int f : {1, 2, 3}) EXPECT_EQ(Show(row[f]), "") << f;
  const char* defaults[] = {"105", "4", "16777215", "0", "0", "1", "0", "0", "1"};
  for (int f = 4; f <= 12; ++f) EXPECT_EQ(Show(row[f]), defaults[f - 4]) << f;
  EXPECT_EQ(Show(row[15]), "8");
  for (int f : {16, 17, 18, 19}) EXPECT_EQ(Show(row[f]), "0") << f;
  EXPECT_EQ(Show(row[20]), "1");
  EXPECT_EQ(Show(row[21]), "2");
  kts::scrtr_data_trig({6});
  EXPECT_EQ(Show(g::trinketData[1][20]), "3");
  EXPECT_EQ(Show(kts::trigger_cond_current), "1");
}

TEST_F(RowTables, HallwayRowsAndTheBasePool) {
  kts::scrhw_data_set("hw_outskirts");
  kts::scrhw_data_elm({1, 1});
  kts::scrhw_data_set("hw_nest");
  kts::scrhw_data_set("hw_nest");
  EXPECT_EQ(Show(g::hallwayData), R"([ [ "hw_outskirts",1 ],[ "hw_nest",0 ],[ "hw_nest",0 ] ])");
  EXPECT_EQ(Value(g::hallwayData[1][1]).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(Show(kts::ds_map_find_value(g::hallwayDataKeyMap, "hw_nest")), "2");

  const std::vector<std::string> pool = {"hw_nest", "hw_arsenal", "hw_lighthouse", "hw_streets", "hw_lakeside"};
  kts::scr_readsheet_populate_possible_halls();
  EXPECT_EQ(ListOf(g::possibleHallkeyListBase), pool);
  kts::scr_readsheet_populate_possible_halls();
  std::vector<std::string> twice = pool;
  twice.insert(twice.end(), pool.begin(), pool.end());
  EXPECT_EQ(ListOf(g::possibleHallkeyListBase), twice);
}

TEST_F(RowTables, DialogueEntriesCoverEveryGroupAndNothingBeyond) {
  kts::scr_read_dialog_data();
  EXPECT_EQ(Show(kts::dialog_index), "88");
  EXPECT_TRUE(Messages().empty());
  struct Case {
    const char* key;
    const char* index;
  } cases[] = {{"dialog_hearts_1", "0"},     {"dialog_hearts_7", "6"},      {"dialog_hearts_8", "undefined"},
               {"dialog_shopkeeper_1", "7"}, {"dialog_shopkeeper_20", "26"}, {"dialog_shopkeeper_21", "undefined"},
               {"dialog_birds_12", "38"},    {"dialog_wolf_1", "39"},        {"dialog_dragon_12", "62"},
               {"dialog_mouse_1", "63"},     {"dialog_frog_12", "86"},       {"dialog_other_1", "87"},
               {"dialog_other_2", "undefined"}, {"dialog_error", "88"}};
  for (const Case& c : cases) EXPECT_EQ(Show(kts::ds_map_find_value(g::dialogDataKeyMap, c.key)), c.index) << c.key;
  EXPECT_EQ(Show(g::dialogData[88]), R"([ "dialog_error","dialog_other",2 ])");
  EXPECT_EQ(Show(g::dialogData[26]), R"([ "dialog_shopkeeper_20","dialog_shopkeeper",20 ])");
  EXPECT_EQ(kts::array_length(g::dialogData).AsInt(), 89);
}

TEST_F(RowTables, QuestLinesRunInOrderFromNoLineAndNoStep) {
  std::vector<std::string> order;
  for (const char* line : {"hearts", "shopkeeper", "birds", "wolf", "dragon", "mouse", "frog", "other", "battle",
                           "credits"}) {
    kwtest::StandIn(std::string("scrdtqu_") + line, [&order, line](const Args&) {
      order.push_back(std::string(line) + " " + Show(kts::quest_index) + " " + Show(kts::step_index));
      kts::quest_index = 5;
      kts::step_index = 2;
      return Value();
    });
  }
  kts::quest_index = 3;
  kts::step_index = 3;
  kts::scr_read_quest_data();
  EXPECT_EQ(order, (std::vector<std::string>{"hearts -1 -1", "shopkeeper 5 2", "birds 5 2", "wolf 5 2", "dragon 5 2",
                                             "mouse 5 2", "frog 5 2", "other 5 2", "battle 5 2", "credits 5 2"}));
}

// A message map holding one field "v", or none when the value is undefined.
class Readers : public kwtest::TablesWorld {
 protected:
  Value map;
  void SetUp() override {
    TablesWorld::SetUp();
    map = Builtin("ds_map_create");
  }
  Value Field(const Value& v) {
    Builtin("ds_map_clear", {map});
    if (!v.IsUndefined()) Builtin("ds_map_add", {map, "v", v});
    return map;
  }
};

TEST_F(Readers, BoolIsTrueOnlyAboveZeroByMoreThanTheEpsilon) {
  struct Case {
    Value v;
    bool expected;
  } cases[] = {{1, true},           {0.5, true},   {0, false},          {0.000001, false},
               {-1, false},         {Value(), false}, {kts::i64(2), true}, {"1", false},
               {"abc", false},      {true, true}};
  for (const Case& c : cases) {
    const Value r = kts::scrom_read_bool(Field(c.v), "v");
    EXPECT_EQ(r.Kind(), (uint32_t)VALUE_BOOL) << Show(c.v);
    EXPECT_EQ(r.AsReal() > 0.5, c.expected) << Show(c.v);
  }
}

TEST_F(Readers, BoundedNumberFallsBackToTheThirdArgument) {
  struct Case {
    Value v, fallback, limit;
    const char* expected;
  } cases[] = {
      {5, 0, 10, "5"},        {10, 0, 10, "10"},  {0, 0, 10, "0"},       {11, 0, 10, "0"},
      {-1, 0, 10, "0"},       {10.000001, 0, 10, "10"},
      {11, 10, 0, "10"},      {-1, 10, 0, "10"},  {4, 10, 0, "4"},
      // What did not arrive as a number never comes through.
      {Value(), 3, 10, "3"},  {"7", 3, 10, "3"},  {"abc", 3, 10, "3"},   {kts::i64(7), 3, 10, "7"},
      {std::nan(""), 3, 10, "3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(kts::scrom_read_num_bound(Field(c.v), "v", c.fallback, c.limit)), c.expected)
        << Show(c.v) << " in " << Show(c.fallback) << ".." << Show(c.limit);
  }
}

TEST_F(Readers, StringGoesThroughBothFilterStages) {
  kts::global::onlineSwearFilter = true;
  kts::scr_stringsanitize_init_swears();
  EXPECT_EQ(Show(kts::scrom_read_string(Field("a#b|c f#uck"), "v")), "abc ????");
  EXPECT_EQ(Show(kts::scrom_read_string(Field(3), "v")), "3");
}

}  // namespace
