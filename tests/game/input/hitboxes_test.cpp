// The hit-box overlay: each layer's live, active observers with their boxes, one focus
// mark however many cursors hold an observer, the label backs above every box and the
// labels and squares above every back, and only the squares of the interface state.
#include <gtest/gtest.h>

#include "CursorWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Hitboxes : public kwtest::CursorWorld {
 protected:
  void SetUp() override {
    CursorWorld::SetUp();
    RecordDrawing();
    g::playerInputs = 2;
  }
};

TEST_F(Hitboxes, EachLayerDrawsItsOwnObserversInThreePasses) {
  Widget("R", 100, 100, 50, 50, false);
  CInstance* gone = Widget("D", 600, 600);
  CInstance* a = Widget("A", 400, 300);
  {
    kwtest::AsSelf as(a);
    kts::scr_mouseob_add_sq(3, 0, -40, 20, 10);
    kts::scr_mouseob_add_sq(-1, 0, 40, 20, 10);
    kts::scr_mouseob_set_sq_offset(-30, 5);
  }
  CInstance* inactive = Widget("I", 700, 100);
  kts::mouseob_active.of(Id(inactive)) = false;
  CInstance* b = Widget("B", 800, 500, 100, 100);
  {
    kwtest::AsSelf as(b);
    kts::depth = -7;
    kts::scr_mouseob_reset_sq();
  }
  {
    kwtest::AsSelf as(gone);
    kts::instance_destroy();
  }
  // Two cursors on A; a cursor beyond the ports in use on B counts for nothing.
  kts::focusedIndex[0] = 2;
  kts::focusedIndex[1] = 2;
  kts::focusedIndex[2] = 4;

  const std::string white = " 16777215 16777215 16777215 16777215";
  const std::string blue = " 16711680 16711680 16711680 16711680";
  const std::string red = " 255 255 255 255";
  kts::scr_mouse_draw_hitboxes(true);
  EXPECT_EQ(TakeDrawn(), (std::vector<std::string>{
                             "draw_set_font 3",
                             "draw_set_halign 1",
                             "draw_set_valign 1",
                             // boxes
                             "draw_set_alpha 0.3",
                             "draw_rectangle_color 300 270 500 330" + blue + " 0",
                             "draw_set_alpha 1",
                             "draw_rectangle_color 300 270 500 330" + white + " 1",
                             "draw_set_alpha 0.3",
                             "draw_rectangle_color 750 450 850 550" + blue + " 0",
                             "draw_set_alpha 1",
                             "draw_rectangle_color 750 450 850 550" + white + " 1",
                             // the focus mark and the label backs
                             "draw_rectangle_color 305 275 495 325" + white + " 1",
                             "draw_rectangle_color 150 280 650 320 0 0 0 0 0",
                             "draw_rectangle_color 550 480 1050 520 0 0 0 0 0",
                             // labels and the squares of state 0
                             "draw_text_transformed_color 400 300 '0   obj_test_widget' 0.3 0.3 0" + white + " 1",
                             "draw_rectangle_color 300 270 500 330" + red + " 1",
                             "draw_circle_color 400 300 10 255 255 1",
                             "draw_text_transformed 360 300 '0' 0.5 0.5 0",
                             "draw_rectangle_color 390 335 410 345" + red + " 1",
                             "draw_circle_color 370 345 10 255 255 1",
                             "draw_text_transformed 330 345 '2' 0.5 0.5 0",
                             "draw_text_transformed_color 800 500 '-7   obj_test_widget' 0.3 0.3 0" + white + " 1",
                         }));

  kts::scr_mouse_draw_hitboxes(false);
  const std::string green = " 32768 32768 32768 32768";
  EXPECT_EQ(TakeDrawn(), (std::vector<std::string>{
                             "draw_set_font 3",
                             "draw_set_halign 1",
                             "draw_set_valign 1",
                             "draw_set_alpha 0.3",
                             "draw_rectangle_color 75 75 125 125" + green + " 0",
                             "draw_set_alpha 1",
                             "draw_rectangle_color 75 75 125 125" + white + " 1",
                             "draw_rectangle_color -150 80 350 120 0 0 0 0 0",
                             "draw_text_transformed_color 100 100 '0   obj_test_widget' 0.3 0.3 0" + white + " 1",
                             "draw_rectangle_color 75 75 125 125" + red + " 1",
                             "draw_circle_color 100 100 10 255 255 1",
                             "draw_text_transformed 60 100 '0' 0.5 0.5 0",
                         }));
}

TEST_F(Hitboxes, ASquareCountsInItsOwnInterfaceStateOrInEvery) {
  CInstance* a = Widget("A", 400, 300);
  {
    kwtest::AsSelf as(a);
    kts::scr_mouseob_add_sq(3, 0, -40, 20, 10);
    kts::scr_mouseob_add_sq(-1, 0, 40, 20, 10);
  }
  const struct {
    double uiState;
    const char* numbers;
  } cases[] = {{0, "0 2"}, {1, "2"}, {3, "1 2"}};
  for (const auto& k : cases) {
    g::uiState = k.uiState;
    kts::scr_mouse_draw_hitboxes(true);
    std::string numbers;
    for (const std::string& call : TakeDrawn()) {
      if (call.rfind("draw_text_transformed ", 0) == 0) {
        numbers += (numbers.empty() ? "" : " ") + call.substr(call.find('\'') + 1, 1);
      }
    }
    EXPECT_EQ(numbers, k.numbers) << k.uiState;
  }
}

TEST_F(Hitboxes, AnEmptyRegistryOnlySetsTheTextState) {
  kts::scr_mouse_draw_hitboxes(true);
  EXPECT_EQ(TakeDrawn(), (std::vector<std::string>{"draw_set_font 3", "draw_set_halign 1", "draw_set_valign 1"}));
}

}  // namespace
