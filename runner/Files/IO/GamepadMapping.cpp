#include "Files/IO/GamepadMapping.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Files/Code/Console.h"
#include "Files/IO/LoadSave.h"
#include "Platform/MemoryManager.h"

GamepadDatabase g_GamepadDatabase;

namespace {

const char* const kKeys[GAMEPAD_MAPPING_KEYS] = {
    "a",         "b",          "x",      "y",      "leftshoulder", "rightshoulder", "lefttrigger", "righttrigger",
    "guide",     "start",      "leftstick", "rightstick", "dpup",   "dpdown",        "dpleft",      "dpright",
    "leftx",     "+leftx",     "-leftx", "lefty",  "+lefty",       "-lefty",        "rightx",      "+rightx",
    "-rightx",   "righty",     "+righty", "-righty", "back"};

// Leading decimal digits, as C's atoi reads them (none gives 0), without overflow.
int32_t LeadingNumber(const char* s) {
  int64_t n = 0;
  while (*s >= '0' && *s <= '9') {
    n = n * 10 + (*s++ - '0');
    if (n > INT32_MAX) n = INT32_MAX;
  }
  return int32_t(n);
}

void ParseValue(GamepadMappingEntry* e, const std::string& value) {
  const char* v = value.c_str();
  uint32_t flags = 0;
  if (*v == '+') {
    flags = GPM_FLAG_PLUS;
    ++v;
  } else if (*v == '-') {
    flags = GPM_FLAG_MINUS;
    ++v;
  }
  GamepadMappingEntry next;
  switch (*v) {
    case 'a':
      next.kind = GPM_AXIS;
      next.index = LeadingNumber(v + 1);
      // Only the character two places on is looked at: "a2~" inverts, "a12~" does not.
      if (v[1] != '\0' && v[2] == '~') flags |= GPM_FLAG_INVERTED;
      next.hatMask = 0xFFFFFFFFu;
      break;
    case 'b':
      next.kind = GPM_BUTTON;
      next.index = LeadingNumber(v + 1);
      break;
    case 'h':
      next.kind = GPM_HAT;
      next.index = LeadingNumber(v + 1);
      next.hatMask = (v[1] != '\0' && v[2] != '\0') ? uint32_t(LeadingNumber(v + 3)) : 0;
      break;
    default:
      Console_DebugPrintf("Unable to parse gamepad mapping value - %s", value.c_str());
      return;
  }
  next.flags = flags;
  *e = next;
}

int PlatformOf(const std::string& value) {
  if (strcasecmp(value.c_str(), "windows") == 0) return GAMEPAD_PLATFORM_WINDOWS;
  if (strcasecmp(value.c_str(), "mac os x") == 0) return GAMEPAD_PLATFORM_MAC;
  if (strcasecmp(value.c_str(), "linux") == 0) return GAMEPAD_PLATFORM_LINUX;
  if (strcasecmp(value.c_str(), "android") == 0) return GAMEPAD_PLATFORM_ANDROID;
  return GAMEPAD_PLATFORM_WINDOWS;
}

const char* PlatformName(int platform) {
  switch (platform) {
    case GAMEPAD_PLATFORM_MAC: return "Mac OS X";
    case GAMEPAD_PLATFORM_ANDROID: return "android";
    case GAMEPAD_PLATFORM_LINUX: return "linux";
    default: return "Windows";
  }
}

}  // namespace

const char* GamepadMapping_KeyName(int index) {
  return index >= 0 && index < GAMEPAD_MAPPING_KEYS ? kKeys[index] : "";
}

bool GamepadMapping_Parse(const char* text, GamepadMapping* out) {
  if (!text) return false;
  const std::string s = text;
  const size_t first = s.find(',');
  if (first == std::string::npos) return false;
  const size_t second = s.find(',', first + 1);
  if (second == std::string::npos) return false;
  GamepadMapping m;
  m.guid = s.substr(0, first);
  m.name = s.substr(first + 1, second - first - 1);
  size_t at = second + 1;
  while (at < s.size()) {
    size_t end = s.find(',', at);
    if (end == std::string::npos) end = s.size();
    const std::string pair = s.substr(at, end - at);
    at = end + 1;
    const size_t colon = pair.find(':');
    if (colon == std::string::npos) break;
    const std::string key = pair.substr(0, colon);
    const std::string value = pair.substr(colon + 1);
    if (strcasecmp(key.c_str(), "platform") == 0) {
      m.platform = PlatformOf(value);
      continue;
    }
    if (value.empty()) continue;
    for (int k = 0; k < GAMEPAD_MAPPING_KEYS; ++k) {
      if (strcasecmp(key.c_str(), kKeys[k]) == 0) {
        ParseValue(&m.entries[k], value);
        break;
      }
    }
  }
  *out = std::move(m);
  return true;
}

int GamepadMapping_ParseLines(const char* text, size_t length) {
  if (!text) return 0;
  int added = 0;
  size_t at = 0;
  while (at < length) {
    while (at < length && (text[at] == '\r' || text[at] == '\n')) ++at;
    size_t end = at;
    while (end < length && text[end] != '\r' && text[end] != '\n' && text[end] != '\0') ++end;
    if (end == at) {
      if (at < length && text[at] == '\0') ++at;
      continue;
    }
    const std::string line(text + at, end - at);
    at = end;
    if (line[0] == '#') continue;
    GamepadMapping m;
    if (!GamepadMapping_Parse(line.c_str(), &m)) {
      Console_DebugPrintf("Unable to parse mapping string - %s\n", line.c_str());
      continue;
    }
    g_GamepadDatabase.records.push_front(std::move(m));
    ++added;
  }
  return added;
}

bool GamepadMapping_Add(const char* text) {
  GamepadMapping m;
  if (!GamepadMapping_Parse(text, &m)) {
    Console_DebugPrintf("Unable to parse mapping string - %s\n", text ? text : "");
    return false;
  }
  g_GamepadDatabase.records.push_front(std::move(m));
  return true;
}

int GamepadMapping_LoadFile(const char* name) {
  if (!name) return 0;
  int32_t size = 0;
  char* bytes = LoadSave_ReadSaveFile(name, &size);
  if (!bytes) bytes = LoadSave_ReadBundleFile(name, &size);
  if (!bytes) return 0;
  const int added = GamepadMapping_ParseLines(bytes, size_t(size));
  MemFree(bytes);
  return added;
}

std::string GamepadMapping_GuidText(const uint8_t guid[16]) {
  static const char hex[] = "0123456789abcdef";
  std::string s;
  for (int i = 0; i < 16; ++i) {
    s += hex[guid[i] >> 4];
    s += hex[guid[i] & 15];
  }
  return s;
}

const GamepadMapping* GamepadMapping_Find(const uint8_t guid[16]) {
  const std::string text = GamepadMapping_GuidText(guid);
  for (const GamepadMapping& m : g_GamepadDatabase.records) {
    if (m.platform == GAMEPAD_PLATFORM_CURRENT && strcasecmp(m.guid.c_str(), text.c_str()) == 0) return &m;
  }
  return nullptr;
}

std::string GamepadMapping_ToString(const GamepadMapping& m) {
  std::string s = m.guid + "," + m.name + ",platform:" + PlatformName(m.platform) + ",";
  for (int k = 0; k < GAMEPAD_MAPPING_KEYS; ++k) {
    const GamepadMappingEntry& e = m.entries[k];
    if (e.kind == GPM_UNMAPPED) continue;
    s += kKeys[k];
    s += ':';
    if (e.kind == GPM_AXIS) s += "a" + std::to_string(e.index);
    if (e.kind == GPM_BUTTON) s += "b" + std::to_string(e.index);
    if (e.kind == GPM_HAT) s += "h" + std::to_string(e.index) + "." + std::to_string(e.hatMask);
    s += ',';
  }
  return s;
}

void GamepadMapping_MarkAxes(const GamepadMapping& m, uint8_t* flags, int size) {
  std::memset(flags, 0, size_t(size > 0 ? size : 0));
  for (const GamepadMappingEntry& e : m.entries) {
    if (e.kind == GPM_AXIS && e.index >= 0 && e.index < size) flags[e.index] = 1;
  }
}

void GamepadMapping_MarkButtons(const GamepadMapping& m, uint8_t* flags, int size) {
  std::memset(flags, 0, size_t(size > 0 ? size : 0));
  for (const GamepadMappingEntry& e : m.entries) {
    if (e.kind == GPM_BUTTON && e.index >= 0 && e.index < size) flags[e.index] = 1;
  }
}

float GamepadMapping_Value(const GamepadMapping& m, int key, const float* axes, int axisCount,
                           const float* buttons, int buttonCount, const uint32_t* hats, int hatCount) {
  int candidates[3] = {key, -1, -1};
  int count = 1;
  if (key == 16 || key == 19 || key == 22 || key == 25) {
    candidates[0] = key + 1;
    candidates[1] = key + 2;
    candidates[2] = key;
    count = 3;
  }
  for (int i = 0; i < count; ++i) {
    const int k = candidates[i];
    if (k < 0 || k >= GAMEPAD_MAPPING_KEYS) continue;
    const GamepadMappingEntry& e = m.entries[k];
    if (e.kind == GPM_UNMAPPED) continue;
    float low = 0, high = 1;
    if (k == 16 || k == 19 || k == 22 || k == 25) low = -1;
    if (k == 18 || k == 21 || k == 24 || k == 27) low = -1, high = 0;
    float d = 0;
    if (e.kind == GPM_AXIS) {
      if (e.index >= 0 && e.index < axisCount) {
        const float v = axes[e.index];
        if (e.flags & GPM_FLAG_PLUS) {
          if (v < 0) continue;
          d = v;
        } else if (e.flags & GPM_FLAG_MINUS) {
          if (v > 0) continue;
          d = v + 1;
        } else {
          d = (v + 1) / 2;
        }
      }
    } else if (e.kind == GPM_BUTTON) {
      d = e.index >= 0 && e.index < buttonCount ? buttons[e.index] : 0;
    } else if (e.kind == GPM_HAT) {
      d = e.index >= 0 && e.index < hatCount && (hats[e.index] & e.hatMask) != 0 ? 1 : 0;
    } else {
      Console_DebugPrintf("Unhandled pEntry->type (%d) in getMappedPadValueForMappingInput()\n", int(e.kind));
      continue;
    }
    return low + (high - low) * d;
  }
  return 0;
}

void GamepadMapping_LoadDefaults() {
  // No built-in rows on this system: SDL's own database recognises the common
  // controllers, which take slots 0-3 as game controllers.
  GamepadMapping_LoadFile("gamecontrollerdb.txt");
  if (const char* env = std::getenv("SDL_GAMECONTROLLERCONFIG")) GamepadMapping_Add(env);
}
