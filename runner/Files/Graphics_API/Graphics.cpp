#include "Files/Graphics/Effects.h"
#include "Files/Graphics_API/Graphics.h"

#include <cmath>

#include "Files/Buffer/VertexBuffer.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Files/Shader/Shader.h"
#include "Platform/Timing.h"
#include "Window.h"

GraphicsState g_Graphics;

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr float kTwoPi = 6.2831855f;

// (x, y, z, 1) x m, divided by w when that is neither 0 nor 1.
void TransformPoint(const float m[16], float x, float y, float z, float out[3]) {
  float p[4];
  for (int c = 0; c < 4; ++c) p[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
  const float w = p[3] != 0 ? p[3] : 1.0f;
  out[0] = p[0] / w;
  out[1] = p[1] / w;
  out[2] = p[2] / w;
}

float Distance(const float a[3], const float b[3]) {
  const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  const float sq = dx * dx + dy * dy + dz * dz;
  return sq > 0 ? std::sqrt(sq) : 0.0f;
}

void SetViewArea(float x, float y, float w, float h, float angle) {
  g_Graphics.currentView = {x, y, w, h, angle};
  Graphics_SetClipFromView(x, y, w, h, angle);
}
}  // namespace

bool GR_D3D_Init(int width, int height, uint32_t flags) {
  GraphicsState& g = g_Graphics;
  g.startFlags = flags;
  if (g_Window.width > 0 && width > g_Window.width) width = g_Window.width;
  if (g_Window.height > 0 && height > g_Window.height) height = g_Window.height;
  g.portWidth = width;
  g.portHeight = height;
  // Before any texture is made, the frame textures of the device included.
  GR_Texture_FreeTable();
  const bool started = GR_DisplayM_Init(width, height, flags);

  float identity[16];
  Matrix_Identity(identity);
  GR_Matrix_Set(MATRIX_WORLD, identity);
  g_RenderStateManager.InitDefaults();
  Graphics_ResetRenderState();
  GR_Clear(0, 1.0f, 0, 7);
  const int bw = g_Display.backBufferWidth, bh = g_Display.backBufferHeight;
  if (Display_HasDevice()) {
    GR_Vertex_Flush();
    GR_Set_Viewport(0, 0, bw, bh);
    g.viewport[0] = 0;
    g.viewport[1] = 0;
    g.viewport[2] = bw;
    g.viewport[3] = bh;
  }
  Graphics_SetView2D(0, 0, float(bw), float(bh), 0);
  GR_BeginFrame();
  GR_InitDebugOverlay();
  if (g.WhitePixelTexture == -1) {
    static const uint8_t kWhite[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    g.WhitePixelTexture = GR_Texture_Create_From_Data(1, 1, kWhite, 4, 6);
    g.whitePixelRecord = GR_Texture_Get(g.WhitePixelTexture);
  }
  return started;
}

void Graphics_Shutdown() {
  GraphicsState& g = g_Graphics;
  if (g.WhitePixelTexture != -1) GR_Texture_Free(g.WhitePixelTexture);
  g.WhitePixelTexture = -1;
  g.whitePixelRecord = nullptr;
  GR_Surface_FreeAll();
  GR_Texture_FreeAll();
  VertexBuffer_FreeDeviceBuffers();
  GR_D3D_Shutdown();
}

bool Graphics_StartFrame() {
  if (!Display_HasDevice()) return false;
  GR_BeginFrame();
  return true;
}

bool Graphics_Present(bool present) {
  if (!Display_HasDevice()) return false;
  GR_EndFrame();
  if (present) {
    const int64_t before = Timing_Time();
    GR_D3D_Present();
    g_Graphics.presentTime = Timing_Time() - before - g_Display.vblankWaitTime;
  } else {
    GR_D3D_WaitForVBlank();
    g_Graphics.presentTime = 0;
  }
  return true;
}

bool Graphics_PrepareFrame() {
  GR_Surface_FreeAll();
  Window_ApplyFullscreen();
  GR_Clear(0, 1.0f, 0, 7);
  if (g_GameFile.modernRuntime) g_RenderStateManager.Reset();
  else Graphics_ResetRenderState();
  return true;
}

void Window_ApplyPendingSize() { Window_ResizeToPendingSize(); }

void Graphics_GetPortSize(int* width, int* height) {
  *width = g_Graphics.portWidth;
  *height = g_Graphics.portHeight;
}

void Graphics_SetPortSize(int width, int height) {
  // Clamped to the drawable area once there is one.
  const int ww = Display_GetWindowWidth(), wh = Display_GetWindowHeight();
  if (ww > 0 && width > ww) width = ww;
  if (wh > 0 && height > wh) height = wh;
  GraphicsState& g = g_Graphics;
  if (width == g.portWidth && height == g.portHeight) return;
  g.portWidth = width;
  g.portHeight = height;
  if (Display_HasDevice()) {
    GR_Vertex_Flush();
    g.viewport[0] = 0;
    g.viewport[1] = 0;
    g.viewport[2] = width;
    g.viewport[3] = height;
    GR_Set_Viewport(0, 0, width, height);
  }
  Graphics_SetView2D(0, 0, float(width), float(height), 0);
}

void Graphics_SetViewport(int x, int y, int width, int height) {
  if (!Display_HasDevice()) return;
  GR_Vertex_Flush();
  int* v = g_Graphics.viewport;
  v[0] = x;
  v[1] = y;
  v[2] = width;
  v[3] = height;
  GR_Set_Viewport(x, y, width, height);
}

void Graphics_SetView2D(float x, float y, float w, float h, float angle) {
  SetViewArea(x, y, w, h, angle);
  const float cx = x + w * 0.5f, cy = y + h * 0.5f;
  const float eye[3] = {cx, cy, -16000.0f};
  const float target[3] = {cx, cy, 0.0f};
  const float up[3] = {std::sin(-angle * kDegToRad), std::cos(-angle * kDegToRad), 0.0f};
  float view[16], projection[16];
  Matrix_Build_LookAt(view, eye, target, up);
  Matrix_Build_Ortho(projection, w, -h, 1.0f, 32000.0f);
  g_Graphics.projection.orthographic = 1;
  g_Graphics.projection.zNear = 1.0f;
  g_Graphics.projection.zFar = 32000.0f;
  GR_Matrix_Set_World_View_Projection(nullptr, view, projection);
}

void Graphics_SetClipFromView(float x, float y, float w, float h, float angle) {
  GraphicsClipRect& r = g_Graphics.ViewClipRect;
  if (std::fabs(angle) < 0.001f) {
    r = {x - 0.999f, y - 0.999f, x + w + 0.999f, y + h + 0.999f};
    return;
  }
  const float c = std::fabs(std::cos(angle * kDegToRad));
  const float s = std::fabs(std::sin(angle * kDegToRad));
  const float W = c * w + s * h;
  const float H = s * w + c * h;
  r = {x + (w - W) * 0.5f, y + (h - H) * 0.5f, x + (w + W) * 0.5f, y + (h + H) * 0.5f};
}

void Graphics_ApplyCamera(const float* view, const float* projection, const float* inverseView,
                          const float* inverseViewProjection) {
  // A perspective projection (element (2, 3) not 0, also when it is not a number) shows
  // the whole room.
  if (!(projection[11] == 0.0f)) {
    const CRoom* room = g_Room.current;
    SetViewArea(0, 0, room ? float(room->m_width) : 1.0f, room ? float(room->m_height) : 1.0f, 0);
    return;
  }
  float invView[16], invViewProj[16];
  if (inverseView) {
    for (int i = 0; i < 16; ++i) invView[i] = inverseView[i];
  } else {
    for (int i = 0; i < 16; ++i) invView[i] = view[i];
    Matrix_Inverse(invView);
  }
  if (inverseViewProjection) {
    for (int i = 0; i < 16; ++i) invViewProj[i] = inverseViewProjection[i];
  } else {
    Matrix_Multiply(invViewProj, view, projection);
    Matrix_Inverse(invViewProj);
  }
  float right[3], left[3], top[3], bottom[3];
  TransformPoint(invViewProj, 1, 0, 0, right);
  TransformPoint(invViewProj, -1, 0, 0, left);
  TransformPoint(invViewProj, 0, 1, 0, top);
  TransformPoint(invViewProj, 0, -1, 0, bottom);
  const float width = Distance(right, left);
  const float height = Distance(top, bottom);
  const float x = invView[12] - width / 2;
  const float y = invView[13] - height / 2;

  const float d[3] = {top[0] - bottom[0], top[1] - bottom[1], top[2] - bottom[2]};
  const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  float angle = 0;
  if (len > 0) {
    float cy = d[1] / len;
    if (cy < -1) cy = -1;
    if (cy > 1) cy = 1;
    angle = std::acos(cy);
    if (d[0] / len < 0) angle = kTwoPi - angle;
    angle = angle / kTwoPi * 360.0f;
  }
  SetViewArea(x, y, width, height, angle);
}

const float* Graphics_GetFrustumPlanes() {
  GraphicsState& g = g_Graphics;
  if (g.frustumValid && g.frustumVersion == g_Matrices.viewProjectionVersion) return &g.frustum[0][0];
  float view[16], projection[16], m[16];
  GR_Matrix_Get(MATRIX_VIEW, view);
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  Matrix_Multiply(m, view, projection);
  auto column = [&](int k, float out[4]) {
    for (int r = 0; r < 4; ++r) out[r] = m[4 * r + k];
  };
  float c0[4], c1[4], c2[4], c3[4];
  column(0, c0);
  column(1, c1);
  column(2, c2);
  column(3, c3);
  for (int i = 0; i < 4; ++i) {
    g.frustum[0][i] = c3[i] + c0[i];
    g.frustum[1][i] = c3[i] - c0[i];
    g.frustum[2][i] = c3[i] - c1[i];
    g.frustum[3][i] = c3[i] + c1[i];
    g.frustum[4][i] = c2[i];
    g.frustum[5][i] = c3[i] - c2[i];
  }
  for (float* p : g.frustum) {
    const float k = 1.0f / std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
    for (int i = 0; i < 4; ++i) p[i] *= k;
  }
  g.frustumVersion = g_Matrices.viewProjectionVersion;
  g.frustumValid = true;
  return &g.frustum[0][0];
}

void Graphics_ResetRenderState() {
  if (!Display_HasDevice()) return;
  RenderStateManager& m = g_RenderStateManager;
  GR_Vertex_SetBaseStage(0);
  RenderState_Reset();
  m.SetRenderState(RS_BLENDENABLE, 1);
  GR_Texture_Set_Stage(0, nullptr);
  m.SetFilterAllStages((g_Graphics.startFlags & DISPLAY_FLAG_INTERPOLATE) != 0);
  GR_Vertex_Flush();
  m.Reset();
}

void Graphics_ResetState() { g_Graphics = GraphicsState{}; }

void Graphics_ResetAll() {
  Graphics_ResetState();
  DisplayM_ResetState();
  StateManagerM_ResetState();
  Matrices_ResetState();
  g_RenderStateManager = RenderStateManager();
  GraphicsWindow_ResetState();
  VertexBatch_ResetState();
  // The texture table and what names its textures go before the device textures.
  Surface_ResetState();
  TextureGroups_ResetState();
  Texture_ResetState();
  TextureDraw_ResetState();
  TextureImage_ResetState();
  DeviceTexture_ResetState();
  DeviceShader_ResetState();
  Shader_ResetState();
  Effects_ResetState();
  VertexBuffer_ResetState();
  VertexFormat_ResetState();
}
