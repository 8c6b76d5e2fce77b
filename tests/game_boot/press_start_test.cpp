// The built game from its first room to the press-start screen: the controllers the
// start-up rooms place, game time and the loading screen running, and the screen's
// answer to the first input: the confirmation sound, the fade and the hand-over to the
// menu controller.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "Files/IO/LoadSave.h"
#include "PressStart.h"
#include "fixtures/SaveArea.h"
#include "game/settings/settings.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

int Instances(int object) {
  kts::UnitFrame frame("kts_Test", 0, nullptr, nullptr);
  return kts::instance_number(object).AsInt();
}

class PressStartTest : public PressStartBoot {
 protected:
  void TearDown() override {
    ::unsetenv("KW_DEV_OPTIONS");
    PressStartBoot::TearDown();
  }
  bool Pressed() const { return Value(kts::pressed.of(screen)).AsReal() > 0.5; }
  double PressedAt() const { return kts::Value(kts::timePressed.of(screen)).AsReal() - loaded; }
  double MainAlpha() const { return kts::Value(kts::mainAlpha.of(screen)).AsReal(); }
  static std::string PathOf(const char* name) {
    char path[2048];
    LoadSave_SaveAreaPath(path, sizeof path, name);
    return path;
  }
};

TEST_F(PressStartTest, EveryControllerIsPlacedOnceWhereItsInputsExist) {
  // The room in which each persistent controller first exists.
  struct Placed {
    int object;
    const char* name;
    int room;
  };
  const Placed placed[] = {
      {kts::obj_input_controller, "input controller", kts::rm_globalInit},
      {kts::obj_resolutionController, "resolution controller", kts::rm_globalInit},
      {kts::obj_musicController, "music controller", kts::rm_globalInit},
      {kts::obj_time_manager, "time manager", kts::rm_globalInit},
      {kts::obj_viewController, "view controller", kts::rm_dataLoader},
      {kts::obj_mouse_display, "cursor controller", kts::rm_dataLoader},
      {kts::obj_loadsprite_manager, "sprite manager", kts::rm_dataLoader},
      {kts::obj_loading_screen, "loading screen", kts::rm_dataLoader},
  };
  std::map<int, int> firstRoom;
  ASSERT_GT(RunUntil(
                [&] {
                  for (const Placed& p : placed) {
                    if (!firstRoom.count(p.object) && Instances(p.object) > 0) firstRoom[p.object] = Room();
                  }
                  return Room() == kts::AdventureRoom;
                },
                100),
            0);
  for (const Placed& p : placed) {
    EXPECT_EQ(firstRoom.count(p.object) ? firstRoom[p.object] : -1, p.room) << p.name;
    EXPECT_EQ(Instances(p.object), 1) << p.name;
  }
  // Each was made after what it reads: the cursor controller's default square lies in
  // the middle of the drawing space the resolution controller set, the view starts on
  // the battlefield's centre.
  const Value cursor = Find(kts::obj_mouse_display), view = Find(kts::obj_viewController);
  EXPECT_EQ(kts::Value(kts::defaultSqCursorX.of(cursor)).AsReal(), Value(g::gameResX).AsReal() / 2);
  EXPECT_EQ(kts::Value(kts::defaultSqCursorY.of(cursor)).AsReal(), Value(g::gameResY).AsReal() / 2);
  EXPECT_EQ(kts::Value(kts::cameraX.of(view)).AsReal(), Value(g::bfCenterX).AsReal());
  // The saved language was applied when the data loader's room ended.
  screen = Find(kts::obj_pressStart);
  ASSERT_FALSE(kts::is_undefined(screen));
  EXPECT_STREQ(kts::Value(kts::startStr.of(screen)).Text(), "Press any button");

  // Game time runs on the frame clock from the initialiser's reset, a sixtieth a step.
  const double before = Value(g::gametime).AsReal();
  ASSERT_EQ(RunUntil([] { return false; }, 30), -1);
  EXPECT_NEAR(Value(g::gametime).AsReal() - before, 30 * kFrameMicros / 1000.0, 1);
  // current_time counts whole milliseconds: 16 or 17 of them a step.
  EXPECT_NEAR(Value(g::percentStepCt).AsReal(), 1, 0.05);
  // The cover lifts once the title's images are issued and the hold is over; the
  // screen is still waiting for its first input.
  ASSERT_GT(RunUntil([] { return !Value(g::isLoading); }, 200), 0);
  EXPECT_TRUE(kts::instance_exists(screen).AsReal() > 0.5);
  EXPECT_EQ(kts::ds_map_size(kts::requiredSprites.of(Find(kts::obj_loadsprite_manager))).AsInt(), 0);
}

TEST_F(PressStartTest, AKeyAfterTheLockOutPlaysTheSoundFadesAndHandsOverToTheMenu) {
  ToPressStart();
  const Value menu = Find(kts::obj_runMenu);
  ASSERT_FALSE(kts::is_undefined(menu));
  RunTo(2500);
  EXPECT_FALSE(Pressed());
  Key(true);
  ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  ASSERT_TRUE(Pressed());
  const double at = PressedAt();
  EXPECT_NEAR(at, Since(), 0.001);
  EXPECT_EQ(Call("audio_is_playing", {175}), 1.0) << "the confirmation sound";
  Key(false);

  // The fade takes 200 ms; the menu takes over at the first step past 400 ms, and the
  // menu stays hidden in every step until then.
  double lastAlpha = MainAlpha();
  bool menuHidden = true;
  while (Alive()) {
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
    if (Value(g::menuAlpha).AsReal() != 0) menuHidden = false;
    if (!Alive()) break;
    EXPECT_LE(MainAlpha(), lastAlpha);
    lastAlpha = MainAlpha();
    if (Since() - at >= 200) EXPECT_EQ(MainAlpha(), 0);
    EXPECT_TRUE(MenuCalls().empty()) << Since() - at;
    ASSERT_LT(Since() - at, 1000);
  }
  EXPECT_TRUE(menuHidden);
  EXPECT_GT(Since() - at, 400);
  EXPECT_LE(Since() - at, 400 + 17);
  const std::string self = kts::string(menu).Text();
  EXPECT_EQ(MenuCalls(),
            (std::vector<std::string>{"scr_runmenu_main_setup " + self, "scr_runmenu_add_menu_fadein " + self}));
  // The adventure room goes on without the screen (the cursor system lets go of it).
  int steps = 0;
  EXPECT_EQ(RunUntil([&] { return ++steps == 30; }, 30), 30);
}

// The logo builds up one figure every 100 ms from 2400 ms, and the lettering after the
// fifth figure, each from the first step past its start (a step is 16 or 17 ms).
TEST_F(PressStartTest, TheLogoFiguresStartOneAfterAnotherAndTheLetteringLast) {
  ToPressStart();
  double started[6] = {-1, -1, -1, -1, -1, -1};
  while (Since() < 3100) {
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
    for (int i = 0; i < 6; ++i) {
      const double p = i < 5 ? Value(kts::sprP.of(screen)[i]).AsReal() : Value(kts::logoPercent.of(screen)).AsReal();
      if (started[i] < 0 && p > 0) started[i] = Since();
    }
  }
  for (int i = 0; i < 6; ++i) {
    EXPECT_GT(started[i], 2400 + 100 * i) << i;
    EXPECT_LE(started[i], 2400 + 100 * i + 17) << i;
  }
  // Meanwhile the prompt fades in over 600 ms from 2800 ms.
  EXPECT_NEAR(Value(kts::startAlpha.of(screen)).AsReal(), (Since() - 2800) / 600, 1e-9);
}

// When each input counts: a held key as soon as the lock-out of 2400 ms is over, a key
// let go within it never; a click from 200 ms on, and then the screen, still fading in,
// starts its fade-out from full opacity. Times are ms after the screen was made (a step
// is 16 or 17 ms); -1: none, or no press by 3000 ms.
struct InputCase {
  const char* name;
  double keyDown, keyUp, click;
  double pressedFrom, pressedTo;  // when the press is taken
};
const InputCase kInputCases[] = {
    {"KeyHeldThroughTheLockOut", 1000, -1, -1, 2400, 2400 + 17},
    {"KeyLetGoWithinTheLockOut", 2000, 2200, -1, -1, -1},
    {"KeyAfterTheLockOut", 2600, -1, -1, 2600, 2600 + 2 * 17},
    {"ClickBefore200ms", -1, -1, 150, -1, -1},
    {"ClickAfter200ms", -1, -1, 300, 300, 300 + 17},
};

class PressStartInputTest : public PressStartTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(PressStartInputTest, CountsFromItsOwnLockOut) {
  const InputCase& c = GetParam();
  ToPressStart();
  bool down = false, clicked = false;
  while (Since() < 3000 && !Pressed()) {
    if (c.keyDown >= 0 && !down && Since() >= c.keyDown && (c.keyUp < 0 || Since() < c.keyUp)) {
      Key(true);
      down = true;
    }
    if (c.keyUp >= 0 && down && Since() >= c.keyUp) {
      Key(false);
      down = false;
    }
    if (c.click >= 0 && !clicked && Since() >= c.click) {
      Click();
      clicked = true;
    }
    if (Pressed()) break;
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
  }
  if (down) Key(false);
  if (c.pressedFrom < 0) {
    EXPECT_FALSE(Pressed());
    return;
  }
  ASSERT_TRUE(Pressed());
  EXPECT_GE(PressedAt(), c.pressedFrom);
  EXPECT_LE(PressedAt(), c.pressedTo);
  if (c.click >= 0) {
    // Before 800 ms the screen was still transparent; the fade-out starts from 1.
    ASSERT_EQ(RunUntil([] { return true; }, 1), 1);
    EXPECT_NEAR(MainAlpha(), 1 - (Since() - PressedAt()) / 200, 1e-9);
    EXPECT_GT(MainAlpha(), 0.9);
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, PressStartInputTest, ::testing::ValuesIn(kInputCases),
                         [](const ::testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

// A saved language the language table does not have would index past its rows when the
// prompt is drawn: the first language is applied instead.
TEST_F(PressStartTest, ASavedLanguageOutsideTheTableFallsBackToTheFirst) {
  SaveArea::Write(PathOf("SaveFile/config.ini"), "[Config]\nlanguage=\"50\"\n");
  ToPressStart();
  EXPECT_EQ(Value(g::config[15]).AsReal(), 0);
  RunTo(3500);
  EXPECT_TRUE(Alive());
  EXPECT_STREQ(kts::Value(kts::startStr.of(screen)).Text(), "Press any button");
}

TEST_F(PressStartTest, TheShowFloorStartsARunAtTheForcedDifficulty) {
  ::setenv("KW_DEV_OPTIONS", "showfloorSkipStart=1 showfloorForceDifficulty=2", 1);
  ToPressStart();
  const Value menu = Find(kts::obj_runMenu);
  RunTo(2500);
  Key(true);
  ASSERT_GT(RunUntil([&] { return !Alive(); }, 60), 0);
  Key(false);
  EXPECT_EQ(MenuCalls(), (std::vector<std::string>{"scr_difficulty_change 2 " + std::string(kts::string(screen).Text()),
                                                   "scr_runmenu_main_startrun_multi " +
                                                       std::string(kts::string(menu).Text())}));
}

}  // namespace
}  // namespace kwtest
