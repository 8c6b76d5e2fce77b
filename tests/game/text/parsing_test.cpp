// Fields of separated texts, lists, colours from text and from hexadecimal digits.
#include "TextWorld.h"

using kts::Value;
using kwtest::Show;

namespace {

class Parsing : public kwtest::TextWorld {};

TEST_F(Parsing, FieldsOfASeparatedText) {
  struct Case {
    const char* text;
    const char* separator;
    int index;
    const char* field;
  } cases[] = {
      {"a-b-c", "-", 0, "a"}, {"a-b-c", "-", 1, "b"},   {"a-b-c", "-", 2, "c"}, {"a-b-c", "-", 3, "c"},
      {"a-b-c", "-", 7, "c"}, {"xabyabz", "ab", 1, "y"}, {"plain", "-", 0, "plain"}, {"plain", "-", 4, "plain"},
      {"日-本", "-", 1, "本"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Show(kts::string_extract(c.text, c.separator, c.index)), c.field) << c.text << " " << c.index;
  }
}

TEST_F(Parsing, ListsSplitAtEveryOneCharacterSeparator) {
  struct Case {
    const char* text;
    const char* separator;
    const char* list;
  } cases[] = {
      {"", ":", R"([ "" ])"},           {"1:2:", ":", R"([ "1","2","" ])"},   {"::x", ":", R"([ "","","x" ])"},
      {"4:5:6", ":", R"([ "4","5","6" ])"}, {"a::b", "::", R"([ "a::b" ])"}, {"é~ü", "~", R"([ "é","ü" ])"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(kts::scr_get_list_from_string(c.text, c.separator)), c.list) << c.text;
}

TEST_F(Parsing, ColoursFromText) {
  EXPECT_EQ(Show(kts::scr_get_color_from_string("255:0:0")), "255");
  EXPECT_EQ(Show(kts::scr_get_color_from_string("0:0:255")), "16711680");
  EXPECT_EQ(Show(kts::scr_get_color_from_string("1.9:0:0")), "1");
  EXPECT_EQ(Show(kts::scr_get_color_from_string("-1.9:1:0")), "255");
  EXPECT_NE(kwtest::Raised([] { kts::scr_get_color_from_string("1:2"); }), "");
  struct Case {
    const char* text;
    int colour;
  } hex[] = {{"#FF8000", 33023}, {"ff8000", 33023}, {"#GG0000", 0}, {"#0000ff", 16711680}, {"#1", 16}, {"", 0}, {"##12#34#56", 0x563412}};
  for (const Case& c : hex) EXPECT_EQ(Show(kts::scr_get_color_from_hexstring(c.text)), std::to_string(c.colour)) << c.text;
}

TEST_F(Parsing, HexDigits) {
  struct Case {
    Value character;
    int value;
  } cases[] = {{"0", 0}, {"9", 9}, {"a", 10}, {"A", 10}, {"f", 15}, {"F", 15}, {"G", 0}, {5, 0}, {"", 0}, {"ff", 0}};
  for (const Case& c : cases) EXPECT_EQ(Show(kts::scr_hexchar_to_int(c.character)), std::to_string(c.value)) << Show(c.character);
}

TEST_F(Parsing, MessageFieldsComeBackUnchanged) {
  Value map = kts::ds_map_create();
  kts::ds_map_set(map, "hp", 12.5);
  kts::ds_map_set(map, "name", "x");
  EXPECT_EQ(Show(kts::scrom_read_num(map, "hp")), "12.50");
  EXPECT_EQ(Show(kts::scrom_read_num(map, "name")), "x");
  EXPECT_EQ(Show(kts::scrom_read_num(map, "none")), "undefined");
}

}  // namespace
