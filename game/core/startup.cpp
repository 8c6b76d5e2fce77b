// The start-up chain: each start-up room holds one object whose alarms, counted in
// steps, do that room's work and then ask for the next room (0 -> 3 -> 1 -> 2).
#include "game/kts/TestSwitches.h"
#include "game/presentation/presentation.h"
#include "game/settings/settings.h"
#include "game/text/text.h"

namespace kts {

// --- the splash (the first room) ------------------------------------------------------------------
KTS_EVENT(obj_splash_next, Create, 0) { alarm[0] = 2; }

KTS_EVENT(obj_splash_next, Alarm, 0) { room_goto(3); }

// --- the global initialiser (room 3) -----------------------------------------------------------------
KTS_EVENT(obj_global_var_init, Create, 0) {
  alarm[0] = 2;
  alarm[1] = 4;
  draw_texture_flush();
  show_debug_message(string_hash_to_newline("#"));
  scr_init_dev_options();
  scr_reset_game_time();
}

// Every game-wide map, list and flag, in an order where each step finds what it reads.
// The settings holders beside this object have run their Create by now.
KTS_EVENT(obj_global_var_init, Alarm, 0) {
  scr_loadsprite_init();
  global::languageMap = ds_map_create();
  global::languageEnum = 0;
  global::languageEnum[0] = "";
  global::languageEnumMap = ds_map_create();
  scr_lang_enable_init();
  scr_init_adventure_const();

  global::onlineVersion = 200;
  protobuild_new(4404);
  scr_init_online();
  scr_online_read_save();
  scr_init_online_swears();
  scr_init_online_protocol();
  scr_init_online_patterns_var();
  scr_init_online_patterns();

  global::musicEnabled = true;
  global::soundEnabled = true;
  global::soundTempVolume = 1;
  scr_dialog_reset();

  global::npcDataKeyMap = ds_map_create();
  global::animationDataKeyMap = ds_map_create();
  global::allyDataKeyMap = ds_map_create();
  global::enemyDataKeyMap = ds_map_create();
  global::itemDataKeyMap = ds_map_create();
  global::hbsDataKeyMap = ds_map_create();
  global::encounterDataKeyMap = ds_map_create();
  global::trinketDataKeyMap = ds_map_create();
  global::hallwayDataKeyMap = ds_map_create();
  global::projDataKeyMap = ds_map_create();
  global::projTypeKeyMap = ds_map_create();
  global::projSfxKeyMap = ds_map_create();
  global::dialogDataKeyMap = ds_map_create();
  global::dialogLoadedMap = ds_map_create();

  // One list per treasure type.
  global::possibleTreasureBase = 0;
  global::possibleTreasure = 0;
  global::possibleTreasureBase[0] = 0;
  global::possibleTreasure[0] = 0;
  for (Value i = 0; i <= 22; ++i) {
    global::possibleTreasure[i] = ds_list_create();
    global::possibleTreasureBase[i] = ds_list_create();
  }
  global::treasureTypeSeq = ds_list_create();
  global::possibleHallkeyListBase = ds_list_create();
  global::possibleHallkeyList = ds_list_create();

  scr_init_battle_room();
  scr_init_adventure_map();
  scr_init_adventure_inventory();
  scr_init_battle_objects();

  global::isLoading = true;
  global::loadSkipAssetClear = false;
  global::notchExEnd = false;
  global::notchExOnlineReady = false;
  global::notchExPattEnd = false;
  global::notchExLootEnd = false;
  global::notchExHideMap = false;
  global::notchExHideProceed = false;
  global::storyMode = false;

  global::dialogHighlightColor = 0;
  global::dialogHighlightColor[0] = "15917158";
  global::dialogHighlightColor[1] = "15917158";
  global::dialogHighlightColor[2] = "15917158";

  global::trinketMax = 60;
  global::trinketUnlock = 0;
  global::trinketUnlock[0] = true;
  global::otherUnlock = 0;
  global::otherUnlock[0] = false;
  global::characterMax = 9;
  global::paletteMax = 7;
}

KTS_EVENT(obj_global_var_init, Alarm, 1) {
  scr_init_multistart();
  // A copy of the multi-instance start has already placed its window.
  if (global::devMoveWindowUp && !global::multiStart) window_set_position(window_get_x(), window_get_y() - 65);
  room_goto(1);
  show_debug_message(string_hash_to_newline("#----"));
  // The room change waits for the end of the step: the platform controller is made
  // here and stays as a persistent object.
  if (global::steamMode) instance_create(0, 0, obj_steam_controller);
  TestSwitch_Report("start-up");
}

// --- the data loader (room 1) -------------------------------------------------------------------------
// Builds every data table from the definitions compiled into the game, with itself as
// the running instance: the definition scripts keep their cursors and working maps here.
KTS_EVENT(obj_dataLoader, Create, 0) {
  debug_add_test_item = false;
  debug_add_test_level = 0;
  scr_loadsprite_clear();
  langNameMap = ds_map_create();
  langDescMap = ds_map_create();
  langTitleMap = ds_map_create();
  langUpgradeMap = ds_map_create();
  triggerTypeMap = ds_map_create();
  itemTypeMap = ds_map_create();
  currItemLevel = 0;
  trigger_inst_current = -1;

  global::triggerInstructions = -1;
  global::triggerInstructions[0][0][0] = 0;
  assetName = "";
  csv = 0;
  csv[0][0] = 0;

  // Each table starts as one "shape" element holding 0 at its innermost level.
  global::npcData = 0;
  global::npcData[0][0] = 0;
  npc_data_entry_num = -1;
  global::animationData = 0;
  global::animationData[0][0] = 0;
  global::animationHeadOffsetX = 0;
  global::animationHeadOffsetX[0][0] = 0;
  global::animationHeadOffsetY = 0;
  global::animationHeadOffsetY[0][0] = 0;
  global::animationRotation = 0;
  global::animationRotation[0][0] = 0;
  animation_data_entry_num = -1;
  global::allyData = 0;
  global::allyData[0][0] = 0;
  global::allyPalette = 0;
  global::allyPalette[0][0][0] = 0;
  global::allyStat = 0;
  global::allyStat[0][0] = 0;
  ally_data_entry_num = -1;
  global::enemyData = 0;
  global::enemyData[0][0] = 0;
  global::enemyStat = 0;
  global::enemyStat[0][0] = 0;
  enemy_data_entry_num = -1;
  global::itemData = 0;
  global::itemData[0][0][0] = 0;
  global::itemStat = 0;
  global::itemStat[0][0][0] = 0;
  global::itemHitbox = 0;
  global::itemHitbox[0][0][0] = 0;
  global::itemCd = 0;
  global::itemCd[0][0][0] = 0;
  item_data_entry_max = -1;
  item_data_entry_num = -1;
  item_data_entry_lv = 0;
  global::hbsInfo = 0;
  global::hbsInfo[0][0] = 0;
  hbs_data_entry_num = -1;
  global::encounterData = 0;
  global::encounterData[0][0] = 0;
  global::encounterPattern = 0;
  global::encounterPattern[0][0][0] = 0;
  global::encounterHealth = 0;
  global::encounterHealth[0][0][0] = 0;
  encounter_data_entry_num = -1;
  global::hallwayData = 0;
  global::hallwayData[0][0] = 0;
  hallway_data_entry_num = -1;
  global::projData = 0;
  global::projData[0][0][0] = 0;
  proj_data_entry_num = -1;
  proj_data_entry_type = i64(0);
  // An empty sound slot plays the placeholder sound 23, once.
  global::projSoundData = 0;
  global::projSoundData[0][0][0][0] = 23;
  global::projSoundNum = 0;
  global::projSoundNum[0][0][0] = 1;
  global::projSoundPitch = 0;
  global::projSoundPitch[0][0][0] = 0;
  global::projSoundUsed = 0;
  global::projSoundUsed[0][0][0] = 0;
  proj_sfx_entry_num = -1;
  global::trinketData = 0;
  global::trinketData[0][0] = 0;
  trinket_data_entry_max = -1;
  trinket_data_entry_num = -1;

  // The NPC and hallway maps are still empty on the one start-up run.
  ds_map_clear(global::animationDataKeyMap);
  ds_map_clear(global::allyDataKeyMap);
  ds_map_clear(global::enemyDataKeyMap);
  ds_map_clear(global::itemDataKeyMap);
  ds_map_clear(global::hbsDataKeyMap);
  ds_map_clear(global::encounterDataKeyMap);
  ds_map_clear(global::trinketDataKeyMap);
  ds_map_clear(global::projDataKeyMap);
  ds_map_clear(global::projTypeKeyMap);
  ds_map_clear(global::projSfxKeyMap);
  ds_map_clear(global::dialogDataKeyMap);

  scr_readsheet_init_triggertypes();
  scr_readsheet_init_itemtypes();
  scr_readsheet_sheetlist();
  scr_readsheet_internal();
  scr_readsheet_external();
  scr_readsheet_populate_possible_items();
  scr_readsheet_populate_possible_halls();

  global::questData = 0;
  global::questData[0][0][0] = 0;
  global::dialogData = 0;
  global::dialogData[0][0] = 0;
  scr_read_dialog_data();
  scr_read_quest_data();
  // A quest line the definitions left out counts no steps instead of stopping the load.
  global::questTotal = 0;
  for (Value i = 0; i < 16; ++i) {
    global::questTotal[i] = 0;
    if (i < array_length(global::questData)) global::questTotal[i] = array_length(global::questData[i]);
  }

  // The texts of the chosen language load when this room ends.
  Value changer = instance_create(0, 0, obj_languageChanger);
  setLang.of(changer) = scr_lang_get();

  alarm[0] = 2;
  alarm[1] = 4;
}

// What the save file holds about items found and characters' wins.
KTS_EVENT(obj_dataLoader, Alarm, 0) {
  with(obj_save_manager, [&] {
    ini_open("SaveFile/savedata.ini");
    scr_save_read_itemdiscovery();
    scr_save_read_characterwin();
    ini_close();
  });
}

KTS_EVENT(obj_dataLoader, Alarm, 1) { room_goto(2); }

// The tables and key maps stay for the whole game; the working maps go.
KTS_EVENT(obj_dataLoader, CleanUp, 0) {
  ds_map_destroy(langNameMap);
  ds_map_destroy(langDescMap);
  ds_map_destroy(langTitleMap);
  ds_map_destroy(langUpgradeMap);
  ds_map_destroy(triggerTypeMap);
  ds_map_destroy(itemTypeMap);
}

}  // namespace kts
