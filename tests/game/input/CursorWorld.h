#pragma once
// The world of the cursor tests: the cursor controller, the layout registry and the battle
// mover at their game indices, test widgets that log the user events they receive, a fake
// mouse behind the window and button built-ins, the sampled action arrays set directly per
// step, a view 1 whose camera has the GUI's extent, and stand-ins for the scripts of
// later subsystems.
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Function.h"
#include "Files/Object/Event.h"
#include "Files/Room/Room.h"
#include "game/core/TablesWorld.h"
#include "game/input/input.h"
#include "game/settings/settings.h"

namespace kts {
// The test widget's label, and whether it drops the cursor's focus in its click event.
extern InstVar label;
extern InstVar defocusOnClick;
}  // namespace kts

namespace kwtest {

// What the test widgets received, "A0" for user event 0 on the widget labelled A, and what
// they read in their events.
std::vector<std::string>& WidgetEvents();
std::vector<std::string>& WidgetDetails();

struct FakeMouse {
  struct State {
    bool pressed = false, held = false, released = false;
  };
  double x = 0, y = 0;  // window pixels
  std::map<int, State> buttons;
  // window_mouse_set: the arguments it was given, "x,y"; it moves the pointer to the
  // whole pixel (the arguments truncated) only while the window has the focus.
  std::vector<std::string> sets;
  bool focus = true;
  static FakeMouse& Get() {
    static FakeMouse m;
    return m;
  }
};

// The drawing built-ins in place of drawing: each call as "name arg arg ..." (numbers
// with eight significant digits, texts in quotes).
inline std::vector<std::string>& Drawn() {
  static std::vector<std::string> log;
  return log;
}
inline void RecordDrawCall(const char* name, int argc, const RValue* args) {
  std::string line = name;
  for (int i = 0; i < argc; ++i) {
    kts::Value v;
    RValue_Assign(&v.v, &args[i]);
    if (v.Kind() == VALUE_STRING) {
      line += " '" + Show(v) + "'";
    } else {
      char number[32];
      std::snprintf(number, sizeof number, "%.8g", v.AsReal());
      line += std::string(" ") + number;
    }
  }
  Drawn().push_back(line);
}
template <const char* Name>
void RecordDraw(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RecordDrawCall(Name, argc, args);
  RValue_SetReal(&result, -1);
}
inline constexpr char kDrawSpriteExt[] = "draw_sprite_ext";
inline constexpr char kDrawSetAlpha[] = "draw_set_alpha";
inline constexpr char kDrawLineWidthColor[] = "draw_line_width_color";
inline constexpr char kDrawRectangleColor[] = "draw_rectangle_color";
inline constexpr char kDrawCircleColor[] = "draw_circle_color";
inline constexpr char kDrawTextTransformed[] = "draw_text_transformed";
inline constexpr char kDrawTextTransformedColor[] = "draw_text_transformed_color";
inline constexpr char kDrawSetFont[] = "draw_set_font";
inline constexpr char kDrawSetHalign[] = "draw_set_halign";
inline constexpr char kDrawSetValign[] = "draw_set_valign";

class CursorWorld : public GameWorld {
 protected:
  FakeMouse& mouse = FakeMouse::Get();
  CInstance* display = nullptr;
  kts::Value camera;
  // Calls of the stubbed scripts of other subsystems, "name args".
  std::vector<std::string> calls;

  void SetUp() override {
    namespace g = kts::global;
    GameWorld::SetUp();
    StandInBodies().clear();
    WidgetEvents().clear();
    WidgetDetails().clear();
    Load(Objects());
    ASSERT_EQ(ObjectIndex("obj_mouse_display"), kts::obj_mouse_display);
    ASSERT_EQ(ObjectIndex("obj_inventorySystem"), kts::obj_inventorySystem);
    ASSERT_EQ(ObjectIndex("obj_allymover_mouse"), kts::obj_allymover_mouse);
    mouse = FakeMouse();
    FakeBuiltins();
    StandIns();

    g::playerInputMax = 9;
    g::playerInputs = 1;
    g::playerInputForKeyboard = 0;
    for (int p = 0; p < 12; ++p) {
      g::playerInputType[p] = p == 0 ? 0 : 3;
      g::inputLock[p] = false;
      g::inputI2P[p] = p < 4 ? p : -1000;
    }
    ClearActions();
    g::playerMax[0] = 4;
    g::playerMax[1] = 10;
    // The players' colours and portraits, as the battle set-up leaves them.
    for (int pl = 0; pl < 4; ++pl) {
      g::playerColor[0][pl] = 255 + pl;
      g::playerColorSat[0][pl] = 511 + pl;
      g::playerColorBase[0][pl] = 767 + pl;
      g::playerMiniSpr[0][pl] = 105;
      g::playerMiniSubimg[0][pl] = 0;
      g::playerCharId[0][pl] = -1;
    }
    g::gameResX = 1920;
    g::gameResY = 1080;
    // View 1, through which the cursors turn GUI positions into room positions, shows a
    // camera as large as the GUI at the room's corner until a test moves it.
    camera = Builtin("camera_create_view", {0, 0, 1920, 1080});
    kts::view_set_camera(1, camera);
    // The window is half the GUI size: a window pixel is two GUI units.
    g::resolutionX = 960;
    g::resolutionY = 540;
    // 30 steps per second: the pointer lands on the mouse every step, buttons or not.
    g::percentStepCt = 2;
    g::uiState = 0;
    g::isLoading = false;
    g::showfloorNoKeyboard = false;
    g::config[41] = 0;
    g_Room.currentIndex = kts::AdventureRoom;
    display = Create("obj_mouse_display");
    ASSERT_NE(display, nullptr);
    self_ = std::make_unique<AsSelf>(display);
    // The menus switch the directional handling on; the controller starts with it off.
    g::mouseDirKeyDisabled = false;
  }
  // The drawing built-ins record their calls (Drawn()) instead of drawing.
  static void RecordDrawing() {
    Drawn().clear();
    Function_Replace("draw_sprite_ext", RecordDraw<kDrawSpriteExt>);
    Function_Replace("draw_set_alpha", RecordDraw<kDrawSetAlpha>);
    Function_Replace("draw_line_width_color", RecordDraw<kDrawLineWidthColor>);
    Function_Replace("draw_rectangle_color", RecordDraw<kDrawRectangleColor>);
    Function_Replace("draw_circle_color", RecordDraw<kDrawCircleColor>);
    Function_Replace("draw_text_transformed", RecordDraw<kDrawTextTransformed>);
    Function_Replace("draw_text_transformed_color", RecordDraw<kDrawTextTransformedColor>);
    Function_Replace("draw_set_font", RecordDraw<kDrawSetFont>);
    Function_Replace("draw_set_halign", RecordDraw<kDrawSetHalign>);
    Function_Replace("draw_set_valign", RecordDraw<kDrawSetValign>);
  }
  // The recorded calls since the last take, and a clean log.
  static std::vector<std::string> TakeDrawn() {
    std::vector<std::string> out;
    out.swap(Drawn());
    return out;
  }
  void MoveCamera(double x, double y) { Builtin("camera_set_view_pos", {camera, x, y}); }
  void TearDown() override {
    self_.reset();
    StandInBodies().clear();
    GameWorld::TearDown();
  }

  static std::vector<ObjectSpec> Objects() {
    static const std::vector<std::string> names = [] {
      std::vector<std::string> n;
      for (int i = 0; i <= kts::obj_controller_vibrate; ++i) {
        if (i == kts::obj_mouse_display) {
          n.push_back("obj_mouse_display");
        } else if (i == kts::obj_inventorySystem) {
          n.push_back("obj_inventorySystem");
        } else if (i == kts::obj_allymover_mouse) {
          n.push_back("obj_allymover_mouse");
        } else {
          n.push_back("obj_place_" + std::to_string(i));
        }
      }
      n.push_back("obj_test_widget");
      return n;
    }();
    std::vector<ObjectSpec> objects;
    for (const std::string& n : names) objects.push_back({n.c_str()});
    return objects;
  }

  static kts::Value Id(CInstance* inst) { return kts::Value(double(inst->id)); }
  // How a reference to the instance shows (the registry and the focus hold references).
  static std::string Ref(CInstance* inst) { return "ref " + std::to_string(inst->id); }
  kts::Value DisplayVar(const kts::InstVar& v) { return v.of(Id(display)); }

  // A widget labelled `label`, registered with a hit box of w by h and one square on it.
  CInstance* Widget(const char* label, double x, double y, double w = 200, double h = 60, bool gui = true) {
    CInstance* inst = Create("obj_test_widget", (float)x, (float)y);
    AsSelf as(inst);
    kts::scr_mouse_register_observer(w, h, gui);
    kts::scr_mouseob_add_sq_def(0);
    kts::label = label;
    kts::defocusOnClick = false;
    return inst;
  }

  // One step of the game: the actions sampled for it (each "port action mode" with mode 0
  // pressed, 1 released, 2 held), then the controller's Step and End Step; the sampled
  // actions and the mouse's one-step flags are cleared afterwards.
  struct Action {
    int port, action, mode;
  };
  void Step(const std::vector<Action>& actions = {}) {
    namespace g = kts::global;
    for (const Action& a : actions) {
      if (a.mode == 0) g::inputPressed[a.port][a.action] = true;
      if (a.mode == 1) g::inputReleased[a.port][a.action] = true;
      if (a.mode == 0 || a.mode == 2) g::inputHeld[a.port][a.action] = true;
    }
    Perform_Event(display, display, 3, 0);
    Perform_Event(display, display, 3, 2);
    ClearActions();
    for (auto& [button, state] : mouse.buttons) {
      state.pressed = false;
      state.released = false;
    }
  }
  void MouseTo(double gx, double gy) {
    mouse.x = gx / 2;
    mouse.y = gy / 2;
  }
  void Press(int button) { mouse.buttons[button] = {true, true, false}; }
  void Release(int button) { mouse.buttons[button] = {false, false, true}; }

  static void ClearActions() {
    namespace g = kts::global;
    for (int p = 0; p < 12; ++p) {
      for (int a = 0; a < 20; ++a) {
        g::inputPressed[p][a] = false;
        g::inputReleased[p][a] = false;
        g::inputHeld[p][a] = false;
      }
    }
  }

  static std::string Events() {
    std::string s;
    for (const std::string& e : WidgetEvents()) s += (s.empty() ? "" : " ") + e;
    WidgetEvents().clear();
    return s;
  }

 private:
  std::unique_ptr<AsSelf> self_;

  static void FakeBuiltins() {
    Function_Replace("window_mouse_get_x", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, FakeMouse::Get().x);
    });
    Function_Replace("window_mouse_get_y", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, FakeMouse::Get().y);
    });
    Function_Replace("mouse_check_button", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      RValue_SetReal(&r, FakeMouse::Get().buttons[(int)RValue_AsReal(&a[0])].held);
    });
    Function_Replace("mouse_check_button_pressed", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      RValue_SetReal(&r, FakeMouse::Get().buttons[(int)RValue_AsReal(&a[0])].pressed);
    });
    Function_Replace("mouse_check_button_released", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      RValue_SetReal(&r, FakeMouse::Get().buttons[(int)RValue_AsReal(&a[0])].released);
    });
    Function_Replace("window_set_cursor", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, 0);
    });
    Function_Replace("window_mouse_set", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      FakeMouse& m = FakeMouse::Get();
      const double x = RValue_AsReal(&a[0]), y = RValue_AsReal(&a[1]);
      m.sets.push_back(Show(kts::Value(x)) + "," + Show(kts::Value(y)));
      if (m.focus) {
        m.x = double(int32_t(x));
        m.y = double(int32_t(y));
      }
      RValue_SetReal(&r, 0);
    });
  }

  void StandIns() {
    for (const char* name : {"scr_inventory_update_now", "scr_effect_play"}) {
      const std::string n = name;
      StandIn(n, [this, n](const kts::Args& a) {
        std::string line = n;
        for (int i = 0; i < a.count(); ++i) line += " " + Show(a[i]);
        calls.push_back(line);
        return kts::Value();
      });
    }
  }
};

}  // namespace kwtest
