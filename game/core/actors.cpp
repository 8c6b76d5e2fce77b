// A battle actor copies its definition row onto itself and onto its team's per-player
// arrays when it is created (and a player character again when slots are swapped).
#include "game/core/core.h"

namespace kts {

// A player character: class row c in palette pal.
Value scrdt_ally(const Value& c, const Value& pal) {
  KTS_FRAME(scrdt_ally);
  global::playerCharId[teamId][playerId] = c;
  animationKey = global::allyPalette[c][pal][0];
  global::playerPaletteId[playerId] = pal;
  global::playerMiniSpr[teamId][playerId] = global::allyData[c][4];
  global::playerMiniSubimg[teamId][playerId] = pal;

  scr_playercolor_set(0, playerId, c, pal);

  for (Value i = 0; i <= 30; ++i) {
    global::playerBaseStat[teamId][playerId][i] = global::allyStat[c][i];
    global::playerStat[teamId][playerId][i] = global::allyStat[c][i];
  }

  color = global::allyPalette[c][pal][1];
  focusDotColor = color;
  scr_statcontroller_refresh();
  return undefined;
}
KTS_SCRIPT(scrdt_ally);

// An enemy: enemy row e. Unlike a class, its trigger programs listen from the start.
Value scrdt_enemy(const Value& e) {
  KTS_FRAME(scrdt_enemy);
  Value row = global::enemyData[e];
  animationKey = row[3];
  color = row[4];
  global::playerCharId[teamId][playerId] = e;

  scr_playercolor_set(1, playerId, e, 0);

  global::playerName[teamId][playerId] = row[1];
  global::playerNameShort[teamId][playerId] = row[2];
  global::playerKO[teamId][playerId] = false;

  for (Value i = 0; i <= 30; ++i) {
    global::playerBaseStat[teamId][playerId][i] = global::enemyStat[e][i];
    global::playerStat[teamId][playerId][i] = global::enemyStat[e][i];
  }
  global::playerHp[teamId][playerId] = global::playerStat[teamId][playerId][1];

  radius = row[8];
  isSpawn = row[11];
  spawnDrawType = row[12];
  characterDrawScale = row[9];
  defaultCharacterDrawScale = characterDrawScale;
  focusScale = row[10];
  focusCircleScale = row[10];

  for (Value i = 13; i < array_length(row); ++i) scr_triggerrecp_add_trigger_id(row[i], true);

  scr_statcontroller_refresh();
  return undefined;
}
KTS_SCRIPT(scrdt_enemy);

}  // namespace kts
