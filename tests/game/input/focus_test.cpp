// The focus update and its user events: three widgets driven by the mouse and by the
// directional actions, the capture of a hold, defocus, and the bookkeeping of every step.
#include <gtest/gtest.h>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Focus : public kwtest::CursorWorld {
 protected:
  CInstance *a = nullptr, *b = nullptr, *c = nullptr;
  void SetUp() override {
    CursorWorld::SetUp();
    a = Widget("A", 400, 300);
    b = Widget("B", 800, 300);
    c = Widget("C", 1200, 300);
  }
  // A controller on port 1, driving player 1.
  void AddController() {
    g::playerInputs = 2;
    g::playerInputType[1] = 1;
  }
};

TEST_F(Focus, TheMouseFocusesClicksHoldsAndReleasesInOrderAndTheHoldCapturesTheFocus) {
  MouseTo(400, 300);
  Step();
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
  EXPECT_EQ(Events(), "A0");
  Step();  // standing still: nothing
  EXPECT_EQ(Events(), "");

  Press(1);
  Step();
  EXPECT_EQ(Events(), "A0 A1 A2");
  EXPECT_TRUE(static_cast<bool>(kts::mouse_held.of(Id(a))));
  Step();
  EXPECT_EQ(Events(), "A0 A2");

  // Dragged onto B while held: A keeps every event, release included.
  MouseTo(800, 300);
  Step();
  EXPECT_EQ(Events(), "A0 A2");
  EXPECT_EQ(Show(kts::focusedObject[0]), Ref(a));
  Release(1);
  Step();
  EXPECT_EQ(Events(), "A0 A3");
  EXPECT_FALSE(static_cast<bool>(kts::mouse_held.of(Id(a))));
  // The step after the release looks again: B is under the cursor.
  Step();
  EXPECT_EQ(Events(), "B0");
  EXPECT_TRUE(static_cast<bool>(kts::mouse_focus.of(Id(b))));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus.of(Id(a))));

  // The right button clicks as the left one; the middle one does nothing here.
  Press(3);
  Step();
  EXPECT_EQ(Events(), "");
  Press(2);
  Step();
  EXPECT_EQ(Events(), "B0 B1 B2");
  EXPECT_EQ(kwtest::WidgetDetails().back(), "B2 input 0 player 0 mode 1 at 800,300");
}

TEST_F(Focus, DirectionalActionsStepASquareAcrossTheWidgetsAndConfirmClicksHoldsAndReleases) {
  AddController();
  {
    kwtest::AsSelf as(a);
    kts::scr_mouseob_set_default_sq(0);
  }
  Step({{1, 4, 0}});  // the first press switches the square on at the default square
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
  EXPECT_EQ(Events(), "A0");
  Step({{1, 4, 0}});
  EXPECT_EQ(Events(), "B0");
  Step({{1, 4, 0}});
  EXPECT_EQ(Events(), "C0");
  Step({{1, 4, 0}});  // nothing further right: the nearest square, C itself
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
  EXPECT_EQ(Events(), "C0");

  Step({{1, 12, 0}});
  EXPECT_EQ(Events(), "C0 C1 C2");
  EXPECT_EQ(kwtest::WidgetDetails().back(), "C2 input 1 player 1 mode 2 at 1200,300");
  EXPECT_TRUE(static_cast<bool>(kts::mouse_held_p.of(Id(c))[1]));
  Step({{1, 12, 2}});
  EXPECT_EQ(Events(), "C0 C2");
  Step({{1, 12, 1}});
  EXPECT_EQ(Events(), "C0 C3");
  Step();
  EXPECT_EQ(Events(), "C0");
  Step({{1, 3, 0}});
  EXPECT_EQ(Events(), "B0");
  // The keyboard's cursor was never used and got nothing.
  EXPECT_EQ(Show(kts::displayMode[0]), "0");
}

TEST_F(Focus, EventsOfOnePortComeBeforeAnythingOfTheNext) {
  AddController();
  MouseTo(400, 300);
  {
    kwtest::AsSelf as(c);
    kts::scr_mouseob_set_default_sq(0);
  }
  Step({{1, 2, 0}});
  EXPECT_EQ(Events(), "A0 C0");
}

TEST_F(Focus, DefocusDropsTheFocusAndTheSquareButLeavesAFreePointerItsMode) {
  AddController();
  MouseTo(400, 300);
  {
    kwtest::AsSelf as(b);
    kts::scr_mouseob_set_default_sq(0);
  }
  Step({{1, 2, 0}});
  ASSERT_EQ(Events(), "A0 B0");
  kts::scr_mouse_defocus_all();
  EXPECT_EQ(Events(), "");  // defocus sends no event
  EXPECT_TRUE(kts::focusedObject[0].operator kts::Value().IsUndefined());
  EXPECT_EQ(Show(kts::focusedIndex[1]), "-1");
  EXPECT_EQ(Show(kts::displayMode[0]), "1");
  EXPECT_FALSE(static_cast<bool>(kts::sqHidden[0]));
  EXPECT_EQ(Show(kts::displayMode[1]), "0");
  EXPECT_TRUE(static_cast<bool>(kts::sqHidden[1]));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus.of(Id(a))));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus.of(Id(b))));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus_p.of(Id(b))[1]));

  // A network port is never defocused by local code.
  g::playerInputType[1] = 2;
  kts::focusedObject[1] = Id(b);
  kts::displayMode[1] = 2;
  kts::scr_mouse_defocus(1);
  EXPECT_EQ(Show(kts::focusedObject[1]), Show(Id(b)));
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
}

TEST_F(Focus, AWidgetThatDefocusesInItsClickStillGetsTheHoldOfThatStep) {
  MouseTo(400, 300);
  Step();
  {
    kwtest::AsSelf as(a);
    kts::defocusOnClick = true;
  }
  Events();
  Press(1);
  Step();
  EXPECT_EQ(Events(), "A0 A1 A2");
  EXPECT_TRUE(kts::focusedObject[0].operator kts::Value().IsUndefined());
}

TEST_F(Focus, ADestroyedFocusGetsNoEventsAndTheStepGoesOn) {
  MouseTo(400, 300);
  Step();
  Events();
  kts::with(Id(a), [] { kts::instance_destroy(); });
  Press(1);
  MouseTo(402, 300);
  Step();  // the click's hit test finds nothing there any more
  EXPECT_EQ(Events(), "");
  EXPECT_EQ(Show(kts::previousX[0]), "402");
}

TEST_F(Focus, TheCursorIsKeptWithinTheMarginAroundTheScreen) {
  struct Case {
    double gx, gy, wantX, wantY;
  } cases[] = {{-500, 500, -200, 500}, {1920 + 350, 500, 2120, 500}, {500, -201, 500, -200}, {500, 1280, 500, 1280},
               {500, 1500, 500, 1280}};
  for (const Case& k : cases) {
    kts::displayMode[0] = 2;
    kts::isActive[0] = true;
    g::selectGx[0] = k.gx;
    g::selectGy[0] = k.gy;
    kts::scr_mouse_update_def_all(0);
    EXPECT_EQ(Show(g::selectGx[0]), Show(k.wantX)) << k.gx;
    EXPECT_EQ(Show(g::selectGy[0]), Show(k.wantY)) << k.gy;
  }
}

TEST_F(Focus, AStillCursorRunsNoHitTestEvenWhenTheCameraMovesAWorldObserverUnderIt) {
  CInstance* w = Widget("W", 2000, 300, 200, 60, false);
  MouseTo(1000, 300);
  Step();
  Events();
  MoveCamera(1000, 0);  // the world widget is now under the cursor's room position
  Step();
  EXPECT_EQ(Show(g::selectRx[0]), "2000");
  EXPECT_EQ(Events(), "");
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus.of(Id(w))));
  MouseTo(1002, 300);
  Step();
  EXPECT_EQ(Events(), "W0");
}

TEST_F(Focus, AChangedInterfaceStateHidesAndCentresASquareButNotAFreePointer) {
  struct Case {
    int mode;
    bool showfloor;
    const char* wantMode;
    const char* wantX;
  } cases[] = {{2, false, "0", "960"}, {1, false, "1", "400"}, {1, true, "0", "960"}};
  for (const Case& k : cases) {
    kts::isActive[0] = true;
    kts::displayMode[0] = k.mode;
    kts::sqHidden[0] = false;
    g::selectGx[0] = 400;
    g::selectGy[0] = 300;
    g::showfloorNoKeyboard = k.showfloor;
    kts::prevUiState = 0;
    g::uiState = 1;
    kts::scr_mouse_update_def_all(0);
    EXPECT_EQ(Show(kts::displayMode[0]), k.wantMode) << k.mode << k.showfloor;
    EXPECT_EQ(Show(g::selectGx[0]), k.wantX) << k.mode << k.showfloor;
  }
}

TEST_F(Focus, AnInactiveCursorLosesItsFocusAndItsLagEveryStep) {
  kts::isActive[0] = false;
  kts::focusedObject[0] = Id(a);
  kts::focusedIndex[0] = 0;
  g::selectGx[0] = 700;
  g::selectGy[0] = 200;
  kts::scr_mouse_update_def_all(0);
  EXPECT_TRUE(kts::focusedObject[0].operator kts::Value().IsUndefined());
  EXPECT_EQ(Show(kts::focusedIndex[0]), "-1");
  EXPECT_EQ(Show(kts::lagX[0]), "700");
  EXPECT_EQ(Show(kts::previousY[0]), "200");
  EXPECT_EQ(Events(), "");
}

TEST_F(Focus, TheLagPointConvergesAndStaysWithinTwoUnits) {
  kts::isActive[0] = true;
  kts::displayMode[0] = 2;
  g::selectGx[0] = 500;
  g::selectGy[0] = 500;
  kts::previousX[0] = 500;
  kts::previousY[0] = 500;
  kts::lagX[0] = 490;
  kts::lagY[0] = 501;
  g::percentStepCt = 1;
  kts::scr_mouse_update_def_all(0);
  EXPECT_EQ(Show(kts::lagX[0]), "498");  // a quarter of the way is 492.5, bounded to 2 away
  EXPECT_EQ(Show(kts::lagY[0]), "500.75");
}

}  // namespace
