// The item table's row routines. Everything a hotbar or inventory square can hold is an
// entry of the item table (moves, items, potions, pickups, upgrades and "nothing_item"),
// one row per level in four parallel tables: itemData, itemStat, itemHitbox and itemCd.
// A definition row opens its entry with scrit_data_set, overwrites fields with the pair
// setters and appends its trigger programs with scrit_data_trig. The row cursors are
// variables of the data loader, which runs every row as self.
#include "game/core/core.h"

namespace kts {

// Selects the entry of key (a new one takes the next index) at this level and writes
// the level's defaults into the four tables. A known key is how a second level is
// added, so it is no error.
Value scrit_data_set(const Value& key, const Value& level) {
  KTS_FRAME(scrit_data_set);
  if (ds_map_exists(global::itemDataKeyMap, key)) {
    item_data_entry_num = ds_map_find_value(global::itemDataKeyMap, key);
  } else {
    ++item_data_entry_max;
    ds_map_add(global::itemDataKeyMap, key, item_data_entry_max);
    item_data_entry_num = item_data_entry_max;
  }

  // Developer capture of the rows of one level for the test item menu.
  if (global::devMode && debug_add_test_item && level == debug_add_test_level) {
    global::testItem[global::testItemNum] = key;
    global::testItemLv[global::testItemNum] = level;
    ++global::testItemNum;
  }

  item_data_entry_lv = level;
  Value entry = item_data_entry_num;

  // Field 7 is left alone: only upgrade rows write it.
  global::itemData[entry][level][0] = key;
  global::itemData[entry][level][1] = i64(7);
  global::itemData[entry][level][2] = "";
  global::itemData[entry][level][3] = "";
  global::itemData[entry][level][4] = 105;
  global::itemData[entry][level][5] = 0;
  global::itemData[entry][level][6] = 0;
  global::itemData[entry][level][8] = 0;
  global::itemData[entry][level][9] = false;
  global::itemData[entry][level][10] = i64(0);
  global::itemData[entry][level][11] = false;
  global::itemData[entry][level][12] = false;
  global::itemData[entry][level][13] = -1;
  global::itemData[entry][level][14] = 16777215;
  global::itemData[entry][level][15] = i64(0);
  global::itemData[entry][level][16] = 0;

  for (Value i = 0; i < 30; ++i) global::itemStat[entry][level][i] = 0;

  for (Value i = 0; i < 21; ++i) global::itemHitbox[entry][level][i] = 0;
  global::itemHitbox[entry][level][5] = i64(0);
  global::itemHitbox[entry][level][12] = -1;
  global::itemHitbox[entry][level][13] = -1;

  for (Value i = 0; i < 8; ++i) global::itemCd[entry][level][i] = 0;
  global::itemCd[entry][level][4] = 1;
  global::itemCd[entry][level][5] = 1;
  global::itemCd[entry][level][6] = 1;

  trigger_insert_place = i64(17);
  return undefined;
}
KTS_SCRIPT(scrit_data_set);

// scrit_data_elm(field, value, field, value, ...): the pairs into the current row of
// itemData, left to right, so a field named twice keeps the later value.
Value scrit_data_elm(const Args& args) {
  KTS_FRAME(scrit_data_elm);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_elm " + string(item_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) {
    global::itemData[item_data_entry_num][item_data_entry_lv][args[i]] = args[i + 1];
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrit_data_elm);

// scrit_data_cdinfo(index, value, ...): the pairs into the current row of itemCd.
Value scrit_data_cdinfo(const Args& args) {
  KTS_FRAME(scrit_data_cdinfo);
  Value n = args.count();
  if (n % 2 == 1) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_cdinfo " + string(item_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) {
    global::itemCd[item_data_entry_num][item_data_entry_lv][args[i]] = args[i + 1];
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrit_data_cdinfo);

// scrit_data_stat(stat, value, ...): the pairs into the current row of itemStat.
Value scrit_data_stat(const Args& args) {
  KTS_FRAME(scrit_data_stat);
  Value n = args.count();
  if (n % 2 == 1) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_stat " + string(item_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) {
    global::itemStat[item_data_entry_num][item_data_entry_lv][args[i]] = args[i + 1];
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrit_data_stat);

// scrit_data_hitbox(field, value, ...): the pairs into the current row of itemHitbox.
// Field 7 is given as a status key and stored as that status's index; a key no status
// registered becomes 0, the first status.
Value scrit_data_hitbox(const Args& args) {
  KTS_FRAME(scrit_data_hitbox);
  Value n = args.count();
  if (n % 2 == 1) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrit_data_hitbox " + string(item_data_entry_num));
    return undefined;
  }
  for (Value i = 0; i < n; i += 2) {
    Value field = args[i];
    Value value = args[i + 1];
    if (field == 7) {
      if (ds_map_exists(global::hbsDataKeyMap, value)) {
        value = ds_map_find_value(global::hbsDataKeyMap, value);
      } else {
        value = 0;
      }
    }
    global::itemHitbox[item_data_entry_num][item_data_entry_lv][field] = value;
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrit_data_hitbox);

// scrit_data_trig(trigger id, ...): starts the next trigger program with the header
// [trigger id, the further arguments in order] and stores its number in the current row
// from field 17 on; the trigger steps that follow in the row fill its rows from 1.
Value scrit_data_trig(const Args& args) {
  KTS_FRAME(scrit_data_trig);
  ++trigger_inst_current;
  Value p = trigger_inst_current;
  global::triggerInstructions[p][0][0] = args[0];
  for (int j = 1; j < args.count(); ++j) global::triggerInstructions[p][0][j] = args[j];

  global::itemData[item_data_entry_num][item_data_entry_lv][trigger_insert_place] = p;
  ++trigger_insert_place;
  trigger_cond_current = i64(1);
  return undefined;
}
KTS_SCRIPT_ARGS(scrit_data_trig);

// scritsw(level 0 value, level 1 value, ...): the value of the level being defined; the
// last one serves every higher level.
Value scritsw(const Args& args) {
  KTS_FRAME(scritsw);
  if (currItemLevel < args.count()) return args[currItemLevel];
  return args[args.count() - 1];
}
KTS_SCRIPT_ARGS(scritsw);

}  // namespace kts
