// Animation rows: frame lists into an actor's arrays, the groups' order, an actor
// taking the look of a row (with the sprite reload); and dialogue entries.
#include "TableNames.h"
#include "FakeImages.h"
#include "TablesWorld.h"

using kts::Args;
using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Animations : public kwtest::TablesWorld {
 protected:
  void SetUp() override {
    TablesWorld::SetUp();
  }
};

TEST_F(Animations, FrameTextsBecomeFramesOfTheirKind) {
  struct Case {
    Value text;
    const char* frames;
    int length;
  } cases[] = {
      {"7:8:9", "[ 7,8,9 ]", 3},
      {"0", "[ 0 ]", 1},
      {5, "[ 5 ]", 1},
      {"8:9:8:9", "[ 8,9,8,9 ]", 4},
      {"12:11:10:9:8:7", "[ 12,11,10,9,8,7 ]", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Show(c.text));
    kts::animations = 0;
    kts::scrdt_anim_single(2, 8, c.text);
    EXPECT_EQ(Show(kts::animations[2]), c.frames);
    EXPECT_EQ(Value(kts::animations[2][0]).Kind(), (uint32_t)VALUE_REAL);
    EXPECT_EQ(Show(kts::animationLength[2]), std::to_string(c.length));
    EXPECT_EQ(Show(kts::animationFrameRate[2]), "8");
  }
  // A shorter list over a longer one leaves the old tail, past the length.
  kts::scrdt_anim_single(1, 8, "13:14:15:16");
  kts::scrdt_anim_single(1, 4, "11:12");
  EXPECT_EQ(Show(kts::animations[1]), "[ 11,12,15,16 ]");
  EXPECT_EQ(Show(kts::animationLength[1]), "2");
  EXPECT_EQ(Show(kts::animationFrameRate[1]), "4");
}

TEST_F(Animations, TheGroupsRunInTheirOrder) {
  std::vector<std::string> ran;
  for (const char* n : kwtest::kAnimationGroups) {
    kwtest::StandIn(n, [&ran, n](const Args&) {
      ran.push_back(n);
      return Value();
    });
  }
  kts::scr_animations_internal_data();
  EXPECT_EQ(ran, std::vector<std::string>(std::begin(kwtest::kAnimationGroups), std::end(kwtest::kAnimationGroups)));
}

// The sprite manager sits at its index of the game, behind objects that only fill places.
class AnimationLooks : public Animations {
 protected:
  std::vector<kwtest::ObjectSpec> Objects() const override {
    static const std::vector<std::string> places = [] {
      std::vector<std::string> n;
      for (int i = 2; i < kts::obj_loadsprite_manager; ++i) n.push_back("obj_place_" + std::to_string(i));
      return n;
    }();
    std::vector<kwtest::ObjectSpec> objects = TablesWorld::Objects();
    for (const std::string& n : places) objects.push_back({n.c_str()});
    objects.push_back({"obj_loadsprite_manager"});
    return objects;
  }

  // Row 0 "anim_idle" ends at field 9, row 1 "anim_hero" at field 13. The image registry
  // has "idle" loaded as sprite 300; "hero" reads as the placeholder until the sprite
  // manager's reload loads its file at once.
  void SetUp() override {
    Animations::SetUp();
    ASSERT_EQ(ObjectIndex("obj_loadsprite_manager"), kts::obj_loadsprite_manager);
    g::animationDataKeyMap = kwtest::Builtin("ds_map_create");
    kts::ds_map_add(g::animationDataKeyMap, "anim_idle", 0);
    kts::ds_map_add(g::animationDataKeyMap, "anim_hero", 1);
    g::animationData[0][0] = "idle";
    g::animationData[0][9] = "0:1";
    g::animationData[1][0] = "hero";
    g::animationData[1][1] = "Animations/hero.png";
    g::animationData[1][2] = 4;
    g::animationData[1][3] = 50;
    g::animationData[1][4] = 90;
    const char* kinds[] = {"0:1:2", "3", "4:5", "6:7:8:9", "10"};
    for (int k = 0; k < 5; ++k) g::animationData[1][9 + k] = kinds[k];
    g::animationHeadOffsetX[0][0] = -3;
    g::animationHeadOffsetY[0][0] = -40;
    g::animationHeadOffsetX[1][0] = 5;
    g::animationHeadOffsetY[1][0] = -60;
    // The sprite manager's timer reads game time.
    kts::scr_reset_game_time();
    kwtest::FakeImages_Install();
    kwtest::FakeImages_Register("idle", 300);
    kwtest::FakeImages::Get().next = 301;
    kwtest::FakeImages::Get().files["Animations/hero.png"] = {400, 100};
  }
  std::vector<std::string>& Loads() { return kwtest::FakeImages::Get().calls; }
};

TEST_F(AnimationLooks, KindsSpriteAndHeadOffsetComeFromTheRow) {
  kts::scrdt_animations("anim_idle");
  EXPECT_EQ(Show(kts::animationDtId), "0");
  EXPECT_EQ(Show(kts::animationFrameRate), "[ 4 ]");
  EXPECT_EQ(Show(kts::animations), "[ [ 0,1 ] ]");
  EXPECT_EQ(Show(kts::sprite), "300");
  EXPECT_EQ(Show(kts::headOffsetX), "-3");
  EXPECT_EQ(Show(kts::headOffsetY), "-40");
  EXPECT_TRUE(Loads().empty());

  // A sprite still loading, with no manager: the placeholder stays.
  kts::scrdt_animations("anim_hero");
  EXPECT_EQ(Show(kts::animationDtId), "1");
  EXPECT_EQ(Show(kts::animationFrameRate), "[ 4,8,8,8,8 ]");
  EXPECT_EQ(Show(kts::animationLength), "[ 3,1,2,4,1 ]");
  EXPECT_EQ(Show(kts::animations[3]), "[ 6,7,8,9 ]");
  EXPECT_EQ(Show(kts::sprite), "105");
  EXPECT_EQ(Show(kts::headOffsetX), "5");
  EXPECT_TRUE(Loads().empty());

  // With the manager, the row's image is loaded at once with its origin, and the sprite
  // is asked for again.
  Create("obj_loadsprite_manager", 7);
  kts::scrdt_animations("anim_hero");
  EXPECT_EQ(Loads(), std::vector<std::string>{"sprite_add Animations/hero.png 4 0 0 0 0"});
  EXPECT_EQ(kwtest::FakeImages::Get().Origin(301), "50,90");
  EXPECT_EQ(Show(kts::sprite), "301");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(AnimationLooks, AnUnknownKeyTakesRowZeroAndIsLogged) {
  kts::scrdt_animations("anim_hero");
  kts::scrdt_animations("anim_nobody");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"WARNING!!! Animation key doesn't exist: anim_nobody"}));
  EXPECT_EQ(Show(kts::animationDtId), "0");
  EXPECT_EQ(Show(kts::sprite), "300");
  EXPECT_EQ(Show(kts::headOffsetY), "-40");
  // Kind 0 is rewritten; the kinds the longer row gave stay behind it.
  EXPECT_EQ(Show(kts::animations[0]), "[ 0,1,2 ]");
  EXPECT_EQ(Show(kts::animationLength), "[ 2,1,2,4,1 ]");
}

class DialogEntries : public kwtest::TablesWorld {};

TEST_F(DialogEntries, ADuplicateKeyPointsAtTheNewerEntry) {
  kts::scrdt_dialog_entry("dialog_error", "dialog_other", 0);
  kts::scrdt_dialog_entry("dialog_hearts_1", "dialog_other", 1);
  kts::scrdt_dialog_entry("dialog_hearts_1", "dialog_story", 2);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"WARNING!!!  Duplicate dialog key: dialog_hearts_1"}));
  EXPECT_EQ(Show(kts::dialog_index), "2");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::dialogDataKeyMap, "dialog_hearts_1")), "2");
  EXPECT_EQ(Show(kts::ds_map_find_value(g::dialogDataKeyMap, "dialog_error")), "0");
  EXPECT_EQ(Show(g::dialogData),
            R"([ [ "dialog_error","dialog_other",0 ],[ "dialog_hearts_1","dialog_other",1 ],[ "dialog_hearts_1","dialog_story",2 ] ])");
}

}  // namespace
