#pragma once
// The bottom of the renderer: the GPU device and the swap chain of the game window, the
// one report of failed device calls, switching between windowed and full screen, frame
// pacing against the vertical blank, presenting, rebuilding everything after the device
// is lost, and the brackets of the graphics frame. Every frame reaches the screen
// through GR_D3D_Present. Game thread only.
#include <cstdint>

#include "host/HostGpu.h"

// Creation flags: the game's option word as graphics start-up passes it.
constexpr uint32_t DISPLAY_FLAG_FULLSCREEN = 0x1;
constexpr uint32_t DISPLAY_FLAG_VSYNC = 0x2;
constexpr uint32_t DISPLAY_FLAG_INTERPOLATE = 0x8;
constexpr uint32_t DISPLAY_FLAG_KEEP_ASPECT = 0x10;
constexpr uint32_t DISPLAY_FLAG_SHOW_ONCE = 0x4000;

constexpr int VBLANK_RING_SIZE = 60;

struct DisplayState {
  bool hasDevice = false;
  GpuDeviceInfo deviceInfo;
  bool hasSwapChain = false;
  bool deviceRemovedReported = false;
  // The places whose failure has shown its message box (keys of call, file and line): a
  // call that fails every frame must not open a box every frame.
  uint64_t reportedPlaces[64] = {};
  int reportedCount = 0;
  bool resizing = false;  // the swap chain's buffers are being resized
  bool deviceReady = false;
  uint32_t creationFlags = 0;
  int swapChainWidth = 0, swapChainHeight = 0;
  int backBufferWidth = 0, backBufferHeight = 0;  // the size the game presents at
  int windowWidth = 0, windowHeight = 0;          // the drawable area; the frame texture's size
  int displayWidth = 0, displayHeight = 0;
  int savedWindowedWidth = 0, savedWindowedHeight = 0;  // last windowed size a display reset applied
  // The windowed size to restore when full screen ends; -1 for none.
  int requestedWindowedWidth = -1, requestedWindowedHeight = -1;
  bool fullscreenRequested = false;
  bool fullscreenActive = false;
  bool keepWindowPosition = false;
  bool keepAspectRatio = false;
  bool linearFilteringDefault = false;
  bool vsync = false;
  int antialiasLevel = 0;
  uint32_t multisampleSupport = 0;  // bits 2, 4, 8, 16
  int maxTextureSize = 0;
  bool windowNotYetShown = true;
  bool timingMethodSleep = false;  // the runner never waits for the vertical blank itself
  bool frameOpen = false;

  // Frame pacing.
  int64_t lastPacingTime = -1;
  int64_t previousPacingTime = -1;
  int64_t drift = 0;
  int64_t vblankWaits[VBLANK_RING_SIZE] = {};
  int ringWrite = 0, ringRead = 0, longWaits = 0;
  bool sleepTimingFallback = false;
  int monitorSeen = -1;
  float monitorRefreshRate = 60.0f;
  float compositionRefreshRate = 60.0f;
  int64_t vblankWaitTime = 0;  // of the last present
};
extern DisplayState g_Display;

// Start-up with the window's size and the creation flags; false when no device could
// be made (the failure reported once).
bool GR_DisplayM_Init(int width, int height, uint32_t flags);
void DirectX11_CreateDevice();
// Creates the swap chain, or resizes the existing one.
void GR_D3D_CreateSwapChain(int width, int height, uint32_t flags);
// Reports a failed device call (nothing for success): a message box, once for each
// place that fails, and nothing at all after the device was lost.
void GR_CheckHResult(int32_t result, const char* call, const char* file, int line);
// Frame pacing; true when it did not wait for a vertical blank.
bool GR_D3D_WaitForVBlank();
bool GR_D3D_Present();
// Applies the requested full-screen state and the pending sizes (the display reset).
void Window_SetFullscreen();
bool Window_ApplyFullscreen();
// Resizes the windowed window in place to the pending client size.
void Window_ResizeToPendingSize();
void GR_D3D_DeviceLost();
void GR_D3D_Shutdown();
void GR_BeginFrame();
void GR_EndFrame();
void GR_InitDebugOverlay();

// Takes effect for render targets made afterwards: level when it shares a bit with the
// multisample support, else 0.
void Display_SetAntialias(uint8_t level);
void Display_SetVsync(bool on);
bool Display_GetVsync();
// display_set_timing_method: 0 sleep timing, 1 vertical-blank counting, others nothing.
void Display_SetTimingMethod(int method);
void Display_GetMonitorSize(int* width, int* height);
int Display_GetWidth();
int Display_GetHeight();
int Display_GetWindowWidth();
int Display_GetWindowHeight();
bool Display_HasDevice();
// For the frame loop: whether presenting may be trusted to pace frames by vertical
// blanks (a device, and neither sleep timing nor its fallback), and the refresh rate.
bool Display_VBlankPacingAvailable();
double Display_GetRefreshRate();

// Back to the state of a process start (no device).
void DisplayM_ResetState();
