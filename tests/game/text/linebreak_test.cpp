// Line breaking: where the "#" marks go, measured with the plain font of language A
// (cells of 6, so a box of 30 holds five characters) and estimated in the full-width
// language B (a unit of 8 / 0.8 = 10 at scale 1, so a box of 30 holds three units).
#include <cstring>
#include <random>

#include "DrawWorld.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/GraphicsText.h"

using kts::Value;
namespace g = kts::global;

namespace {

class LineBreak : public kwtest::DrawWorld {};

struct Case {
  const char* text;
  double width;
  const char* broken;
};

TEST_F(LineBreak, MeasuredLanguage) {
  const Case cases[] = {
      {"", 30, ""},
      {"a", 1, "a"},
      {"aaa bbb ccc", 30, "aaa#bbb ccc"},  // the scan never reaches the last character
      {"aaa bbbb c", 30, "aaa#bbbb c"},
      // A one-letter word in a box narrower than the letter: the mark takes the space.
      {"a bc", 3, "a#bc"},
      // No space since the line start: cut before the first position whose preceding
      // characters are too wide, so the line keeps one character too many.
      {"abcdefgh", 30, "abcdef#gh"},
      {"a bcdefgh", 3, "a#b#c#d#efgh"},
      // Spaces after an inserted mark go.
      {"abcdef  gh", 30, "abcdef#gh"},
      // Braces take no room.
      {"{abcde} fg", 30, "{abcde}#fg"},
      // A mark already in the text starts a new line for the measurement.
      {"abc#defgh ij", 30, "abc#defgh#ij"},
      // The tidying at the end: a mark before a closing brace moves behind it.
      {"{abcdefgh}ij", 30, "{abcdef#gh}ij"},
      {"{abcdef}ghij", 30, "{abcdef}#ghij"},
      {"ab#", 30, "ab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines(c.text, c.width, 1, 0)), c.broken) << c.text;
    EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines_item(c.text, c.width, 1, 0)), c.broken) << c.text;
  }
  // The scale multiplies the measured width.
  EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines("abcdefgh", 30, 0.5, 0)), "abcdefgh");
  EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines("abcdefgh", 30, 2, 0)), "abc#defgh");
}

TEST_F(LineBreak, FullWidthLanguage) {
  const Case cases[] = {
      {"あいうえおかき", 30, "あいうえ#おかき"},
      // Never at a space: always before the current position.
      {"あい うえおか", 30, "あい う#えおか"},
      // The half-width count of the line before a mark carries into the next line.
      {"ab#あいうえおか", 30, "ab#あいうえ#おか"},
      // Braces and half-width letters take less than a full unit.
      {"{あい}うえおか", 30, "{あい}うえ#おか"},
      // Spaces and ideographic spaces after an inserted mark go.
      {"あいうえ　　お", 30, "あいうえ#お"},
      {"あいうえ、おか", 30, "あいうえ、#おか"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines(c.text, c.width, 1, 1)), c.broken) << c.text;
  }
}

TEST_F(LineBreak, ItemDescriptionsInAFullWidthLanguage) {
  const Case cases[] = {
      // A tag counts as one character and offers a break after its "]".
      {"あい[$=255]うえお", 30, "あい[$=255]#うえお"},
      // A "[" with no "]" ends the scan.
      {"あいう[abcdefghij", 30, "あいう[abcdefghij"},
      // A number is never split: the break goes before its first digit.
      {"あいう1234", 30, "あいう#1234"},
      // A far break still falls inside a long number.
      {"あ123456789", 30, "あ123#456789"},
      // Far from a break the last two characters move down.
      {"あいうえおかきく", 50, "あいうえ#おかきく"},
      // Near a break its character stays at the line's end.
      {"あ いうえお", 30, "あ #いうえお"},
      {"あいう、えおか", 30, "あいう、#えおか"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines_item(c.text, c.width, 1, 1)), c.broken) << c.text;
  }
}

TEST_F(LineBreak, ALanguageOutsideTheTableMeansTheCurrentOne) {
  g::config[15] = 1;
  for (const Value& lang : {Value(-1), Value(kts::undefined), Value(3), Value(7)}) {
    EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines("あいうえおかき", 30, 1, lang)), "あいうえ#おかき");
  }
  EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines("あいうえおかき", 30, 1)), "あいうえ#おかき");
  // The language given wins over the current one, and its plain font stays set.
  EXPECT_EQ(kwtest::Show(kts::scr_lang_insert_newlines("abcdefgh", 30, 1, 0)), "abcdef#gh");
  EXPECT_EQ(Draw_GetFont(), 3);
}

TEST_F(LineBreak, WidthEstimateOfTheLongestLine) {
  g::config[15] = 1;
  struct {
    const char* text;
    double width;
  } cases[] = {{"abc#de", 3 * 8 * 1.07 + 180}, {"", 180}, {"##ab##", 2 * 8 * 1.07 + 180}, {"あいうえ", 4 * 8 * 1.07 + 180}};
  for (const auto& c : cases) EXPECT_NEAR(kts::scr_stringwidth_fullwidth(c.text).AsReal(), c.width, 1e-9) << c.text;
}

}  // namespace

namespace {

// Through the script's global method value, as indirect callers reach it: a call
// without the language pads it with undefined, the current language.
TEST_F(LineBreak, TheMethodValueTakesTheCurrentLanguageWhenNoneIsGiven) {
  g::config[15] = 1;
  Value name("scr_lang_insert_newlines");
  RValue* args[] = {&name.v};
  Value method;
  Builtin_CallByIndex(nullptr, nullptr, &method.v, 1, Function_FindBuiltin("variable_global_get"), args);
  EXPECT_EQ(kwtest::Show(method("あいうえおかき", 30, 1)), "あいうえ#おかき");
}

}  // namespace

namespace {

// Random texts in both kinds of language: the breakers end, and only put in marks and
// take out spaces.
TEST_F(LineBreak, RandomTextsOnlyGainMarksAndLoseSpaces) {
  const char* const pieces[] = {"a", "bb", " ", "　", "#", "{", "}", "[", "]", "[$=255]", "1", "23", "あ", "、",
                                "。", "，", "?", "？"};
  std::mt19937 random(59);
  auto bare = [](std::string s) {
    for (const char* drop : {"#", " ", "　"})
      for (size_t at; (at = s.find(drop)) != std::string::npos;) s.erase(at, std::strlen(drop));
    return s;
  };
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const int count = int(random() % 16);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    const double width = double(random() % 60);
    for (int lang : {0, 1}) {
      for (int item = 0; item < 2; ++item) {
        SCOPED_TRACE(text + " lang " + std::to_string(lang) + (item ? " item" : ""));
        std::string broken;
        const std::string raised = kwtest::Raised([&] {
          broken = kwtest::Show(item ? kts::scr_lang_insert_newlines_item(text.c_str(), width, 1, lang)
                                     : kts::scr_lang_insert_newlines(text.c_str(), width, 1, lang));
        });
        ASSERT_EQ(raised, "");
        EXPECT_EQ(bare(broken), bare(text));
        EXPECT_TRUE(broken.empty() || broken.back() != '#');
      }
    }
  }
}

}  // namespace
