#pragma once
// The window messages of the host as plain events: SDL's events translated into the
// terms of a window procedure (virtual-key codes, UTF-16 units, client positions, 120
// to a wheel notch). The program's message pump polls them one at a time; tests and
// recorded input may push their own into the same queue. Game thread only.
#include <cstdint>

enum HostEventKind : uint8_t {
  HOST_EVENT_QUIT,           // the quit message (Host_PostQuit)
  HOST_EVENT_CLOSE,          // the user asked to close the window (close button, Alt+F4)
  HOST_EVENT_SIZE,           // the client area: width, height, state
  HOST_EVENT_FOCUS,          // the window gained (active) or lost the input focus
  HOST_EVENT_KEY_DOWN,       // key, modifiers, repeat, extended, system
  HOST_EVENT_KEY_UP,         // key, modifiers, extended
  HOST_EVENT_CHAR,           // unit
  HOST_EVENT_MOUSE_MOVE,     // x, y
  HOST_EVENT_MOUSE_DOWN,     // button, x, y
  HOST_EVENT_MOUSE_UP,       // button, x, y
  HOST_EVENT_MOUSE_WHEEL,    // delta, modifiers
  HOST_EVENT_POINTER_DOWN,   // id, x, y: a touch contact
  HOST_EVENT_POINTER_MOVE,   // id, x, y
  HOST_EVENT_POINTER_UP,     // id, x, y
  HOST_EVENT_DEVICE_CHANGE,  // a game controller or joystick came or went
};

enum HostWindowState : uint8_t { HOST_WINDOW_RESTORED, HOST_WINDOW_MINIMIZED, HOST_WINDOW_MAXIMIZED };

// Modifier bits of key and wheel events.
constexpr int HOST_MOD_SHIFT = 1;
constexpr int HOST_MOD_ALT = 2;
constexpr int HOST_MOD_CTRL = 4;

struct HostEvent {
  HostEventKind kind = HOST_EVENT_QUIT;
  int key = 0;          // virtual-key code 1-255
  int modifiers = 0;    // HOST_MOD_* held
  bool repeat = false;  // auto-repeat of a held key
  bool extended = false;  // the key's extended bit; also set for the right-hand Shift
  bool system = false;  // a system key message: Alt held, or F10
  uint32_t unit = 0;    // one UTF-16 code unit
  int button = 0;       // 1 left, 2 right, 3 middle, 4 and 5 the side buttons
  int x = 0, y = 0;     // client-area position
  int delta = 0;        // wheel: 120 a notch, positive up
  int id = 0;           // touch contact, 1..0x7FFFFFFF
  int width = 0, height = 0;
  HostWindowState state = HOST_WINDOW_RESTORED;
  bool active = false;
};

// Takes the next event: first those pushed or left from an earlier translation, then
// a quit posted while no event queue existed, then the system's own. False when none
// is waiting.
bool Host_PollEvent(HostEvent* out);
// Appends an event behind those already waiting.
void Host_PushEvent(const HostEvent& event);
