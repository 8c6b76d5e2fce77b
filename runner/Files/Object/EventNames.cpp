// Display names of events and keys for runtime error texts ("of %s" names the event
// that was running).
#include <cstdio>

#include "Files/Object/Event.h"
#include "Files/Object/Object.h"

namespace {
char s_eventName[512];
char s_keyName[64];

const char* const kMouseNames[62] = {
    "Left Button",          "Right Button",         "Middle Button",         "No Button",
    "Left Pressed",         "Right Pressed",        "Middle Pressed",        "Left Released",
    "Right Released",       "Middle Released",      "Mouse Enter",           "Mouse Leave",
    nullptr,                nullptr,                nullptr,                 nullptr,
    "Joystick 1 Left",      "Joystick 1 Right",     "Joystick 1 Up",         "Joystick 1 Down",
    nullptr,                "Joystick 1 Button 1",  "Joystick 1 Button 2",   "Joystick 1 Button 3",
    "Joystick 1 Button 4",  "Joystick 1 Button 5",  "Joystick 1 Button 6",   "Joystick 1 Button 7",
    "Joystick 1 Button 8",  nullptr,                nullptr,                 "Joystick 2 Left",
    "Joystick 2 Right",     "Joystick 2 Up",        "Joystick 2 Down",       nullptr,
    "Joystick 2 Button 1",  "Joystick 2 Button 2",  "Joystick 2 Button 3",   "Joystick 2 Button 4",
    "Joystick 2 Button 5",  "Joystick 2 Button 6",  "Joystick 2 Button 7",   "Joystick 2 Button 8",
    nullptr,                nullptr,                nullptr,                 nullptr,
    nullptr,                nullptr,                "Glob Left Button",      "Glob Right Button",
    "Glob Middle Button",   "Glob Left Pressed",    "Glob Right Pressed",    "Glob Middle Pressed",
    "Glob Left Released",   "Glob Right Released",  "Glob Middle Released",  nullptr,
    "Mouse Wheel Up",       "Mouse Wheel Down",
};

const char* KeyWithin(const char* prefix, int key) {
  std::snprintf(s_eventName, sizeof(s_eventName), "%s%s%s", prefix, GetKeyName(key), " Key");
  return s_eventName;
}
}  // namespace

const char* GetKeyName(int key) {
  switch (key) {
    case 0: return "<no key>";
    case 1: return "<any key>";
    case 8: return "<Backspace>";
    case 9: return "<Tab>";
    case 13: return "<Enter>";
    case 16: return "<Shift>";
    case 17: return "<Ctrl>";
    case 18: return "<Alt>";
    case 27: return "<Escape>";
    case 32: return "<Space>";
    case 33: return "<Page Up>";
    case 34: return "<Page Down>";
    case 35: return "<End>";
    case 36: return "<Home>";
    case 37: return "<Left>";
    case 38: return "<Up>";
    case 39: return "<Right>";
    case 40: return "<Down>";
    case 45: return "<Insert>";
    case 46: return "<Delete>";
    case 106: return "Keypad *";
    case 107: return "Keypad +";
    case 109: return "Keypad -";
    case 110: return "Keypad .";
    case 111: return "Keypad /";
    default: break;
  }
  if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) {
    std::snprintf(s_keyName, sizeof(s_keyName), "%c-key", (char)key);
  } else if (key >= 96 && key <= 105) {
    std::snprintf(s_keyName, sizeof(s_keyName), "Keypad-%d", key - 96);
  } else if (key >= 112 && key <= 123) {
    std::snprintf(s_keyName, sizeof(s_keyName), "F%d", key - 111);
  } else {
    return "<unknown>";
  }
  return s_keyName;
}

const char* GetMouseEventName(int subtype) {
  if (subtype < 0 || subtype >= (int)(sizeof(kMouseNames) / sizeof(kMouseNames[0])) || !kMouseNames[subtype]) {
    return "<unknown>";
  }
  return kMouseNames[subtype];
}

const char* GetOtherEventName(int subtype) {
  static const char* const kFixed[10] = {"Outside Room", "Intersect Boundary", "Game Start",    "Game End",
                                         "Room Start",   "Room End",           "No More Lives", "Animation End",
                                         "End Of Path",  "No More Health"};
  static char text[64];
  if (subtype >= 0 && subtype <= 9) return kFixed[subtype];
  if (subtype >= 10 && subtype <= 25) {
    std::snprintf(text, sizeof(text), "User Defined %d", subtype - 10);
  } else if (subtype == 30) {
    return "Close Button";
  } else if (subtype >= 40 && subtype <= 47) {
    std::snprintf(text, sizeof(text), "Outside View %d", subtype - 40);
  } else if (subtype >= 50 && subtype <= 57) {
    std::snprintf(text, sizeof(text), "Boundary View %d", subtype - 50);
  } else if (subtype == 58) {
    return "Animation Update";
  } else {
    return "<unknown>";
  }
  return text;
}

const char* GetAsyncEventName(int subtype) {
  switch (subtype) {
    case 60: return "Image Loaded";
    case 61: return "Sound Loaded";
    case 62: return "HTTP";
    case 63: return "Dialog";
    case 66: return "IAP";
    case 67: return "Cloud";
    case 68: return "Networking";
    case 69: return "Steam";
    case 70: return "Social";
    case 71: return "Push";
    case 72: return "Save-Load";
    case 73: return "Audio Recording";
    case 74: return "Audio Playback";
    case 75: return "System Event";
    case 80: return "Audio Playback Ended";
    default: return "<unknown>";
  }
}

const char* GetEventName(int type, int subtype) {
  switch (type) {
    case EVENT_CREATE: return "Create Event";
    case EVENT_DESTROY: return "Destroy Event";
    case EVENT_ALARM:
      std::snprintf(s_eventName, sizeof(s_eventName), "Alarm Event for alarm %d", subtype);
      return s_eventName;
    case EVENT_STEP:
      std::snprintf(s_eventName, sizeof(s_eventName), " Step Event%d", subtype);
      return s_eventName;
    case EVENT_COLLISION:
      std::snprintf(s_eventName, sizeof(s_eventName), " Step Event%s", Object_GetName(subtype));
      return s_eventName;
    case EVENT_KEYBOARD: return KeyWithin("Keyboard Event for ", subtype);
    case EVENT_MOUSE:
      std::snprintf(s_eventName, sizeof(s_eventName), "%s%s", "Mouse Event for ", GetMouseEventName(subtype));
      return s_eventName;
    case EVENT_OTHER:
      if (subtype > 59) {
        std::snprintf(s_eventName, sizeof(s_eventName), "Async Event: %s", GetAsyncEventName(subtype));
      } else {
        std::snprintf(s_eventName, sizeof(s_eventName), "%s%s", "Other Event: ", GetOtherEventName(subtype));
      }
      return s_eventName;
    case EVENT_DRAW: return "Draw Event";
    case EVENT_KEYPRESS: return KeyWithin("Key Press Event for ", subtype);
    case EVENT_KEYRELEASE: return KeyWithin("Key Release Event for ", subtype);
    case EVENT_PRE_CREATE: return "PreCreate Event";
    default: return "<Unknown Event>";
  }
}
