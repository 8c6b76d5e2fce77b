// The save file "SaveFile/savedata.ini": the key tables on the save holder, the read at
// start that fills the progress globals (and writes the file straight back, so that it
// is complete), and the two readers that run once the item and class tables exist.
#include "game/settings/settings.h"

namespace kts {

namespace {
constexpr const char* kStoryFlagKeys[] = {
    "shopkeeperFlagPostclear",    "shopkeeperFlagPreclear",     "shopkeeperAreaIntroNest",
    "shopkeeperAreaIntroArsenal", "shopkeeperAreaIntroLighthouse", "shopkeeperAreaIntroStreets",
    "shopkeeperAreaIntroLakeside", "birdFlag_v2",               "wolfFlag_v2",
    "dragonFlag_v2",              "miceFlag_v2",                "frogFlag_v2",
    "heartFlag_v2",               "otherFlag_v2",               "battleEndFlag",
    "creditsFlag",                "total",
};
constexpr const char* kSaveInfoKeys[] = {
    "tutIntroCutscene",     "tutIntroDialog",       "creditsUnlocked",      "creditsComplete",
    "difficulty_v2",        "stgFirst",             "runCountLocal",        "runCountOnline",
    "shopCountSinceDialog", "shopCountLocal_v3",    "shopCountOnline",
    "mapVisitOutskirtsC",   "mapVisitOutskirtsN",   "mapVisitOutskirtsH",   "mapVisitOutskirtsL",
    "mapVisitNestC",        "mapVisitNestN",        "mapVisitNestH",        "mapVisitNestL",
    "mapVisitArsenalC",     "mapVisitArsenalN",     "mapVisitArsenalH",     "mapVisitArsenalL",
    "mapVisitLighthouseC",  "mapVisitLighthouseN",  "mapVisitLighthouseH",  "mapVisitLighthouseL",
    "mapVisitStreetsC",     "mapVisitStreetsN",     "mapVisitStreetsH",     "mapVisitStreetsL",
    "mapVisitLakesideC",    "mapVisitLakesideN",    "mapVisitLakesideH",    "mapVisitLakesideL",
    "mapVisitKeepC",        "mapVisitKeepN",        "mapVisitKeepH",        "mapVisitKeepL",
    "mapVisitPinnacleC",    "mapVisitPinnacleN",    "mapVisitPinnacleH",    "mapVisitPinnacleL",
    "mapWinNestC",          "mapWinNestN",          "mapWinNestH",          "mapWinNestL",
    "mapWinArsenalC",       "mapWinArsenalN",       "mapWinArsenalH",       "mapWinArsenalL",
    "mapWinLighthouseC",    "mapWinLighthouseN",    "mapWinLighthouseH",    "mapWinLighthouseL",
    "mapWinStreetsC",       "mapWinStreetsN",       "mapWinStreetsH",       "mapWinStreetsL",
    "mapWinLakesideC",      "mapWinLakesideN",      "mapWinLakesideH",      "mapWinLakesideL",
    "mapWinPinnacleC",      "mapWinPinnacleN",      "mapWinPinnacleH",      "mapWinPinnacleL",
    "total",
};
static_assert(sizeof kStoryFlagKeys / sizeof kStoryFlagKeys[0] == 17);
static_assert(sizeof kSaveInfoKeys / sizeof kSaveInfoKeys[0] == 68);
}  // namespace

Value scr_init_save() {
  KTS_FRAME(scr_init_save);
  namespace g = global;
  g::saveCharIndex = 0;
  g::saveCharColor = 0;
  g::saveCharName = 0;
  g::saveCharTrinket = 0;
  g::storyFlag = 0;
  g::saveInfo = 0;
  g::storySaveKey = ds_map_create();
  g::discoveryRefreshArray = 0;
  g::discoveryRefreshArray[0] = 0;
  g::discoveryRefreshNum = 0;
  g::allyWinRefreshArray = 0;
  g::allyWinRefreshArray[0] = 0;
  g::allyWinRefreshNum = 0;

  for (Value n = 0; n < g::playerInputMax; ++n) {
    charNameKey[n] = "charName_" + string(n);
    charNameDef[n] = "";
    charIndexKey[n] = "charIndex_" + string(n);
    charColorKey[n] = "charColor_" + string(n);
    charTrinketKey[n] = "charTrinket2_" + string(n);
  }
  for (Value i = 0; i <= 15; ++i) {
    storyFlagDef[i] = 0;
    storyFlagNoSave[i] = false;
  }
  for (int i = 0; i <= 16; ++i) storyFlagKey[i] = kStoryFlagKeys[i];
  storyFlagNoSave[14] = true;
  storyFlagNoSave[15] = true;
  storyFlagNoSave[16] = true;
  for (Value i = 0; i <= 66; ++i) saveInfoDef[i] = 0;
  for (int i = 0; i <= 67; ++i) saveInfoKey[i] = kSaveInfoKeys[i];
  saveInfoDef[0] = 1;
  saveInfoDef[1] = 1;
  saveInfoDef[4] = 1;
  saveInfoDef[8] = 1;
  scr_save_read();
  return undefined;
}
KTS_SCRIPT(scr_init_save);

Value scr_save_read() {
  KTS_FRAME(scr_save_read);
  namespace g = global;
  with(obj_save_manager, [&] {
    ini_open("SaveFile/savedata.ini");
    for (Value n = 0; n < g::playerInputMax; ++n) {
      g::saveCharIndex[n] = ini_read_real("CharIndex", charIndexKey[n], 0);
      g::saveCharColor[n] = ini_read_real("CharColor", charColorKey[n], 0);
      g::saveCharName[n] = ini_read_string("CharName", charNameKey[n], charNameDef[n]);
      g::saveCharTrinket[n] = ini_read_real("CharTrinket", charTrinketKey[n], 0);
    }
    for (Value n = 0; n < g::playerInputMax; ++n) {
      g::saveCharIndex[n] = max(0, g::saveCharIndex[n]);
      g::saveCharColor[n] = max(0, g::saveCharColor[n]);
      g::saveCharTrinket[n] = max(0, g::saveCharTrinket[n]);
    }
    for (Value i = 0; i <= 15; ++i) {
      if (storyFlagNoSave[i]) {
        g::storyFlag[i] = 0;
      } else {
        g::storyFlag[i] = max(0, ini_read_real("StoryFlag", storyFlagKey[i], storyFlagDef[i]));
      }
    }
    for (Value i = 0; i <= 66; ++i) g::saveInfo[i] = max(0, ini_read_real("SaveInfo", saveInfoKey[i], saveInfoDef[i]));
    g::stageFirst = g::saveInfo[5];
    Value text = ini_read_string("StorySaveKey", "StorySaveKey", "");
    scr_dsmap_decode(g::storySaveKey, text, true);
    ini_close();
    scr_save_save();
  });
  return undefined;
}
KTS_SCRIPT(scr_save_read);

Value scr_save_read_itemdiscovery() {
  KTS_FRAME(scr_save_read_itemdiscovery);
  namespace g = global;
  for (Value k = 0; k < array_length(g::itemData); ++k) {
    g::itemData[k][0][16] = ini_read_real("ItemDiscovery", g::itemData[k][0][0], 0);
  }
  g::discoveryRefreshNum = 0;
  return undefined;
}
KTS_SCRIPT(scr_save_read_itemdiscovery);

Value scr_save_read_characterwin() {
  KTS_FRAME(scr_save_read_characterwin);
  namespace g = global;
  g::allyWin = 0;
  g::allyWin[0][0][0] = 0;
  g::allyWinTime = 0;
  g::allyWinTime[0][0][0] = 0;
  for (Value a = 0; a < array_length(g::allyData); ++a) {
    for (Value m = 0; m <= 1; ++m) {
      for (Value d = 0; d <= 3; ++d) {
        // string(): an empty class table's one row holds the number 0, not a key.
        Value key = string(g::allyData[a][0]) + "_" + string(m) + "_" + string(d);
        g::allyWin[a][m][d] = ini_read_real("AllyWin", key, 0);
        g::allyWinTime[a][m][d] = ini_read_real("AllyWinTime", key, 0);
      }
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_save_read_characterwin);

}  // namespace kts
