// The input devices beyond keyboard and mouse until they exist: no joystick, no pad,
// no virtual key.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO.h"

[[gnu::weak]] bool Joystick_GetPos(int) { return false; }
[[gnu::weak]] bool Joystick_GetPosEx(int, LegacyJoystickState*) { return false; }
[[gnu::weak]] void Gamepad_ReportDiscovered() {}
[[gnu::weak]] void Gamepad_OnDeviceChange() {}
[[gnu::weak]] void IO_DrawVirtualKeys() {}
