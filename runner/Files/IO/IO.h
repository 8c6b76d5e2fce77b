#pragma once
// Keyboard and mouse state. The window procedure handlers (Window.h) write a
// pending copy whenever messages are pumped; once per frame IO_Update makes it the
// current copy, which is all that scripts, built-ins and the step stages read, so
// a whole frame sees one consistent state and a key that goes down and up between
// two frames is still seen pressed and released.
//
// Key codes are virtual-key codes 0-255 (after the key map); anything above 255
// is dropped. Mouse buttons: 1 left, 2 right, 3 middle, 4 and 5 the extra
// buttons. Devices 0-9: 0 the mouse, 1-9 further touch contacts. Flags are bytes
// holding 0 or 1. Game thread only.
#include <cstdint>

constexpr int IO_KEY_COUNT = 256;
constexpr int IO_DEVICE_COUNT = 10;
constexpr int IO_BUTTON_COUNT = 5;
constexpr int IO_TEXT_SIZE = 1025;   // typed text elements, the terminator included
constexpr int IO_TEXT_TYPED_MAX = 1023;  // typing beyond this restarts the text

struct IOCurrentState {
  uint8_t keyDown[IO_KEY_COUNT];
  uint8_t keyPressed[IO_KEY_COUNT];
  uint8_t keyReleased[IO_KEY_COUNT];
  int32_t currentKey;  // keyboard_key: the key that went down last and is held, 0 when none
  int32_t lastKey;     // keyboard_lastkey
  int32_t lastChar;    // keyboard_lastchar: last UTF-16 unit, control characters included
  uint32_t text[IO_TEXT_SIZE];  // keyboard_string, one UTF-16 unit per element, 0-terminated
  int32_t button[IO_DEVICE_COUNT];      // mouse_button: last button down, 0 after any goes up
  int32_t lastButton[IO_DEVICE_COUNT];  // mouse_lastbutton
  // Indexed device * IO_BUTTON_COUNT + (button - 1).
  uint8_t buttonDown[IO_DEVICE_COUNT * IO_BUTTON_COUNT];
  uint8_t buttonPressed[IO_DEVICE_COUNT * IO_BUTTON_COUNT];
  uint8_t buttonReleased[IO_DEVICE_COUNT * IO_BUTTON_COUNT];
  uint8_t wheelUp[IO_DEVICE_COUNT];
  uint8_t wheelDown[IO_DEVICE_COUNT];
  int32_t x[IO_DEVICE_COUNT];  // device position in window client pixels
  int32_t y[IO_DEVICE_COUNT];
  int32_t windowMouseX, windowMouseY;    // device 0 again, for recording and mock input
  int32_t screenCursorX, screenCursorY;  // desktop cursor at the snapshot (only recorded)
  // Restored by input playback, zero otherwise; folded into the keyboard stage.
  uint8_t anyKeyDown, anyKeyPressed, anyKeyReleased;
  bool operator==(const IOCurrentState&) const = default;
};

struct IOPendingState {
  uint8_t keyDown[IO_KEY_COUNT];
  uint8_t keyPressed[IO_KEY_COUNT];
  uint8_t keyReleased[IO_KEY_COUNT];
  int32_t currentKey;
  int32_t lastKey;
  int32_t previousKey;  // the current key as it was before the latest key-down
  int32_t lastChar;
  uint32_t text[IO_TEXT_SIZE];
  // Device 0 only; buttons indexed button - 1.
  int32_t button;
  int32_t lastButton;
  uint8_t buttonDown[IO_BUTTON_COUNT];
  uint8_t buttonPressed[IO_BUTTON_COUNT];
  uint8_t buttonReleased[IO_BUTTON_COUNT];
  uint8_t wheelUp, wheelDown;
  int32_t mouseX, mouseY;  // signed 16-bit client position from the last mouse move
  int32_t pointerFlags[IO_DEVICE_COUNT];  // 1 while that slot's touch contact is down
  int32_t previousPointerFlags[IO_DEVICE_COUNT];
  bool operator==(const IOPendingState&) const = default;
};

// Virtual keys: on-screen rectangles that touches turn into key or button states.
struct VirtualKey {
  uint16_t flags;  // bit 0 in use, bit 1 shown
  int16_t slot;    // own index; the script handle is slot + 1
  int32_t left, top, right, bottom;  // room coordinates
  int32_t width, height;
  uint8_t reserved[8];
  uint32_t key;
  uint32_t button;  // used in place of the key code when that is 0
  bool operator==(const VirtualKey&) const = default;
};
constexpr int IO_VIRTUAL_KEY_COUNT = 128;

struct IOState {
  IOCurrentState current;
  IOPendingState pending;
  int32_t textLength;  // elements before the terminator, shared by both copies
  int32_t keyMap[IO_KEY_COUNT];
  VirtualKey virtualKeys[IO_VIRTUAL_KEY_COUNT];
  // Which virtual keys a pointer touched in the previous frame (one per slot).
  uint8_t virtualKeyTouched[IO_VIRTUAL_KEY_COUNT];
  // Both copies zero, the key map the identity, every virtual key free.
  IOState() : current(), pending(), textLength(0), keyMap(), virtualKeys(), virtualKeyTouched() {
    for (int i = 0; i < IO_KEY_COUNT; ++i) keyMap[i] = i;
    for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) virtualKeys[i].slot = int16_t(i);
  }
  bool operator==(const IOState&) const = default;
};
extern IOState g_IO;

// Puts back the start values.
void IO_Init();
// Once per frame before the step: clears the current pressed, released and wheel
// flags, then takes the snapshot.
void IO_Update();
// Moves the pending state into the current state.
void IO_StartFrame();

// Handlers called by the window procedure. modifiers: bit 0 Shift, 1 Alt, 2 Ctrl.
void IO_OnKeyDown(int key, int modifiers, bool repeat);
void IO_OnKeyUp(int key, int modifiers);
void IO_OnChar(uint32_t unit);
void IO_OnMouseDown(int button, int x, int y);
void IO_OnMouseUp(int button, int x, int y);
void IO_OnMouseMove(int x, int y);
void IO_OnWheelUp(bool* handled);
void IO_OnWheelDown(bool* handled);
// A touch contact in pointer slot `device` (0-9): its position and whether it is down.
void IO_OnPointer(int device, int x, int y, bool down);

// Clearing.
void IO_Clear();
void IO_ClearOnDeactivate();
// Down, pressed and released of one key in both copies; codes outside 0-255 do nothing.
void IO_ClearKey(int key);
void IO_Mouse_ClearDevice(int device);
void IO_Mouse_Clear_Button(int button, int device);

// Key map (keyboard_set_map): codes 0-255 map through it, others to themselves.
int IO_GetKeyMap(int key);
void IO_SetKeyMap(int key, int mapped);

// Readers of the current state; out-of-range arguments answer 0 or false.
bool IO_KeyDown(int key);
bool IO_KeyPressed(int key);
bool IO_KeyReleased(int key);
int IO_GetKeyboardKey();
int IO_GetLastKey();
bool IO_Mouse_Button_Down(int button, int device);
bool IO_Mouse_Button_Pressed(int button, int device);
bool IO_Mouse_Button_Released(int button, int device);
bool IO_MouseWheelUp(int device);
bool IO_MouseWheelDown(int device);
int IO_Mouse_GetButton(int device);
int IO_Mouse_GetLastButton(int device);
// Accept buttons 1-5 only and write the current copy, so the next snapshot
// replaces the value.
void IO_Mouse_SetButton(int button, int device);
void IO_Mouse_SetLastButton(int button, int device);
int IO_Keyboard_GetLastChar();
// Stores the low 8 bits of c, sign-extended, in both copies.
void IO_Keyboard_SetLastChar(int c);
// keyboard_key and keyboard_lastkey written by scripts: both copies; codes of 256 and
// above are ignored.
void IO_SetKeyboardKey(int key);
void IO_SetLastKey(int key);
// The typed text (keyboard_string) as UTF-8, in a buffer that stays valid until the
// next call; and its replacement by a UTF-8 text (null empties it), in both copies,
// keeping the first 1024 UTF-16 units.
const char* IO_GetKeyboardString();
void IO_SetKeyboardString(const char* text);
// The position of a device in room coordinates (mouse_x, mouse_y): the window position
// taken through the view it lies in.
float IO_Mouse_X(int device);
float IO_Mouse_Y(int device);

constexpr uint16_t VIRTUALKEY_IN_USE = 0x1;
constexpr uint16_t VIRTUALKEY_SHOWN = 0x2;

// The first free record (flags 0), or null when all are in use.
VirtualKey* IO_VirtualKey_Alloc();
void IO_VirtualKey_Delete(int slot);
void IO_VirtualKey_ClearAll();
// The virtual-key pass of the frame update: every pointer down this frame (the
// frame's copy of the pointer slots; the mouse's left button is slot 0) is taken into
// GUI coordinates, and each in-use key whose rectangle holds it (left <= x < right,
// top <= y < bottom) acts as its key, or as its mouse button of device 0: pressed in
// the first frame touched, down while the touch lasts, released in the frame after.
void IO_UpdateVirtualKeys();
// Draws the shown virtual keys over the frame: white rectangles in window pixels, the
// GUI rectangle of each mapped onto the application surface's place.
void IO_DrawVirtualKeys();
void VirtualKeys_Draw();
