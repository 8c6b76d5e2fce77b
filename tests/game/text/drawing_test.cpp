// Text in the plain and fancy styles, drawn on the GL device and read back: the font
// (told by its cell size), scale, alignment and vertical offset each member chooses by
// language, the outline's ten copies and its alpha, and what the members leave set.
#include <cmath>

#include "DrawWorld.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"

using kts::Value;
namespace g = kts::global;

namespace {

constexpr uint32_t kRed = 255, kWhite = 0xFFFFFF;

using Member = Value (*)(const Value&, const Value&, const Value&, const Value&, const Value&, const Value&,
                         const Value&, const Value&, const Value&);

class Drawing : public kwtest::DrawWorld {};

// "ab" at (50, 40) in red: the box of its ink. A cell of w x h at scale s draws
// (2w - 1)s x hs; centring moves it left by ws, a middle alignment up by hs / 2.
TEST_F(Drawing, EachMemberChoosesFontScaleAndOffsetByLanguage) {
  struct Case {
    const char* name;
    Member member;
    int lang;
    int align;
    double scale;
    const char* box;
    int font;
  } cases[] = {
      // Plain: font 3 (6 x 8) and the language's offset, for the middle row only.
      {"plain A top", kts::scr_lang_draw_string, 0, 7, 1, "50,40 11x8", 3},
      {"plain A centre", kts::scr_lang_draw_string, 0, 5, 1, "44,38 11x8", 3},
      {"plain A bottom", kts::scr_lang_draw_string, 0, 1, 1, "50,32 11x8", 3},
      // B's font (10 x 10) at 0.8 of the scale, offset 3 of the drawn scale.
      {"plain B", kts::scr_lang_draw_string, 1, 7, 1.25, "50,40 19x10", 5},
      {"plain B middle", kts::scr_lang_draw_string, 1, 4, 2.5, "50,36 38x20", 5},
      // Fancy: font 2 (8 x 10), offset 5; in B 0.9 of the scale and B's font.
      {"fancy A middle", kts::scr_lang_draw_string_fancy, 0, 4, 1, "50,40 15x10", 2},
      {"fancy B", kts::scr_lang_draw_string_fancy, 1, 7, 1 / 0.9, "50,40 19x10", 5},
      // English: fonts 3 and 2 at the requested scale, never an offset.
      {"english in B", kts::scr_lang_draw_string_english, 1, 5, 1, "44,36 11x8", 3},
      {"english fancy in B", kts::scr_lang_draw_string_english_fancy, 1, 6, 2, "18,30 30x20", 2},
      // English or Japanese: B (the Japanese slot) takes font 3 with English scale and
      // offset; C keeps its own font, scale and offset.
      {"enjp in B", kts::scr_lang_draw_string_enjp, 1, 4, 1, "50,38 11x8", 3},
      {"enjp in C", kts::scr_lang_draw_string_enjp, 2, 4, 1.25, "50,39 19x10", 5},
      {"enjp fancy in B", kts::scr_lang_draw_string_enjp_fancy, 1, 4, 1, "50,40 15x10", 2},
      {"enjp fancy in C", kts::scr_lang_draw_string_enjp_fancy, 2, 7, 1 / 0.9, "50,40 19x10", 5},
      // Item: font 0 (4 x 6) at the requested scale in A and in B; C's own font at 0.4
      // of it, with C's offset.
      {"item in A", kts::scr_lang_draw_string_item, 0, 7, 2, "50,40 14x12", 0},
      {"item in B", kts::scr_lang_draw_string_item, 1, 4, 2, "50,38 14x12", 0},
      {"item in C", kts::scr_lang_draw_string_item, 2, 4, 2.5, "50,39 19x10", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g::config[15] = c.lang;
    StartFrame();
    Draw_SetColour(0x123456);
    Draw_SetAlpha(0.75f);
    c.member(50, 40, "ab", c.scale, c.scale, 0, kRed, 1, c.align);
    const std::vector<uint32_t> frame = Read();
    EXPECT_EQ(InkBox(frame, kRed), c.box);
    EXPECT_EQ(Draw_GetFont(), c.font) << "the member's font stays set";
    EXPECT_EQ(Draw_GetColour(), 0x123456u);
    EXPECT_NEAR(Draw_GetAlpha(), 0.75f, 1 / 255.0);
  }
}

TEST_F(Drawing, AnAlignmentOutsideTheKeypadKeepsTheOneInForceAndTakesNoOffset) {
  StartFrame();
  Text_SetHAlign(2);
  Text_SetVAlign(0);
  kts::scr_lang_draw_string(50, 40, "ab", 1, 1, 0, kRed, 1, 0);
  EXPECT_EQ(InkBox(Read(), kRed), "38,40 11x8");
  EXPECT_EQ(Text_GetHAlign(), 2);
}

// Border 30 puts each copy of "a" apart: ten black blocks around the text's centre at
// 0, 36, ... 324 degrees, none between them, in screen axes also for turned text.
TEST_F(Drawing, TheOutlineIsTenBlackCopiesOnACircleInScreenAxes) {
  for (double angle : {0.0, 90.0, 33.0}) {
    SCOPED_TRACE(angle);
    StartFrame();
    kts::scr_lang_draw_string_border(80, 60, "a", 1, 1, angle, kWhite, 1, 7, 30);
    const std::vector<uint32_t> frame = Read();
    // The centre of the white text.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x)
        if (At(frame, x, y) == kWhite) sx += x, sy += y, ++n;
    ASSERT_GE(n, 30);
    const double cx = sx / n, cy = sy / n;
    for (int k = 0; k < 10; ++k) {
      const double on = k * M_PI / 5, off = on + M_PI / 10;
      EXPECT_EQ(At(frame, int(std::lround(cx + 30 * std::cos(on))), int(std::lround(cy + 30 * std::sin(on)))), 0u)
          << "copy " << k;
      EXPECT_EQ(At(frame, int(std::lround(cx + 30 * std::cos(off))), int(std::lround(cy + 30 * std::sin(off)))),
                kwtest::DrawWorld::Rgb(kBack))
          << "between copies " << k;
    }
  }
}

// Pixel (x + 8, mid-height) is covered by the copy at 0 degrees alone when the border
// is 4 (the glyph's ink is 5 wide); its grey shows the copy's alpha.
TEST_F(Drawing, OutlineAlphaRisesFromHalfTheTextsAlpha) {
  struct Case {
    double alpha;
    uint32_t outside;  // the pixel right of the glyph
  } cases[] = {{1, 0x000000}, {0.75, 0x404040}, {0.5, 0x808080}, {0.25, 0x808080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alpha);
    StartFrame();
    kts::scr_lang_draw_string_border(40, 40, "a", 1, 1, 0, kWhite, c.alpha, 7, 4);
    const std::vector<uint32_t> frame = Read();
    EXPECT_NEAR(double(At(frame, 48, 44) & 0xFF), double(c.outside & 0xFF), 1);
    // Over invisible copies the text blends with the grey alone; over opaque ones it
    // covers them.
    if (c.alpha <= 0.5 || c.alpha == 1) {
      EXPECT_NEAR(double(At(frame, 42, 44) & 0xFF), 0x80 + (0xFF - 0x80) * c.alpha, 1.5) << "the text on top";
    }
  }
}

TEST_F(Drawing, ABorderOfZeroOrLessDrawsTheTextOnly) {
  for (double border : {0.0, -3.0}) {
    StartFrame();
    kts::scr_lang_draw_string_border(40, 40, "ab", 1, 1, 0, kWhite, 1, 7, border);
    kts::scr_lang_draw_string_english_border(40, 60, "ab", 1, 1, 0, kWhite, 1, 7, border);
    EXPECT_EQ(InkBox(Read(), 0), "none");
  }
}

// The English outline member uses font 3 and language 0's scale and offset whatever the
// language.
TEST_F(Drawing, TheEnglishOutlineUsesEnglishParametersInEveryLanguage) {
  g::config[15] = 1;
  StartFrame();
  kts::scr_lang_draw_string_english_border(50, 40, "ab", 1, 1, 0, kRed, 1, 4, 2);
  const std::vector<uint32_t> frame = Read();
  EXPECT_EQ(InkBox(frame, kRed), "50,38 11x8");
  EXPECT_EQ(InkBox(frame, 0), "48,36 15x12");
}

}  // namespace
