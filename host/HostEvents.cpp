// Translation of SDL events into host events. One SDL event may stand for several
// (typed text for one per UTF-16 unit, a key for its key-down and the control
// character it types); they wait in a queue of the host's own.
#include "host/HostEvents.h"

#include <cmath>
#include <deque>

#include "host/HostKeys.h"
#include "host/HostSDL.h"
#include "host/HostWindow.h"

namespace {
std::deque<HostEvent> s_pending;

HostEvent Make(HostEventKind kind) {
  HostEvent e;
  e.kind = kind;
  return e;
}

int Modifiers(Uint16 mod) {
  int m = 0;
  if (mod & KMOD_SHIFT) m |= HOST_MOD_SHIFT;
  if (mod & KMOD_ALT) m |= HOST_MOD_ALT;
  if (mod & KMOD_CTRL) m |= HOST_MOD_CTRL;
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

void Char(uint32_t unit) {
  HostEvent e = Make(HOST_EVENT_CHAR);
  e.unit = unit;
  s_pending.push_back(e);
}

void OnKey(const SDL_KeyboardEvent& k) {
  const HostKey key = Host_ScancodeToKey(k.keysym.scancode, (k.keysym.mod & KMOD_NUM) != 0);
  if (!key.key) return;
  HostEvent e = Make(k.type == SDL_KEYUP ? HOST_EVENT_KEY_UP : HOST_EVENT_KEY_DOWN);
  e.key = key.key;
  e.modifiers = Modifiers(k.keysym.mod);
  e.extended = key.extended;
  if (k.type == SDL_KEYUP) {
    s_pending.push_back(e);
    return;
  }
  e.repeat = k.repeat != 0;
  // Alt turns key messages into system ones, and so does F10 (121).
  e.system = (k.keysym.mod & KMOD_ALT) != 0 || key.key == 121;
  s_pending.push_back(e);
  // Text input carries printable characters only; the keys that type control
  // characters type them here, after their key-down, repeats included.
  if (!e.system && !(k.keysym.mod & KMOD_CTRL)) {
    if (int c = Host_KeyControlChar(k.keysym.scancode)) Char(uint32_t(c));
  }
}

void OnText(const char* text) {
  uint16_t units[SDL_TEXTINPUTEVENT_TEXT_SIZE * 2];
  size_t n = Host_Utf8ToUtf16(text, units, sizeof units / sizeof units[0]);
  if (n > sizeof units / sizeof units[0]) n = sizeof units / sizeof units[0];
  for (size_t i = 0; i < n; ++i) Char(units[i]);
}

void Focus(bool active) {
  HostEvent e = Make(HOST_EVENT_FOCUS);
  e.active = active;
  s_pending.push_back(e);
}

void OnWindowEvent(const SDL_WindowEvent& w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_CLOSE:
      s_pending.push_back(Make(HOST_EVENT_CLOSE));
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      SDL_Window* win = Host_SDLWindow();
      const Uint32 flags = win ? SDL_GetWindowFlags(win) : 0;
      HostEvent e = Make(HOST_EVENT_SIZE);
      if (flags & SDL_WINDOW_MINIMIZED) e.state = HOST_WINDOW_MINIMIZED;
      else if (flags & SDL_WINDOW_MAXIMIZED) e.state = HOST_WINDOW_MAXIMIZED;
      e.width = w.data1;
      e.height = w.data2;
      s_pending.push_back(e);
      break;
    }
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      Focus(true);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      Focus(false);
      break;
    default:
      break;
  }
}

void Mouse(HostEventKind kind, int button, int x, int y) {
  HostEvent e = Make(kind);
  e.button = button;
  e.x = x;
  e.y = y;
  s_pending.push_back(e);
}

void OnWheel(const SDL_MouseWheelEvent& w) {
  // 120 to a notch; fractional touchpad scrolls still count by their sign.
  float y = w.preciseY != 0.0f ? w.preciseY : float(w.y);
  if (w.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
  HostEvent e = Make(HOST_EVENT_MOUSE_WHEEL);
  e.delta = int(std::lround(y * 120.0f));
  if (e.delta == 0 && y != 0.0f) e.delta = y > 0 ? 1 : -1;
  e.modifiers = Modifiers(Uint16(SDL_GetModState()));
  s_pending.push_back(e);
}

// Finger ids are 64-bit and may be 0; pointer ids are 32-bit and 0 marks a free
// slot, so fold them into 1..0x7FFFFFFF.
int PointerId(SDL_FingerID id) { return int((uint64_t(id) % 0x7FFFFFFFu) + 1); }

void OnFinger(const SDL_TouchFingerEvent& f) {
  int w = 0, h = 0;
  Host_GetWindowClientSize(&w, &h);
  HostEvent e = Make(f.type == SDL_FINGERDOWN     ? HOST_EVENT_POINTER_DOWN
                     : f.type == SDL_FINGERMOTION ? HOST_EVENT_POINTER_MOVE
                                                  : HOST_EVENT_POINTER_UP);
  e.id = PointerId(f.fingerId);
  e.x = int(std::lround(double(f.x) * w));
  e.y = int(std::lround(double(f.y) * h));
  s_pending.push_back(e);
}

void Translate(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      s_pending.push_back(Make(HOST_EVENT_QUIT));
      break;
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
      Mouse(HOST_EVENT_MOUSE_MOVE, 0, e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (const int b = MouseButton(e.button.button)) {
        Mouse(e.type == SDL_MOUSEBUTTONDOWN ? HOST_EVENT_MOUSE_DOWN : HOST_EVENT_MOUSE_UP, b, e.button.x,
              e.button.y);
      }
      break;
    case SDL_MOUSEWHEEL:
      OnWheel(e.wheel);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      OnFinger(e.tfinger);
      break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
      s_pending.push_back(Make(HOST_EVENT_DEVICE_CHANGE));
      break;
    default:
      break;
  }
}
}  // namespace

bool Host_PollEvent(HostEvent* out) {
  for (;;) {
    if (!s_pending.empty()) {
      *out = s_pending.front();
      s_pending.pop_front();
      return true;
    }
    if (Host_TakeQuitWithoutQueue()) {
      *out = Make(HOST_EVENT_QUIT);
      return true;
    }
    if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    Translate(e);
  }
}

void Host_PushEvent(const HostEvent& event) { s_pending.push_back(event); }
