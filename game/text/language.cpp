// The language table and the string table of the current language. The table is read
// once at start from "Data/LanguageEnable", a column per language; the string table is
// refilled from the string sheets of the sheet list whenever a language is applied.
#include "game/text/text.h"

namespace kts {

// Whether a sheet cell spells a plain number (leading spaces, a sign, digits and one
// point), which real() is sure to read.
static bool language_cell_is_number(const Value& cell) {
  const char* t = cell.Text();
  if (!t) return cell.Kind() == VALUE_REAL;
  while (*t == ' ') ++t;
  if (*t == '-' || *t == '+') ++t;
  bool digits = false, point = false;
  for (; *t; ++t) {
    if (*t >= '0' && *t <= '9') {
      digits = true;
    } else if (*t == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits;
}

// The table is outside data: a missing cell or a cell that is not a number is logged
// and read as language 0's (or as nothing for language 0 itself), so one bad cell does
// not stop the game.
static Value language_cell(const Value& grid, const Value& r, const Value& c) {
  bool text = r == LanguageParam::name || r == LanguageParam::fontFile;
  if (array_length(grid[r]) > c) {
    Value cell = grid[r][c];
    if (text) return string(cell);
    if (language_cell_is_number(cell)) return real(cell);
    show_debug_message("LANGUAGE TABLE WARNING: line " + string(r + 2) + " language " + string(c) +
                       " is not a number: " + string(cell));
  } else {
    show_debug_message("LANGUAGE TABLE WARNING: line " + string(r + 2) + " has no cell for language " + string(c));
  }
  if (c > 0) return global::languageParams[r][0];
  if (text) return "";
  return 0;
}

Value scr_lang_enable_init() {
  KTS_FRAME(scr_lang_enable_init);
  Value grid = subarray_2d_simple(csv_load("Data/LanguageEnable", true), 1, 1);
  // Without a language the game could show nothing: English with plain defaults.
  if (!is_array(grid) || !is_array(grid[0]) || array_length(grid[0]) < 1) {
    show_debug_message("LANGUAGE TABLE WARNING: Data/LanguageEnable names no language; English is used");
    Value names, enabled;
    names[0] = "English";
    enabled[0] = "1";
    grid = undefined;
    grid[0] = names;
    grid[1] = enabled;
  }
  Value count = array_length(grid[0]);
  for (Value c = 0; c < count; ++c) {
    for (Value r = 0; r < 12; ++r) {
      if (r < array_length(grid)) {
        global::languageParams[r][c] = language_cell(grid, r, c);
      } else {
        if (r == array_length(grid) && c == 0) {
          show_debug_message("LANGUAGE TABLE WARNING: Data/LanguageEnable ends before line " + string(r + 2));
        }
        global::languageParams[r][c] = (r == LanguageParam::fontFile) ? Value("") : Value(0);
      }
    }
  }
  // A negative stored language is as unusable as one past the table.
  if (!(global::config[15] < count) || global::config[15] < 0) global::config[15] = 0;
  global::languageMax = count;
  if (!global::languageParams[LanguageParam::enabled][global::config[15]]) global::config[15] = 0;
  for (Value i = 0; i < global::languageMax; ++i) {
    global::languageParams[LanguageParam::fontHandle][i] = 3;
    global::languageParams[LanguageParam::fontLoaded][i] = !global::languageParams[LanguageParam::usesFontFile][i];
  }
  // Five copies of language 0 after the last, for an index a peer or a menu sends that
  // this table does not have.
  for (Value i = global::languageMax; i < global::languageMax + 5; ++i) {
    for (Value r = 0; r <= LanguageParam::fontLoaded; ++r) {
      global::languageParams[r][i] = global::languageParams[r][0];
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_lang_enable_init);

Value scr_lang_strings_init() {
  KTS_FRAME(scr_lang_strings_init);
  Value fresh;
  fresh[0] = "";
  global::languageEnum = fresh;
  ds_map_clear(global::languageMap);
  ds_map_clear(global::languageEnumMap);
  lang_enum = 0;
  for (Value i = 0; i < array_length(sheetList); ++i) {
    Value row = sheetList[i];
    if (array_length(row) < 1) continue;
    bool plain = row[0] == "StringSheet", enumerated = row[0] == "StringSheetEnum";
    if (!plain && !enumerated) continue;
    if (array_length(row) < 2) {
      show_debug_message("SHEET WARNING: a Data/SheetList row of kind " + string(row[0]) + " names no sheet");
      continue;
    }
    scr_lang_strings_init_single_file(row[1], enumerated);
  }
  return undefined;
}
KTS_SCRIPT(scr_lang_strings_init);

// "#" in a text is a line break; "\#" keeps the mark.
Value scr_lang_strings_init_single_file(const Value& file, const Value& enumerated) {
  KTS_FRAME(scr_lang_strings_init_single_file);
  Value field = scr_lang_get() + 1;
  Value lines = subarray_2d_simple(csv_load(file, true), 0, 1);
  for (Value i = 0; i < array_length(lines); ++i) {
    Value row = lines[i];
    if (array_length(row) < 1) continue;
    Value key = string(row[0]);
    if (key == "") continue;
    if (ds_map_exists(global::languageMap, key)) show_debug_message("WARNING!  DUPLICATE LANGUAGE KEY: " + key);
    if (array_length(row) > field && string(row[field]) != "") {
      ds_map_replace(global::languageMap, key, string_hash_to_newline(string(row[field])));
    } else {
      show_debug_message("WARNING!  MISSING TRANSLATION FOR KEY: " + key);
      show_debug_message("FILE: " + string(file));
      ds_map_replace(global::languageMap, key, key);
    }
    if (enumerated) {
      ds_map_set(global::languageEnumMap, key, lang_enum);
      global::languageEnum[lang_enum] = key;
      ++lang_enum;
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_lang_strings_init_single_file);

// A key without a text comes back as given, a number as a number.
Value scr_lang_string(const Value& key) {
  KTS_FRAME(scr_lang_string);
  Value text = string(key);
  if (ds_map_exists(global::languageMap, text)) return ds_map_find_value(global::languageMap, text);
  return key;
}
KTS_SCRIPT(scr_lang_string);

Value scr_lang_get() {
  KTS_FRAME(scr_lang_get);
  return global::config[15];
}
KTS_SCRIPT(scr_lang_get);

Value scr_lang_bound_num(const Value& n) {
  KTS_FRAME(scr_lang_bound_num);
  if (n >= global::languageMax) return 0;
  if (n < 0) return 0;
  return n;
}
KTS_SCRIPT(scr_lang_bound_num);

// Each language's "multNumx" says where the number goes: "3x", "x3", "3倍".
Value scr_string_lang_get_mult(const Value& n) {
  KTS_FRAME(scr_string_lang_get_mult);
  return string_replace(scr_lang_string("multNumx"), "multNum", string(n));
}
KTS_SCRIPT(scr_string_lang_get_mult);

}  // namespace kts
