// The GUI coordinate system and where the application surface lands in the window.
#include <gtest/gtest.h>

#include <cmath>

#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"
#include "fixtures/RunnerTest.h"

namespace {

class GUITest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    g_Display.backBufferWidth = 1920;
    g_Display.backBufferHeight = 1080;
  }
};

TEST_F(GUITest, AGUISizeScalesOntoTheWindowAndTheCullingRectangleCoversIt) {
  g_RoomDraw.guiWidth = 1280;
  g_RoomDraw.guiHeight = 720;
  UpdateGUIRect();
  float view[16], inverse[16], sx = 0, sy = 0, ox = 0, oy = 0;
  BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
  EXPECT_FLOAT_EQ(sx, 1.5f);
  EXPECT_FLOAT_EQ(sy, 1.5f);
  EXPECT_FLOAT_EQ(ox, -960.0f);
  const GraphicsClipRect& r = g_Graphics.ViewClipRect;
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 1280);
  EXPECT_EQ(r.bottom, 720);
  // The inverse takes the window's bottom-right corner to the GUI's.
  EXPECT_FLOAT_EQ(1920 * inverse[0] + inverse[12], 1280.0f);
  EXPECT_FLOAT_EQ(1080 * inverse[5] + inverse[13], 720.0f);
}

TEST_F(GUITest, MaximiseUsesItsOwnScalesAndOffsets) {
  g_RoomDraw.guiMaximise = true;
  g_RoomDraw.guiScaleX = 2;
  g_RoomDraw.guiScaleY = 3;
  float view[16], inverse[16], sx = 0, sy = 0, ox = 0, oy = 0;
  BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
  EXPECT_FLOAT_EQ(sx, 2.0f);
  EXPECT_FLOAT_EQ(sy, 3.0f);
  EXPECT_FLOAT_EQ(ox, -960.0f);
  g_RoomDraw.guiOffsetX = 10;
  BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
  EXPECT_FLOAT_EQ(ox, -950.0f);
  EXPECT_FLOAT_EQ(oy, -540.0f);
  // A GUI of no width never divides by zero.
  g_RoomDraw = RoomDrawState{};
  g_RoomDraw.guiWidth = 0;
  BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
  EXPECT_FLOAT_EQ(sx, 1.0f);
  EXPECT_TRUE(std::isfinite(inverse[12]));
}

TEST_F(GUITest, KeepAspectLetterboxesTheApplicationSurface) {
  const struct {
    int sw, sh, w, h;
    bool keep;
    AppSurfacePlacement want;
  } cases[] = {
      {640, 480, 1920, 1080, true, {240, 0, 1680, 1080}},
      {640, 480, 640, 960, true, {0, 240, 640, 720}},
      {640, 480, 1920, 1080, false, {0, 0, 1920, 1080}},
      {640, 480, 1280, 960, true, {0, 0, 1280, 960}},
      {0, 480, 1920, 1080, true, {0, 0, 1920, 1080}},
  };
  for (const auto& c : cases) {
    const AppSurfacePlacement p = AppSurface_Placement(c.sw, c.sh, c.w, c.h, c.keep);
    EXPECT_FLOAT_EQ(p.left, c.want.left) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.top, c.want.top) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.right, c.want.right) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(p.bottom, c.want.bottom) << c.w << "x" << c.h;
  }
}

}  // namespace
