#pragma once
// Localisation and text, with the text sheets they are read from: the CSV sheet reader,
// the name, description, title and upgrade sheets and their lookups, text and colour
// parsing, the language table and its fonts, string formatting and the chat filter.
#include "game/core/core.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/text/vars.def"
#include "game/kts/vars_end.h"

// The rows of the language table, languageParams[row][language]. Rows 0 to 11 come from
// the sheet; 12 and 13 are kept by the font loader.
namespace LanguageParam {
inline constexpr int name = 0;
inline constexpr int enabled = 1;
inline constexpr int usesFontFile = 2;
inline constexpr int fontFile = 3;
inline constexpr int fullWidth = 4;
inline constexpr int fontSize = 5;
inline constexpr int offsetPlain = 6;
inline constexpr int offsetFancy = 7;
inline constexpr int offsetDialog = 8;
inline constexpr int charWidthPlain = 9;
inline constexpr int charWidthFancy = 10;
inline constexpr int charWidthDialog = 11;
inline constexpr int fontLoaded = 12;
inline constexpr int fontHandle = 13;
}  // namespace LanguageParam

// --- the sheet reader and the sheet texts (sheets.cpp) -------------------------------------------
// csv_load is declared with the core's scripts, which read designer sheets with it.
Value scr_readsheet_sheetlist();
Value scr_readsheet_strings();
Value scr_readsheet_name(const Value& file);
Value scr_readsheet_desc(const Value& file);
Value scr_readsheet_title(const Value& file);
Value scr_readsheet_external();
Value scr_readsheet_get_name(const Value& key, const Value& level);
Value scr_readsheet_get_desc(const Value& key, const Value& level);
Value scr_readsheet_get_title(const Value& key, const Value& number);
Value scr_readsheet_get_palette(const Value& player);
Value scr_readsheet_upgrade(const Value& file);
Value scr_readsheet_get_upgrade(const Value& key, const Value& level);

// --- text and colour parsing (parsing.cpp) --------------------------------------------------------
// scr_get_list_from_string and scr_get_color_from_hexstring are declared with the core's.
Value string_extract(const Value& text, const Value& separator, const Value& index);
Value scr_get_color_from_string(const Value& text);
Value scr_hexchar_to_int(const Value& character);
Value scrom_read_num(const Value& map, const Value& key);

// --- the language table and the string table (language.cpp) ------------------------------------
Value scr_lang_enable_init();
Value scr_lang_strings_init();
Value scr_lang_strings_init_single_file(const Value& file, const Value& enumerated);
Value scr_lang_string(const Value& key);
Value scr_lang_get();
Value scr_lang_bound_num(const Value& n);
Value scr_string_lang_get_mult(const Value& n);

// --- fonts and text-style parameters (fonts.cpp) ---------------------------------------------------
Value scr_lang_fw_switch(const Value& a, const Value& b);
Value scr_lang_fw_switch_ext(const Value& lang, const Value& a, const Value& b);
Value scr_lang_fe_switch(const Value& a, const Value& b);
Value scr_lang_fe_switch_ext(const Value& lang, const Value& a, const Value& b);
Value scr_lang_get_font();
Value scr_lang_get_font_fancy();
Value scr_lang_get_font_dialog();
Value scr_lang_get_font_ext(const Value& lang);
Value scr_lang_get_font_fancy_ext(const Value& lang);
Value scr_lang_set_font();
Value scr_lang_set_font_fancy();
Value scr_lang_set_font_dialog();
Value scr_lang_set_font_ext(const Value& lang);
Value scr_lang_set_font_fancy_ext(const Value& lang);
Value scr_lang_font_load(const Value& lang);
Value scr_lang_font_unload();
Value scr_lang_get_scale(const Value& s);
Value scr_lang_get_scale_fancy(const Value& s);
Value scr_lang_get_scale_dialog(const Value& s);
Value scr_lang_get_scale_ext(const Value& lang, const Value& s);
Value scr_lang_get_scale_fancy_ext(const Value& lang, const Value& s);
Value scr_lang_get_scale_dialog_ext(const Value& lang, const Value& s);
Value scr_lang_get_offset(const Value& s);
Value scr_lang_get_offset_fancy(const Value& s);
Value scr_lang_get_offset_dialog(const Value& s);
Value scr_lang_get_offset_ext(const Value& lang, const Value& s);
Value scr_lang_get_offset_fancy_ext(const Value& lang, const Value& s);
Value scr_lang_get_char_width(const Value& s);
Value scr_lang_get_char_width_fancy(const Value& s);
Value scr_lang_get_char_width_dialog(const Value& s);
Value scr_lang_get_char_width_ext(const Value& lang, const Value& s);
Value scr_lang_get_char_width_fancy_ext(const Value& lang, const Value& s);

// --- string formatting (formatting.cpp) -------------------------------------------------------------
Value scr_string_cooldown_format(const Value& ms);
Value scr_string_cooldown_format_short(const Value& ms);
Value scr_string_convert(Value text);
Value scr_string_hide(const Value& text);
Value scr_string_limit_romaji(const Value& text);
Value scr_string_limit_digits(const Value& text);
Value enum_bullet();
Value enum_save();
Value enum_stage();
Value enum_chat();
Value enum_dialog();

// --- the chat word filter (chatfilter.cpp) -----------------------------------------------------------
// scr_stringsanitize_computer and scr_stringsanitize_human are declared with the core's.
Value scr_string_sanitize(const Value& text);
Value scr_stringsanitize_lowercase_letters(const Value& text);
Value scr_stringsanitize_is_char(const Value& character);
Value scr_stringsanitize_remove_word(const Value& text, const Value& word);
Value scr_stringsanitize_init_swears();
// --- text in the plain and fancy styles (drawing.cpp) --------------------------------------------
#define KTS_TEXT_ARGS_                                                                                 \
  const Value &x, const Value &y, const Value &text, const Value &xscale, const Value &yscale,     \
      const Value &angle, const Value &colour, const Value &alpha, const Value &align
Value scr_lang_draw_string(KTS_TEXT_ARGS_);
Value scr_lang_draw_string_fancy(KTS_TEXT_ARGS_);
Value scr_lang_draw_string_english(KTS_TEXT_ARGS_);
Value scr_lang_draw_string_english_fancy(KTS_TEXT_ARGS_);
Value scr_lang_draw_string_border(KTS_TEXT_ARGS_, const Value& border);
Value scr_lang_draw_string_english_border(KTS_TEXT_ARGS_, const Value& border);
Value scr_lang_draw_string_enjp(KTS_TEXT_ARGS_);
Value scr_lang_draw_string_enjp_fancy(KTS_TEXT_ARGS_);
Value scr_lang_draw_string_item(KTS_TEXT_ARGS_);
#undef KTS_TEXT_ARGS_

// --- texts with colour markup: dialogue and item descriptions (markup.cpp) ---------------------
Value scr_lang_draw_dialog(Value x, Value y, Value text, Value colour, Value alpha, Value scale,
                           Value count);
Value scr_lang_draw_itemdesc(Value x, Value y, Value text, Value colour, Value alpha, Value scale,
                             Value count);

// --- line breaking (linebreak.cpp) ------------------------------------------------------------------
Value scr_lang_insert_newlines(Value text, Value width, Value scale, Value lang = undefined);
Value scr_lang_insert_newlines_item(Value text, Value width, Value scale, Value lang = undefined);
Value scr_stringwidth_fullwidth(const Value& text);

// --- description tokens (descriptions.cpp) -----------------------------------------------------------
Value scr_readsheet_desc_strreplace(Value text);

// --- the tables' texts in the current language (langreload.cpp) --------------------------------
Value scr_langreload_npc();
Value scr_langreload_ally();
Value scr_langreload_enemy();
Value scr_langreload_item();
Value scr_langreload_hbs();
Value scr_langreload_trinket();

// --- text sprites: requests, the registry and drawing (stringsprites.cpp) ---------------------------
Value scr_stringsprite_load(Value key, Value text, Value xscale, Value yscale, Value maxWidth, Value maxHeight,
                            Value align, Value dialog = undefined, Value language = undefined);
Value scr_stringsprite_load_lang(const Value& key, const Value& scale, const Value& align);
Value scr_stringspritecontroller_addspr(const Value& key, const Value& width, const Value& height,
                                        const Value& xorig, const Value& yorig);
Value scr_stringsprite_is_loaded(const Value& key);
Value scr_stringsprite_get(const Value& key);
Value scr_stringsprite_delete(const Value& key);
Value scr_stringsprite_clear();
Value scr_stringsprite_draw(const Value& x, const Value& y, const Value& key, const Value& colour,
                            const Value& alpha);
Value scr_stringsprite_draw_b(const Value& x, const Value& y, const Value& key, const Value& colour,
                              const Value& alpha, const Value& border);
Value scr_stringsprite_draw_b_ext(const Value& x, const Value& y, const Value& key, const Value& colour,
                                  const Value& alpha, const Value& border, const Value& scale, const Value& angle,
                                  const Value& borderColour);
}  // namespace kts
