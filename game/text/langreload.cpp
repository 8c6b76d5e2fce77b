// The display texts of the data tables in the current language: each walk looks every
// entry's key up in the name, description and title maps of the running instance (the
// language changer, which has just filled them), at start and after each language
// change. A key without a text gets the lookup's fallback.
#include "game/text/text.h"

namespace kts {

Value scr_langreload_npc() {
  KTS_FRAME(scr_langreload_npc);
  for (Value i = 0; i < array_length(global::npcData); ++i) {
    Value key = global::npcData[i][0];
    global::npcData[i][1] = scr_readsheet_get_title(key, 0);
    global::npcData[i][2] = scr_readsheet_get_title(key, 1);
  }
  return undefined;
}
KTS_SCRIPT(scr_langreload_npc);

// A character keeps its titles the other way round from NPCs and enemies.
Value scr_langreload_ally() {
  KTS_FRAME(scr_langreload_ally);
  for (Value i = 0; i < array_length(global::allyData); ++i) {
    Value key = global::allyData[i][0];
    global::allyData[i][1] = scr_readsheet_get_title(key, 1);
    global::allyData[i][2] = scr_readsheet_get_title(key, 0);
  }
  return undefined;
}
KTS_SCRIPT(scr_langreload_ally);

Value scr_langreload_enemy() {
  KTS_FRAME(scr_langreload_enemy);
  for (Value i = 0; i < array_length(global::enemyData); ++i) {
    Value key = global::enemyData[i][0];
    global::enemyData[i][1] = scr_readsheet_get_title(key, 0);
    global::enemyData[i][2] = scr_readsheet_get_title(key, 1);
  }
  return undefined;
}
KTS_SCRIPT(scr_langreload_enemy);

// Every level of every item, up to the highest upgrade: an upgraded level without texts
// of its own then shows the base name with its "+1" rather than nothing. Pickups are
// defined at level 0 alone: an entry has only the levels its definition made.
Value scr_langreload_item() {
  KTS_FRAME(scr_langreload_item);
  for (Value level = 0; level <= global::moveUpgradeMax; ++level) {
    for (Value j = 0; j < array_length(global::itemData); ++j) {
      if (level >= array_length(global::itemData[j])) continue;
      Value key = global::itemData[j][level][0];
      global::itemData[j][level][2] = scr_readsheet_get_name(key, level);
      global::itemData[j][level][3] = scr_readsheet_get_desc(key, level);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_langreload_item);

// A status also keeps the number of lines of its description ('#' breaks a line). A row
// no definition has filled is the table's placeholder and holds no key.
Value scr_langreload_hbs() {
  KTS_FRAME(scr_langreload_hbs);
  for (Value i = 0; i < array_length(global::hbsInfo); ++i) {
    if (array_length(global::hbsInfo[i]) < 2) continue;
    Value key = global::hbsInfo[i][1];
    global::hbsInfo[i][2] = scr_readsheet_get_name(key, 0);
    global::hbsInfo[i][3] = scr_readsheet_get_desc(key, 0);
    global::hbsInfo[i][7] = string_count("#", global::hbsInfo[i][3]) + 1;
  }
  return undefined;
}
KTS_SCRIPT(scr_langreload_hbs);

Value scr_langreload_trinket() {
  KTS_FRAME(scr_langreload_trinket);
  for (Value i = 0; i < array_length(global::trinketData); ++i) {
    Value key = global::trinketData[i][0];
    global::trinketData[i][1] = scr_readsheet_get_name(key, 0);
    global::trinketData[i][2] = scr_readsheet_get_desc(key, 0);
    global::trinketData[i][3] = scr_readsheet_get_desc(key, 1);
  }
  return undefined;
}
KTS_SCRIPT(scr_langreload_trinket);

}  // namespace kts
