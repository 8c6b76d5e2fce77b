// The twenty game actions, their keyboard and controller defaults, the binding table of
// the nine control slots and the per-port input settings, all kept in the key-configuration
// file; and the two lookups from a port and an action to the bound key or button.
#include "game/input/input.h"

namespace kts {

namespace {
struct ActionRow {
  const char* name;
  double keyboard;
  double controller;
};
// Keyboard defaults are virtual-key codes, controller defaults the runner's pad button codes.
constexpr ActionRow kActions[20] = {
    {"none", -1, -1},          {"up", 38, 32781},         {"down", 40, 32782},
    {"left", 37, 32783},       {"right", 39, 32784},      {"focus", 160, 32773},
    {"defocus", 32, 32774},    {"a0", 90, 32771},         {"a1", 88, 32769},
    {"a2", 67, 32770},         {"a3", 86, 32772},         {"mouse_center", -1, -1},
    {"confirm", 90, 32769},    {"confirm2", 13, -1},      {"cancel", 88, 32770},
    {"cancel2", 27, -1},       {"npcTalk", 82, 32775},    {"openItems", 69, 32776},
    {"pause", 27, 32778},      {"chat", 70, 32777},
};
constexpr const char* kSlots[9] = {"cont0", "cont1", "cont2", "cont3", "cont4",
                                   "cont5", "cont6", "cont7", "keyboard"};

// The file is the player's to edit: a binding that names no key of its kind (kind 0 a
// virtual key, kind 1 a pad button) would bind nothing or something unreachable.
bool binding_is_known(const Value& code, const Value& kind) {
  if (code == -1) return true;
  if (code != floor(code)) return false;
  if (kind == 0) return code >= 1 && code <= 255;
  return code >= 32769 && code <= 32784;
}
}  // namespace

Value scr_input_init() {
  KTS_FRAME(scr_input_init);
  for (int a = 0; a < 20; ++a) {
    inputDefaultK[a] = kActions[a].keyboard;
    inputDefaultC[a] = kActions[a].controller;
    inputSaveKey[a] = kActions[a].name;
  }
  inputDefBuffer = 800;
  for (int s = 0; s < 9; ++s) controlSlotSaveKey[s] = kSlots[s];
  scr_input_read_save();
  return undefined;
}
KTS_SCRIPT(scr_input_init);

Value scr_input_read_save() {
  KTS_FRAME(scr_input_read_save);
  namespace g = global;
  ini_open("SaveFile/keyconfig.ini");
  for (Value slot = 0; slot < 9; ++slot) {
    scr_input_read_save_line(controlSlotSaveKey[slot], slot, slot == 8 ? 0 : 1);
  }
  for (Value i = 0; i < g::playerInputMax; ++i) {
    Value name = controlSlotSaveKey[i];
    g::inputBuffering[i] = ini_read_real("inputsave", "inpbuffer_" + name, inputDefBuffer);
    g::inputHoldEnabled[i] = ini_read_real("inputsave", "holdenabled_v2_" + name, 1);
    g::inputRumbleEnabled[i] = ini_read_real("inputsave", "rumbleenabled_" + name, 1);
  }
  ini_close();
  scr_input_save();
  return undefined;
}
KTS_SCRIPT(scr_input_read_save);

Value scr_input_read_save_line(const Value& section, const Value& slot, const Value& kind) {
  KTS_FRAME(scr_input_read_save_line);
  Value defaults = kind == 0 ? inputDefaultK : inputDefaultC;
  for (Value a = 0; a < 20; ++a) {
    Value code = ini_read_real(section, inputSaveKey[a], defaults[a]);
    if (!binding_is_known(code, kind)) {
      show_debug_message("keyconfig.ini: " + section + "." + inputSaveKey[a] + " binds " + string(code) +
                         ", which is no key; the default is used");
      code = defaults[a];
    }
    global::playerInputKeybind[slot][a] = code;
  }
  return undefined;
}
KTS_SCRIPT(scr_input_read_save_line);

Value scr_input_save() {
  KTS_FRAME(scr_input_save);
  namespace g = global;
  ini_open("SaveFile/keyconfig.ini");
  for (Value slot = 0; slot < 9; ++slot) {
    for (Value a = 0; a < 20; ++a) {
      ini_write_real(controlSlotSaveKey[slot], inputSaveKey[a], g::playerInputKeybind[slot][a]);
    }
  }
  for (Value i = 0; i < g::playerInputMax; ++i) {
    Value name = controlSlotSaveKey[i];
    ini_write_real("inputsave", "inpbuffer_" + name, g::inputBuffering[i]);
    ini_write_real("inputsave", "holdenabled_v2_" + name, g::inputHoldEnabled[i] ? 1 : 0);
    ini_write_real("inputsave", "rumbleenabled_" + name, g::inputRumbleEnabled[i] ? 1 : 0);
  }
  ini_close();
  return undefined;
}
KTS_SCRIPT(scr_input_save);

Value scr_input_restore_defaults(const Value& slot) {
  KTS_FRAME(scr_input_restore_defaults);
  Value defaults = slot == 8 ? inputDefaultK : inputDefaultC;
  for (Value a = 0; a < 20; ++a) global::playerInputKeybind[slot][a] = defaults[a];
  return undefined;
}
KTS_SCRIPT(scr_input_restore_defaults);

Value scr_input_get_vkey(const Value& port, const Value& action) {
  KTS_FRAME(scr_input_get_vkey);
  if (port != global::playerInputForKeyboard) return -1;
  return global::playerInputKeybind[8][action];
}
KTS_SCRIPT(scr_input_get_vkey);

Value scr_input_get_ckey(const Value& port, const Value& action) {
  KTS_FRAME(scr_input_get_ckey);
  Value s = global::playerInputControllerSlot[port];
  if (s < 0) return -1;
  return global::playerInputKeybind[s][action];
}
KTS_SCRIPT(scr_input_get_ckey);

}  // namespace kts
