// The loading screen: a room change fades the cover in, changes the room after one
// fully covered frame, holds the new room covered while its assets are prefetched and
// the sprite manager issues its loads, and fades out; the asset loader prefetches
// within its budget per step.
#include <cmath>

#include "ImageWorld.h"
#include "game/text/text.h"

using kts::Value;
namespace g = kts::global;

namespace kwtest {
namespace {

void Record(const char* name, int argc, RValue* args) { fakeimages::Record(name, argc, args); }
// The clock a slow prefetch moves.
FrameClock* s_prefetchClock = nullptr;

class LoadingScreen : public ImageWorld {
 protected:
  CInstance* screen = nullptr;
  CInstance* manager = nullptr;

  void SetUp() override {
    ImageWorld::SetUp();
    g::config[15] = 0;
    g::languageMax = 0;
    g::loadSkipAssetClear = false;
    kts::global::gameResX = 1920;
    kts::global::gameResY = 1080;
    Function_Replace("draw_set_alpha", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Record("draw_set_alpha", n, a);
    });
    Function_Replace("draw_rectangle_colour", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Record("draw_rectangle_colour", n, a);
    });
    Function_Replace("draw_sprite_ext", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Record("draw_sprite_ext", n, a);
    });
    Function_Replace("draw_texture_flush", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Record("draw_texture_flush", n, a);
    });
    Function_Replace("sprite_prefetch", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Record("sprite_prefetch", n, a);
    });
    Function_Replace("texture_prefetch", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
      Record("texture_prefetch", n, a);
    });
    manager = Create("obj_loadsprite_manager");
    screen = Create("obj_loading_screen");
    SetRoom(1);
    RoomStart(screen);
  }

  double Alpha() { return Value(kts::alpha.of(Value(screen->id))).AsReal(); }
  std::vector<std::string>& Calls() { return FakeImages::Get().calls; }
  // One frame of the runner: the clock moves, the step, then the drawing.
  void Frame() {
    clock_.NextFrame();
    Step(screen);
    Event(screen, EVENT_DRAW, 75);
  }
  // Frames until the cover is gone; how many.
  int FadeOut(int limit = 200) {
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (Alpha() <= 0) return i;
    }
    return -1;
  }
};

TEST_F(LoadingScreen, AChangeFadesInChangesRoomAfterOneCoveredFrameAndFadesOut) {
  // Every room entry begins covered and holds for at least a second.
  const double entered = Now();
  double firstBelow = -1;
  for (int i = 0; i < 200 && firstBelow < 0; ++i) {
    Frame();
    if (Alpha() < 1.2) firstBelow = Now();
  }
  EXPECT_GE(firstBelow - entered, 1000);
  EXPECT_LT(firstBelow - entered, 1000 + 3 * 17);
  EXPECT_TRUE(kts::scr_is_loading());
  ASSERT_GT(FadeOut(), 0);
  Frame();
  EXPECT_FALSE(kts::scr_is_loading());

  // A text sprite that the change frees.
  FakeImages::Get().alive.insert(900);
  Builtin("ds_map_replace", {g::stringSpriteMap, "tab_chat", 900});

  // Game time has run on.
  g::gametime = 5000;
  g::roomStartTime = 0;
  kts::scr_load_room(2, 1);
  const double called = Now();
  std::vector<std::string> frames;  // per frame: drawn alpha of the cover, "goto" when the room was asked for
  int coveredAt = -1, gotoAt = -1;
  for (int i = 0; i < 60 && gotoAt < 0; ++i) {
    Calls().clear();
    Frame();
    if (!RoomsRequested().empty()) gotoAt = i;
    // The cover's alpha is the first one the drawing sets (it puts 1 back at the end).
    const auto cover = std::find_if(Calls().begin(), Calls().end(),
                                    [](const std::string& c) { return c.rfind("draw_set_alpha ", 0) == 0; });
    const bool covered = cover != Calls().end() && std::stod(cover->substr(15)) >= 1;
    if (covered && coveredAt < 0) coveredAt = i;
    // The indicator shows from 0.8 on.
    const bool indicator = std::find_if(Calls().begin(), Calls().end(), [](const std::string& c) {
                             return c.rfind("draw_sprite_ext 100 ", 0) == 0;
                           }) != Calls().end();
    EXPECT_EQ(indicator, Alpha() >= 0.8) << i;
  }
  ASSERT_GE(coveredAt, 0);
  EXPECT_EQ(gotoAt, coveredAt + 1);
  EXPECT_EQ(RoomsRequested(), std::vector<int>{2});
  // Fully covered from 417 ms on, at speed 1; the clock of play restarts and the text
  // sprites are freed in the step that asks for the room.
  EXPECT_GE(Now() - called, 417);
  EXPECT_LT(Now() - called, 417 + 3 * 17);
  EXPECT_EQ(Show(g::gametime), "1000");
  EXPECT_EQ(Value(g::roomStartTime).AsReal(), Now() - 1000);
  EXPECT_EQ(Show(kts::ds_map_size(g::stringSpriteMap)), "0");
  EXPECT_EQ(FakeImages::Get().alive.count(900), 0u);

  // The new room: covered again at its start, then faded out in about half a second.
  RoomStart(screen);
  EXPECT_DOUBLE_EQ(Alpha(), 1.2);
  const double newRoom = Now();
  double fadeStart = -1;
  for (int i = 0; i < 200 && fadeStart < 0; ++i) {
    Frame();
    if (Alpha() < 1.2) fadeStart = Now() - clock_.Step() / 1000.0;
  }
  EXPECT_GE(fadeStart - newRoom, 1000 - 17);
  const double fading = Now();
  ASSERT_GT(FadeOut(), 0);
  EXPECT_NEAR(Now() - fading, 462, 2 * 17);
  EXPECT_TRUE(kts::scr_is_loading());
  Frame();
  EXPECT_FALSE(kts::scr_is_loading());
}

TEST_F(LoadingScreen, TheSpeedSetsTheFadeInWithinItsBounds) {
  ASSERT_GT(FadeOut(), 0);
  const struct {
    double speed, mult, fullAfter;
  } cases[] = {{6, 6, 83.33}, {0.1, 0.1, 5000}, {20, 6, 83.33}, {1, 1, 500}, {-3, 0.1, 5000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.speed);
    kts::scr_load_room(4, c.speed);
    EXPECT_DOUBLE_EQ(Value(kts::speedMult.of(Value(screen->id))).AsReal(), c.mult);
    const double start = Now();
    Wait(c.fullAfter / 2);
    Step(screen);
    EXPECT_NEAR(Alpha(), 1.2 * (Now() - start) / c.fullAfter, 0.01);
    Wait(c.fullAfter);
    Step(screen);
    EXPECT_DOUBLE_EQ(Alpha(), 1.2);
    RoomStart(screen);
    ASSERT_GT(FadeOut(), 0);
  }
}

TEST_F(LoadingScreen, ACallDuringAHoldOrAFadeStartsTheFadeInAgain) {
  // Held: the cover drops to nothing and fades in again.
  Frame();
  kts::scr_load_room(4, 1);
  Frame();
  EXPECT_LT(Alpha(), 0.1);
  // During the fade-in: from 0 again, towards the new room.
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_GT(Alpha(), 0.3);
  kts::scr_load_room(5, 1);
  Frame();
  EXPECT_LT(Alpha(), 0.1);
  for (int i = 0; i < 40 && RoomsRequested().empty(); ++i) Frame();
  EXPECT_EQ(RoomsRequested(), std::vector<int>{5});
  // A change with no room keeps the cover up until a room is given.
  RoomStart(screen);
  ASSERT_GT(FadeOut(), 0);
  kts::scr_load_room(-1, 1);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_DOUBLE_EQ(Alpha(), 1.2);
  EXPECT_EQ(RoomsRequested(), std::vector<int>{5});
}

TEST_F(LoadingScreen, TheAdventureRoomHoldsWhilePrefetchingAndWhileTheManagerIssuesUnderAFullCover) {
  SetRoom(2);
  RoomStart(screen);
  const Value loader = kts::assetLoader.of(Value(screen->id));
  ASSERT_TRUE(kts::instance_exists(loader));
  // The loader flushed the textures and filled its lists: three sprites, seventeen groups.
  EXPECT_EQ(Calls().front(), "draw_texture_flush");
  CInstance* prefetcher = CInstance_FindById(loader.AsInt());
  ASSERT_NE(prefetcher, nullptr);
  EXPECT_EQ(ListOf(kts::spriteLoadList.of(loader)), (std::vector<std::string>{"99", "107", "108"}));
  EXPECT_EQ(Show(kts::ds_list_size(kts::textureLoadList.of(loader))), "17");

  // The prefetcher stays alive (its lists are not worked off): the cover holds.
  for (int i = 0; i < 120; ++i) Frame();
  EXPECT_DOUBLE_EQ(Alpha(), 1.2);
  // Once it has prefetched everything and gone, 500 ms more.
  Calls().clear();
  Event(prefetcher, EVENT_STEP, 1);
  EXPECT_EQ(Calls()[0], "sprite_prefetch 99");
  EXPECT_EQ(Calls()[3], "texture_prefetch Battle");
  EXPECT_EQ(Calls().back(), "texture_prefetch Unlock");
  EXPECT_FALSE(kts::instance_exists(loader));
  Frame();
  const double done = Now();
  // The sprite manager is still issuing: the full cover holds until it is done.
  kts::isLoading.of(Value(manager->id)) = true;
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_DOUBLE_EQ(Alpha(), 1.2);
  EXPECT_GE(Now() - done, 500);
  kts::isLoading.of(Value(manager->id)) = false;
  Frame();
  Frame();
  EXPECT_LT(Alpha(), 1.2);
  // A batch that starts once the fade-out is below full cover does not stop it.
  while (Alpha() > 1) Frame();
  kts::isLoading.of(Value(manager->id)) = true;
  EXPECT_GT(FadeOut(), 0);
}

TEST_F(LoadingScreen, TheSkipFlagKeepsTexturesAndIsTakenByTheNextAdventureRoom) {
  kts::scr_load_room_noassetclear(1, 1);
  EXPECT_TRUE(g::loadSkipAssetClear);
  // Into another room: no loader, the flag waits.
  RoomStart(screen);
  EXPECT_TRUE(g::loadSkipAssetClear);
  SetRoom(2);
  Calls().clear();
  RoomStart(screen);
  EXPECT_FALSE(g::loadSkipAssetClear);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
  const Value loader = kts::assetLoader.of(Value(screen->id));
  Event(CInstance_FindById(loader.AsInt()), EVENT_STEP, 1);
  EXPECT_FALSE(kts::instance_exists(loader));
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(LoadingScreen, ThePrefetchStopsAtItsBudgetAndSkipsThePlaceholderAndEmptyNames) {
  SetRoom(2);
  RoomStart(screen);
  const Value loader = kts::assetLoader.of(Value(screen->id));
  CInstance* prefetcher = CInstance_FindById(loader.AsInt());
  kts::ds_list_clear(kts::spriteLoadList.of(loader));
  kts::ds_list_clear(kts::textureLoadList.of(loader));
  for (int s : {99, 105, 107}) kts::ds_list_add(kts::spriteLoadList.of(loader), s);
  for (const char* t : {"Battle", "", "Menu"}) kts::ds_list_add(kts::textureLoadList.of(loader), t);
  // Each prefetch takes 100 ms: the budget of 250 is tested before each item.
  Function_Replace("sprite_prefetch", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
    Record("sprite_prefetch", n, a);
    s_prefetchClock->Advance(100000);
  });
  Function_Replace("texture_prefetch", [](RValue&, QXObjectBase*, QXObjectBase*, int n, RValue* a) {
    Record("texture_prefetch", n, a);
    s_prefetchClock->Advance(100000);
  });
  s_prefetchClock = &clock_;
  std::vector<std::string> steps;
  for (int i = 0; i < 3 && kts::instance_exists(loader); ++i) {
    Calls().clear();
    Event(prefetcher, EVENT_STEP, 1);
    std::string line;
    for (const std::string& c : Calls()) line += (line.empty() ? "" : ", ") + c;
    steps.push_back(line);
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"sprite_prefetch 99, sprite_prefetch 107, texture_prefetch Battle",
                                             "texture_prefetch Menu"}));
  EXPECT_FALSE(kts::instance_exists(loader));
}

TEST_F(LoadingScreen, TheColourAndTheIndicatorFrame) {
  kts::scr_load_set_color(255);
  Calls().clear();
  Event(screen, EVENT_DRAW, 75);
  EXPECT_EQ(Calls()[1], "draw_rectangle_colour -10 -10 1930 1090 255 255 255 255 0");
  // The indicator's three frames cycle every 500 ms.
  const struct {
    int ms;
    double frame;
  } cases[] = {{250, 1.5}, {499, 2.994}, {0, 0}};
  for (const auto& c : cases) {
    Wait(500 - std::fmod(Now(), 500) + c.ms);
    Calls().clear();
    Event(screen, EVENT_DRAW, 75);
    EXPECT_EQ(Calls()[2].substr(0, 20), "draw_sprite_ext 100 ") << c.ms;
    EXPECT_NEAR(std::stod(Calls()[2].substr(20)), c.frame, 1e-9) << c.ms;
  }
  // The next room puts the dark grey back; a cover that is gone draws nothing.
  RoomStart(screen);
  EXPECT_EQ(Show(kts::color.of(Value(screen->id))), "657930");
  ASSERT_GT(FadeOut(), 0);
  Calls().clear();
  Event(screen, EVENT_DRAW, 75);
  EXPECT_EQ(Calls(), std::vector<std::string>{});
}

TEST_F(LoadingScreen, WithoutALoadingScreenNothingChanges) {
  Instance_Destroy(screen);
  kts::scr_load_room(2, 1);
  kts::scr_load_set_color(255);
  EXPECT_EQ(RoomsRequested(), std::vector<int>{});
  // A covered room with no sprite manager is not held by it.
  CInstance* other = Create("obj_loading_screen");
  Instance_Destroy(manager);
  RoomStart(other);
  screen = other;
  EXPECT_GT(FadeOut(), 0);
}

}  // namespace
}  // namespace kwtest
