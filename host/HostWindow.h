#pragma once
// The game window of the host: one SDL2 window with an OpenGL 3.3 core context and
// the display, cursor and quit services around it; its messages come as host events
// (HostEvents.h). Game thread only.
#include <cstdint>

struct HostWindowDesc {
  int x = 0, y = 0;           // client-area position on the desktop
  int width = 0, height = 0;  // client-area size
  const char* title = "";
  bool resizable = false;
  bool borderless = false;
  bool fullscreen = false;    // covers the display at the desktop's mode
  bool hidden = true;         // made visible later by Host_ShowWindow
};

// Starts the video and event services once; false (with a log line) when there
// is no video driver. Safe to call again.
bool Host_VideoInit();
void Host_VideoQuit();

// Primary display size in pixels; false when unknown.
bool Host_GetDisplaySize(int* width, int* height);
// Refresh rate of the current mode of the window's display (the primary one
// without a window), 0 when unknown.
int Host_GetDisplayRefreshRate();
// Height the system adds above and below a decorated window's client area
// (caption and frame); 0 when the video driver draws no decorations.
int Host_WindowFrameHeight();

// Creates the one game window and its GL context; false (with a log line) on
// failure, leaving no window. A GL context that cannot be had leaves the window
// without one (Host_HasGLContext) rather than failing.
bool Host_CreateWindow(const HostWindowDesc& desc);
void Host_DestroyWindow();
bool Host_HasWindow();
bool Host_HasGLContext();
// The window and its GL context as opaque handles (null while there is none), for
// scripts that hand them to native code.
void* Host_WindowHandle();
void* Host_GLContextHandle();

void Host_SetWindowTitle(const char* utf8);
const char* Host_GetWindowTitle();
void Host_ShowWindow();
// Shows the window, raises it and gives it the input focus, passing through
// always-on-top so that it ends in front without staying there.
void Host_BringWindowToFront();
void Host_GetWindowClientSize(int* width, int* height);
// Shows the window and asks for the keyboard focus.
void Host_FocusWindow();

void Host_ShowCursor(bool show);
// The system cursors by the runner's index: 0 arrow, 1 none (hidden), 2 cross, 3 I-beam,
// 4 size NE-SW, 5 size N-S, 6 size NW-SE, 7 size W-E, 8 up arrow, 9 wait, 10 hand,
// 11 no, 12 application starting, 13 help, 14 size all. Cursors the system lacks show
// as the arrow; other indices change nothing.
void Host_SetSystemCursor(int index);
// The index set last; -1 before any.
int Host_GetSystemCursor();

// Client-area position on the desktop, and moving the window so that its client area
// starts there.
void Host_GetWindowPosition(int* x, int* y);
void Host_SetWindowPosition(int x, int y);
// Sets the client-area size in window (not drawable) units.
void Host_SetWindowClientSize(int width, int height);
// The frame around the client area: caption and borders; zero without decorations.
void Host_GetWindowBorders(int* top, int* left, int* bottom, int* right);
void Host_SetWindowBordered(bool bordered);
// Full screen at the desktop's mode, or windowed again; false when the system refused.
bool Host_SetWindowFullscreen(bool on);
// Limits the user's resizing of the client area; 0 for no limit.
void Host_SetWindowSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight);

// The displays of the desktop in their order, and the one that shows most of the
// window (the first without a window); false for an unknown display.
int Host_GetDisplayCount();
bool Host_GetDisplayBounds(int display, int* x, int* y, int* width, int* height);
int Host_GetWindowDisplay();
void Host_CaptureMouse(bool capture);
bool Host_IsMouseCaptured();
// Cursor position on the desktop.
void Host_GetGlobalMousePosition(int* x, int* y);
// Moves the cursor to a client point of the window, or to a desktop point.
void Host_WarpMouseInWindow(int x, int y);
void Host_WarpMouseGlobal(int x, int y);

// Posts the quit message: Host_PollEvent hands it out as HOST_EVENT_QUIT.
void Host_PostQuit();

// Clears the back buffer to a colour (components 0..1) and presents it.
void Host_Clear(float r, float g, float b, float a);
void Host_Present();
// Reads RGBA8 pixels of the back buffer; row 0 of `out` is the top row.
bool Host_ReadPixels(int x, int y, int width, int height, uint8_t* out);
