#pragma once
// The grammar of unit names, shared by the link (game/kts) and the data file writer,
// which derives the script table, the global-initialisation list, the object event
// lists and the rooms' creation codes from the names alone:
//   kts_Script_<script>              a script's packed unit
//   kts_GlobalScript_<script>        its global-script binder
//   kts_Object_<object>_<Event>_<n>  an object's event; a collision names the other object
//   kts_RoomCC_<room>_<n>_Create     the creation code of the instance placed with code n
//   kts_Room_<room>_Create           a room's own creation code
// Plain text work only: nothing here knows the runner.
#include <string>

namespace kts::unitnames {

inline constexpr const char kScriptPrefix[] = "kts_Script_";
inline constexpr const char kGlobalScriptPrefix[] = "kts_GlobalScript_";
inline constexpr const char kObjectPrefix[] = "kts_Object_";
inline constexpr const char kRoomCodePrefix[] = "kts_RoomCC_";
inline constexpr const char kRoomPrefix[] = "kts_Room_";
inline constexpr const char kCreateSuffix[] = "_Create";

// Event names by event type number (none for 11).
inline const char* EventName(int type) {
  static const char* const kNames[] = {"Create", "Destroy", "Alarm",      "Step",       "Collision",
                                       "Keyboard", "Mouse", "Other",      "Draw",       "KeyPress",
                                       "KeyRelease", nullptr, "CleanUp", "Gesture",    "PreCreate"};
  return type >= 0 && type < (int)(sizeof(kNames) / sizeof(kNames[0])) ? kNames[type] : nullptr;
}
inline int EventType(const std::string& name) {
  for (int t = 0; EventName(t) || t == 11; ++t) {
    if (EventName(t) && name == EventName(t)) return t;
  }
  return -1;
}

inline bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
inline bool AllDigits(const std::string& s, size_t from = 0, size_t to = std::string::npos) {
  if (to == std::string::npos) to = s.size();
  if (from >= to) return false;
  for (size_t i = from; i < to; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// "kts_Object_<object>_<Event>_<subtype>": the object name, the event type number and
// the subtype text (digits, or the other object's name of a collision).
inline bool ParseEventUnit(const std::string& unit, std::string* object, int* type, std::string* subtype) {
  if (!StartsWith(unit, kObjectPrefix)) return false;
  const std::string rest = unit.substr(sizeof(kObjectPrefix) - 1);
  // Subtypes are numbers, but a collision names the other object, which may hold '_'.
  const size_t last = rest.rfind('_');
  if (last != std::string::npos && last > 0 && AllDigits(rest, last + 1)) {
    const size_t before = rest.rfind('_', last - 1);
    if (before != std::string::npos && before > 0) {
      const int t = EventType(rest.substr(before + 1, last - before - 1));
      if (t >= 0) {
        *object = rest.substr(0, before);
        *type = t;
        *subtype = rest.substr(last + 1);
        return true;
      }
    }
  }
  const size_t collision = rest.rfind("_Collision_");
  if (collision == std::string::npos || collision == 0) return false;
  *object = rest.substr(0, collision);
  *type = 4;
  *subtype = rest.substr(collision + 11);
  return !subtype->empty();
}

// "kts_RoomCC_<room>_<n>_Create": the room and the code number of the placed instance.
inline bool ParseRoomCodeUnit(const std::string& unit, std::string* room, int* number) {
  const size_t prefix = sizeof(kRoomCodePrefix) - 1, suffix = sizeof(kCreateSuffix) - 1;
  if (!StartsWith(unit, kRoomCodePrefix) || unit.size() <= prefix + suffix ||
      unit.compare(unit.size() - suffix, suffix, kCreateSuffix) != 0) {
    return false;
  }
  const std::string rest = unit.substr(prefix, unit.size() - prefix - suffix);
  const size_t cut = rest.rfind('_');
  if (cut == std::string::npos || cut == 0 || !AllDigits(rest, cut + 1) || rest.size() - cut > 10) return false;
  *room = rest.substr(0, cut);
  *number = std::stoi(rest.substr(cut + 1));
  return true;
}

// "kts_Room_<room>_Create": the room whose own creation code the unit is.
inline bool ParseRoomUnit(const std::string& unit, std::string* room) {
  const size_t prefix = sizeof(kRoomPrefix) - 1, suffix = sizeof(kCreateSuffix) - 1;
  if (!StartsWith(unit, kRoomPrefix) || unit.size() <= prefix + suffix ||
      unit.compare(unit.size() - suffix, suffix, kCreateSuffix) != 0) {
    return false;
  }
  *room = unit.substr(prefix, unit.size() - prefix - suffix);
  return true;
}

}  // namespace kts::unitnames
