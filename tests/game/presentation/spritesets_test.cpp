// Sprite sets: what each scene asks for, the pruning of the images it does not name, the
// immediate loads, and a scene change streamed by the sprite manager one image per step
// while its drawing shows the placeholder 105.
#include <algorithm>

#include "game/core/ImageWorld.h"
#include "game/presentation/presentation.h"

using kts::Value;
namespace g = kts::global;

namespace kwtest {
namespace {

class SpriteSets : public ImageWorld {
 protected:
  CInstance* manager = nullptr;
  int animations = 0;

  void SetUp() override {
    ImageWorld::SetUp();
    manager = Create("obj_loadsprite_manager");
    g::animationDataKeyMap = kts::ds_map_create();
    g::animationData = 0;
    g::saveInfo[0] = false;
    g::saveInfo[1] = false;
    g::storyMode = false;
    g::hallwayCurrent = 1;
    StandIn("scr_stage_get_intro_file", [](const kts::Args& a) {
      const int stage = a[0].AsInt();
      return Value(("stage_title_000" + std::to_string(stage >= 1 && stage <= 8 ? stage - 1 : 0) + ".png").c_str());
    });
    FakeImages& f = FakeImages::Get();
    for (const char* p : {"Other/logo_char.png", "Other/logo_title.png", "Other/old.png", "Other/new.png",
                          "CharSelect/charselect_wizard.png", "CharSelect/charselect_ancient.png",
                          "Animations/music_room.png"}) {
      f.files[p] = {600, 400};
    }
  }

  // An animation row: its sprite key "spr_<name>" and file "Animations/<name>.png", 4
  // frames, origin 10, 20.
  void Anim(const std::string& key) {
    const std::string name = key.substr(5);
    kts::ds_map_replace(g::animationDataKeyMap, key.c_str(), animations);
    g::animationData[animations][0] = ("spr_" + name).c_str();
    g::animationData[animations][1] = ("Animations/" + name + ".png").c_str();
    g::animationData[animations][2] = 4;
    g::animationData[animations][3] = 10;
    g::animationData[animations][4] = 20;
    ++animations;
  }
  void Anims(std::initializer_list<const char*> keys) {
    for (const char* k : keys) Anim(k);
  }

  // Runs a scene's scripts as the manager.
  template <typename F>
  void OnManager(F&& f) {
    AsSelf as(manager);
    f();
  }
  Value Queue() { return kts::requiredSprites.of(Value(manager->id)); }
  // The queued keys, sorted (the queue's order is the map's).
  std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    Value key = kts::ds_map_find_first(Queue());
    while (!key.IsUndefined()) {
      keys.push_back(Show(key));
      key = kts::ds_map_find_next(Queue(), key);
    }
    std::sort(keys.begin(), keys.end());
    return keys;
  }
  std::string Entry(const char* key) { return Show(kts::ds_map_find_value(Queue(), key)); }
  void Clear() { kts::ds_map_clear(Queue()); }
  static std::string Get(const char* key) { return Show(kts::scr_loadsprite_get(key)); }
  static std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
  }
};

TEST_F(SpriteSets, TheFirstEntryOfAKeyStays) {
  OnManager([] {
    kts::lsm_add_entry("k", "Other/old.png", 2, 3, 4, true);
    kts::lsm_add_entry("k", "Other/new.png", 1, 0, 0, false);
    kts::lsm_add_entry("plain", "Other/new.png", 1, 5, 6);
  });
  EXPECT_EQ(Entry("k"), R"([ "k","Other/old.png",2,3,4,1 ])");
  EXPECT_EQ(Entry("plain"), R"([ "plain","Other/new.png",1,5,6,0 ])");
  // An animation the table lacks adds nothing; one it has adds its row's five fields.
  Anim("anim_hero");
  OnManager([] {
    kts::lsm_add_entry_by_anim_key("anim_nobody");
    kts::lsm_add_entry_by_anim_key("anim_hero");
  });
  EXPECT_EQ(Keys(), (std::vector<std::string>{"k", "plain", "spr_hero"}));
  EXPECT_EQ(Entry("spr_hero"), R"([ "spr_hero","Animations/hero.png",4,10,20,0 ])");
}

TEST_F(SpriteSets, PruningFreesWhatTheSetDoesNotNameAndWhatItReloads) {
  kts::scr_loadsprite_load_pos("kept", "Other/old.png", 1, 0, 0);        // 300
  kts::scr_loadsprite_load_pos("dropped", "Other/old.png", 1, 0, 0);     // 301
  kts::scr_loadsprite_load_pos("reloaded", "Other/old.png", 1, 0, 0);    // 302
  kts::scr_loadsprite_load_pos_async("pending", "Other/new.png", 1, 0, 0);  // 303
  OnManager([] {
    kts::lsm_add_entry("kept", "Other/new.png", 1, 0, 0);
    kts::lsm_add_entry("reloaded", "Other/new.png", 1, 0, 0, true);
    kts::lsm_add_entry("pending", "Other/new.png", 1, 0, 0);
    kts::lsm_delete_other_sprites();
  });
  EXPECT_EQ(FakeImages::Get().alive, (std::set<int>{300, 303}));
  // Freed keys stay registered and read as not loaded.
  EXPECT_EQ(Show(kts::ds_map_exists(g::loadedSpriteMap, "dropped")), "1");
  EXPECT_EQ(Get("dropped"), "105");
  EXPECT_EQ(Get("reloaded"), "105");
  // The kept image keeps its old file though the entry names another; the reloaded key
  // streams the new file.
  for (int i = 0; i < 3; ++i) Step(manager);
  EXPECT_EQ(Get("kept"), "300");
  std::vector<std::string> requests;
  for (const std::string& c : FakeImages::Get().calls) {
    if (c.rfind("sprite_add_ext", 0) == 0) requests.push_back(c);
  }
  // The pending key's first request, the reload, and the pending key again: it is not
  // loaded yet, and a second request of a pending key is issued.
  EXPECT_EQ(requests.size(), 3u);
  FakeImages_DeliverAll();
  EXPECT_NE(Get("reloaded"), "105");
  EXPECT_NE(Get("pending"), "105");
}

TEST_F(SpriteSets, AnImageLoadedAtOnceIsFreedByTheNextSceneThatDoesNotNameIt) {
  Anim("anim_music_room");
  g::animationData[0][1] = "Animations/music_room.png";
  kts::lsm_load_anim_key("anim_music_room");
  EXPECT_EQ(Get("spr_music_room"), "300");
  EXPECT_EQ(FakeImages::Get().Origin(300), "10,20");
  OnManager([] {
    kts::lsm_sprites_startup();
    kts::lsm_delete_other_sprites();
  });
  EXPECT_EQ(Get("spr_music_room"), "105");
  kts::lsm_load_anim_key("anim_music_room");
  EXPECT_EQ(Get("spr_music_room"), "301");
  // Loaded, it is not loaded again unless asked to reload; an unknown key does nothing.
  kts::lsm_load_anim_key("anim_music_room", false);
  EXPECT_EQ(Get("spr_music_room"), "301");
  kts::lsm_load_anim_key("anim_music_room", true);
  EXPECT_EQ(Get("spr_music_room"), "302");
  EXPECT_EQ(FakeImages::Get().alive.count(301), 0u);
  const size_t calls = FakeImages::Get().calls.size();
  kts::lsm_load_anim_key("anim_nobody", true);
  EXPECT_EQ(FakeImages::Get().calls.size(), calls);
}

TEST_F(SpriteSets, TheStartupAndCharacterSelectSetsFollowTheProgress) {
  const struct {
    bool intro, intro2, story;
    std::vector<std::string> extra;
  } cases[] = {
      {false, false, false, {}},
      {true, false, false, {"story_intro"}},
      {false, true, true, {"story_intro2"}},
      {false, true, false, {}},
      {true, true, true, {"story_intro", "story_intro2"}},
  };
  Anims({"anim_training_dummy", "anim_lobby_map", "anim_lobby_changechar", "anim_lobby_trinketbox"});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.intro) + std::to_string(c.intro2) + std::to_string(c.story));
    Clear();
    g::saveInfo[0] = c.intro;
    g::saveInfo[1] = c.intro2;
    g::storyMode = c.story;
    OnManager([] {
      kts::lsm_sprites_startup();
      kts::lsm_sprites_charselect();
    });
    std::vector<std::string> expected{"itemsys_map",      "logo_char",   "logo_title",
                                      "spr_lobby_changechar", "spr_lobby_map", "spr_lobby_trinketbox",
                                      "spr_training_dummy"};
    for (int i = 0; i < 10; ++i) expected.push_back("charselect_" + std::to_string(i));
    for (const std::string& e : c.extra) expected.push_back(e);
    EXPECT_EQ(Keys(), Sorted(expected));
  }
  EXPECT_EQ(Entry("logo_title"), R"([ "logo_title","Other/logo_title.png",1,300,187.50,0 ])");
  EXPECT_EQ(Entry("charselect_9"), R"([ "charselect_9","CharSelect/charselect_ancient.png",16,234,294,0 ])");
  EXPECT_EQ(Entry("story_intro2"), R"([ "story_intro2","Other/story_intro2.png",1,700,350,0 ])");
}

TEST_F(SpriteSets, ThePlayersSetTakesEachPlayersPaletteAndTheSummon) {
  g::playerNum[0] = 2;
  g::playerCharId[0][0] = 3;
  g::playerCharId[0][1] = 9;
  g::playerPaletteId[0] = 1;
  g::playerPaletteId[1] = 2;
  g::allyPalette[3][1][0] = "anim_dancer_1";
  g::allyPalette[9][2][0] = "anim_ancient_2";
  g::allyData[3][3] = 0;
  g::allyData[9][3] = 5;
  Anims({"anim_dancer_1", "anim_ancient_2", "anim_ancient_summon2", "anim_ancient_summon1"});
  OnManager([] { kts::lsm_sprites_players(); });
  EXPECT_EQ(Keys(), (std::vector<std::string>{"spr_ancient_2", "spr_ancient_summon2", "spr_dancer_1"}));
}

TEST_F(SpriteSets, TheStageSetsPlacesQuestsAndTitle) {
  Anims({"anim_cat_shopkeeper", "anim_treasure", "anim_mouse_oakspear", "anim_mouse_axewielder", "anim_mouse_archer",
         "anim_mouse_rosemage", "anim_mouse_commander", "anim_mouse_paladin", "anim_mouse_paladin_big",
         "anim_wolf_greyeye", "anim_quest_girl", "anim_quest_cat", "anim_quest_boss"});
  for (int i = 0; i <= 6; ++i) Anim("anim_mouse_army" + std::to_string(i));
  // Without a quest controller there is no quest to show.
  const struct {
    int stage;
    size_t places;
    const char* title;
  } cases[] = {{0, 0, "Other/stage_title_0000.png"}, {9, 0, "Other/stage_title_0000.png"},
               {5, 14, "Other/stage_title_0004.png"}, {3, 1, "Other/stage_title_0002.png"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage);
    Clear();
    OnManager([&] { kts::lsm_sprites_stage(c.stage); });
    EXPECT_EQ(Keys().size(), c.places + 3);
    EXPECT_EQ(Entry("stage_title"), std::string(R"([ "stage_title",")") + c.title + R"(",1,700,300,1 ])");
    EXPECT_NE(Entry("spr_cat_shopkeeper"), "undefined");
    EXPECT_NE(Entry("spr_treasure"), "undefined");
  }
  Clear();
  OnManager([] { kts::lsm_sprites_streets(); });
  EXPECT_EQ(Keys().size(), 14u);
  EXPECT_NE(Entry("spr_mouse_army6"), "undefined");

  // A quest line: its characters (fields 14, 19, ...) and its extra image; line -1 and a
  // row with no characters and no image add nothing.
  CInstance* quests = Create("obj_questController");
  const Value q(quests->id);
  g::questData[2][1][12] = 2;
  g::questData[2][1][14] = "anim_quest_girl";
  g::questData[2][1][19] = "anim_quest_cat";
  g::questData[2][1][7] = "Other/quest.png";
  g::questData[2][1][8] = 3;
  g::questData[2][1][9] = 40;
  g::questData[2][1][10] = 50;
  g::questData[1][0][12] = 0;
  g::questData[1][0][8] = 0;
  g::questData[0][4][12] = 1;
  g::questData[0][4][14] = "anim_quest_boss";
  g::questData[0][4][8] = 0;
  const struct {
    int line, step, battleLine, battleStep;
    std::vector<std::string> keys;
  } quest[] = {
      {-1, 0, -1, 0, {}},
      {1, 0, -1, 0, {}},
      {2, 1, -1, 0, {"quest_extraimage", "spr_quest_cat", "spr_quest_girl"}},
      {-1, 0, 0, 4, {"spr_quest_boss"}},
      {-1, 0, 2, 1, {"questbattle_extraimage", "spr_quest_cat", "spr_quest_girl"}},
  };
  for (const auto& c : quest) {
    SCOPED_TRACE(c.line);
    Clear();
    kts::questLine.of(q) = c.line;
    kts::questLineStep.of(q) = c.step;
    kts::battleQuestLine.of(q) = c.battleLine;
    kts::battleQuestStep.of(q) = c.battleStep;
    OnManager([] {
      kts::lsm_sprites_quest();
      kts::lsm_sprites_questbattle();
    });
    EXPECT_EQ(Keys(), c.keys);
  }
  Clear();
  kts::questLine.of(q) = 2;
  kts::questLineStep.of(q) = 1;
  OnManager([] { kts::lsm_sprites_quest(); });
  EXPECT_EQ(Entry("quest_extraimage"), R"([ "quest_extraimage","Other/quest.png",3,40,50,0 ])");
}

TEST_F(SpriteSets, TheCreditsSetsAddTheirSlides) {
  g::hallwayCurrent = 3;
  OnManager([] { kts::lsm_sprites_credits(2); });
  EXPECT_EQ(Keys(), std::vector<std::string>{"credits_slide"});
  EXPECT_EQ(Entry("credits_slide"), R"([ "credits_slide","Other/credit_slide_0002.png",1,600,400,1 ])");
  Clear();
  g::hallwayCurrent = 6;
  OnManager([] { kts::lsm_sprites_credits(1); });
  EXPECT_EQ(Keys(), (std::vector<std::string>{"credits_end", "credits_slide"}));
  EXPECT_EQ(Entry("credits_slide"), R"([ "credits_slide","Other/credit_slide_0005.png",1,600,400,1 ])");
  EXPECT_EQ(Entry("credits_end"), R"([ "credits_end","Other/credit_slide_0006.png",1,600,400,1 ])");
}

TEST_F(SpriteSets, ThePortraitLoadedAtOnceTakesItsOwnOriginUnlessTheSetWasFirst) {
  kts::lsm_load_charselect(9);
  EXPECT_EQ(Get("charselect_9"), "300");
  EXPECT_EQ(FakeImages::Get().Origin(300), "234,299");
  // An index outside the table: the wizard's image at 0, 0 under its own key.
  kts::lsm_load_charselect(12);
  EXPECT_EQ(Get("charselect_12"), "301");
  EXPECT_EQ(FakeImages::Get().calls.back(), "sprite_add CharSelect/charselect_wizard.png 16 0 0 0 0");
  EXPECT_EQ(FakeImages::Get().Origin(301), "0,0");

  // The set's entry registered first: its origin stays.
  kts::scr_loadsprite_delete("charselect_9");
  OnManager([] {
    kts::lsm_add_entry("charselect_9", "CharSelect/charselect_ancient.png", 16, 234, 294, false);
  });
  Step(manager);
  FakeImages_DeliverAll();
  kts::lsm_load_charselect(9);
  EXPECT_EQ(Get("charselect_9"), "302");
  EXPECT_EQ(FakeImages::Get().Origin(302), "234,294");
}

// The whole path of a scene change: the main menu's set is built and pruned in one
// step, the manager requests one image per step, and the logo draws the placeholder
// until each of its images has arrived.
TEST_F(SpriteSets, ASceneChangeStreamsOneImagePerStepDrawingThePlaceholderUntilLoaded) {
  kts::scr_loadsprite_load_pos("spr_old_boss", "Other/old.png", 1, 0, 0);  // 300, of the scene before
  Function_Replace("draw_sprite_ext", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
    fakeimages::Record("draw", n, a);
  });
  kts::numSprites = 1;
  kts::spr[0] = 0;
  kts::sprX[0] = 0;
  kts::sprY[0] = 0;
  kts::sprP[0] = 1;
  kts::sprSc = 1;
  kts::logoPercent = 1;
  auto sprites = [] {
    std::vector<std::string> out;
    for (const std::string& c : FakeImages::Get().calls) {
      if (c.rfind("draw ", 0) == 0) out.push_back(c.substr(5, c.find(' ', 5) - 5));
    }
    FakeImages::Get().calls.clear();
    return out;
  };

  OnManager([] {
    kts::lsm_sprites_startup();
    kts::lsm_delete_other_sprites();
  });
  EXPECT_EQ(FakeImages::Get().alive, std::set<int>{});
  FakeImages::Get().calls.clear();

  std::vector<std::string> frames;
  for (int frame = 0; frame < 4; ++frame) {
    Step(manager);
    kts::scr_logodeco_draw(0, 0, 1);
    const std::vector<std::string> d = sprites();
    frames.push_back(d[0] + " " + d[1] + " " + Var(manager, kts::loadPercentStr));
    // The engine hands over an image a step after it was asked for.
    if (!FakeImages::Get().pending.empty()) FakeImages_Deliver(FakeImages::Get().pending.begin()->first, 0, "");
  }
  // The logo's two images are requested in the map's order, one a step.
  const bool charFirst = frames[1].rfind("105 ", 0) != 0;
  if (charFirst) {
    EXPECT_EQ(frames, (std::vector<std::string>{"105 105 50%", "301 105 100%", "301 302 100%", "301 302 100%"}));
  } else {
    EXPECT_EQ(frames, (std::vector<std::string>{"105 105 50%", "105 301 100%", "302 301 100%", "302 301 100%"}));
  }
  EXPECT_EQ(Get("spr_old_boss"), "105");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kwtest
