// Line breaking: "#" marks put into a text where its lines must end to fit a box, once,
// when the box is filled. Languages that are not full-width measure with their font;
// full-width ones estimate from a character width. Both breakers scan the text as it
// was passed in: the edits move characters, but the scan's end stays where it was.
#include "game/text/text.h"

namespace kts {

// undefined, a negative index or one past the table: the current language.
static Value language_or_current(Value lang) {
  if (is_undefined(lang)) lang = -1;
  if (lang < 0 || lang >= global::languageMax) lang = scr_lang_get();
  return lang;
}

static bool is_space(const Value& c) { return c == " " || c == "　"; }

// The estimate's width of one full-width character at this scale.
static Value unit_width(const Value& lang, const Value& scale) {
  return scr_lang_get_char_width_ext(lang, scale) / scr_lang_get_scale_ext(lang, 1);
}

Value scr_lang_insert_newlines(Value text, Value width, Value scale, Value lang) {
  KTS_FRAME(scr_lang_insert_newlines);
  lang = language_or_current(lang);
  scr_lang_set_font_ext(lang);
  Value fullWidth = scr_lang_fw_switch_ext(lang, false, true);
  Value lineStart = 1, lastBreak = 1, halfCount = 0;
  Value L = string_length(text);
  for (Value i = 1; i < L; ++i) {
    Value c = string_char_at(text, i);
    if (c == " ") lastBreak = i;
    if (c == "#") {
      lastBreak = i;
      lineStart = i;
    }
    if (fullWidth) {
      if (c == "{" || c == "}") {
        halfCount += 1;
      } else if (ord(c) >= 0 && ord(c) <= 255) {
        halfCount += 0.55;
      }
    }
    Value tooLong = false;
    if (!fullWidth) {
      // Braces are not drawn, so they take no room.
      Value line = string_copy(text, lineStart, i - lineStart);
      line = string_replace_all(line, "{", "");
      line = string_replace_all(line, "}", "");
      tooLong = string_width(string_hash_to_newline(line)) * scale > width;
    } else {
      tooLong = ((i - lineStart) - halfCount) * unit_width(lang, scale) > width;
    }
    if (tooLong) {
      if (lastBreak != lineStart && !fullWidth) {
        text = string_delete(text, lastBreak, 1);
        text = string_insert("#", text, lastBreak);
        lineStart = lastBreak;
      } else {
        text = string_insert("#", text, i);
        lineStart = i;
        lastBreak = i;
      }
      halfCount = 0;
      while (is_space(string_char_at(text, lineStart + 1))) text = string_delete(text, lineStart + 1, 1);
    }
  }
  return scr_string_convert(text);
}
KTS_SCRIPT(scr_lang_insert_newlines);

// Item descriptions in a full-width language: a bracketed tag counts as one character
// and may end a line, and a number is never split.
Value scr_lang_insert_newlines_item(Value text, Value width, Value scale, Value lang) {
  KTS_FRAME(scr_lang_insert_newlines_item);
  lang = language_or_current(lang);
  if (!scr_lang_fw_switch_ext(lang, false, true)) return scr_lang_insert_newlines(text, width, scale, lang);
  scr_lang_set_font_ext(lang);
  Value lineStart = 1, lastBreak = 1, count = 0, inDigits = false;
  Value L = string_length(text);
  for (Value i = 1; i < L; ++i) {
    count += 1;
    Value c = string_char_at(text, i);
    Value isDigit = false;
    Value code = ord(c);
    if (code >= 48 && code <= 57) {
      count -= 0.55;
      isDigit = true;
    } else if (c == "[") {
      while (string_char_at(text, i) != "]" && i < L) ++i;
      lastBreak = i;
      continue;
    } else if (c == " " || c == "。" || c == "、" || c == "，") {
      lastBreak = i;
      inDigits = false;
    } else if (c == "#") {
      lastBreak = i;
      lineStart = i;
      inDigits = false;
      count = 1;
    } else if (c == "{" || c == "}") {
      count -= 1;
    } else {
      inDigits = false;
      if (code >= 0 && code <= 255) count -= 0.55;
    }
    if (isDigit && !inDigits) {
      inDigits = true;
      lastBreak = i - 1;
    }
    if (count * unit_width(lang, scale) > width) {
      if (i - lastBreak > 4) {
        // Far from any break: the last two characters move to the new line.
        text = string_insert("#", text, i - 1);
        lineStart = i - 1;
        lastBreak = i - 1;
        count = 1;
      } else {
        text = string_insert("#", text, lastBreak + 1);
        lineStart = lastBreak;
        count = i - lineStart;
      }
      while (is_space(string_char_at(text, lineStart + 1))) text = string_delete(text, lineStart + 1, 1);
    }
  }
  return scr_string_convert(text);
}
KTS_SCRIPT(scr_lang_insert_newlines_item);

// The box width a text needs in the current language: its longest line, estimated.
Value scr_stringwidth_fullwidth(const Value& text) {
  KTS_FRAME(scr_stringwidth_fullwidth);
  Value lines = string_split(text, "#", true);
  Value longest = 0;
  for (Value i = 0; i < array_length(lines); ++i) longest = max(longest, string_length(lines[i]));
  return longest * global::languageParams[LanguageParam::charWidthPlain][scr_lang_get()] * 1.07 + 180;
}
KTS_SCRIPT(scr_stringwidth_fullwidth);

}  // namespace kts
