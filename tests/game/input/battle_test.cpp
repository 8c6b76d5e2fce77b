// The battle mouse mode: which mouse-movement settings allow it, the mouse read as its
// motion from the window centre and put back there, and every cursor in use parked at
// the screen centre with no focus and no button state.
#include <gtest/gtest.h>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Battle : public kwtest::CursorWorld {
 protected:
  void SetUp() override {
    CursorWorld::SetUp();
    Create("obj_allymover_mouse");
    g::uiState = 2;
    kts::prevUiState = 2;
    g::config[16] = 1;
  }
  static std::string Mouse() {
    return Show(g::mouseGx) + "," + Show(g::mouseGy) + " room " + Show(g::mouseRx) + "," + Show(g::mouseRy) +
           (static_cast<bool>(g::mouseMoved) ? " moved" : " still");
  }
};

TEST_F(Battle, OnlyMouseMovementSettingsOneAndThreeAllowIt) {
  const struct {
    double setting;
    bool allowed;
  } cases[] = {{0, false}, {1, true}, {2, false}, {3, true}, {1.000001, true}, {2.9999, false}, {4, false}};
  for (const auto& k : cases) {
    g::config[16] = k.setting;
    EXPECT_EQ(static_cast<bool>(kts::scr_mouse_battle_enabled()), k.allowed) << k.setting;
  }
}

TEST_F(Battle, TheMouseIsReadAsItsMotionFromTheCentreAndPutBack) {
  MoveCamera(100, 50);
  const struct {
    double wx, wy;  // the pointer in window pixels
    const char* mouse;
  } cases[] = {
      {480, 270, "960,540 room 1060,590 still"},
      {481, 270, "962,540 room 1062,590 moved"},
      {480, 269, "960,538 room 1060,588 moved"},
      {430, 300, "860,600 room 960,650 moved"},
  };
  for (const auto& k : cases) {
    mouse.x = k.wx;
    mouse.y = k.wy;
    mouse.sets.clear();
    Step();
    EXPECT_EQ(Mouse(), k.mouse) << k.wx << "," << k.wy;
    EXPECT_EQ(Show(kts::x) + "," + Show(kts::y), Show(k.wx) + "," + Show(k.wy));
    EXPECT_EQ(mouse.sets, std::vector<std::string>{"480,270"});
    // Back on the centre: the next step reads a mouse left alone as still.
    Step();
    EXPECT_EQ(Mouse(), "960,540 room 1060,590 still") << k.wx << "," << k.wy;
  }
}

TEST_F(Battle, AnOddWindowIsRecentredOnTheWholePixelTheCentreTestExpects) {
  g::resolutionX = 961;
  g::resolutionY = 541;
  mouse.x = 100;
  mouse.y = 100;
  Step();
  EXPECT_TRUE(static_cast<bool>(g::mouseMoved));
  // The exact halves go to the window, which keeps the whole pixel.
  EXPECT_EQ(mouse.sets, std::vector<std::string>{"480.50,270.50"});
  Step();
  EXPECT_FALSE(static_cast<bool>(g::mouseMoved));
}

TEST_F(Battle, WithoutTheKeyboardFocusThePointerStaysWhereItIsAndKeepsReadingAsMoved) {
  mouse.focus = false;
  mouse.x = 500;
  mouse.y = 270;
  for (int step = 0; step < 3; ++step) {
    Step();
    EXPECT_TRUE(static_cast<bool>(g::mouseMoved)) << step;
    EXPECT_EQ(Show(g::mouseGx), "1000") << step;
  }
}

TEST_F(Battle, EveryCursorInUseWaitsAtTheCentreUnfocusedWhateverTheButtonsDo) {
  CInstance* a = Widget("A", 400, 300);
  g::playerInputs = 3;
  for (int p = 0; p < 9; ++p) {
    g::playerInputType[p] = 1;
    g::selectGx[p] = 400;
    g::selectGy[p] = 300;
    kts::focusedObject[p] = Id(a);
    kts::focusedIndex[p] = 0;
    kts::focusedIsGui[p] = true;
    kts::forceFindTarget[p] = true;
    kts::previousX[p] = kts::previousY[p] = 400;
    kts::lagX[p] = kts::lagY[p] = 400;
    kts::lastMoved[p] = 123;
  }
  Press(1);
  Step({{0, 12, 0}, {1, 12, 0}});
  EXPECT_EQ(Events(), "");
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(Show(g::selectGx[p]) + "," + Show(g::selectGy[p]), "960,540") << p;
    EXPECT_EQ(Show(kts::previousX[p]) + Show(kts::previousY[p]) + Show(kts::lagX[p]) + Show(kts::lagY[p]) +
                  Show(kts::lastMoved[p]),
              "-10000-10000-10000-10000-10000")
        << p;
    EXPECT_TRUE(kts::focusedObject[p].operator kts::Value().IsUndefined()) << p;
    EXPECT_EQ(Show(kts::focusedIndex[p]), "-1") << p;
    EXPECT_FALSE(static_cast<bool>(kts::focusedIsGui[p])) << p;
    EXPECT_FALSE(static_cast<bool>(kts::forceFindTarget[p])) << p;
    EXPECT_FALSE(static_cast<bool>(kts::clicked[p]) || static_cast<bool>(kts::held[p]) ||
                 static_cast<bool>(kts::released[p]))
        << p;
  }
  // Ports beyond those in use keep what they had.
  EXPECT_EQ(Show(g::selectGx[3]) + " " + Show(kts::focusedIndex[3]) + " " + Show(kts::lastMoved[3]), "400 0 123");
  EXPECT_TRUE(static_cast<bool>(kts::forceFindTarget[3]));
}

// A deviation kept on purpose: the observer a cursor let go of is told so, rather than
// showing a focus and a hold no cursor has any more.
TEST_F(Battle, TheObserverInFocusWhenTheBattleModeStartsLosesItsFocusAndHold) {
  CInstance* a = Widget("A", 400, 300);
  g::uiState = 0;
  kts::prevUiState = 0;
  MouseTo(400, 300);
  Step();
  Press(1);
  Step();
  ASSERT_TRUE(static_cast<bool>(kts::mouse_focus.of(Id(a))));
  ASSERT_TRUE(static_cast<bool>(kts::mouse_held.of(Id(a))));
  g::uiState = 2;
  kts::prevUiState = 2;
  Step();
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus.of(Id(a))));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_held.of(Id(a))));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus_i.of(Id(a))[0]));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus_p.of(Id(a))[0]));
  // The cursor keeps its display mode.
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
}

}  // namespace
