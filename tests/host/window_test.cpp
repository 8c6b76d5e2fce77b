// The window procedure's bookkeeping: size fitting, close, size reports, focus,
// keys, mouse capture, wheel and the touch-pointer table.
#include <gtest/gtest.h>

#include <string>

#include "Files/IO/IO.h"
#include "Window.h"
#include "host/HostWindow.h"

namespace {
class WindowProc : public ::testing::Test {
 protected:
  void SetUp() override {
    IO_Init();
    g_Window = GameWindow{};
    for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};
  }
  void TearDown() override { Host_VideoQuit(); }
};
}  // namespace

TEST(WindowFit, SizeFittingTable) {
  struct Case {
    int w, h, screenW, screenH, frame;
    bool keepAspect;
    int outW, outH;
  };
  const Case cases[] = {
      // Wider than the screen: keep-aspect scales the height (1080 * 1280 / 1920).
      {1920, 1080, 1280, 1024, 31, true, 1280, 720},
      {1920, 1080, 1280, 1024, 0, true, 1280, 720},
      // Without keep-aspect the width is cut, then the height to the screen less the frame.
      {1920, 1080, 1280, 1024, 31, false, 1280, 1024 - 31},
      {1920, 1080, 1280, 1024, 0, false, 1280, 1024},
      // Too tall only: keep-aspect scales the width by (screen - frame) / height:
      // 800 x 993 / 1000 = 794.4, cut to 794.
      {800, 1000, 1280, 1024, 31, true, 794, 993},
      {800, 1000, 1280, 1024, 31, false, 800, 993},
      // Fits already.
      {640, 480, 1280, 1024, 31, true, 640, 480},
      {1280, 993, 1280, 1024, 31, true, 1280, 993},
      // Both: the width rule first, then the height rule on its result.
      {4000, 4000, 1280, 1024, 24, true, 1000, 1000},
  };
  for (const Case& c : cases) {
    const WindowSize s = Window_FitToScreen(c.w, c.h, c.screenW, c.screenH, c.frame, c.keepAspect);
    EXPECT_EQ(s.width, c.outW) << c.w << "x" << c.h << " keep " << c.keepAspect << " frame " << c.frame;
    EXPECT_EQ(s.height, c.outH) << c.w << "x" << c.h << " keep " << c.keepAspect << " frame " << c.frame;
  }
}

TEST(WindowFit, CentredWithTheFrameAboveTheClientArea) {
  int x, y;
  Window_CentrePosition(1280, 993, 1280, 1024, 31, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 31);  // the caption stays on screen
  Window_CentrePosition(640, 480, 1280, 1024, 0, &x, &y);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 272);
}

TEST_F(WindowProc, CloseLogsTheGameEndAndPostsQuit) {
  ASSERT_TRUE(Host_VideoInit());
  EXPECT_FALSE(Host_PumpEvents());
  testing::internal::CaptureStdout();
  Window_OnClose();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "###game_end###254\n");
  EXPECT_TRUE(Host_PumpEvents());
  EXPECT_FALSE(Host_PumpEvents());
}

TEST_F(WindowProc, QuitPostedWithoutAnEventQueueIsNotLost) {
  Host_PostQuit();
  EXPECT_TRUE(Host_PumpEvents());
  EXPECT_FALSE(Host_PumpEvents());
}

TEST_F(WindowProc, AltF4IsLeftToTheDefaultHandling) {
  EXPECT_FALSE(Window_OnKeyDown(115, 2, false, false, true));
  EXPECT_NE(g_IOPending.lastKey, 115);
  EXPECT_FALSE(g_IOPending.keyDown[115]);
  EXPECT_TRUE(Window_OnKeyDown(115, 0, false, false, false));  // plain F4 is a key like any other
  EXPECT_TRUE(g_IOPending.keyDown[115]);
}

TEST_F(WindowProc, SystemKeyStateTellsTheSidesApart) {
  Window_OnKeyDown(16, 1, false, false, false);
  Window_OnKeyDown(16, 1, false, true, false);
  EXPECT_TRUE(Window_IsKeyHeld(160));
  EXPECT_TRUE(Window_IsKeyHeld(161));
  Window_OnKeyUp(16, 1, false);
  EXPECT_FALSE(Window_IsKeyHeld(160));
  EXPECT_TRUE(Window_IsKeyHeld(16));  // the right one is still held
  Window_OnKeyUp(16, 0, true);
  EXPECT_FALSE(Window_IsKeyHeld(16));
  EXPECT_FALSE(Window_IsKeyHeld(300));
}

TEST_F(WindowProc, WheelDeltaZeroReportsNothing) {
  EXPECT_EQ(Window_OnMouseWheel(0, 0), 1);
  EXPECT_FALSE(g_IOPending.wheelUp);
  EXPECT_FALSE(g_IOPending.wheelDown);
  EXPECT_EQ(Window_OnMouseWheel(-120, 0), 0);
  EXPECT_TRUE(g_IOPending.wheelDown);
  EXPECT_EQ(Window_OnMouseWheel(1, 0), 0);
  EXPECT_TRUE(g_IOPending.wheelUp);
}

TEST_F(WindowProc, MouseCaptureIsCounted) {
  Window_OnMouseDown(1, 0, 0);
  EXPECT_TRUE(Host_IsMouseCaptured());
  Window_OnMouseDown(2, 0, 0);
  EXPECT_EQ(g_Window.mouseCaptureCount, 2);
  Window_OnMouseUp(1, 0, 0);
  EXPECT_TRUE(Host_IsMouseCaptured());
  Window_OnMouseUp(2, 0, 0);
  EXPECT_FALSE(Host_IsMouseCaptured());
  // A stray up (released over the frame) does not drive the count below 0.
  Window_OnMouseUp(3, 0, 0);
  EXPECT_EQ(g_Window.mouseCaptureCount, 0);
  Window_OnMouseDown(3, 0, 0);
  EXPECT_TRUE(Host_IsMouseCaptured());
  EXPECT_EQ(g_Window.mouseCaptureCount, 1);
  Window_OnMouseUp(3, 0, 0);
}

TEST_F(WindowProc, TouchPointerTable) {
  // The left button holds slot 0, so the first contact takes slot 1.
  Window_OnMouseDown(1, 5, 5);
  EXPECT_EQ(g_TouchPointers[0].state, TOUCH_POINTER_DOWN);
  for (int id = 1; id <= 10; ++id) Window_OnPointerDown(id, id * 10, id * 20);
  EXPECT_EQ(g_TouchPointers[1].id, 1);
  EXPECT_EQ(g_IOPending.pointerFlags[9], 1);
  EXPECT_EQ(g_IOCurrent.x[9], 90);
  // The contact in slot 10 is tracked but feeds no device.
  EXPECT_EQ(g_TouchPointers[10].id, 10);
  EXPECT_EQ(g_TouchPointers[10].state, TOUCH_POINTER_DOWN);
  Window_OnPointerUpdate(10, 111, 222);
  EXPECT_EQ(g_TouchPointers[10].state, TOUCH_POINTER_MOVED);
  EXPECT_EQ(g_TouchPointers[10].x, 111);
  for (int d = 0; d < IO_DEVICE_COUNT; ++d) EXPECT_NE(g_IOCurrent.x[d], 111);

  for (int id = 11; id < TOUCH_POINTER_COUNT; ++id) Window_OnPointerDown(id, 1, 1);
  EXPECT_EQ(g_TouchPointers[TOUCH_POINTER_COUNT - 1].id, TOUCH_POINTER_COUNT - 1);
  Window_OnPointerDown(999, 7, 7);  // no free entry: ignored
  for (const TouchPointer& p : g_TouchPointers) EXPECT_NE(p.id, 999);

  Window_OnPointerUp(3, 33, 44);
  EXPECT_EQ(g_TouchPointers[3].state, 0);
  EXPECT_EQ(g_TouchPointers[3].id, 0);
  EXPECT_EQ(g_IOPending.pointerFlags[3], 0);
  EXPECT_EQ(g_IOCurrent.x[3], 33);
  Window_OnPointerDown(999, 7, 7);  // takes the freed entry
  EXPECT_EQ(g_TouchPointers[3].id, 999);
  Window_OnPointerUpdate(12345, 1, 1);  // unknown ids change nothing
  Window_OnPointerUp(12345, 1, 1);
  Window_OnMouseUp(1, 5, 5);
}

TEST_F(WindowProc, SizeReportsStartTheDisplayResetCountdown) {
  Window_OnSize(WINDOW_SIZE_RESTORED, 800, 600);
  EXPECT_EQ(g_Window.newClientWidth, 800);
  EXPECT_EQ(g_Window.newClientHeight, 600);
  EXPECT_TRUE(g_Window.userResized);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);

  struct Case {
    const char* name;
    GameWindow before;
    WindowSizeKind kind;
    int w, h;
    bool recorded;
  };
  GameWindow sizing;
  sizing.sizing = true;
  GameWindow full;
  full.fullscreen = true;
  GameWindow ignore;
  ignore.ignoreNextSize = true;
  const Case cases[] = {
      {"restored", GameWindow{}, WINDOW_SIZE_RESTORED, 640, 480, true},
      {"maximised", GameWindow{}, WINDOW_SIZE_MAXIMIZED, 1024, 700, true},
      {"minimised", GameWindow{}, WINDOW_SIZE_MINIMIZED, 0, 0, false},
      {"while sizing", sizing, WINDOW_SIZE_RESTORED, 640, 480, false},
      {"in full screen", full, WINDOW_SIZE_RESTORED, 640, 480, false},
      {"ignore next", ignore, WINDOW_SIZE_RESTORED, 640, 480, false},
  };
  for (const Case& c : cases) {
    g_Window = c.before;
    Window_OnSize(c.kind, c.w, c.h);
    EXPECT_EQ(g_Window.displayResetCountdown > 0, c.recorded) << c.name;
    EXPECT_EQ(g_Window.newClientWidth, c.recorded ? c.w : -1) << c.name;
    EXPECT_FALSE(g_Window.ignoreNextSize) << c.name;
  }

  g_Window = GameWindow{};
  Window_OnSize(WINDOW_SIZE_RESTORED, 0, 300);
  EXPECT_EQ(g_Window.newClientWidth, -1);
  EXPECT_EQ(g_Window.newClientHeight, -1);
}

TEST_F(WindowProc, SizeDuringACountdownUpdatesThePendingReset) {
  Window_OnSize(WINDOW_SIZE_RESTORED, 800, 600);
  g_Window.displayResetCountdown = 4;  // four frames into the countdown
  Window_OnSize(WINDOW_SIZE_RESTORED, 820, 610);
  EXPECT_EQ(g_Window.displayResetCountdown, 4);
  EXPECT_EQ(g_Window.newClientWidth, 820);
  EXPECT_EQ(g_Window.newClientHeight, 610);
}

TEST_F(WindowProc, InteractiveResizeIsRecordedWhenItEnds) {
  Window_OnExitSizeMove(500, 400);  // no resize in progress: nothing
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  Window_OnSizing();
  Window_OnSize(WINDOW_SIZE_RESTORED, 700, 500);
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
  Window_OnExitSizeMove(0, 450);
  EXPECT_FALSE(g_Window.sizing);
  EXPECT_TRUE(g_Window.userResized);
  EXPECT_EQ(g_Window.newClientWidth, 1);
  EXPECT_EQ(g_Window.newClientHeight, 450);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);
}

TEST_F(WindowProc, FocusActivationAndPauseRequest) {
  Window_OnActivate(false, true);  // another window of ours: no pause
  EXPECT_FALSE(Window_TakePauseRequest());
  Window_OnActivate(false, false);
  EXPECT_TRUE(Window_TakePauseRequest());
  EXPECT_FALSE(Window_TakePauseRequest());
  Window_OnActivateApp(true);
  EXPECT_TRUE(g_Window.hasFocus);
  Window_OnFocus(false);
  EXPECT_FALSE(g_Window.hasFocus);
}

TEST_F(WindowProc, DeviceChangeCallsTheHandler) {
  static int calls;
  calls = 0;
  Window_OnDeviceChange();
  Window_SetDeviceChangeHandler([] { ++calls; });
  Window_OnDeviceChange();
  Window_SetDeviceChangeHandler(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST(WindowDepth, ClampsTo16000) {
  EXPECT_EQ(ClampCoord16000(-20000.0f), -16000.0f);
  EXPECT_EQ(ClampCoord16000(16000.5f), 16000.0f);
  EXPECT_EQ(ClampCoord16000(-3.25f), -3.25f);
  GR_SetDepth(99999.0f);
  EXPECT_EQ(GR_GetDepth(), 16000.0f);
  GR_SetDepth(12.5f);
  EXPECT_EQ(GR_GetDepth(), 12.5f);
}
