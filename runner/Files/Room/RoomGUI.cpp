// The GUI coordinate system and the application surface's place in the window.
#include <cmath>

#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Room/RoomDrawState.h"

RoomDrawState g_RoomDraw;

void RoomDraw_ResetState() { g_RoomDraw = RoomDrawState{}; }

void BuildGUIMatrix(float view[16], float inverse[16], float* scaleX, float* scaleY, float* offsetX,
                    float* offsetY) {
  const RoomDrawState& s = g_RoomDraw;
  const float W = float(g_Display.backBufferWidth), H = float(g_Display.backBufferHeight);
  int sw = 0, sh = 0;
  if (!GR_AppSurface_InUse() || !GR_AppSurface_GetSize(&sw, &sh)) {
    sw = g_Display.backBufferWidth;
    sh = g_Display.backBufferHeight;
  }
  const int gw = s.guiWidth < 0 ? sw : s.guiWidth, gh = s.guiHeight < 0 ? sh : s.guiHeight;
  int left = 0, top = 0, right = 0, bottom = 0;
  GR_Get_App_Surface_Rect(&left, &top, &right, &bottom);
  const float rw = float(right - left), rh = float(bottom - top);
  float sx = 1, sy = 1, ox = 0, oy = 0;
  if (s.guiMaximise) {
    ox = (s.guiOffsetX != GUI_OFFSET_UNSET ? s.guiOffsetX : 0.0f) - std::floor(W / 2);
    oy = (s.guiOffsetY != GUI_OFFSET_UNSET ? s.guiOffsetY : 0.0f) - std::floor(H / 2);
    sx = s.guiScaleX;
    sy = s.guiScaleY;
  } else {
    sx = rw / float(gw);
    sy = rh / float(gh);
    ox = -(rw / 2);
    oy = -(rh / 2);
  }
  // A GUI or a window without area would divide by zero below: such a transform
  // passes coordinates through unscaled.
  if (!std::isfinite(sx) || sx == 0) sx = 1;
  if (!std::isfinite(sy) || sy == 0) sy = 1;
  Matrix_Identity(view);
  view[0] = sx;
  view[5] = sy;
  view[12] = ox;
  view[13] = oy;
  view[14] = 16000.0f;
  Matrix_Identity(inverse);
  inverse[0] = 1.0f / sx;
  inverse[5] = 1.0f / sy;
  inverse[12] = -(W / 2 + ox) / sx;
  inverse[13] = -(H / 2 + oy) / sy;
  inverse[14] = -1.0f;
  *scaleX = sx;
  *scaleY = sy;
  *offsetX = ox;
  *offsetY = oy;
}

AppSurfacePlacement AppSurface_Placement(int sw, int sh, int w, int h, bool keepAspect) {
  AppSurfacePlacement p{0, 0, float(w), float(h)};
  if (!keepAspect || sw <= 0 || sh <= 0) return p;
  const float aspect = float(sw) / float(sh);
  const float fittedHeight = float(w) / aspect;
  if (float(h) > fittedHeight) {
    p.top = (float(h) - fittedHeight) / 2;
    p.bottom = p.top + fittedHeight;
  } else if (float(h) < fittedHeight) {
    const float fittedWidth = aspect * float(h);
    p.left = (float(w) - fittedWidth) / 2;
    p.right = p.left + fittedWidth;
  }
  return p;
}
