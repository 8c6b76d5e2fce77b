#include "host/HostKeys.h"

#include <SDL_scancode.h>

namespace {
// Key codes with a name, for the table below.
enum : uint8_t {
  K_BACK = 0x08, K_TAB = 0x09, K_CLEAR = 0x0C, K_RETURN = 0x0D, K_SHIFT = 0x10, K_CONTROL = 0x11,
  K_MENU = 0x12, K_PAUSE = 0x13, K_CAPITAL = 0x14, K_ESCAPE = 0x1B, K_SPACE = 0x20,
  K_PRIOR = 0x21, K_NEXT = 0x22, K_END = 0x23, K_HOME = 0x24, K_LEFT = 0x25, K_UP = 0x26,
  K_RIGHT = 0x27, K_DOWN = 0x28, K_SNAPSHOT = 0x2C, K_INSERT = 0x2D, K_DELETE = 0x2E,
  K_LWIN = 0x5B, K_RWIN = 0x5C, K_APPS = 0x5D, K_SLEEP = 0x5F, K_NUMPAD0 = 0x60,
  K_MULTIPLY = 0x6A, K_ADD = 0x6B, K_SUBTRACT = 0x6D, K_DECIMAL = 0x6E, K_DIVIDE = 0x6F,
  K_F1 = 0x70, K_F13 = 0x7C, K_NUMLOCK = 0x90, K_SCROLL = 0x91,
  K_VOLUME_MUTE = 0xAD, K_VOLUME_DOWN = 0xAE, K_VOLUME_UP = 0xAF, K_MEDIA_NEXT = 0xB0,
  K_MEDIA_PREV = 0xB1, K_MEDIA_STOP = 0xB2, K_MEDIA_PLAY = 0xB3,
  K_OEM_1 = 0xBA, K_OEM_PLUS = 0xBB, K_OEM_COMMA = 0xBC, K_OEM_MINUS = 0xBD,
  K_OEM_PERIOD = 0xBE, K_OEM_2 = 0xBF, K_OEM_3 = 0xC0, K_OEM_4 = 0xDB, K_OEM_5 = 0xDC,
  K_OEM_6 = 0xDD, K_OEM_7 = 0xDE, K_OEM_102 = 0xE2,
};

struct Entry {
  uint8_t key;
  bool extended;
};

// Scancodes are positions on the keyboard; the codes are those of the same
// position on a US layout. Filled once, on first use.
struct KeyTable {
  Entry e[SDL_NUM_SCANCODES] = {};
  KeyTable() {
    for (int i = 0; i < 26; ++i) e[SDL_SCANCODE_A + i] = {uint8_t('A' + i), false};
    for (int i = 0; i < 9; ++i) e[SDL_SCANCODE_1 + i] = {uint8_t('1' + i), false};
    e[SDL_SCANCODE_0] = {'0', false};
    for (int i = 0; i < 12; ++i) e[SDL_SCANCODE_F1 + i] = {uint8_t(K_F1 + i), false};
    for (int i = 0; i < 12; ++i) e[SDL_SCANCODE_F13 + i] = {uint8_t(K_F13 + i), false};
    e[SDL_SCANCODE_RETURN] = {K_RETURN, false};
    e[SDL_SCANCODE_ESCAPE] = {K_ESCAPE, false};
    e[SDL_SCANCODE_BACKSPACE] = {K_BACK, false};
    e[SDL_SCANCODE_TAB] = {K_TAB, false};
    e[SDL_SCANCODE_SPACE] = {K_SPACE, false};
    e[SDL_SCANCODE_MINUS] = {K_OEM_MINUS, false};
    e[SDL_SCANCODE_EQUALS] = {K_OEM_PLUS, false};
    e[SDL_SCANCODE_LEFTBRACKET] = {K_OEM_4, false};
    e[SDL_SCANCODE_RIGHTBRACKET] = {K_OEM_6, false};
    e[SDL_SCANCODE_BACKSLASH] = {K_OEM_5, false};
    e[SDL_SCANCODE_NONUSHASH] = {K_OEM_5, false};
    e[SDL_SCANCODE_SEMICOLON] = {K_OEM_1, false};
    e[SDL_SCANCODE_APOSTROPHE] = {K_OEM_7, false};
    e[SDL_SCANCODE_GRAVE] = {K_OEM_3, false};
    e[SDL_SCANCODE_COMMA] = {K_OEM_COMMA, false};
    e[SDL_SCANCODE_PERIOD] = {K_OEM_PERIOD, false};
    e[SDL_SCANCODE_SLASH] = {K_OEM_2, false};
    e[SDL_SCANCODE_NONUSBACKSLASH] = {K_OEM_102, false};
    e[SDL_SCANCODE_CAPSLOCK] = {K_CAPITAL, false};
    e[SDL_SCANCODE_PRINTSCREEN] = {K_SNAPSHOT, true};
    e[SDL_SCANCODE_SCROLLLOCK] = {K_SCROLL, false};
    e[SDL_SCANCODE_PAUSE] = {K_PAUSE, false};
    e[SDL_SCANCODE_INSERT] = {K_INSERT, true};
    e[SDL_SCANCODE_HOME] = {K_HOME, true};
    e[SDL_SCANCODE_PAGEUP] = {K_PRIOR, true};
    e[SDL_SCANCODE_DELETE] = {K_DELETE, true};
    e[SDL_SCANCODE_END] = {K_END, true};
    e[SDL_SCANCODE_PAGEDOWN] = {K_NEXT, true};
    e[SDL_SCANCODE_RIGHT] = {K_RIGHT, true};
    e[SDL_SCANCODE_LEFT] = {K_LEFT, true};
    e[SDL_SCANCODE_DOWN] = {K_DOWN, true};
    e[SDL_SCANCODE_UP] = {K_UP, true};
    e[SDL_SCANCODE_NUMLOCKCLEAR] = {K_NUMLOCK, true};
    e[SDL_SCANCODE_KP_DIVIDE] = {K_DIVIDE, true};
    e[SDL_SCANCODE_KP_MULTIPLY] = {K_MULTIPLY, false};
    e[SDL_SCANCODE_KP_MINUS] = {K_SUBTRACT, false};
    e[SDL_SCANCODE_KP_PLUS] = {K_ADD, false};
    e[SDL_SCANCODE_KP_ENTER] = {K_RETURN, true};
    for (int i = 0; i < 9; ++i) e[SDL_SCANCODE_KP_1 + i] = {uint8_t(K_NUMPAD0 + 1 + i), false};
    e[SDL_SCANCODE_KP_0] = {K_NUMPAD0, false};
    e[SDL_SCANCODE_KP_PERIOD] = {K_DECIMAL, false};
    e[SDL_SCANCODE_APPLICATION] = {K_APPS, true};
    e[SDL_SCANCODE_MENU] = {K_APPS, true};
    e[SDL_SCANCODE_MUTE] = {K_VOLUME_MUTE, true};
    e[SDL_SCANCODE_VOLUMEUP] = {K_VOLUME_UP, true};
    e[SDL_SCANCODE_VOLUMEDOWN] = {K_VOLUME_DOWN, true};
    e[SDL_SCANCODE_AUDIONEXT] = {K_MEDIA_NEXT, true};
    e[SDL_SCANCODE_AUDIOPREV] = {K_MEDIA_PREV, true};
    e[SDL_SCANCODE_AUDIOSTOP] = {K_MEDIA_STOP, true};
    e[SDL_SCANCODE_AUDIOPLAY] = {K_MEDIA_PLAY, true};
    e[SDL_SCANCODE_AUDIOMUTE] = {K_VOLUME_MUTE, true};
    e[SDL_SCANCODE_SLEEP] = {K_SLEEP, true};
    e[SDL_SCANCODE_LCTRL] = {K_CONTROL, false};
    e[SDL_SCANCODE_RCTRL] = {K_CONTROL, true};
    e[SDL_SCANCODE_LSHIFT] = {K_SHIFT, false};
    e[SDL_SCANCODE_RSHIFT] = {K_SHIFT, true};
    e[SDL_SCANCODE_LALT] = {K_MENU, false};
    e[SDL_SCANCODE_RALT] = {K_MENU, true};
    e[SDL_SCANCODE_LGUI] = {K_LWIN, true};
    e[SDL_SCANCODE_RGUI] = {K_RWIN, true};
  }
};

const KeyTable& Table() {
  static const KeyTable table;
  return table;
}

// The keypad without Num Lock: the navigation key printed under each digit.
uint8_t KeypadNavigation(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return K_INSERT;
    case SDL_SCANCODE_KP_1: return K_END;
    case SDL_SCANCODE_KP_2: return K_DOWN;
    case SDL_SCANCODE_KP_3: return K_NEXT;
    case SDL_SCANCODE_KP_4: return K_LEFT;
    case SDL_SCANCODE_KP_5: return K_CLEAR;
    case SDL_SCANCODE_KP_6: return K_RIGHT;
    case SDL_SCANCODE_KP_7: return K_HOME;
    case SDL_SCANCODE_KP_8: return K_UP;
    case SDL_SCANCODE_KP_9: return K_PRIOR;
    case SDL_SCANCODE_KP_PERIOD: return K_DELETE;
    default: return 0;
  }
}
}  // namespace

HostKey Host_ScancodeToKey(int scancode, bool numLock) {
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return {0, false};
  if (!numLock) {
    if (uint8_t nav = KeypadNavigation(scancode)) return {nav, false};
  }
  const Entry& e = Table().e[scancode];
  return {e.key, e.extended};
}

int Host_KeyControlChar(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: return 8;
    case SDL_SCANCODE_TAB: return 9;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return 13;
    case SDL_SCANCODE_ESCAPE: return 27;
    default: return 0;
  }
}

size_t Host_Utf8ToUtf16(const char* text, uint16_t* out, size_t capacity) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  size_t n = 0;
  auto put = [&](uint32_t unit) {
    if (n < capacity) out[n] = uint16_t(unit);
    ++n;
  };
  while (*s) {
    uint32_t c = *s;
    int extra = 0;
    uint32_t min = 0;
    if (c < 0x80) {
      ++s;
      put(c);
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, c &= 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, c &= 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, c &= 0x07, min = 0x10000;
    } else {
      ++s;
      put(0xFFFD);
      continue;
    }
    int i = 1;
    for (; i <= extra; ++i) {
      if ((s[i] & 0xC0) != 0x80) break;  // also stops at the terminator
      c = (c << 6) | (s[i] & 0x3F);
    }
    if (i <= extra || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      ++s;
      put(0xFFFD);
      continue;
    }
    s += extra + 1;
    if (c >= 0x10000) {
      c -= 0x10000;
      put(0xD800 | (c >> 10));
      put(0xDC00 | (c & 0x3FF));
    } else {
      put(c);
    }
  }
  return n;
}

#include <SDL_keyboard.h>
#include <SDL_video.h>

#include "host/HostSDL.h"

bool Host_KeyHeldNow(int key) {
  if (key < 0 || key > 255) return false;
  SDL_Window* w = Host_SDLWindow();
  if (!w || SDL_GetKeyboardFocus() != w) return false;
  int count = 0;
  const Uint8* state = SDL_GetKeyboardState(&count);
  if (!state) return false;
  const bool numLock = Host_NumLockOn();
  for (int sc = 0; sc < count; ++sc) {
    if (!state[sc]) continue;
    const HostKey hk = Host_ScancodeToKey(sc, numLock);
    if (hk.key == key) return true;
    // Shift, Ctrl and Alt also answer for their left (160, 162, 164) and right codes.
    if (hk.key >= 16 && hk.key <= 18 && key == 160 + 2 * (hk.key - 16) + (hk.extended ? 1 : 0)) return true;
  }
  return false;
}

bool Host_NumLockOn() { return (SDL_GetModState() & KMOD_NUM) != 0; }
