// The window and drawing space from the display options, the frame rate, the
// resolution controller's frame, full-screen and focus handling, the window-frame
// stand-in and the side bars.
#include <cmath>

#include "ClockWorld.h"

using kts::Value;
using kwtest::FakeWindow;
namespace g = kts::global;

namespace {

class Resolution : public kwtest::ClockWorld {
 protected:
  void Options(double x, double y, bool fullscreen = false, bool vsync = false) {
    g::config[7] = fullscreen;
    g::config[8] = x;
    g::config[9] = y;
    g::config[10] = vsync;
  }
  // The calls of one name, in order.
  static std::vector<std::string> CallsOf(const std::string& name) {
    std::vector<std::string> out;
    for (const std::string& c : Calls()) {
      if (c == name || c.rfind(name + " ", 0) == 0) out.push_back(c);
    }
    return out;
  }
};

TEST_F(Resolution, DrawingSpaceFollowsTheWindowsShape) {
  struct Case {
    double x, y;
    double resX, resY, scale;
  } cases[] = {
      {1920, 1080, 1920, 1080, 1},        {1600, 900, 1920, 1080, 1600.0 / 1920},
      {800, 450, 1920, 1080, 800.0 / 1920}, {3840, 2160, 1920, 1080, 2},
      {2560, 1080, 2560, 1080, 1},        {3440, 1440, 2580, 1080, 1440.0 / 1080},
      {1366, 768, 1921, 1080, 1366.0 / 1921}, {1920, 1200, 1920, 1200, 1},
      {1280, 1024, 1920, 1536, 1280.0 / 1920}, {1024, 768, 1920, 1440, 1024.0 / 1920},
  };
  for (const Case& c : cases) {
    Options(c.x, c.y);
    kts::scr_resolution_change();
    EXPECT_EQ(Real(g::resolutionX), c.x);
    EXPECT_EQ(Real(g::resolutionY), c.y);
    EXPECT_EQ(Real(g::gameResX), c.resX) << c.x << "x" << c.y;
    EXPECT_EQ(Real(g::gameResY), c.resY) << c.x << "x" << c.y;
    EXPECT_NEAR(Real(g::guiScale), c.scale, 1e-12) << c.x << "x" << c.y;
    EXPECT_EQ(Real(g::gameframe_gui_width), c.resX);
    EXPECT_EQ(Real(g::gameframe_gui_height), c.resY);
  }
}

TEST_F(Resolution, AChangeAppliesEverythingInOrder) {
  CInstance* stage = Create("obj_stage_3d");
  CInstance* view = Create("obj_viewController");
  Calls().clear();
  Options(1600, 900, false, true);
  kts::scr_resolution_change();
  const Value applicationSurface = kts::application_surface;
  const std::string surface = kwtest::fakewindow::Text(&applicationSurface.v);
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "window_set_fullscreen 0", "window_center", "window_set_size 1600 900",
                         "surface_resize " + surface + " 1600 900", "display_set_gui_size 1920 1080",
                         "display_reset 0 1",
                         // the view controller's view sizes
                         "surface_resize " + surface + " 1600 900", "window_set_size 1600 900"}));
  EXPECT_EQ(Real(kts::room_speed), 9999);
  EXPECT_TRUE(kts::needsRefresh.of(Value(kts::obj_stage_3d)));
  EXPECT_EQ(FakeWindow::Get().View(1, 13), 1600);
  EXPECT_EQ(FakeWindow::Get().View(1, 14), 900);
  EXPECT_EQ(FakeWindow::Get().View(1, 2), 1920);
  EXPECT_EQ(FakeWindow::Get().View(1, 3), 1080);
  EXPECT_EQ(Real(g::gameframe_isFullscreen_hx), 0);
  (void)stage;
  (void)view;
}

TEST_F(Resolution, FullScreenMultiStartAndDamagedOptions) {
  struct Case {
    const char* what;
    double x, y;
    bool fullscreen, multiStart, resize;
    double resX, resY, gameX, gameY;
  } cases[] = {
      {"full screen takes the display", 1600, 900, true, false, true, 2560, 1440, 1920, 1080},
      {"a multi-instance start with resizing", 1600, 900, true, true, true, 800, 450, 1920, 1080},
      {"a multi-instance start without", 1280, 1024, false, true, false, 1280, 1024, 1920, 1536},
      {"a zero height", 1600, 0, false, false, true, 1600, 900, 1920, 1080},
      {"a negative width", -1920, 1080, false, false, true, 1600, 900, 1920, 1080},
      {"not a number", NAN, 900, false, false, true, 1600, 900, 1920, 1080},
      {"infinite", 1600, INFINITY, false, false, true, 1600, 900, 1920, 1080},
  };
  FakeWindow::Get().displayWidth = 2560;
  FakeWindow::Get().displayHeight = 1440;
  for (const Case& c : cases) {
    Calls().clear();
    Options(c.x, c.y, c.fullscreen);
    g::multiStart = c.multiStart;
    g::multiStartResize = c.resize;
    kts::scr_resolution_change();
    EXPECT_EQ(Real(g::resolutionX), c.resX) << c.what;
    EXPECT_EQ(Real(g::resolutionY), c.resY) << c.what;
    EXPECT_EQ(Real(g::gameResX), c.gameX) << c.what;
    EXPECT_EQ(Real(g::gameResY), c.gameY) << c.what;
    EXPECT_EQ(CallsOf("window_set_fullscreen"), std::vector<std::string>{c.fullscreen ? "window_set_fullscreen 1"
                                                                                       : "window_set_fullscreen 0"})
        << c.what;
    EXPECT_EQ(CallsOf("window_center").size(), c.fullscreen ? 0u : 1u) << c.what;
    EXPECT_EQ(bool(g::gameframe_isFullscreen_hx), c.fullscreen) << c.what;
    EXPECT_EQ(bool(g::gameframe_isMaximized_hx), c.fullscreen) << c.what;
  }
  Options(2560, 1440, true);
  g::multiStart = false;
  kts::scr_resolution_change();
  EXPECT_NEAR(Real(g::guiScale), 4.0 / 3, 1e-12);
}

TEST_F(Resolution, FrameRateFromTheOptionsAndTheFocus) {
  struct Case {
    bool vsync;
    double framerate;
    bool focus;
    double roomSpeed;
  } cases[] = {
      {false, 60, true, 61},  {true, 60, true, 9999}, {true, 60, false, 61}, {false, 30, true, 31},
      {false, 30, false, 31}, {false, 144, true, 145}, {false, 144, false, 61},
      {false, 0, true, 61},    // a damaged option reads as the default
      {false, -5, false, 61},
      {false, NAN, true, 61},
  };
  for (const Case& c : cases) {
    g::config[10] = c.vsync;
    g::config[11] = c.framerate;
    FakeWindow::Get().focus = c.focus;
    kts::scr_framerate_set();
    EXPECT_EQ(Real(kts::room_speed), c.roomSpeed) << c.vsync << " " << c.framerate << " " << c.focus;
  }
  EXPECT_EQ(Unhandled(), std::vector<std::string>{});
}

class Controller : public Resolution {
 protected:
  CInstance* controller = nullptr;
  std::unique_ptr<kwtest::AsSelf> asController;
  void SetUp() override {
    Resolution::SetUp();
    controller = Create("obj_resolutionController");
    asController = std::make_unique<kwtest::AsSelf>(controller);
  }
  void TearDown() override {
    asController.reset();
    Resolution::TearDown();
  }
  void BeginStep() { Perform_Event(controller, controller, EVENT_STEP, 1); }
  static double Alarm0() { return Real(kts::alarm[0]); }
};

TEST_F(Controller, CreateSetsUpTheFrame) {
  EXPECT_EQ(Alarm0(), 1);
  EXPECT_EQ(Real(kts::depth), -10002);
  EXPECT_EQ(kwtest::Show(g::gameframe_caption_text), "");
  EXPECT_FALSE(g::gameframe_can_resize);
  EXPECT_FALSE(kts::hasFocus);
  // One step later the options are applied.
  Options(2560, 1080);
  Frame();
  EXPECT_EQ(Real(g::gameResX), 2560);
}

TEST_F(Controller, TheFrameTakesInputOnlyWindowedOverTheAdventureRoomsScreens) {
  struct Case {
    int room;
    double uiState;
    bool fullscreen;
    bool input;
  } cases[] = {
      {2, 0, false, true}, {2, 3, false, false}, {2, 0, true, false},
      {1, 0, false, false}, {3, 0, true, false},
  };
  for (const Case& c : cases) {
    g_Room.currentIndex = c.room;
    g::uiState = c.uiState;
    g::config[7] = c.fullscreen;
    g::gameframe_isFullscreen_hx = c.fullscreen;
    BeginStep();
    EXPECT_EQ(bool(g::gameframe_can_input), c.input) << c.room << " " << c.uiState << " " << c.fullscreen;
    EXPECT_EQ(Real(g::gameframe_alpha), c.input ? 0.9 : 0) << c.room << " " << c.uiState << " " << c.fullscreen;
  }
}

// The system frame switches full screen: the option follows in the same step and the
// display options are applied in the next. Outside the adventure room nothing follows.
TEST_F(Controller, AFullScreenToggleThroughTheFrameIsApplied) {
  BeginStep();  // the focus is known
  kts::alarm[0] = -1;
  g_Room.currentIndex = 1;
  FakeWindow::Get().fullscreen = true;
  BeginStep();
  EXPECT_FALSE(g::config[7]);
  EXPECT_EQ(Alarm0(), -1);

  g_Room.currentIndex = 2;
  BeginStep();
  EXPECT_TRUE(g::config[7]);
  EXPECT_EQ(Alarm0(), 1);
  Calls().clear();
  Frame();
  EXPECT_EQ(CallsOf("window_set_fullscreen"), std::vector<std::string>{"window_set_fullscreen 1"});
  EXPECT_EQ(CallsOf("window_set_sizeable"), std::vector<std::string>{});  // applied once, at the first update
}

TEST_F(Controller, RegainingTheFocusInFullScreenAppliesTheOptionsTenStepsLater) {
  struct Step {
    bool fullscreen, focus;
    double alarm;
  } steps[] = {
      {true, true, 10},    // the first look finds the focus gained
      {true, true, -1},    // kept: nothing
      {true, false, -1},   // lost: nothing
      {true, true, 10},    // regained
      {false, false, -1},  // windowed: nothing either way
      {false, true, -1},
  };
  for (const Step& s : steps) {
    kts::alarm[0] = -1;
    g::config[7] = s.fullscreen;
    g::gameframe_isFullscreen_hx = s.fullscreen;
    FakeWindow::Get().focus = s.focus;
    BeginStep();
    EXPECT_EQ(Alarm0(), s.alarm) << s.fullscreen << " " << s.focus;
  }
}

// The stand-in package follows a change the window made by itself, but not a request
// of the game's that the window has not carried out yet; it draws nothing.
TEST_F(Controller, TheFramePackageFollowsTheSystemWindow) {
  g::gameframe_isFullscreen_hx = true;  // requested, not yet shown
  kts::gameframe_update();
  EXPECT_TRUE(g::gameframe_isFullscreen_hx);
  FakeWindow::Get().fullscreen = true;
  kts::gameframe_update();
  EXPECT_TRUE(g::gameframe_isFullscreen_hx);
  FakeWindow::Get().fullscreen = false;  // left full screen through the system
  kts::gameframe_update();
  EXPECT_FALSE(g::gameframe_isFullscreen_hx);
  EXPECT_FALSE(g::gameframe_isMaximized_hx);

  Calls().clear();
  Perform_Event(controller, controller, EVENT_DRAW, 75);
  kts::__display_set_gui_size_hook(2560, 1080);
  EXPECT_EQ(Calls(), std::vector<std::string>{"display_set_gui_size 2560 1080"});
  EXPECT_EQ(Real(g::gameframe_gui_width), 2560);
}

namespace sidebars {
std::vector<std::string> rects;
void Rect(RValue& r, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? " " : "") + kwtest::fakewindow::Text(&args[i]);
  rects.push_back(line);
  RValue_SetReal(&r, 0);
}
}  // namespace sidebars

TEST_F(Resolution, SideBarsCoverBothMarginsOfTheBand) {
  sidebars::rects.clear();
  Function_Replace("draw_rectangle_color", sidebars::Rect);
  kts::centerX = 1280;
  kts::width = 1920;
  kts::minX = 0;
  kts::minY = -10;
  kts::maxX = 2560;
  kts::maxY = 1090;
  kts::backCol = 255;
  kts::scr_black_sidebars_draw();
  EXPECT_EQ(sidebars::rects, (std::vector<std::string>{"0 -10 320 1090 255 255 255 255 0",
                                                       "2240 -10 2560 1090 255 255 255 255 0"}));
}

}  // namespace
