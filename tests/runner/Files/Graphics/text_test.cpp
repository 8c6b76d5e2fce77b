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

}  // namespace
