// Translation of SDL events into calls of the runner's window procedure
// handlers. This is the one place that knows both sides.
#include <cmath>

#include "Window.h"
#include "host/HostKeys.h"
#include "host/HostSDL.h"
#include "host/HostWindow.h"

namespace {
int Modifiers(Uint16 mod) {
  int m = 0;
  if (mod & KMOD_SHIFT) m |= 1;
  if (mod & KMOD_ALT) m |= 2;
  if (mod & KMOD_CTRL) m |= 4;
  return m;
}

int MouseButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 1;
    case SDL_BUTTON_RIGHT: return 2;
    case SDL_BUTTON_MIDDLE: return 3;
    case SDL_BUTTON_X1: return 4;
    case SDL_BUTTON_X2: return 5;
    default: return 0;
  }
}

void OnKey(const SDL_KeyboardEvent& k) {
  const HostKey key = Host_ScancodeToKey(k.keysym.scancode, (k.keysym.mod & KMOD_NUM) != 0);
  if (!key.key) return;
  const int mods = Modifiers(k.keysym.mod);
  if (k.type == SDL_KEYUP) {
    Window_OnKeyUp(key.key, mods, key.extended);
    return;
  }
  // Alt turns key messages into system ones, and so does F10 (121).
  const bool sys = (k.keysym.mod & KMOD_ALT) != 0 || key.key == 121;
  if (!Window_OnKeyDown(key.key, mods, k.repeat != 0, key.extended, sys)) {
    // Left to the default handling: Alt+F4 closes the window.
    if (key.key == 115) Window_OnClose();
    return;
  }
  // Text input carries printable characters only; the keys that type control
  // characters type them here, after their key-down, repeats included.
  if (!sys && !(k.keysym.mod & KMOD_CTRL)) {
    if (int c = Host_KeyControlChar(k.keysym.scancode)) Window_OnChar(uint32_t(c));
  }
}

void OnText(const char* text) {
  uint16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE * 2];
  size_t n = Host_Utf8ToUtf16(text, units, sizeof units / sizeof units[0]);
  if (n > sizeof units / sizeof units[0]) n = sizeof units / sizeof units[0];
  for (size_t i = 0; i < n; ++i) Window_OnChar(units[i]);
}

void OnWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
      Window_OnClose();
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      SDL_Window* win = Host_SDLWindow();
      const Uint32 flags = win ? SDL_GetWindowFlags(win) : 0;
      WindowSizeKind kind = WINDOW_SIZE_RESTORED;
      if (flags & SDL_WINDOW_MINIMIZED) kind = WINDOW_SIZE_MINIMIZED;
      else if (flags & SDL_WINDOW_MAXIMIZED) kind = WINDOW_SIZE_MAXIMIZED;
      Window_OnSize(kind, w.data1, w.data2);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Window_OnActivate(true, false);
      Window_OnActivateApp(true);
      Window_OnFocus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      // The game has one window, so losing the focus means another program took it.
      Window_OnActivate(false, false);
      Window_OnActivateApp(false);
      Window_OnFocus(false);
      break;
    default:
      break;
  }
}

// Finger ids are 64-bit and may be 0; pointer ids are 32-bit and 0 marks a free
// slot, so fold them into 1..0x7FFFFFFF.
int PointerId(SDL_FingerID id) { return int((uint64_t(id) % 0x7FFFFFFFu) + 1); }

void OnFinger(const SDL_TouchFingerEvent& f) {
  int w = 0, h = 0;
  Host_GetWindowClientSize(&w, &h);
  const int x = int(std::lround(double(f.x) * w));
  const int y = int(std::lround(double(f.y) * h));
  const int id = PointerId(f.fingerId);
  if (f.type == SDL_FINGERDOWN) Window_OnPointerDown(id, x, y);
  else if (f.type == SDL_FINGERMOTION) Window_OnPointerUpdate(id, x, y);
  else Window_OnPointerUp(id, x, y);
}
}  // namespace

bool Host_TranslateEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_WINDOWEVENT:
      OnWindowEvent(e.window);
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      OnKey(e.key);
      break;
    case SDL_TEXTINPUT:
      OnText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      Window_OnMouseMove(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int b = MouseButton(e.button.button);
      if (!b) break;
      if (e.type == SDL_MOUSEBUTTONDOWN) Window_OnMouseDown(b, e.button.x, e.button.y);
      else Window_OnMouseUp(b, e.button.x, e.button.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // 120 to a notch; fractional touchpad scrolls still count by their sign.
      float y = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : float(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      int delta = int(std::lround(y * 120.0f));
      if (delta == 0 && y != 0.0f) delta = y > 0 ? 1 : -1;
      Window_OnMouseWheel(delta, Modifiers(Uint16(SDL_GetModState())));
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      OnFinger(e.tfinger);
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      Window_OnDeviceChange();
      break;
    default:
      break;
  }
  return true;
}

bool Host_PumpEvents() {
  bool quit = Host_TakeQuitWithoutQueue();
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return quit;
  SDL_Event e;
  while (SDL_PollEvent(&e))
    if (!Host_TranslateEvent(e)) quit = true;
  return quit;
}
