// The display on the recording device: start-up and what it logs, the one report of a
// failure, pacing by vertical blanks and its fallback to sleep timing, presenting with
// the display reset, device loss, full-screen switching and the frame brackets.
#include <algorithm>
#include <memory>

#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Run/FrameLoop.h"
#include "Window.h"
#include "fixtures/FrameClock.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
using kwtest::GraphicsWorld;
using kwtest::RecordingDisplay;
using kwtest::RecordingGpu;
typedef std::vector<std::string> Ops;

class DisplayTest : public GraphicsWorld {
 protected:
  RecordingGpu& gpu = RecordingGpu::Get();
  void SetUp() override {
    GraphicsWorld::SetUp();
    savedWindow_ = g_Window;
    g_Window.displayResetCountdown = 0;
    g_Window.newClientWidth = g_Window.newClientHeight = -1;
  }
  void TearDown() override {
    gpu.Uninstall();
    g_Window = savedWindow_;
    GraphicsWorld::TearDown();
  }
  // The display started on the recording device with the log emptied.
  std::unique_ptr<RecordingDisplay> Start(int width = 640, int height = 480, uint32_t flags = 0) {
    auto d = std::make_unique<RecordingDisplay>(width, height, flags);
    Lines().clear();
    return d;
  }

 private:
  GameWindow savedWindow_;
};

TEST_F(DisplayTest, StartUpMakesTheDeviceAndSwapChainAndMarksEveryState) {
  gpu.Install();
  gpu.maxSamples = 8;
  EXPECT_TRUE(GR_DisplayM_Init(640, 480, DISPLAY_FLAG_VSYNC | DISPLAY_FLAG_INTERPOLATE | DISPLAY_FLAG_KEEP_ASPECT));
  Ops expected = {"CreateDevice", "UnbindRenderTargets", "FlushContext", "CreateSwapChain", "BindBackBuffer",
                  "SetViewport", "Clear"};
  // The white texture on every stage, then the built-in shaders: four programs and the
  // layouts of the three built-in formats.
  expected.push_back("CreateTexture");
  expected.push_back("UploadTexture");
  expected.resize(expected.size() + 8, "BindTexture");
  expected.resize(expected.size() + 4, "CreateProgram");
  expected.resize(expected.size() + 3, "CreateInputLayout");
  expected.resize(expected.size() + 8, "MultisampleQualityLevels");
  EXPECT_EQ(gpu.Ops(), expected);
  EXPECT_EQ(gpu.Last("CreateSwapChain")->width, 640);
  const float viewport[6] = {0, 0, 640, 480, 0, 1};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(gpu.Last("SetViewport")->rect[i], viewport[i]);
  EXPECT_EQ(gpu.Last("Clear")->colour[3], 1.0f);  // opaque black
  EXPECT_EQ(Logged("DirectX11: Using hardware device\n"), 1);
  const DisplayState& d = g_Display;
  EXPECT_TRUE(d.deviceReady);
  EXPECT_TRUE(d.vsync);
  EXPECT_TRUE(d.linearFilteringDefault);
  EXPECT_TRUE(d.keepAspectRatio);
  EXPECT_FALSE(d.fullscreenActive);
  EXPECT_EQ(d.windowWidth, 640);
  EXPECT_EQ(d.maxTextureSize, 16384);
  EXPECT_EQ(g_StateManagerM.dirty, 0x7FFFu);
  EXPECT_EQ(d.multisampleSupport, 2u | 4u | 8u);
  // The level only has to share a bit with the support.
  const struct {
    uint8_t level;
    int kept;
  } levels[] = {{6, 6}, {4, 4}, {16, 0}, {1, 0}, {0, 0}};
  for (const auto& l : levels) {
    Display_SetAntialias(l.level);
    EXPECT_EQ(g_Display.antialiasLevel, l.kept) << int(l.level);
  }
}

TEST_F(DisplayTest, ASoftwareDeviceIsLoggedAsTheStandIn) {
  gpu.Install();
  gpu.software = true;
  gpu.maxTextureSize = 8192;
  GR_DisplayM_Init(320, 200, 0);
  EXPECT_EQ(Logged("DirectX11: Using warp device\n"), 1);
  EXPECT_EQ(g_Display.maxTextureSize, 8192);
}

TEST_F(DisplayTest, WithoutADeviceStartUpReportsOnceAndMakesNothingElse) {
  gpu.Install();
  gpu.createResult = GPU_E_FAIL;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(GR_DisplayM_Init(640, 480, 0));
  EXPECT_EQ(Boxes(testing::internal::GetCapturedStderr()), 1);
  EXPECT_EQ(gpu.Ops(), Ops{"CreateDevice"});
  EXPECT_FALSE(Display_HasDevice());
  EXPECT_FALSE(g_Display.deviceReady);
}

TEST_F(DisplayTest, EachFailingPlaceShowsOneBoxAndAfterTheDeviceIsLostNoneAtAll) {
  auto display = Start();
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) GR_CheckHResult(GPU_E_FAIL, "pDevice->Make", "/src/x/Thing.cpp", 12);
  GR_CheckHResult(GPU_OK, "pDevice->Make", "/src/x/Thing.cpp", 40);
  GR_CheckHResult(GPU_STATUS_OCCLUDED, "pDevice->Make", "/src/x/Thing.cpp", 41);
  GR_CheckHResult(GPU_E_OUTOFMEMORY, "pDevice->Other", "Thing.cpp", 13);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Boxes(err), 2);
  EXPECT_NE(err.find("Win32 function failed: HRESULT: 0x80004005\n\nCall: pDevice->Make at line 12 in file Thing.cpp"),
            std::string::npos);
  EXPECT_EQ(Logged("Win32 function failed: HRESULT: 0x80004005\n\nCall: pDevice->Make at line 12 in file "
                   "Thing.cpp\n"),
            2);

  testing::internal::CaptureStderr();
  GR_CheckHResult(GPU_ERROR_DEVICE_REMOVED, "Present", "a.cpp", 1);
  GR_CheckHResult(GPU_ERROR_DEVICE_REMOVED, "Present", "a.cpp", 2);
  GR_CheckHResult(GPU_E_FAIL, "Other", "a.cpp", 3);
  err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Boxes(err), 1);
  EXPECT_NE(err.find("Call: Present at line 1 in file a.cpp\nDevice lost - reason: 0x887a0006\n"), std::string::npos);
}

TEST_F(DisplayTest, ALossWhoseReasonIsTheLossItselfOnlyGoesToTheConsole) {
  auto display = Start();
  gpu.removedReason = GPU_ERROR_DEVICE_REMOVED;
  testing::internal::CaptureStderr();
  GR_CheckHResult(GPU_ERROR_DEVICE_REMOVED, "Present", "a.cpp", 1);
  EXPECT_EQ(Boxes(testing::internal::GetCapturedStderr()), 0);
  EXPECT_EQ(Logged("Win32 function failed: HRESULT: 0x887a0005\n\nCall: Present at line 1 in file a.cpp\nDevice "
                   "lost - reason: 0x887a0005\n"),
            1);
}

TEST_F(DisplayTest, SwapIntervalZeroNeverSleepsAndPresentsWithoutWaiting) {
  FrameClock clock(16667, 1000000);
  clock.Install();
  auto display = Start();
  g_FrameLoop.targetRate = 60;
  g_FrameLoop.swapInterval = 0;
  g_Display.vsync = false;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(GR_D3D_WaitForVBlank());
    GR_D3D_Present();
  }
  EXPECT_EQ(clock.SleepCalls(), 0);
  EXPECT_EQ(gpu.Count("WaitForVBlank"), 0u);
  EXPECT_EQ(gpu.Count("Present"), 3u);
  EXPECT_EQ(gpu.Last("Present")->interval, 0);
  // Sleep timing presents by vertical sync alone.
  Display_SetTimingMethod(0);
  g_Display.vsync = true;
  GR_D3D_Present();
  EXPECT_EQ(gpu.Last("Present")->interval, 1);
  EXPECT_EQ(clock.SleepCalls(), 0);
}

TEST_F(DisplayTest, TheFrameThatAppliesADisplayResetIsNotPresented) {
  auto display = Start();
  g_FrameLoop.swapInterval = 1;
  g_Window.displayResetCountdown = 1;
  EXPECT_FALSE(GR_D3D_WaitForVBlank());
  GR_D3D_Present();
  EXPECT_EQ(gpu.Count("Present"), 0u);
  EXPECT_EQ(gpu.Count("WaitForVBlank"), 0u);
  g_Window.displayResetCountdown = 0;
  g_FrameLoop.swapInterval = 0;
  GR_D3D_Present();
  EXPECT_EQ(gpu.Count("Present"), 1u);
}

TEST_F(DisplayTest, PacingSleepsToJustBeforeTheDeadlineThenWaitsForTheVerticalBlank) {
  FrameClock clock(16667, 1000000);
  clock.Install();
  auto display = Start();
  gpu.vblankSupported = true;
  gpu.vblankWaitMicros = 1000;
  g_FrameLoop.targetRate = 60;
  g_FrameLoop.swapInterval = 1;
  EXPECT_FALSE(GR_D3D_WaitForVBlank());  // the first pass has spent nothing yet
  // 16666 - 1500 slept, then the wait itself.
  EXPECT_EQ(clock.SleptMicros(), 15166 + 1000);
  EXPECT_EQ(gpu.Count("WaitForVBlank"), 1u);
  // A frame already late does not wait at all.
  clock.Advance(40000);
  EXPECT_TRUE(GR_D3D_WaitForVBlank());
  EXPECT_EQ(gpu.Count("WaitForVBlank"), 1u);
}

TEST_F(DisplayTest, WithoutAnOutputToWaitOnPacingFallsBackToSleepingUntilTheMonitorChanges) {
  FrameClock clock(16667, 1000000);
  clock.Install();
  auto display = Start();
  g_FrameLoop.swapInterval = 1;
  g_Display.vsync = true;
  GR_D3D_Present();
  EXPECT_EQ(Logged("Vsync timing not supported in this output configuration - reverting to sleep-based timing\n"), 1);
  EXPECT_TRUE(g_Display.sleepTimingFallback);
  EXPECT_FALSE(Display_VBlankPacingAvailable());
  gpu.Clear();
  GR_D3D_Present();
  EXPECT_EQ(gpu.Count("WaitForVBlank"), 0u);  // no wait was tried
  EXPECT_EQ(gpu.Ops().back(), "Present");
  EXPECT_EQ(gpu.Last("Present")->interval, 1);
  g_Display.monitorSeen = 7;  // the window was on another monitor
  GR_D3D_Present();
  EXPECT_FALSE(g_Display.sleepTimingFallback);
}

// Paces frames until the device has waited for that many more vertical blanks (a frame
// that is late waits for none).
void WaitForBlanks(RecordingGpu& gpu, size_t waits) {
  const size_t target = gpu.Count("WaitForVBlank") + waits;
  for (int guard = 0; guard < 1000 && gpu.Count("WaitForVBlank") < target; ++guard) GR_D3D_WaitForVBlank();
}

TEST_F(DisplayTest, TenLongWaitsAmongTheLastSixtyRevertToSleepTiming) {
  FrameClock clock(16667, 1000000);
  clock.Install();
  auto display = Start();
  gpu.vblankSupported = true;
  gpu.vblankWaitMicros = 20000;  // over 1.1 refresh periods of 60 Hz
  g_FrameLoop.swapInterval = 1;
  WaitForBlanks(gpu, 9);
  EXPECT_EQ(g_Display.longWaits, 9);
  EXPECT_FALSE(g_Display.sleepTimingFallback);
  WaitForBlanks(gpu, 1);
  EXPECT_EQ(Logged("Vsync wait times out of bounds - reverting to sleep based timing\n"), 1);
  EXPECT_TRUE(g_Display.sleepTimingFallback);
  EXPECT_EQ(g_Display.longWaits, 0);
}

TEST_F(DisplayTest, TheWaitRingForgetsItsOldestLongWaits) {
  FrameClock clock(16667, 1000000);
  clock.Install();
  auto display = Start();
  gpu.vblankSupported = true;
  g_FrameLoop.swapInterval = 1;
  gpu.vblankWaitMicros = 20000;
  WaitForBlanks(gpu, 9);
  gpu.vblankWaitMicros = 100;
  WaitForBlanks(gpu, 50);
  EXPECT_EQ(g_Display.longWaits, 9);
  WaitForBlanks(gpu, 10);
  EXPECT_EQ(g_Display.longWaits, 0);  // the ring keeps 59 waits: the long ones have left it
  EXPECT_FALSE(g_Display.sleepTimingFallback);
}

TEST_F(DisplayTest, ALostDeviceIsRebuiltAtOnce) {
  auto display = Start();
  g_StateManagerM.dirty = 0;
  gpu.presentResult = GPU_ERROR_DEVICE_REMOVED;
  GR_D3D_Present();
  gpu.presentResult = GPU_OK;
  const Ops expected = {"Present",         "ReleaseSwapChain", "UnbindRenderTargets", "FlushContext",
                        "ReleaseStateObjects", "ReleaseDevice", "CreateDevice",       "UnbindRenderTargets",
                        "FlushContext",    "CreateSwapChain",  "BindBackBuffer",      "SetViewport",
                        "Clear"};
  // The display's own calls from the present on; textures, buffers and programs come and
  // go between them.
  const Ops all = gpu.Ops();
  Ops displayOps;
  bool presented = false;
  for (const std::string& op : all) {
    presented = presented || op == "Present";
    if (presented && std::find(expected.begin(), expected.end(), op) != expected.end()) displayOps.push_back(op);
  }
  EXPECT_EQ(displayOps, expected);
  // Everything of the old device was let go of; only the new built-in shaders live.
  EXPECT_EQ(gpu.LiveObjects(), 8u);  // and the white texture
  EXPECT_EQ(gpu.Last("CreateSwapChain")->width, 640);
  EXPECT_TRUE(g_Display.deviceReady);
  EXPECT_EQ(g_StateManagerM.dirty, 0x7FFFu);
}

TEST_F(DisplayTest, AnInvalidPresentRebuildsTheSwapChainWhileTheGameIsActive) {
  FrameClock clock(16667, 1000000);
  clock.Install();
  auto display = Start();
  gpu.presentResult = GPU_ERROR_INVALID_CALL;
  g_Window.hasFocus = false;
  GR_D3D_Present();
  EXPECT_EQ(gpu.Count("CreateSwapChain"), 0u);
  g_Window.hasFocus = true;
  GR_D3D_Present();
  EXPECT_EQ(gpu.Count("CreateSwapChain"), 2u);  // buffers resized around the full-screen state
  EXPECT_EQ(Logged("Resizing swap chain...\n"), 1);
  EXPECT_EQ(clock.SleptMicros(), 1000000);
}

TEST_F(DisplayTest, StartingInFullScreenKeepsTheWindowedSizeThatLeavingItRestores) {
  auto display = Start(640, 480, DISPLAY_FLAG_FULLSCREEN);
  EXPECT_TRUE(g_Display.fullscreenRequested);
  EXPECT_EQ(g_Display.requestedWindowedWidth, 640);
  EXPECT_EQ(g_Display.requestedWindowedHeight, 480);
  Window_RequestFullscreen(false);
  EXPECT_EQ(g_Window.displayResetCountdown, WINDOW_DISPLAY_RESET_FRAMES);
  gpu.Clear();
  Window_SetFullscreen();
  EXPECT_EQ(g_Display.backBufferWidth, 640);
  EXPECT_EQ(g_Display.backBufferHeight, 480);
  EXPECT_EQ(Window_GetWindowedWidth(), 640);
  EXPECT_EQ(g_Display.requestedWindowedWidth, -1);
  EXPECT_FALSE(g_Display.fullscreenActive);
  EXPECT_EQ(gpu.Last("CreateSwapChain")->width, 640);
  EXPECT_EQ(g_Window.newClientWidth, -1);
  // Going full screen again keeps the size to come back to.
  Window_RequestFullscreen(true);
  EXPECT_EQ(g_Display.requestedWindowedWidth, 640);
}

TEST_F(DisplayTest, AResetAppliesAPendingWindowedSizeAndIgnoresAMinimisedOne) {
  auto display = Start(640, 480);
  g_Window.newClientWidth = 800;
  g_Window.newClientHeight = 600;
  Window_SetFullscreen();
  EXPECT_EQ(g_Display.backBufferWidth, 800);
  EXPECT_EQ(g_Display.windowWidth, 800);
  EXPECT_EQ(g_Display.savedWindowedHeight, 600);
  EXPECT_EQ(gpu.Last("CreateSwapChain")->height, 600);
  EXPECT_EQ(g_Window.newClientWidth, -1);
  // A window reported without area has no size to apply.
  g_Window.newClientWidth = 0;
  g_Window.newClientHeight = 0;
  Window_SetFullscreen();
  EXPECT_EQ(g_Display.backBufferWidth, 800);
  EXPECT_EQ(g_Display.backBufferHeight, 600);
}

TEST_F(DisplayTest, FramesOpenOnceAndCloseWithTheLastFlush) {
  auto display = Start();
  g_RenderStateManager.SetRenderState(RS_CULLMODE, 2);
  GR_BeginFrame();
  EXPECT_TRUE(g_Display.frameOpen);
  GR_BeginFrame();
  GR_EndFrame();
  EXPECT_FALSE(g_Display.frameOpen);
  EXPECT_FALSE(g_RenderStateManager.AnyDirty());  // the end of the frame flushed
  EXPECT_EQ(g_RenderStateBlock.cullMode, 2);
  GR_EndFrame();  // no frame open: nothing
}

}  // namespace
