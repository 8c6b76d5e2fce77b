// Putting a camera onto a rectangle of the room: the default camera, the 2D view cache
// and the GUI pass.
#include <cmath>

#include "Files/Code/Compare.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"
#include "Files/Run/FrameBody.h"

namespace {
bool Near(double a, double b) { return std::fabs(a - b) <= g_fCompareEpsilon; }

// A value turned into a whole number for the clip rectangle; what is not a number, or
// lies beyond the 32-bit range, is held at its edge.
float WholeNumber(double v) {
  if (!(v == v)) return 0.0f;
  if (v > 2147483647.0) v = 2147483647.0;
  if (v < -2147483648.0) v = -2147483648.0;
  return (float)(int32_t)v;
}
}  // namespace

CCamera* SetDefaultCameraView(float x, float y, float width, float height, float angle) {
  CCameraManager& m = CameraManager();
  CCamera* previous = m.GetActiveCamera();
  CCamera* camera = m.GetCamera(g_Camera.defaultCameraId);
  if (!camera) camera = m.GetDefaultCamera();
  Camera_SetupView(x, y, width, height, angle, camera);
  m.SetActiveCamera(camera->GetID());
  return previous;
}

void Camera_SetupView(float x, float y, float w, float h, float angle, CCamera* c) {
  if (!c) return;
  CameraState& s = g_Camera;
  if (c->Is2D()) {
    for (int i = 0; i < CAMERA_VIEW_CACHE_SIZE; ++i) {
      const CCamera& e = s.viewCache[i];
      if (s.viewCacheStamp[i] == -1) continue;
      if (Near(e.GetViewHeight(), h) && Near(e.GetViewWidth(), w) && Near(e.GetViewX(), x) && Near(e.GetViewY(), y) &&
          Near(e.GetViewAngle(), angle)) {
        s.viewCacheStamp[i] = g_FrameBody.frameNumber;
        c->CopyFrom(&e);
        c->Apply();
        return;
      }
    }
    c->SetViewX(x);
    c->SetViewY(y);
    c->SetViewWidth(w);
    c->SetViewHeight(h);
    c->SetViewAngle(angle);
    c->BuildViewProjection(x + w * 0.5f, y + h * 0.5f);
    c->Apply();
    // The first free entry, else the least recently used one (the first of equals).
    int slot = -1;
    for (int i = 0; i < CAMERA_VIEW_CACHE_SIZE && slot < 0; ++i)
      if (s.viewCacheStamp[i] == -1) slot = i;
    if (slot < 0) {
      slot = 0;
      for (int i = 1; i < CAMERA_VIEW_CACHE_SIZE; ++i)
        if (s.viewCacheStamp[i] < s.viewCacheStamp[slot]) slot = i;
    }
    s.viewCacheStamp[slot] = g_FrameBody.frameNumber;
    s.viewCache[slot].CopyFrom(c);
    return;
  }
  // A perspective camera, or one that does not look straight down z: built every time,
  // its own rectangle left as it is. An empty rectangle has no aspect to build from.
  if (w != 0.0f) {
    const float a = -angle * MATRIX_DEG_TO_RAD;
    const float cx = x + w * 0.5f, cy = y + h * 0.5f;
    const float eye[3] = {cx, cy, -w};
    const float target[3] = {cx, cy, 0.0f};
    const float up[3] = {std::sin(a), std::cos(a), 0.0f};
    float view[16], projection[16];
    Matrix_Build_LookAt(view, eye, target, up);
    Matrix_Build_Perspective(projection, 1.0f, -(h / w), 1.0f, CAMERA_FAR_PLANE);
    c->SetViewMatrix(view);
    c->SetProjectionMatrix(projection);
  }
  c->Apply();
  g_Graphics.currentView = {x, y, w, h, angle};
  Graphics_SetClipFromView(x, y, w, h, angle);
}

void UpdateGUIRect() {
  const int W = g_Display.backBufferWidth, H = g_Display.backBufferHeight;
  float view[16], inverse[16], sx = 1, sy = 1, ox = 0, oy = 0;
  BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
  GR_Matrix_Set(MATRIX_VIEW, view);
  const double hw = W * 0.5, hh = H * 0.5;
  GraphicsClipRect& r = g_Graphics.ViewClipRect;
  r.left = WholeNumber(std::floor((-hw - ox) / sx));
  r.right = WholeNumber(std::ceil((hw - ox) / sx));
  r.top = WholeNumber(std::floor((-hh - oy) / sy));
  r.bottom = WholeNumber(std::ceil((hh - oy) / sy));
  Views_MarkChanged();
}

void SetupGUIView() {
  const int W = g_Display.backBufferWidth, H = g_Display.backBufferHeight;
  Graphics_SetViewport(0, 0, W, H);
  float projection[16];
  Matrix_Build_Ortho(projection, float(W), -float(H), 1.0f, CAMERA_FAR_PLANE);
  GR_Matrix_Set(MATRIX_PROJECTION, projection);
  UpdateGUIRect();
}
