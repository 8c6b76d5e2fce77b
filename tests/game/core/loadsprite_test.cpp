// The run-time image registry and the sprite manager that streams a scene's images:
// immediate and background loads, their completion, freeing, the placeholder 105 for
// every key that is not loaded, the sandbox on image paths, and one request per step.
#include "ImageWorld.h"
#include "game/presentation/presentation.h"

using kts::Value;
namespace g = kts::global;

namespace kwtest {
namespace {

class LoadSprite : public ImageWorld {
 protected:
  void SetUp() override {
    ImageWorld::SetUp();
    FakeImages& f = FakeImages::Get();
    f.files["Other/a.png"] = {75, 40};
    f.files["Other/b.png"] = {200, 100};
    f.files["Other/strip.png"] = {500, 60};
  }
  static std::string Get(const char* key) { return Show(kts::scr_loadsprite_get(key)); }
  // The pending requests, "index:key", in index order.
  static std::string Pending() {
    std::map<int, std::string> pending;
    Value key = kts::ds_map_find_first(g::loadPendingSpriteMap);
    while (!key.IsUndefined()) {
      pending[key.AsInt()] = Show(kts::ds_map_find_value(g::loadPendingSpriteMap, key));
      key = kts::ds_map_find_next(g::loadPendingSpriteMap, key);
    }
    std::string out;
    for (const auto& p : pending) out += (out.empty() ? "" : " ") + std::to_string(p.first) + ":" + p.second;
    return out;
  }
  static std::vector<std::string>& Calls() { return FakeImages::Get().calls; }
  static int Count(const std::string& prefix) {
    return (int)std::count_if(Calls().begin(), Calls().end(),
                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
  }
};

TEST_F(LoadSprite, AnImmediateLoadRegistersItsImageOnceWithTheOriginOfItsAlignment) {
  EXPECT_EQ(Get("never"), "105");
  EXPECT_FALSE(kts::scr_loadsprite_is_loaded("never"));

  // A 75 x 40 image; codes other than 0 and 2 keep the centre.
  const struct {
    int h, v;
    const char* origin;
  } cases[] = {{0, 0, "0,0"}, {2, 2, "75,40"}, {1, 1, "37,20"}, {7, -1, "37,20"}, {0, 2, "0,40"}, {2, 1, "75,20"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.v));
    const std::string key = "a" + std::to_string(c.h) + std::to_string(c.v);
    kts::scr_loadsprite_load_align(key.c_str(), "Other/a.png", 1, c.h, c.v);
    const int spr = kts::scr_loadsprite_get(key.c_str()).AsInt();
    EXPECT_NE(spr, 105);
    EXPECT_EQ(FakeImages::Get().Origin(spr), c.origin);
  }
  // The centred load of the plain form; a loaded key is not loaded again, whatever the
  // origin asked for.
  kts::scr_loadsprite_load("centre", "Other/b.png", 2);
  const int centre = kts::scr_loadsprite_get("centre").AsInt();
  EXPECT_EQ(FakeImages::Get().Origin(centre), "50,50");
  const int before = Count("sprite_add ");
  kts::scr_loadsprite_load_pos("centre", "Other/a.png", 1, 3, 4);
  kts::scr_loadsprite_load_align("centre", "Other/a.png", 1, 0, 0);
  EXPECT_EQ(Count("sprite_add "), before);
  EXPECT_EQ(kts::scr_loadsprite_get("centre").AsInt(), centre);
  EXPECT_EQ(FakeImages::Get().Origin(centre), "50,50");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(LoadSprite, AMissingOrRefusedImageKeepsThePlaceholderRetriesAndIsToldOnce) {
  const struct {
    const char* path;
    bool reachesTheEngine;
  } cases[] = {
      {"Other/missing.png", true},   {"../outside.png", false},     {"Other/../../up.png", false},
      {"/etc/passwd", false},        {"\\\\host\\share.png", false}, {"C:/Windows/x.png", false},
      {"http://example.com/x.png", false}, {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Calls().clear();
    Console().clear();
    kts::scr_loadsprite_load_pos("k", c.path, 1, 0, 0);
    EXPECT_EQ(Show(kts::ds_map_find_value(g::loadedSpriteMap, "k")), "-1");
    EXPECT_EQ(Get("k"), "105");
    // Not loaded, so the next load tries again; the failure is told once.
    kts::scr_loadsprite_load_pos("k", c.path, 1, 0, 0);
    EXPECT_EQ(Count("sprite_add "), c.reachesTheEngine ? 2 : 0);
    EXPECT_EQ(Messages(), std::vector<std::string>{std::string("WARNING!!! Image could not be loaded: ") + c.path});
    // A background request of such a path is not issued either.
    kts::scr_loadsprite_load_pos_async("k2", c.path, 1, 0, 0);
    EXPECT_EQ(Count("sprite_add_ext"), c.reachesTheEngine ? 1 : 0);
    kts::ds_map_clear(g::loadPendingSpriteMap);
  }
  // Files of the program's own folders are loaded.
  kts::scr_loadsprite_load_pos("k", "Other/a.png", 1, 0, 0);
  EXPECT_TRUE(kts::scr_loadsprite_is_loaded("k"));
}

TEST_F(LoadSprite, BackgroundRequestsCompleteIntoTheirKeyAndTheLastToArriveWins) {
  CInstance* manager = Create("obj_loadsprite_manager");
  (void)manager;
  // Two requests of one key: both issued; each arrival replaces and frees the older.
  kts::scr_loadsprite_load_pos_async("k", "Other/a.png", 1, 5, 6);
  kts::scr_loadsprite_load_pos_async("k", "Other/b.png", 2, 7, 8);
  EXPECT_EQ(Pending(), "300:k 301:k");
  EXPECT_EQ(Get("k"), "105");
  FakeImages_Deliver(301, 0, "Other/b.png");
  EXPECT_EQ(Get("k"), "301");
  FakeImages_Deliver(300, 0, "Other/a.png");
  EXPECT_EQ(Get("k"), "300");
  EXPECT_EQ(FakeImages::Get().alive.count(301), 0u);
  EXPECT_EQ(FakeImages::Get().Origin(300), "5,6");
  EXPECT_EQ(Pending(), "");

  // A request of a loaded key issues nothing.
  Calls().clear();
  kts::scr_loadsprite_load_pos_async("k", "Other/b.png", 1, 0, 0);
  EXPECT_EQ(Calls(), std::vector<std::string>{});

  // An immediate load while a request is pending registers at once; the arrival frees it.
  kts::scr_loadsprite_load_pos_async("j", "Other/a.png", 1, 0, 0);
  kts::scr_loadsprite_load_pos("j", "Other/b.png", 1, 0, 0);
  EXPECT_EQ(Get("j"), "303");
  FakeImages_Deliver(302, 0, "Other/a.png");
  EXPECT_EQ(Get("j"), "302");
  EXPECT_EQ(FakeImages::Get().alive.count(303), 0u);

  // Deleting while a request is pending frees only the registered image.
  kts::scr_loadsprite_load_pos_async("k", "Other/a.png", 1, 0, 0);  // loaded: nothing
  kts::scr_loadsprite_delete("k");
  EXPECT_EQ(FakeImages::Get().alive.count(300), 0u);
  EXPECT_EQ(kts::ds_map_exists(g::loadedSpriteMap, "k").AsInt(), 0);
  kts::scr_loadsprite_load_pos_async("k", "Other/a.png", 1, 0, 0);
  kts::scr_loadsprite_delete("k");
  FakeImages_Deliver(304, 0, "Other/a.png");
  EXPECT_EQ(Get("k"), "304");
  EXPECT_EQ(Messages(), std::vector<std::string>{});
}

TEST_F(LoadSprite, ClearingFreesEverythingAndImagesArrivingLaterAreFreed) {
  Create("obj_loadsprite_manager");
  kts::scr_loadsprite_load_pos("a", "Other/a.png", 1, 0, 0);
  kts::scr_loadsprite_load_pos("dead", "Other/missing.png", 1, 0, 0);
  kts::scr_loadsprite_load_pos_async("b", "Other/b.png", 1, 0, 0);
  kts::scr_loadsprite_clear();
  EXPECT_EQ(Show(kts::ds_map_size(g::loadedSpriteMap)), "0");
  EXPECT_EQ(Pending(), "");
  EXPECT_EQ(FakeImages::Get().alive.count(300), 0u);
  FakeImages_Deliver(301, 0, "Other/b.png");
  EXPECT_EQ(Get("b"), "105");
  EXPECT_EQ(FakeImages::Get().alive.count(301), 0u);
  // Clearing empty maps does nothing; a key deleted that was never there changes nothing.
  kts::scr_loadsprite_clear();
  kts::scr_loadsprite_delete("never");
  EXPECT_EQ(Show(kts::ds_map_size(g::loadedSpriteMap)), "0");
}

TEST_F(LoadSprite, AFailedBackgroundLoadLeavesTheKeyUnloadedAndIsToldOnce) {
  Create("obj_loadsprite_manager");
  FakeImages::Get().files["Other/damaged.png"] = {10, 10};
  kts::scr_loadsprite_load_pos_async("d", "Other/damaged.png", 1, 0, 0);
  kts::scr_loadsprite_load_pos_async("m", "Other/missing.png", 1, 0, 0);  // the engine says -1 at once
  EXPECT_EQ(Pending(), "-1:m 300:d");
  FakeImages_Deliver(300, -5, "Other/damaged.png");
  FakeImages_Deliver(-1, -3, "Other/missing.png");
  EXPECT_EQ(Pending(), "");
  EXPECT_EQ(Get("d"), "105");
  EXPECT_EQ(Get("m"), "105");
  // Asked again (a later scene), the same failure is not told again; a request cancelled
  // because its sprite was deleted is no failure at all.
  kts::scr_loadsprite_load_pos_async("d", "Other/damaged.png", 1, 0, 0);
  FakeImages_Deliver(301, -5, "Other/damaged.png");
  kts::scr_loadsprite_load_pos_async("c", "Other/a.png", 1, 0, 0);
  FakeImages_Deliver(302, -2, "Other/a.png");
  EXPECT_EQ(Messages(), (std::vector<std::string>{"WARNING!!! Image could not be loaded: Other/damaged.png",
                                                  "WARNING!!! Image could not be loaded: Other/missing.png"}));
  // An image that nobody asked for is freed.
  FakeImages::Get().alive.insert(400);
  FakeImages_Deliver(400, 0, "Other/a.png");
  EXPECT_EQ(FakeImages::Get().alive.count(400), 0u);
}

TEST_F(LoadSprite, ADeadKeyReadsAsNotLoadedAndLoadsAgainIntoANewSprite) {
  kts::scr_loadsprite_load_pos("a", "Other/a.png", 1, 0, 0);
  kts::sprite_delete(300);
  EXPECT_FALSE(kts::scr_loadsprite_is_loaded("a"));
  EXPECT_EQ(Get("a"), "105");
  kts::scr_loadsprite_load_pos("a", "Other/a.png", 1, 0, 0);
  EXPECT_EQ(Get("a"), "301");
}

// --- the sprite manager ------------------------------------------------------------------------------

class SpriteManager : public LoadSprite {
 protected:
  CInstance* manager = nullptr;
  void SetUp() override {
    LoadSprite::SetUp();
    manager = Create("obj_loadsprite_manager");
  }
  void Add(const char* key, const char* path = "Other/a.png") {
    AsSelf as(manager);
    kts::lsm_add_entry(key, path, 1, 0, 0);
  }
  std::string Percent() { return Var(manager, kts::loadPercentStr); }
  std::string Loading() { return Var(manager, kts::isLoading); }
};

TEST_F(SpriteManager, ABatchIsRequestedOnePerStepWithItsPercentage) {
  for (const char* k : {"a", "b", "c", "d"}) Add(k);
  std::vector<std::string> seen;
  for (int i = 0; i < 6; ++i) {
    Step(manager);
    seen.push_back(Percent() + " " + Loading() + " " + std::to_string(Count("sprite_add_ext")));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"25% 1 1", "50% 1 2", "75% 1 3", "100% 1 4", "100% 0 4", "100% 0 4"}));
  // The requests arrive later; until then the keys read as the placeholder.
  EXPECT_EQ(Get("a"), "105");
  FakeImages_DeliverAll();
  for (const char* k : {"a", "b", "c", "d"}) EXPECT_NE(Get(k), "105") << k;
}

TEST_F(SpriteManager, NothingIsRequestedOutsideTheAdventureRoom) {
  Add("a");
  SetRoom(1);
  Step(manager);
  Step(manager);
  EXPECT_EQ(Percent(), "0%");
  EXPECT_EQ(Loading(), "0");
  EXPECT_EQ(Count("sprite_add_ext"), 0);
  SetRoom(2);
  Step(manager);
  EXPECT_EQ(Percent(), "100%");
  EXPECT_EQ(Count("sprite_add_ext"), 1);
}

TEST_F(SpriteManager, EntriesAddedDuringABatchJoinItAndTheTextStaysAtAHundred) {
  Add("a");
  Add("b");
  Step(manager);
  Add("c");
  Add("d");
  std::vector<std::string> seen{Percent()};
  for (int i = 0; i < 4; ++i) {
    Step(manager);
    seen.push_back(Percent());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"50%", "100%", "100%", "100%", "100%"}));
  EXPECT_EQ(Count("sprite_add_ext"), 4);
}

TEST_F(SpriteManager, AKeyStillLoadedCostsAStepButNoLoad) {
  kts::scr_loadsprite_load_pos("a", "Other/a.png", 1, 0, 0);
  Add("a", "Other/b.png");
  Add("b");
  Step(manager);
  Step(manager);
  EXPECT_EQ(Percent(), "100%");
  EXPECT_EQ(Count("sprite_add_ext"), 1);
  EXPECT_EQ(Get("a"), "300");
}

TEST_F(SpriteManager, TheStartUpRoomAndTheManagersEndFreeEveryImage) {
  kts::scr_loadsprite_load_pos("a", "Other/a.png", 1, 0, 0);
  SetRoom(3);
  RoomStart(manager);
  EXPECT_FALSE(kts::scr_loadsprite_is_loaded("a"));
  EXPECT_EQ(Var(manager, kts::depth), "-10010");
  kts::scr_loadsprite_load_pos("b", "Other/a.png", 1, 0, 0);
  Add("queued");
  Event(manager, EVENT_CLEANUP, 0);
  EXPECT_FALSE(kts::scr_loadsprite_is_loaded("b"));
  EXPECT_TRUE(FakeImages::Get().alive.empty());
}

TEST_F(SpriteManager, TheProgressIsDrawnAtTheBottomRightInTheEnglishFont) {
  std::vector<std::string> drawn;
  kts::global::gameResX = 1920;
  kts::global::gameResY = 1080;
  Function_Replace("draw_text_transformed_color", [](RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
    std::string line;
    for (int i = 0; i < argc; ++i) line += (i ? " " : "") + fakeimages::Text(&args[i]);
    FakeImages::Get().calls.push_back(line);
  });
  Add("a");
  Step(manager);
  Calls().clear();
  Event(manager, EVENT_DRAW, 75);
  SetRoom(1);
  Event(manager, EVENT_DRAW, 75);
  ASSERT_EQ(Calls().size(), 2u);
  EXPECT_EQ(Calls()[0].substr(0, 18), "1800 1070 100% 0.5");
  EXPECT_EQ(Calls()[1].substr(0, 16), "1800 1070 0% 0.5");
}

}  // namespace
}  // namespace kwtest
