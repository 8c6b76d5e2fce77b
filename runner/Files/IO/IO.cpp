// Keyboard and mouse state: the handlers the window procedure calls, the
// per-frame snapshot and the readers of the current copy.
#include "Files/IO/IO.h"

#include <cstring>

#include "Files/Function/Function_String.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/InputRecording.h"
#include "Window.h"
#include "host/HostWindow.h"

IOState g_IO;

namespace {
bool ValidKey(int key) { return key >= 0 && key < IO_KEY_COUNT; }
bool ValidButton(int button) { return button >= 1 && button <= IO_BUTTON_COUNT; }
bool ValidDevice(int device) { return device >= 0 && device < IO_DEVICE_COUNT; }
int ButtonIndex(int button, int device) { return device * IO_BUTTON_COUNT + button - 1; }

void ClearKeyTables() {
  std::memset(g_IO.current.keyDown, 0, sizeof g_IO.current.keyDown);
  std::memset(g_IO.current.keyPressed, 0, sizeof g_IO.current.keyPressed);
  std::memset(g_IO.current.keyReleased, 0, sizeof g_IO.current.keyReleased);
  std::memset(g_IO.pending.keyDown, 0, sizeof g_IO.pending.keyDown);
  std::memset(g_IO.pending.keyPressed, 0, sizeof g_IO.pending.keyPressed);
  std::memset(g_IO.pending.keyReleased, 0, sizeof g_IO.pending.keyReleased);
}

// Left and right Shift are not reported by the window procedure; they are taken
// from the system key state at the snapshot, and only while Shift itself is down.
void DeriveShiftSide(int code) {
  const bool phys = Window_IsKeyHeld(code);
  const bool prev = g_IO.current.keyDown[code] != 0;
  if (phys && g_IO.pending.keyDown[16]) {
    g_IO.pending.keyDown[code] = 1;
    g_IO.pending.keyReleased[code] = 0;
    g_IO.pending.keyPressed[code] = phys != prev;
  } else {
    g_IO.pending.keyDown[code] = 0;
    g_IO.pending.keyPressed[code] = 0;
    g_IO.pending.keyReleased[code] = phys != prev;
  }
}
}  // namespace

void IO_Init() {
  g_IO = IOState();
  IO_OpenInputFile();
}

void IO_Update() {
  std::memset(g_IO.current.keyPressed, 0, sizeof g_IO.current.keyPressed);
  std::memset(g_IO.current.keyReleased, 0, sizeof g_IO.current.keyReleased);
  std::memset(g_IO.current.buttonPressed, 0, sizeof g_IO.current.buttonPressed);
  std::memset(g_IO.current.buttonReleased, 0, sizeof g_IO.current.buttonReleased);
  std::memset(g_IO.current.wheelUp, 0, sizeof g_IO.current.wheelUp);
  std::memset(g_IO.current.wheelDown, 0, sizeof g_IO.current.wheelDown);
  IO_StartFrame();
  IO_PlayInputFileFrame();
  Gamepad_Poll();
  IO_UpdateVirtualKeys();
  // The snapshot is complete: it is recorded, or a recording's frame replaces it.
  IO_RecordInputFileFrame();
  IO_RecorderStep();
}

void IO_StartFrame() {
  IOCurrentState& c = g_IO.current;
  IOPendingState& p = g_IO.pending;

  Host_GetGlobalMousePosition(&c.screenCursorX, &c.screenCursorY);
  c.x[0] = c.windowMouseX = p.mouseX;
  c.y[0] = c.windowMouseY = p.mouseY;
  g_TouchPointers[0].x = p.mouseX;
  g_TouchPointers[0].y = p.mouseY;

  DeriveShiftSide(160);
  DeriveShiftSide(161);

  c.lastChar = p.lastChar;
  std::memcpy(c.text, p.text, sizeof c.text);
  c.lastKey = p.lastKey;
  c.currentKey = p.currentKey;
  std::memcpy(c.keyDown, p.keyDown, sizeof c.keyDown);
  for (int k = 0; k < IO_KEY_COUNT; ++k) {
    c.keyPressed[k] |= p.keyPressed[k];
    c.keyReleased[k] |= p.keyReleased[k];
  }

  c.button[0] = p.button;
  c.lastButton[0] = p.lastButton;
  for (int b = 0; b < IO_BUTTON_COUNT; ++b) {
    c.buttonDown[b] = p.buttonDown[b];
    c.buttonPressed[b] |= p.buttonPressed[b];
    c.buttonReleased[b] |= p.buttonReleased[b];
  }
  c.wheelUp[0] = p.wheelUp;
  c.wheelDown[0] = p.wheelDown;

  // Touch contacts of slots 1-9 drive button 1 of their device.
  for (int d = 1; d < IO_DEVICE_COUNT; ++d) {
    const int32_t f = p.pointerFlags[d];
    const int i = ButtonIndex(1, d);
    c.buttonDown[i] = f != 0;
    if (f != p.previousPointerFlags[d]) {
      if (f == 1) c.buttonPressed[i] = 1;
      else if (f == 0) c.buttonReleased[i] = 1;
    }
    p.previousPointerFlags[d] = f;
  }

  std::memset(p.keyPressed, 0, sizeof p.keyPressed);
  std::memset(p.keyReleased, 0, sizeof p.keyReleased);
  std::memset(p.buttonPressed, 0, sizeof p.buttonPressed);
  std::memset(p.buttonReleased, 0, sizeof p.buttonReleased);
  p.wheelUp = p.wheelDown = 0;
}

void IO_OnKeyDown(int key, int /*modifiers*/, bool repeat) {
  const int k = IO_GetKeyMap(key);
  if (!ValidKey(k)) return;
  IOPendingState& p = g_IO.pending;
  p.previousKey = p.currentKey;
  p.currentKey = k;
  p.lastKey = k;
  // Auto-repeat never presses again.
  if (!p.keyDown[k] && !repeat) p.keyPressed[k] = 1;
  p.keyDown[k] = 1;
}

void IO_OnKeyUp(int key, int /*modifiers*/) {
  const int k = IO_GetKeyMap(key);
  if (!ValidKey(k)) return;
  IOPendingState& p = g_IO.pending;
  if (k == p.currentKey) {
    // Releasing the newest of two held keys hands "current" back to the older.
    if (ValidKey(p.previousKey) && p.keyDown[p.previousKey])
      p.currentKey = p.previousKey == k ? 0 : p.previousKey;
    else
      p.currentKey = 0;
  }
  p.keyDown[k] = 0;
  // Pressed stays: a key down and up between two snapshots is seen as both.
  p.keyReleased[k] = 1;
}

void IO_OnChar(uint32_t unit) {
  IOPendingState& p = g_IO.pending;
  p.lastChar = int32_t(unit);
  if (g_IO.textLength >= IO_TEXT_TYPED_MAX) {
    // A full text starts over from its first element rather than refusing input.
    g_IO.textLength = 1;
    std::memset(p.text + 1, 0, sizeof p.text - sizeof p.text[0]);
  }
  if (unit == 8) {
    if (g_IO.textLength > 0) --g_IO.textLength;
  } else if (unit >= 32) {
    p.text[g_IO.textLength++] = unit;
  }
  p.text[g_IO.textLength] = 0;
}

void IO_OnMouseDown(int button, int x, int y) {
  if (!ValidButton(button)) return;
  IOPendingState& p = g_IO.pending;
  p.lastButton = button;
  p.button = button;
  if (!p.buttonDown[button - 1]) p.buttonPressed[button - 1] = 1;
  p.buttonDown[button - 1] = 1;
  if (button == 1) g_TouchPointers[0] = {TOUCH_POINTER_DOWN, x, y, 0, 0};
}

void IO_OnMouseUp(int button, int x, int y) {
  if (!ValidButton(button)) return;
  IOPendingState& p = g_IO.pending;
  p.button = 0;
  p.buttonDown[button - 1] = 0;
  // Unlike keys, a click between two snapshots is seen only as released.
  p.buttonPressed[button - 1] = 0;
  p.buttonReleased[button - 1] = 1;
  if (button == 1) g_TouchPointers[0] = {0, x, y, 0, 0};
}

void IO_OnMouseMove(int x, int y) {
  g_IO.pending.mouseX = int16_t(x);
  g_IO.pending.mouseY = int16_t(y);
}

void IO_OnWheelUp(bool* handled) {
  g_IO.pending.wheelUp = 1;
  if (handled) *handled = true;
}

void IO_OnWheelDown(bool* handled) {
  g_IO.pending.wheelDown = 1;
  if (handled) *handled = true;
}

void IO_OnPointer(int device, int x, int y, bool down) {
  if (!ValidDevice(device)) return;
  g_IO.current.x[device] = x;
  g_IO.current.y[device] = y;
  g_IO.pending.pointerFlags[device] = down ? 1 : 0;
}

// The keyboard state of a deactivation, the typed text, and the mouse (device 0).
void IO_Clear() {
  std::memset(g_IO.current.text, 0, sizeof g_IO.current.text);
  std::memset(g_IO.pending.text, 0, sizeof g_IO.pending.text);
  g_IO.textLength = 0;
  IO_ClearOnDeactivate();
  IO_Mouse_ClearDevice(0);
}

void IO_ClearKey(int key) {
  if (key < 0 || key >= IO_KEY_COUNT) return;
  g_IO.current.keyDown[key] = g_IO.current.keyPressed[key] = g_IO.current.keyReleased[key] = 0;
  g_IO.pending.keyDown[key] = g_IO.pending.keyPressed[key] = g_IO.pending.keyReleased[key] = 0;
}

void IO_ClearOnDeactivate() {
  IOCurrentState& c = g_IO.current;
  IOPendingState& p = g_IO.pending;
  c.lastKey = c.currentKey = c.lastChar = 0;
  c.anyKeyDown = c.anyKeyPressed = c.anyKeyReleased = 0;
  p.lastKey = p.currentKey = p.lastChar = 0;
  ClearKeyTables();
}

void IO_Mouse_ClearDevice(int device) {
  if (!ValidDevice(device)) return;
  IOCurrentState& c = g_IO.current;
  c.button[device] = c.lastButton[device] = 0;
  for (int b = 1; b <= IO_BUTTON_COUNT; ++b) {
    const int i = ButtonIndex(b, device);
    c.buttonDown[i] = c.buttonPressed[i] = c.buttonReleased[i] = 0;
  }
  c.wheelUp[device] = c.wheelDown[device] = 0;
  if (device == 0) {
    IOPendingState& p = g_IO.pending;
    p.button = p.lastButton = 0;
    for (int b = 0; b < IO_BUTTON_COUNT; ++b) p.buttonDown[b] = p.buttonPressed[b] = p.buttonReleased[b] = 0;
    p.wheelUp = p.wheelDown = 0;
  }
}

void IO_Mouse_Clear_Button(int button, int device) {
  if (!ValidButton(button) || !ValidDevice(device)) return;
  const int i = ButtonIndex(button, device);
  g_IO.current.buttonDown[i] = g_IO.current.buttonPressed[i] = g_IO.current.buttonReleased[i] = 0;
  if (device == 0) {
    IOPendingState& p = g_IO.pending;
    p.buttonDown[button - 1] = p.buttonPressed[button - 1] = p.buttonReleased[button - 1] = 0;
  }
}

int IO_GetKeyMap(int key) { return ValidKey(key) ? g_IO.keyMap[key] : key; }

void IO_SetKeyMap(int key, int mapped) {
  if (ValidKey(key)) g_IO.keyMap[key] = mapped;
}

bool IO_KeyDown(int key) { return ValidKey(key) && g_IO.current.keyDown[key]; }
bool IO_KeyPressed(int key) { return ValidKey(key) && g_IO.current.keyPressed[key]; }
bool IO_KeyReleased(int key) { return ValidKey(key) && g_IO.current.keyReleased[key]; }
int IO_GetKeyboardKey() { return g_IO.current.currentKey; }
int IO_GetLastKey() { return g_IO.current.lastKey; }

bool IO_Mouse_Button_Down(int button, int device) {
  return ValidButton(button) && ValidDevice(device) && g_IO.current.buttonDown[ButtonIndex(button, device)];
}
bool IO_Mouse_Button_Pressed(int button, int device) {
  return ValidButton(button) && ValidDevice(device) && g_IO.current.buttonPressed[ButtonIndex(button, device)];
}
bool IO_Mouse_Button_Released(int button, int device) {
  return ValidButton(button) && ValidDevice(device) && g_IO.current.buttonReleased[ButtonIndex(button, device)];
}
bool IO_MouseWheelUp(int device) { return ValidDevice(device) && g_IO.current.wheelUp[device]; }
bool IO_MouseWheelDown(int device) { return ValidDevice(device) && g_IO.current.wheelDown[device]; }
int IO_Mouse_GetButton(int device) { return ValidDevice(device) ? g_IO.current.button[device] : 0; }
int IO_Mouse_GetLastButton(int device) { return ValidDevice(device) ? g_IO.current.lastButton[device] : 0; }

void IO_Mouse_SetButton(int button, int device) {
  if (ValidButton(button) && ValidDevice(device)) g_IO.current.button[device] = button;
}
void IO_Mouse_SetLastButton(int button, int device) {
  if (ValidButton(button) && ValidDevice(device)) g_IO.current.lastButton[device] = button;
}

int IO_Keyboard_GetLastChar() { return g_IO.current.lastChar; }

void IO_Keyboard_SetLastChar(int c) {
  const int32_t v = int8_t(uint8_t(c & 0xFF));
  g_IO.current.lastChar = v;
  g_IO.pending.lastChar = v;
}

void IO_SetKeyboardKey(int key) {
  if (key >= IO_KEY_COUNT) return;
  g_IO.current.currentKey = key;
  g_IO.pending.currentKey = key;
}

void IO_SetLastKey(int key) {
  if (key >= IO_KEY_COUNT) return;
  g_IO.current.lastKey = key;
  g_IO.pending.lastKey = key;
}

const char* IO_GetKeyboardString() {
  // Each UTF-16 unit takes at most 3 bytes of UTF-8 (a pair takes 4 for 2 units).
  static char s_text[IO_TEXT_SIZE * 3 + 1];
  char* out = s_text;
  const uint32_t* units = g_IO.current.text;
  for (int i = 0; i < IO_TEXT_SIZE && units[i]; ++i) {
    uint32_t c = units[i] & 0xFFFF;
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < IO_TEXT_SIZE && (units[i + 1] & 0xFC00) == 0xDC00) {
      c = 0x10000 + ((c - 0xD800) << 10) + ((units[i + 1] & 0xFFFF) - 0xDC00);
      ++i;
    }
    UTF8_PutChar(&out, c);
  }
  *out = 0;
  return s_text;
}

void IO_SetKeyboardString(const char* text) {
  uint32_t units[IO_TEXT_SIZE] = {};
  int n = 0;
  constexpr int kMax = IO_TEXT_SIZE - 1;
  for (const char* p = text ? text : ""; *p && n < kMax;) {
    const uint32_t c = UTF8_GetChar(&p);
    if (c >= 0x10000) {
      if (n + 2 > kMax) break;
      units[n++] = 0xD800 + ((c - 0x10000) >> 10);
      units[n++] = 0xDC00 + ((c - 0x10000) & 0x3FF);
    } else {
      units[n++] = c;
    }
  }
  std::memcpy(g_IO.current.text, units, sizeof units);
  std::memcpy(g_IO.pending.text, units, sizeof units);
  g_IO.textLength = n;
}

VirtualKey* IO_VirtualKey_Alloc() {
  for (VirtualKey& k : g_IO.virtualKeys)
    if (k.flags == 0) return &k;
  return nullptr;
}

void IO_VirtualKey_Delete(int slot) {
  if (slot >= 0 && slot < IO_VIRTUAL_KEY_COUNT) g_IO.virtualKeys[slot].flags = 0;
}

void IO_VirtualKey_ClearAll() {
  for (VirtualKey& k : g_IO.virtualKeys) k.flags = 0;
}
