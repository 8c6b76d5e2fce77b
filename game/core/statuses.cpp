// The status-effect table, hbsInfo: one row per status, its index the status's statusId,
// which patterns, trigger programs and messages carry; hbsDataKeyMap maps the "hbs_" keys
// to it. Filled once at start by the status definitions, read-only after (bar the texts
// a language change rewrites). The status-flag word and its check close the file.
#include "game/core/core.h"

namespace kts {

namespace {
// Opens a status row under key with its texts under nameKey. The plain form writes
// field 11; the shared-texts form leaves it unwritten.
void OpenHbsRow(const Value& key, const Value& nameKey, bool writeField11) {
  if (ds_map_exists(global::hbsDataKeyMap, key)) {
    show_debug_message("ERROR!! Duplicate hbs key: " + string(key));
    return;
  }
  ++hbs_data_entry_num;
  ds_map_add(global::hbsDataKeyMap, key, hbs_data_entry_num);
  Value n = hbs_data_entry_num;

  global::hbsInfo[n][0] = key;
  global::hbsInfo[n][1] = nameKey;
  global::hbsInfo[n][2] = "";
  global::hbsInfo[n][3] = "";
  global::hbsInfo[n][4] = 105;
  global::hbsInfo[n][5] = 0;
  global::hbsInfo[n][6] = 16777215;
  global::hbsInfo[n][7] = 1;
  global::hbsInfo[n][8] = true;
  global::hbsInfo[n][9] = true;
  global::hbsInfo[n][10] = false;
  if (writeField11) global::hbsInfo[n][11] = false;
  global::hbsInfo[n][12] = false;
  global::hbsInfo[n][13] = true;
  global::hbsInfo[n][14] = i64(0);
  global::hbsInfo[n][15] = i64(0);
  global::hbsInfo[n][17] = false;

  trigger_insert_place = i64(18);
}
}  // namespace

// Registers a new status under key, its texts looked up under the same key. A key
// already registered is logged and skipped; the definitions that follow it then act on
// the row registered before.
Value scrhbs_data_set(const Value& key) {
  KTS_FRAME(scrhbs_data_set);
  OpenHbsRow(key, key, true);
  return undefined;
}
KTS_SCRIPT(scrhbs_data_set);

// The same, with the texts looked up under nameKey (the levels of one status share
// their texts). Field 11 is not written: it reads 0, as false.
Value scrhbs_data_set_ext(const Value& key, const Value& nameKey) {
  KTS_FRAME(scrhbs_data_set_ext);
  OpenHbsRow(key, nameKey, false);
  return undefined;
}
KTS_SCRIPT(scrhbs_data_set_ext);

// scrhbs_data_elm(field, value, field, value, ...): the pairs into the status registered
// last; later pairs win, and any field index is taken.
Value scrhbs_data_elm(const Args& args) {
  KTS_FRAME(scrhbs_data_elm);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrhbs_data_elm " + string(hbs_data_entry_num));
    return undefined;
  }
  for (Value i = 0; i < n; i += 2) {
    global::hbsInfo[hbs_data_entry_num][args[i]] = args[i + 1];
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scrhbs_data_elm);

// Runs the status definitions. Their order fixes every statusId.
Value scr_hbstatus_internal_data() {
  KTS_FRAME(scr_hbstatus_internal_data);
  scrdthbs_none();
  scrdthbs_smite();
  scrdthbs_haste();
  scrdthbs_stoneskin();
  scrdthbs_lucky();
  scrdthbs_super();
  scrdthbs_flutterstep();
  scrdthbs_counter();
  scrdthbs_strike();
  scrdthbs_flow();
  scrdthbs_player();
  scrdthbs_sniper();
  scrdthbs_spsword();
  scrdthbs_curse();
  scrdthbs_bleed();
  scrdthbs_spark();
  scrdthbs_decay();
  scrdthbs_poison();
  scrdthbs_burn();
  scrdthbs_ghostflame();
  scrdthbs_birds();
  scrdthbs_frogs();
  scrdthbs_mice();
  scrdthbs_wolf();
  scrdthbs_fieldlimit();
  scrdthbs_order();
  return undefined;
}
KTS_SCRIPT(scr_hbstatus_internal_data);

// Copies status row statusId into the calling status instance and makes the instance a
// receptor of each of the row's trigger programs.
Value scr_hbstatus_set_data(const Value& statusId) {
  KTS_FRAME(scr_hbstatus_set_data);
  kts::statusId = statusId;
  Value row = global::hbsInfo[statusId];
  name = row[2];
  desc = row[3];
  sprite = row[4];
  subimg = row[5];
  isVisible = row[8];
  isBuff = row[9];
  displayNumber = row[12];
  displayTimer = row[13];
  refreshType = row[14];
  for (Value i = 18; i < array_length(row); ++i) scr_triggerrecp_add_trigger_id(row[i], true);
  return undefined;
}
KTS_SCRIPT(scr_hbstatus_set_data);

// The sheet form of the status definitions (nothing at start runs it): a "StatusHeader"
// row registers a status, "StatusParams" gives its icon frame and whether it shows a
// number, "TriggerHeader" opens a trigger program with its "tcond_" conditions, and the
// instruction rows go to the trigger engine.
Value scr_readsheet_hbs(const Value& file, const Value& spriteName, const Value& useLoadedSprite) {
  KTS_FRAME(scr_readsheet_hbs);
  csv = subarray_2d_simple(csv_load(file, false), 0, 1);

  Value icon;
  if (useLoadedSprite) {
    icon = scr_loadsprite_get(spriteName);
  } else {
    icon = asset_get_index(spriteName);
  }

  for (Value i = 0; i < array_length(csv); ++i) {
    Value type = csv[i][0];
    if (type == "StatusHeader") {
      scrhbs_data_set(csv[i][1]);
    } else if (type == "StatusParams") {
      scrhbs_data_elm({4, icon, 5, real(csv[i][1]), 12, real(csv[i][2]) > 0});
    } else if (type == "TriggerHeader") {
      scrhbs_data_trig({ds_map_find_value(triggerTypeMap, string(csv[i][1]))});
      Value k = 0;
      for (Value j = 2; j < array_length(csv[i]); ++j) {
        Value cond = asset_get_index("tcond_" + csv[i][j]);
        if (cond != -1) {
          global::triggerInstructions[trigger_inst_current][0][1 + k] = cond;
          ++k;
        }
      }
    } else if (type == "TriggerTarget" || type == "TriggerCondition" || type == "TriggerSet" ||
               type == "TriggerPattern") {
      scr_readsheet_handle_triggerfuncts(i);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_hbs);

// Whether the actor's status-flag word (stat 28) has any of the bits of flag: 1 vanish,
// 2 shield, 4 stun, 8 slowImmune, 16 moveImmune, 32 intangible, 64 keepVisible,
// 128 unlucky, 256 steady, 512 unflinching, 1024 noProtection, 2048 distanceTick,
// 4096 noCrit, 8192 critBoost, 16384 lucky.
Value scr_hbsflag_check(const Value& team, const Value& player, const Value& flag) {
  KTS_FRAME(scr_hbsflag_check);
  return (int64(global::playerStat[team][player][28]) & int64(flag)) > 0;
}
KTS_SCRIPT(scr_hbsflag_check);

}  // namespace kts
