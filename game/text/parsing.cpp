// Text fields turned into values: a field of a separated text, a list split at a
// separator, colours written as "r:g:b" or as six hexadecimal digits, and a field of a
// received message.
#include "game/text/text.h"

namespace kts {

// Field number index (from 0) of text cut at separator, which may be longer than one
// character. Past the last field the last one is given again.
Value string_extract(const Value& text, const Value& separator, const Value& index) {
  KTS_FRAME(string_extract);
  Value rest = text;
  Value extra = string_length(separator) - 1;
  for (Value i = 0; i < index; ++i) {
    Value at = string_pos(separator, rest);
    rest = string_delete(rest, 1, at + extra);
  }
  Value at = string_pos(separator, rest);
  return string_delete(rest, at, string_length(rest) - at + 1);
}
KTS_SCRIPT(string_extract);

// Only a one-character separator can match: any longer one leaves the text whole.
Value scr_get_list_from_string(const Value& text, const Value& separator) {
  KTS_FRAME(scr_get_list_from_string);
  Value list;
  list[0] = "";
  Value current = 0;
  for (Value i = 1; i <= string_length(text); ++i) {
    Value c = string_char_at(text, i);
    if (c != separator) {
      list[current] += c;
    } else {
      ++current;
      list[current] = "";
    }
  }
  return list;
}
KTS_SCRIPT(scr_get_list_from_string);

// Components are cut toward zero and neither bounded nor checked.
Value scr_get_color_from_string(const Value& text) {
  KTS_FRAME(scr_get_color_from_string);
  Value parts = scr_get_list_from_string(text, ":");
  Value red = real(parts[0]);
  Value green = real(parts[1]);
  Value blue = real(parts[2]);
  red = red < 0 ? -floor(-red) : floor(red);
  green = green < 0 ? -floor(-green) : floor(green);
  blue = blue < 0 ? -floor(-blue) : floor(blue);
  return red + green * 256 + blue * 65536;
}
KTS_SCRIPT(scr_get_color_from_string);

// Digits that are missing or not hexadecimal count as 0.
Value scr_get_color_from_hexstring(const Value& text) {
  KTS_FRAME(scr_get_color_from_hexstring);
  Value hex = string_replace_all(text, "#", "");
  Value red = scr_hexchar_to_int(string_char_at(hex, 1)) * 16 + scr_hexchar_to_int(string_char_at(hex, 2));
  Value green = scr_hexchar_to_int(string_char_at(hex, 3)) * 16 + scr_hexchar_to_int(string_char_at(hex, 4));
  Value blue = scr_hexchar_to_int(string_char_at(hex, 5)) * 16 + scr_hexchar_to_int(string_char_at(hex, 6));
  return rgb(red, green, blue);
}
KTS_SCRIPT(scr_get_color_from_hexstring);

// Only a one-character text is a digit: the number 5 is not "5" here.
Value scr_hexchar_to_int(const Value& character) {
  KTS_FRAME(scr_hexchar_to_int);
  if (!is_string(character)) return 0;
  static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A",
                                        "B", "C", "D", "E", "F", "a", "b", "c", "d", "e", "f"};
  for (int i = 0; i < 22; ++i) {
    if (character == kDigits[i]) return i < 16 ? i : i - 6;
  }
  return 0;
}
KTS_SCRIPT(scr_hexchar_to_int);

Value scrom_read_num(const Value& map, const Value& key) {
  KTS_FRAME(scrom_read_num);
  return ds_map_find_value(map, key);
}
KTS_SCRIPT(scrom_read_num);

}  // namespace kts
