// The view controller's events under the frame clock: what its creation sets, the
// order of its step, snapping while a room loads and for five seconds after, gliding
// on clock time afterwards, and the snap of every Room Start.
#include "ClockWorld.h"

using kts::Value;
using kwtest::FakeWindow;
namespace g = kts::global;

namespace {

class ViewController : public kwtest::ClockWorld {
 protected:
  CInstance* controller = nullptr;
  void SetUp() override {
    ClockWorld::SetUp();
    MakeManager();
    clock.Advance(1000000);
    controller = Create("obj_viewController");
  }
  // One frame in which the camera point moved by 100.
  double FrameWithMovedTarget(int64_t micros = 0) {
    g::bfCenterX = g::bfCenterX + 100;
    Frame(micros);
    return Real(g::bfCenterX) - Real(g::viewX);  // how far the view lags behind
  }
};

TEST_F(ViewController, CreateStartsWithNoShakeOnTheFieldCentre) {
  kwtest::AsSelf as(controller);
  EXPECT_EQ(Real(g::cameraShakeIntensity), 0);
  EXPECT_EQ(Real(g::cameraShakeTotalTime), 1);
  EXPECT_EQ(Real(g::cameraShakeStart), Now() - 1000);
  EXPECT_EQ(Real(g::cameraShakePause), 0);
  EXPECT_EQ(Real(kts::cameraX), 960);
  EXPECT_EQ(Real(kts::cameraY), 540);
  EXPECT_EQ(Real(kts::loadingEnded), Now());
  for (int i = 0; i < 3; ++i) {
    Frame();
    EXPECT_EQ(Real(g::cameraShakeX), 0);
    EXPECT_EQ(Real(g::cameraShakeY), 0);
  }
  EXPECT_EQ(Real(kts::timect_current), 60);
  EXPECT_EQ(Unhandled(), std::vector<std::string>{});
}

// The step advances the shake, then the zoom, then the view: a shake started before it
// shows in this step's view, and the zoom of this step sizes it.
TEST_F(ViewController, TheStepShakesZoomsAndPlacesTheView) {
  kts::scr_view_change_zoom(2, 1);
  kts::scr_view_camera_shake(50, 1000);
  clock.Advance(30000);
  Frame();
  EXPECT_EQ(Real(g::bfZoom), 2);
  EXPECT_EQ(Real(g::viewWidth), 960);
  EXPECT_NE(Real(g::cameraShakeX), 0);
  // The camera keeps its position in single precision.
  EXPECT_EQ(FakeWindow::Get().View(1, 0), double(float(Real(g::viewMinX) + Real(g::cameraShakeX))));
}

TEST_F(ViewController, ItSnapsWhileARoomLoadsAndFiveSecondsAfter) {
  g::isLoading = true;
  EXPECT_EQ(FrameWithMovedTarget(), 0);
  EXPECT_EQ(FrameWithMovedTarget(), 0);
  const double ended = Now();
  g::isLoading = false;
  EXPECT_EQ(FrameWithMovedTarget(4999000), 0);  // 4999 ms after the last loading step
  EXPECT_EQ(Now() - ended, 4999);
  // From 5000 ms on it glides: 0.3 of the way per sixtieth of a second of clock time.
  EXPECT_NEAR(FrameWithMovedTarget(1000), 100 - 100 * 0.3 * 0.06, 1e-9);
  const double lag = Real(g::bfCenterX) - Real(g::viewX);
  Frame(33000);  // the target held: 33 ms close about 0.6 of the rest
  EXPECT_NEAR(Real(g::bfCenterX) - Real(g::viewX), lag * (1 - 0.3 * 1.98), 1e-9);
}

TEST_F(ViewController, RoomStartSnapsAndRestartsTheTimer) {
  for (int i = 0; i < 400; ++i) Frame();  // well past the creation's snapping
  g::bfCenterX = 1500;
  g::resolutionX = 1280;
  g::resolutionY = 720;
  FakeWindow::Get().SetView(0, 10, 1);
  Perform_Event(controller, controller, EVENT_OTHER, 4);
  kwtest::AsSelf as(controller);
  EXPECT_EQ(Real(g::viewX), 1500);
  EXPECT_EQ(Real(kts::timect_current), -1);
  EXPECT_EQ(Real(kts::timect_starttime), Now());
  EXPECT_EQ(FakeWindow::Get().View(1, 13), 1280);
  EXPECT_EQ(FakeWindow::Get().View(0, 10), 0);
}

}  // namespace
