#pragma once
// Keyboard and text translation of the host: SDL scancodes to the runner's
// virtual-key codes (0-255, the codes scripts, key bindings and saved key files
// use) and typed text to UTF-16 code units.
#include <cstddef>
#include <cstdint>

struct HostKey {
  int key;        // virtual-key code, 0 when the scancode has none
  bool extended;  // extended key; also set for the right-hand Shift, Ctrl and Alt
};

// numLock picks what the keypad digits and the keypad point mean, as the
// keyboard layout does: digits when on, the navigation keys when off.
HostKey Host_ScancodeToKey(int scancode, bool numLock);

// Splits UTF-8 text into UTF-16 code units (surrogate pairs outside the Basic
// Multilingual Plane). A malformed sequence gives U+FFFD and decoding resumes at
// the next byte. Writes at most `capacity` units; returns the number of units the
// whole text needs.
size_t Host_Utf8ToUtf16(const char* text, uint16_t* out, size_t capacity);

// The control character a key also types (Backspace 8, Tab 9, Enter 13,
// Escape 27), 0 for every other key.
int Host_KeyControlChar(int scancode);

// The keyboard as SDL sees it now, for the game window only: whether a key with this
// virtual-key code is held. Nothing is held while the window lacks the keyboard
// focus, so keys typed into other programs are never seen. Shift, Ctrl and Alt (16,
// 17, 18) are held when either side is.
bool Host_KeyHeldNow(int key);
// Whether Num Lock is on, as SDL tracks it for the game window.
bool Host_NumLockOn();
