// Dialogue and item-description markup drawn on the GL device and read back cell by
// cell: the colour of every character cell of every line as a letter, and the text the
// routine returns.
#include <algorithm>
#include <random>

#include "DrawWorld.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"

using kts::Value;
namespace g = kts::global;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kRed = 255, kGreen = 0xFF00, kBlue = 0xFF0000;

class Markup : public kwtest::DrawWorld {
 protected:
  void SetUp() override {
    DrawWorld::SetUp();
    g::dialogHighlightColor[0] = kRed;
    g::dialogHighlightColor[1] = kGreen;
    g::dialogHighlightColor[2] = "16711680";  // blue, as the dialogue commands store it
    kts::draw_set_font(4);                     // cells of 10 x 10
  }
  // The cells drawn from (4, 4) with cells of `cell` pixels: one string per line,
  // W white, R red, G green, B blue, K black, '.' nothing; lines after the last drawn
  // one are left out.
  std::string Cells(const std::vector<uint32_t>& frame, double cell) {
    std::string out;
    for (int line = 0; line < 8; ++line) {
      std::string row;
      const int y = int(4 + line * cell + cell / 2);
      for (int k = 0; k < 12 && y < H; ++k) {
        const int x = int(4 + k * cell + cell / 2 - 1);
        if (x >= W) break;
        const uint32_t c = At(frame, x, y);
        row += c == Rgb(kWhite) ? 'W' : c == Rgb(kRed) ? 'R' : c == Rgb(kGreen) ? 'G' : c == Rgb(kBlue) ? 'B'
               : c == 0 ? 'K' : c == Rgb(kBack) ? '.' : '?';
      }
      while (!row.empty() && row.back() == '.') row.pop_back();
      out += row + "|";
    }
    while (out.size() >= 2 && out.compare(out.size() - 2, 2, "||") == 0) out.pop_back();
    return out;
  }
};

// Dialogue in language A: the dialog scale is 0.9 of the requested one, so 1 / 0.9 draws
// cells of 10.
TEST_F(Markup, DialogueMarkupAsColoursPerCell) {
  struct Case {
    const char* text;
    double count;
    const char* cells;
    const char* shown;
  } cases[] = {
      {"ab{cd}e", 1e6, "WWRRW|", "abcde"},
      {"{{{a}}}b{{c}}d", 1e6, "BWGW|", "abcd"},
      // The inner closing pair goes back to the base colour, not to the outer level.
      {"a{b{{c}}d}e", 1e6, "WRGWW|", "abcde"},
      {"ab#cd", 1e6, "WW|WW|", "abcd"},
      {"a##b", 1e6, "W||W|", "ab"},
      {"ab#", 1e6, "WW|", "ab"},
      // A colour continues past a line break.
      {"[$=255]ab#cd", 1e6, "RR|RR|", "abcd"},
      {"[$=rgb(0,255,0)]a[$=make_color_rgb(0,0,255)]b", 1e6, "GB|", "ab"},
      {"[$=hsv(0,255,255)]a[$=make_color_hsv(170,255,255)]b", 1e6, "RB|", "ab"},
      {"[$=merge_color(255,16711680,1)]a[$=merge_color(65280,255,0)]b", 1e6, "BG|", "ab"},
      {"[$=65280][$=255]a", 1e6, "R|", "a"},
      // The count runs over the raw text: markup takes steps and shows nothing.
      {"ab{cd}e", 3, "WW|", "ab"},
      {"ab{cd}e", 4, "WWR|", "abc"},
      {"ab{cd}e", 0, "|", ""},
      {"ab{{cd", 4, "WW|", "ab"},
      {"ab#cd", 3, "WW|", "ab"},
      // A count that stops inside a tag: the text before it is drawn, and the split ends.
      {"a[$=255]b", 5, "W|", "a"},
      // Fields that are not numbers read 0.
      {"[$=rgb(x,255,)]a", 1e6, "G|", "a"},
      {"[$=]a", 1e6, "K|", "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StartFrame();
    const Value shown = kts::scr_lang_draw_dialog(4, 4, c.text, kWhite, 1, 1 / 0.9, c.count);
    EXPECT_EQ(kwtest::Show(shown), c.shown);
    EXPECT_EQ(Cells(Read(), 10), c.cells);
  }
}

TEST_F(Markup, DialogueInAFullWidthLanguageUsesItsDialogScale) {
  g::config[15] = 1;
  StartFrame();
  kts::scr_lang_draw_dialog(4, 4, "a{b}#c", kWhite, 1, 1 / 0.6, 1e6);
  EXPECT_EQ(Cells(Read(), 10), "WR|W|");
}

// "[$=u(2,1)]" after red: a red line one pixel thick two pixels below the text's
// height at scale 1 under the text's width at scale 1; the text keeps the red.
TEST_F(Markup, AnUnderlineLiesBelowTheTextMeasuredAtScaleOne) {
  StartFrame();
  kts::scr_lang_draw_dialog(4, 4, "[$=255]x[$=u(2,1)]ab", kWhite, 1, 1 / 0.9, 1e6);
  const std::vector<uint32_t> frame = Read();
  // "x" takes 4..13, "ab" 14..33 on rows 4..13; the line lies at y 4 + 10 + 2 (the
  // line built-in rasterises it on the pixel row after that edge, one column right).
  int rows = 0, row = -1, minX = W, maxX = -1;
  for (int y = 14; y < H; ++y) {
    bool lit = false;
    for (int x = 0; x < W; ++x) {
      if (At(frame, x, y) != Rgb(kRed)) continue;
      lit = true, row = y, minX = std::min(minX, x), maxX = std::max(maxX, x);
    }
    rows += lit;
  }
  EXPECT_EQ(rows, 1);
  EXPECT_GE(row, 15);
  EXPECT_LE(row, 17);
  EXPECT_GE(minX, 14);
  EXPECT_LE(minX, 15);
  EXPECT_EQ(maxX - minX + 1, 20);
  EXPECT_EQ(Cells(frame, 10), "RRR|");
}

// After a line break the underline tag is repeated, so the new line is underlined too.
TEST_F(Markup, AnUnderlineContinuesOnTheNextLine) {
  StartFrame();
  kts::scr_lang_draw_dialog(4, 4, "[$=255][$=u(2,1)]ab#cd", kWhite, 1, 1 / 0.9, 1e6);
  const std::vector<uint32_t> frame = Read();
  // Text rows 4..13 and 14..23; lines near 16 and 26 (inside the second line's text for
  // the first, below it for the second): a row with red in the gap column of "a" is
  // only a line.
  std::string lit;
  for (int y = 14; y < 30; ++y) lit += At(frame, 13, y) == Rgb(kRed) ? 'L' : '.';
  EXPECT_EQ(std::count(lit.begin(), lit.end(), 'L'), 2) << lit;
  EXPECT_EQ(Cells(frame, 10), "RR|RR|");
}

TEST_F(Markup, TheDrawColourAndAlphaComeBack) {
  StartFrame();
  Draw_SetColour(0x123456);
  Draw_SetAlpha(0.25f);
  kts::isDrawOver = true;
  kts::scr_lang_draw_dialog(4, 4, "[$=255]a{b}", kWhite, 0.5, 1, 1e6);
  kts::scr_lang_draw_itemdesc(4, 4, "[$=255]a{b}", kWhite, 0.5, 1, 1e6);
  EXPECT_EQ(Draw_GetColour(), 0x123456u);
  EXPECT_NEAR(Draw_GetAlpha(), 0.25f, 1 / 255.0);
  EXPECT_EQ(Draw_GetFont(), 4) << "the caller's font";
}

// Item descriptions: one highlight level in the calling panel's colour, the scale used
// as it is.
TEST_F(Markup, ItemDescriptionHighlightsInThePanelsColour) {
  struct Case {
    bool drawOver;
    double colour;
    const char* text;
    const char* cells;
    const char* shown;
  } cases[] = {
      {false, 255, "a{bc}d", "WRRW|", "abcd"},
      {true, 255, "a{bc}d", "WWWW|", "abcd"},
      // Bits above the colour's three bytes are dropped.
      {false, 255 + 16777216.0 * 3, "a{b}", "WR|", "ab"},
      // Two openings are two highlights, not a second level.
      {false, 65280, "x{{a}b", "WGW|", "xab"},
      {false, 255, "ab#{c}d", "WW|RW|", "abcd"},
      {false, 255, "[$=16711680]a#b", "B|B|", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kts::isDrawOver = c.drawOver;
    kts::color = c.colour;
    StartFrame();
    const Value shown = kts::scr_lang_draw_itemdesc(4, 4, c.text, kWhite, 1, 1, 1e6);
    EXPECT_EQ(kwtest::Show(shown), c.shown);
    EXPECT_EQ(Cells(Read(), 10), c.cells);
  }
}

TEST_F(Markup, ItemDescriptionRevealsByCountAndScalesAsGiven) {
  kts::isDrawOver = false;
  kts::color = 255;
  StartFrame();
  EXPECT_EQ(kwtest::Show(kts::scr_lang_draw_itemdesc(4, 4, "ab{cd}e", kWhite, 1, 1, 3.9)), "ab");
  EXPECT_EQ(Cells(Read(), 10), "WW|");
  StartFrame();
  kts::scr_lang_draw_itemdesc(4, 4, "a{b}#c", kWhite, 1, 2, 1e6);
  EXPECT_EQ(Cells(Read(), 20), "WR|W|");
}

}  // namespace

namespace {

// Texts come from sheets: random mixes of markup pieces must end, raise nothing, and
// return no markup characters and nothing the text did not hold.
TEST_F(Markup, RandomMarkupEndsAndReturnsOnlyText) {
  const char* const pieces[] = {"[$=", "]", "{", "}", "{{", "}}}", "#", "a", " ", "rgb(", "hsv(", "u(",
                                "merge_color(", "make_color_rgb(", ",", ")", "1", "255", "x", "あ", "[", "-"};
  std::mt19937 random(59);
  kts::isDrawOver = false;
  kts::color = 255;
  StartFrame();
  for (int n = 0; n < 300; ++n) {
    std::string text;
    const int count = int(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    const double reveal = double(random() % 40);
    for (int which = 0; which < 2; ++which) {
      SCOPED_TRACE(text + (which ? " (item)" : " (dialogue)"));
      std::string shown;
      const std::string raised = kwtest::Raised([&] {
        const Value v = which ? kts::scr_lang_draw_itemdesc(4, 4, text.c_str(), kWhite, 1, 1, reveal)
                              : kts::scr_lang_draw_dialog(4, 4, text.c_str(), kWhite, 1, 1, reveal);
        shown = kwtest::Show(v);
      });
      ASSERT_EQ(raised, "");
      EXPECT_EQ(shown.find_first_of("{}#"), std::string::npos) << shown;
      EXPECT_LE(shown.size(), text.size());
    }
  }
}

}  // namespace
