// The game window and its window procedure: creation with its size fitting, caption
// and style, the message pump over host events, close, size reports, focus, keys,
// mouse capture, wheel and the touch-pointer table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/IO/IO.h"
#include "Platform/MemoryManager.h"
#include "Window.h"
#include "fixtures/Fakes.h"
#include "fixtures/FrameClock.h"
#include "fixtures/RecordingGpu.h"
#include "host/HostEvents.h"
#include "host/HostFiles.h"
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
  EXPECT_FALSE(Window_ProcessEvents());
  testing::internal::CaptureStdout();
  Window_OnClose();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "###game_end###254\n");
  EXPECT_TRUE(Window_ProcessEvents());
  EXPECT_FALSE(Window_ProcessEvents());
}

TEST_F(WindowProc, QuitPostedWithoutAnEventQueueIsNotLost) {
  Host_PostQuit();
  EXPECT_TRUE(Window_ProcessEvents());
  EXPECT_FALSE(Window_ProcessEvents());
}

TEST_F(WindowProc, AltF4IsLeftToTheDefaultHandling) {
  EXPECT_FALSE(Window_OnKeyDown(115, 2, false, false, true));
  EXPECT_NE(g_IO.pending.lastKey, 115);
  EXPECT_FALSE(g_IO.pending.keyDown[115]);
  EXPECT_TRUE(Window_OnKeyDown(115, 0, false, false, false));  // plain F4 is a key like any other
  EXPECT_TRUE(g_IO.pending.keyDown[115]);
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
  EXPECT_FALSE(g_IO.pending.wheelUp);
  EXPECT_FALSE(g_IO.pending.wheelDown);
  EXPECT_EQ(Window_OnMouseWheel(-120, 0), 0);
  EXPECT_TRUE(g_IO.pending.wheelDown);
  EXPECT_EQ(Window_OnMouseWheel(1, 0), 0);
  EXPECT_TRUE(g_IO.pending.wheelUp);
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
  EXPECT_EQ(g_IO.pending.pointerFlags[9], 1);
  EXPECT_EQ(g_IO.current.x[9], 90);
  // The contact in slot 10 is tracked but feeds no device.
  EXPECT_EQ(g_TouchPointers[10].id, 10);
  EXPECT_EQ(g_TouchPointers[10].state, TOUCH_POINTER_DOWN);
  Window_OnPointerUpdate(10, 111, 222);
  EXPECT_EQ(g_TouchPointers[10].state, TOUCH_POINTER_MOVED);
  EXPECT_EQ(g_TouchPointers[10].x, 111);
  for (int d = 0; d < IO_DEVICE_COUNT; ++d) EXPECT_NE(g_IO.current.x[d], 111);

  for (int id = 11; id < TOUCH_POINTER_COUNT; ++id) Window_OnPointerDown(id, 1, 1);
  EXPECT_EQ(g_TouchPointers[TOUCH_POINTER_COUNT - 1].id, TOUCH_POINTER_COUNT - 1);
  Window_OnPointerDown(999, 7, 7);  // no free entry: ignored
  for (const TouchPointer& p : g_TouchPointers) EXPECT_NE(p.id, 999);

  Window_OnPointerUp(3, 33, 44);
  EXPECT_EQ(g_TouchPointers[3].state, 0);
  EXPECT_EQ(g_TouchPointers[3].id, 0);
  EXPECT_EQ(g_IO.pending.pointerFlags[3], 0);
  EXPECT_EQ(g_IO.current.x[3], 33);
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

TEST_F(WindowProc, DeviceChangeRescansTheGamepads) {
  static int calls;
  calls = 0;
  Window_OnDeviceChange();
  kwtest::Fakes().Gamepad_OnDeviceChange = [] { ++calls; };
  Window_OnDeviceChange();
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

// --- the message pump: host events to the handlers and on into the input state -------------

namespace {
class MessagePump : public WindowProc {
 protected:
  static HostEvent Make(HostEventKind kind) {
    HostEvent e;
    e.kind = kind;
    return e;
  }
  static bool Pump(const HostEvent& e) {
    Host_PushEvent(e);
    return Window_ProcessEvents();
  }
  static bool Key(HostEventKind kind, int key, int modifiers = 0, bool extended = false, bool system = false) {
    HostEvent e = Make(kind);
    e.key = key;
    e.modifiers = modifiers;
    e.extended = extended;
    e.system = system;
    return Pump(e);
  }
  static void Char(uint32_t unit) {
    HostEvent e = Make(HOST_EVENT_CHAR);
    e.unit = unit;
    Pump(e);
  }
  static std::u16string Typed() {
    std::u16string s;
    for (int i = 0; g_IO.pending.text[i]; ++i) s += char16_t(g_IO.pending.text[i]);
    return s;
  }
};
}  // namespace

TEST_F(MessagePump, RightCtrlReportsControlThenRightControl) {
  Key(HOST_EVENT_KEY_DOWN, 0x11, HOST_MOD_CTRL, true);
  EXPECT_EQ(g_IO.pending.previousKey, 0x11);
  EXPECT_EQ(g_IO.pending.lastKey, 0xA3);
  EXPECT_TRUE(g_IO.pending.keyDown[0x11]);
  EXPECT_TRUE(g_IO.pending.keyDown[0xA3]);
  Key(HOST_EVENT_KEY_UP, 0x11, 0, true);
  EXPECT_TRUE(g_IO.pending.keyReleased[0xA3]);
  Key(HOST_EVENT_KEY_DOWN, 0x12, HOST_MOD_ALT, false, true);
  EXPECT_EQ(g_IO.pending.previousKey, 0x12);
  EXPECT_EQ(g_IO.pending.lastKey, 0xA4);
}

TEST_F(MessagePump, AltF4ClosesThroughTheClosePath) {
  testing::internal::CaptureStdout();
  const bool quit = Key(HOST_EVENT_KEY_DOWN, 115, HOST_MOD_ALT, false, true);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "###game_end###254\n");
  // The quit was posted while the pump ran; it may be taken then or next time.
  EXPECT_TRUE(quit || Window_ProcessEvents());
  EXPECT_FALSE(g_IO.pending.keyDown[0x73]);
  // F4 that is no system key is a key like any other.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(Key(HOST_EVENT_KEY_DOWN, 115));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(g_IO.pending.keyDown[0x73]);
}

TEST_F(MessagePump, CloseLogsAndQuitsAndQuitIsReported) {
  testing::internal::CaptureStdout();
  const bool quit = Pump(Make(HOST_EVENT_CLOSE));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "###game_end###254\n");
  EXPECT_TRUE(quit || Window_ProcessEvents());
  EXPECT_TRUE(Pump(Make(HOST_EVENT_QUIT)));
  EXPECT_FALSE(Window_ProcessEvents());
}

TEST_F(MessagePump, CharactersAreTyped) {
  for (uint32_t u : {uint32_t('e'), 0xE9u, 0xD83Du, 0xDE00u}) Char(u);
  EXPECT_EQ(Typed(), u"e\u00E9\U0001F600");
  EXPECT_EQ(g_IO.pending.lastChar, 0xDE00);
  Char(8);
  Char(8);
  EXPECT_EQ(Typed(), u"e\u00E9");
}

TEST_F(MessagePump, MouseButtonsMotionAndWheel) {
  HostEvent e = Make(HOST_EVENT_MOUSE_MOVE);
  e.x = -20;
  e.y = 15;
  Pump(e);
  EXPECT_EQ(g_IO.pending.mouseX, -20);
  EXPECT_EQ(g_IO.pending.mouseY, 15);
  for (int button = 1; button <= 5; ++button) {
    e = Make(HOST_EVENT_MOUSE_DOWN);
    e.button = button;
    Pump(e);
    EXPECT_EQ(g_IO.pending.lastButton, button);
    e.kind = HOST_EVENT_MOUSE_UP;
    Pump(e);
    EXPECT_TRUE(g_IO.pending.buttonReleased[button - 1]);
  }
  EXPECT_EQ(g_Window.mouseCaptureCount, 0);

  e = Make(HOST_EVENT_MOUSE_WHEEL);
  e.delta = -120;
  Pump(e);
  EXPECT_TRUE(g_IO.pending.wheelDown);
  EXPECT_FALSE(g_IO.pending.wheelUp);
  e.delta = 6;
  Pump(e);
  EXPECT_TRUE(g_IO.pending.wheelUp);
}

TEST_F(MessagePump, FocusLossRequestsAPauseAndClearsKeys) {
  Key(HOST_EVENT_KEY_DOWN, 'A');
  HostEvent e = Make(HOST_EVENT_FOCUS);
  e.active = true;
  Pump(e);
  EXPECT_TRUE(g_Window.hasFocus);
  EXPECT_FALSE(Window_TakePauseRequest());
  e.active = false;
  Pump(e);
  EXPECT_FALSE(g_Window.hasFocus);
  EXPECT_TRUE(Window_TakePauseRequest());
  EXPECT_FALSE(g_IO.pending.keyDown['A']);
  EXPECT_FALSE(Window_IsKeyHeld('A'));
}

TEST_F(MessagePump, SizeStatesAndDeviceChange) {
  HostEvent e = Make(HOST_EVENT_SIZE);
  e.width = 900;
  e.height = 500;
  e.state = HOST_WINDOW_MINIMIZED;
  Pump(e);
  EXPECT_EQ(g_Window.newClientWidth, -1);
  e.state = HOST_WINDOW_MAXIMIZED;
  Pump(e);
  EXPECT_EQ(g_Window.newClientWidth, 900);
  EXPECT_EQ(g_Window.newClientHeight, 500);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);

  static int changes;
  changes = 0;
  kwtest::Fakes().Gamepad_OnDeviceChange = [] { ++changes; };
  Pump(Make(HOST_EVENT_DEVICE_CHANGE));
  Pump(Make(HOST_EVENT_DEVICE_CHANGE));
  EXPECT_EQ(changes, 2);
}

TEST_F(MessagePump, ContactsFeedThePointerTable) {
  HostEvent e = Make(HOST_EVENT_POINTER_DOWN);
  e.id = 77;
  e.x = 3;
  e.y = 4;
  Pump(e);
  EXPECT_EQ(g_TouchPointers[0].state, TOUCH_POINTER_DOWN);
  EXPECT_EQ(g_TouchPointers[0].id, 77);
  EXPECT_EQ(g_IO.pending.pointerFlags[0], 1);
  e.kind = HOST_EVENT_POINTER_MOVE;
  Pump(e);
  EXPECT_EQ(g_TouchPointers[0].state, TOUCH_POINTER_MOVED);
  e.kind = HOST_EVENT_POINTER_UP;
  Pump(e);
  EXPECT_EQ(g_TouchPointers[0].state, 0);
  EXPECT_EQ(g_IO.pending.pointerFlags[0], 0);
}

// --- the game window: a real one with a GL context on the run's video driver -----------------

namespace {
class GameWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Window = GameWindow{};
    g_WindowSettings = WindowSettings{};
  }
  void TearDown() override {
    Window_Destroy();
    Host_VideoQuit();
    g_WindowSettings = WindowSettings{};
  }
};
}  // namespace

TEST_F(GameWindowTest, CreatesTheWindowWithTheDefaultCaption) {
  ASSERT_TRUE(Window_Create(320, 240));
  ASSERT_TRUE(Host_HasWindow());
  ASSERT_TRUE(Host_HasGLContext());
  EXPECT_EQ(g_Window.width, 320);
  EXPECT_EQ(g_Window.height, 240);
  EXPECT_STREQ(Host_GetWindowTitle(), "Made with Kettleworks");
  int w = 0, h = 0;
  Host_GetWindowClientSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 240);

  EXPECT_GE(Display_GetFrequency(), 0);
  Window_BringToFront();
  Window_SetCaptionText("Bullet Kettle", false);
  EXPECT_STREQ(Host_GetWindowTitle(), "Bullet Kettle");

  Window_Destroy();
  EXPECT_FALSE(Host_HasWindow());
  EXPECT_TRUE(Window_ProcessEvents());  // the destroyed window posts quit
}

TEST_F(GameWindowTest, FitsTheScreenAndTakesTheHeaderCaptionAndStyle) {
  ASSERT_TRUE(Host_VideoInit());
  int sw = 0, sh = 0;
  ASSERT_TRUE(Host_GetDisplaySize(&sw, &sh));
  g_WindowSettings.infoFlags = WINDOW_INFO_KEEP_ASPECT | WINDOW_INFO_BORDERLESS | WINDOW_INFO_SHOW_CURSOR;
  g_WindowSettings.caption = "Kettle Caption";
  ASSERT_TRUE(Window_Create(sw * 2, sw));  // twice as wide as the screen, aspect 2:1
  EXPECT_EQ(g_Window.width, sw);
  EXPECT_EQ(g_Window.height, sw / 2 < sh ? sw / 2 : sh);
  EXPECT_TRUE(g_Window.borderless);
  EXPECT_EQ(g_Window.cursorKind, 0);
  EXPECT_STREQ(Host_GetWindowTitle(), "Kettle Caption");
}

TEST_F(GameWindowTest, FullScreenKeepsTheWindowedSizeAndHidesTheCursorWhenTheOptionIsOff) {
  g_WindowSettings.infoFlags = WINDOW_INFO_FULLSCREEN | WINDOW_INFO_SHOW_CURSOR;
  g_WindowSettings.showCursorOption = false;
  ASSERT_TRUE(Window_Create(640, 360));
  EXPECT_TRUE(g_Window.fullscreen);
  EXPECT_EQ(g_Window.windowedWidth, 640);
  EXPECT_EQ(g_Window.windowedHeight, 360);
  EXPECT_EQ(g_Window.cursorKind, -1);
  Window_OnSize(WINDOW_SIZE_RESTORED, 1024, 768);  // full screen ignores size reports
  EXPECT_EQ(g_Window.displayResetCountdown, 0);
}

TEST_F(GameWindowTest, SplashNeedsSplashPngInTheProgramFolder) {
  const std::string path = std::string(Host_ProgramFolder()) + "splash.png";
  ASSERT_FALSE(std::string(Host_ProgramFolder()).empty());
  std::remove(path.c_str());
  EXPECT_FALSE(Splash_ShouldShow());
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(Splash_ShouldShow());
  std::remove(path.c_str());
  EXPECT_FALSE(Splash_ShouldShow());
}

namespace {
// A PNG image of the given size, opaque white.
void WriteSplash(const std::string& path, uint32_t width, uint32_t height) {
  std::vector<uint8_t> texels(size_t(width) * height * 4, 0xFF);
  int size = 0;
  uint8_t* png = TextureImage_EncodePNG(texels.data(), int(width), int(height), &size);
  ASSERT_NE(png, nullptr);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(png, 1, size_t(size), f);
  std::fclose(f);
  MemFree(png);
}

int TexturesInUse() {
  int n = 0;
  for (int id = 0; id < GR_Texture_Count(); ++id) n += GR_Texture_Find(id) != nullptr;
  return n;
}
}  // namespace

TEST(Splash, TheImageIsFittedToTheWindowKeepingItsAspect) {
  const std::string path = std::string(Host_ProgramFolder()) + "splash.png";
  WriteSplash(path, 200, 100);
  FrameClock clock;
  clock.Install();
  kwtest::RecordingDisplay display(400, 100);
  const int before = TexturesInUse();
  Splash_Draw(0);
  EXPECT_EQ(TexturesInUse(), before + 1);
  auto draws = display.gpu.Draws();
  ASSERT_EQ(draws.size(), 1u);
  const kwtest::GpuCall& d = *draws[0];
  EXPECT_EQ(d.topology, GPU_TOPOLOGY_TRIANGLES);
  ASSERT_EQ(d.count, 6u);
  ASSERT_EQ(d.stride, 24u);
  // A 2:1 image in a 4:1 window spans x from a quarter to three quarters; the
  // projection puts the window's centre at the origin.
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (int i = 0; i < 6; ++i) {
    float v[6];
    std::memcpy(v, kwtest::RecordingGpu::Vertex(d, i), sizeof v);
    minX = std::min(minX, v[3]);
    maxX = std::max(maxX, v[3]);
    minY = std::min(minY, v[4]);
    maxY = std::max(maxY, v[4]);
    uint32_t colour;
    std::memcpy(&colour, &v[2], 4);
    EXPECT_EQ(colour, 0xFFFFFFFFu);
    EXPECT_EQ(v[0], v[3] < 0 ? 0.0f : 1.0f);  // u runs left to right
    EXPECT_EQ(v[1], v[4] < 0 ? 0.0f : 1.0f);  // v top to bottom
  }
  EXPECT_EQ(minX, -100);
  EXPECT_EQ(maxX, 100);
  EXPECT_EQ(minY, -50);
  EXPECT_EQ(maxY, 50);
  float projection[16];
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  EXPECT_FLOAT_EQ(projection[0], 2.0f / 400);
  EXPECT_FLOAT_EQ(projection[5], -2.0f / 100);
  EXPECT_EQ(clock.SleptMicros(), 0);

  // Later frames wait half a second first; a window without area shows nothing.
  Splash_Draw(1);
  EXPECT_EQ(clock.SleptMicros(), 500000);
  EXPECT_EQ(display.gpu.Draws().size(), 2u);
  g_Display.windowHeight = 0;
  Splash_Draw(2);
  EXPECT_EQ(display.gpu.Draws().size(), 2u);
  Splash_Draw(-1);
  EXPECT_EQ(TexturesInUse(), before);  // the splash's texture is freed
  std::remove(path.c_str());

  // Without the file, or with one that is no PNG image, nothing is drawn.
  g_Display.windowHeight = 100;
  Splash_Draw(0);
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("not an image at all, but long enough", f);
  std::fclose(f);
  Splash_Draw(-1);
  Splash_Draw(0);
  EXPECT_EQ(display.gpu.Draws().size(), 2u);
  Splash_Draw(-1);
  std::remove(path.c_str());
  kwtest::Fakes() = kwtest::SubsystemFakes{};
}
