// The glyph lookups: button pictures and letters in the two controller sets, key pictures
// and key texts.
#include <gtest/gtest.h>

#include "InputWorld.h"

namespace {
using kwtest::Show;

class Glyphs : public kwtest::InputWorld {};

TEST_F(Glyphs, ButtonsPicturesAndLettersInBothSets) {
  struct Case {
    double code;
    const char* standard;
    const char* ps4;
    const char* letter;
  };
  const Case cases[] = {{32769, "0", "2", "A"},   {32772, "0", "4", "Y"},  {32776, "10", "14", ""},
                        {32778, "21", "24", ""},  {32781, "15", "15", ""}, {32784, "18", "18", ""},
                        {32785, "-1", "-1", ""},  {-1, "-1", "-1", ""},    {90, "-1", "-1", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Show(kts::scr_input_draw_controller_subimg(c.code, false)), c.standard) << c.code;
    EXPECT_EQ(Show(kts::scr_input_draw_controller_subimg(c.code, true)), c.ps4) << c.code;
    EXPECT_EQ(Show(kts::scr_input_draw_controller_string(c.code, false)), c.letter) << c.code;
    EXPECT_EQ(Show(kts::scr_input_draw_controller_string(c.code, true)), "") << c.code;
  }
}

TEST_F(Glyphs, KeysPicturesAndTexts) {
  struct Case {
    double code;
    const char* subimg;
    const char* text;
  };
  const Case cases[] = {{40, "1", ""},  {160, "8", ""},  {161, "8", ""},  {44, "19", ","}, {46, "9", "."},
                        {48, "0", "0"}, {58, "0", ":"},  {65, "0", "A"},  {92, "0", "\\"}, {93, "0", ""},
                        {96, "0", "0"}, {105, "0", "9"}, {192, "0", "`"}, {-1, "0", ""},  {43, "0", ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Show(kts::scr_input_draw_keyboard_subimg(c.code)), c.subimg) << c.code;
    EXPECT_EQ(Show(kts::scr_input_draw_keyboard_string(c.code)), c.text) << c.code;
  }
}

}  // namespace
