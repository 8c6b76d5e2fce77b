// The GUI transform until room drawing exists: the GUI covers the application surface's
// place in the window one to one with the surface. Apart from the room drawing's other
// stand-ins, so that what links those alone needs no graphics.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/GraphicsWindow.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Room/RoomDraw.h"

[[gnu::weak]] void BuildGUIMatrix(float view[16], float inverse[16], float* scaleX, float* scaleY, float* offsetX,
                                  float* offsetY) {
  const float W = (float)g_Display.backBufferWidth, H = (float)g_Display.backBufferHeight;
  int gw = 0, gh = 0;
  if (!GR_AppSurface_InUse() || !GR_AppSurface_GetSize(&gw, &gh)) {
    gw = g_Display.backBufferWidth;
    gh = g_Display.backBufferHeight;
  }
  int left = 0, top = 0, right = 0, bottom = 0;
  GR_Get_App_Surface_Rect(&left, &top, &right, &bottom);
  const float rw = float(right - left), rh = float(bottom - top);
  const float sx = gw > 0 && rw > 0 ? rw / float(gw) : 1.0f, sy = gh > 0 && rh > 0 ? rh / float(gh) : 1.0f;
  const float ox = -(rw / 2), oy = -(rh / 2);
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
