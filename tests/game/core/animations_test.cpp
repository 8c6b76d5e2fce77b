// Animation rows: frame lists into an actor's arrays, the groups' order, an actor
// taking the look of a row (with the sprite reload); and dialogue entries.
#include "TableNames.h"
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

  // Row 0 "anim_idle" ends at field 9, row 1 "anim_hero" at field 13. The sprite loader
  // has "idle" as sprite 300; "hero" answers the placeholder until the manager reloads it.
  std::vector<std::string> reloads;
  bool heroLoaded = false;
  void SetUp() override {
    Animations::SetUp();
    ASSERT_EQ(ObjectIndex("obj_loadsprite_manager"), kts::obj_loadsprite_manager);
    g::animationDataKeyMap = kwtest::Builtin("ds_map_create");
    kts::ds_map_add(g::animationDataKeyMap, "anim_idle", 0);
    kts::ds_map_add(g::animationDataKeyMap, "anim_hero", 1);
    g::animationData[0][0] = "idle";
    g::animationData[0][9] = "0:1";
    g::animationData[1][0] = "hero";
    const char* kinds[] = {"0:1:2", "3", "4:5", "6:7:8:9", "10"};
    for (int k = 0; k < 5; ++k) g::animationData[1][9 + k] = kinds[k];
    g::animationHeadOffsetX[0][0] = -3;
    g::animationHeadOffsetY[0][0] = -40;
    g::animationHeadOffsetX[1][0] = 5;
    g::animationHeadOffsetY[1][0] = -60;
    kwtest::StandIn("scr_loadsprite_get", [this](const Args& a) {
      if (Show(a[0]) == "idle") return Value(300);
      return Value(heroLoaded ? 301 : 105);
    });
    kwtest::StandIn("lsm_load_anim_key", [this](const Args& a) {
      reloads.push_back(Show(a[0]) + " " + Show(a[1]) + " at x " + Show(Value(kts::x)));
      heroLoaded = true;
      return Value();
    });
  }
};

TEST_F(AnimationLooks, KindsSpriteAndHeadOffsetComeFromTheRow) {
  kts::scrdt_animations("anim_idle");
  EXPECT_EQ(Show(kts::animationDtId), "0");
  EXPECT_EQ(Show(kts::animationFrameRate), "[ 4 ]");
  EXPECT_EQ(Show(kts::animations), "[ [ 0,1 ] ]");
  EXPECT_EQ(Show(kts::sprite), "300");
  EXPECT_EQ(Show(kts::headOffsetX), "-3");
  EXPECT_EQ(Show(kts::headOffsetY), "-40");
  EXPECT_TRUE(reloads.empty());

  // A sprite still loading, with no manager: the placeholder stays.
  kts::scrdt_animations("anim_hero");
  EXPECT_EQ(Show(kts::animationDtId), "1");
  EXPECT_EQ(Show(kts::animationFrameRate), "[ 4,8,8,8,8 ]");
  EXPECT_EQ(Show(kts::animationLength), "[ 3,1,2,4,1 ]");
  EXPECT_EQ(Show(kts::animations[3]), "[ 6,7,8,9 ]");
  EXPECT_EQ(Show(kts::sprite), "105");
  EXPECT_EQ(Show(kts::headOffsetX), "5");
  EXPECT_TRUE(reloads.empty());

  // With the manager, it reloads the set as self, and the sprite is asked for again.
  Create("obj_loadsprite_manager", 7);
  kts::scrdt_animations("anim_hero");
  EXPECT_EQ(reloads, std::vector<std::string>{"anim_hero 1 at x 7"});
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
