// The clean-up of text that one player writes and others see: the markup stage takes
// out the characters the game's text drawing treats as markup, the word stage masks
// listed words with "?" (keeping the length), while the online settings have it on.
// The text comes from other machines, so every loop must end whatever bytes it holds.
#include "game/text/text.h"

namespace kts {

Value scr_string_sanitize(const Value& text) {
  KTS_FRAME(scr_string_sanitize);
  return scr_stringsanitize_human(scr_stringsanitize_computer(text));
}
KTS_SCRIPT(scr_string_sanitize);

Value scr_stringsanitize_computer(const Value& text) {
  KTS_FRAME(scr_stringsanitize_computer);
  Value clean = string_replace_all(text, "\\", "");
  clean = string_replace_all(clean, "{", "");
  clean = string_replace_all(clean, "}", "");
  clean = string_replace_all(clean, "|", "");
  clean = string_replace_all(clean, "#", "");
  return clean;
}
KTS_SCRIPT(scr_stringsanitize_computer);

// Lower case, with the usual letter stand-ins read as letters. Every step maps one
// character to one, so positions in the result are positions in the text.
Value scr_stringsanitize_lowercase_letters(const Value& text) {
  KTS_FRAME(scr_stringsanitize_lowercase_letters);
  Value lower = string_lower(text);
  lower = string_replace_all(lower, "4", "a");
  lower = string_replace_all(lower, "3", "e");
  lower = string_replace_all(lower, "@", "a");
  lower = string_replace_all(lower, "1", "i");
  lower = string_replace_all(lower, "!", "i");
  return lower;
}
KTS_SCRIPT(scr_stringsanitize_lowercase_letters);

Value scr_stringsanitize_is_char(const Value& character) {
  KTS_FRAME(scr_stringsanitize_is_char);
  Value code = ord(character);
  return Value(math_check_interval(65, 91, code) || math_check_interval(97, 123, code));
}
KTS_SCRIPT(scr_stringsanitize_is_char);

// Masks the first occurrence of word met from the start of the text, spaces between its
// letters allowed; the spaces inside the match are masked too.
Value scr_stringsanitize_remove_word(const Value& text, const Value& word) {
  KTS_FRAME(scr_stringsanitize_remove_word);
  Value normal = scr_stringsanitize_lowercase_letters(text);
  Value length = string_length(text);
  Value wordLength = string_length(word);
  for (Value i = 1; i <= length; ++i) {
    if (string_char_at(normal, i) != string_char_at(word, 1)) continue;
    Value skip = 0;
    Value j = 1;
    while (j <= wordLength) {
      Value at = i + j - 1 + skip;
      Value c = at <= length ? string_char_at(normal, at) : Value("");
      if (c == " ") {
        ++skip;
        continue;
      }
      if (c != string_char_at(word, j)) break;
      if (j == wordLength) {
        Value span = wordLength + skip;
        Value masked = string_delete(text, i, span);
        for (Value k = 0; k < span; ++k) masked = string_insert("?", masked, i);
        return masked;
      }
      ++j;
    }
  }
  return text;
}
KTS_SCRIPT(scr_stringsanitize_remove_word);

Value scr_stringsanitize_human(const Value& text) {
  KTS_FRAME(scr_stringsanitize_human);
  if (!global::onlineSwearFilter) return text;
  Value clean = text;
  Value normal = scr_stringsanitize_lowercase_letters(clean);
  // Words masked only where they stand alone: only the first occurrence is tested.
  for (Value e = 0; e < array_length(global::swearListSingle); ++e) {
    Value word = global::swearListSingle[e];
    while (true) {
      Value at = string_pos(word, normal);
      if (at == 0) break;
      Value after = at + string_length(word);
      bool startFree = at == 1 || !scr_stringsanitize_is_char(string_char_at(normal, at - 1));
      bool endFree = after > string_length(normal) || !scr_stringsanitize_is_char(string_char_at(normal, after));
      if (!(startFree && endFree)) break;
      Value masked = scr_stringsanitize_remove_word(clean, word);
      if (masked == clean) break;  // text the scan cannot read (cut UTF-8) masks nothing
      clean = masked;
      normal = scr_stringsanitize_lowercase_letters(clean);
    }
  }
  // Words masked anywhere, also spread over spaces.
  normal = string_replace_all(normal, " ", "");
  for (Value e = 0; e < array_length(global::swearList); ++e) {
    Value word = global::swearList[e];
    while (string_pos(word, normal) > 0) {
      Value masked = scr_stringsanitize_remove_word(clean, word);
      if (masked == clean) break;
      clean = masked;
      normal = string_replace_all(scr_stringsanitize_lowercase_letters(clean), " ", "");
    }
  }
  return clean;
}
KTS_SCRIPT(scr_stringsanitize_human);

// Our own lists. Compounds come before the words inside them, so that a compound is
// masked whole. Short words that hide inside everyday words, or that two everyday words
// make when the spaces go ("this hit"), are masked only where they stand alone.
Value scr_stringsanitize_init_swears() {
  KTS_FRAME(scr_stringsanitize_init_swears);
  global::swearList = 0;
  global::swearListSingle = 0;
  static const char* const kAnywhere[] = {
      "motherfuck", "clusterfuck", "fucktard", "fuckwit",  "cocksucker", "cockwomble", "twatwaffle", "dickhead",
      "dickweed",   "douchebag",   "bullshit", "horseshit", "shithead",  "shitstain",  "shitbag",    "dipshit",
      "shitty",     "asshole",     "arsehole", "asswipe",  "dumbass",    "jackass",    "scumbag",    "knobhead",
      "bellend",    "wanker",      "bollocks", "ballsack", "nutsack",    "bastard",    "bitch",      "fuck",
      "cunt",       "jizz",        "skank",    "🖕",       "ちんこ",     "まんこ",     "ころす"};
  static const char* const kAlone[] = {"shit", "cock", "dick", "prick", "twat", "tits"};
  for (int i = 0; i < 39; ++i) global::swearList[i] = kAnywhere[i];
  for (int i = 0; i < 6; ++i) global::swearListSingle[i] = kAlone[i];
  return undefined;
}
KTS_SCRIPT(scr_stringsanitize_init_swears);

}  // namespace kts
