// The display modes: the mouse pointer taking the keyboard's cursor, the pointer's
// smoothing, switching a cursor square on, stepping it, its fallbacks, confirm on a hidden
// square, cancel, and the commands that place and reset the cursors.
#include <gtest/gtest.h>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Modes : public kwtest::CursorWorld {
 protected:
  CInstance *a = nullptr, *b = nullptr;
  void SetUp() override {
    CursorWorld::SetUp();
    a = Widget("A", 400, 300);
    b = Widget("B", 800, 300);
    g::playerInputs = 2;
    g::playerInputType[1] = 1;
  }
  // Cursor p as a shown square standing on widget w.
  void SquareOn(int p, CInstance* w) {
    {
      kwtest::AsSelf as(w);
      kts::scr_mouseob_force_target_sq(p, 0);
    }
    kts::sqHidden[p] = false;
    kts::arrowKeySkip[p] = false;
    Step();
    Events();
  }
  void DefaultOn(CInstance* w) {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_set_default_sq(0);
  }
  std::string At(int p) { return Show(g::selectGx[p]) + "," + Show(g::selectGy[p]); }
};

TEST_F(Modes, NudgingTheMouseAfterKeyboardNavigationBringsThePointerBackAndClicksOnlyInHandheldMode) {
  struct Case {
    bool handheld;
    const char* events;
  } cases[] = {{false, "A0"}, {true, "A0 A1 A2"}};
  for (const Case& k : cases) {
    g::config[41] = k.handheld;
    SquareOn(0, b);
    ASSERT_EQ(Show(kts::displayMode[0]), "2");
    MouseTo(400 + (k.handheld ? 2 : 0), 300);
    Press(1);
    Step();
    EXPECT_EQ(Show(kts::displayMode[0]), "1") << k.handheld;
    EXPECT_EQ(At(0), Show(400 + (k.handheld ? 2 : 0)) + ",300") << k.handheld;
    EXPECT_EQ(Events(), k.events) << k.handheld;
    Release(1);
    Step();
    Events();
  }
}

TEST_F(Modes, ThePointerCatchesUpWithTheMouseOverOneStepOrOnePointFourWhileAButtonIsHeld) {
  struct Case {
    double percentStepCt;
    bool held, handheld;
    double wantX;
  } cases[] = {{2, false, false, 100}, {0.5, false, false, 50}, {0.5, true, false, 100 * 0.5 / 1.4},
               {1, true, false, 100 / 1.4},  {0.5, true, true, 100}};
  for (const Case& k : cases) {
    kts::x = 0;
    kts::y = 0;
    mouse.x = 100;
    mouse.y = 0;
    mouse.buttons.clear();
    if (k.held) mouse.buttons[1] = {false, true, false};
    g::percentStepCt = k.percentStepCt;
    g::config[41] = k.handheld;
    Step();
    EXPECT_NEAR(kts::x.Get().AsReal(), k.wantX, 1e-4) << k.percentStepCt << k.held << k.handheld;
    EXPECT_TRUE(static_cast<bool>(g::mouseMoved));
  }
  // A button held on a still mouse still counts as using the mouse.
  kts::x = 100;
  Step();
  EXPECT_TRUE(static_cast<bool>(g::mouseMoved));
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
  mouse.buttons.clear();
  Step();
  EXPECT_FALSE(static_cast<bool>(g::mouseMoved));
}

TEST_F(Modes, AFirstDirectionalPressSwitchesASquareOnAtTheDefaultSquareUnlessTheStateOffersNone) {
  struct Case {
    int uiState;
    const char* mode;
    const char* events;
  } cases[] = {{0, "2", "B0"}, {3, "0", ""}};
  for (const Case& k : cases) {
    DefaultOn(b);
    g::uiState = k.uiState;
    kts::prevUiState = k.uiState;
    kts::displayMode[0] = 1;
    kts::sqHidden[0] = true;
    Step({{0, 2, 0}});
    EXPECT_EQ(Show(kts::displayMode[0]), k.mode) << k.uiState;
    EXPECT_EQ(At(0), "800,300") << k.uiState;
    EXPECT_FALSE(static_cast<bool>(kts::sqHidden[0])) << k.uiState;
    EXPECT_EQ(Events(), k.events) << k.uiState;
  }
}

TEST_F(Modes, ASquareWithNothingAheadFallsBackToTheNearestSquareOrGoesOff) {
  SquareOn(1, b);
  Step({{1, 4, 0}});  // nothing right of B: the nearest square is B itself
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
  EXPECT_EQ(Events(), "B0");
  Step({{1, 3, 0}});
  EXPECT_EQ(At(1), "400,300");
  EXPECT_EQ(Events(), "A0");
  kts::mouseob_active.of(Id(a)) = false;
  kts::mouseob_active.of(Id(b)) = false;
  Step({{1, 3, 0}});
  EXPECT_EQ(Show(kts::displayMode[1]), "0");
  EXPECT_EQ(Events(), "");
}

TEST_F(Modes, UpWithNothingAboveScrollsScrolledContentBackEvenWhenLeftTookPrecedence) {
  CInstance* inv = Create("obj_inventorySystem");
  struct Case {
    std::vector<Action> actions;
    double scroll;
    const char* at;
    const char* scrollAfter;
  } cases[] = {
      {{{1, 1, 0}}, 200, "800,500", "0"},
      {{{1, 3, 0}, {1, 1, 0}}, 200, "800,500", "0"},
      {{{1, 1, 0}}, 0, "800,300", "0"},  // not scrolled: the nearest square, B itself
  };
  for (const Case& k : cases) {
    kts::mouseob_active.of(Id(a)) = false;
    SquareOn(1, b);
    kts::scrollPos.of(Id(inv)) = k.scroll;
    calls.clear();
    Step(k.actions);
    EXPECT_EQ(At(1), k.at) << k.scroll;
    EXPECT_EQ(Show(kts::sqRefY[1]), Show(g::selectGy[1])) << k.scroll;
    EXPECT_EQ(Show(kts::scrollPos.of(Id(inv))), k.scrollAfter) << k.scroll;
    EXPECT_EQ(Show(kts::displayMode[1]), "2") << k.scroll;
    EXPECT_EQ(calls.size(), k.scroll ? 1u : 0u) << k.scroll;
  }
}

TEST_F(Modes, ConfirmOnAHiddenSquareOnlyShowsItAndCancelTakesItAway) {
  SquareOn(1, b);
  kts::sqHidden[1] = true;
  Step({{1, 12, 0}});
  EXPECT_FALSE(static_cast<bool>(kts::sqHidden[1]));
  EXPECT_EQ(Events(), "");
  Step({{1, 13, 0}});
  EXPECT_EQ(Events(), "B0 B1 B2");

  calls.clear();
  Step({{1, 14, 0}});
  // The square's burst at B (with no effect made here, the first call is the last).
  EXPECT_EQ(calls, std::vector<std::string>{"scr_effect_play 16 800 300 200"});
  EXPECT_EQ(Show(kts::displayMode[1]), "0");
  EXPECT_TRUE(static_cast<bool>(kts::sqHidden[1]));
  EXPECT_TRUE(kts::focusedObject[1].operator kts::Value().IsUndefined());
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus.of(Id(b))));
  // Erasing a square that is not shown, or on a network port, does nothing.
  calls.clear();
  kts::displayMode[1] = 2;
  kts::scr_mouse_cursorsq_erase(1);
  g::playerInputType[1] = 2;
  kts::sqHidden[1] = false;
  kts::scr_mouse_cursorsq_erase(1);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
}

TEST_F(Modes, InStatesWithoutSquaresASquareHidesAndTakesNoInput) {
  SquareOn(1, b);
  g::uiState = 2;
  kts::prevUiState = 2;
  Step({{1, 12, 0}, {1, 3, 0}});
  EXPECT_TRUE(static_cast<bool>(kts::sqHidden[1]));
  EXPECT_EQ(At(1), "800,300");
  EXPECT_EQ(Events(), "");
}

TEST_F(Modes, DirectionalActionsAreIgnoredOnceWhenSkippedAndAlwaysOutsideTheMainRoomOrWhenDisabled) {
  struct Case {
    const char* what;
    bool skip;
    int room;
    bool disabled;
  } cases[] = {{"skipped", true, kts::AdventureRoom, false},
               {"another room", false, 0, false},
               {"switched off", false, kts::AdventureRoom, true}};
  for (const Case& k : cases) {
    g_Room.currentIndex = kts::AdventureRoom;
    g::mouseDirKeyDisabled = false;
    SquareOn(1, b);
    kts::arrowKeySkip[1] = k.skip;
    g_Room.currentIndex = k.room;
    g::mouseDirKeyDisabled = k.disabled;
    Step({{1, 3, 0}});
    EXPECT_EQ(At(1), "800,300") << k.what;
    EXPECT_FALSE(static_cast<bool>(kts::arrowKeySkip[1])) << k.what;
  }
}

TEST_F(Modes, AHandheldPointerKeepsItsFocusOnlyOnStepsWithAButton) {
  g::config[41] = 1;
  MouseTo(400, 300);
  Step();
  EXPECT_EQ(Events(), "A0");
  Step();
  EXPECT_TRUE(kts::focusedObject[0].operator kts::Value().IsUndefined());
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
}

TEST_F(Modes, HighlightingTheDefaultPutsEveryCursorButAnActivePointerOnTheNearestSquare) {
  kts::isActive[0] = true;
  kts::displayMode[0] = 1;
  g::selectGx[0] = 5;
  DefaultOn(b);
  kts::scr_mouse_highlight_default();
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
  EXPECT_EQ(Show(g::selectGx[0]), "5");
  for (int p = 1; p < 9; ++p) {
    EXPECT_EQ(Show(kts::displayMode[p]), "2") << p;
    EXPECT_EQ(At(p), "800,300") << p;
    EXPECT_FALSE(static_cast<bool>(kts::sqHidden[p])) << p;
  }
  // A parked default square finds nothing near it: the cursors go off.
  kts::scr_mouse_set_default_offscreen();
  EXPECT_EQ(Show(kts::defaultSqCursorX) + "," + Show(kts::defaultSqCursorY) + " " + Show(kts::defaultSqCursorW),
            "960,-1000 10");
  // Only the ports in use lost their squares.
  EXPECT_EQ(Show(kts::displayMode[1]) + Show(kts::displayMode[2]), "02");
  kts::mouseob_active.of(Id(a)) = false;
  kts::mouseob_active.of(Id(b)) = false;
  kts::scr_mouse_highlight_default();
  EXPECT_EQ(Show(kts::displayMode[3]), "0");
  EXPECT_EQ(At(3), "960,-1000");
}

TEST_F(Modes, ResettingCentresEveryCursorAndTheMouse) {
  Function_Replace("window_get_width", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
    RValue_SetReal(&r, 1001);
  });
  Function_Replace("window_get_height", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
    RValue_SetReal(&r, 600);
  });
  Function_Replace("window_mouse_set", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
    kwtest::FakeMouse::Get().x = RValue_AsReal(&a[0]);
    kwtest::FakeMouse::Get().y = RValue_AsReal(&a[1]);
    RValue_SetReal(&r, 0);
  });
  for (int p = 0; p < 9; ++p) kts::displayMode[p] = 2;
  kts::scr_mouse_reset_positions();
  for (int p = 0; p < 9; ++p) {
    EXPECT_EQ(At(p), "960,540") << p;
    EXPECT_EQ(Show(kts::previousX[p]), "960") << p;
    EXPECT_EQ(Show(kts::displayMode[p]), "0") << p;
  }
  EXPECT_EQ(Show(g::mouseGx) + "," + Show(g::mouseGy), "960,540");
  EXPECT_EQ(Show(kts::x) + "," + Show(kts::y), "500.50,300");

  kts::displayMode[0] = 1;
  for (int p = 1; p < 9; ++p) kts::displayMode[p] = 2;
  kts::scr_mouse_erase_cursorsq();
  for (int p = 1; p < 9; ++p) EXPECT_EQ(Show(kts::displayMode[p]), "0") << p;
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
}

}  // namespace
