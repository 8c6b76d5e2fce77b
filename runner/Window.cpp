// The game window and its window procedure.
#include "Window.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Debug/DebugOverlay.h"
#include "Files/Code/Console.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO.h"
#include "Platform/Timing.h"
#include "host/HostEvents.h"
#include "host/HostFiles.h"
#include "host/HostWindow.h"

WindowSettings g_WindowSettings;
GameWindow g_Window;
TouchPointer g_TouchPointers[TOUCH_POINTER_COUNT];
TouchPointer g_TouchPointersPrevious[TOUCH_POINTER_COUNT];
const char* const WINDOW_DEFAULT_CAPTION = "Made with Kettleworks";

namespace {
float s_depth = 0.0f;
std::string s_caption;

// The splash image: the file's bytes, read once, and the texture made from them once.
struct SplashState {
  std::vector<uint8_t> file;
  bool fileTried = false;
  int texture = -1;
  bool textureTried = false;
  int width = 0, height = 0;  // of the image, from its header
};
SplashState s_splash;
constexpr long kSplashMaxBytes = 64L << 20;

bool ReadSplashFile(std::vector<uint8_t>* out) {
  const std::string path = std::string(Host_ProgramFolder()) + "splash.png";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  bool ok = false;
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size > 0 && size <= kSplashMaxBytes && std::fseek(f, 0, SEEK_SET) == 0) {
      out->resize(size_t(size));
      ok = std::fread(out->data(), 1, out->size(), f) == out->size();
    }
  }
  std::fclose(f);
  if (!ok) out->clear();
  return ok;
}

// The image size from the PNG header: signature, then the IHDR chunk's width and height.
bool PngSize(const std::vector<uint8_t>& png, int* width, int* height) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (png.size() < 24) return false;
  for (int i = 0; i < 8; ++i)
    if (png[i] != kSignature[i]) return false;
  auto be32 = [&](size_t at) {
    return uint32_t(png[at]) << 24 | uint32_t(png[at + 1]) << 16 | uint32_t(png[at + 2]) << 8 | png[at + 3];
  };
  const uint32_t w = be32(16), h = be32(20);
  if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
  *width = int(w);
  *height = int(h);
  return true;
}

void PutSplashVertex(float* v, float u, float t, float x, float y) {
  v[0] = u;
  v[1] = t;
  const uint32_t white = 0xFFFFFFFFu;
  static_assert(sizeof(float) == sizeof(uint32_t));
  __builtin_memcpy(&v[2], &white, 4);
  v[3] = x;
  v[4] = y;
  // Inside the depth range of the splash's projection (near 1, far 32000).
  v[5] = 16000.0f;
}

// Keeps the system key state the way the window messages leave it; Shift, Ctrl
// and Alt also keep their left and right keys, and stay held while either is.
void SetKeyState(int key, bool extended, bool down) {
  if (key < 0 || key > 255) return;
  uint8_t* ks = g_Window.keyState;
  int left = 0;
  if (key == 16) left = 160;
  else if (key == 17) left = 162;
  else if (key == 18) left = 164;
  if (!left) {
    ks[key] = down;
    return;
  }
  ks[left + (extended ? 1 : 0)] = down;
  ks[key] = ks[left] || ks[left + 1];
}

// Ctrl and Alt also report their left or right key, chosen by the extended bit.
int SideKey(int key, bool extended) {
  if (key == 17) return extended ? 163 : 162;
  if (key == 18) return extended ? 165 : 164;
  return 0;
}

TouchPointer* FindPointer(int id) {
  for (TouchPointer& p : g_TouchPointers)
    if (p.state < 0 && p.id == id) return &p;
  return nullptr;
}

void RecordNewSize(int width, int height) {
  g_Window.newClientWidth = width;
  g_Window.newClientHeight = height;
  g_Window.userResized = true;
  g_Window.displayResetCountdown = WINDOW_DISPLAY_RESET_FRAMES;
}
}  // namespace

WindowSize Window_FitToScreen(int width, int height, int screenWidth, int screenHeight, int frameHeight,
                              bool keepAspect) {
  int64_t w = width, h = height;
  if (w > screenWidth) {
    if (keepAspect) h = h * screenWidth / w;
    w = screenWidth;
  }
  const int64_t room = int64_t(screenHeight) - frameHeight;
  if (room < h) {
    if (keepAspect) w = int64_t(double(room) / double(h) * double(w));
    h = room;
  }
  return {int(w), int(h)};
}

void Window_CentrePosition(int width, int height, int screenWidth, int screenHeight, int frameHeight, int* x,
                           int* y) {
  // The caption sits above the client area, so the client area sits lower by the
  // frame for the whole window to be centred.
  *x = (screenWidth - width) / 2;
  *y = (screenHeight - height - frameHeight) / 2 + frameHeight;
}

bool Window_Create(int width, int height) {
  GameWindow& win = g_Window;
  if (win.exists) return true;
  // The size comes from the game file; a window needs at least one pixel.
  if (width < 1) width = 1;
  if (height < 1) height = 1;
  win.requestedWidth = width;
  win.requestedHeight = height;

  const uint32_t info = g_WindowSettings.infoFlags;
  win.fullscreen = (info & WINDOW_INFO_FULLSCREEN) != 0;
  win.borderless = (info & WINDOW_INFO_BORDERLESS) != 0;
  win.resizable = (info & WINDOW_INFO_RESIZABLE) != 0;

  if (!Host_VideoInit()) {
    Console_DebugPrintf("Failed to create mainwindow\n");
    return false;
  }
  int screenWidth = width, screenHeight = height;
  Host_GetDisplaySize(&screenWidth, &screenHeight);
  const int frameHeight = win.borderless ? 0 : Host_WindowFrameHeight();
  const WindowSize size = Window_FitToScreen(width, height, screenWidth, screenHeight, frameHeight,
                                             (info & WINDOW_INFO_KEEP_ASPECT) != 0);
  win.width = size.width < 1 ? 1 : size.width;
  win.height = size.height < 1 ? 1 : size.height;
  if (win.fullscreen) {
    win.windowedWidth = win.width;
    win.windowedHeight = win.height;
  }

  Console_DebugPrintf("AdjustWindowRectEx\n");
  Window_CentrePosition(win.width, win.height, screenWidth, screenHeight, frameHeight, &win.x, &win.y);

  Console_DebugPrintf("CreateWindowEx\n");
  HostWindowDesc desc;
  desc.x = win.x;
  desc.y = win.y;
  desc.width = win.width;
  desc.height = win.height;
  desc.title = "";
  desc.fullscreen = win.fullscreen;
  // Full screen and borderless are both frameless pop-ups; only the windowed
  // style with the resizable flag gets a sizing frame.
  desc.borderless = win.borderless && !win.fullscreen;
  desc.resizable = win.resizable && !win.fullscreen && !win.borderless;
  desc.hidden = true;
  if (!Host_CreateWindow(desc)) {
    Console_DebugPrintf("Failed to create mainwindow\n");
    return false;
  }
  win.exists = true;
  for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};

  s_caption.clear();
  Window_SetCaptionText(g_WindowSettings.caption ? g_WindowSettings.caption : WINDOW_DEFAULT_CAPTION, true);

  const bool showCursor = (info & WINDOW_INFO_SHOW_CURSOR) && g_WindowSettings.showCursorOption;
  Host_ShowCursor(showCursor);
  win.cursorKind = showCursor ? 0 : -1;
  return true;
}

void Window_Destroy() {
  if (!g_Window.exists) return;
  Host_DestroyWindow();
  g_Window.exists = false;
  g_Window.mouseCaptureCount = 0;
  Window_OnDestroyed();
}

void Window_Show() { Host_ShowWindow(); }

void Window_Focus() { Host_FocusWindow(); }

void Window_SaveTouchPointers() {
  for (int i = 0; i < TOUCH_POINTER_COUNT; ++i) g_TouchPointersPrevious[i] = g_TouchPointers[i];
}

void Window_BringToFront() { Host_BringWindowToFront(); }

void Window_SetCaptionText(const char* text, bool force) {
  if (!text) text = "";
  if (!force && s_caption == text) return;
  s_caption = text;
  Host_SetWindowTitle(text);
}

int Display_GetFrequency() { return Host_GetDisplayRefreshRate(); }

bool Splash_ShouldShow() {
  const std::string path = std::string(Host_ProgramFolder()) + "splash.png";
  return Host_FileExists(path.c_str());
}

const char* Window_GetCaption() { return s_caption.c_str(); }

void Splash_Draw(int frame) {
  SplashState& sp = s_splash;
  if (frame < 0) {
    if (sp.texture >= 0) GR_Texture_Free(sp.texture);
    s_splash = SplashState{};
    return;
  }
  if (!sp.fileTried) {
    sp.fileTried = true;
    if (!ReadSplashFile(&sp.file) || !PngSize(sp.file, &sp.width, &sp.height)) sp.file.clear();
  }
  if (sp.file.empty()) return;
  if (!sp.textureTried) {
    sp.textureTried = true;
    sp.texture = GR_Texture_CreateFromImage(sp.file.data(), int(sp.file.size()), false);
  }
  if (sp.texture < 0) return;
  if (frame > 0) Timing_Sleep(500000, true);

  // Fitted to the window with the image's aspect; a window without area shows nothing.
  const float W = float(Display_GetWindowWidth()), H = float(Display_GetWindowHeight());
  if (!(W > 0 && H > 0)) return;
  const float r = W / H, o = float(sp.width) / float(sp.height);
  float x0 = 0, x1 = W, y0 = 0, y1 = H;
  if (r > o) {
    const float b = (1.0f - o / r) / 2.0f;
    x0 = b * W;
    x1 = (1.0f - b) * W;
  } else if (r < o) {
    const float c = (1.0f - r / o) / 2.0f;
    y0 = c * H;
    y1 = (1.0f - c) * H;
  }
  float view[16], projection[16];
  Matrix_Identity(view);
  Matrix_Build_Ortho(projection, W, -H, 1.0f, 32000.0f);
  GR_Matrix_Set_World_View_Projection(nullptr, view, projection);
  // The projection centres the window on the origin.
  x0 -= W / 2, x1 -= W / 2, y0 -= H / 2, y1 -= H / 2;
  float* v = static_cast<float*>(GR_Vertex_Reserve(4, GR_Texture_Get_Device(sp.texture), 24, 6));
  if (!v) return;
  PutSplashVertex(v + 0, 0, 0, x0, y0);
  PutSplashVertex(v + 6, 1, 0, x1, y0);
  PutSplashVertex(v + 12, 1, 1, x1, y1);
  PutSplashVertex(v + 18, 1, 1, x1, y1);
  PutSplashVertex(v + 24, 0, 1, x0, y1);
  PutSplashVertex(v + 30, 0, 0, x0, y0);
  GR_Vertex_Flush();
}

void GR_SetViewForRect(float x, float y, float width, float height, float angle) {
  constexpr float kDegToRad = 0.017453292f;
  // Render targets keep row 0 at the top like the back buffer, so no target flips y.
  constexpr float kTargetVerticalSign = 1.0f;
  const float cx = x + width / 2, cy = y + height / 2;
  const float eye[3] = {cx, cy, -16000.0f};
  const float target[3] = {cx, cy, 0.0f};
  const float up[3] = {std::sin(-angle * kDegToRad), std::cos(-angle * kDegToRad), 0.0f};
  float view[16], projection[16];
  Matrix_Build_LookAt(view, eye, target, up);
  Matrix_Build_Ortho(projection, width, -height * kTargetVerticalSign, 1.0f, 32000.0f);
  GR_Matrix_Set_World_View_Projection(nullptr, view, projection);
}

float ClampCoord16000(float value) {
  if (value < -16000.0f) return -16000.0f;
  if (value > 16000.0f) return 16000.0f;
  return value;
}

void GR_SetDepth(float depth) { s_depth = ClampCoord16000(depth); }
float GR_GetDepth() { return s_depth; }

bool Window_TakePauseRequest() {
  const bool requested = g_Window.pauseRequested;
  g_Window.pauseRequested = false;
  return requested;
}

bool Window_IsKeyHeld(int key) { return key >= 0 && key < 256 && g_Window.keyState[key]; }

bool Window_ProcessEvents() {
  bool quit = false;
  HostEvent e;
  while (Host_PollEvent(&e)) {
    if (e.kind == HOST_EVENT_QUIT) quit = true;
    else Window_HandleEvent(e);
  }
  return quit;
}

void Window_HandleEvent(const HostEvent& e) {
  switch (e.kind) {
    case HOST_EVENT_QUIT:
      break;
    case HOST_EVENT_CLOSE:
      Window_OnClose();
      break;
    case HOST_EVENT_SIZE: {
      const WindowSizeKind kind = e.state == HOST_WINDOW_MINIMIZED   ? WINDOW_SIZE_MINIMIZED
                                  : e.state == HOST_WINDOW_MAXIMIZED ? WINDOW_SIZE_MAXIMIZED
                                                                     : WINDOW_SIZE_RESTORED;
      Window_OnSize(kind, e.width, e.height);
      break;
    }
    case HOST_EVENT_FOCUS:
      // The game has one window, so losing the focus means another program took it.
      Window_OnActivate(e.active, false);
      Window_OnActivateApp(e.active);
      Window_OnFocus(e.active);
      break;
    case HOST_EVENT_KEY_DOWN:
      if (!Window_OnKeyDown(e.key, e.modifiers, e.repeat, e.extended, e.system) && e.key == 115) Window_OnClose();
      break;
    case HOST_EVENT_KEY_UP:
      Window_OnKeyUp(e.key, e.modifiers, e.extended);
      break;
    case HOST_EVENT_CHAR:
      Window_OnChar(e.unit);
      break;
    case HOST_EVENT_MOUSE_MOVE:
      Window_OnMouseMove(e.x, e.y);
      break;
    case HOST_EVENT_MOUSE_DOWN:
      Window_OnMouseDown(e.button, e.x, e.y);
      break;
    case HOST_EVENT_MOUSE_UP:
      Window_OnMouseUp(e.button, e.x, e.y);
      break;
    case HOST_EVENT_MOUSE_WHEEL:
      Window_OnMouseWheel(e.delta, e.modifiers);
      break;
    case HOST_EVENT_POINTER_DOWN:
      Window_OnPointerDown(e.id, e.x, e.y);
      break;
    case HOST_EVENT_POINTER_MOVE:
      Window_OnPointerUpdate(e.id, e.x, e.y);
      break;
    case HOST_EVENT_POINTER_UP:
      Window_OnPointerUp(e.id, e.x, e.y);
      break;
    case HOST_EVENT_DEVICE_CHANGE:
      Window_OnDeviceChange();
      break;
  }
}

void Window_OnClose() {
  Console_DebugPrintf("###game_end###254\n");
  Host_PostQuit();
}

void Window_OnDestroyed() { Host_PostQuit(); }

void Window_OnSize(WindowSizeKind kind, int clientWidth, int clientHeight) {
  GameWindow& win = g_Window;
  if (win.sizing || win.fullscreen) return;
  if (kind != WINDOW_SIZE_RESTORED && kind != WINDOW_SIZE_MAXIMIZED) return;
  if (win.ignoreNextSize) {
    win.ignoreNextSize = false;
    return;
  }
  const bool known = clientWidth != 0 && clientHeight != 0;
  if (win.displayResetCountdown > 0) {
    // A reset is already on its way: let it use the newest size. Without a
    // size-move loop around an interactive resize, the last size of a drag would
    // otherwise be lost.
    win.newClientWidth = known ? clientWidth : -1;
    win.newClientHeight = known ? clientHeight : -1;
    return;
  }
  RecordNewSize(known ? clientWidth : -1, known ? clientHeight : -1);
}

void Window_OnSizing() { g_Window.sizing = true; }

void Window_OnExitSizeMove(int clientWidth, int clientHeight) {
  if (!g_Window.sizing) return;
  g_Window.sizing = false;
  RecordNewSize(clientWidth < 1 ? 1 : clientWidth, clientHeight < 1 ? 1 : clientHeight);
}

void Window_OnActivate(bool active, bool otherWindowOfOurs) {
  if (!active && !otherWindowOfOurs) g_Window.pauseRequested = true;
  // A full screen the system refused (another window was in front) is tried again.
  if (active && g_Display.fullscreenRequested && !g_Display.fullscreenActive) {
    Console_ReleasePrintf("Trying to reset display as we're not in fullscreen\n");
    g_Window.displayResetCountdown = WINDOW_DISPLAY_RESET_FRAMES;
  }
}

void Window_OnActivateApp(bool active) {
  IO_ClearOnDeactivate();
  IO_Mouse_ClearDevice(0);
  g_Window.hasFocus = active;
  // No key message reaches an inactive window, so nothing it held is held now.
  if (!active)
    for (uint8_t& k : g_Window.keyState) k = 0;
}

void Window_OnFocus(bool gained) { g_Window.hasFocus = gained; }

bool Window_OnKeyDown(int key, int modifiers, bool repeat, bool extended, bool sys) {
  SetKeyState(key, extended, true);
  if (sys && key == 115) return false;
  IO_OnKeyDown(key, modifiers, repeat);
  if (int side = SideKey(key, extended)) IO_OnKeyDown(side, modifiers, repeat);
  return true;
}

void Window_OnKeyUp(int key, int modifiers, bool extended) {
  SetKeyState(key, extended, false);
  IO_OnKeyUp(key, modifiers);
  if (int side = SideKey(key, extended)) IO_OnKeyUp(side, modifiers);
}

void Window_OnChar(uint32_t unit) {
  IO_OnChar(unit);
  DebugOverlay_AddInputChar(unit);
}

void Window_OnMouseMove(int x, int y) { IO_OnMouseMove(x, y); }

void Window_OnMouseDown(int button, int x, int y) {
  if (button < 1 || button > 5) return;
  if (g_Window.mouseCaptureCount++ == 0) Host_CaptureMouse(true);
  IO_OnMouseDown(button, int16_t(x), int16_t(y));
}

void Window_OnMouseUp(int button, int x, int y) {
  if (button < 1 || button > 5) return;
  if (--g_Window.mouseCaptureCount <= 0) {
    g_Window.mouseCaptureCount = 0;
    Host_CaptureMouse(false);
  }
  IO_OnMouseUp(button, int16_t(x), int16_t(y));
}

int Window_OnMouseWheel(int delta, int /*modifiers*/) {
  bool handled = false;
  if (delta > 0) IO_OnWheelUp(&handled);
  else if (delta < 0) IO_OnWheelDown(&handled);
  return handled ? 0 : 1;
}

void Window_OnDeviceChange() { Gamepad_OnDeviceChange(); }

void Window_OnPointerDown(int id, int x, int y) {
  for (int i = 0; i < TOUCH_POINTER_COUNT; ++i) {
    TouchPointer& p = g_TouchPointers[i];
    if (p.state < 0) continue;
    p = {TOUCH_POINTER_DOWN, x, y, 0, id};
    if (i < IO_DEVICE_COUNT) IO_OnPointer(i, x, y, true);
    return;
  }
  // All 128 in use: the contact is not tracked.
}

void Window_OnPointerUpdate(int id, int x, int y) {
  TouchPointer* p = FindPointer(id);
  if (!p) return;
  p->x = x;
  p->y = y;
  p->state = TOUCH_POINTER_MOVED;
  const int i = int(p - g_TouchPointers);
  if (i < IO_DEVICE_COUNT) IO_OnPointer(i, x, y, true);
}

void Window_OnPointerUp(int id, int x, int y) {
  TouchPointer* p = FindPointer(id);
  if (!p) return;
  const int i = int(p - g_TouchPointers);
  if (i < IO_DEVICE_COUNT) IO_OnPointer(i, x, y, false);
  p->x = x;
  p->y = y;
  p->id = 0;
  p->state = 0;
}
