// Window positions through the views into the room, and back to port pixels.
#include "Files/IO/WindowToRoom.h"

#include <cmath>

#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/IO/IO.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"

ViewTableState g_ViewTable;

namespace {
constexpr double kPi = 3.14159265358979323846;

// The integer part; what is not a number, or lies beyond the 32-bit range, is held at
// its edge rather than converted.
int Trunc(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return (int)v;
}
int Nearest(double v) { return Trunc(std::nearbyint(v)); }

struct Display {
  float aw, ah;      // the application surface (the window when it is off)
  float bw, bh;      // the back buffer
  float ww, wh;      // the window's client area
  float offX, offY;  // letterbox bars
};

Display ReadDisplay() {
  Display d;
  d.bw = (float)g_Display.backBufferWidth;
  d.bh = (float)g_Display.backBufferHeight;
  d.ww = (float)g_Display.windowWidth;
  d.wh = (float)g_Display.windowHeight;
  int aw = 0, ah = 0;
  const bool surface = GR_AppSurface_InUse() && GR_AppSurface_GetSize(&aw, &ah);
  if (!surface) {
    aw = g_Display.windowWidth;
    ah = g_Display.windowHeight;
  }
  d.aw = (float)aw;
  d.ah = (float)ah;
  d.offX = d.offY = 0;
  if (g_Display.keepAspectRatio && surface && aw > 0 && ah > 0) {
    const float r = d.aw / d.ah;
    if (d.bh <= d.bw / r) {
      d.offX = (float)Trunc((d.bw - r * d.bh) * 0.5f);
    } else {
      d.offY = (float)Trunc((d.bh - (d.ah / d.aw) * d.bw) * 0.5f);
    }
  }
  return d;
}

// The window position in the space of the ports; false when the window or the ports
// have no size to scale by.
bool PortSpace(const Display& d, int wx, int wy, int* px, int* py) {
  const float dw = d.ww - 2 * d.offX, dh = d.wh - 2 * d.offY;
  const float sx = g_ViewTable.portScaleX, sy = g_ViewTable.portScaleY;
  if (!(dw > 0) || !(dh > 0) || sx == 0.0f || sy == 0.0f) return false;
  *px = Trunc(d.aw / dw / sx * ((float)wx - d.offX));
  *py = Trunc(d.ah / dh / sy * ((float)wy - d.offY));
  return true;
}

// A view takes part in the mouse conversions while registered, visible in the room,
// drawn to the screen, and with a port to scale by.
bool Qualifies(int v) {
  const CRoom* room = g_Room.current;
  if (!room || v < 0 || v >= ROOM_VIEW_COUNT) return false;
  const ViewEntry& e = g_ViewTable.views[v];
  const CRoomView& r = room->m_views[v];
  return e.visible && r.visible && r.surfaceId == -1 && e.portWidth != 0 && e.portHeight != 0;
}

bool ToView(const Display& d, int v, int wx, int wy, int* outX, int* outY) {
  if (v < 0 || v >= VIEW_ENTRY_COUNT) return false;
  const ViewEntry& e = g_ViewTable.views[v];
  if (!e.visible || e.portWidth == 0 || e.portHeight == 0) return false;
  int px = 0, py = 0;
  if (!PortSpace(d, wx, wy, &px, &py)) return false;
  const float x = float(px - Trunc(e.portX)), y = float(py - Trunc(e.portY));
  if (g_GameFile.modernRuntime) {
    CCamera* camera = CameraManager().GetCamera(e.cameraId);
    if (!camera) {
      *outX = (int)x;
      *outY = (int)y;
      return true;
    }
    if (camera->IsDirty()) camera->Rebuild();
    float m[16];
    camera->GetInvViewProjMatrix(m);
    const float nx = x / e.portWidth * 2 - 1, ny = y / e.portHeight * 2 - 1;
    *outX = Trunc(m[0] * nx + m[4] * ny + m[12] + 0.5f);
    *outY = Trunc(m[1] * nx + m[5] * ny + m[13] + 0.5f);
    return true;
  }
  const double sx = (double)x * e.viewWidth / e.portWidth, sy = (double)y * e.viewHeight / e.portHeight;
  if (std::fabs(e.angle) < 0.0001f) {
    *outX = Nearest(e.viewX + sx);
    *outY = Nearest(e.viewY + sy);
    return true;
  }
  const double t = -(double)e.angle * kPi / 180.0;
  const double dx = sx - e.viewWidth / 2.0, dy = sy - e.viewHeight / 2.0;
  const double cx = e.viewX + e.viewWidth / 2.0, cy = e.viewY + e.viewHeight / 2.0;
  *outX = Nearest(cx + std::cos(t) * dx + std::sin(t) * dy);
  *outY = Nearest(cy - std::sin(t) * dx + std::cos(t) * dy);
  return true;
}

// The search over the usable views from the top: the view taken, or -1 (the outputs
// then hold the conversion through the lowest-numbered usable view, if any).
int Search(const Display& d, int wx, int wy, int* outX, int* outY, bool* converted) {
  *converted = false;
  int px = 0, py = 0;
  const bool havePort = PortSpace(d, wx, wy, &px, &py);
  for (int v = VIEW_ENTRY_COUNT - 1; v >= 0; --v) {
    if (!Qualifies(v)) continue;
    int x = 0, y = 0;
    if (!ToView(d, v, wx, wy, &x, &y)) continue;
    *outX = x;
    *outY = y;
    *converted = true;
    const ViewEntry& e = g_ViewTable.views[v];
    bool taken;
    if (g_GameFile.modernRuntime) {
      taken = havePort && e.portX <= px && px < e.portX + e.portWidth && e.portY <= py && py < e.portY + e.portHeight;
    } else {
      taken = e.viewX <= x && x < e.viewX + e.viewWidth && e.viewY <= y && y < e.viewY + e.viewHeight;
    }
    if (taken) return v;
  }
  return -1;
}
}  // namespace

void View_SetPort(int view, float portX, float portY, float portWidth, float portHeight, float viewX, float viewY,
                  float viewWidth, float viewHeight, float angle, int surfaceId, int cameraId) {
  if (view < 0 || view >= VIEW_ENTRY_COUNT) return;
  ViewEntry& e = g_ViewTable.views[view];
  e.portX = portX;
  e.portY = portY;
  e.portWidth = portWidth;
  e.portHeight = portHeight;
  e.viewX = viewX;
  e.viewY = viewY;
  e.viewWidth = viewWidth;
  e.viewHeight = viewHeight;
  e.angle = angle;
  e.surfaceId = surfaceId;
  e.cameraId = cameraId;
  e.visible = 1;
}

void View_Disable(int view) {
  if (view < 0 || view >= VIEW_ENTRY_COUNT) return;
  g_ViewTable.views[view].visible = 0;
}

void Views_HideAll() {
  for (ViewEntry& e : g_ViewTable.views) e.visible = 0;
}

void Views_MarkChanged() { g_ViewTable.viewsChanged = true; }

bool GR_Window_To_View(int view, int windowX, int windowY, int* outX, int* outY) {
  return ToView(ReadDisplay(), view, windowX, windowY, outX, outY);
}

void GR_Window_To_Room(int wx, int wy, int* outX, int* outY) {
  const Display d = ReadDisplay();
  const CRoom* room = g_Room.current;
  if (room) {
    bool converted = false;
    Search(d, wx, wy, outX, outY, &converted);
    if (converted) return;
  }
  float ex = 1.0f, ey = 1.0f;
  if (room) {
    // A window without area passes positions through unscaled.
    const float dw = d.ww - 2 * d.offX, dh = d.wh - 2 * d.offY;
    if (dw > 0) ex = (float)room->m_width / dw;
    if (dh > 0) ey = (float)room->m_height / dh;
  }
  *outX = Trunc(((float)wx - d.offX) * ex);
  *outY = Trunc(((float)wy - d.offY) * ey);
}

int GR_View_At_Window_Pos(int wx, int wy) {
  if (!g_Room.current) return -1;
  int x = 0, y = 0;
  bool converted = false;
  return Search(ReadDisplay(), wx, wy, &x, &y, &converted);
}

float IO_Mouse_X(int device) {
  if (device < 0 || device >= IO_DEVICE_COUNT) return 0.0f;
  if (!g_Room.current) return (float)g_IO.current.x[device];
  int x = 0, y = 0;
  GR_Window_To_Room(g_IO.current.x[device], g_IO.current.y[device], &x, &y);
  return (float)x;
}

float IO_Mouse_Y(int device) {
  if (device < 0 || device >= IO_DEVICE_COUNT) return 0.0f;
  if (!g_Room.current) return (float)g_IO.current.y[device];
  int x = 0, y = 0;
  GR_Window_To_Room(g_IO.current.x[device], g_IO.current.y[device], &x, &y);
  return (float)y;
}

int GR_View_Mouse_X(int view) {
  int x = g_IO.current.x[0], y = g_IO.current.y[0];
  GR_Window_To_View(view, g_IO.current.x[0], g_IO.current.y[0], &x, &y);
  return x;
}

int GR_View_Mouse_Y(int view) {
  int x = g_IO.current.x[0], y = g_IO.current.y[0];
  GR_Window_To_View(view, g_IO.current.x[0], g_IO.current.y[0], &x, &y);
  return y;
}

void GR_Room_To_Port(int view, float roomX, float roomY, int* outX, int* outY) {
  *outX = Nearest(roomX);
  *outY = Nearest(roomY);
  if (view < 0 || view >= VIEW_ENTRY_COUNT) return;
  const ViewEntry& e = g_ViewTable.views[view];
  if (!e.visible || e.viewWidth == 0 || e.viewHeight == 0) return;
  if (g_GameFile.modernRuntime) {
    CCamera* camera = CameraManager().GetCamera(e.cameraId);
    if (!camera) return;
    if (camera->IsDirty()) camera->Rebuild();
    float m[16];
    camera->GetViewProjMatrix(m);
    const float w = m[3] * roomX + m[7] * roomY + m[15];
    if (w == 0.0f) return;
    *outX = Trunc(((m[0] * roomX + m[4] * roomY + m[12]) / w * 0.5f + 0.5f) * e.portWidth + e.portX);
    *outY = Trunc(((m[1] * roomX + m[5] * roomY + m[13]) / w * 0.5f + 0.5f) * e.portHeight + e.portY);
    return;
  }
  const double qx = ((double)roomX - e.viewX) * e.portWidth / e.viewWidth;
  const double qy = ((double)roomY - e.viewY) * e.portHeight / e.viewHeight;
  if (std::fabs(e.angle) < 0.01f) {
    *outX = Nearest(e.portX + qx);
    *outY = Nearest(e.portY + qy);
    return;
  }
  const double t = (double)e.angle * kPi / 180.0;
  const double dx = qx - e.portWidth / 2.0, dy = qy - e.portHeight / 2.0;
  *outX = Nearest(e.portX + e.portWidth / 2.0 + std::cos(t) * dx + std::sin(t) * dy);
  *outY = Nearest(e.portY + e.portHeight / 2.0 - std::sin(t) * dx + std::cos(t) * dy);
}

void ViewTable_ResetState() { g_ViewTable = ViewTableState{}; }
