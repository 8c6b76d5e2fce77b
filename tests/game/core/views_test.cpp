// The older interface's view properties and the interface and view coordinates.
#include <cmath>

#include "LegacyWorld.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

// View 1 shows a camera of its own at (300, 200), as large as a 1920 x 1080 GUI.
class Views : public LegacyWorld {
 protected:
  Value camera;
  void SetUp() override {
    LegacyWorld::SetUp();
    camera = Builtin("camera_create_view", {300, 200, 1920, 1080});
    kts::view_set_camera(1, camera);
    g::gameResX = 1920;
    g::gameResY = 1080;
  }
};

TEST_F(Views, EveryCodeWritesAndReadsItsProperty) {
  const Value other = Builtin("camera_create_view", {0, 0, 10, 10});
  const Value follow = kts::instance_create(0, 0, ObjectIndex("obj_other"));
  const struct {
    int code;
    Value value;
  } cases[] = {
      {0, 310}, {1, 220}, {2, 800}, {3, 450}, {4, 30}, {5, 64}, {6, 48}, {7, 5}, {8, 6},
      {9, follow}, {10, true}, {11, 12}, {12, 14}, {13, 640}, {14, 360}, {16, -1},
      {15, other},  // last: the view shows the other camera from here on
  };
  for (const auto& c : cases) {
    const Value back = kts::compat_view_set(c.code, 1, c.value);
    EXPECT_EQ(Show(back), Show(c.value)) << "code " << c.code;
    EXPECT_EQ(Show(kts::compat_view_get(c.code, 1)), Show(c.value)) << "code " << c.code;
  }
  // Each camera property went to the camera the view had when it was written.
  EXPECT_EQ(kts::camera_get_view_x(camera).AsReal(), 310);
  EXPECT_EQ(kts::camera_get_view_height(camera).AsReal(), 450);
  EXPECT_EQ(kts::camera_get_view_speed_y(camera).AsReal(), 6);
  EXPECT_EQ(kts::compat_view_get(0, 1).AsReal(), 0);  // the other camera's
}

TEST_F(Views, OneAxisWritesKeepTheOtherAxis) {
  kts::camera_set_view_border(camera, 7, 9);
  kts::camera_set_view_speed(camera, 3, 4);
  const struct {
    int code;
    double value;
    int otherCode;
    double otherValue;
  } cases[] = {
      {0, 50, 1, 200}, {1, 60, 0, 50}, {2, 100, 3, 1080}, {3, 70, 2, 100},
      {5, 1, 6, 9},    {6, 2, 5, 1},   {7, 8, 8, 4},       {8, 2, 7, 8},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kts::compat_view_set(c.code, 1, c.value).AsReal(), c.value) << c.code;
    EXPECT_EQ(kts::compat_view_get(c.otherCode, 1).AsReal(), c.otherValue) << c.code;
  }
}

TEST_F(Views, CodesOutsideTheTableTouchNothing) {
  for (const Value& code : {Value(17), Value(-1), Value(2.5), Value()}) {
    EXPECT_EQ(kts::compat_view_get(code, 1).AsReal(), -1) << Show(code);
    EXPECT_EQ(kts::compat_view_set(code, 1, 999).AsReal(), -1) << Show(code);
    EXPECT_EQ(kts::compat_view_set_internal(code, 1, 999).AsReal(), 0) << Show(code);
  }
  EXPECT_EQ(kts::camera_get_view_x(camera).AsReal(), 300);
  EXPECT_EQ(kts::camera_get_view_width(camera).AsReal(), 1920);
  // Codes compare as numbers: within the epsilon, and a bool or an int64 of equal value.
  EXPECT_EQ(kts::compat_view_get(2.000005, 1).AsReal(), 1920);
  EXPECT_EQ(kts::compat_view_get(kts::i64(3), 1).AsReal(), 1080);
  EXPECT_EQ(kts::compat_view_get(true, 1).AsReal(), 200);
  EXPECT_EQ(kts::compat_view_set_internal(0, 1, 5).AsReal(), 0);
  EXPECT_TRUE(kts::compat_init_view().IsUndefined());
}

TEST_F(Views, AnchoredGuiCoordinates) {
  const struct {
    Value value, anchor;
    double gx, gy, sx, sy;
  } cases[] = {
      {140, 2, 1780, 940, 1920 * -139, 1080 * -139},
      {25, 0, 25, 25, 48000, 27000},
      {10, 1, 970, 550, 960 + 19200, 540 + 10800},
      {10, 1.5, 970, 550, 960 + 19200, 540 + 10800},
      {10, Value(), 970, 550, 960 + 19200, 540 + 10800},
      {10, true, 970, 550, 960 + 19200, 540 + 10800},
      {10, 2.000005, 1910, 1070, 1920 * -9, 1080 * -9},  // 2 within the epsilon
      {10, 0.00002, 970, 550, 960 + 19200, 540 + 10800},  // not 0: the centre
      {0.25, 2, 1919.75, 1079.75, 1440, 810},
      {0, 1, 960, 540, 960, 540},
      {-0.25, 1, 959.75, 539.75, 480, 270},
  };
  for (const auto& c : cases) {
    const bool none = c.anchor.IsUndefined();
    EXPECT_EQ((none ? kts::scr_get_gx(c.value) : kts::scr_get_gx(c.value, c.anchor)).AsReal(), c.gx)
        << Show(c.value) << " " << Show(c.anchor);
    EXPECT_EQ((none ? kts::scr_get_gy(c.value) : kts::scr_get_gy(c.value, c.anchor)).AsReal(), c.gy)
        << Show(c.value) << " " << Show(c.anchor);
    EXPECT_EQ((none ? kts::scr_get_sx(c.value) : kts::scr_get_sx(c.value, c.anchor)).AsReal(), c.sx)
        << Show(c.value) << " " << Show(c.anchor);
    EXPECT_EQ((none ? kts::scr_get_sy(c.value) : kts::scr_get_sy(c.value, c.anchor)).AsReal(), c.sy)
        << Show(c.value) << " " << Show(c.anchor);
    // The room coordinates are the GUI's moved by view 1's position.
    EXPECT_EQ((none ? kts::scr_get_vx(c.value) : kts::scr_get_vx(c.value, c.anchor)).AsReal(), c.gx + 300);
    EXPECT_EQ((none ? kts::scr_get_vy(c.value) : kts::scr_get_vy(c.value, c.anchor)).AsReal(), c.gy + 200);
  }
  // Anchor 0 answers the offset itself, whatever it holds.
  EXPECT_TRUE(kts::scr_get_gx(Value(), 0).IsUndefined());
  EXPECT_EQ(Show(kts::scr_get_gy("left", 0)), Show(Value("left")));
}

TEST_F(Views, GuiAndViewConversions) {
  struct Case {
    double viewW, viewH;
    double g2vx, v2gx, g2vy, v2gy;
  };
  const Case cases[] = {
      // As large as the GUI: only the view's position moves.
      {1920, 1080, 350, 50, 240, 40},
      // Half as large: both directions scale by the view's size over the GUI's.
      {960, 540, 325, 25, 220, 20},
  };
  for (const Case& c : cases) {
    kts::camera_set_view_size(camera, c.viewW, c.viewH);
    EXPECT_EQ(kts::scr_get_g2vx(50, 1).AsReal(), c.g2vx) << c.viewW;
    EXPECT_EQ(kts::scr_get_v2gx(350, 1).AsReal(), c.v2gx) << c.viewW;
    EXPECT_EQ(kts::scr_get_g2vy(40, 1).AsReal(), c.g2vy) << c.viewH;
    EXPECT_EQ(kts::scr_get_v2gy(240, 1).AsReal(), c.v2gy) << c.viewH;
  }
  // The view index is the caller's: view 2 shows another camera.
  kts::view_set_camera(2, Builtin("camera_create_view", {1000, 0, 1920, 1080}));
  EXPECT_EQ(kts::scr_get_g2vx(50, 2).AsReal(), 1050);
  // A GUI of no width divides by zero without an error.
  g::gameResX = 0;
  EXPECT_TRUE(std::isinf(kts::scr_get_g2vx(50, 1).AsReal()));
}

}  // namespace
}  // namespace kwtest
