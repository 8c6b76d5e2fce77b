// The options: the global array `config`, one entry per option, and the two files it is
// kept in. The holder `obj_config_manager` keeps each option's key, default and
// cloud-sync flag; options of the player go to the synced file, those that describe the
// machine to the other one.
#include "game/settings/settings.h"

namespace kts {

namespace {
// The option table in index order: key and default (the default of isFullscreen is
// computed when the table is built).
struct OptionRow {
  const char* key;
  double def;
};
constexpr OptionRow kOptions[] = {
    {"configVer", 0},          {"masterVolume", 50},          {"musicVolume", 50},
    {"sfxVolume", 50},         {"sfxVolumeNetwork", 50},      {"sfxItemProc", 100},
    {"sfxCdReset", 100},       {"isFullscreen", 0},           {"resolutionX", 1600},
    {"resolutionY", 900},      {"vsync", 0},                  {"framerate", 60},
    {"screenshake", 2},        {"screenshakeNetwork", 1},     {"charnameDisplay", 1},
    {"language", 0},           {"mouseMovement", 1},          {"mouseSensitivity", 5},
    {"mouseLCAction", 5},      {"mouseMCAction", 11},         {"mouseRCAction", 6},
    {"uiAlphaType", 3},        {"uiAlphaHidden", 5},          {"miniHbShowHide", 1},
    {"miniHbSize", 100},       {"miniHbIconAlpha", 100},      {"miniHbChargeAlpha", 100},
    {"miniHbDisplayType", 0},  {"backgroundDarkenType", 1},   {"backgroundDarken_v2", 90},
    {"backgroundSaturate_v2", 5}, {"showFieldBorder", 0},     {"effectAlphaLocal", 100},
    {"effectAlphaNetwork", 25}, {"effectAlphaImportant", 100}, {"enemyAttackColortype", 0},
    {"enableStory", 1},        {"isPs4Controls_v2", 0},       {"disablePsControls", 0},
    {"disableXbControls", 0},  {"disableKbControls", 0},      {"handheldMode", 0},
};
constexpr int kIsFullscreen = 7;
// The options that describe the machine rather than the player.
constexpr int kNotSynced[] = {7, 8, 9, 10, 11, 37, 41};
}  // namespace

Value scr_init_config() {
  KTS_FRAME(scr_init_config);
  global::config = 0;
  for (Value i = 0; i <= 41; ++i) {
    configSaveKey[i] = "c";
    configDefaultValue[i] = 0;
    configCloudSynced[i] = true;
  }
  for (int i = 0; i < 42; ++i) {
    configSaveKey[i] = kOptions[i].key;
    configDefaultValue[i] = kOptions[i].def;
  }
  for (int i : kNotSynced) configCloudSynced[i] = false;
  configDefaultValue[kIsFullscreen] = display_get_width() < 1900;
  scr_config_read_save();
  return undefined;
}
KTS_SCRIPT(scr_init_config);

Value scr_config_read_save() {
  KTS_FRAME(scr_config_read_save);
  with(obj_config_manager, [&] {
    ini_open("SaveFile/config.ini");
    for (Value i = 0; i <= 41; ++i) {
      if (configCloudSynced[i]) global::config[i] = ini_read_real("Config", configSaveKey[i], real(configDefaultValue[i]));
    }
    if (ini_read_string("Config", "lockOverride", "0") == global::lunarLockOverridePassword) global::lunarLock = false;
    ini_close();

    ini_open("SaveFileNonSynced/config.ini");
    for (Value i = 0; i <= 41; ++i) {
      if (!configCloudSynced[i]) global::config[i] = ini_read_real("Config", configSaveKey[i], real(configDefaultValue[i]));
    }
    ini_close();
    scr_config_save();
  });
  return undefined;
}
KTS_SCRIPT(scr_config_read_save);

Value scr_config_save() {
  KTS_FRAME(scr_config_save);
  with(obj_config_manager, [&] {
    ini_open("SaveFile/config.ini");
    for (Value i = 0; i <= 41; ++i) {
      if (configCloudSynced[i]) ini_write_real("Config", configSaveKey[i], real(global::config[i]));
    }
    ini_close();

    ini_open("SaveFileNonSynced/config.ini");
    for (Value i = 0; i <= 41; ++i) {
      if (!configCloudSynced[i]) ini_write_real("Config", configSaveKey[i], real(global::config[i]));
    }
    ini_close();
  });
  return undefined;
}
KTS_SCRIPT(scr_config_save);

}  // namespace kts
