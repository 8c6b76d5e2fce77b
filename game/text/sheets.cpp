// The text sheets: the CSV reader every sheet goes through, the sheet list, the name,
// description, title and upgrade sheets of the current language, and the lookups that
// turn a data key into its localised text. Sheets are files beside the program that
// anyone can edit, so a damaged line is logged and passed over; the rest still loads.
#include "game/text/text.h"

namespace kts {

// Reads the sheet <program folder><file>.csv into an array of rows of text fields, one
// row per line. A field starting with a quote runs to the first quote that is followed
// by a comma, with doubled quotes inside it made single. With keepTrailing false, the
// empty fields at the end of a line are not stored. A file without lines gives
// undefined.
Value csv_load(const Value& file, const Value& keepTrailing) {
  KTS_FRAME(csv_load);
  Value path = working_directory + string(file) + ".csv";
  Value handle = file_text_open_read(path);
  Value rows;
  Value row = 0;
  while (!file_text_eof(handle)) {
    // The comma added at the end closes the last field like any other.
    Value line = file_text_read_string(handle) + ",";
    Value column = 0;
    bool malformed = false;
    while (string_length(line) > 0) {
      Value before = string_length(line);
      if (!keepTrailing && string_count(",", line) == string_length(line)) {
        if (column == 0) rows[row][0] = "";
        break;
      }
      Value field;
      if (string_char_at(line, 1) == "\"") {
        line = string_delete(line, 1, 1);
        Value end = string_pos("\",", line);
        field = string_copy(line, 1, end - 1);
        line = string_delete(line, 1, end + 1);
        // No closing quote, or a lone quote inside: the sheet is damaged here. The
        // field is still cut as above, so the line keeps the shape every reader sees.
        if (end == 0 || string_count("\"", string_replace_all(field, "\"\"", "")) > 0) malformed = true;
        field = string_replace_all(field, "\"\"", "\"");
      } else {
        Value end = string_pos(",", line);
        if (end == 0) {
          // A cut UTF-8 character at the end swallowed the closing comma.
          field = line;
          line = "";
          malformed = true;
        } else {
          field = string_copy(line, 1, end - 1);
          line = string_delete(line, 1, end);
        }
      }
      rows[row][column] = field;
      ++column;
      // Every pass must shorten the line; one that could not is damaged past this point.
      if (string_length(line) >= before) {
        malformed = true;
        break;
      }
    }
    if (malformed) {
      show_debug_message("SHEET WARNING: damaged field (stray quote or cut character) in " + string(file) +
                         ".csv line " + string(row + 1));
    }
    file_text_readln(handle);
    ++row;
  }
  file_text_close(handle);
  return rows;
}
KTS_SCRIPT(csv_load);

Value scr_readsheet_sheetlist() {
  KTS_FRAME(scr_readsheet_sheetlist);
  sheetList = subarray_2d_simple(csv_load("Data/SheetList", false), 0, 1);
  return undefined;
}
KTS_SCRIPT(scr_readsheet_sheetlist);

// The sheet named by a sheet-list row of this kind, or undefined for another kind. A
// row of the kind that names no sheet is logged and passed over.
static Value sheetlist_row_sheet(const Value& row, const char* kind) {
  if (array_length(row) < 1 || row[0] != kind) return undefined;
  if (array_length(row) < 2) {
    show_debug_message("SHEET WARNING: a Data/SheetList row of kind " + Value(kind) + " names no sheet");
    return undefined;
  }
  return row[1];
}

Value scr_readsheet_strings() {
  KTS_FRAME(scr_readsheet_strings);
  for (Value i = 0; i < array_length(sheetList); ++i) {
    Value sheet = sheetlist_row_sheet(sheetList[i], "NameSheet");
    if (!sheet.IsUndefined()) scr_readsheet_name(sheet);
  }
  for (Value i = 0; i < array_length(sheetList); ++i) {
    Value sheet = sheetlist_row_sheet(sheetList[i], "DescriptionSheet");
    if (!sheet.IsUndefined()) scr_readsheet_desc(sheet);
  }
  for (Value i = 0; i < array_length(sheetList); ++i) {
    Value sheet = sheetlist_row_sheet(sheetList[i], "TitleSheet");
    if (!sheet.IsUndefined()) scr_readsheet_title(sheet);
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_strings);

// The text key of a sheet row: its data key, "___" and its second key part. A row with
// a key and nothing after it is damaged: logged, and undefined.
static Value readsheet_text_key(const Value& row, const Value& file, const Value& i) {
  if (array_length(row) < 2) {
    show_debug_message("SHEET WARNING: " + string(file) + ".csv line " + string(i + 2) +
                       " has a key and no second part");
    return undefined;
  }
  return string(row[0]) + "___" + string(row[1]);
}

// The name and description readers: each sheet row's text in the current language under
// its text key; a row without that language's column stands for itself and is logged.
static void readsheet_texts(const Value& file, const Value& map, const char* missing) {
  csv = subarray_2d_simple(csv_load(file, true), 0, 1);
  Value column = 2 + scr_lang_get();
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (array_length(row) < 1 || row[0] == "") continue;
    Value key = readsheet_text_key(row, file, i);
    if (key.IsUndefined()) continue;
    if (array_length(row) <= column) {
      show_debug_message(missing + key);
      ds_map_set(map, key, key);
      continue;
    }
    ds_map_set(map, key, row[column]);
  }
}

Value scr_readsheet_name(const Value& file) {
  KTS_FRAME(scr_readsheet_name);
  readsheet_texts(file, langNameMap, "MISSING TRANSLATION FOR NAME: ");
  return undefined;
}
KTS_SCRIPT(scr_readsheet_name);

Value scr_readsheet_desc(const Value& file) {
  KTS_FRAME(scr_readsheet_desc);
  readsheet_texts(file, langDescMap, "MISSING TRANSLATION FOR DESC: ");
  return undefined;
}
KTS_SCRIPT(scr_readsheet_desc);

// Like the name reader, except that a missing title goes into the name map: nothing is
// stored for it among the titles, so its lookup answers the bare key.
Value scr_readsheet_title(const Value& file) {
  KTS_FRAME(scr_readsheet_title);
  csv = subarray_2d_simple(csv_load(file, true), 0, 1);
  Value column = 2 + scr_lang_get();
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (array_length(row) < 1 || row[0] == "") continue;
    Value key = readsheet_text_key(row, file, i);
    if (key.IsUndefined()) continue;
    if (array_length(row) <= column) {
      show_debug_message("MISSING TRANSLATION FOR TITLE: " + key);
      ds_map_set(langNameMap, key, key);
      continue;
    }
    ds_map_set(langTitleMap, key, string(row[column]));
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_title);

// A place for sheets of outside tables after the compiled-in ones are filled; the game
// reads none.
Value scr_readsheet_external() {
  KTS_FRAME(scr_readsheet_external);
  return undefined;
}
KTS_SCRIPT(scr_readsheet_external);

// A level without its own name reads as the base name and the level: "Sword+1".
Value scr_readsheet_get_name(const Value& key, const Value& level) {
  KTS_FRAME(scr_readsheet_get_name);
  Value textKey = string(key) + "___" + string(level);
  if (ds_map_exists(langNameMap, textKey)) return ds_map_find_value(langNameMap, textKey);
  Value baseKey = string(key) + "___" + "0";
  if (ds_map_exists(langNameMap, baseKey)) return ds_map_find_value(langNameMap, baseKey) + "+" + string(level);
  return key;
}
KTS_SCRIPT(scr_readsheet_get_name);

Value scr_readsheet_get_desc(const Value& key, const Value& level) {
  KTS_FRAME(scr_readsheet_get_desc);
  Value textKey = string(key) + "___" + string(level);
  if (ds_map_exists(langDescMap, textKey)) return ds_map_find_value(langDescMap, textKey);
  Value baseKey = string(key) + "___" + "0";
  if (ds_map_exists(langDescMap, baseKey)) return ds_map_find_value(langDescMap, baseKey);
  return key;
}
KTS_SCRIPT(scr_readsheet_get_desc);

Value scr_readsheet_get_title(const Value& key, const Value& number) {
  KTS_FRAME(scr_readsheet_get_title);
  Value textKey = string(key) + "___" + string(number);
  if (ds_map_exists(langTitleMap, textKey)) return ds_map_find_value(langTitleMap, textKey);
  return key;
}
KTS_SCRIPT(scr_readsheet_get_title);

Value scr_readsheet_get_palette(const Value& player) {
  KTS_FRAME(scr_readsheet_get_palette);
  if (player >= 0 && player < global::playerNum[0]) return global::playerPaletteId[player];
  return 0;
}
KTS_SCRIPT(scr_readsheet_get_palette);

// Upgrade sheets have the layout of the name sheets. A row too short for the current
// language is logged and passed over.
Value scr_readsheet_upgrade(const Value& file) {
  KTS_FRAME(scr_readsheet_upgrade);
  csv = subarray_2d_simple(csv_load(file, true), 0, 1);
  Value column = 2 + scr_lang_get();
  for (Value i = 0; i < array_length(csv); ++i) {
    Value row = csv[i];
    if (array_length(row) <= column || array_length(row) < 2) {
      show_debug_message("SHEET WARNING: " + string(file) + ".csv line " + string(i + 2) +
                         " has no text for the current language");
      continue;
    }
    ds_map_set(langUpgradeMap, string(row[0]) + "___" + string(row[1]), string(row[column]));
  }
  return undefined;
}
KTS_SCRIPT(scr_readsheet_upgrade);

Value scr_readsheet_get_upgrade(const Value& key, const Value& level) {
  KTS_FRAME(scr_readsheet_get_upgrade);
  Value textKey = string(key) + "___" + string(level);
  if (ds_map_exists(langUpgradeMap, textKey)) return ds_map_find_value(langUpgradeMap, textKey);
  Value baseKey = string(key) + "___" + "0";
  if (ds_map_exists(langUpgradeMap, baseKey)) return ds_map_find_value(langUpgradeMap, baseKey);
  return key;
}
KTS_SCRIPT(scr_readsheet_get_upgrade);

}  // namespace kts
