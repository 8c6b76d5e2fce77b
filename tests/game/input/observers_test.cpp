// The observer registry: registration, the hit squares, the default cursor square and
// forcing a cursor onto a square.
#include <gtest/gtest.h>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Observers : public kwtest::CursorWorld {
 protected:
  std::string Square(CInstance* w, int j) {
    kwtest::AsSelf as(w);
    return Show(kts::mousesq_ui[j]) + " at " + Show(kts::mousesq_x[j]) + "," + Show(kts::mousesq_y[j]) + " size " +
           Show(kts::mousesq_w[j]) + "x" + Show(kts::mousesq_h[j]) + " ref " + Show(kts::mousesq_xref[j]) + "," +
           Show(kts::mousesq_yref[j]) + " input " + Show(kts::mousesq_inp[j]);
  }
  std::string DefaultSquare() {
    return Show(kts::defaultSqCursorX) + "," + Show(kts::defaultSqCursorY) + " ref " + Show(kts::defaultSqCursorRefX) +
           "," + Show(kts::defaultSqCursorRefY) + " size " + Show(kts::defaultSqCursorW) + "x" +
           Show(kts::defaultSqCursorH);
  }
  std::string Registry() {
    std::string s;
    for (int i = 0; i < kts::ds_list_size(kts::observers).AsInt(); ++i) {
      s += (s.empty() ? "" : " ") + Show(kts::ds_list_find_value(kts::observers, i));
    }
    return s;
  }
};

TEST_F(Observers, RegistrationGivesEveryFieldAndAppendsEvenTwice) {
  CInstance* w = Widget("W", 100, 100);
  {
    kwtest::AsSelf as(w);
    kts::mouse_focus_i[3] = true;
    kts::scr_mouse_register_observer(200, 60, true);
    EXPECT_TRUE(static_cast<bool>(kts::mouseob_active));
    EXPECT_EQ(Show(kts::mouseob_width) + "x" + Show(kts::mouseob_height), "200x60");
    EXPECT_EQ(Show(kts::mousesq_number), "0");
    EXPECT_EQ(Show(kts::mouse_disp_mode), "0");
    EXPECT_EQ(Show(kts::array_length(kts::mouse_focus_i)), "9");
    EXPECT_EQ(Show(kts::array_length(kts::mouse_held_p)), "4");
    for (int p = 0; p < 9; ++p) EXPECT_FALSE(static_cast<bool>(kts::mouse_focus_i[p]));
  }
  EXPECT_EQ(Registry(), Ref(w) + " " + Ref(w));

  // Without a cursor controller an observer gets its fields but joins no list.
  kts::with(Id(display), [] { kts::instance_destroy(); });
  CInstance* lone = Create("obj_test_widget");
  kwtest::AsSelf as(lone);
  kts::scr_mouse_register_observer(10, 10, false);
  EXPECT_FALSE(static_cast<bool>(kts::mouseob_isGui));
  EXPECT_EQ(Show(kts::mousesq_number), "0");
}

TEST_F(Observers, SquaresTakeTheirOffsetsSizesAndPortsOnTheSquareAddedLast) {
  CInstance* w = Widget("W", 100, 100, 200, 60);
  {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_reset_sq();
    kts::scr_mouseob_add_sq(0, 10, 20, 30, 40);
    kts::scr_mouseob_set_sq_offset(5, -5);
    kts::scr_mouseob_add_sq_def(0);
    kts::scr_mouseob_add_sq_def(-1, 20);
    kts::scr_mouseob_set_sq_input(2);
    EXPECT_EQ(Show(kts::mousesq_number), "3");
  }
  EXPECT_EQ(Square(w, 0), "0 at 10,20 size 30x40 ref 15,15 input -1");
  EXPECT_EQ(Square(w, 1), "0 at 0,0 size 200x60 ref 0,0 input -1");
  EXPECT_EQ(Square(w, 2), "-1 at 0,0 size 220x80 ref 0,0 input 2");

  // A rebuild drops the squares and the scroll flag, and no search finds them.
  {
    kwtest::AsSelf as(w);
    kts::mousesq_scrollable = true;
    kts::scr_mouseob_reset_sq();
    EXPECT_EQ(Show(kts::mousesq_number), "0");
    EXPECT_FALSE(static_cast<bool>(kts::mousesq_scrollable));
  }
  EXPECT_FALSE(static_cast<bool>(kts::scr_mousecursor_find_target_closest(0, 100, 100)));
}

TEST_F(Observers, TheDefaultSquareComesFromASquareWithTheScrollOnYOnly) {
  CInstance* inv = Create("obj_inventorySystem");
  kts::scrollPos.of(Id(inv)) = 300;
  CInstance* w = Widget("W", 500, 800);
  {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_set_sq_offset(0, 10);
    kts::scr_mouseob_set_default_sq(0);
  }
  EXPECT_EQ(DefaultSquare(), "500,800 ref 500,810 size 200x60");
  {
    kwtest::AsSelf as(w);
    kts::mousesq_scrollable = true;
    kts::scr_mouseob_set_default_sq(0);
  }
  EXPECT_EQ(DefaultSquare(), "500,500 ref 500,510 size 200x60");

  kts::scr_mouseob_set_default_xpyp(40, 50, 60, 70);
  EXPECT_EQ(DefaultSquare(), "40,50 ref 40,50 size 60x70");
  kts::scr_mouseob_set_default_offscreen();
  EXPECT_EQ(DefaultSquare(), "0,-1111 ref 0,-1111 size 111x111");
}

TEST_F(Observers, TheCentreSquareIsTheNearestWithTheLowerIndexOnTiesAndParksWhenNoneIsNear) {
  CInstance* w = Widget("W", 960, 540);
  {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_reset_sq();
    kts::scr_mouseob_set_default_sq_center();  // no squares: nothing changes
  }
  EXPECT_EQ(DefaultSquare(), "960,540 ref 960,540 size 100x100");
  {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_add_sq(0, 300, 0, 10, 10);
    kts::scr_mouseob_add_sq(0, 0, -100, 20, 20);
    kts::scr_mouseob_add_sq(0, 100, 0, 30, 30);
    kts::scr_mouseob_set_default_sq_center();
  }
  EXPECT_EQ(DefaultSquare(), "960,440 ref 960,440 size 20x20");

  CInstance* far = Widget("F", 0, 0);
  {
    kwtest::AsSelf as(far);
    kts::scr_mouseob_reset_sq();
    kts::scr_mouseob_add_sq(0, 200000, 0, 10, 10);
    kts::scr_mouseob_set_default_sq_center();
  }
  EXPECT_EQ(DefaultSquare(), "0,-10000 ref 0,-10000 size 10x10");
}

TEST_F(Observers, ForcingPutsOneCursorOnTheSquareAsACursorSquareAndSkipsItsDirectionalStep) {
  CInstance* w = Widget("W", 300, 400);
  {
    kwtest::AsSelf as(w);
    kts::scr_mouseob_reset_sq();
    kts::scr_mouseob_add_sq(0, 10, 20, 30, 40);
    kts::scr_mouseob_set_sq_offset(1, 2);
    kts::scr_mouseob_force_target_sq(1, 0);
  }
  EXPECT_EQ(Show(g::selectGx[1]) + "," + Show(g::selectGy[1]), "310,420");
  EXPECT_EQ(Show(kts::sqRefX[1]) + "," + Show(kts::sqRefY[1]), "311,422");
  EXPECT_EQ(Show(kts::sqWidth[1]) + "x" + Show(kts::sqHeight[1]), "30x40");
  EXPECT_EQ(Show(kts::displayMode[1]), "2");
  EXPECT_TRUE(static_cast<bool>(kts::forceFindTarget[1]));
  EXPECT_TRUE(static_cast<bool>(kts::arrowKeySkip[1]));
  EXPECT_EQ(Show(kts::displayMode[0]), "0");
  EXPECT_FALSE(static_cast<bool>(kts::forceFindTarget[0]));
  EXPECT_EQ(Show(g::selectGx[0]), "-10000");
}

TEST_F(Observers, TheAnyPortFlagsFoldOnlyThePerPortFlags) {
  CInstance* w = Widget("W", 0, 0);
  kwtest::AsSelf as(w);
  kts::mouse_focus_i[1] = true;
  kts::mouse_held_p[0] = true;
  kts::mouse_focus_p[2] = true;
  kts::scr_mouseob_refresh_focusheld();
  EXPECT_TRUE(static_cast<bool>(kts::mouse_focus));
  EXPECT_FALSE(static_cast<bool>(kts::mouse_held));
}

}  // namespace
