// The square searches and the pointer hit test: the fan's borders and score, the ties, the
// scroll of scrollable squares, the filters of the two searches, and the overlap rules.
#include <gtest/gtest.h>

#include <cmath>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Targets : public kwtest::CursorWorld {
 protected:
  // An observer at (ox, oy) whose one square has its cursor position and reference point
  // at offset (dx, dy), 50 by h, in interface state ui, for port inp.
  CInstance* Square(const char* label, double ox, double oy, double dx, double dy, int ui = 0, int inp = -1,
                    double h = 50) {
    CInstance* w = Widget(label, ox, oy, 50, 50);
    kwtest::AsSelf as(w);
    kts::scr_mouseob_reset_sq();
    kts::scr_mouseob_add_sq(ui, dx, dy, 50, h);
    kts::scr_mouseob_set_sq_input(inp);
    return w;
  }
  static void Deactivate(CInstance* w) { kts::mouseob_active.of(Id(w)) = false; }
  bool Fan(int p, double px, double py, double dir) {
    return static_cast<bool>(kts::scr_mousecursor_find_target_fan(p, px, py, dir, 179));
  }
  std::string Selected(int p) { return Show(g::selectGx[p]) + "," + Show(g::selectGy[p]); }
};

TEST_F(Targets, TheFanTakesItsFirstBorderButNotItsSecondNorTheApex) {
  const double rad = 3.14159265358979323846 / 180;
  struct Case {
    const char* what;
    double angle, dist;
    bool found;
  } cases[] = {
      {"the apex itself", 0, 0, false},     {"straight up", 270, 200, false}, {"first border", 270.5, 200, true},
      {"second border", 89.5, 200, false},  {"just inside it", 89.4, 200, true}, {"straight ahead", 0, 200, true},
      {"behind", 180, 200, false},
  };
  for (const Case& k : cases) {
    CInstance* w = Square("S", 960, 540, k.dist * std::cos(k.angle * rad), k.dist * std::sin(k.angle * rad));
    kts::forceFindTarget[0] = false;
    EXPECT_EQ(Fan(0, 960, 540, 0), k.found) << k.what;
    EXPECT_EQ(static_cast<bool>(kts::forceFindTarget[0]), k.found) << k.what;
    Deactivate(w);
  }
}

TEST_F(Targets, TheFanScoresDistancePlusTwiceTheOffsetAndBreaksTiesByListThenSquareOrder) {
  // 300 ahead on the centre line scores 300; 100 ahead and 150 aside about 480.
  Square("far", 0, 0, 1260, 540);
  Square("aside", 0, 0, 1060, 690);
  ASSERT_TRUE(Fan(0, 960, 540, 0));
  EXPECT_EQ(Selected(0), "1260,540");
  EXPECT_EQ(Show(kts::sqRefX[0]), "1260");

  // Equal scores: the observer registered later (higher list index) wins...
  g::uiState = 1;  // the squares above count in state 0 only
  {
    CInstance* w1 = Square("third", 0, 0, 1260, 560, 1);
    CInstance* w2 = Square("fourth", 0, 0, 1260, 520, 1);
    ASSERT_TRUE(Fan(0, 960, 540, 0));
    EXPECT_EQ(Selected(0), "1260,520");
    Deactivate(w1);
    Deactivate(w2);
  }
  // ...and within one observer the lower square index.
  CInstance* w = Square("pair", 0, 0, 1360, 560, 1);
  {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_add_sq(1, 1360, 520, 50, 50);
  }
  ASSERT_TRUE(Fan(0, 960, 540, 0));
  EXPECT_EQ(Selected(0), "1360,560");
}

TEST_F(Targets, AScrollableSquareNearAnEdgeScrollsTheLayoutToKeepAHundredUnitsInside) {
  CInstance* inv = Create("obj_inventorySystem");
  kts::scrollPos.of(Id(inv)) = 5;
  struct Case {
    double sy, dir;
    const char* selectY;
    const char* refY;
    const char* scrollPos;
  } cases[] = {{1000, 90, "930", "930", "75"}, {900, 90, "900", "900", "5"}, {80, 270, "150", "150", "-65"}};
  for (const Case& k : cases) {
    kts::scrollPos.of(Id(inv)) = 5;
    calls.clear();
    CInstance* w = Square("S", 960, 0, 0, k.sy, 0, -1, 100);
    kts::mousesq_scrollable.of(Id(w)) = true;
    ASSERT_TRUE(Fan(0, 960, 500, k.dir)) << k.sy;
    EXPECT_EQ(Show(g::selectGy[0]), k.selectY) << k.sy;
    EXPECT_EQ(Show(kts::sqRefY[0]), k.refY) << k.sy;
    EXPECT_EQ(Show(kts::scrollPos.of(Id(inv))), k.scrollPos) << k.sy;
    EXPECT_EQ(calls, std::vector<std::string>{"scr_inventory_update_now"}) << k.sy;
    Deactivate(w);
  }
}

TEST_F(Targets, TheTwoSquareSearchesFilterStatesPortsAndPlacesDifferently) {
  // Cursor 1 searches; each row is one observer alone in the registry.
  struct Case {
    const char* what;
    double ox;
    int ui, inp;
    bool fan, closest;
  } cases[] = {
      {"any state, any port", 960, -1, -1, true, true},
      {"any state, another port", 960, -1, 3, false, true},
      {"this state, another port", 960, 0, 3, false, false},
      {"this state, this port", 960, 0, 1, true, true},
      {"another state", 960, 1, -1, false, false},
      {"observer on the screen's edge", 1920, 0, -1, true, false},
  };
  for (const Case& k : cases) {
    CInstance* w = Square("S", k.ox, 540, 1200 - k.ox, 0, k.ui, k.inp);
    EXPECT_EQ(Fan(1, 960, 540, 0), k.fan) << k.what;
    EXPECT_EQ(static_cast<bool>(kts::scr_mousecursor_find_target_closest(1, 960, 540)), k.closest) << k.what;
    Deactivate(w);
  }
  // The closest search moves the cursor and its size, never its reference point.
  Square("S", 500, 500, 10, 20);
  kts::sqRefX[1] = 7;
  ASSERT_TRUE(static_cast<bool>(kts::scr_mousecursor_find_target_closest(1, 0, 0)));
  EXPECT_EQ(Selected(1), "510,520");
  EXPECT_EQ(Show(kts::sqRefX[1]), "7");
  EXPECT_EQ(Show(kts::sqHeight[1]), "50");
}

TEST_F(Targets, NothingToFindLeavesTheCursorWhereItWas) {
  g::selectGx[0] = 123;
  EXPECT_FALSE(Fan(0, 960, 540, 0));
  EXPECT_FALSE(static_cast<bool>(kts::scr_mousecursor_find_target_closest(0, 960, 540)));
  EXPECT_EQ(Show(g::selectGx[0]), "123");
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(kts::scr_mousecursor_find_target_fan(-1, 960, 540, 0, 179).IsUndefined());
}

TEST_F(Targets, TheHitTestPrefersGuiThenSmallerDepthThenTheLowerListIndex) {
  CInstance* world1 = Widget("W1", 500, 500, 200, 200, false);
  CInstance* world2 = Widget("W2", 510, 500, 200, 200, false);
  g::selectRx[0] = 520;
  g::selectRy[0] = 500;
  kts::scr_mouse_find_target_object(0);
  EXPECT_EQ(Show(kts::focusedObject[0]), Ref(world1));
  EXPECT_EQ(Show(kts::focusedIndex[0]), "0");
  EXPECT_FALSE(static_cast<bool>(kts::focusedIsGui[0]));

  kts::depth.of(Id(world2)) = -10;
  kts::scr_mouse_find_target_object(0);
  EXPECT_EQ(Show(kts::focusedObject[0]), Ref(world2));

  CInstance* gui = Widget("G", 100, 100, 50, 50);
  kts::depth.of(Id(gui)) = 500;
  g::selectGx[0] = 124;  // 25 away would miss: the test is strict
  g::selectGy[0] = 100;
  kts::scr_mouse_find_target_object(0);
  EXPECT_EQ(Show(kts::focusedObject[0]), Ref(gui));
  EXPECT_TRUE(static_cast<bool>(kts::focusedIsGui[0]));
  g::selectGx[0] = 125;
  kts::scr_mouse_find_target_object(0);
  EXPECT_EQ(Show(kts::focusedObject[0]), Ref(world2));
}

TEST_F(Targets, TheHitTestSetsTheFlagsOfEveryObserverAndDropsDestroyedOnes) {
  CInstance* a = Widget("A", 500, 500);
  CInstance* b = Widget("B", 900, 500);
  CInstance* gone = Widget("X", 1300, 500);
  // B held by cursor 2 (player 2) and in focus of cursor 0 before; B is inactive now.
  kts::mouse_held_i.of(Id(b))[2] = true;
  kts::mouse_focus_p.of(Id(b))[2] = true;
  kts::mouse_focus_i.of(Id(b))[0] = true;
  kts::mouseob_active.of(Id(b)) = false;
  kts::with(Id(gone), [] { kts::instance_destroy(); });

  g::selectGx[2] = 500;
  g::selectGy[2] = 500;
  kts::scr_mouse_find_target_object(2);
  EXPECT_EQ(Show(kts::focusedObject[2]), Ref(a));
  EXPECT_EQ(Show(kts::ds_list_size(kts::observers)), "2");
  EXPECT_TRUE(static_cast<bool>(kts::mouse_focus_i.of(Id(a))[2]));
  EXPECT_TRUE(static_cast<bool>(kts::mouse_focus_p.of(Id(a))[2]));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_held_i.of(Id(b))[2]));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus_p.of(Id(b))[2]));
  // Another port's focus stays, and the any-port fold follows it.
  EXPECT_TRUE(static_cast<bool>(kts::mouse_focus.of(Id(b))));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_held.of(Id(b))));

  // A port without a player touches only the per-port flags.
  kts::mouse_focus_p.of(Id(a))[2] = true;
  g::selectGx[5] = 900;
  g::selectGy[5] = 500;
  kts::scr_mouse_find_target_object(5);
  EXPECT_FALSE(static_cast<bool>(kts::mouse_focus_i.of(Id(a))[5]));
  EXPECT_TRUE(static_cast<bool>(kts::mouse_focus_p.of(Id(a))[2]));
  EXPECT_TRUE(kts::focusedObject[5].operator kts::Value().IsUndefined());  // B is inactive
}

}  // namespace
