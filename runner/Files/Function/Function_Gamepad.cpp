// The gamepad group: the pad slots read and set by slot number.
#include <string>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/IO/Gamepad.h"
#include "Files/Run/Options.h"
#include "host/HostGamepad.h"

namespace {

bool s_supported = false;

// The pad of the slot argument, or null when it is out of range.
CGamepad* Pad(const RValue* args) {
  const int slot = QXGetArgInt32(args, 0);
  if (slot < 0 || slot >= int(g_Gamepads.pads.size())) return nullptr;
  return &g_Gamepads.pads[size_t(slot)];
}

void Warn() {
  if (s_supported || g_Gamepads.warned) return;
  g_Gamepads.warned = true;
  Console_DebugPrintf("!!!!! %s not found. Gamepad support disabled\n", "SDL game controller support");
}

void Real(RValue& r, double d) { RValue_SetReal(&r, d); }

void F_IsSupported(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, s_supported ? 1 : 0); }
void F_DeviceCount(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) { Real(r, double(g_Gamepads.pads.size())); }
void F_IsConnected(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  Real(r, p && p->connected ? 1 : 0);
}
void F_Description(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  RValue_SetStringCopy(&r, p ? p->description.c_str() : "");
}
void F_GetThreshold(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  Real(r, p ? p->threshold : 0);
}
void F_SetThreshold(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, 0);
  CGamepad* p = Pad(a);
  if (!p) return;
  const float v = QXGetArgFloat(a, 1);
  if (!(v >= 0 && v <= 1)) {
    ReportRuntimeError("Button threshold is outside the accepted range");
    return;
  }
  p->threshold = v;
}
void F_GetDeadzone(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  Real(r, p ? p->deadZone : 0);
}
void F_SetDeadzone(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, 0);
  CGamepad* p = Pad(a);
  if (!p) return;
  const float v = QXGetArgFloat(a, 1);
  if (!(v >= 0 && v <= 1)) {
    ReportRuntimeError("Axis dead zone is outside the accepted range");
    return;
  }
  p->deadZone = v;
}
void F_ButtonCount(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  Real(r, p ? p->GetButtonCount() : 0);
}

template <bool (CGamepad::*Test)(int) const>
void ButtonTest(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  CGamepad* p = Pad(a);
  const int slot = QXGetArgInt32(a, 0);
  Real(r, p && (p->*Test)(MapGamepadButton(slot, QXGetArgInt32(a, 1))) ? 1 : 0);
}

void F_ButtonValue(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  CGamepad* p = Pad(a);
  Real(r, p ? p->GetButtonValue(MapGamepadButton(QXGetArgInt32(a, 0), QXGetArgInt32(a, 1))) : 0);
}
void F_AxisCount(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  Real(r, p ? p->GetAxisCount() : 0);
}
void F_AxisValue(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  CGamepad* p = Pad(a);
  Real(r, p ? p->GetAxisValue(MapGamepadAxis(QXGetArgInt32(a, 0), QXGetArgInt32(a, 1))) : 0);
}
void F_HatValue(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  CGamepad* p = Pad(a);
  Real(r, p ? double(p->GetHatValue(QXGetArgInt32(a, 1))) : 0);
}
void F_HatCount(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  Real(r, p ? p->GetHatCount() : 0);
}
void F_RemoveMapping(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  if (CGamepad* p = Pad(a)) p->mapping.reset();
}
void F_TestMapping(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  if (!p) return;
  p->SetMappingFromString(QXGetArgString(a, 1));
}
void F_GetMapping(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  if (!p) return RValue_SetStringCopy(&r, "device index out of range"), void();
  RValue_SetStringCopy(&r, p->mapping ? p->GetMappingString().c_str() : "no mapping");
}
void F_GetGuid(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  CGamepad* p = Pad(a);
  if (!p) return RValue_SetStringCopy(&r, "device index out of range"), void();
  RValue_SetStringCopy(&r, p->guid ? p->guid->c_str() : "none");
}
void F_SetVibration(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  Real(r, 0);
  if (CGamepad* p = Pad(a)) p->SetVibration(QXGetArgFloat(a, 1), QXGetArgFloat(a, 2));
}
void F_AddMappingString(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  GamepadMapping_Add(QXGetArgString(a, 0));
}
void F_AddMappingFile(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Real(r, GamepadMapping_LoadFile(QXGetArgString(a, 0)));
}
void F_GetHardwareMappings(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  std::string all;
  for (const GamepadMapping& m : g_GamepadDatabase.records) all += GamepadMapping_ToString(m) + "\n";
  RValue_SetStringCopy(&r, all.c_str());
}
void F_SetColour(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  QXGetArgInt32(a, 0);
  Real(r, 0);
}
// The pads carry no options on this system.
void F_SetOption(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  const std::string name = a[1].kind == VALUE_STRING ? QXGetArgString(a, 1) : "";
  RValue_SetBool(&r, false);
  if (Pad(a)) Console_DebugPrintf("Failed to set option '%s' for gamepad %d.\n", name.c_str(), QXGetArgInt32(a, 0));
}
void F_GetOption(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
  Warn();
  const std::string name = a[1].kind == VALUE_STRING ? QXGetArgString(a, 1) : "";
  RValue_SetUndefined(&r);
  if (Pad(a)) Console_DebugPrintf("Could not get option '%s' for gamepad %d.\n", name.c_str(), QXGetArgInt32(a, 0));
}

}  // namespace

void Gamepad_RegisterFunctions() {
  Function_Register("gamepad_is_supported", F_IsSupported, 0, true);
  Function_Register("gamepad_get_device_count", F_DeviceCount, 0, true);
  Function_Register("gamepad_is_connected", F_IsConnected, 1, true);
  Function_Register("gamepad_get_description", F_Description, 1, true);
  Function_Register("gamepad_get_button_threshold", F_GetThreshold, 1, true);
  Function_Register("gamepad_set_button_threshold", F_SetThreshold, 2, true);
  Function_Register("gamepad_get_axis_deadzone", F_GetDeadzone, 1, true);
  Function_Register("gamepad_set_axis_deadzone", F_SetDeadzone, 2, true);
  Function_Register("gamepad_button_count", F_ButtonCount, 1, true);
  Function_Register("gamepad_button_check", ButtonTest<&CGamepad::ButtonDown>, 2, true);
  Function_Register("gamepad_button_check_pressed", ButtonTest<&CGamepad::ButtonPressed>, 2, true);
  Function_Register("gamepad_button_check_released", ButtonTest<&CGamepad::ButtonReleased>, 2, true);
  Function_Register("gamepad_button_value", F_ButtonValue, 2, true);
  Function_Register("gamepad_axis_count", F_AxisCount, 1, true);
  Function_Register("gamepad_axis_value", F_AxisValue, 2, true);
  Function_Register("gamepad_hat_value", F_HatValue, 2, true);
  Function_Register("gamepad_hat_count", F_HatCount, 1, true);
  Function_Register("gamepad_remove_mapping", F_RemoveMapping, 1, true);
  Function_Register("gamepad_test_mapping", F_TestMapping, 2, true);
  Function_Register("gamepad_get_mapping", F_GetMapping, 1, true);
  Function_Register("gamepad_get_guid", F_GetGuid, 1, true);
  Function_Register("gamepad_set_vibration", F_SetVibration, 3, true);
  Function_Register("gamepad_add_hardware_mapping_from_string", F_AddMappingString, 1, true);
  Function_Register("gamepad_add_hardware_mapping_from_file", F_AddMappingFile, 1, true);
  Function_Register("gamepad_get_hardware_mappings", F_GetHardwareMappings, 0, true);
  Function_Register("gamepad_set_color", F_SetColour, 2, true);
  Function_Register("gamepad_set_colour", F_SetColour, 2, true);
  Function_Register("gamepad_set_option", F_SetOption, 3, true);
  Function_Register("gamepad_get_option", F_GetOption, 2, true);
  GamepadMapping_LoadDefaults();
  Gamepad_CreateTable(g_Options.noDirectInput ? 0 : 8);
  s_supported = Host_PadInit();
  Gamepad_Rescan();
}
