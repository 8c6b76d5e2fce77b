// The hallway table: one row [key, area number] per hallway the run map can place. Online
// messages carry hallways as row indices, so every peer declares the same rows in the
// same order.
#include "game/core/core.h"

namespace kts {

// No duplicate check: a key declared again gets a row of its own, and the key map then
// names the newer one.
Value scrhw_data_set(const Value& key) {
  KTS_FRAME(scrhw_data_set);
  ++hallway_data_entry_num;
  Value n = hallway_data_entry_num;
  ds_map_replace(global::hallwayDataKeyMap, key, n);
  global::hallwayData[n][0] = key;
  global::hallwayData[n][1] = i64(0);
  return undefined;
}
KTS_SCRIPT(scrhw_data_set);

// scrhw_data_elm(field, value, field, value, ...): the pairs into the current hallway row.
Value scrhw_data_elm(const Args& args) {
  KTS_FRAME(scrhw_data_elm);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scrhw_data_elm " + string(hallway_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) global::hallwayData[hallway_data_entry_num][args[i]] = args[i + 1];
  return undefined;
}
KTS_SCRIPT_ARGS(scrhw_data_elm);

// The middle hallways a normal run draws from; the run map shuffles its own copy.
Value scr_readsheet_populate_possible_halls() {
  KTS_FRAME(scr_readsheet_populate_possible_halls);
  ds_list_add(global::possibleHallkeyListBase, "hw_nest");
  ds_list_add(global::possibleHallkeyListBase, "hw_arsenal");
  ds_list_add(global::possibleHallkeyListBase, "hw_lighthouse");
  ds_list_add(global::possibleHallkeyListBase, "hw_streets");
  ds_list_add(global::possibleHallkeyListBase, "hw_lakeside");
  return undefined;
}
KTS_SCRIPT(scr_readsheet_populate_possible_halls);

}  // namespace kts
