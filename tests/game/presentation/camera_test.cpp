// The battle-field camera: zoom smoothing on game time and the field it gives, the view
// size from the drawing space, the view centre following on clock time, the on-screen
// test, the views after a Room Start for several window shapes; the camera shake by
// option and clock; the free camera.
#include <cmath>
#include <vector>

#include "game/core/ClockWorld.h"

using kts::Value;
using kwtest::FakeWindow;
namespace g = kts::global;

namespace {

class Camera : public kwtest::ClockWorld {
 protected:
  static double View(int view, int property) { return FakeWindow::Get().View(view, property); }
};

TEST_F(Camera, AZoomOf1Point1SettlesOnASmallerField) {
  g::percentStepGt = 1;
  kts::scr_view_change_zoom(1.1);
  kts::scr_viewcontroller_update_bf();
  // The target field is there from the first step.
  EXPECT_NEAR(Real(g::targBfWidth), 1745.4545454545455, 1e-9);
  EXPECT_NEAR(Real(g::targBfMinX), 87.27272727272725, 1e-9);
  EXPECT_NEAR(Real(g::targBfMaxY), 1030.909090909091, 1e-9);
  for (int i = 0; i < 1000 && Real(g::bfZoom) != 1.1; ++i) kts::scr_viewcontroller_update_bf();
  EXPECT_EQ(Real(g::bfZoom), 1.1);
  EXPECT_NEAR(Real(g::bfWidth), 1745.4545454545455, 1e-9);
  EXPECT_NEAR(Real(g::bfHeight), 981.8181818181818, 1e-9);
  EXPECT_NEAR(Real(g::bfMinX), 87.27272727272725, 1e-9);
  EXPECT_NEAR(Real(g::bfMinY), 49.09090909090907, 1e-9);
  EXPECT_NEAR(Real(g::bfMaxX), 1832.7272727272727, 1e-9);
  EXPECT_NEAR(Real(g::bfMaxY), 1030.909090909091, 1e-9);
  EXPECT_NEAR(Real(g::bfDiagonal), std::sqrt(1745.4545454545455 * 1745.4545454545455 +
                                             981.8181818181818 * 981.8181818181818) + 10, 1e-9);
}

// 1/30 of the rest per step at 60 steps a second. The rest falls below the snap distance
// as the runtime compares (0.0001 less its tolerance) after 275 steps; the step after
// that one sees it and snaps.
TEST_F(Camera, AZoomFrom1To2SnapsAfter275Steps) {
  g::percentStepGt = 1;
  kts::scr_view_change_zoom(2);
  EXPECT_EQ(Real(g::bfZoomLerpSpeed), 30);
  int steps = 0;
  while (Real(g::bfZoom) != 2 && steps < 1000) {
    kts::scr_viewcontroller_update_bf();
    ++steps;
  }
  EXPECT_EQ(steps, 276);
  EXPECT_NEAR(Real(g::bfWidth), 960, 1e-12);
  g::bfZoom = 1;
  for (int i = 0; i < 275; ++i) kts::scr_viewcontroller_update_bf();
  EXPECT_LT(2 - Real(g::bfZoom), 0.00009);
  EXPECT_GT(2 - Real(g::bfZoom), 0.00008);
  // A call without a speed goes back to 30.
  kts::scr_view_change_zoom(1, 10);
  EXPECT_EQ(Real(g::bfZoomLerpSpeed), 10);
  kts::scr_view_change_zoom(1);
  EXPECT_EQ(Real(g::bfZoomLerpSpeed), 30);
}

TEST_F(Camera, TheZoomStepFollowsGameTime) {
  struct Case {
    double stepGt, speed, zoom;
  } cases[] = {
      {0, 30, 1},        // paused: nothing moves
      {1, 30, 1 + 1.0 / 30},
      {2, 30, 1 + 2.0 / 30},
      {30, 30, 2},       // a step as long as the speed jumps
      {45, 30, 2},
  };
  for (const Case& c : cases) {
    g::bfZoom = 1;
    g::bfMinX = -5;
    kts::scr_view_change_zoom(2, c.speed);
    g::percentStepGt = c.stepGt;
    kts::scr_viewcontroller_update_bf();
    EXPECT_NEAR(Real(g::bfZoom), c.zoom, 1e-12) << c.stepGt;
    EXPECT_NEAR(Real(g::bfMinX), 960 - 960 / c.zoom, 1e-9) << c.stepGt;
  }
}

// The view centre closes factor x step of the way to the camera point; the engine's
// view carries the shake, the stored bounds do not.
TEST_F(Camera, TheViewFollowsTheCameraPointOnClockTime) {
  struct Case {
    double factor, step;
    std::vector<double> offsets;  // after each update, from an offset of 100
  } cases[] = {
      {0.3, 1, {70, 49}},
      {0.3, 2, {40}},       // 30 steps a second
      {0.3, 4, {-20}},      // passes the camera point
      {0.3, 0, {100}},
      {1, 3.5, {0}},        // snaps whatever the step
      {1.5, 0, {0}},
  };
  g::cameraShakeX = 7;
  g::cameraShakeY = -3;
  for (const Case& c : cases) {
    g::viewX = 960 + 100;
    g::viewY = 540 + 100;
    g::percentStepCt = c.step;
    for (double expected : c.offsets) {
      kts::scr_view_update_position(c.factor);
      EXPECT_NEAR(Real(g::viewX) - 960, expected, 1e-9) << c.factor << " " << c.step;
      EXPECT_NEAR(Real(g::viewY) - 540, expected, 1e-9) << c.factor << " " << c.step;
    }
    EXPECT_EQ(Real(kts::cameraX), 960);
    EXPECT_EQ(Real(g::viewMinX), Real(g::viewX) - 960);
    EXPECT_EQ(View(1, 0), Real(g::viewMinX) + 7);
    EXPECT_EQ(View(1, 1), Real(g::viewMinY) - 3);
  }
}

TEST_F(Camera, OnScreenIsTheDrawingSpaceFromTheViewsCorner) {
  FakeWindow::Get().SetView(1, 0, 100);
  FakeWindow::Get().SetView(1, 1, 50);
  g::bfZoom = 2;  // the rectangle keeps the unzoomed size
  struct Case {
    double x, y;
    bool on;
  } cases[] = {
      {100, 50, true}, {2019.5, 1129.5, true}, {2020, 50, false}, {100, 1130, false}, {99.5, 50, false},
      {100, 49.5, false},
  };
  for (const Case& c : cases) {
    Value r = kts::scr_view_check_onscreen(c.x, c.y);
    EXPECT_EQ(r.Kind(), (uint32_t)VALUE_BOOL);
    EXPECT_EQ(bool(r), c.on) << c.x << "," << c.y;
  }
  EXPECT_TRUE(kts::scr_view_port_reset_battle().IsUndefined());
}

// After a resolution change and a Room Start the view has the drawing space's size at
// the field's zoom, the port the window's; view 0 is off and view 1 on, whatever they
// were.
TEST_F(Camera, ViewsAfterARoomStartForSeveralWindows) {
  CInstance* controller = Create("obj_viewController");
  struct Case {
    double x, y;
    double viewW, viewH, viewMinX, viewMinY;
  } cases[] = {
      {2560, 1080, 2560, 1080, -320, 0},
      {1600, 900, 1920, 1080, 0, 0},
      {1280, 1024, 1920, 1536, 0, -228},
  };
  for (const Case& c : cases) {
    g::config[8] = c.x;
    g::config[9] = c.y;
    kts::scr_resolution_change();
    FakeWindow::Get().SetView(0, 10, 1);
    FakeWindow::Get().SetView(1, 10, 0);
    Calls().clear();
    Perform_Event(controller, controller, EVENT_OTHER, 4);
    EXPECT_EQ(View(1, 13), c.x);
    EXPECT_EQ(View(1, 14), c.y);
    EXPECT_EQ(View(1, 11), 0);
    EXPECT_EQ(View(1, 12), 0);
    EXPECT_EQ(View(1, 2), c.viewW);
    EXPECT_EQ(View(1, 3), c.viewH);
    EXPECT_EQ(View(1, 0), c.viewMinX);
    EXPECT_EQ(View(1, 1), c.viewMinY);
    EXPECT_EQ(View(0, 10), 0);
    EXPECT_EQ(View(1, 10), 1);
    const Value surface = kts::application_surface;
    const std::string size = " " + std::to_string((int)c.x) + " " + std::to_string((int)c.y);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"surface_resize " + kwtest::fakewindow::Text(&surface.v) + size,
                                                 "window_set_size" + size}));
    // The field keeps its size.
    EXPECT_EQ(Real(g::bfMinX), 0);
    EXPECT_EQ(Real(g::bfMaxX), 1920);
  }
}

// --- shake ----------------------------------------------------------------------------------

class Shake : public Camera {
 protected:
  // This step's offsets, as the view controller computes them.
  static std::pair<double, double> Offsets() {
    EXPECT_EQ(Real(kts::scr_view_set_camera_shake_amount()), 0);
    return {Real(g::cameraShakeX), Real(g::cameraShakeY)};
  }
};

TEST_F(Shake, ItRunsItsClockTimeAfterAShortPauseScaledByTheOption) {
  struct Case {
    double option, bound, total;
  } cases[] = {{2, 25, 200}, {1, 15, 120}};
  for (const Case& c : cases) {
    g::config[12] = c.option;
    kts::scr_view_camera_shake(50, 200);
    EXPECT_EQ(Real(g::cameraShakeIntensity), c.bound);
    EXPECT_EQ(Real(g::cameraShakeTotalTime), c.total);
    EXPECT_EQ(Real(g::cameraShakePause), 20);
    const double start = Now();
    // A pause or hit-stop changes nothing: the shake runs on the clock.
    kwtest::battleflow::Pause(true);
    for (double elapsed : {0.0, 19.0, 20.0, 100.0, c.total, c.total + 1, c.total + 500}) {
      clock.Advance(int64_t((start + elapsed - Now()) * 1000));
      const auto [x, y] = Offsets();
      const bool shaking = elapsed >= 20 && elapsed <= c.total;
      if (shaking) {
        EXPECT_TRUE(std::fabs(x) <= c.bound && std::fabs(y) <= c.bound) << elapsed;
        EXPECT_NE(x, y) << elapsed;  // two draws
      } else {
        EXPECT_EQ(x, 0) << elapsed;
        EXPECT_EQ(y, 0) << elapsed;
      }
    }
    kwtest::battleflow::Pause(false);
  }
}

TEST_F(Shake, OptionOffOrUnknownLeavesARunningShakeAlone) {
  g::config[12] = 2;
  kts::scr_view_camera_shake(50, 200);
  const double started = Real(g::cameraShakeStart);
  clock.Advance(50000);
  for (double option : {0.0, 3.0, -1.0}) {
    g::config[12] = option;
    kts::scr_view_camera_shake(400, 1000);
    EXPECT_EQ(Real(g::cameraShakeIntensity), 25) << option;
    EXPECT_EQ(Real(g::cameraShakeTotalTime), 200) << option;
    EXPECT_EQ(Real(g::cameraShakeStart), started) << option;
  }
  // Two starts in one step: the second alone counts; the unscaled start ignores the
  // option and takes its own pause.
  g::config[12] = 1;
  kts::scr_view_camera_shake(100, 1000);
  kts::scr_view_camera_shake2(30, 500, 70);
  EXPECT_EQ(Real(g::cameraShakeIntensity), 15);
  EXPECT_EQ(Real(g::cameraShakeTotalTime), 500);
  EXPECT_EQ(Real(g::cameraShakePause), 70);
  EXPECT_EQ(Real(g::cameraShakeStart), Now());
}

// The offsets come from the generator seeded by the clock: the same clock reading gives
// the same offsets, whatever was drawn in between.
TEST_F(Shake, TheOffsetsAreReproducibleFromTheClocksSeed) {
  g::config[12] = 2;
  kts::scr_view_camera_shake(50, 1000);
  clock.Advance(100000);
  const auto first = Offsets();
  kts::random_set_seed(99);
  kts::random(10);
  const auto again = Offsets();
  EXPECT_EQ(first, again);
  kts::randomize();
  const double x = Real(kts::random_range(-25, 25));
  const double y = Real(kts::random_range(-25, 25));
  EXPECT_EQ(first, std::make_pair(x, y));
  clock.Advance(20000);
  EXPECT_NE(Offsets(), first);
}

TEST_F(Shake, NoShakeRightAfterTheViewControllerIsMade) {
  g::cameraShakeX = 12;
  Create("obj_viewController");
  EXPECT_EQ(Real(g::cameraShakeX), 0);
  EXPECT_EQ(Real(g::cameraShakeStart), Now() - 1000);
  EXPECT_EQ(Offsets(), std::make_pair(0.0, 0.0));
}

// --- free camera --------------------------------------------------------------------------

TEST_F(Camera, TheFreeCameraFollowsAnInstanceOnGameTime) {
  CInstance* followed = Create("obj_timed", 100, 200);
  kts::p1 = Value((double)followed->id);
  kts::p1viewX = 0;
  kts::p1viewY = 0;
  kts::freeCameraOffsetX = 0;
  kts::freeCameraOffsetY = 20;
  kts::viewWidth = 1000;
  kts::viewHeight = 500;
  struct Step {
    double gameMs;
    double x, y;
  } steps[] = {
      {1000.0 / 60, 10, 22},  // a tenth of the way per sixtieth of a second
      {1000.0 / 60, 19, 41.8},
      {0, 19, 41.8},          // game time stands: the point too
      {1000.0 / 30, 35.2, 77.44},
  };
  double now = 5000;
  for (const Step& s : steps) {
    kts::previousTime = now;
    now += s.gameMs;
    kts::currentTime = now;
    FakeWindow::Get().SetView(1, 10, 0);
    kts::scr_view_update_position_freecamera();
    EXPECT_NEAR(Real(kts::p1viewX), s.x, 1e-9);
    EXPECT_NEAR(Real(kts::p1viewY), s.y, 1e-9);
    // The camera keeps its position in single precision.
    EXPECT_EQ(View(1, 0), double(float(s.x - 500)));
    EXPECT_EQ(View(1, 1), double(float(s.y - 250)));
    EXPECT_EQ(View(1, 10), 1);
  }

  // The type switch acts on every view controller: the followed point is the
  // instance's own.
  CInstance* a = Create("obj_viewController");
  CInstance* b = Create("obj_viewController");
  for (CInstance* c : {a, b}) {
    kwtest::AsSelf as(c);
    kts::freeCameraOffsetX = 5;
  }
  kts::scr_view_toggle_type(3);
  for (CInstance* c : {a, b}) {
    kwtest::AsSelf as(c);
    EXPECT_EQ(Real(kts::currentCameraState), 3);
    EXPECT_EQ(Real(kts::freeCameraOffsetX), 0);
    EXPECT_EQ(Real(kts::freeCameraOffsetY), 0);
    EXPECT_EQ(Real(kts::cutsceneCameraX), 960);
    EXPECT_EQ(Real(kts::cutsceneCameraY), 540);
  }
}

}  // namespace
