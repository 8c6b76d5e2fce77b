#pragma once
// Gamepads and the operating system's legacy joystick calls. Game thread only.
#include <cstdint>

// The legacy joystick position: axes 0-65535, button bits.
struct LegacyJoystickState {
  uint32_t x;
  uint32_t y;
  uint32_t buttons;
};
// The legacy calls for joysticks 0 and 1: whether it is there, and its position;
// false when it is not.
bool Joystick_GetPos(int joystick);
bool Joystick_GetPosEx(int joystick, LegacyJoystickState* out);
// Raises the "gamepad discovered" system event for every connected pad (after a
// restart).
void Gamepad_ReportDiscovered();
// A device came or went: the pads and joysticks are enumerated again.
void Gamepad_OnDeviceChange();
