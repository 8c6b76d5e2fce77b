// Fonts and the parameters of the three text styles (plain, fancy, dialog), for the
// current language or for one given by index (the _ext forms). A language written with
// a font file uses its one loaded font for all three styles; the others use the game's
// built-in fonts 3, 2 and 4.
#include "game/text/text.h"

namespace kts {

static Value language_param(int row, const Value& lang) { return global::languageParams[row][lang]; }

Value scr_lang_fw_switch(const Value& a, const Value& b) {
  KTS_FRAME(scr_lang_fw_switch);
  if (language_param(LanguageParam::fullWidth, global::config[15])) return b;
  return a;
}
KTS_SCRIPT(scr_lang_fw_switch);

Value scr_lang_fw_switch_ext(const Value& lang, const Value& a, const Value& b) {
  KTS_FRAME(scr_lang_fw_switch_ext);
  if (language_param(LanguageParam::fullWidth, lang)) return b;
  return a;
}
KTS_SCRIPT(scr_lang_fw_switch_ext);

Value scr_lang_fe_switch(const Value& a, const Value& b) {
  KTS_FRAME(scr_lang_fe_switch);
  if (language_param(LanguageParam::usesFontFile, scr_lang_get())) return b;
  return a;
}
KTS_SCRIPT(scr_lang_fe_switch);

Value scr_lang_fe_switch_ext(const Value& lang, const Value& a, const Value& b) {
  KTS_FRAME(scr_lang_fe_switch_ext);
  if (language_param(LanguageParam::usesFontFile, lang)) return b;
  return a;
}
KTS_SCRIPT(scr_lang_fe_switch_ext);

Value scr_lang_get_font() {
  KTS_FRAME(scr_lang_get_font);
  return scr_lang_fe_switch(3, language_param(LanguageParam::fontHandle, scr_lang_get()));
}
KTS_SCRIPT(scr_lang_get_font);

Value scr_lang_get_font_fancy() {
  KTS_FRAME(scr_lang_get_font_fancy);
  return scr_lang_fe_switch(2, language_param(LanguageParam::fontHandle, scr_lang_get()));
}
KTS_SCRIPT(scr_lang_get_font_fancy);

Value scr_lang_get_font_dialog() {
  KTS_FRAME(scr_lang_get_font_dialog);
  return scr_lang_fe_switch(4, language_param(LanguageParam::fontHandle, scr_lang_get()));
}
KTS_SCRIPT(scr_lang_get_font_dialog);

// The handle row has a cell per language only: an index among the copies after the last
// language (a peer's or a menu's) answers language 0's handle, as every other row does.
Value scr_lang_get_font_ext(const Value& lang) {
  KTS_FRAME(scr_lang_get_font_ext);
  if (lang >= global::languageMax) return language_param(LanguageParam::fontHandle, 0);
  return language_param(LanguageParam::fontHandle, lang);
}
KTS_SCRIPT(scr_lang_get_font_ext);

Value scr_lang_get_font_fancy_ext(const Value& lang) {
  KTS_FRAME(scr_lang_get_font_fancy_ext);
  return scr_lang_fe_switch_ext(lang, 2, scr_lang_get_font_ext(lang));
}
KTS_SCRIPT(scr_lang_get_font_fancy_ext);

Value scr_lang_set_font() {
  KTS_FRAME(scr_lang_set_font);
  draw_set_font(scr_lang_get_font());
  return undefined;
}
KTS_SCRIPT(scr_lang_set_font);

Value scr_lang_set_font_fancy() {
  KTS_FRAME(scr_lang_set_font_fancy);
  draw_set_font(scr_lang_get_font_fancy());
  return undefined;
}
KTS_SCRIPT(scr_lang_set_font_fancy);

Value scr_lang_set_font_dialog() {
  KTS_FRAME(scr_lang_set_font_dialog);
  draw_set_font(scr_lang_get_font_dialog());
  return undefined;
}
KTS_SCRIPT(scr_lang_set_font_dialog);

Value scr_lang_set_font_ext(const Value& lang) {
  KTS_FRAME(scr_lang_set_font_ext);
  draw_set_font(scr_lang_get_font_ext(lang));
  return undefined;
}
KTS_SCRIPT(scr_lang_set_font_ext);

Value scr_lang_set_font_fancy_ext(const Value& lang) {
  KTS_FRAME(scr_lang_set_font_fancy_ext);
  draw_set_font(scr_lang_get_font_fancy_ext(lang));
  return undefined;
}
KTS_SCRIPT(scr_lang_set_font_fancy_ext);

// Loads the font file of a language that needs one, once: a file that fails to load
// leaves -1 as the handle (the renderer's default font) and is not tried again until an
// unload. The file name comes from a sheet, so a name that could leave the "Fonts/"
// folder is refused like a missing file.
Value scr_lang_font_load(const Value& lang) {
  KTS_FRAME(scr_lang_font_load);
  Value l = scr_lang_bound_num(lang);
  if (!language_param(LanguageParam::usesFontFile, l)) return undefined;
  if (language_param(LanguageParam::fontLoaded, l)) return undefined;
  Value file = string(language_param(LanguageParam::fontFile, l));
  if (string_pos("/", file) > 0 || string_pos("\\", file) > 0 || string_pos("..", file) > 0) {
    show_debug_message("LANGUAGE TABLE WARNING: font file name refused: " + file);
    global::languageParams[LanguageParam::fontHandle][l] = -1;
  } else {
    Value size = language_param(LanguageParam::fontSize, l);
    Value font = font_add("Fonts/" + file + ".ttf", size, false, false, 32, 33);
    global::languageParams[LanguageParam::fontHandle][l] = font;
  }
  global::languageParams[LanguageParam::fontLoaded][l] = true;
  return undefined;
}
KTS_SCRIPT(scr_lang_font_load);

// Frees the fonts of every language but the current one (loading screens call this).
Value scr_lang_font_unload() {
  KTS_FRAME(scr_lang_font_unload);
  for (Value i = 0; i < global::languageMax; ++i) {
    if (i == scr_lang_get()) continue;
    if (!language_param(LanguageParam::usesFontFile, i) || !language_param(LanguageParam::fontLoaded, i)) continue;
    Value handle = language_param(LanguageParam::fontHandle, i);
    if (handle != 3) {
      if (font_exists(handle)) font_delete(handle);
      global::languageParams[LanguageParam::fontHandle][i] = 3;
      global::languageParams[LanguageParam::fontLoaded][i] = false;
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_lang_font_unload);

Value scr_lang_get_scale(const Value& s) {
  KTS_FRAME(scr_lang_get_scale);
  return s * scr_lang_fw_switch(1.0, 0.8);
}
KTS_SCRIPT(scr_lang_get_scale);

Value scr_lang_get_scale_fancy(const Value& s) {
  KTS_FRAME(scr_lang_get_scale_fancy);
  return s * scr_lang_fw_switch(1.0, 0.9);
}
KTS_SCRIPT(scr_lang_get_scale_fancy);

Value scr_lang_get_scale_dialog(const Value& s) {
  KTS_FRAME(scr_lang_get_scale_dialog);
  return s * scr_lang_fw_switch(0.9, 0.6);
}
KTS_SCRIPT(scr_lang_get_scale_dialog);

Value scr_lang_get_scale_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_scale_ext);
  return s * scr_lang_fw_switch_ext(lang, 1.0, 0.8);
}
KTS_SCRIPT(scr_lang_get_scale_ext);

Value scr_lang_get_scale_fancy_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_scale_fancy_ext);
  return s * scr_lang_fw_switch_ext(lang, 1.0, 0.9);
}
KTS_SCRIPT(scr_lang_get_scale_fancy_ext);

Value scr_lang_get_scale_dialog_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_scale_dialog_ext);
  return s * scr_lang_fw_switch_ext(lang, 0.9, 0.6);
}
KTS_SCRIPT(scr_lang_get_scale_dialog_ext);

Value scr_lang_get_offset(const Value& s) {
  KTS_FRAME(scr_lang_get_offset);
  return language_param(LanguageParam::offsetPlain, scr_lang_get()) * s;
}
KTS_SCRIPT(scr_lang_get_offset);

Value scr_lang_get_offset_fancy(const Value& s) {
  KTS_FRAME(scr_lang_get_offset_fancy);
  return language_param(LanguageParam::offsetFancy, scr_lang_get()) * s;
}
KTS_SCRIPT(scr_lang_get_offset_fancy);

Value scr_lang_get_offset_dialog(const Value& s) {
  KTS_FRAME(scr_lang_get_offset_dialog);
  return language_param(LanguageParam::offsetDialog, scr_lang_get()) * s;
}
KTS_SCRIPT(scr_lang_get_offset_dialog);

Value scr_lang_get_offset_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_offset_ext);
  return language_param(LanguageParam::offsetPlain, lang) * s;
}
KTS_SCRIPT(scr_lang_get_offset_ext);

Value scr_lang_get_offset_fancy_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_offset_fancy_ext);
  return language_param(LanguageParam::offsetFancy, lang) * s;
}
KTS_SCRIPT(scr_lang_get_offset_fancy_ext);

Value scr_lang_get_char_width(const Value& s) {
  KTS_FRAME(scr_lang_get_char_width);
  return language_param(LanguageParam::charWidthPlain, scr_lang_get()) * s;
}
KTS_SCRIPT(scr_lang_get_char_width);

Value scr_lang_get_char_width_fancy(const Value& s) {
  KTS_FRAME(scr_lang_get_char_width_fancy);
  return language_param(LanguageParam::charWidthFancy, scr_lang_get()) * s;
}
KTS_SCRIPT(scr_lang_get_char_width_fancy);

Value scr_lang_get_char_width_dialog(const Value& s) {
  KTS_FRAME(scr_lang_get_char_width_dialog);
  return language_param(LanguageParam::charWidthDialog, scr_lang_get()) * s;
}
KTS_SCRIPT(scr_lang_get_char_width_dialog);

Value scr_lang_get_char_width_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_char_width_ext);
  return language_param(LanguageParam::charWidthPlain, lang) * s;
}
KTS_SCRIPT(scr_lang_get_char_width_ext);

Value scr_lang_get_char_width_fancy_ext(const Value& lang, const Value& s) {
  KTS_FRAME(scr_lang_get_char_width_fancy_ext);
  return language_param(LanguageParam::charWidthFancy, lang) * s;
}
KTS_SCRIPT(scr_lang_get_char_width_fancy_ext);

}  // namespace kts
