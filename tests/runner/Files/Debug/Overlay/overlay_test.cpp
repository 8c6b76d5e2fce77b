// The debug overlay: the frame's markers and fps_real without a device, and on the real
// GL device of an offscreen window, read back: the overlay draws over the frame only
// while the debug flags word asks for it, its windows follow the word's bits, and the
// audio sync-group text lands in the frame when its bit is set.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/IO.h"
#include "Files/Run/Options.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sound/Audio_Ogg.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "fixtures/FrameClock.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/RunnerTest.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {

class OverlayTest : public kwtest::RunnerTest {
 protected:
  OverlayTest() { clock.Install(); }
  FrameClock clock{16667, 0};
};

TEST_F(OverlayTest, MarkersPastTheArrayAreDroppedAndTheirClosesLeaveOuterMarkersOpen) {
  DebugOverlay_NewFrame();  // "Total" is the first of the frame
  ASSERT_EQ(DebugOverlay_MarkerCount(), 1);
  EXPECT_STREQ(DebugOverlay_Markers()[0].name, "Total");
  EXPECT_EQ(DebugOverlay_Markers()[0].colour, 0xFF000080u);
  static std::vector<std::string> names(1029);
  Profiler_BeginMarker(0xFF112233u, "outer");
  for (int i = 1; i < 1029; ++i) {
    names[i] = "m" + std::to_string(i);
    Profiler_BeginMarker(0xFF00FF00u, names[i].c_str());
    Profiler_EndMarker();
  }
  // 1030 opened in the frame: the last six were dropped.
  ASSERT_EQ(DebugOverlay_MarkerCount(), PROFILER_MARKER_MAX);
  EXPECT_STREQ(DebugOverlay_Markers()[1023].name, names[1022].c_str());
  clock.Advance(500);
  Profiler_EndMarker();  // closes "outer", not "Total"
  clock.Advance(500);
  DebugOverlay_Render();
  const ProfilerMarker* m = DebugOverlay_Markers();
  EXPECT_EQ(m[1].end - m[1].start, 500) << "outer";
  EXPECT_EQ(m[0].end - m[0].start, 1000) << "Total";
  // Closing with nothing open does nothing; a marker outside a frame starts one.
  Profiler_EndMarker();
  Profiler_BeginMarker(1, "late");
  EXPECT_EQ(DebugOverlay_MarkerCount(), 2);
  DebugOverlay_Render();
}

TEST_F(OverlayTest, FpsRealFollowsEveryFrameWhetherOrNotTheOverlayShows) {
  struct Case {
    uint32_t flags;
    int64_t micros;
    float fps;
  };
  for (const Case& c : {Case{0, 20000, 50.0f}, Case{0x40000002u, 40000, 25.0f}, Case{0, 1000000, 1.0f}}) {
    g_Options.debugFlags = c.flags;
    DebugOverlay_NewFrame();
    clock.Advance(c.micros);
    DebugOverlay_Render();
    EXPECT_FLOAT_EQ(g_GlobalVars.fpsReal, c.fps) << c.micros;
  }
}

TEST_F(OverlayTest, KeysTheGuiHasNoUseForMapToNone) {
  struct Case {
    int vk;
    bool mapped;
  };
  const Case cases[] = {
      {0x08, true},  {0x09, true},  {0x0D, true},  {0x13, true},  {0x1B, true},  {0x20, true},  {0x28, true},
      {0x2C, true},  {0x2E, true},  {'0', true},   {'Z', true},   {0x5B, true},  {0x5C, true},  {0x60, true},
      {0x6B, true},  {0x6F, true},  {0x70, true},  {0x7B, true},  {0xA0, true},  {0xA5, true},  {0xBA, true},
      {0xC0, true},  {0xDB, true},  {0xDE, true},  {0x00, false}, {0x01, false}, {0x10, false}, {0x14, false},
      {0x29, false}, {0x2F, false}, {0x5D, false}, {0x6C, false}, {0x7C, false}, {0xA6, false}, {0xC1, false},
      {0xDF, false}, {0xFF, false}, {-1, false},   {256, false},
  };
  for (const Case& c : cases) {
    const int k = DebugOverlay_MapKey(c.vk);
    EXPECT_EQ(k >= 0, c.mapped) << std::hex << c.vk;
    if (k >= 0) EXPECT_LT(k, 512) << "a slot of the GUI's key array";
  }
}

TEST_F(OverlayTest, TheLogTakesConsoleLinesAndKeepsOnlyItsNewestWholeLines) {
  DebugOverlay_Init();
  Console_DebugPrintf("hello %d\n", 7);
  std::string log(64, '\0');
  DebugOverlay_CopyLog(log.data(), log.size());
  EXPECT_EQ(std::string(log.c_str()), "hello 7\n");

  const std::string line(999, 'x');
  for (int i = 0; i < 400; ++i) DebugOverlay_AppendLog((line + std::to_string(i % 10) + "\n").c_str());
  std::string all(DEBUG_LOG_LIMIT + 1, '\0');
  const size_t n = DebugOverlay_CopyLog(all.data(), all.size());
  ASSERT_LE(n, DEBUG_LOG_LIMIT);
  all.resize(n);
  EXPECT_EQ(all.substr(0, 999), line) << "starts at a whole line";
  EXPECT_EQ(all.substr(all.size() - 2), "9\n") << "the newest line is kept";
  // One line longer than the whole log keeps its tail.
  const std::string huge(DEBUG_LOG_LIMIT + 10, 'y');
  DebugOverlay_AppendLog((huge + "z").c_str());
  EXPECT_EQ(DebugOverlay_CopyLog(nullptr, 0), DEBUG_LOG_LIMIT);
}

TEST_F(OverlayTest, TabsInDebugTextMoveToTheNextMultipleOf64) {
  struct Case {
    float x;
    const char* text;
    int moved;
  };
  for (const Case& c : {Case{0, "\t", 64}, Case{0, "\t\t", 128}, Case{10, "\t", 54}, Case{64, "\t", 64},
                        Case{70, "\t\t", 122}}) {
    EXPECT_EQ(Debug_DrawText(c.x, 0, 1, 1, 0xFFFFFFFFu, c.text, -1), c.moved) << c.x << " " << c.text;
  }
  EXPECT_EQ(Debug_DrawText(0, 0, 1, 1, 0xFFFFFFFFu, "\t\t\t", 2), 128) << "at most n characters";
}

// --- on the GL device ---------------------------------------------------------------------------------

class OverlayGLTest : public kwtest::GraphicsWorld {
 protected:
  static constexpr int W = 320, H = 240;
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    ASSERT_TRUE(DebugOverlay_IsLive());
  }
  void TearDown() override {
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
  // The mouse of the window layer as the frame's input stage leaves it.
  static void Mouse(int x, int y, bool left) {
    g_IO.current.x[0] = x;
    g_IO.current.y[0] = y;
    g_IO.current.buttonDown[0] = left ? 1 : 0;
  }
  // Moved there, pressed, released: a frame each.
  void Click(int x, int y) {
    Mouse(x, y, false);
    Frame();
    Mouse(x, y, true);
    Frame();
    Mouse(x, y, false);
    Frame();
  }
  // One frame cleared black; the overlay draws at its end. Counts the pixels that are
  // not black in the rectangle (x0, y0)-(x1, y1).
  int Frame(int x0 = 0, int y0 = 0, int x1 = W, int y1 = H) {
    EXPECT_TRUE(Graphics_StartFrame());
    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetView2D(0, 0, W, H, 0);
    GR_Clear(0xFF000000u, 1.0f, 0, 3);
    GR_EndFrame();
    int format = 0;
    uint8_t* rgba = GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
    EXPECT_NE(rgba, nullptr);
    int lit = 0;
    for (int y = y0; rgba && y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = rgba + 4 * (y * W + x);
        if (p[0] | p[1] | p[2]) ++lit;
      }
    MemFree(rgba);
    Graphics_Present(false);
    return lit;
  }
};

TEST_F(OverlayGLTest, TheOverlayDrawsOverTheFrameOnlyWhileTheFlagsWordAsksForIt) {
  g_Options.debugFlags = 0;
  EXPECT_EQ(Frame(), 0) << "off: nothing drawn";
  g_Options.debugFlags = 0x40000002u;  // show_debug_overlay(true)
  const int menu = Frame(0, 0, W, 20);
  EXPECT_GT(menu, W * 10) << "the menu bar covers the top of the frame";
  EXPECT_EQ(Frame(0, 200, W, H), 0) << "the timing window draws nothing in its first frames";
  g_Options.debugFlags = 0;
  EXPECT_EQ(Frame(), 0) << "switched off again: nothing";
}

TEST_F(OverlayGLTest, WindowsFollowTheFlagsWordAndTheTimingWindowWaitsFiveFrames) {
  g_Options.debugFlags = 0x40000002u;
  for (int i = 0; i < 7; ++i) Frame();
  EXPECT_TRUE(DebugOverlay_WindowOpen(0));
  EXPECT_EQ(DebugOverlay_TimingFramesDrawn(), 2) << "five frames skipped of seven";
  EXPECT_GT(Frame(0, 40, W, 200), 0) << "the timing window shows";
  // Its close box clears 0x2 but keeps 0x40000000: the menu bar stays.
  DebugOverlay_SetWindowOpen(0, false);
  EXPECT_EQ(g_Options.debugFlags, 0x40000000u);
  EXPECT_GT(Frame(0, 0, W, 20), W * 10);
  EXPECT_FALSE(DebugOverlay_WindowOpen(0));
  // No flag opens the log; every flag opens the audio window.
  g_Options.debugFlags = 0xFFFFFFFFu;
  Frame();
  EXPECT_FALSE(DebugOverlay_WindowOpen(1));
  EXPECT_TRUE(DebugOverlay_WindowOpen(2));
  EXPECT_TRUE(DebugOverlay_WindowOpen(0));
}

TEST_F(OverlayGLTest, TheSyncGroupTextIsDrawnWhenItsBitIsSet) {
  g_Audio.ogg = new COggAudio;
  g_Options.debugFlags = 0;
  EXPECT_EQ(Frame(), 0);
  g_Options.debugFlags = 0x20;
  EXPECT_GT(Frame(0, 30, 200, 60), 20) << "\"Audio Sync Count 0\" at (10, 40)";
  delete g_Audio.ogg;
  g_Audio.ogg = nullptr;
}

}  // namespace

namespace {


TEST_F(OverlayGLTest, TheLogOpensFromTheDebugMenuWithTheWindowLayersMouse) {
  g_Options.debugFlags = 0x40000000u;
  Mouse(20, 9, false);
  Frame();
  EXPECT_FALSE(DebugOverlay_WindowOpen(1));
  // A click on "Debug" opens the menu below the bar.
  Click(20, 9);
  EXPECT_GT(Frame(0, 22, 60, 60), 100) << "the open menu";
  // Its items are a text line apart: "FPS", then "Log".
  Click(20, 47);
  EXPECT_TRUE(DebugOverlay_WindowOpen(1));
  EXPECT_FALSE(DebugOverlay_WindowOpen(0));
  EXPECT_EQ(g_Options.debugFlags, 0x40000000u) << "no bit follows the log";
  EXPECT_GT(Frame(0, 60, W, H), 1000) << "the log window";
  // The first item sets the timing window's bit.
  Click(20, 9);
  Click(20, 30);
  EXPECT_EQ(g_Options.debugFlags, 0x40000002u);
}

}  // namespace
