// The string built-ins and the UTF-8 helpers, on valid text and on sequences cut
// short by the terminator (the address sanitizer reports any read past it).
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/RefString.h"
#include "Files/Function/Function_String.h"
#include "MathsWorld.h"
#include "host/HostLocale.h"

namespace {
using namespace mtest;

using Strings = MathsTest;

TEST_F(Strings, PositionsAndCopies) {
  RValue abc = Str("abc");
  struct {
    const char* name;
    double p;
    const char* expected;
  } cases[] = {
      {"string_char_at", 0, "'a'"}, {"string_char_at", -5, "'a'"}, {"string_char_at", 3, "'c'"},
      {"string_char_at", 4, "''"},  {"string_char_at", 9, "''"},   {"string_ord_at", 4, "0"},
      {"string_ord_at", 5, "-1"},   {"string_ord_at", 2, "98"},    {"string_byte_at", 5, "99"},
      {"string_byte_at", 0, "97"},  {"string_byte_at", 2, "98"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.name, {abc, Real(c.p)}), c.expected) << c.name << " " << c.p;
  EXPECT_EQ(Text("string_byte_at", {Str(""), Real(1)}), "0");
  EXPECT_EQ(Text("string_copy", {abc, Real(2), Real(99)}), "'bc'");
  EXPECT_EQ(Text("string_copy", {abc, Real(5), Real(1)}), "''");
  EXPECT_EQ(Text("string_copy", {Str("h\xC3\xA9llo"), Real(2), Real(2)}), "'\xC3\xA9l'");
  EXPECT_EQ(Text("string_delete", {abc, Real(0), Real(1)}), "'abc'");
  EXPECT_EQ(Text("string_delete", {abc, Real(2), Real(1)}), "'ac'");
  EXPECT_EQ(Text("string_delete", {abc, Real(2), Real(9)}), "'a'");
  EXPECT_EQ(Text("string_insert", {Str("X"), abc, Real(10)}), "'abcX'");
  EXPECT_EQ(Text("string_insert", {Str("X"), abc, Real(-3)}), "'Xabc'");
  EXPECT_EQ(Text("string_length", {Str("h\xC3\xA9llo \xE2\x82\xAC")}), "7");
  EXPECT_EQ(Text("string_byte_length", {Str("h\xC3\xA9")}), "3");
  EXPECT_EQ(Text("string_length", {Real(12.5)}), "5") << "a number is its text, 12.50";
  EXPECT_EQ(Text("string_set_byte_at", {abc, Real(2), Real(0x158)}), "'aXc'");
  EXPECT_EQ(Text("string_set_byte_at", {abc, Real(2), Real(0)}), "'a'");
  EXPECT_EQ(Error("string_set_byte_at", {abc, Real(4), Real(65)}), "string_set_byte_at : index beyond end of string");
  EXPECT_EQ(KTS_string_byte_at("abc", 99), 99.0);
}

TEST_F(Strings, Searching) {
  EXPECT_EQ(Text("string_count", {Str("aa"), Str("aaaa")}), "3");
  EXPECT_EQ(Text("string_count", {Str(""), Str("ab\xC3\xA9")}), "3");
  EXPECT_EQ(Text("string_replace_all", {Str("aaaa"), Str("aa"), Str("b")}), "'bb'");
  EXPECT_EQ(Text("string_replace", {Str("a-b-c"), Str("-"), Str("+")}), "'a+b-c'");
  EXPECT_EQ(Text("string_replace_all", {Str("abc"), Str(""), Str("x")}), "'abc'");
  EXPECT_EQ(Text("string_replace_all", {Str("\xC3\xA9x\xC3\xA9"), Str("\xC3\xA9"), Str("e")}), "'exe'");
  EXPECT_EQ(Text("string_pos", {Str(""), Str("abc")}), "1");
  EXPECT_EQ(Text("string_pos", {Str("c"), Str("\xC3\xA9\x62\x63")}), "3");
  EXPECT_EQ(Text("string_pos", {Str("abcd"), Str("abc")}), "0");
  EXPECT_EQ(Text("string_pos_ext", {Str("a"), Str("aba"), Real(2)}), "3");
  EXPECT_EQ(Text("string_pos_ext", {Str("a"), Str("aba"), Real(-1)}), "0");
  EXPECT_EQ(Text("string_pos_ext", {Str(""), Str("aba"), Real(9)}), "4");
  EXPECT_EQ(Text("string_last_pos", {Str("a"), Str("aba")}), "3");
  EXPECT_EQ(Text("string_last_pos", {Str("b"), Str("ab\xC3\xA9")}), "2");
  EXPECT_EQ(Text("string_last_pos", {Str("a"), Str("")}), "0");
  EXPECT_EQ(Text("string_last_pos_ext", {Str("a"), Str("aba"), Real(0)}), "0");
  EXPECT_EQ(Text("string_last_pos_ext", {Str("a"), Str("aba"), Real(9)}), "3");
  EXPECT_EQ(Text("string_last_pos_ext", {Str("a"), Str("aba"), Real(2)}), "1");
  EXPECT_EQ(Text("string_starts_with", {Str("abc"), Str("ab")}), "true");
  EXPECT_EQ(Text("string_starts_with", {Str("abc"), Str("")}), "true");
  EXPECT_EQ(Text("string_ends_with", {Str("abc"), Str("abcd")}), "false");
  EXPECT_EQ(Text("string_ends_with", {Str("abc"), Str("bc")}), "true");
}

TEST_F(Strings, BuildingAndFiltering) {
  EXPECT_EQ(Text("string_repeat", {Str("ab"), Real(3)}), "'ababab'");
  EXPECT_EQ(Text("string_repeat", {Str("ab"), Real(-1)}), "''");
  EXPECT_EQ(Text("string_digits", {Str("a1\xC3\xA9 2")}), "'12'");
  EXPECT_EQ(Text("string_letters", {Str("a1\xC3\xA9Z")}), "'aZ'");
  EXPECT_EQ(Text("string_lettersdigits", {Str("a1-Z")}), "'a1Z'");
  EXPECT_EQ(Text("string_hash_to_newline", {Str("a#b\\#c")}), "'a\r\nb#c'");
  EXPECT_EQ(Text("string_hash_to_newline", {Str("\\\\#")}), "'\\#'");
  EXPECT_EQ(Text("string_join", {Str(","), Real(1), Real(2.5), Str("x")}), "'1,2.50,x'");
  EXPECT_EQ(Text("string_join", {Str(",")}), "''");
  EXPECT_EQ(Text("string_concat", {Str("a"), Real(1), Bool(true)}), "'a11'");
  EXPECT_EQ(Error("string_concat", {}), "string_concat :: needs at least 1 argument to operate on");
  RValue a = Arr({Real(1), Real(2), Real(3)});
  EXPECT_EQ(Text("string_concat_ext", {a, Real(-1), Real(-3)}), "'321'");
  EXPECT_EQ(Text("string_concat_ext", {a, Real(1), Real(0)}), "''");
  EXPECT_EQ(Text("string_concat_ext", {a, Real(5), Real(-2)}), "'3'") << "the length itself holds nothing";
  EXPECT_EQ(Text("string_concat_ext", {a, Real(-9), Real(-9)}), "'1'");
  EXPECT_EQ(Text("string_join_ext", {Str("-"), a, Real(1)}), "'2-3'");
  EXPECT_EQ(Text("string_join_ext", {Str("-")}), "''");
  EXPECT_EQ(Error("string_concat_ext", {Real(1)}), "string_build_ext :: argument 0 is not an array");
  EXPECT_EQ(Error("string_join_ext", {Str(","), Real(1)}), "string_build_ext :: argument 1 is not an array");
}

TEST_F(Strings, FormattingAndPlaceholders) {
  EXPECT_EQ(Text("string_format", {Real(3.14159), Real(4), Real(2)}), "'   3.14'");
  EXPECT_EQ(Text("string_format", {Real(5), Real(3), Real(0)}), "'  5'");
  EXPECT_EQ(Text("string_format", {Real(-2.5), Real(1), Real(1)}), "'-2.5'");
  EXPECT_EQ(Text("string_format", {Str("x"), Real(9), Real(9)}), "'x'");
  EXPECT_EQ(Text("string_format", {Real(1), Real(-4), Real(-1)}), "'1'");
  // Beyond the formatting buffer the text is cut, never written past it.
  const RValue& wide = Call("string_format", {Real(7), Real(2000000000), Real(2000000000)});
  EXPECT_EQ(std::strlen(RefString_Text(wide.pRefString)), 255u);
  EXPECT_EQ(Text("string", {Str("Score {0} of {1}"), Real(3), Real(10)}), "'Score 3 of 10'");
  EXPECT_EQ(Text("string", {Str("{1}{0}"), Str("a")}), "'{1}a'");
  EXPECT_EQ(Text("string", {Str("{0}"), Str("{0}")}), "'{0}'");
  EXPECT_EQ(Text("string", {Str("{00}{01}{1}{}"), Str("a"), Str("b")}), "'{00}{01}b{}'");
  EXPECT_EQ(Text("string", {Real(2.5)}), "'2.50'");
  EXPECT_EQ(Text("string", {Real(3)}), "'3'");
  EXPECT_EQ(Text("string", {Arr({Str("a"), Real(1)})}), "'[ \"a\",1 ]'");
  EXPECT_EQ(Text("string", {Str("{0}")}), "'{0}'");
  EXPECT_EQ(Text("string_ext", {Str("{1}-{0}"), Arr({Str("a"), Real(2)})}), "'2-a'");
  EXPECT_EQ(Error("string_ext", {Real(1), Arr({})}), "string_ext :: argument 0 is not a string");
  EXPECT_EQ(Error("string_ext", {Str(""), Real(1)}), "string_ext :: argument 1 is not an array");
}

TEST_F(Strings, Trimming) {
  EXPECT_EQ(Text("string_trim", {Str(" \tx \xE3\x80\x80")}), "'x'");
  EXPECT_EQ(Text("string_trim_start", {Str("  x ")}), "'x '");
  EXPECT_EQ(Text("string_trim_end", {Str("  x ")}), "'  x'");
  EXPECT_EQ(Text("string_trim", {Str("--x--"), Arr({Str("-")})}), "'x'");
  EXPECT_EQ(Text("string_trim", {Str("ab-xba"), Arr({Str("a"), Str("b")})}), "'-x'");
  // An empty string in the list is passed over rather than removed for ever.
  EXPECT_EQ(Text("string_trim", {Str("-x-"), Arr({Str(""), Str("-")})}), "'x'");
  EXPECT_EQ(Text("string_trim_end", {Str("x"), Arr({Str("")})}), "'x'");
  EXPECT_EQ(Error("string_trim", {Str("x"), Arr({Real(1)})}), "string_trim :: argument1 should be an array of strings");
  EXPECT_EQ(Error("string_trim_start", {}), "string_trim_start:: function expects either 1 or 2 arguments");
  EXPECT_EQ(Error("string_trim_end", {Str("x"), Real(1)}), "string_trim_end :: argument 1 is not an array");
}

TEST_F(Strings, Splitting) {
  RValue text = Str("a,,b");
  EXPECT_EQ(Text("string_split", {text, Str(",")}), "['a', '', 'b']");
  EXPECT_EQ(Text("string_split", {text, Str(","), Bool(true)}), "['a', 'b']");
  EXPECT_EQ(Text("string_split", {Str("a,b,c"), Str(","), Bool(false), Real(1)}), "['a', 'b,c']");
  EXPECT_EQ(Text("string_split", {Real(12), Str("")}), "[12]") << "the first argument's value itself";
  EXPECT_EQ(Text("string_split", {text, Str(","), Bool(false), Real(0)}), "['a,,b']");
  EXPECT_EQ(Text("string_split", {Str(""), Str(",")}), "['']");
  EXPECT_EQ(Text("string_split", {Str(""), Str(","), Bool(true)}), "[]");
  EXPECT_EQ(Text("string_split_ext", {Str("a-b_c"), Arr({Str("-"), Str("_")})}), "['a', 'b', 'c']");
  EXPECT_EQ(Text("string_split_ext", {Str("a-b"), Arr({})}), "['a-b']");
  EXPECT_EQ(Text("string_split_ext", {Str("a1b"), Arr({Real(1), Str("")})}), "['a', 'b']");
  EXPECT_EQ(Error("string_split_ext", {Str("a"), Real(1)}), "string_split_ext :: argument 1 is not an array");
}

TEST_F(Strings, ForeachWalksCharactersBothWays) {
  Call("string_foreach", {Str("abc"), Fn(SCRIPT_RECORD), Real(-1), Real(-3)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(c,3)", "(b,2)", "(a,1)"}));
  Trace().clear();
  Call("string_foreach", {Str("h\xC3\xA9!"), Fn(SCRIPT_RECORD), Real(2)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(\xC3\xA9,2)", "(!,3)"}));
  Trace().clear();
  // Backward from one past the end: that position holds no character.
  Call("string_foreach", {Str("abc"), Fn(SCRIPT_RECORD), Real(4), Real(-2)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(c,3)"}));
  EXPECT_EQ(Error("string_foreach", {Str("abc"), Real(-7)}), "string_foreach :: argument 1 is neither a method or a function");
}

TEST_F(Strings, CaseFollowsTheUserLocale) {
  const char* saved = std::getenv("LC_ALL");
  std::string keep = saved ? saved : "";
  setenv("LC_ALL", "C.UTF-8", 1);
  Host_LocaleReset();
  EXPECT_EQ(Text("string_lower", {Str("\xC3\x80" "B")}), "'\xC3\xA0" "b'");
  EXPECT_EQ(Text("string_upper", {Str("\xC3\xA0" "b")}), "'\xC3\x80" "B'");
  // Above U+FFFF nothing is mapped (U+10428 is a lower-case Deseret letter).
  EXPECT_EQ(Text("string_upper", {Str("\xF0\x90\x90\xA8")}), "'\xF0\x90\x90\xA8'");
  EXPECT_EQ(UTF8_Compare("\xC3\x80x", "\xC3\xA0X"), 0);
  EXPECT_LT(UTF8_Compare("a", "b"), 0);
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  Host_LocaleReset();
}

TEST_F(Strings, CutSequencesStayInsideTheText) {
  // Each text ends inside a multi-byte sequence; every walk stops at the terminator.
  for (const char* cut : {"ab\xE2", "ab\xE2\x82", "\xF0\x9F\x98", "\xC3", "x\xFF", "\xA0"}) {
    RValue t = Str(cut);
    Call("string_length", {t});
    Call("string_char_at", {t, Real(3)});
    Call("string_ord_at", {t, Real(3)});
    Call("string_copy", {t, Real(1), Real(10)});
    Call("string_delete", {t, Real(1), Real(10)});
    Call("string_last_pos", {Str("b"), t});
    Call("string_count", {Str("x"), t});
    Call("string_replace_all", {t, Str("a"), Str("b")});
    Call("string_upper", {t});
    Call("string_trim", {t});
    Call("string_split", {t, Str("b")});
    Call("string_split_ext", {t, Arr({Str("q"), Str("b")})});
    Call("string", {t, Real(1)});
    Call("string_foreach", {t, Fn(SCRIPT_RECORD), Real(-1), Real(-9)});
    Call("string_foreach", {t, Fn(SCRIPT_RECORD)});
    EXPECT_LE(UTF8_Length(cut), (int)std::strlen(cut));
  }
  const char* p = "\xE2\x82";
  EXPECT_EQ(UTF8_Next(p), p + 2);
  EXPECT_EQ(UTF8_PeekChar(p), 0x2080u) << "the missing byte reads as 0";
}

TEST_F(Strings, Utf8Helpers) {
  // The word-at-a-time count agrees with a byte count at every alignment.
  std::string long_text;
  for (int i = 0; i < 40; ++i) long_text += (i % 3) ? "\xC3\xA9" : "ab\xE2\x82\xAC";
  for (size_t skip = 0; skip < 9; ++skip) {
    const char* s = long_text.c_str() + skip;
    int expected = 0;
    for (const char* q = s; *q; ++q) expected += ((unsigned char)*q & 0xC0) != 0x80;
    EXPECT_EQ(UTF8_Length(s), expected) << skip;
  }
  char buffer[8];
  char* w = buffer;
  UTF8_PutChar(&w, 0x20AC);
  *w = 0;
  EXPECT_STREQ(buffer, "\xE2\x82\xAC");
  const char* r = buffer;
  EXPECT_EQ(UTF8_GetChar(&r), 0x20ACu);
  EXPECT_EQ(r, w);
  EXPECT_EQ(UTF8_CompareN("abc", "abd", 2), 0);
  EXPECT_EQ(UTF8_CompareN("abc", "abd", 3), 'c' - 'd');
  EXPECT_EQ(UTF8_CompareN("x", "y", 0), 'x' - 'y') << "at least one pair";
  const char* path = "a/b\\c\xC3\xA9";
  EXPECT_EQ(UTF8_FindLast(path, '/', '\\'), path + 3);
  EXPECT_EQ(UTF8_FindLast("abc", '/', '\\'), nullptr);
  EXPECT_TRUE(UTF8_IsWhitespace("\xE2\x80\xAF"));
  EXPECT_FALSE(UTF8_IsWhitespace("x"));
}

}  // namespace
