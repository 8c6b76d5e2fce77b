#include "Files/Graphics_API/DisplayM.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Debug/DebugOverlay.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/FrameLoop.h"
#include "Platform/JobManager.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"
#include "Window.h"
#include "host/HostWindow.h"

DisplayState g_Display;

namespace {
uint64_t PlaceKey(const char* call, const char* file, int line) {
  // FNV-1a over the call text and the file name, then the line.
  uint64_t h = 1469598103934665603ull;
  for (const char* p = call; p && *p; ++p) h = (h ^ uint8_t(*p)) * 1099511628211ull;
  for (const char* p = file; p && *p; ++p) h = (h ^ uint8_t(*p)) * 1099511628211ull;
  return (h ^ uint64_t(uint32_t(line))) * 1099511628211ull;
}

bool FirstReportAt(const char* call, const char* file, int line) {
  DisplayState& d = g_Display;
  const uint64_t key = PlaceKey(call, file, line);
  for (int i = 0; i < d.reportedCount; ++i)
    if (d.reportedPlaces[i] == key) return false;
  constexpr int kMax = int(sizeof d.reportedPlaces / sizeof d.reportedPlaces[0]);
  if (d.reportedCount == kMax) return false;
  d.reportedPlaces[d.reportedCount++] = key;
  return true;
}

const char* BaseName(const char* file) {
  if (!file) return "";
  const char* base = file;
  for (const char* p = file; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

#define CHECK_RESULT(result, call) GR_CheckHResult((result), (call), __FILE__, __LINE__)

void ClearRing() {
  DisplayState& d = g_Display;
  d.ringWrite = d.ringRead = d.longWaits = 0;
}

void BlackBackBuffer() {
  static const float kBlack[4] = {0, 0, 0, 1};
  Gpu().Clear(GPU_CLEAR_COLOUR, kBlack, 1.0f, 0);
}

// Idle time before a vertical-blank wait goes to queued background work first.
void SpendWait(int64_t micros) {
  if (micros <= 0) return;
  if (g_pJobManager) micros = g_pJobManager->RunMainThreadJobs(micros);
  if (micros > 0) micros = ObjectPool_TrimWithinBudget(micros);
  if (micros > 0) Timing_Sleep(micros, false);
}

void SetFullscreenActive(bool active) {
  g_Display.fullscreenActive = active;
  g_Window.fullscreen = active;
}

// The window's client area placed so that the whole window, frame included, is centred
// on the monitor it is on.
void CentreWindowOnMonitor(int width, int height) {
  int mx = 0, my = 0, mw = 0, mh = 0;
  if (!Host_GetDisplayBounds(Host_GetWindowDisplay(), &mx, &my, &mw, &mh)) Host_GetDisplaySize(&mw, &mh);
  int top = 0, left = 0, bottom = 0, right = 0;
  Host_GetWindowBorders(&top, &left, &bottom, &right);
  const int left0 = (mw - width) / 2;
  const int top0 = (mh - height) / 2;
  Host_SetWindowClientSize(width, height);
  Host_SetWindowPosition(mx + left0 + left, my + top0 + top);
}

void FillMultisampleSupport() {
  DisplayState& d = g_Display;
  d.multisampleSupport = 0;
  static const int kCounts[] = {2, 4, 8, 16};
  for (int n : kCounts) {
    uint32_t levels = 0;
    CHECK_RESULT(Gpu().MultisampleQualityLevels(GPU_FORMAT_RGBA8, n, &levels),
                 "GR_D3D_Device->CheckMultisampleQualityLevels");
    if (levels) d.multisampleSupport |= uint32_t(n);
  }
  for (int n : kCounts) {
    uint32_t levels = 0;
    CHECK_RESULT(Gpu().MultisampleQualityLevels(GPU_FORMAT_DEPTH24_STENCIL8, n, &levels),
                 "GR_D3D_Device->CheckMultisampleQualityLevels");
    if (!levels) d.multisampleSupport &= ~uint32_t(n);
  }
}
}  // namespace

void GR_CheckHResult(int32_t result, const char* call, const char* file, int line) {
  DisplayState& d = g_Display;
  if (!Gpu_Failed(result) || d.deviceRemovedReported) return;
  char text[1024];
  std::snprintf(text, sizeof text, "Win32 function failed: HRESULT: 0x%x\n\nCall: %s at line %d in file %s",
                uint32_t(result), call ? call : "", line, BaseName(file));
  if (result == GPU_ERROR_DEVICE_REMOVED) {
    d.deviceRemovedReported = true;
    const int32_t reason = Gpu().RemovedReason();
    const size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, "\nDevice lost - reason: 0x%x\n", uint32_t(reason));
    if (reason == GPU_ERROR_DEVICE_REMOVED) {
      Console_DebugPrintf("%s", text);
      return;
    }
  }
  if (!FirstReportAt(call, file, line)) {
    Console_DebugPrintf("%s\n", text);
    return;
  }
  ShowMessage(text);
}

void DirectX11_CreateDevice() {
  DisplayState& d = g_Display;
  d.deviceRemovedReported = false;
  GpuDeviceInfo info;
  const int32_t result = Gpu().CreateDevice(&info);
  CHECK_RESULT(result, "");
  if (Gpu_Failed(result)) {
    d.hasDevice = false;
    return;
  }
  d.hasDevice = true;
  d.deviceInfo = info;
  Console_DebugPrintf(info.software ? "DirectX11: Using warp device\n" : "DirectX11: Using hardware device\n");
}

void GR_D3D_CreateSwapChain(int width, int height, uint32_t flags) {
  DisplayState& d = g_Display;
  d.creationFlags = flags;
  d.swapChainWidth = d.backBufferWidth = width;
  d.swapChainHeight = d.backBufferHeight = height;
  if (!d.hasDevice) return;
  if (d.hasSwapChain) {
    Console_DebugPrintf("Resizing swap chain...\n");
    d.resizing = true;
    Gpu().UnbindRenderTargets();
    int32_t result = Gpu().CreateSwapChain(width, height);
    if (d.fullscreenRequested) {
      if (!Host_SetWindowFullscreen(true)) {
        Console_DebugPrintf("Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
        SetFullscreenActive(false);
      } else {
        SetFullscreenActive(true);
      }
    } else {
      Host_SetWindowFullscreen(false);
      SetFullscreenActive(false);
    }
    if (!Gpu_Failed(result)) result = Gpu().CreateSwapChain(width, height);
    d.resizing = false;
    if (result == GPU_ERROR_DEVICE_REMOVED) {
      GR_D3D_DeviceLost();
      return;
    }
    CHECK_RESULT(result, "");
  } else {
    Gpu().UnbindRenderTargets();
    Gpu().FlushContext();
    int x = 0, y = 0, w = 0, h = 0;
    if (Host_GetDisplayBounds(0, &x, &y, &w, &h)) {
      d.displayWidth = x + w;
      d.displayHeight = y + h;
    }
    const int32_t result = Gpu().CreateSwapChain(width, height);
    CHECK_RESULT(result, "pDXGIFactory->CreateSwapChain");
    if (Gpu_Failed(result)) return;
    d.hasSwapChain = true;
    if (d.fullscreenRequested) {
      if (!Host_SetWindowFullscreen(true)) {
        Console_DebugPrintf("Couldn't set app to fullscreen as it's occluded by something. Will try again later...\n");
        SetFullscreenActive(false);
      } else {
        SetFullscreenActive(true);
      }
    } else {
      SetFullscreenActive(false);
    }
  }
  Gpu().BindBackBuffer();
  Gpu().SetViewport(0, 0, float(d.swapChainWidth), float(d.swapChainHeight), 0.0f, 1.0f);
  BlackBackBuffer();
  g_Window.newClientWidth = g_Window.newClientHeight = -1;
}

bool GR_DisplayM_Init(int width, int height, uint32_t flags) {
  DisplayState& d = g_Display;
  // There is no desktop compositor service to ask for multimedia scheduling here.
  if (flags & DISPLAY_FLAG_FULLSCREEN) {
    d.requestedWindowedWidth = width;
    d.requestedWindowedHeight = height;
    Display_GetMonitorSize(&width, &height);
    d.fullscreenRequested = true;
    SetFullscreenActive(true);
  } else {
    d.fullscreenRequested = false;
    SetFullscreenActive(false);
  }
  d.backBufferWidth = d.windowWidth = width;
  d.backBufferHeight = d.windowHeight = height;
  d.antialiasLevel = 0;
  d.vsync = (flags & DISPLAY_FLAG_VSYNC) != 0;

  DirectX11_CreateDevice();
  // Without a device nothing below can be made (one report of its failure is enough),
  // and the runner cannot go on: graphics start-up fails.
  if (!d.hasDevice) return false;
  GR_D3D_CreateSwapChain(width, height, flags);
  d.maxTextureSize = d.deviceInfo.maxTextureSize < 16384 ? d.deviceInfo.maxTextureSize : 16384;

  GR_CreateFrameTextures();
  GR_Shaders_CreateBuiltIn();
  GR_Shaders_RecreateUser();

  g_StateManagerM.MarkDirty(SM_DIRTY_MATRICES | SM_DIRTY_ALL_STATES | SM_DIRTY_LIGHTS);
  d.deviceReady = true;
  // The monitor the window starts on is no change of monitor.
  d.monitorSeen = Host_GetWindowDisplay();
  d.linearFilteringDefault = (flags & DISPLAY_FLAG_INTERPOLATE) != 0;
  d.keepAspectRatio = (flags & DISPLAY_FLAG_KEEP_ASPECT) != 0;
  FillMultisampleSupport();
  return true;
}

bool GR_D3D_WaitForVBlank() {
  DisplayState& d = g_Display;
  d.previousPacingTime = d.lastPacingTime;
  const int64_t now = Timing_Time();
  const int rate = g_FrameLoop.targetRate > 0 ? g_FrameLoop.targetRate : 1;
  const int64_t frameTime = int64_t(1000000.0 / rate);
  const float refreshPeriod = 1000000.0f / d.monitorRefreshRate;
  if (d.lastPacingTime == -1) d.lastPacingTime = now;

  bool result;
  if (g_Window.displayResetCountdown == 1) {
    result = false;
  } else if (g_FrameLoop.swapInterval <= 0) {
    result = true;
  } else {
    const int64_t elapsed = now - d.lastPacingTime;
    if (elapsed - d.drift >= frameTime) {
      result = true;
    } else {
      double sleep = std::trunc(double(frameTime) - 1500.0 - double(elapsed) + double(d.drift));
      if (sleep < 0) sleep = 0;
      if (sleep > 1000000) sleep = 1000000;
      SpendWait(int64_t(sleep));
      const int64_t before = Timing_Time();
      if (!Gpu().WaitForVBlank()) {
        Console_DebugPrintf(
            "Vsync timing not supported in this output configuration - reverting to sleep-based timing\n");
        d.sleepTimingFallback = true;
        ClearRing();
      } else {
        const int64_t w = Timing_Time() - before;
        const float threshold = refreshPeriod * 1.1f;
        if ((d.ringWrite + 1) % VBLANK_RING_SIZE == d.ringRead) {
          if (float(d.vblankWaits[d.ringRead]) > threshold) --d.longWaits;
          d.ringRead = (d.ringRead + 1) % VBLANK_RING_SIZE;
        }
        d.vblankWaits[d.ringWrite] = w;
        if (float(w) > threshold) ++d.longWaits;
        d.ringWrite = (d.ringWrite + 1) % VBLANK_RING_SIZE;
        if (d.longWaits >= 10) {
          Console_DebugPrintf("Vsync wait times out of bounds - reverting to sleep based timing\n");
          d.sleepTimingFallback = true;
          ClearRing();
        }
      }
      result = false;
    }
  }

  const int64_t now2 = Timing_Time();
  d.lastPacingTime = now2;
  if (d.previousPacingTime != -1) {
    const int64_t bound = int64_t(std::trunc(refreshPeriod));
    int64_t drift = d.drift + d.previousPacingTime + frameTime - now2;
    if (drift < -bound) drift = -bound;
    if (drift > bound) drift = bound;
    d.drift = drift;
  }
  return result;
}

bool GR_D3D_Present() {
  DisplayState& d = g_Display;
  if (d.windowNotYetShown) {
    Host_ShowWindow();
    const int passes = (d.creationFlags & DISPLAY_FLAG_SHOW_ONCE) ? 1 : 10;
    for (int i = 0; i < passes; ++i) ProcessMessages();
    d.windowNotYetShown = false;
  }
  GR_Draw_FrameToBackBuffer();
  d.vblankWaitTime = 0;
  if (g_Window.displayResetCountdown != 1) {
    int interval;
    if (d.timingMethodSleep || d.sleepTimingFallback) {
      interval = d.vsync ? 1 : 0;
    } else {
      const int64_t before = Timing_Time();
      GR_D3D_WaitForVBlank();
      d.vblankWaitTime = Timing_Time() - before;
      interval = g_FrameLoop.swapInterval > 0 ? 1 : 0;
    }
    const int32_t result = Gpu().Present(interval);
    if (result == GPU_ERROR_DEVICE_REMOVED || result == GPU_ERROR_DEVICE_RESET) {
      GR_D3D_DeviceLost();
    } else if (result == GPU_ERROR_INVALID_CALL) {
      if (g_Window.hasFocus) {
        GR_D3D_CreateSwapChain(d.swapChainWidth, d.swapChainHeight, d.creationFlags);
        GR_RecreateFrameTexture();
        Timing_Sleep(1000000, false);
      }
    } else {
      CHECK_RESULT(result, "");
    }
  }

  // Refresh rates. The desktop has no compositor timing to ask for; the display mode's
  // rate is what it composes at.
  const int monitor = Host_GetWindowDisplay();
  if (monitor != d.monitorSeen) {
    d.monitorSeen = monitor;
    d.sleepTimingFallback = false;
    ClearRing();
  }
  const float f = float(Host_GetDisplayRefreshRate());
  if (f > 0) {
    d.compositionRefreshRate = f;
    const float hi = f > d.monitorRefreshRate ? f : d.monitorRefreshRate;
    const float lo = f > d.monitorRefreshRate ? d.monitorRefreshRate : f;
    if (hi / lo > 1.01f) d.monitorRefreshRate = f;
  }
  if (d.compositionRefreshRate < d.monitorRefreshRate) d.monitorRefreshRate = d.compositionRefreshRate;
  return true;
}

void Window_ResizeToPendingSize() {
  DisplayState& d = g_Display;
  if (d.fullscreenRequested || d.fullscreenActive) return;
  const int w = g_Window.newClientWidth, h = g_Window.newClientHeight;
  if (w < 0 || h < 0 || !Host_HasWindow()) return;
  // The top-left corner stays where it is.
  Host_SetWindowClientSize(w, h);
  Graphics_SetPortSize(w, h);
}

void Window_SetFullscreen() {
  DisplayState& d = g_Display;
  d.sleepTimingFallback = false;
  const bool R = d.fullscreenRequested, A = d.fullscreenActive;
  bool restyle = A;
  bool already = R && A;
  int& pw = g_Window.newClientWidth;
  int& ph = g_Window.newClientHeight;
  if (!R && d.requestedWindowedWidth != -1) {
    if (pw == -1) {
      pw = d.requestedWindowedWidth;
      ph = d.requestedWindowedHeight;
    }
    d.requestedWindowedWidth = d.requestedWindowedHeight = -1;
    restyle = true;
    already = false;
  }
  // A pending size of zero (a minimised window) is no size to switch to.
  const bool pending = pw > 0 && ph > 0;
  const int tw = pending && !already ? pw : d.backBufferWidth;
  const int th = pending && !already ? ph : d.backBufferHeight;
  const bool same = (tw == d.backBufferWidth && th == d.backBufferHeight) || already;
  if (same) d.keepWindowPosition = true;

  if (!R) {
    if (restyle) {
      Host_SetWindowFullscreen(false);
      SetFullscreenActive(false);
      Host_SetWindowBordered(Window_GetShowBorder());
    }
    if (pending) {
      d.backBufferWidth = d.savedWindowedWidth = pw;
      d.backBufferHeight = d.savedWindowedHeight = ph;
      if (!same) {
        d.windowWidth = pw;
        d.windowHeight = ph;
      }
    }
    GR_D3D_CreateSwapChain(d.backBufferWidth, d.backBufferHeight, d.creationFlags);
    if (d.keepWindowPosition) {
      Host_SetWindowClientSize(d.backBufferWidth, d.backBufferHeight);
    } else {
      Console_DebugPrintf("Resizing window...");
      CentreWindowOnMonitor(d.backBufferWidth, d.backBufferHeight);
    }
    Window_KeepOnScreen();
  } else {
    if (!already) {
      int mw = 0, mh = 0;
      Display_GetMonitorSize(&mw, &mh);
      d.backBufferWidth = d.windowWidth = d.displayWidth = mw;
      d.backBufferHeight = d.windowHeight = d.displayHeight = mh;
      if (pending) {
        d.savedWindowedWidth = pw;
        d.savedWindowedHeight = ph;
      }
    }
    // Full screen at the desktop's mode covers the monitor by itself.
    if (!d.keepWindowPosition) Console_DebugPrintf("Resizing fullscreen window...");
    GR_D3D_CreateSwapChain(d.backBufferWidth, d.backBufferHeight, d.creationFlags);
  }
  d.keepWindowPosition = false;
  GR_RecreateFrameTexture();
  Graphics_SetPortSize(d.backBufferWidth, d.backBufferHeight);
  GR_Clear(0, 1.0f, 0, 7);
  if (!already) pw = ph = -1;
}

bool Window_ApplyFullscreen() {
  Window_SetFullscreen();
  return true;
}

void GR_D3D_DeviceLost() {
  DisplayState& d = g_Display;
  Gpu().ReleaseSwapChain();
  d.hasSwapChain = false;
  Gpu().UnbindRenderTargets();
  Gpu().FlushContext();
  GR_Surface_FreeAll();
  GR_DestroyFrameTextures();
  GR_Shaders_ReleaseBuiltIn();
  GR_Shaders_ReleaseUser();
  GR_Texture_FlushAll(true);
  g_StateManagerM.Release();
  Gpu().ReleaseDevice();
  d.hasDevice = false;
  d.deviceReady = false;

  DirectX11_CreateDevice();
  if (!d.hasDevice) return;
  GR_D3D_CreateSwapChain(d.swapChainWidth, d.swapChainHeight, d.creationFlags);
  GR_CreateFrameTextures();
  GR_Shaders_CreateBuiltIn();
  GR_Shaders_RecreateUser();
  g_StateManagerM.MarkDirty(SM_DIRTY_MATRICES | SM_DIRTY_ALL_STATES | SM_DIRTY_LIGHTS);
  d.deviceReady = true;
}

void GR_D3D_Shutdown() {
  DisplayState& d = g_Display;
  GR_DestroyFrameTextures();
  GR_Shaders_ReleaseBuiltIn();
  g_StateManagerM.Release();
  Gpu().ReleaseSwapChain();
  d.hasSwapChain = false;
  if (d.hasDevice) {
    Gpu().UnbindRenderTargets();
    Gpu().FlushContext();
    GR_Surface_FreeAll();
    GR_DestroyFrameTextures();
    GR_Shaders_ReleaseBuiltIn();
    GR_Shaders_ReleaseUser();
    GR_Texture_FlushAll(true);
    g_StateManagerM.Release();
    Gpu().ReleaseDevice();
    d.hasDevice = false;
  }
  d.deviceReady = false;
  d.frameOpen = false;
}

void GR_BeginFrame() {
  DisplayState& d = g_Display;
  if (d.frameOpen || !d.hasDevice) return;
  GR_Texture_ResetStages();
  GR_RenderTarget_Set(0, GR_GetFrameTexture());
  d.frameOpen = true;
  DebugOverlay_NewFrame();
}

void GR_EndFrame() {
  DisplayState& d = g_Display;
  if (!d.frameOpen) return;
  DebugOverlay_Render();
  if (d.hasDevice) {
    GR_Vertex_Flush();
    GR_Vertex_FrameEnd();
    d.frameOpen = false;
  }
}

void GR_InitDebugOverlay() { DebugOverlay_Init(); }

void Display_SetAntialias(uint8_t level) {
  DisplayState& d = g_Display;
  d.antialiasLevel = level != 0 && (level & d.multisampleSupport) ? level : 0;
}

void Display_SetVsync(bool on) { g_Display.vsync = on; }
bool Display_GetVsync() { return g_Display.vsync; }

void Display_SetTimingMethod(int method) {
  if (method == 0) g_Display.timingMethodSleep = true;
  else if (method == 1) g_Display.timingMethodSleep = false;
}

void Display_GetMonitorSize(int* width, int* height) {
  int x = 0, y = 0, w = 0, h = 0;
  if (Host_HasWindow() && Host_GetDisplayBounds(Host_GetWindowDisplay(), &x, &y, &w, &h)) {
    *width = w;
    *height = h;
    return;
  }
  if (!Host_GetDisplaySize(width, height)) *width = *height = 0;
}

int Display_GetWidth() { return g_Display.displayWidth; }
int Display_GetHeight() { return g_Display.displayHeight; }
int Display_GetWindowWidth() { return g_Display.windowWidth; }
int Display_GetWindowHeight() { return g_Display.windowHeight; }
bool Display_HasDevice() { return g_Display.hasDevice; }

bool Display_VBlankPacingAvailable() {
  const DisplayState& d = g_Display;
  return d.deviceReady && !d.timingMethodSleep && !d.sleepTimingFallback;
}

double Display_GetRefreshRate() { return g_Display.monitorRefreshRate; }

void DisplayM_ResetState() { g_Display = DisplayState{}; }
