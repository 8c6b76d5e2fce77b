#include "Files/IO/Gamepad.h"

#include <algorithm>
#include <cmath>

#include "Files/Code/Console.h"
#include "Files/Run/Async.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"
#include "host/HostGamepad.h"

GamepadState g_Gamepads;

namespace {

constexpr int kControllerSlots = 4;

float Sign(float v) { return v >= 0 ? 1.0f : -1.0f; }

void PostConnection(bool connected, int slot) {
  const int map = CreateDsMap(2, "event_type", 0.0, connected ? "gamepad discovered" : "gamepad lost", "pad_index",
                              double(slot), nullptr);
  Async_PostMapEvent(map, 75);
}

}  // namespace

// --- pad values ---------------------------------------------------------------------------------

float CGamepad::SideValue(const std::vector<float>& from, int code) const {
  const int index = code & ~(GAMEPAD_AXIS_AS_BUTTON | GAMEPAD_NEGATIVE_SIDE | 0x4000);
  if (index < 0 || index >= axisCount || size_t(index) >= from.size()) return 0;
  const float v = from[size_t(index)];
  if (code & GAMEPAD_NEGATIVE_SIDE) return v < -deadZone ? std::fabs(v) : 0.0f;
  return v > deadZone ? v : 0.0f;
}

float CGamepad::Current(int code) const {
  if (code < 0) return 0;
  if (code & GAMEPAD_AXIS_AS_BUTTON) return SideValue(axes, code);
  return code < buttonCount && size_t(code) < buttons.size() ? buttons[size_t(code)] : 0.0f;
}

float CGamepad::Previous(int code) const {
  if (code < 0) return 0;
  if (code & GAMEPAD_AXIS_AS_BUTTON) return SideValue(previousAxes, code);
  return code < buttonCount && size_t(code) < previousButtons.size() ? previousButtons[size_t(code)] : 0.0f;
}

float CGamepad::GetAxisValue(int code) const {
  if (code < 0) return 0;
  if (code & GAMEPAD_AXIS_AS_BUTTON) {
    const int b = code & ~GAMEPAD_AXIS_AS_BUTTON;
    return b < buttonCount && size_t(b) < buttons.size() ? buttons[size_t(b)] : 0.0f;
  }
  float s = 1;
  if (code & GAMEPAD_NEGATE) {
    s = -1;
    code &= ~GAMEPAD_NEGATE;
  }
  if (code >= axisCount || size_t(code) >= axes.size()) return 0;
  const float v = axes[size_t(code)];
  const float z = deadZone;
  if (z > 0) {
    if (std::fabs(v) < z) return 0;
    if (z >= 1) return s * Sign(v);
    return s * Sign(v) * (std::fabs(v) - z) / (1 - z);
  }
  return s * v;
}

bool CGamepad::ButtonDown(int code) const { return code >= 0 && Current(code) >= threshold; }
bool CGamepad::ButtonPressed(int code) const {
  return code >= 0 && Current(code) >= threshold && Previous(code) < threshold;
}
bool CGamepad::ButtonReleased(int code) const {
  return code >= 0 && Current(code) < threshold && Previous(code) >= threshold;
}
float CGamepad::GetButtonValue(int code) const { return Current(code); }

void CGamepad::Resize(int b, int a) { ResizeWithHats(b, a, hatCount); }

void CGamepad::ResizeWithHats(int b, int a, int h) {
  b = std::max(b, 0), a = std::max(a, 0), h = std::max(h, 0);
  buttonCount = b, axisCount = a, hatCount = h;
  buttons.resize(size_t(b)), previousButtons.resize(size_t(b));
  axes.resize(size_t(a)), previousAxes.resize(size_t(a));
  hats.resize(size_t(h)), previousHats.resize(size_t(h));
}

void CGamepad::Update(const float* b, const float* a) {
  previousButtons = buttons;
  previousAxes = axes;
  if (b) std::copy(b, b + buttonCount, buttons.begin());
  if (a) std::copy(a, a + axisCount, axes.begin());
}

void CGamepad::UpdateWithHats(const float* b, const float* a, const uint32_t* h) {
  Update(b, a);
  previousHats = hats;
  if (h) std::copy(h, h + hatCount, hats.begin());
}

void CGamepad::SetConnected(bool flag, int slot) {
  if (flag != connected) {
    connected = flag;
    PostConnection(flag, slot);
  }
  if (!connected) {
    std::fill(buttons.begin(), buttons.end(), 0.0f);
    std::fill(previousButtons.begin(), previousButtons.end(), 0.0f);
    std::fill(axes.begin(), axes.end(), 0.0f);
    std::fill(previousAxes.begin(), previousAxes.end(), 0.0f);
    std::fill(hats.begin(), hats.end(), 0u);
    std::fill(previousHats.begin(), previousHats.end(), 0u);
  }
}

void CGamepad::SetVibration(float left, float right) {
  leftMotor = std::clamp(std::isnan(left) ? 0.0f : left, 0.0f, 1.0f);
  rightMotor = std::clamp(std::isnan(right) ? 0.0f : right, 0.0f, 1.0f);
}

void CGamepad::SetMappingFromString(const char* text) {
  GamepadMapping m;
  if (GamepadMapping_Parse(text, &m)) {
    mapping = std::move(m);
  } else {
    mapping.reset();
  }
}

std::string CGamepad::GetMappingString() const { return mapping ? GamepadMapping_ToString(*mapping) : ""; }

// --- the table and the SDL devices -----------------------------------------------------------------

void Gamepad_CreateTable(int n) {
  Console_DebugPrintf("Attempting to set gamepadcount to %d\n", n + kControllerSlots);
  g_Gamepads.pads.assign(size_t(n + kControllerSlots), CGamepad{});
  for (int i = 0; i < kControllerSlots; ++i) g_Gamepads.pads[size_t(i)].ResizeWithHats(16, 4, 0);
}

namespace {

// A joystick's raw values through its mapping: the 17 standard buttons and 4 axes,
// then the raw inputs the mapping leaves unused, each in raw order.
void ReadMapped(CGamepad& pad, const std::vector<float>& rb, const std::vector<float>& ra,
                const std::vector<uint32_t>& rh) {
  const GamepadMapping& m = *pad.mapping;
  std::vector<float> b, a;
  for (int k = 0; k < 16; ++k) {
    b.push_back(GamepadMapping_Value(m, k, ra.data(), int(ra.size()), rb.data(), int(rb.size()), rh.data(),
                                     int(rh.size())));
  }
  b.push_back(GamepadMapping_Value(m, 28, ra.data(), int(ra.size()), rb.data(), int(rb.size()), rh.data(),
                                   int(rh.size())));
  for (int k : {16, 19, 22, 25}) {
    a.push_back(GamepadMapping_Value(m, k, ra.data(), int(ra.size()), rb.data(), int(rb.size()), rh.data(),
                                     int(rh.size())));
  }
  std::vector<uint8_t> used(std::max(rb.size(), ra.size()) + 1);
  GamepadMapping_MarkButtons(m, used.data(), int(rb.size()));
  for (size_t i = 0; i < rb.size(); ++i) {
    if (!used[i]) b.push_back(rb[i]);
  }
  GamepadMapping_MarkAxes(m, used.data(), int(ra.size()));
  for (size_t i = 0; i < ra.size(); ++i) {
    if (!used[i]) a.push_back(ra[i]);
  }
  pad.Resize(int(b.size()), int(a.size()));
  pad.Update(b.data(), a.data());
}

void Disconnect(int slot) {
  CGamepad& pad = g_Gamepads.pads[size_t(slot)];
  Host_PadClose(pad.device);
  pad.device = -1;
  pad.description.clear();
  pad.SetConnected(false, slot);
}

}  // namespace

void Gamepad_Rescan() {
  if (g_Gamepads.pads.empty()) return;
  const std::vector<HostPadDevice> devices = Host_PadDevices();
  const int count = int(g_Gamepads.pads.size());
  for (int s = 0; s < count; ++s) {
    CGamepad& pad = g_Gamepads.pads[size_t(s)];
    if (pad.device < 0) continue;
    const bool there = std::any_of(devices.begin(), devices.end(), [&](const HostPadDevice& d) { return d.id == pad.device; });
    if (!there) Disconnect(s);
  }
  for (const HostPadDevice& d : devices) {
    const bool assigned =
        std::any_of(g_Gamepads.pads.begin(), g_Gamepads.pads.end(), [&](const CGamepad& p) { return p.device == d.id; });
    if (assigned) continue;
    const int from = d.controller ? 0 : kControllerSlots;
    const int to = d.controller ? std::min(kControllerSlots, count) : count;
    int slot = -1;
    for (int s = from; s < to && slot < 0; ++s) {
      if (g_Gamepads.pads[size_t(s)].device < 0) slot = s;
    }
    if (slot < 0) continue;  // every slot of its kind is taken
    CGamepad& pad = g_Gamepads.pads[size_t(slot)];
    pad.device = d.id;
    if (d.controller) {
      pad.description = "XInput STANDARD GAMEPAD";
      pad.ResizeWithHats(16, 4, 0);
    } else {
      pad.guid = GamepadMapping_GuidText(d.guid);
      const GamepadMapping* m = GamepadMapping_Find(d.guid);
      if (m) {
        pad.mapping = *m;
        pad.description = m->name;
      } else {
        Console_DebugPrintf("No gamepad mapping found for GUID %s\n", pad.guid->c_str());
        pad.mapping.reset();
        pad.description = d.name;
      }
    }
    pad.SetConnected(true, slot);
  }
}

void Gamepad_Poll() {
  const int count = int(g_Gamepads.pads.size());
  for (int s = 0; s < count; ++s) {
    CGamepad& pad = g_Gamepads.pads[size_t(s)];
    if (pad.device < 0) continue;
    if (s < kControllerSlots) {
      float b[16], a[4];
      if (!Host_PadReadController(pad.device, b, a)) {
        Disconnect(s);
        continue;
      }
      pad.Update(b, a);
      // Sent every poll while a motor runs (SDL stops a rumble after its duration),
      // and once more to stop it.
      const bool on = pad.leftMotor > 0 || pad.rightMotor > 0;
      if (on || pad.rumbling) Host_PadRumble(pad.device, pad.leftMotor, pad.rightMotor);
      pad.rumbling = on;
      continue;
    }
    std::vector<float> rb, ra;
    std::vector<uint32_t> rh;
    if (!Host_PadReadJoystick(pad.device, &rb, &ra, &rh)) {
      Disconnect(s);
      continue;
    }
    if (pad.mapping) {
      ReadMapped(pad, rb, ra, rh);
    } else {
      pad.ResizeWithHats(int(rb.size()), int(ra.size()), int(rh.size()));
      pad.UpdateWithHats(rb.data(), ra.data(), rh.data());
    }
    pad.SetConnected(true, s);
  }
}

void Gamepad_Quit() {
  for (CGamepad& pad : g_Gamepads.pads) {
    if (pad.device >= 0) Host_PadClose(pad.device);
  }
  g_Gamepads = GamepadState{};
}

int MapGamepadButton(int slot, int code) {
  if (code < 0x8000) return code;
  if (slot < kControllerSlots) {
    static const int bits[16] = {12, 13, 14, 15, 8, 9, 10, 11, 5, 4, 6, 7, 0, 1, 2, 3};
    return code >= 0x8001 && code <= 0x8010 ? bits[code - 0x8001] : 0;
  }
  return code >= 0x8001 && code <= 0x8010 ? code - 0x8001 : code;
}

int MapGamepadAxis(int slot, int code) {
  if (code < 0x8000) return code;
  if (slot < kControllerSlots) {
    switch (code) {
      case 0x8011: return 0;
      case 0x8012: return GAMEPAD_NEGATE | 1;
      case 0x8013: return 2;
      case 0x8014: return GAMEPAD_NEGATE | 3;
      default: return 0;
    }
  }
  return code >= 0x8011 && code <= 0x8014 ? code - 0x8011 : code;
}

// --- the legacy joystick calls and the window's device notice ----------------------------------------
// Weak, so that a test program may link stand-ins of its own.

namespace {
bool LegacyRead(int joystick, LegacyJoystickState* out) {
  if (joystick < 0 || joystick > 1) return false;
  const std::vector<HostPadDevice> devices = Host_PadDevices();
  if (size_t(joystick) >= devices.size()) return false;
  std::vector<float> b, a;
  std::vector<uint32_t> h;
  if (!Host_PadReadJoystick(devices[size_t(joystick)].id, &b, &a, &h)) return false;
  if (out) {
    auto scale = [](float v) { return uint32_t(std::clamp((v + 1.0f) * 32767.5f, 0.0f, 65535.0f)); };
    out->x = a.size() > 0 ? scale(a[0]) : 32767;
    out->y = a.size() > 1 ? scale(a[1]) : 32767;
    out->buttons = 0;
    for (size_t i = 0; i < b.size() && i < 32; ++i) {
      if (b[i] >= 0.5f) out->buttons |= 1u << i;
    }
  }
  return true;
}
}  // namespace

[[gnu::weak]] bool Joystick_GetPos(int joystick) { return LegacyRead(joystick, nullptr); }
[[gnu::weak]] bool Joystick_GetPosEx(int joystick, LegacyJoystickState* out) { return LegacyRead(joystick, out); }

[[gnu::weak]] void Gamepad_ReportDiscovered() {
  for (size_t s = 0; s < g_Gamepads.pads.size(); ++s) {
    if (g_Gamepads.pads[s].connected) PostConnection(true, int(s));
  }
}

[[gnu::weak]] void Gamepad_OnDeviceChange() { Gamepad_Rescan(); }
