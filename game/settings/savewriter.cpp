// Writing the save file, and the small scripts that change what it keeps: a player's
// character choice and the stage and character-win counters (the counters change
// memory only; the run flow saves afterwards).
#include "game/settings/settings.h"

namespace kts {

Value scr_save_save() {
  KTS_FRAME(scr_save_save);
  namespace g = global;
  with(obj_save_manager, [&] {
    ini_open("SaveFile/savedata.ini");
    for (Value i = 0; i < g::playerInputMax; ++i) {
      ini_write_string("CharName", charNameKey[i], g::saveCharName[i]);
      ini_write_real("CharColor", charColorKey[i], g::saveCharColor[i]);
      ini_write_real("CharIndex", charIndexKey[i], g::saveCharIndex[i]);
      ini_write_real("CharTrinket", charTrinketKey[i], g::saveCharTrinket[i]);
    }
    for (Value i = 0; i <= 15; ++i) {
      if (!storyFlagNoSave[i]) ini_write_real("StoryFlag", storyFlagKey[i], g::storyFlag[i]);
    }
    for (Value i = 0; i <= 66; ++i) ini_write_real("SaveInfo", saveInfoKey[i], g::saveInfo[i]);
    ini_write_string("StorySaveKey", "StorySaveKey", scr_dsmap_encode(g::storySaveKey));

    for (Value i = 0; i < g::discoveryRefreshNum; ++i) {
      Value n = g::discoveryRefreshArray[i];
      ini_write_real("ItemDiscovery", g::itemData[n][0][0], g::itemData[n][0][16]);
    }
    g::discoveryRefreshNum = 0;

    for (Value i = 0; i < g::allyWinRefreshNum; ++i) {
      Value a = g::allyWinRefreshArray[i];
      for (Value j = 0; j <= 1; ++j) {
        for (Value k = 0; k <= 3; ++k) {
          Value key = g::allyData[a][0] + "_" + string(j) + "_" + string(k);
          ini_write_real("AllyWin", key, g::allyWin[a][j][k]);
          ini_write_real("AllyWinTime", key, g::allyWinTime[a][j][k]);
        }
      }
    }
    g::allyWinRefreshNum = 0;
    ini_close();
  });
  return undefined;
}
KTS_SCRIPT(scr_save_save);

Value scr_save_charinfo(const Value& port) {
  KTS_FRAME(scr_save_charinfo);
  namespace g = global;
  if (scr_input_check_nonlocal(port)) return undefined;
  Value p = g::inputI2P[port];
  if (p < 0) return undefined;
  Value s = g::playerInputControllerSlot[port];
  g::saveCharName[s] = g::playerName[0][p];
  g::saveCharColor[s] = max(0, g::playerPaletteId[p]);
  g::saveCharIndex[s] = max(0, g::playerCharId[0][p]);
  g::saveCharTrinket[s] = max(0, g::playerTrinket[p]);
  scr_save_save();
  return undefined;
}
KTS_SCRIPT(scr_save_charinfo);

Value scr_save_increment_stagevisit() {
  KTS_FRAME(scr_save_increment_stagevisit);
  if (scr_stagefirst_credits()) return undefined;
  with(obj_save_manager, [&] {
    Value d = scr_difficulty();
    Value stage = global::stageCurrent;
    Value index = -1;
    if (stage >= 1 && stage <= 8) index = 11 + 4 * (stage - 1) + d;
    if (index >= 0) global::saveInfo[index] += 1;
  });
  return undefined;
}
KTS_SCRIPT(scr_save_increment_stagevisit);

Value scr_save_increment_stagewin() {
  KTS_FRAME(scr_save_increment_stagewin);
  with(obj_save_manager, [&] {
    Value stage = global::stageCurrent;
    Value index = -20;
    if (stage == 2) index = 43;
    if (stage == 3) index = 47;
    if (stage == 4) index = 51;
    if (stage == 5) index = 55;
    if (stage == 6) index = 59;
    if (stage == 8) index = 63;
    index += scr_difficulty();
    if (index >= 0) global::saveInfo[index] += 1;
  });
  return undefined;
}
KTS_SCRIPT(scr_save_increment_stagewin);

Value scr_save_increment_charwin() {
  KTS_FRAME(scr_save_increment_charwin);
  namespace g = global;
  Value mode = 1;
  if (g::playerNum[0] <= 1) mode = 0;
  Value d = scr_difficulty();
  for (Value i = 0; i < g::playerNum[0]; ++i) {
    if (!scr_client_plbin_check(g::clientOwnId, i)) continue;
    Value c = g::playerCharId[0][i];
    g::allyWin[c][mode][d] += 1;
    if (g::allyWinTime[c][mode][d] < 1) {
      g::allyWinTime[c][mode][d] = g::adventureTotalTime;
    } else {
      g::allyWinTime[c][mode][d] = min(g::allyWinTime[c][mode][d], g::adventureTotalTime);
    }
    g::allyWinRefreshArray[g::allyWinRefreshNum] = c;
    g::allyWinRefreshNum += 1;
  }
  return undefined;
}
KTS_SCRIPT(scr_save_increment_charwin);

}  // namespace kts
