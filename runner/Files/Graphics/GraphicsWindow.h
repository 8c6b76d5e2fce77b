#pragma once
// The game window as the graphics layer keeps it: client size and position, cursor,
// bordered or borderless style, in-place resizing that schedules a display reset,
// keeping the window on a monitor, the rectangle the application surface is shown in,
// and the small colour conversions shared by particles, fonts and the drawing
// built-ins. Sizes and the full-screen state live in the display state (DisplayM.h);
// the window itself is made by Window_Create (Window.h). Game thread only.
#include <cstdint>

struct RValue;
class QXObjectBase;

struct GraphicsWindowState {
  // Limits the user's resizing of the client area; 0 or less for none.
  int maxWidth = 0, maxHeight = 0, minWidth = 0, minHeight = 0;
};
extern GraphicsWindowState g_GraphicsWindow;

int Window_GetClientWidth();
int Window_GetClientHeight();
int Window_GetX();
int Window_GetY();
bool Window_GetFullscreen();
// Records the request (entering full screen keeps the windowed size to restore) and
// schedules the display reset that applies it.
void Window_RequestFullscreen(bool on);
int Window_GetWindowedWidth();
int Window_GetWindowedHeight();
// The window colour, 0xBBGGRR (stored with its alpha byte set).
uint32_t Window_GetColour();
void Window_SetColour(uint32_t colour);
void Window_SetMaxWidth(int width);
void Window_SetMaxHeight(int height);
void Window_SetMinWidth(int width);
void Window_SetMinHeight(int height);
// The cursor constant given last, and setting one: 0 and -2 the arrow, -1 and -5 none,
// -3 cross, -4 I-beam, -6 .. -9 the four size arrows, -10 up arrow, -11 wait, -12 and
// -21 hand, -13 .. -18 no, -19 application starting, -22 size all; other constants
// are stored and change no cursor.
int Window_GetCursor();
void Window_SetCursor(int cursor);
bool Window_GetShowBorder();
void Window_SetShowBorder(bool show);
// Moves the window so that its client area starts at (x, y); not in full screen.
void Window_SetPosition(int x, int y);
// Records a pending client size and resizes the windowed window to it at once.
void Window_SetClientSize(int width, int height);
void Window_SetRectangle(int x, int y, int width, int height);
void Window_Center();
// Mouse of device 0 in client pixels as taken at the start of the frame.
int Window_GetMouseX();
int Window_GetMouseY();
void Window_SetMousePos(int x, int y);
int Display_GetMouseX();
int Display_GetMouseY();
void Display_SetMousePos(int x, int y);

// A monitor as seen from a rectangle: the part of the rectangle on it (zero when the
// rectangle is not on it), then the monitor's own rectangle.
struct MonitorRecord {
  double visibleLeft, visibleTop, visibleRight, visibleBottom;
  double left, top, right, bottom;
};
constexpr int MONITOR_RECORD_MAX = 16;
// Fills a record for each display of the desktop (at most max); answers their count.
int Window_GetVisibleRects(double left, double top, double right, double bottom, MonitorRecord* records, int max);
// The monitor a window rectangle lies on most, or without one the nearest when
// allowed; -1 for none.
int Display_PickMonitor(double x, double y, double width, double height, int count, const MonitorRecord* records,
                        bool allowNearest);
// Brings a window that lies on no monitor back to the nearest one's edge.
void Window_KeepOnScreen();
// Where the application surface is shown in the back buffer: the whole of it, or the
// letterboxed rectangle that keeps the surface's aspect.
void GR_Get_App_Surface_Rect(int* left, int* top, int* right, int* bottom);
// Start-up: the application surface on, every view invisible.
void View_ResetAll();

// Hue, saturation and value, each 0..255.
struct ColourHSV {
  float hue, saturation, value;
};
// Blue, green, red in that order.
struct ColourRGB {
  uint8_t blue, green, red;
};
ColourHSV Colour_ToHSV(uint32_t colour);
ColourHSV ColourHSV_Set(float hue, float saturation, float value);
uint32_t ColourHSV_ToRGB(const ColourHSV& hsv);
// Per channel c1 x (1 - amount) + c2 x amount, to the nearest (halves to even).
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, float amount);
ColourRGB ColourRGB_Set(uint8_t red, uint8_t green, uint8_t blue);
uint32_t ColourRGB_Pack(const ColourRGB& rgb);

void GraphicsWindow_ResetState();

// The window built-in of that name (registered in the graphics group's order), or none.
typedef void (*WindowBuiltin)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);
WindowBuiltin Window_FindBuiltin(const char* name);
