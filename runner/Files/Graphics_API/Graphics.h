#pragma once
// The layer between the frame loop and the device: graphics start-up and shut-down, the
// start, preparation and presentation of a frame, the port (the drawing area of the back
// buffer), the device viewport, the 2D view of a room rectangle with the clip rectangle
// that layer and tile drawing cull against, the view area a camera's matrices show, and
// the frustum planes. Game thread only.
#include <cstdint>

struct TextureEntry;

struct GraphicsViewArea {
  float x, y, width, height, angle;  // room rectangle and rotation in degrees
};

struct GraphicsClipRect {
  float left, top, right, bottom;
};

struct GraphicsState {
  int portWidth = 640, portHeight = 480;
  int viewport[4] = {-1, -1, -1, -1};  // x, y, width, height as last set here
  GraphicsViewArea currentView = {-1, -1, -1, -1, -1};
  struct {
    uint8_t orthographic = 0;
    float zNear = 0, zFar = 0;
  } projection;
  // The room rectangle that holds the whole view.
  GraphicsClipRect ViewClipRect = {0, 0, 0, 0};
  // The 1 x 1 opaque white texture untextured primitives are drawn with.
  int WhitePixelTexture = -1;
  TextureEntry* whitePixelRecord = nullptr;
  float frustum[6][4] = {};
  uint32_t frustumVersion = 0;  // of the view and projection the planes were made from
  bool frustumValid = false;
  int64_t presentTime = 0;  // microseconds the last present took, less its waiting
  uint32_t startFlags = 0;  // the option word graphics started with
};
extern GraphicsState g_Graphics;

// Start-up with the game header's window size and option word (bit 0 full screen, bit 1
// vertical sync, bit 3 interpolation, bit 4 keep aspect); whether the display layer
// started. Sizes and views are recorded even without a device.
bool GR_D3D_Init(int width, int height, uint32_t flags);
void Graphics_Shutdown();

// The frame; each answers false and does nothing without a device.
bool Graphics_StartFrame();
// Ends the frame: presented, or with present false only paced.
bool Graphics_Present(bool present);
// After a window change (the display reset): surfaces freed, full screen applied, the
// targets cleared, the render states sent again.
bool Graphics_PrepareFrame();
// While the display reset counts down: the pending window size applied.
void Window_ApplyPendingSize();

void Graphics_GetPortSize(int* width, int* height);
// Clamped to the window's drawable area; the viewport and a 2D view of the whole port.
void Graphics_SetPortSize(int width, int height);
void Graphics_SetViewport(int x, int y, int width, int height);
void Graphics_SetView2D(float x, float y, float width, float height, float angle);
void Graphics_SetClipFromView(float x, float y, float width, float height, float angle);
// The current view area and clip rectangle from a camera's matrices (the inverses are
// computed when null). The device matrices are not touched.
void Graphics_ApplyCamera(const float* view, const float* projection, const float* inverseView,
                          const float* inverseViewProjection);
// The six planes (left, right, top, bottom, near, far) of the current view x
// projection, 24 floats; made again only after the view or projection changed.
const float* Graphics_GetFrustumPlanes();
// Puts the device state back to the known state of a frame's start.
void Graphics_ResetRenderState();

// Back to the state of a process start: this module's state.
void Graphics_ResetState();
// Every part of the graphics layer (display, device state, render states, matrices,
// window state) back to the state of a process start; after the device is gone.
void Graphics_ResetAll();
