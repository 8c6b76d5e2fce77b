// Small text formatters of the interface: cooldown texts, the tidying of line-break
// marks after line breaking, hidden typing and the character filters of text entry.
#include "game/text/text.h"

namespace kts {

// "1 second", or the seconds cut down to tenths in the "seconds_x" sentence.
Value scr_string_cooldown_format(const Value& ms) {
  KTS_FRAME(scr_string_cooldown_format);
  if (ms == 1000) return scr_lang_string("seconds_1");
  Value x = floor(ms / 100) / 10;
  return string_replace(scr_lang_string("seconds_x"), "xnum", string(x));
}
KTS_SCRIPT(scr_string_cooldown_format);

// The seconds alone: two decimals when the time is not a whole number of tenths.
Value scr_string_cooldown_format_short(const Value& ms) {
  KTS_FRAME(scr_string_cooldown_format_short);
  if (abs(ms % 100) > 0.00001) return string_format(ms / 1000, 0, 2);
  return string_format(ms / 1000, 0, 1);
}
KTS_SCRIPT(scr_string_cooldown_format_short);

// A break placed just before closing punctuation or a closing brace moves behind it,
// runs of breaks shrink, and the text never ends with a break.
Value scr_string_convert(Value text) {
  KTS_FRAME(scr_string_convert);
  text = string_replace_all(text, "##", "#");
  text = string_replace_all(text, "#、", "、#");
  text = string_replace_all(text, "#，", "，#");
  text = string_replace_all(text, "#。", "。#");
  text = string_replace_all(text, "#?", "?#");
  text = string_replace_all(text, "#？", "？#");
  text = string_replace_all(text, "#}", "}#");
  text = string_replace_all(text, "##", "#");
  while (string_char_at(text, string_length(text)) == "#") text = string_copy(text, 1, string_length(text) - 1);
  return text;
}
KTS_SCRIPT(scr_string_convert);

Value scr_string_hide(const Value& text) {
  KTS_FRAME(scr_string_hide);
  Value hidden = "";
  for (Value i = 0; i < string_length(text); ++i) hidden += "*";
  return hidden;
}
KTS_SCRIPT(scr_string_hide);

// Printable ASCII without the quotation mark, "#", "/" and the backslash.
Value scr_string_limit_romaji(const Value& text) {
  KTS_FRAME(scr_string_limit_romaji);
  Value kept = "";
  for (Value i = 1; i <= string_length(text); ++i) {
    Value c = string_char_at(text, i);
    Value code = ord(c);
    if (math_check_interval(48, 91, code) || math_check_interval(97, 123, code) || math_check_interval(36, 47, code) ||
        code == 32 || code == 33 || code == 91 || code == 93 || code == 94 || code == 95 || code == 96 ||
        code == 123 || code == 124 || code == 125 || code == 126) {
      kept += c;
    }
  }
  return kept;
}
KTS_SCRIPT(scr_string_limit_romaji);

Value scr_string_limit_digits(const Value& text) {
  KTS_FRAME(scr_string_limit_digits);
  Value kept = "";
  for (Value i = 1; i <= string_length(text); ++i) {
    Value c = string_char_at(text, i);
    Value code = ord(c);
    if (code >= 48 && code <= 57) kept += c;
  }
  return kept;
}
KTS_SCRIPT(scr_string_limit_digits);

// The enumerations these are named for live in the code that uses them as numbers.
Value enum_bullet() {
  KTS_FRAME(enum_bullet);
  return undefined;
}
KTS_SCRIPT(enum_bullet);

Value enum_save() {
  KTS_FRAME(enum_save);
  return undefined;
}
KTS_SCRIPT(enum_save);

Value enum_stage() {
  KTS_FRAME(enum_stage);
  return undefined;
}
KTS_SCRIPT(enum_stage);

Value enum_chat() {
  KTS_FRAME(enum_chat);
  return undefined;
}
KTS_SCRIPT(enum_chat);

Value enum_dialog() {
  KTS_FRAME(enum_dialog);
  return undefined;
}
KTS_SCRIPT(enum_dialog);

}  // namespace kts
