#pragma once
// Gamepads: a table of pad slots. Slots 0-3 hold the devices SDL recognises as game
// controllers, read with the XInput button codes the game's bindings use; slots 4-11
// hold other joysticks, turned into the standard layout by the mapping database keyed
// by the device's SDL GUID (raw layout without a mapping). Connection changes post the
// asynchronous system event (75) {"event_type": "gamepad discovered" or "gamepad
// lost", "pad_index": slot}. Also the legacy joystick calls, which read the first two
// SDL joysticks. Game thread only.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Files/IO/GamepadMapping.h"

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

// Code modifier bits: an axis used as a button, its negative side, a negated axis.
constexpr int32_t GAMEPAD_AXIS_AS_BUTTON = 0x1000, GAMEPAD_NEGATIVE_SIDE = 0x2000, GAMEPAD_NEGATE = 0x8000;

struct CGamepad {
  bool connected = false;
  int32_t buttonCount = 0, axisCount = 0, hatCount = 0;
  std::vector<float> previousButtons, buttons, axes, previousAxes;
  std::vector<uint32_t> hats, previousHats;
  std::optional<GamepadMapping> mapping;
  std::optional<std::string> guid;  // none for the controller slots
  float threshold = 0.5f;
  float deadZone = 0.0f;
  float leftMotor = 0.0f, rightMotor = 0.0f;
  std::string description;
  int32_t device = -1;  // the SDL instance id feeding the slot, -1 when none
  bool rumbling = false;  // motor levels were last sent non-zero
  bool operator==(const CGamepad&) const = default;

  int GetButtonCount() const { return connected ? buttonCount : 0; }
  int GetAxisCount() const { return connected ? axisCount : 0; }
  int GetHatCount() const { return connected ? hatCount : 0; }
  uint32_t GetHatValue(int i) const { return i >= 0 && i < hatCount ? hats[size_t(i)] : 0; }
  float GetAxisValue(int code) const;
  bool ButtonDown(int code) const;
  bool ButtonPressed(int code) const;
  bool ButtonReleased(int code) const;
  float GetButtonValue(int code) const;
  void Resize(int buttons, int axes);
  void ResizeWithHats(int buttons, int axes, int hats);
  void Update(const float* buttons, const float* axes);
  void UpdateWithHats(const float* buttons, const float* axes, const uint32_t* hats);
  // Posts the connection event when the state changes (slot is the pad's index);
  // a disconnected pad reads 0 everywhere.
  void SetConnected(bool flag, int slot);
  void SetVibration(float left, float right);
  void SetMappingFromString(const char* text);
  std::string GetMappingString() const;

 private:
  float SideValue(const std::vector<float>& from, int code) const;
  float Current(int code) const;
  float Previous(int code) const;
};

struct GamepadState {
  std::vector<CGamepad> pads;
  bool warned = false;
  bool operator==(const GamepadState&) const = default;
};
extern GamepadState g_Gamepads;

// The slot table: 4 controller slots and n joystick slots.
void Gamepad_CreateTable(int n);
// Once per frame after the keyboard and mouse snapshot.
void Gamepad_Poll();
// Takes the attached devices into free slots and frees the slots of devices gone.
void Gamepad_Rescan();
// Releases every pad and device.
void Gamepad_Quit();
// Raw index for a script code on this slot.
int MapGamepadButton(int slot, int code);
int MapGamepadAxis(int slot, int code);

// Registers the gamepad group, loads the mapping database and starts the devices.
void Gamepad_RegisterFunctions();
