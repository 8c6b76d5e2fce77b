#include "host/HostWindow.h"

#include <SDL.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/HostGL.h"
#include "host/HostLog.h"
#include "host/HostSDL.h"

namespace {
// The few GL entry points the window needs; drawing brings its own loader.
using PFN_ClearColor = void (*)(float, float, float, float);
using PFN_Clear = void (*)(unsigned);
using PFN_ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
using PFN_PixelStorei = void (*)(unsigned, int);
constexpr unsigned kGL_COLOR_BUFFER_BIT = 0x4000;
constexpr unsigned kGL_RGBA = 0x1908;
constexpr unsigned kGL_UNSIGNED_BYTE = 0x1401;
constexpr unsigned kGL_PACK_ALIGNMENT = 0x0D05;

struct GLFuncs {
  PFN_ClearColor ClearColor = nullptr;
  PFN_Clear Clear = nullptr;
  PFN_ReadPixels ReadPixels = nullptr;
  PFN_PixelStorei PixelStorei = nullptr;
};

SDL_Window* s_window = nullptr;
SDL_Cursor* s_cursors[15] = {};
int s_cursorShown = -1;  // the index of the cursor set last; -1 none yet
SDL_GLContext s_context = nullptr;
GLFuncs s_gl;
bool s_videoStarted = false;
bool s_captured = false;
bool s_quitWithoutQueue = false;
bool s_driverPinned = false;

// Keeps every shared object loaded so far mapped for the life of the process.
// The GL driver is loaded with the first context; unloading it with each window
// would cost a full reload for the next one and leaves the driver's own
// allocations unreachable at exit.
int PinObject(dl_phdr_info* info, size_t, void*) {
  if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}

template <typename F>
void Load(F& fn, const char* name) {
  fn = reinterpret_cast<F>(SDL_GL_GetProcAddress(name));
}

bool LoadGL() {
  Load(s_gl.ClearColor, "glClearColor");
  Load(s_gl.Clear, "glClear");
  Load(s_gl.ReadPixels, "glReadPixels");
  Load(s_gl.PixelStorei, "glPixelStorei");
  return s_gl.ClearColor && s_gl.Clear && s_gl.ReadPixels && s_gl.PixelStorei;
}

bool DriverDrawsNoDecorations() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
}  // namespace

bool Host_VideoInit() {
  if (s_videoStarted) return true;
  // The runner decides when to quit: closing the window only asks it to.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Host_Log("Unable to start video: %s\n", SDL_GetError());
    return false;
  }
  s_videoStarted = true;
  return true;
}

void Host_VideoQuit() {
  Host_DestroyWindow();
  // A quit posted while no queue existed belongs to this run, not to the next one.
  s_quitWithoutQueue = false;
  if (!s_videoStarted) return;
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  s_videoStarted = false;
}

bool Host_GetDisplaySize(int* width, int* height) {
  SDL_Rect r;
  if (!s_videoStarted || SDL_GetDisplayBounds(0, &r) != 0) return false;
  *width = r.w;
  *height = r.h;
  return true;
}

int Host_GetDisplayRefreshRate() {
  if (!s_videoStarted) return 0;
  int display = s_window ? SDL_GetWindowDisplayIndex(s_window) : 0;
  if (display < 0) display = 0;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

int Host_WindowFrameHeight() {
  if (DriverDrawsNoDecorations()) return 0;
  // The window manager's real decoration is only known once a window exists; a
  // caption and two sizing frames of a common desktop theme come to about this.
  return 31;
}

bool Host_CreateWindow(const HostWindowDesc& desc) {
  if (s_window) return false;
  if (!Host_VideoInit()) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // A debug context reports every GL error through the device's debug output; test
  // builds want all of them.
#ifndef NDEBUG
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_DEBUG_FLAG);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, std::getenv("KW_GL_DEBUG") ? SDL_GL_CONTEXT_DEBUG_FLAG : 0);
#endif

  Uint32 flags = SDL_WINDOW_OPENGL;
  if (desc.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (desc.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (desc.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  s_window = SDL_CreateWindow(desc.title ? desc.title : "", desc.x, desc.y, desc.width, desc.height, flags);
  if (!s_window) {
    // Some drivers offer no GL surface at all; a window without a context still
    // receives input.
    Host_Log("GL window unavailable (%s), trying without GL\n", SDL_GetError());
    s_window = SDL_CreateWindow(desc.title ? desc.title : "", desc.x, desc.y, desc.width, desc.height,
                                flags & ~Uint32(SDL_WINDOW_OPENGL));
    if (!s_window) {
      Host_Log("SDL_CreateWindow failed: %s\n", SDL_GetError());
      return false;
    }
    return true;
  }
  s_context = SDL_GL_CreateContext(s_window);
  if (!s_context) {
    Host_Log("Unable to create an OpenGL 3.3 core context: %s\n", SDL_GetError());
    return true;
  }
  if (!s_driverPinned) {
    dl_iterate_phdr(PinObject, nullptr);
    s_driverPinned = true;
  }
  if (!LoadGL()) {
    Host_Log("OpenGL entry points missing\n");
    SDL_GL_DeleteContext(s_context);
    s_context = nullptr;
    return true;
  }
  SDL_StartTextInput();
  return true;
}

void Host_DestroyWindow() {
  if (s_captured) Host_CaptureMouse(false);
  for (SDL_Cursor*& c : s_cursors) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  s_cursorShown = -1;
  if (s_context) {
    HostGL_ForgetContext();
    SDL_GL_DeleteContext(s_context);
    s_context = nullptr;
    s_gl = GLFuncs{};
  }
  if (s_window) {
    SDL_DestroyWindow(s_window);
    s_window = nullptr;
  }
}

bool Host_HasWindow() { return s_window != nullptr; }
bool Host_HasGLContext() { return s_context != nullptr; }

void* Host_WindowHandle() { return s_window; }

void* Host_GLContextHandle() { return s_context; }

void Host_SetWindowTitle(const char* utf8) {
  if (s_window) SDL_SetWindowTitle(s_window, utf8 ? utf8 : "");
}

const char* Host_GetWindowTitle() { return s_window ? SDL_GetWindowTitle(s_window) : ""; }

void Host_ShowWindow() {
  if (s_window) SDL_ShowWindow(s_window);
}

void Host_BringWindowToFront() {
  if (!s_window) return;
  SDL_ShowWindow(s_window);
  SDL_RaiseWindow(s_window);
  SDL_SetWindowAlwaysOnTop(s_window, SDL_TRUE);
  SDL_SetWindowAlwaysOnTop(s_window, SDL_FALSE);
}

void Host_FocusWindow() {
  if (!s_window) return;
  SDL_ShowWindow(s_window);
  SDL_RaiseWindow(s_window);
}

void Host_GetWindowClientSize(int* width, int* height) {
  *width = *height = 0;
  if (!s_window) return;
  if (s_context) SDL_GL_GetDrawableSize(s_window, width, height);
  else SDL_GetWindowSize(s_window, width, height);
}

void Host_ShowCursor(bool show) {
  if (s_videoStarted) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void Host_SetSystemCursor(int index) {
  if (index < 0 || index > 14 || !s_videoStarted) return;
  if (index == 1) {
    SDL_ShowCursor(SDL_DISABLE);
    s_cursorShown = 1;
    return;
  }
  static const SDL_SystemCursor kCursors[15] = {
      SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_IBEAM,
      SDL_SYSTEM_CURSOR_SIZENESW,  SDL_SYSTEM_CURSOR_SIZENS,   SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,
      SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,      SDL_SYSTEM_CURSOR_NO,
      SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZEALL};
  if (!s_cursors[index]) s_cursors[index] = SDL_CreateSystemCursor(kCursors[index]);
  // A video driver without cursors (offscreen) makes none; showing still applies.
  if (s_cursors[index]) SDL_SetCursor(s_cursors[index]);
  SDL_ShowCursor(SDL_ENABLE);
  s_cursorShown = index;
}

int Host_GetSystemCursor() { return s_cursorShown; }

void Host_GetWindowPosition(int* x, int* y) {
  *x = *y = 0;
  if (s_window) SDL_GetWindowPosition(s_window, x, y);
}

void Host_SetWindowPosition(int x, int y) {
  if (s_window) SDL_SetWindowPosition(s_window, x, y);
}

void Host_SetWindowClientSize(int width, int height) {
  if (s_window && width > 0 && height > 0) SDL_SetWindowSize(s_window, width, height);
}

void Host_GetWindowBorders(int* top, int* left, int* bottom, int* right) {
  *top = *left = *bottom = *right = 0;
  if (!s_window || SDL_GetWindowBordersSize(s_window, top, left, bottom, right) != 0) {
    *top = *left = *bottom = *right = 0;
  }
}

void Host_SetWindowBordered(bool bordered) {
  if (s_window) SDL_SetWindowBordered(s_window, bordered ? SDL_TRUE : SDL_FALSE);
}

bool Host_SetWindowFullscreen(bool on) {
  if (!s_window) return false;
  return SDL_SetWindowFullscreen(s_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

void Host_SetWindowSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) {
  if (!s_window) return;
  SDL_SetWindowMinimumSize(s_window, minWidth > 0 ? minWidth : 0, minHeight > 0 ? minHeight : 0);
  // SDL reads 0 as no limit for the maximum as well.
  SDL_SetWindowMaximumSize(s_window, maxWidth > 0 ? maxWidth : 0, maxHeight > 0 ? maxHeight : 0);
}

int Host_GetDisplayCount() {
  if (!s_videoStarted) return 0;
  const int n = SDL_GetNumVideoDisplays();
  return n > 0 ? n : 0;
}

bool Host_GetDisplayBounds(int display, int* x, int* y, int* width, int* height) {
  SDL_Rect r;
  if (!s_videoStarted || display < 0 || SDL_GetDisplayBounds(display, &r) != 0) return false;
  *x = r.x;
  *y = r.y;
  *width = r.w;
  *height = r.h;
  return true;
}

int Host_GetWindowDisplay() {
  if (!s_window) return 0;
  const int d = SDL_GetWindowDisplayIndex(s_window);
  return d < 0 ? 0 : d;
}

void Host_WarpMouseInWindow(int x, int y) {
  if (s_window) SDL_WarpMouseInWindow(s_window, x, y);
}

void Host_WarpMouseGlobal(int x, int y) {
  if (s_videoStarted) SDL_WarpMouseGlobal(x, y);
}

void Host_CaptureMouse(bool capture) {
  s_captured = capture;
  // Not every video driver can capture; the runner's bookkeeping stands either way.
  if (s_videoStarted) SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool Host_IsMouseCaptured() { return s_captured; }

void Host_GetGlobalMousePosition(int* x, int* y) {
  *x = *y = 0;
  if (s_videoStarted) SDL_GetGlobalMouseState(x, y);
}

void Host_PostQuit() {
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_QUIT;
    if (SDL_PushEvent(&e) == 1) return;
  }
  // No event queue (or a full one): the next pump still reports the quit.
  s_quitWithoutQueue = true;
}

bool Host_TakeQuitWithoutQueue() {
  bool q = s_quitWithoutQueue;
  s_quitWithoutQueue = false;
  return q;
}

SDL_Window* Host_SDLWindow() { return s_window; }

void Host_Clear(float r, float g, float b, float a) {
  if (!s_context) return;
  s_gl.ClearColor(r, g, b, a);
  s_gl.Clear(kGL_COLOR_BUFFER_BIT);
}

void Host_Present() {
  if (s_context) SDL_GL_SwapWindow(s_window);
}

bool Host_ReadPixels(int x, int y, int width, int height, uint8_t* out) {
  if (!s_context || width <= 0 || height <= 0) return false;
  int w, h;
  SDL_GL_GetDrawableSize(s_window, &w, &h);
  if (x < 0 || y < 0 || x > w - width || y > h - height) return false;
  s_gl.PixelStorei(kGL_PACK_ALIGNMENT, 1);
  std::vector<uint8_t> rows(size_t(width) * height * 4);
  s_gl.ReadPixels(x, h - y - height, width, height, kGL_RGBA, kGL_UNSIGNED_BYTE, rows.data());
  // GL counts rows from the bottom; callers count from the top.
  const size_t stride = size_t(width) * 4;
  for (int row = 0; row < height; ++row)
    std::memcpy(out + stride * row, rows.data() + stride * (height - 1 - row), stride);
  return true;
}
