#include "Files/Graphics/GraphicsWindow.h"

#include <cmath>
#include <cstdint>

#include "Files/Code/Console.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/IO/IO.h"
#include "Files/Run/Options.h"
#include "Window.h"
#include "host/HostWindow.h"

GraphicsWindowState g_GraphicsWindow;

namespace {
// The system cursor index of a cursor constant; -1 for a constant that names none.
int CursorIndex(int c) {
  switch (c) {
    case 0:
    case -2:
      return 0;
    case -1:
    case -5:
      return 1;
    case -3:
      return 2;
    case -4:
      return 3;
    case -6:
      return 4;
    case -7:
      return 5;
    case -8:
      return 6;
    case -9:
      return 7;
    case -10:
      return 8;
    case -11:
      return 9;
    case -12:
    case -21:
      return 10;
    case -19:
      return 12;
    case -22:
      return 14;
    default:
      return c <= -13 && c >= -18 ? 11 : -1;
  }
}

bool WindowMayMove() { return !g_Display.fullscreenRequested && !g_Options.wallpaper; }

void ApplySizeLimits() {
  const GraphicsWindowState& w = g_GraphicsWindow;
  Host_SetWindowSizeLimits(w.minWidth, w.minHeight, w.maxWidth, w.maxHeight);
}

// A channel byte from a value in 0..1.
uint8_t ChannelByte(double c) {
  const double v = std::trunc(c * 255.0 + 0.5);
  if (!(v >= 0)) return 0;
  if (v >= 255) return 255;
  return uint8_t(v);
}

float Clamp255(float v) {
  if (!(v >= 0)) return 0;
  return v > 255 ? 255 : v;
}
}  // namespace

int Window_GetClientWidth() {
  int w = 0, h = 0;
  if (!Host_HasWindow()) {
    Console_DebugPrintf("GetClientRect failed (%d)\n", 0);
    return 0;
  }
  Host_GetWindowClientSize(&w, &h);
  return w;
}

int Window_GetClientHeight() {
  int w = 0, h = 0;
  if (!Host_HasWindow()) {
    Console_DebugPrintf("GetClientRect failed (%d)\n", 0);
    return 0;
  }
  Host_GetWindowClientSize(&w, &h);
  return h;
}

int Window_GetX() {
  int x = 0, y = 0;
  Host_GetWindowPosition(&x, &y);
  return x;
}

int Window_GetY() {
  int x = 0, y = 0;
  Host_GetWindowPosition(&x, &y);
  return y;
}

bool Window_GetFullscreen() { return g_Display.fullscreenRequested; }

void Window_RequestFullscreen(bool on) {
  DisplayState& d = g_Display;
  if (on == d.fullscreenRequested) return;
  if (on) {
    d.requestedWindowedWidth = d.backBufferWidth;
    d.requestedWindowedHeight = d.backBufferHeight;
  }
  d.fullscreenRequested = on;
  g_Window.displayResetCountdown = WINDOW_DISPLAY_RESET_FRAMES;
}

int Window_GetWindowedWidth() { return g_Display.savedWindowedWidth; }
int Window_GetWindowedHeight() { return g_Display.savedWindowedHeight; }

uint32_t Window_GetColour() { return g_GameOptions.windowColour & 0xFFFFFF; }
void Window_SetColour(uint32_t colour) { g_GameOptions.windowColour = colour | 0xFF000000u; }

void Window_SetMaxWidth(int width) {
  g_GraphicsWindow.maxWidth = width;
  ApplySizeLimits();
}
void Window_SetMaxHeight(int height) {
  g_GraphicsWindow.maxHeight = height;
  ApplySizeLimits();
}
void Window_SetMinWidth(int width) {
  g_GraphicsWindow.minWidth = width;
  ApplySizeLimits();
}
void Window_SetMinHeight(int height) {
  g_GraphicsWindow.minHeight = height;
  ApplySizeLimits();
}

int Window_GetCursor() { return g_Window.cursorKind; }

void Window_SetCursor(int cursor) {
  g_Window.cursorKind = cursor;
  const int index = CursorIndex(cursor);
  if (index < 0) return;
  if (g_GameOptions.showCursor) Host_SetSystemCursor(index);
}

bool Window_GetShowBorder() { return !g_Window.borderless; }

void Window_SetShowBorder(bool show) {
  if (g_Window.borderless == !show) return;
  g_Window.borderless = !show;
  if (g_Display.fullscreenRequested) return;
  // The client area stays where it is; the frame grows around it or goes.
  int x = 0, y = 0;
  Host_GetWindowPosition(&x, &y);
  g_Window.displayResetCountdown = WINDOW_DISPLAY_RESET_FRAMES;
  Host_SetWindowBordered(show);
  Host_SetWindowPosition(x, y);
}

void Window_SetPosition(int x, int y) {
  if (!WindowMayMove()) return;
  // The host places windows by their client area already.
  Host_SetWindowPosition(x, y);
}

void Window_SetClientSize(int width, int height) {
  if (width <= 0 || height <= 0) return;
  int cw = -1, ch = -1;
  if (Host_HasWindow()) {
    Host_GetWindowClientSize(&cw, &ch);
  } else {
    Console_DebugPrintf("GetClientRect failed (%d)\n", 0);
  }
  g_Window.newClientWidth = width;
  g_Window.newClientHeight = height;
  if (width == cw && height == ch) return;
  if (g_Display.fullscreenRequested) return;
  int& countdown = g_Window.displayResetCountdown;
  if (countdown <= WINDOW_DISPLAY_RESET_FRAMES && countdown != 1) countdown = WINDOW_DISPLAY_RESET_FRAMES;
  g_Display.keepWindowPosition = true;
  Window_ResizeToPendingSize();
}

void Window_SetRectangle(int x, int y, int width, int height) {
  Window_SetPosition(x, y);
  Window_SetClientSize(width, height);
  g_Display.keepWindowPosition = true;
}

void Window_Center() {
  if (!WindowMayMove()) return;
  int dw = Display_GetWidth(), dh = Display_GetHeight();
  if (dw <= 0 || dh <= 0) Host_GetDisplaySize(&dw, &dh);
  int cw = 0, ch = 0;
  Host_GetWindowClientSize(&cw, &ch);
  int top = 0, left = 0, bottom = 0, right = 0;
  Host_GetWindowBorders(&top, &left, &bottom, &right);
  const int ww = cw + left + right, wh = ch + top + bottom;
  Host_SetWindowPosition((dw - ww) / 2 + left, (dh - wh) / 2 + top);
}

int Window_GetMouseX() { return g_IO.current.x[0]; }
int Window_GetMouseY() { return g_IO.current.y[0]; }

void Window_SetMousePos(int x, int y) {
  if (g_Window.hasFocus) Host_WarpMouseInWindow(x, y);
}

int Display_GetMouseX() {
  int x = 0, y = 0;
  Host_GetGlobalMousePosition(&x, &y);
  return x;
}

int Display_GetMouseY() {
  int x = 0, y = 0;
  Host_GetGlobalMousePosition(&x, &y);
  return y;
}

void Display_SetMousePos(int x, int y) {
  if (g_Window.hasFocus) Host_WarpMouseGlobal(x, y);
}

int Window_GetVisibleRects(double left, double top, double right, double bottom, MonitorRecord* records, int max) {
  int n = 0;
  const int displays = Host_GetDisplayCount();
  for (int i = 0; i < displays && n < max; ++i) {
    int x = 0, y = 0, w = 0, h = 0;
    if (!Host_GetDisplayBounds(i, &x, &y, &w, &h)) continue;
    MonitorRecord& r = records[n++];
    r = MonitorRecord{};
    r.left = x;
    r.top = y;
    r.right = double(x) + w;
    r.bottom = double(y) + h;
    if (r.left < right && left < r.right && r.top < bottom && top < r.bottom) {
      r.visibleLeft = left > r.left ? left : r.left;
      r.visibleTop = top > r.top ? top : r.top;
      r.visibleRight = right < r.right ? right : r.right;
      r.visibleBottom = bottom < r.bottom ? bottom : r.bottom;
    }
  }
  return n;
}

int Display_PickMonitor(double x, double y, double width, double height, int count, const MonitorRecord* records,
                        bool allowNearest) {
  const double wl = x, wt = y, wr = x + width, wb = y + height;
  int best = -1;
  double bestArea = -1;
  int nearest = -1;
  double nearestDistance = 0;
  for (int i = 0; i < count; ++i) {
    const MonitorRecord& m = records[i];
    const bool separated = wr <= m.left || wl >= m.right || wb <= m.top || wt >= m.bottom;
    if (!separated) {
      const double area = ((wb < m.bottom ? wb : m.bottom) - (wt > m.top ? wt : m.top)) *
                          ((wr < m.right ? wr : m.right) - (wl > m.left ? wl : m.left));
      if (area > bestArea) {
        bestArea = area;
        best = i;
      }
      continue;
    }
    if (best >= 0) continue;
    // The nearest points of the two rectangles, axis by axis.
    double dx = 0, dy = 0;
    if (m.left >= wr) dx = m.left - wr;
    else if (m.right <= wl) dx = wl - m.right;
    if (m.top >= wb) dy = m.top - wb;
    else if (m.bottom <= wt) dy = wt - m.bottom;
    const double distance = std::sqrt(dx * dx + dy * dy);
    if (nearest < 0 || distance < nearestDistance) {
      nearest = i;
      nearestDistance = distance;
    }
  }
  if (best >= 0) return best;
  return allowNearest ? nearest : -1;
}

void Window_KeepOnScreen() {
  int x = 0, y = 0;
  Host_GetWindowPosition(&x, &y);
  const int w = g_Display.windowWidth, h = g_Display.windowHeight;
  MonitorRecord records[MONITOR_RECORD_MAX];
  const int count = Window_GetVisibleRects(x, y, double(x) + w, double(y) + h, records, MONITOR_RECORD_MAX);
  if (count == 0) return;
  if (Display_PickMonitor(x, y, w, h, count, records, false) < 0) {
    const int i = Display_PickMonitor(x, y, w, h, count, records, true);
    if (i >= 0) {
      const MonitorRecord& m = records[i];
      if (x + w < m.left) x = int(m.left);
      else if (x > m.right) x = int(m.right) - w;
      if (y + h < m.top) y = int(m.top);
      else if (y > m.bottom) y = int(m.bottom) - h;
    }
  }
  Window_SetPosition(x, y);
  Window_SetClientSize(w, h);
  g_Display.keepWindowPosition = true;
}

void GR_Get_App_Surface_Rect(int* left, int* top, int* right, int* bottom) {
  const DisplayState& d = g_Display;
  *left = *top = 0;
  *right = d.backBufferWidth;
  *bottom = d.backBufferHeight;
  int sw = 0, sh = 0;
  if (!d.keepAspectRatio || !GR_AppSurface_InUse() || !GR_AppSurface_GetSize(&sw, &sh)) return;
  // A surface or a back buffer without area (a minimised window) has no aspect to keep.
  if (sw <= 0 || sh <= 0 || d.backBufferWidth <= 0 || d.backBufferHeight <= 0) return;
  const float a = float(sw) / float(sh);
  const float W = float(d.backBufferWidth), H = float(d.backBufferHeight);
  if (H > W / a) {
    const float h = float(sh) / float(sw) * W;
    *top = int((H - h) * 0.5f);
    *right = int(W);
    *bottom = int(h + float(*top));
  } else {
    const float w = a * H;
    *left = int((W - w) * 0.5f);
    *right = int(w + float(*left));
    *bottom = int(H);
  }
}

void View_ResetAll() {
  GR_AppSurface_Enable();
  Views_HideAll();
}

ColourHSV Colour_ToHSV(uint32_t colour) {
  const float r = float(colour & 0xFF) / 255.0f;
  const float g = float((colour >> 8) & 0xFF) / 255.0f;
  const float b = float((colour >> 16) & 0xFF) / 255.0f;
  float mx = r > g ? r : g;
  if (b > mx) mx = b;
  float mn = r < g ? r : g;
  if (b < mn) mn = b;
  const float delta = mx - mn;
  const float s = mx == 0 ? 0.0f : delta / mx;
  float h = 0;
  if (s != 0) {
    if (r == mx) h = (g - b) * 60.0f / delta;
    else if (g == mx) h = (b - r) * 60.0f / delta + 120.0f;
    else h = (r - g) * 60.0f / delta + 240.0f;
    if (h < 0) h += 360.0f;
  }
  return {Clamp255(h * 255.0f / 360.0f), Clamp255(s * 255.0f), Clamp255(mx * 255.0f)};
}

ColourHSV ColourHSV_Set(float hue, float saturation, float value) {
  return {Clamp255(hue), Clamp255(saturation), Clamp255(value)};
}

uint32_t ColourHSV_ToRGB(const ColourHSV& hsv) {
  double H = double(hsv.hue) * 360.0 / 255.0;
  if (H == 360.0) H = 0;
  const double S = double(hsv.saturation) / 255.0;
  const double V = double(hsv.value) / 255.0;
  double r, g, b;
  if (S == 0) {
    r = g = b = V;
  } else {
    // A hue outside 0..255 (no clamp was asked for) still picks a sector in range.
    double sector = std::trunc(H / 60.0);
    if (!(sector >= 0 && sector <= 5)) sector = 5;
    const int i = int(sector);
    const double f = H / 60.0 - i;
    const double p = (1 - S) * V;
    const double q = (1 - f * S) * V;
    const double t = (1 - (1 - f) * S) * V;
    switch (i) {
      case 0:
        r = V, g = t, b = p;
        break;
      case 1:
        r = q, g = V, b = p;
        break;
      case 2:
        r = p, g = V, b = t;
        break;
      case 3:
        r = p, g = q, b = V;
        break;
      case 4:
        r = t, g = p, b = V;
        break;
      default:
        r = V, g = p, b = q;
        break;
    }
  }
  return uint32_t(ChannelByte(r)) | uint32_t(ChannelByte(g)) << 8 | uint32_t(ChannelByte(b)) << 16;
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount) {
  uint32_t out = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    // In 32-bit floats, as the colours were always merged: in doubles the products of an
    // amount like 0.7 land just off the halves that should round to even.
    const float c1 = float((colour1 >> shift) & 0xFF), c2 = float((colour2 >> shift) & 0xFF);
    const float product1 = c1 * (1.0f - amount), product2 = c2 * amount;
    const double v = std::nearbyint(double(product1 + product2));
    // An amount far outside 0..1 (or not a number) must not overflow the conversion;
    // only the low byte is kept anyway.
    const int64_t n = std::isfinite(v) && std::fabs(v) < 9.0e18 ? int64_t(v) : 0;
    out |= uint32_t(n & 0xFF) << shift;
  }
  return out;
}

ColourRGB ColourRGB_Set(uint8_t red, uint8_t green, uint8_t blue) { return {blue, green, red}; }

uint32_t ColourRGB_Pack(const ColourRGB& rgb) {
  return uint32_t(rgb.blue) << 16 | uint32_t(rgb.green) << 8 | uint32_t(rgb.red);
}

void GraphicsWindow_ResetState() { g_GraphicsWindow = GraphicsWindowState{}; }
