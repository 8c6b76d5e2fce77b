#pragma once
// The gamepad mapping database: records in the SDL game-controller mapping text form
// ("GUID,name,key:value,...") that turn a joystick's raw buttons, axes and hats into
// the engine's standard pad layout. Newest records first, so the newest record of a
// GUID wins; records are never removed. Game thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

constexpr int GAMEPAD_MAPPING_KEYS = 29;

enum GamepadEntryKind : uint32_t { GPM_UNMAPPED = 0, GPM_AXIS = 1, GPM_BUTTON = 2, GPM_HAT = 3 };
constexpr uint32_t GPM_FLAG_PLUS = 1, GPM_FLAG_MINUS = 2, GPM_FLAG_INVERTED = 4;

struct GamepadMappingEntry {
  uint32_t kind = GPM_UNMAPPED;
  int32_t index = -1;
  uint32_t hatMask = 0xFFFFFFFFu;
  uint32_t flags = 0;
  bool operator==(const GamepadMappingEntry&) const = default;
};

// os_type codes of the platform key.
constexpr int32_t GAMEPAD_PLATFORM_WINDOWS = 0, GAMEPAD_PLATFORM_MAC = 1, GAMEPAD_PLATFORM_ANDROID = 4,
                  GAMEPAD_PLATFORM_LINUX = 6;
// The platform whose records device lookups match (and that a record without a
// platform key takes): SDL's GUIDs are those of this system.
constexpr int32_t GAMEPAD_PLATFORM_CURRENT = GAMEPAD_PLATFORM_LINUX;

struct GamepadMapping {
  std::string guid;
  std::string name;
  int32_t platform = GAMEPAD_PLATFORM_CURRENT;
  GamepadMappingEntry entries[GAMEPAD_MAPPING_KEYS];
  bool operator==(const GamepadMapping&) const = default;
};

struct GamepadDatabase {
  std::deque<GamepadMapping> records;  // newest first
  bool operator==(const GamepadDatabase&) const = default;
};
extern GamepadDatabase g_GamepadDatabase;

// The key table's text for an index 0-28 ("a" ... "back").
const char* GamepadMapping_KeyName(int index);
// One mapping text; false (nothing written) when it has fewer than two commas.
bool GamepadMapping_Parse(const char* text, GamepadMapping* out);
// A block of lines (CR and LF runs end lines; "#" lines are comments) into the
// database; the number of records added.
int GamepadMapping_ParseLines(const char* text, size_t length);
// Parses one mapping text onto the head of the database; false when it is no mapping.
bool GamepadMapping_Add(const char* text);
// A file from the save area, else the program folder; the number of records added.
int GamepadMapping_LoadFile(const char* name);
// The newest record of the current platform whose GUID equals the 16 bytes' 32
// lower-case hexadecimal digits (compared ignoring case); null when none.
const GamepadMapping* GamepadMapping_Find(const uint8_t guid[16]);
std::string GamepadMapping_GuidText(const uint8_t guid[16]);
std::string GamepadMapping_ToString(const GamepadMapping& m);
void GamepadMapping_MarkAxes(const GamepadMapping& m, uint8_t* flags, int size);
void GamepadMapping_MarkButtons(const GamepadMapping& m, uint8_t* flags, int size);
// The value of standard input `key` from raw values.
float GamepadMapping_Value(const GamepadMapping& m, int key, const float* axes, int axisCount,
                           const float* buttons, int buttonCount, const uint32_t* hats, int hatCount);
// The start-up load: the built-in text, "gamecontrollerdb.txt", then the
// SDL_GAMECONTROLLERCONFIG environment variable.
void GamepadMapping_LoadDefaults();
