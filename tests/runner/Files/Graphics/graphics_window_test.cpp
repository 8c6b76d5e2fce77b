// The window state of the graphics layer: cursors, in-place resizing and the display
// reset it schedules, full-screen requests and the border, the letterbox of the
// application surface, picking a monitor, and the colour conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Run/Options.h"
#include "Window.h"
#include "fixtures/Fakes.h"
#include "fixtures/RunnerTest.h"
#include "host/HostWindow.h"

namespace {
class WindowStateTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    savedWindow_ = g_Window;
    g_Window = GameWindow{};
  }
  void TearDown() override {
    Host_VideoQuit();
    kwtest::Fakes() = kwtest::SubsystemFakes{};
    g_Window = savedWindow_;
  }

 private:
  GameWindow savedWindow_;
};

TEST_F(WindowStateTest, CursorConstantsPickSystemCursorsAndOthersOnlyAreStored) {
  ASSERT_TRUE(Host_VideoInit());
  g_GameOptions.showCursor = true;
  const struct {
    int constant, index;
  } table[] = {{0, 0},   {-2, 0},   {-1, 1},   {-5, 1},   {-3, 2},   {-4, 3},   {-6, 4},   {-7, 5},
               {-8, 6},  {-9, 7},   {-10, 8},  {-11, 9},  {-12, 10}, {-21, 10}, {-13, 11}, {-18, 11},
               {-19, 12}, {-22, 14}};
  for (const auto& t : table) {
    Window_SetCursor(t.constant);
    EXPECT_EQ(Window_GetCursor(), t.constant);
    EXPECT_EQ(Host_GetSystemCursor(), t.index) << t.constant;
  }
  Window_SetCursor(-4);
  for (int other : {-20, -23, 1, 15}) {
    Window_SetCursor(other);
    EXPECT_EQ(Window_GetCursor(), other);
    EXPECT_EQ(Host_GetSystemCursor(), 3) << other;  // the cursor did not change
  }
  // With the show-cursor option off nothing is shown, whatever the constant.
  g_GameOptions.showCursor = false;
  Window_SetCursor(-3);
  EXPECT_EQ(Window_GetCursor(), -3);
  EXPECT_EQ(Host_GetSystemCursor(), 3);
}

TEST_F(WindowStateTest, AClientSizeResizesAtOnceAndSchedulesTheReset) {
  HostWindowDesc desc;
  desc.width = 320;
  desc.height = 240;
  ASSERT_TRUE(Host_CreateWindow(desc));
  g_Display.windowWidth = 1000;
  g_Display.windowHeight = 1000;

  Window_SetClientSize(320, 240);  // the size it has
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  Window_SetClientSize(0, 50);  // no size
  EXPECT_EQ(g_Window.newClientWidth, 320);

  Window_SetClientSize(400, 300);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);
  EXPECT_TRUE(g_Display.keepWindowPosition);
  EXPECT_EQ(g_Window.newClientWidth, 400);
  int w = 0, h = 0;
  Host_GetWindowClientSize(&w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);
  Graphics_GetPortSize(&w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 300);

  // A reset already due this frame stays due.
  g_Window.displayResetCountdown = 1;
  Window_SetClientSize(500, 400);
  EXPECT_EQ(g_Window.displayResetCountdown, 1);
  // In full screen the size is only recorded.
  g_Window.displayResetCountdown = 0;
  g_Display.fullscreenRequested = true;
  Window_SetClientSize(200, 100);
  EXPECT_EQ(g_Window.newClientWidth, 200);
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  Host_GetWindowClientSize(&w, &h);
  EXPECT_EQ(w, 500);
}

TEST_F(WindowStateTest, FullScreenRequestsAndTheBorderScheduleTheReset) {
  g_Display.backBufferWidth = 800;
  g_Display.backBufferHeight = 600;
  Window_RequestFullscreen(false);  // as it is: nothing
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  Window_RequestFullscreen(true);
  EXPECT_TRUE(Window_GetFullscreen());
  EXPECT_EQ(g_Display.requestedWindowedWidth, 800);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);

  // The border changes style at once only in a window.
  g_Window.displayResetCountdown = 0;
  EXPECT_TRUE(Window_GetShowBorder());
  Window_SetShowBorder(false);
  EXPECT_FALSE(Window_GetShowBorder());
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  g_Display.fullscreenRequested = false;
  Window_SetShowBorder(true);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);
  g_Window.displayResetCountdown = 0;
  Window_SetShowBorder(true);
  EXPECT_EQ(g_Window.displayResetCountdown, 0);

  Window_SetColour(0x123456);
  EXPECT_EQ(Window_GetColour(), 0x123456u);
  EXPECT_EQ(g_GameOptions.windowColour, 0xFF123456u);
}

TEST_F(WindowStateTest, ARefusedFullScreenIsTriedAgainWhenTheGameIsActivated) {
  g_Display.fullscreenRequested = true;
  g_Display.fullscreenActive = true;
  Window_OnActivate(true, false);
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  g_Display.fullscreenActive = false;
  Window_OnActivate(false, false);
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  Window_OnActivate(true, false);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);
}

TEST_F(WindowStateTest, AWindowOffEveryMonitorComesBackToTheNearestEdge) {
  HostWindowDesc desc;
  desc.width = 200;
  desc.height = 100;
  ASSERT_TRUE(Host_CreateWindow(desc));
  int mx = 0, my = 0, mw = 0, mh = 0;
  ASSERT_TRUE(Host_GetDisplayBounds(0, &mx, &my, &mw, &mh));
  g_Display.windowWidth = 200;
  g_Display.windowHeight = 100;
  Host_SetWindowPosition(mx + mw + 500, my + 10);
  int x = 0, y = 0;
  Host_GetWindowPosition(&x, &y);
  if (x != mx + mw + 500) GTEST_SKIP() << "the video driver does not place windows";
  Window_KeepOnScreen();
  Host_GetWindowPosition(&x, &y);
  EXPECT_EQ(x, mx + mw - 200);
  EXPECT_EQ(y, my + 10);
  EXPECT_TRUE(g_Display.keepWindowPosition);
  // One that is on a monitor stays where it is.
  Host_SetWindowPosition(mx + 30, my + 40);
  Window_KeepOnScreen();
  Host_GetWindowPosition(&x, &y);
  EXPECT_EQ(x, mx + 30);
  EXPECT_EQ(y, my + 40);
}

TEST_F(WindowStateTest, TheApplicationSurfaceIsLetterboxedToKeepItsAspect) {
  GR_AppSurface_Enable();
  g_Display.keepAspectRatio = true;
  const struct {
    int sw, sh, bw, bh;
    int left, top, right, bottom;
  } cases[] = {
      {400, 300, 1000, 600, 100, 0, 900, 600},
      {400, 300, 1000, 1000, 0, 125, 1000, 875},
      {640, 480, 640, 480, 0, 0, 640, 480},
      // Nothing without area is divided by: the whole back buffer.
      {0, 300, 1000, 600, 0, 0, 1000, 600},
      {400, 0, 1000, 600, 0, 0, 1000, 600},
      {400, 300, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh) + " in " + std::to_string(c.bw));
    GR_AppSurface_SetSize(c.sw, c.sh);
    g_Display.backBufferWidth = c.bw;
    g_Display.backBufferHeight = c.bh;
    int l, t, r, b;
    GR_Get_App_Surface_Rect(&l, &t, &r, &b);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(t, c.top);
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(b, c.bottom);
  }
  // Without keep aspect, or without the surface, the whole back buffer.
  GR_AppSurface_SetSize(400, 300);
  g_Display.backBufferWidth = 1000;
  g_Display.backBufferHeight = 600;
  for (int variant = 0; variant < 2; ++variant) {
    g_Display.keepAspectRatio = variant == 1;
    if (variant == 1) GR_AppSurface_SetEnabled(false);
    int l, t, r, b;
    GR_Get_App_Surface_Rect(&l, &t, &r, &b);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 1000);
    EXPECT_EQ(b, 600);
  }
}

TEST_F(WindowStateTest, AMonitorIsPickedByOverlapOrElseTheNearest) {
  MonitorRecord m[2] = {};
  m[0].right = 1920;
  m[0].bottom = 1080;
  m[1].left = 1920;
  m[1].right = 3840;
  m[1].bottom = 1080;
  const struct {
    double x, y, w, h;
    int overlap, nearest;
  } cases[] = {
      {100, 100, 400, 300, 0, 0},
      {1800, 100, 400, 300, 1, 1},   // more of it on the right monitor
      {1720, 100, 400, 300, 0, 0},   // as much on both: the first keeps it
      {4000, 100, 100, 100, -1, 1},  // off to the right
      {500, -500, 100, 100, -1, 0},  // above the left one
      {-300, 1200, 100, 100, -1, 0},
      {1920, 1080, 50, 50, -1, 0},   // touching corners only: both at distance 0, the first kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Display_PickMonitor(c.x, c.y, c.w, c.h, 2, m, false), c.overlap);
    EXPECT_EQ(Display_PickMonitor(c.x, c.y, c.w, c.h, 2, m, true), c.nearest);
  }
  EXPECT_EQ(Display_PickMonitor(0, 0, 10, 10, 0, m, true), -1);

  ASSERT_TRUE(Host_VideoInit());
  MonitorRecord records[MONITOR_RECORD_MAX];
  int x = 0, y = 0, w = 0, h = 0;
  ASSERT_TRUE(Host_GetDisplayBounds(0, &x, &y, &w, &h));
  const int n = Window_GetVisibleRects(x + 10, y + 20, x + 110, y + 70, records, MONITOR_RECORD_MAX);
  ASSERT_GE(n, 1);
  EXPECT_EQ(records[0].visibleLeft, x + 10);
  EXPECT_EQ(records[0].visibleBottom, y + 70);
  EXPECT_EQ(records[0].right, x + w);
  Window_GetVisibleRects(x - 500, y, x - 400, y + 10, records, MONITOR_RECORD_MAX);
  EXPECT_EQ(records[0].visibleRight, 0);  // not on it
}

TEST_F(WindowStateTest, ColoursMergeWithHalvesToEvenAndConvertThroughHSV) {
  const struct {
    uint32_t a, b;
    float amount;
    uint32_t merged;
  } merges[] = {
      {0x0000FF, 0xFF0000, 0.5f, 0x800080},  // red and blue: 127.5 goes to 128
      {0x000000, 0x030303, 0.5f, 0x020202},  // 1.5 to 2
      {0x000000, 0x050505, 0.5f, 0x020202},  // 2.5 to 2
      {0xFF102030, 0x00FFFFFF, 0.0f, 0x102030},  // the top byte is always 0
      {0x000000, 0x0000FF, 2.0f, 0x0000FE},      // 510: only its low byte is kept
      {0x000010, 0x000000, -1.0f, 0x000020},
  };
  for (const auto& m : merges) EXPECT_EQ(Colour_Merge(m.a, m.b, m.amount), m.merged) << std::hex << m.b;
  // Amounts no channel can hold give some colour, not a failure.
  Colour_Merge(0xFFFFFF, 0, std::numeric_limits<float>::quiet_NaN());
  Colour_Merge(0xFFFFFF, 0, 1e30f);

  const struct {
    float h, s, v;
    uint32_t rgb;
  } hsv[] = {
      {0, 0, 255, 0xFFFFFF}, {0, 255, 255, 0x0000FF}, {85, 255, 255, 0x00FF00},
      {170, 255, 255, 0xFF0000}, {255, 255, 255, 0x0000FF}, {0, 0, 0, 0},
  };
  for (const auto& c : hsv) EXPECT_EQ(ColourHSV_ToRGB(ColourHSV_Set(c.h, c.s, c.v)), c.rgb) << c.h;
  const ColourHSV green = Colour_ToHSV(0x00FF00);
  EXPECT_FLOAT_EQ(green.hue, 85);
  EXPECT_FLOAT_EQ(green.saturation, 255);
  EXPECT_FLOAT_EQ(green.value, 255);
  const ColourHSV grey = Colour_ToHSV(0x808080);
  EXPECT_EQ(grey.hue, 0);
  EXPECT_EQ(grey.saturation, 0);
  EXPECT_FLOAT_EQ(grey.value, 128);
  const ColourHSV clamped = ColourHSV_Set(-5, 300, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(clamped.hue, 0);
  EXPECT_EQ(clamped.saturation, 255);
  EXPECT_EQ(clamped.value, 0);
  const ColourRGB rgb = ColourRGB_Set(1, 2, 3);
  EXPECT_EQ(rgb.blue, 3);
  EXPECT_EQ(ColourRGB_Pack(rgb), 0x030201u);
}

}  // namespace
