// The whole road of a key press on a menu: the keyboard and a controller join ports, the
// sampling pass maps their keys and buttons onto actions, and the cursor controller's step
// moves each port's square and performs the user events on the widget under it.
#include <gtest/gtest.h>

#include "CursorWorld.h"
#include "InputWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Navigation : public kwtest::InputWorld {
 protected:
  CInstance* display = nullptr;
  CInstance *a = nullptr, *b = nullptr;

  std::vector<kwtest::ObjectSpec> WorldObjects() const override {
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (const kwtest::ObjectSpec& o : Objects()) n.push_back(o.name);
      n[kts::obj_mouse_display] = "obj_mouse_display";
      n.push_back("obj_test_widget");
      return n;
    }();
    std::vector<kwtest::ObjectSpec> objects;
    for (const std::string& n : names) objects.push_back({n.c_str()});
    return objects;
  }

  void SetUp() override {
    InputWorld::SetUp();
    g::gameResX = 1920;
    g::gameResY = 1080;
    g::resolutionX = 1920;
    g::resolutionY = 1080;
    g::percentStepCt = 1;
    g::uiState = 0;
    g::isLoading = false;
    g::showfloorNoKeyboard = false;
    g::config[41] = 0;
    g::playerMax[0] = 4;
    // The battle set-up's mapping of ports to players.
    for (int p = 0; p < 9; ++p) g::inputI2P[p] = p < 4 ? p : -1000;
    g_Room.currentIndex = kts::AdventureRoom;
    Function_Replace("window_mouse_get_x", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, 0);
    });
    Function_Replace("window_mouse_get_y", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, 0);
    });
    for (const char* name : {"mouse_check_button", "mouse_check_button_pressed", "mouse_check_button_released"}) {
      Function_Replace(name, [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&r, 0); });
    }
    display = Create("obj_mouse_display");
    g::mouseDirKeyDisabled = false;
    // Port 0 the keyboard, port 1 the controller in slot 2.
    kts::scr_input_setup_ports_mult();
    kts::scr_input_assign_slot_keyboard();
    kts::scr_input_assign_slot_controller(2);
    a = Widget("A", 400, 300);
    b = Widget("B", 800, 300);
    kwtest::AsSelf as(a);
    kts::scr_mouseob_set_default_sq(0);
  }

  CInstance* Widget(const char* label, double x, double y) {
    CInstance* w = Create("obj_test_widget", (float)x, (float)y);
    kwtest::AsSelf as(w);
    kts::scr_mouse_register_observer(200, 60, true);
    kts::scr_mouseob_add_sq_def(0);
    kts::label = label;
    kts::defocusOnClick = false;
    return w;
  }

  // One step: the sampling pass, then the cursor controller's Step and End Step.
  std::string Step() {
    kts::scr_input_controller_update_all();
    Perform_Event(display, display, 3, 0);
    Perform_Event(display, display, 3, 2);
    std::string s;
    for (const std::string& e : kwtest::WidgetEvents()) s += (s.empty() ? "" : " ") + e;
    kwtest::WidgetEvents().clear();
    return s;
  }
};

TEST_F(Navigation, KeysAndButtonsMoveEachPortsSquareAndClickTheWidgetUnderIt) {
  dev.Press(39);                // right arrow on the keyboard
  dev.PressButton(2, 32784);    // d-pad right on the controller
  EXPECT_EQ(Step(), "A0 A0");  // both squares switch on at the default square, port 0 first
  dev.Clear();
  EXPECT_EQ(Step(), "");
  dev.Press(39);
  EXPECT_EQ(Step(), "B0");
  dev.Clear();
  dev.PressButton(2, 32769);  // the controller's confirm
  EXPECT_EQ(Step(), "A0 A1 A2");
  dev.Clear();
  dev.HoldButton(2, 32769);
  EXPECT_EQ(Step(), "A0 A2");
  dev.Clear();
  dev.buttons[{2, 32769}] = {false, false, true};
  EXPECT_EQ(Step(), "A0 A3");
  dev.Clear();
  EXPECT_EQ(Step(), "A0");  // the step after a release looks again
  dev.Press(13);            // the keyboard's second confirm key
  EXPECT_EQ(Step(), "B0 B1 B2");
  EXPECT_EQ(kwtest::WidgetDetails().back(), "B2 input 0 player 0 mode 2 at 800,300");
}

}  // namespace
