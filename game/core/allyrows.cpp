// The class table's row routines. Each class is a row of allyData with its base stats in
// the parallel allyStat and its colour palettes in allyPalette; the class roster declares
// them with these routines, always writing the row declared last. The row cursor is a
// variable of the data loader, which runs every row as self.
#include "game/core/core.h"

namespace kts {

// Declares a new class row with its defaults. A key already declared is an error of the
// roster: it is reported and ignored, so what follows it still writes the previous row.
Value scral_data_set(const Args& args) {
  KTS_FRAME(scral_data_set);
  Value key = args[0];
  if (ds_map_exists(global::allyDataKeyMap, key)) {
    show_debug_message("ERROR!! Duplicate ally key: " + string(key));
    return 0;
  }
  ++ally_data_entry_num;
  Value n = ally_data_entry_num;
  ds_map_add(global::allyDataKeyMap, key, n);

  global::allyData[n][0] = key;
  global::allyData[n][1] = "";
  global::allyData[n][2] = "";
  global::allyData[n][3] = 0;
  global::allyData[n][4] = 105;
  global::allyData[n][5] = 0;
  global::allyData[n][6] = "";
  global::allyData[n][7] = "";
  global::allyData[n][8] = "";
  global::allyData[n][9] = "";

  for (Value i = 0; i <= 30; ++i) global::allyStat[n][i] = 0;
  global::allyStat[n][1] = 1;
  global::allyStat[n][22] = 1;
  global::allyStat[n][25] = 1;

  trigger_insert_place = 34;
  return undefined;
}
KTS_SCRIPT_ARGS(scral_data_set);

// scral_data_elm(field, value, field, value, ...): the pairs into the current class row,
// left to right, so a field named twice keeps the later value.
Value scral_data_elm(const Args& args) {
  KTS_FRAME(scral_data_elm);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scral_data_elm " + string(ally_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) global::allyData[ally_data_entry_num][args[i]] = args[i + 1];
  return undefined;
}
KTS_SCRIPT_ARGS(scral_data_elm);

// scral_data_stat(stat, value, stat, value, ...): the pairs into the current class's stats.
Value scral_data_stat(const Args& args) {
  KTS_FRAME(scral_data_stat);
  Value n = args.count();
  if (n % 2 == 1 || n == 0) {
    show_debug_message("INCORRECT NUMBER OF ARGUMENTS FOR scral_data_stat " + string(ally_data_entry_num));
    return 0;
  }
  for (Value i = 0; i < n; i += 2) global::allyStat[ally_data_entry_num][args[i]] = args[i + 1];
  return undefined;
}
KTS_SCRIPT_ARGS(scral_data_stat);

// scral_data_color(palette, animation key, colour 1 .. colour 6): one palette of the
// current class; the palette count covers the highest palette declared.
Value scral_data_color(const Args& args) {
  KTS_FRAME(scral_data_color);
  Value p = int64(args[0]);
  Value n = ally_data_entry_num;
  for (int slot = 0; slot < 7; ++slot) global::allyPalette[n][p][slot] = args[slot + 1];
  global::allyData[n][5] = max(global::allyData[n][5], p + 1);
  return undefined;
}
KTS_SCRIPT_ARGS(scral_data_color);

}  // namespace kts
