// Text: line breaking at newlines and when wrapping, the "unable to fit" message,
// measuring, and where aligned lines are drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/Draw.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/RecordingGpu.h"
#include "Files/Graphics/GraphicsWindow.h"
#include "fixtures/RunnerTest.h"

namespace {

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

class TextTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    display = std::make_unique<kwtest::RecordingDisplay>();
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
  }
  void TearDown() override {
    Console_SetLogCallback(nullptr);
    Sprite_FreeAll();
    display.reset();
  }
  // A monospaced sprite font of the letters a-z: every glyph (and the space) advances
  // 5 pixels, lines are 20 high.
  int LetterFont() {
    const int frames = 26;
    std::vector<uint8_t> texels(5 * 20 * 4, 255);
    const int texture = GR_Texture_Create_From_Data(5, 20, texels.data(), int(texels.size()), 6);
    CSprite* s = new CSprite();
    s->m_width = 5, s->m_height = 20;
    s->m_numFrames = frames;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * size_t(frames));
    for (int f = 0; f < frames; ++f) {
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->w = t->cropWidth = t->fullWidth = 5;
      t->h = t->cropHeight = t->fullHeight = 20;
      t->tp = int16_t(texture);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = frames;
    const int font = Font_AddSpriteExt(Sprite_Add(s, "spr_letters"), "abcdefghijklmnopqrstuvwxyz", false, 0);
    Font_SetCurrent(font);
    return font;
  }
  // A font with its glyphs on a page entry: a, b and c, each 4 x 8 on a 64 x 16 page at
  // (1 + 6i, 1), advancing 5; lines 10 high. It takes the place of a sprite font in the
  // table and becomes the current font.
  int PageFont() {
    const int font = LetterFont();
    std::vector<uint8_t> texels(64 * 16 * 4, 255);
    const int texture = GR_Texture_Create_From_Data(64, 16, texels.data(), int(texels.size()), 6);
    CFontKW* f = new CFontKW();
    f->m_pTPE = new TPE{0, 0, 64, 16, 0, 0, 64, 16, 64, 16, int16_t(texture)};
    f->m_ownsTPE = true;
    const int n = 3;
    f->m_ownedGlyphs = reinterpret_cast<FontGlyph*>(new uint8_t[n * sizeof(FontGlyph)]);
    f->m_glyphs = new const FontGlyph*[n];
    for (int i = 0; i < n; ++i) {
      f->m_ownedGlyphs[i] = FontGlyph{uint16_t('a' + i), int16_t(1 + 6 * i), 1, 4, 8, 5, 0, 0};
      f->m_glyphs[i] = &f->m_ownedGlyphs[i];
    }
    f->m_glyphCount = n;
    f->m_lineHeight = 10;
    delete g_Fonts.fonts[font];
    g_Fonts.fonts[font] = f;
    return font;
  }
  // The drawn quads: each one's corners top-left, top-right, bottom-right, bottom-left.
  struct Quad {
    kwtest::DrawnVertex tl, tr, br, bl;
  };
  std::vector<Quad> TakeQuads() {
    std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
    std::vector<Quad> quads;
    for (size_t i = 0; i + 6 <= v.size(); i += 6) quads.push_back({v[i], v[i + 1], v[i + 2], v[i + 4]});
    return quads;
  }
  std::vector<std::string> Lines(const char* text, int width) {
    TextLines lines;
    Text_BuildLinesWrapped(Font_ResolveCurrent(), text, width, &lines);
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.Count(); ++i) {
      std::string s;
      for (const uint32_t* p = lines.Line(i); *p; ++p) s += char(*p);
      out.push_back(s);
    }
    return out;
  }
  std::unique_ptr<kwtest::RecordingDisplay> display;
};

TEST_F(TextTest, NewlinesEndLines) {
  LetterFont();
  using V = std::vector<std::string>;
  struct Case {
    const char* text;
    V lines;
  } cases[] = {
      {"a\r\nb", V{"a", "b"}}, {"a\n\rb", V{"a", "b"}}, {"a\n\nb", V{"a", "", "b"}},
      {"a\n", V{"a"}},         {"", V{}},               {"a\rb\rc", V{"a", "b", "c"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Lines(c.text, -1), c.lines) << c.text;
    EXPECT_EQ(Lines(c.text, 10000000), c.lines) << c.text;
    EXPECT_EQ(Lines(c.text, 100), c.lines) << c.text;
  }
}

TEST_F(TextTest, WrappingAtSpacesAndWideWords) {
  LetterFont();
  using V = std::vector<std::string>;
  // "hello" is 25 wide, "hello w" 35.
  EXPECT_EQ(Lines("hello world", 30), (V{"hello", "world"}));
  EXPECT_EQ(Lines("hello world", 25), (V{"hello", "world"}));
  // A word wider than the width overflows on a line of its own.
  EXPECT_EQ(Lines("a abcdefgh b", 20), (V{"a", "abcdefgh", "b"}));
  // Leading spaces stay in the line but do not count against the width.
  EXPECT_EQ(Lines("  ab cd", 10), (V{"  ab", "cd"}));
  EXPECT_TRUE(Log().empty());

  // Not even the first character fits: the lines so far, then nothing.
  EXPECT_EQ(Lines("ab", 3), V{});
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], "string \"ab\" with width 3 - unable to fit\ncallstack - \n");
  EXPECT_EQ(Lines("a\nab", 3), V{});  // "a" is 5 wide too
}

TEST_F(TextTest, Measuring) {
  LetterFont();
  EXPECT_EQ(Text_Width("ab\nabcd", -1), 20);
  EXPECT_EQ(Text_Width("", -1), 0);
  EXPECT_EQ(Text_Height("", -1, -1), 0);
  EXPECT_EQ(Text_Height("a", -1, -1), 20);
  EXPECT_EQ(Text_Height("a\nb\nc", -1, -1), 60);
  EXPECT_EQ(Text_Height("a\nb\nc", 30, -1), 80);
  EXPECT_EQ(Text_Height("hello world", 0, 30), 20);
}

TEST_F(TextTest, AlignedLinesAreDrawnWhereTheAlignmentPutsThem) {
  LetterFont();
  auto topLeft = [&] {
    std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
    float x = 1e9f, y = 1e9f;
    for (const kwtest::DrawnVertex& d : v) x = std::min(x, d.x), y = std::min(y, d.y);
    return std::pair<float, float>(x, y);
  };
  kwtest::TakeDrawnVertices(display->gpu);
  Text_SetVAlign(1);
  GR_Draw_Text(100, 100, "a\nb\nc", 30, -1);
  EXPECT_FLOAT_EQ(topLeft().second, 60);  // 10 + 30
  Text_SetVAlign(2);
  GR_Draw_Text(100, 100, "a\nb\nc", 30, -1);
  EXPECT_FLOAT_EQ(topLeft().second, 20);
  Text_SetVAlign(7);
  EXPECT_EQ(Text_GetVAlign(), 0);
  Text_SetHAlign(2);
  GR_Draw_Text(100, 100, "abc", -1, -1);
  EXPECT_EQ(topLeft(), (std::pair<float, float>(85, 100)));
  Text_SetHAlign(1);
  GR_Draw_Text(100, 100, "abc", -1, -1);
  EXPECT_EQ(topLeft(), (std::pair<float, float>(93, 100)));  // 15 div 2 = 7
}

TEST_F(TextTest, FontAndTextBuiltins) {
  Function_FreeTable();
  Graphics_RegisterFunctions();
  RValue result;
  RValue_InitUndefined(&result);
  auto call = [&](const char* name, std::vector<RValue> args) {
    int index = -1;
    EXPECT_TRUE(Function_ResolveName(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (RValue& v : args) pointers.push_back(&v);
    RValue_Clear(&result);
    if (index >= 0) Builtin_CallByIndex(nullptr, nullptr, &result, int(args.size()), index, pointers.data());
    return result.val;
  };
  auto real = [](double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
  };
  std::vector<RValue> texts;  // owned here; the calls get shallow copies
  texts.reserve(16);
  auto text = [&](const char* t) {
    texts.emplace_back();
    RValue_InitString(&texts.back(), t);
    return texts.back();
  };
  const int font = LetterFont();
  call("draw_set_font", {real(font + 7)});
  EXPECT_EQ(call("draw_get_font", {}), -1);
  call("draw_set_font", {real(font)});
  EXPECT_EQ(call("draw_get_font", {}), font);
  EXPECT_EQ(call("string_height", {text("")}), 0);
  EXPECT_EQ(call("string_width", {text("ab\nabc")}), 15);
  EXPECT_EQ(call("string_height_ext", {text("hello world"), real(24.5), real(29.6)}), 45);
  for (double sep : {-1.0, 0.0, 100.0}) {
    EXPECT_EQ(call("string_width_ext", {text("hello world"), real(sep), real(30)}), 25);
  }
  call("draw_set_halign", {real(5)});
  call("draw_set_valign", {real(2)});
  EXPECT_EQ(call("draw_get_halign", {}), 0);
  EXPECT_EQ(call("draw_get_valign", {}), 2);
  kwtest::TakeDrawnVertices(display->gpu);
  call("draw_text_ext", {real(10), real(100), text("ab cd"), real(30), real(12)});
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 4u * 6u);
  float top = 1e9f;
  for (const kwtest::DrawnVertex& d : v) top = std::min(top, d.y);
  EXPECT_FLOAT_EQ(top, 50);  // two lines: 20 + 30 above the baseline
  RValue_DestroyNoThrow(&result);
  for (RValue& t : texts) RValue_DestroyNoThrow(&t);
}

TEST_F(TextTest, TheColourFormStacksAndCentresDifferently) {
  LetterFont();  // lines 20 high
  auto tops = [&] {
    std::vector<float> ys;
    for (const Quad& q : TakeQuads()) ys.push_back(q.tl.y);
    return ys;
  };
  kwtest::TakeDrawnVertices(display->gpu);
  Text_SetVAlign(1);
  GR_Draw_Text_Colour(100, 100, "a\nb\nc", 30, -1, 0, 0, 0, 0, 1);
  EXPECT_EQ(tops(), (std::vector<float>{55, 85, 115}));  // up (30 x 3) div 2 = 45
  Text_SetVAlign(2);
  GR_Draw_Text_Colour(100, 100, "a\nb", -1, -1, 0, 0, 0, 0, 1);
  EXPECT_EQ(tops(), (std::vector<float>{60, 80}));
  // A separation of 0 stacks the lines, where the plain form takes the line height.
  Text_SetVAlign(0);
  GR_Draw_Text_Colour(100, 100, "a\nb", 0, -1, 0, 0, 0, 0, 1);
  EXPECT_EQ(tops(), (std::vector<float>{100, 100}));
  GR_Draw_Text(100, 100, "a\nb", 0, -1);
  EXPECT_EQ(tops(), (std::vector<float>{100, 120}));
}

TEST_F(TextTest, CornerColoursBlendAlongTheLine) {
  PageFont();
  const uint32_t red = 0x0000FF, blue = 0xFF0000, green = 0x00FF00, white = 0xFFFFFF;
  kwtest::TakeDrawnVertices(display->gpu);
  // Top edge red to blue, bottom edge white to green; the line is 15 wide.
  GR_Draw_Text_Colour(10, 20, "abc", -1, -1, red, blue, green, white, 0.5f);
  const std::vector<Quad> q = TakeQuads();
  ASSERT_EQ(q.size(), 3u);
  auto word = [](uint32_t bgr, uint32_t a) { return (a << 24) | bgr; };
  const uint32_t a = 128;  // 0.5 x 255 rounded
  EXPECT_EQ(q[0].tl.colour, word(red, a));
  EXPECT_EQ(q[0].bl.colour, word(white, a));
  EXPECT_EQ(q[2].tr.colour, word(blue, a));
  EXPECT_EQ(q[2].br.colour, word(green, a));
  // One third along: red 255 x 2/3 = 170, blue 255 / 3 = 85; white to green likewise.
  EXPECT_EQ(q[0].tr.colour, word(0x5500AA, a));
  EXPECT_EQ(q[1].tl.colour, word(0x5500AA, a));
  EXPECT_EQ(q[1].br.colour, word(0x55FF55, a));
  // The glyph's page rectangle with its border, placed one texel up and left of the pen;
  // the border outside the page entry is cut off as general drawing cuts it.
  EXPECT_FLOAT_EQ(q[1].tl.x, 15 - 1);
  EXPECT_FLOAT_EQ(q[1].tl.y, 20 - 1);
  EXPECT_FLOAT_EQ(q[1].br.x, 15 - 1 + 6);
  EXPECT_FLOAT_EQ(q[1].br.y, 20 - 1 + 10);
}

TEST_F(TextTest, TransformedRunsScaleAndTurn) {
  PageFont();
  kwtest::TakeDrawnVertices(display->gpu);
  // Scaled by 2, not turned: the border and the advance scale too.
  GR_Draw_Text_Transformed(10, 20, "ab", -1, -1, 2, 2, 0);
  std::vector<Quad> q = TakeQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].tl.x, 10 - 2);
  EXPECT_FLOAT_EQ(q[0].tl.y, 20 - 2);
  EXPECT_FLOAT_EQ(q[0].br.x, 10 - 2 + 12);
  EXPECT_FLOAT_EQ(q[0].br.y, 20 - 2 + 20);
  EXPECT_FLOAT_EQ(q[1].tl.x, 10 + 10 - 2);
  // Turned by 90 degrees: the pen goes up the screen, a glyph's downward axis points
  // right.
  GR_Draw_Text_Transformed(100, 100, "ab", -1, -1, 2, 2, 90);
  q = TakeQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_NEAR(q[0].tl.x, 100 - 2, 1e-4);
  EXPECT_NEAR(q[0].tl.y, 100 + 2, 1e-4);
  EXPECT_NEAR(q[1].tl.y, 100 + 2 - 10, 1e-4);
  EXPECT_NEAR(q[0].bl.x, 100 - 2 + 20, 1e-4);  // the glyph's height, scaled, along x
  // Right alignment moves the line back along its own direction; bottom alignment
  // moves it up by the lines' advance.
  Text_SetHAlign(2);
  Text_SetVAlign(2);
  GR_Draw_Text_Transformed(100, 100, "ab", -1, -1, 1, 1, 0);
  q = TakeQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[0].tl.x, 100 - 10 - 1);
  EXPECT_FLOAT_EQ(q[0].tl.y, 100 - 10 - 1);
}

TEST_F(TextTest, CornerIdsMarkTheGlyphCorners) {
  PageFont();
  kwtest::TakeDrawnVertices(display->gpu);
  GR_SetCornerIds(true);
  Draw_SetColour(0x123456);
  GR_Draw_Text(0, 0, "a", -1, -1);
  GR_SetCornerIds(false);
  const std::vector<Quad> q = TakeQuads();
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0].tl.colour & 0x10001u, 0u);
  EXPECT_EQ(q[0].tr.colour & 0x10001u, 1u);
  EXPECT_EQ(q[0].br.colour & 0x10001u, 0x10000u);
  EXPECT_EQ(q[0].bl.colour & 0x10001u, 0x10001u);
  EXPECT_EQ(q[0].tl.colour & 0xFEFFFEu, 0x123456u & 0xFEFFFEu);
}

TEST_F(TextTest, LayerTextLayout) {
  PageFont();  // advance 5, lines 10 high, the space missing (advance 0)
  CFontKW* font = Font_ResolveCurrent();
  TextLines lines;
  float widest = 0, height = 0;
  auto texts = [&] {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines.Count(); ++i) {
      std::string s;
      for (const uint32_t* p = lines.Line(i); *p; ++p) s += char(*p);
      out.push_back(s);
    }
    return out;
  };
  using V = std::vector<std::string>;
  // Without wrapping: one line a paragraph, newline runs one break, a leading newline
  // an empty first paragraph.
  Text_BuildLines(font, "\nab\r\n\nc", &lines, 0, 0, 2, false, 1, 2, 3, &widest, &height);
  EXPECT_EQ(texts(), (V{"", "ab", "c"}));
  EXPECT_FLOAT_EQ(widest, 11);  // 5 + 1 + 5
  EXPECT_FLOAT_EQ(height, 3 * 10 + 2 * 2);
  EXPECT_FLOAT_EQ(lines.layout[2].y, 24);
  EXPECT_FLOAT_EQ(lines.layout[2].x, 11 - 5);  // right-aligned against the widest
  EXPECT_TRUE(lines.layout[2].paragraphEnd);
  EXPECT_FALSE(lines.layout[1].paragraphEnd);

  // Wrapping at 16: words of 10 ("ab") and 5 ("c"); the space adds 0; runs of spaces
  // close up; a word wider than the frame gets a line of its own; justified lines
  // spread their words, a paragraph's last line does not.
  Text_BuildLines(font, "  ab   c ab abcabc\nc", &lines, 16, 100, 3 | (2 << 8), true, 0, 0, 4, &widest, &height);
  EXPECT_EQ(texts(), (V{"ab c", "ab", "abcabc", "c"}));
  EXPECT_FLOAT_EQ(lines.layout[0].width, 15);
  EXPECT_EQ(lines.layout[0].words, 2);
  EXPECT_FLOAT_EQ(lines.layout[0].wordSpacing, 1);
  EXPECT_FLOAT_EQ(lines.layout[1].wordSpacing, 0);  // one word
  EXPECT_TRUE(lines.layout[2].paragraphEnd);
  EXPECT_FLOAT_EQ(height, 4 * 10 + 4);
  // Bottom alignment moves every line down by the frame's spare height.
  EXPECT_FLOAT_EQ(lines.layout[0].y, 100 - 44);
  EXPECT_FLOAT_EQ(lines.layout[3].y, 100 - 44 + 30 + 4);

  kwtest::TakeDrawnVertices(display->gpu);
  Text_BuildLines(font, "ab", &lines, 0, 0, 0, false, 0, 0, 0, &widest, &height);
  GR_Draw_TextLines(50, 60, lines, 2);
  const std::vector<Quad> q = TakeQuads();
  ASSERT_EQ(q.size(), 2u);
  EXPECT_FLOAT_EQ(q[1].tl.x - q[0].tl.x, 5 + 2);  // the character spacing
  EXPECT_FLOAT_EQ(q[0].tl.y, 60 + 10 - 1);         // lowered by the line height
}

TEST_F(TextTest, DefaultsComeBackAtRoomStart) {
  const int font = LetterFont();
  Text_SetHAlign(2);
  Text_SetVAlign(1);
  Draw_SetColour(0x123456);
  Draw_SetAlpha(0.5f);
  Draw_ResetDefaults();
  EXPECT_EQ(Draw_GetFont(), -1);
  EXPECT_EQ(Text_GetHAlign(), 0);
  EXPECT_EQ(Text_GetVAlign(), 0);
  EXPECT_EQ(Draw_GetColour(), 0u);
  EXPECT_FLOAT_EQ(Draw_GetAlpha(), 1);
  // No font set: the built-in font measures, made on first need.
  const int builtIn = Text_Width("abc", -1);
  ASSERT_NE(g_Fonts.builtIn, nullptr);
  EXPECT_EQ(g_Text.inUse, g_Fonts.builtIn);
  EXPECT_GT(builtIn, 0);
  Font_SetCurrent(font);
  EXPECT_EQ(Text_Width("abc", -1), 15);
  // The game start lets the built-in font go, with the defaults.
  Font_SetCurrent(font);
  Draw_ResetTextState();
  EXPECT_EQ(g_Fonts.builtIn, nullptr);
  EXPECT_EQ(Draw_GetFont(), -1);
  EXPECT_EQ(Text_Width("abc", -1), builtIn);
  Draw_ResetTextState();
}

}  // namespace
