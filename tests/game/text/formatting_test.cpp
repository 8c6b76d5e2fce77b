// Cooldown texts, line-break tidying, hidden typing and the text-entry filters.
#include "TextWorld.h"

using kts::Value;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Formatting : public kwtest::TextWorld {};

TEST_F(Formatting, CooldownSentences) {
  kts::ds_map_set(g::languageMap, "seconds_1", "1 second");
  kts::ds_map_set(g::languageMap, "seconds_x", "xnum seconds");
  struct Case {
    double ms;
    const char* text;
  } cases[] = {{1000, "1 second"}, {1050, "1 seconds"}, {1500, "1.50 seconds"}, {99, "0 seconds"},
               {1999, "1.90 seconds"}, {250, "0.20 seconds"}, {2000, "2 seconds"}};
  for (const Case& c : cases) EXPECT_EQ(Show(kts::scr_string_cooldown_format(c.ms)), c.text) << c.ms;
  ASSERT_TRUE(kts::ds_map_clear(g::languageMap).IsUndefined());
  EXPECT_EQ(Show(kts::scr_string_cooldown_format(1500)), "seconds_x");
}

TEST_F(Formatting, ShortCooldownNumbers) {
  struct Case {
    double ms;
    const char* text;
  } cases[] = {{100, "0.1"}, {0, "0.0"}, {101, "0.10"}, {1250, "1.25"}, {50, "0.05"}, {1500, "1.5"}, {2000, "2.0"}};
  for (const Case& c : cases) EXPECT_EQ(Show(kts::scr_string_cooldown_format_short(c.ms)), c.text) << c.ms;
}

TEST_F(Formatting, LineBreakMarksAreTidied) {
  struct Case {
    const char* text;
    const char* tidy;
  } cases[] = {
      {"a#、b", "a、#b"},  {"a#，b#。c", "a，#b。#c"}, {"why#?", "why?"},     {"q#？x", "q？#x"},
      {"{hi#}", "{hi}"},   {"a##b", "a#b"},         {"a###b", "a#b"},      {"a####b", "a#b"},
      {"a#####b", "a##b"}, {"end#", "end"},         {"####", ""},          {"plain text", "plain text"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(kts::scr_string_convert(c.text)), c.tidy) << c.text;
}

TEST_F(Formatting, HiddenTypingAndEntryFilters) {
  EXPECT_EQ(Show(kts::scr_string_hide("")), "");
  EXPECT_EQ(Show(kts::scr_string_hide("日本")), "**");
  EXPECT_EQ(Show(kts::scr_string_hide("abc")), "***");
  struct Case {
    const char* text;
    const char* romaji;
    const char* digits;
  } cases[] = {
      {"Hello World 42!", "Hello World 42!", "42"},
      {"a\"b#c/d\\e", "abcde", ""},
      {"$%&'()*+,-.:;<=>?@[]^_`{|}~", "$%&'()*+,-.:;<=>?@[]^_`{|}~", ""},
      {"café 日本\t\x7f", "caf ", ""},
      {"-12.5", "-12.5", "125"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(kts::scr_string_limit_romaji(c.text)), c.romaji) << c.text;
    EXPECT_EQ(Show(kts::scr_string_limit_digits(c.text)), c.digits) << c.text;
  }
}

TEST_F(Formatting, EnumerationScriptsCarryNothing) {
  for (Value v : {kts::enum_bullet(), kts::enum_save(), kts::enum_stage(), kts::enum_chat(), kts::enum_dialog()}) {
    EXPECT_TRUE(v.IsUndefined());
  }
}

}  // namespace
