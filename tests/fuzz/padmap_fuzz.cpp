// Feeds arbitrary bytes to the gamepad mapping readers: as a block of lines (a
// "gamecontrollerdb.txt" file) and as one script-given mapping, then reads every
// standard input of each record over small raw arrays and prints it back.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Files/Code/Console.h"
#include "Files/IO/GamepadMapping.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Console_SetStandardOutput(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  g_GamepadDatabase = GamepadDatabase{};
  const char* text = reinterpret_cast<const char*>(data);
  GamepadMapping_ParseLines(text, size);
  const std::string one(text, size);
  GamepadMapping_Add(one.c_str());
  const float axes[3] = {-1.0f, 0.25f, 1.0f};
  const float buttons[2] = {0.0f, 1.0f};
  const uint32_t hats[1] = {5};
  uint8_t marks[4];
  for (const GamepadMapping& m : g_GamepadDatabase.records) {
    for (int k = 0; k < GAMEPAD_MAPPING_KEYS; ++k) {
      const float v = GamepadMapping_Value(m, k, axes, 3, buttons, 2, hats, 1);
      if (!(v >= -1.0f && v <= 1.0f)) __builtin_trap();
    }
    GamepadMapping_MarkAxes(m, marks, 4);
    GamepadMapping_MarkButtons(m, marks, 4);
    (void)GamepadMapping_ToString(m).size();
  }
  g_GamepadDatabase = GamepadDatabase{};
  return 0;
}
