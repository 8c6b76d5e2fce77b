#pragma once
// The world of the port and sampling tests: the settings world with the key-configuration
// holder made, an input controller instance as self for the scripts that keep their flags
// on it, and devices of the test's own behind the keyboard, gamepad and pause built-ins.
#include <map>
#include <utility>

#include "Files/Code/Function.h"
#include "game/input/input.h"
#include "game/settings/SettingsWorld.h"

namespace kwtest {

struct FakeDevices {
  struct State {
    bool pressed = false, held = false, released = false;
  };
  std::map<int, State> keys;
  std::map<std::pair<int, int>, State> buttons;  // (pad, code)
  std::map<std::pair<int, int>, double> axes;    // (pad, axis code)
  bool paused = false;

  void Press(int key) { keys[key] = {true, true, false}; }
  void Hold(int key) { keys[key] = {false, true, false}; }
  void Release(int key) { keys[key] = {false, false, true}; }
  void PressButton(int pad, int code) { buttons[{pad, code}] = {true, true, false}; }
  void HoldButton(int pad, int code) { buttons[{pad, code}] = {false, true, false}; }
  void Clear() {
    keys.clear();
    buttons.clear();
    axes.clear();
  }
  static FakeDevices& Get() {
    static FakeDevices d;
    return d;
  }
};

class InputWorld : public SettingsWorld {
 protected:
  FakeDevices& dev = FakeDevices::Get();

  void SetUp() override {
    SettingsWorld::SetUp();
    dev = FakeDevices();
    ReplaceKey("keyboard_check", &FakeDevices::State::held);
    ReplaceKey("keyboard_check_pressed", &FakeDevices::State::pressed);
    ReplaceKey("keyboard_check_released", &FakeDevices::State::released);
    ReplaceButton("gamepad_button_check", &FakeDevices::State::held);
    ReplaceButton("gamepad_button_check_pressed", &FakeDevices::State::pressed);
    ReplaceButton("gamepad_button_check_released", &FakeDevices::State::released);
    Function_Replace("gamepad_axis_value", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      auto& axes = FakeDevices::Get().axes;
      auto it = axes.find({int(RValue_AsReal(&a[0])), int(RValue_AsReal(&a[1]))});
      RValue_SetReal(&r, it == axes.end() ? 0 : it->second);
    });
    Function_Replace("os_is_paused", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
      RValue_SetReal(&r, FakeDevices::Get().paused);
    });
    Create("obj_input_save");
    for (int p = 0; p < 4; ++p) kts::global::playerRemove[0][p] = false;
    kts::global::hbCanUse = true;
    kts::global::trailerMode = false;
    kts::global::config[16] = 1;
    kts::global::config[18] = 5;
    kts::global::config[19] = 11;
    kts::global::config[20] = 6;
    kts::global::config[37] = 0;
    kts::global::config[38] = 0;
    kts::global::config[39] = 0;
    kts::global::config[40] = 0;
    kts::scr_input_controller_reset_all();
  }

 private:
  static FakeDevices::State Key(int code) {
    auto& k = FakeDevices::Get().keys;
    if (code == 1) {  // any key
      FakeDevices::State any;
      for (const auto& [key, state] : k) {
        any.pressed |= state.pressed;
        any.held |= state.held;
        any.released |= state.released;
      }
      return any;
    }
    auto it = k.find(code);
    return it == k.end() ? FakeDevices::State{} : it->second;
  }
  template <bool FakeDevices::State::*Field>
  static void KeyEntry(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
    RValue_SetReal(&r, Key(int(RValue_AsReal(&a[0]))).*Field);
  }
  template <bool FakeDevices::State::*Field>
  static void ButtonEntry(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
    auto& b = FakeDevices::Get().buttons;
    auto it = b.find({int(RValue_AsReal(&a[0])), int(RValue_AsReal(&a[1]))});
    RValue_SetReal(&r, it != b.end() && it->second.*Field);
  }
  static void ReplaceKey(const char* name, bool FakeDevices::State::*field) {
    if (field == &FakeDevices::State::held) Function_Replace(name, KeyEntry<&FakeDevices::State::held>);
    if (field == &FakeDevices::State::pressed) Function_Replace(name, KeyEntry<&FakeDevices::State::pressed>);
    if (field == &FakeDevices::State::released) Function_Replace(name, KeyEntry<&FakeDevices::State::released>);
  }
  static void ReplaceButton(const char* name, bool FakeDevices::State::*field) {
    if (field == &FakeDevices::State::held) Function_Replace(name, ButtonEntry<&FakeDevices::State::held>);
    if (field == &FakeDevices::State::pressed) Function_Replace(name, ButtonEntry<&FakeDevices::State::pressed>);
    if (field == &FakeDevices::State::released) Function_Replace(name, ButtonEntry<&FakeDevices::State::released>);
  }
};

}  // namespace kwtest
