// The projectile look table: the driver's looks and sound sets at their indices, the
// look rows as stored, and the row routines' conversions, type warnings and duplicates.
#include "TableNames.h"
#include "TablesWorld.h"
#include "fixtures/FakeSprites.h"

using kts::Args;
using kts::i64;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Projectiles : public kwtest::TablesWorld {
 protected:
  void SetUp() override {
    TablesWorld::SetUp();
    // The looks' sprites as real sprite records at the game's indices: the placeholder
    // (105) 42 x 20, the laser's (338) 16 x 24, every other one 1 x 1.
    for (int i = 0; i <= 366; ++i) {
      const int index = i == 105   ? kwtest::AddSprite(0, 0, 41, 19)
                        : i == 338 ? kwtest::AddSprite(0, 0, 15, 23)
                                   : kwtest::AddSprite(0, 0, 0, 0);
      ASSERT_EQ(index, i);
    }
  }
  static std::string Entry(const char* key) { return Show(kts::ds_map_find_value(g::projDataKeyMap, key)); }
};

TEST_F(Projectiles, TheDriverGivesEveryLookAndSoundSetItsIndex) {
  kts::scr_projectile_internal_data();
  EXPECT_EQ(Messages(), std::vector<std::string>{});

  // Key, type, looks in the entry.
  struct Look {
    const char* key;
    int type, looks;
  } looks[] = {{"pjn_none", 0, 1},   {"pjb_invis", 1, 1},  {"pjb_water", 1, 3},  {"pjb_dark", 1, 2},
               {"pjb_dark2", 1, 2},  {"pjb_fire", 1, 1},   {"pjb_fire2", 1, 3},  {"pjb_light", 1, 2},
               {"pjb_light2", 1, 3}, {"pjb_blade", 1, 2},  {"pjl_laser", 2, 1},  {"pjr_ray", 3, 2},
               {"pjln_line", 4, 2},  {"pjdn_donut", 5, 2}, {"pjcn_cone", 6, 2},  {"pjcr_circle", 7, 2}};
  ASSERT_EQ(std::size(looks), std::size(kwtest::kLookKeys));
  for (size_t i = 0; i < std::size(looks); ++i) {
    SCOPED_TRACE(looks[i].key);
    EXPECT_STREQ(looks[i].key, kwtest::kLookKeys[i]);
    EXPECT_EQ(Entry(looks[i].key), std::to_string(i));
    Value type = kts::ds_map_find_value(g::projTypeKeyMap, looks[i].key);
    EXPECT_EQ(Show(type), std::to_string(looks[i].type));
    EXPECT_EQ(type.Kind(), (uint32_t)VALUE_INT64);
    EXPECT_EQ(kts::array_length(g::projData[i]).AsInt(), looks[i].looks);
  }
  EXPECT_EQ(Show(kwtest::Builtin("ds_map_size", {g::projDataKeyMap})), "16");
  // "pjn_none" keeps the loader's placeholder look.
  EXPECT_EQ(Show(g::projData[0]), "[ [ 0 ] ]");
  for (size_t i = 0; i < std::size(kwtest::kSoundSetKeys); ++i) {
    EXPECT_EQ(Show(kts::ds_map_find_value(g::projSfxKeyMap, kwtest::kSoundSetKeys[i])), std::to_string(i));
  }
  EXPECT_EQ(Show(kts::proj_sfx_entry_num), "23");

  // Whole rows of each shape, as stored. Bullet frames are lists of texts; the facing
  // stays an integer; the laser's beam is a scale of its 16 pixel wide sprite; the ray
  // gets its body sprite's size (the placeholder's 42 x 20).
  EXPECT_EQ(Show(g::projData[2][1]), R"([ 1,"whirlpool",252,[ "0" ],8,2,1,540,1,195,1 ])");
  EXPECT_EQ(Show(g::projData[2][2]), R"([ 2,"swirl",405,[ "0","1" ],8,2,2,-720,0.70,38,0 ])");
  EXPECT_EQ(Value(g::projData[2][2][6]).Kind(), (uint32_t)VALUE_INT64);
  EXPECT_EQ(Show(g::projData[6][0]), R"([ 0,"fireball",275,[ "0","1" ],8,2,0,60,0.60,60,3 ])");
  EXPECT_EQ(Show(g::projData[9][0][3]), R"([ "0" ])");
  EXPECT_EQ(Show(g::projData[10][0]), R"([ 0,"normal",338,[ "0" ],8,2,16,18.75 ])");
  EXPECT_EQ(Show(g::projData[11][0]), R"([ 0,"invis",105,105,2,390,0.10,42,20 ])");
  EXPECT_EQ(Show(g::projData[11][1]), R"([ 1,"normal",366,132,2,390,0.10,1,1 ])");
  EXPECT_EQ(Show(g::projData[12][1]), R"([ 1,"color",16777215,-1,1 ])");
  EXPECT_EQ(Show(g::projData[15][0]), R"([ 0,"invis",-1,0 ])");
  EXPECT_EQ(Value(g::projData[15][1][3]).Kind(), (uint32_t)VALUE_BOOL);
}

TEST_F(Projectiles, BulletFramesBecomeListsOfTexts) {
  kts::scrpj_data_set("pjb_test", i64(1));
  struct Case {
    Value frames;
    const char* stored;
  } cases[] = {{"0:1", R"([ "0","1" ])"}, {0, R"([ "0" ])"}, {"0", R"([ "0" ])"}, {5, R"([ "5" ])"},
               {"3:3:7", R"([ "3","3","7" ])"}, {"", R"([ "" ])"}};
  for (const Case& c : cases) {
    kts::scrpj_bullet_data_row({0, "b", 7, c.frames, 8});
    EXPECT_EQ(Show(g::projData[0][0][3]), c.stored) << Show(c.frames);
    EXPECT_EQ(kts::array_length(g::projData[0][0]).AsInt(), 5);
  }
}

TEST_F(Projectiles, RowsOfTheWrongShapeAreStoredWithAWarning) {
  kts::scrpj_data_set("pjb_a", i64(1));
  kts::scrpj_data_set("pjb_b", i64(1));
  kts::scrpj_cone_data_row({0, "visible", -1, true});
  kts::scrpj_line_data_row({1, "color", 255, -1, true});
  kts::scrpj_bullet_data_row({2, "fine", 7, 0});
  EXPECT_EQ(Messages(), (std::vector<std::string>{"WARNING!!  Pattern type not correctly set for projectle 1",
                                                  "WARNING!!  Pattern type not correctly set for projectle 1"}));
  EXPECT_EQ(Show(g::projData[1]), R"([ [ 0,"visible",-1,1 ],[ 1,"color",255,-1,1 ],[ 2,"fine",7,[ "0" ] ] ])");
}

TEST_F(Projectiles, ADuplicateKeyKeepsTheFirstEntryAndItsRowsGoToTheEntryBefore) {
  kts::scrpj_data_set("pjb_a", i64(1));
  kts::scrpj_data_set("pjcn_b", i64(6));
  kts::scrpj_data_set("pjb_a", i64(2));
  EXPECT_EQ(Messages(), (std::vector<std::string>{"ERROR!! Duplicate projectile key: pjb_a"}));
  EXPECT_EQ(Entry("pjb_a"), "0");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::projTypeKeyMap, "pjb_a")), "1");
  EXPECT_EQ(Show(kts::proj_data_entry_num), "1");
  EXPECT_EQ(Show(kts::proj_data_entry_type), "6");
  kts::scrpj_cone_data_row({0, "invis", -1, false});
  EXPECT_EQ(Show(g::projData[1][0]), R"([ 0,"invis",-1,0 ])");
  EXPECT_EQ(Messages().size(), 1u);
}

TEST_F(Projectiles, LooksInAnyOrderAndRedefinedFieldByField) {
  kts::scrpj_data_set("pjn_none", i64(0));
  kts::scrpj_data_set("pjb_a", i64(1));
  kts::scrpj_bullet_data_row({2, "late", 7, 0, 8, 2, i64(1), 60, 1, 22, 0});
  kts::scrpj_bullet_data_row({2, "again", 105});
  EXPECT_EQ(Show(g::projData[1]), R"([ 0,0,[ 2,"again",105,[ "0" ],8,2,1,60,1,22,0 ] ])");
  // A row of no arguments writes nothing.
  kts::scrpj_bullet_data_row({});
  EXPECT_EQ(kts::array_length(g::projData[1]).AsInt(), 3);
}

}  // namespace
