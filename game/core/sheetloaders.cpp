// Designer sheet loaders: the class, enemy, encounter, item and animation tables filled
// from CSV sheets through the same row routines as the compiled-in rows. The shipped
// tables never come from here. The sheet is kept in csv on self because the trigger
// instruction handler reads its rows by index. A sheet is outside data: a row too short
// for what its kind reads is skipped rather than read past its end.
#include "game/core/core.h"

namespace kts {

// Opens a trigger program's conditions: every named "tcond_" script, in order, after the
// trigger id in the program's header; names with no script are passed over.
static void readsheet_trigger_conditions(const Value& cells) {
  Value k = 0;
  for (Value j = 2; j < array_length(cells); ++j) {
    Value cond = asset_get_index("tcond_" + string(cells[j]));
    if (cond != -1) {
      global::triggerInstructions[trigger_inst_current][0][1 + k] = cond;
      ++k;
    }
  }
}

static bool is_trigger_instruction(const Value& type) {
  return type == "TriggerTarget" || type == "TriggerCondition" || type == "TriggerSet" || type == "TriggerPattern";
}

// The sprite arguments name the class's icon, which the class table does not keep.
Value scr_readsheet_ally(const Value& file, [[maybe_unused]] const Value& spriteName,
                         [[maybe_unused]] const Value& useLoadedSprite) {
  KTS_FRAME(scr_readsheet_ally);
  csv = subarray_2d_simple(csv_load(file, false), 0, 1);
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (!is_array(row) || array_length(row) < 1) continue;
    Value type = row[0];
    if (type == "AllyHeader") {
      if (array_length(row) > 1) scral_data_set({row[1]});
    } else if (type == "AllyParams") {
      // Nothing of it is kept yet.
    } else if (type == "TriggerHeader") {
      if (array_length(row) < 2) continue;
      scral_data_trig({ds_map_find_value(triggerTypeMap, string(row[1]))});
      readsheet_trigger_conditions(row);
    } else if (is_trigger_instruction(type)) {
      scr_readsheet_handle_triggerfuncts(i);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_ally);

Value scr_readsheet_enemy(const Value& file, [[maybe_unused]] const Value& spriteName,
                          [[maybe_unused]] const Value& useLoadedSprite) {
  KTS_FRAME(scr_readsheet_enemy);
  csv = subarray_2d_simple(csv_load(file, false), 0, 1);
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (!is_array(row) || array_length(row) < 1) continue;
    Value type = row[0];
    if (type == "EnemyHeader") {
      if (array_length(row) > 1) scren_data_set(row[1]);
    } else if (type == "EnemyParams") {
      if (array_length(row) > 2) scren_data_elm({3, string(row[1]), 4, scr_get_color_from_hexstring(row[2])});
    } else if (type == "EnemyPatterns") {
      // Nothing of it is kept yet.
    } else if (type == "TriggerHeader") {
      if (array_length(row) < 2) continue;
      scren_data_trig({ds_map_find_value(triggerTypeMap, string(row[1]))});
      readsheet_trigger_conditions(row);
    } else if (is_trigger_instruction(type)) {
      scr_readsheet_handle_triggerfuncts(i);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_enemy);

// Each row: an encounter key, then an enemy key and its x and y offsets per enemy. An
// enemy not in the enemy table leaves its three fields empty; a y offset the row does
// not reach reads as 0.
Value scr_readsheet_encounter(const Value& file) {
  KTS_FRAME(scr_readsheet_encounter);
  csv = subarray_2d_simple(csv_load(file, false), 0, 1);
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    // A blank line of the sheet reads as one empty field: no encounter.
    if (!is_array(row) || array_length(row) < 1 || row[0] == "") continue;
    Value len = array_length(row);
    Value key = row[0];
    if (ds_map_exists(global::encounterDataKeyMap, key)) {
      show_debug_message("ERROR!! Duplicate encounter key: " + string(key));
      continue;
    }
    screnc_data_set(key);
    for (Value j = 1; j < len - 1 && row[j] != "" && row[j + 1] != ""; j += 3) {
      if (is_undefined(ds_map_find_value(global::enemyDataKeyMap, row[j]))) {
        show_debug_message("ERROR!! Enemy key not found: " + string(row[j]) + " for encounter key:  " + string(key));
        continue;
      }
      Value y = j + 2 < len ? real(row[j + 2]) : Value(0);
      global::encounterData[encounter_data_entry_num][j + 1] = row[j];
      global::encounterData[encounter_data_entry_num][j + 2] = real(row[j + 1]);
      global::encounterData[encounter_data_entry_num][j + 3] = y;
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_encounter);

// The entry kinds an item sheet names by text. Potions and move upgrades have no name.
Value scr_readsheet_init_itemtypes() {
  KTS_FRAME(scr_readsheet_init_itemtypes);
  ds_map_replace(itemTypeMap, "Character", 0);
  ds_map_replace(itemTypeMap, "Weapon", 1);
  ds_map_replace(itemTypeMap, "Loot", 2);
  ds_map_replace(itemTypeMap, "Pickup", 4);
  ds_map_replace(itemTypeMap, "None", 7);
  return undefined;
}
KTS_SCRIPT(scr_readsheet_init_itemtypes);

Value scr_readsheet_items(const Value& file, const Value& spriteName, const Value& useLoadedSprite) {
  KTS_FRAME(scr_readsheet_items);
  csv = subarray_2d_simple(csv_load(file, false), 0, 1);

  Value icon;
  if (useLoadedSprite) {
    icon = scr_loadsprite_get(spriteName);
  } else {
    icon = asset_get_index(spriteName);
  }

  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (!is_array(row) || array_length(row) < 1) continue;
    Value type = row[0];
    if (type == "ItemHeader") {
      if (array_length(row) > 2) scrit_data_set(row[1], row[2]);
    } else if (type == "ItemParams") {
      if (array_length(row) > 2) scrit_data_elm({1, ds_map_find_value(itemTypeMap, row[1]), 4, icon, 5, real(row[2])});
    } else if (type == "TriggerHeader") {
      if (array_length(row) < 2) continue;
      scrit_data_trig({ds_map_find_value(triggerTypeMap, string(row[1]))});
      readsheet_trigger_conditions(row);
    } else if (is_trigger_instruction(type)) {
      scr_readsheet_handle_triggerfuncts(i);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_items);

// Each row: the animation key, elements 1 to 4, then from column 9 elements of their own
// column number; columns 5 to 8 are not read.
Value scr_readsheet_anim(const Value& file) {
  KTS_FRAME(scr_readsheet_anim);
  csv = subarray_2d_simple(csv_load(file, false), 0, 1);
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (!is_array(row) || array_length(row) < 5) continue;
    scranim_data_set(row[0]);
    scranim_data_elm({1, string(row[1]), 2, real(row[2]), 3, real(row[3]), 4, real(row[4])});
    for (Value j = 9; j < array_length(row); ++j) {
      global::animationData[animation_data_entry_num][j] = string(row[j]);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_anim);

}  // namespace kts
