// The trinket table: a trinket object loads its row.
#include "game/core/core.h"

namespace kts {

// Opens the row of key (a new key takes the next index) and writes its defaults. Field
// 15 (the flags) and the program references from field 20 are left alone, so reopening
// a key keeps them; the next program reference goes to field 20 again.
Value scrtr_data_set(const Value& key) {
  KTS_FRAME(scrtr_data_set);
  if (ds_map_exists(global::trinketDataKeyMap, key)) {
    trinket_data_entry_num = ds_map_find_value(global::trinketDataKeyMap, key);
  } else {
    ++trinket_data_entry_max;
    ds_map_add(global::trinketDataKeyMap, key, trinket_data_entry_max);
    trinket_data_entry_num = trinket_data_entry_max;
  }
  Value n = trinket_data_entry_num;
  global::trinketData[n][0] = key;
  global::trinketData[n][1] = "";
  global::trinketData[n][2] = "";
  global::trinketData[n][3] = "";
  global::trinketData[n][4] = 105;
  global::trinketData[n][5] = 4;
  global::trinketData[n][6] = 16777215;
  global::trinketData[n][7] = 0;
  global::trinketData[n][8] = 0;
  global::trinketData[n][9] = 1;
  global::trinketData[n][10] = 0;
  global::trinketData[n][11] = false;
  global::trinketData[n][12] = true;
  global::trinketData[n][13] = ref(trcnd_false);
  global::trinketData[n][14] = ref(trdr_def);
  global::trinketData[n][16] = 0;
  global::trinketData[n][17] = 0;
  global::trinketData[n][18] = 0;
  global::trinketData[n][19] = 0;
  trigger_insert_place = i64(20);
  return undefined;
}
KTS_SCRIPT(scrtr_data_set);

// scrtr_data_elm(field, value, field, value, ...): the pairs into the current trinket row.
Value scrtr_data_elm(const Args& args) {
  KTS_FRAME(scrtr_data_elm);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrtr_data_elm " + string(trinket_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) global::trinketData[trinket_data_entry_num][args[i]] = args[i + 1];
  return undefined;
}
KTS_SCRIPT_ARGS(scrtr_data_elm);

// scrtr_data_trig(trigger id, condition script, ...): a program of the current trinket.
Value scrtr_data_trig(const Args& args) {
  KTS_FRAME(scrtr_data_trig);
  ++trigger_inst_current;
  Value p = trigger_inst_current;
  global::triggerInstructions[p][0][0] = args[0];
  for (int k = 1; k < args.count(); ++k) global::triggerInstructions[p][0][k] = args[k];

  global::trinketData[trinket_data_entry_num][trigger_insert_place] = p;
  ++trigger_insert_place;
  trigger_cond_current = i64(1);
  return undefined;
}
KTS_SCRIPT_ARGS(scrtr_data_trig);

// Loads row t of the trinket table into the calling trinket object: its scripts and
// colour, its particle area from the sprite's size, its drawing layer (under or over
// the character, this machine's player or another's), its depth when it follows its
// owner's, its particles parked out of sight, and its trigger receptors.
Value scrdt_trinket(const Value& t) {
  KTS_FRAME(scrdt_trinket);
  Value row = global::trinketData[t];
  trinketId = t;
  lastTrigger = -10000;
  triggerCount = 0;

  condFunc = row[13];
  drawScript = row[14];
  color = row[6];
  particleNum = row[10];
  particleCurr = 0;
  particleAlpha = 0;

  particleWidth = sprite_get_width(row[4]) * drawScale - 10;
  particleHeight = sprite_get_height(row[4]) * drawScale - 10;

  cond = false;
  counter = 0;
  hasSecondary = row[11];
  secondaryX = x;
  secondaryY = y;

  Value local = scr_client_plbin_check(global::clientOwnId, playerId);

  Value layerName;
  if (row[12]) {
    layerName = local ? "AllyTrinketUnder" : "AllyNetworkTrinketUnder";
  } else {
    layerName = local ? "AllyTrinket" : "AllyNetworkTrinket";
  }
  layer = layer_get_id(layerName);

  // Following the owner's depth: just behind it when drawn under, just in front otherwise.
  if (row[15] & 8) {
    depth = depth.of(global::player[teamId][playerId]) + (row[12] ? 2 : -2);
  }

  for (Value i = 0; i < particleNum; ++i) {
    pX[i] = -10000;
    pY[i] = -10000;
    pSt[i] = 1000;
  }

  scr_triggerrecp_deregister();
  // The first trinket is "nothing": it never listens to triggers.
  if (t > 0) {
    local = scr_client_plbin_check(global::clientOwnId, playerId);
    for (Value i = 20; i < array_length(row); ++i) scr_triggerrecp_add_trigger_id(row[i], local);
  }
  return undefined;
}
KTS_SCRIPT(scrdt_trinket);

}  // namespace kts
