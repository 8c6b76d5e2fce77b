// The font table: the FONT chunk in both layouts and damaged, glyph and kerning lookup
// with the missing-character fallback, sprite fonts, adding, replacing and deleting,
// and measuring.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/Raised.h"

namespace {

gamedata::FontGlyph Glyph(uint16_t ch, int16_t w, int16_t h, int16_t shift,
                          std::vector<std::pair<int16_t, int16_t>> kerning = {}) {
  gamedata::FontGlyph g;
  g.ch = ch, g.x = int16_t(ch), g.y = 2, g.w = w, g.h = h, g.shift = shift, g.offset = 1;
  g.kerning = std::move(kerning);
  return g;
}

gamedata::Font SampleFont() {
  gamedata::Font f;
  f.name = "fnt_main";
  f.face = "DejaVu Sans";
  f.size = -14.5f;
  f.bold = true;
  f.packed = 32 | (3u << 16) | (4u << 24);  // charset 3, anti-alias level 3
  f.last = 0x25AF;
  f.page = 0;
  f.xscale = 1.3f;
  f.ascenderOffset = 2;
  f.ascender = 11;
  f.spread = 6;
  f.glyphs = {Glyph('A', 8, 12, 2), Glyph('V', 8, 14, 9, {{'A', -2}, {'T', -1}}), Glyph(0x25AF, 6, 10, 7)};
  return f;
}

class FontTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal();
  std::vector<uint8_t> file;
  void SetUp() override {
    GameFileFixture::SetUp();
    gamedata::PageItem p;
    const int16_t fields[11] = {0, 0, 64, 32, 0, 0, 64, 32, 64, 32, 0};
    std::memcpy(p.fields, fields, sizeof fields);
    g.pages.push_back(p);
  }
  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
};

TEST_F(FontTest, ChunkFontsOfBothLayoutsWithGlyphsKerningAndFallback) {
  gamedata::Font empty;
  empty.present = false;
  g.fonts = {SampleFont(), empty};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  ASSERT_TRUE(Font_Exists(0));
  EXPECT_FALSE(Font_Exists(1));
  EXPECT_FALSE(Font_Exists(2));
  EXPECT_STREQ(Font_GetName(0), "fnt_main");
  EXPECT_STREQ(Font_GetName(1), "<undefined>");
  EXPECT_EQ(Font_FindByName("fnt_main"), 0);
  EXPECT_EQ(Font_FindByName("DejaVu Sans"), -1);
  CFontKW* f = Font_Get(0);
  EXPECT_STREQ(f->m_name, "DejaVu Sans");
  EXPECT_FLOAT_EQ(f->GetSize(), 14.5f);
  EXPECT_TRUE(f->GetBold());
  EXPECT_FALSE(f->GetItalic());
  EXPECT_EQ(f->m_charset, 3);
  EXPECT_EQ(f->m_antiAlias, 3);
  EXPECT_EQ(f->m_ascender, 11);
  EXPECT_TRUE(f->IsSDF());
  EXPECT_FALSE(f->IsRunTime());
  EXPECT_EQ(f->m_lineHeight, 14);  // 0 stored: the tallest glyph
  EXPECT_EQ(f->m_pageWidth, 64);
  EXPECT_EQ(f->GetTexture(), reinterpret_cast<intptr_t>(f->m_pTPE));

  const FontGlyph* v = f->FindGlyph('V');
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->shift, 9);
  ASSERT_NE(CFontKW::FindKerning('A', v), nullptr);
  EXPECT_EQ(CFontKW::FindKerning('A', v)[1], -2);
  EXPECT_EQ(CFontKW::FindKerning('B', v), nullptr);
  // Missing characters, and those beyond 16 bits even when their low bits match a
  // glyph, stand in as U+25AF.
  EXPECT_EQ(f->FindGlyph('z')->ch, 0x25AF);
  EXPECT_EQ(f->FindGlyph(0x10000 + 'A')->ch, 0x25AF);
  EXPECT_EQ(f->GlyphAdvance('q'), 7);
}

TEST_F(FontTest, OlderEntryLayout) {
  // An integer size, no ascender, spread or line-height words.
  g.header.version = 16;
  gamedata::Font old = SampleFont();
  old.size = 9;
  old.glyphs.pop_back();  // no missing-character glyph: missing draws nothing
  g.fonts = {old};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  CFontKW* f = Font_Get(0);
  EXPECT_FLOAT_EQ(f->GetSize(), 9);
  EXPECT_EQ(f->m_ascender, 0);
  EXPECT_FALSE(f->IsSDF());
  EXPECT_EQ(f->m_lineHeight, 14);
  EXPECT_EQ(f->FindGlyph('V')->shift, 9);
  EXPECT_EQ(f->FindGlyph('z'), nullptr);
  EXPECT_EQ(f->GlyphAdvance('z'), 0);
}

TEST_F(FontTest, DamagedEntriesEndTheLoad) {
  struct Case {
    const char* name;
    bool glyphCount;
    uint32_t value;
  } cases[] = {
      {"more glyphs than offsets", true, 1000000},
      {"more kerning pairs than the file holds", false, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gamedata::Font f = SampleFont();
    if (c.glyphCount) f.glyphCount = c.value;
    else f.glyphs.back().kerningCount = uint16_t(c.value);
    g.fonts = {f};
    file = gamedata::Write(g);
    ASSERT_TRUE(PrePass(file));
    EXPECT_FALSE(MainPass());
    EXPECT_NE(std::string(g_GameFile.errorText).find("Damaged game data file"), std::string::npos)
        << g_GameFile.errorText;
    g_GameFile.exitCode = 0;
  }
}

class SpriteFontTest : public kwtest::RunnerTest {
 protected:
  // A sprite of n frames, w x h, each frame trimmed to its ink [frame, frame + 2 + frame).
  int MakeSprite(int n, int w, int h) {
    CSprite* s = new CSprite();
    s->m_numFrames = n;
    s->m_width = w, s->m_height = h;
    s->m_ppTPE = static_cast<TPE**>(MemAllocZero_CodeMain(sizeof(TPE*) * size_t(n)));
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 0;
    for (int i = 0; i < n; ++i) {
      tpes_.push_back(TPE{});
      TPE& t = tpes_.back();
      t.xOffset = int16_t(i);
      t.cropWidth = int16_t(2 + i);
      s->m_ppTPE[i] = &t;
    }
    return Sprite_Add(s, ("spr_font" + std::to_string(Sprite_Count())).c_str());
  }
  void SetUp() override {
    kwtest::RunnerTest::SetUp();
    tpes_.reserve(64);
  }
  std::vector<TPE> tpes_;
};

TEST_F(SpriteFontTest, GlyphsSpaceAndAdvances) {
  const int spr = MakeSprite(5, 10, 12);
  const int font = Font_AddSpriteExt(spr, "CAB", true, 1);
  ASSERT_EQ(font, 0);
  CFontKW* f = Font_Get(font);
  EXPECT_STREQ(f->m_name, Sprite_GetName(spr));
  EXPECT_STREQ(Font_GetName(font), "__newfont0");
  ASSERT_EQ(f->m_glyphCount, 4);
  // Sorted: space, A (frame 1), B (frame 2), C (frame 0); proportional advances are
  // the ink width plus the separation.
  EXPECT_EQ(f->m_glyphs[0]->ch, 32);
  EXPECT_EQ(f->FindGlyph('C')->w, 0);
  EXPECT_EQ(f->GlyphAdvance('C'), 3);
  EXPECT_EQ(f->GlyphAdvance('A'), 4);
  EXPECT_EQ(f->GlyphAdvance('B'), 5);
  EXPECT_EQ(f->FindGlyph('B')->offset, -2);
  EXPECT_EQ(f->GlyphAdvance(' '), 5);  // the widest of the others
  EXPECT_EQ(f->m_lineHeight, 12);
  EXPECT_EQ(f->m_first, 32);
  EXPECT_EQ(f->m_last, 36);

  // Monospaced, one character a frame from '0': every advance is the sprite width.
  const int mono = Font_AddSprite(spr, '0', false, 2);
  ASSERT_EQ(mono, 1);
  EXPECT_EQ(Font_Get(mono)->m_glyphCount, 6);
  EXPECT_EQ(Font_Get(mono)->GlyphAdvance('4'), 12);
  EXPECT_EQ(Font_Get(mono)->GlyphAdvance(' '), 12);
  EXPECT_EQ(Font_Get(mono)->FindGlyph('5'), nullptr);

  // A string holding a space appends none; characters beyond the frames are dropped.
  const int spaced = Font_AddSpriteExt(spr, "a b", false, 0);
  EXPECT_EQ(Font_Get(spaced)->m_glyphCount, 3);
}

TEST_F(SpriteFontTest, AddingDeletingAndReplacing) {
  const int spr = MakeSprite(2, 4, 4);
  for (int i = 0; i < 5; ++i) ASSERT_EQ(Font_AddSpriteExt(spr, "AB", false, 0), i);
  EXPECT_EQ(Font_AddSpriteExt(99, "AB", false, 0), -1);  // no sprite: no slot kept
  EXPECT_TRUE(Font_Delete(3));
  EXPECT_FALSE(Font_Delete(3));
  EXPECT_FALSE(Font_Delete(-1));
  EXPECT_STREQ(Font_GetName(3), "<undefined>");
  const int added = Font_AddSpriteExt(spr, "AB", false, 0);
  EXPECT_EQ(added, 5);
  EXPECT_STREQ(Font_GetName(5), "__newfont5");
  EXPECT_EQ(Font_FindByName("__newfont5"), 5);
  EXPECT_EQ(Font_FindByName("__newfont3"), -1);

  CFontKW* before = Font_Get(1);
  EXPECT_FALSE(Font_ReplaceSpriteExt(1, 99, "AB", false, 0));
  EXPECT_EQ(Font_Get(1), before);
  EXPECT_FALSE(Font_ReplaceSprite(6, spr, 'a', false, 0));
  EXPECT_TRUE(Font_ReplaceSprite(1, spr, 'a', false, 0));
  EXPECT_NE(Font_Get(1)->FindGlyph('a'), nullptr);
  EXPECT_STREQ(Font_GetName(1), "__newfont1");
}

TEST_F(SpriteFontTest, MeasuringTruncatesAfterEveryCharacter) {
  const int spr = MakeSprite(3, 2, 7);
  CFontKW* f = Font_Get(Font_AddSpriteExt(spr, "ab", false, 0));
  f->m_xscale = 1.3f;  // an advance of 2.6
  const uint32_t ab[] = {'a', 'b', 0};
  EXPECT_EQ(f->StringWidth(ab, 0), 4);
  EXPECT_EQ(f->StringWidth(ab, 1.5f), 6);  // 2 + 1.5 + 2.6
  EXPECT_FLOAT_EQ(f->RunWidth(ab, 2, 0), 5.2f);
  // Spacing follows a character whose next one is not the end, counted or not.
  EXPECT_FLOAT_EQ(f->RunWidth(ab, 1, 1), 3.6f);
  EXPECT_FLOAT_EQ(f->RunWidth(ab + 1, 1, 1), 2.6f);
  const uint32_t none[] = {0};
  EXPECT_EQ(f->StringWidth(none, 3), 0);
  EXPECT_EQ(UTF32_Length(ab), 2);
  f->m_yscale = 1.5f;
  EXPECT_EQ(f->TextHeight(), 10);
}

}  // namespace

namespace {

RValue CallBuiltin(const char* name, double font) {
  int index = -1;
  EXPECT_TRUE(Function_ResolveName(name, &index)) << name;
  RValue arg, result;
  RValue_InitReal(&arg, font);
  RValue_InitUndefined(&result);
  RValue* args[] = {&arg, &arg};
  if (index >= 0) Builtin_CallByIndex(nullptr, nullptr, &result, 1, index, args);
  return result;
}

double Member(RValue& s, const char* name) {
  RValue* m = s.pObj->FindMember(name);
  return m ? RValue_ToReal(m) : -12345;
}

}  // namespace

TEST_F(FontTest, InfoAndTextureCoordinatesOfAChunkFont) {
  // The page entry lies at (16, 8) on a 128 x 64 page.
  const int16_t fields[11] = {16, 8, 64, 32, 0, 0, 64, 32, 64, 32, 0};
  std::memcpy(g.pages[0].fields, fields, sizeof fields);
  g.textures.push_back({0, 0, 128, 64, 0, {}, true});  // in a texture file: its size from the chunk
  gamedata::Font f = SampleFont();
  f.glyphs[1].kerning = {{'A', -2}, {'L', -1}, {'T', -3}};
  g.fonts = {f};
  ASSERT_TRUE(Load()) << g_GameFile.errorText;
  Function_FreeTable();
  Graphics_RegisterFunctions();

  RValue info = CallBuiltin("font_get_info", 0);
  ASSERT_EQ(RValue_Kind(&info), VALUE_OBJECT);
  EXPECT_EQ(Member(info, "ascenderOffset"), 2);
  EXPECT_EQ(Member(info, "ascender"), 11);
  EXPECT_FLOAT_EQ(Member(info, "size"), 14.5);
  EXPECT_EQ(Member(info, "spriteIndex"), -1);
  EXPECT_EQ(Member(info, "texture"), 0);
  EXPECT_EQ(Member(info, "sdfSpread"), 6);
  EXPECT_EQ(RValue_Kind(info.pObj->FindMember("bold")), VALUE_BOOL);
  EXPECT_EQ(Member(info, "freetype"), 0);
  RValue* glyphs = info.pObj->FindMember("glyphs");
  ASSERT_NE(glyphs, nullptr);
  RValue* v = glyphs->pObj->FindMember("V");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(Member(*v, "char"), 'V');
  EXPECT_EQ(Member(*v, "x"), 'V' + 16);  // the glyph's place plus the page entry's
  EXPECT_EQ(Member(*v, "y"), 2 + 8);
  EXPECT_EQ(Member(*v, "shift"), 9);
  RValue* kerning = v->pObj->FindMember("kerning");
  ASSERT_NE(kerning, nullptr);
  ASSERT_EQ(RValue_Kind(kerning), VALUE_ARRAY);
  ASSERT_EQ(RefArray_Length(kerning->pArray), 6);
  EXPECT_EQ(RValue_ToReal(RefArray_Element(kerning->pArray, 4)), 'T');
  EXPECT_EQ(RValue_ToReal(RefArray_Element(kerning->pArray, 5)), -3);
  const RValue* none = glyphs->pObj->FindMember("A")->pObj->FindMember("kerning");
  EXPECT_TRUE(!none || RValue_Kind(none) == VALUE_UNSET);
  RValue_FreeIfCounted(&info);

  RValue uvs = CallBuiltin("font_get_uvs", 0);
  ASSERT_EQ(RValue_Kind(&uvs), VALUE_ARRAY);
  const double want[] = {16.0 / 128, 8.0 / 64, 80.0 / 128, 40.0 / 64};
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(RValue_ToReal(RefArray_Element(uvs.pArray, i)), want[i]) << i;
  RValue_FreeIfCounted(&uvs);
  RValue texture = CallBuiltin("font_get_texture", 0);
  EXPECT_EQ(RValue_Kind(&texture), VALUE_PTR);
  EXPECT_EQ(texture.ptr, static_cast<void*>(Font_Get(0)->m_pTPE));
  // Not a run-time font: no distance-field switching.
  EXPECT_EQ(kwtest::RaisedMessage([] { CallBuiltin("font_enable_sdf", 0); }),
            "font_enable_sdf() - SDF rendering mode can only be dynamically enabled\\disabled for freetype fonts "
            "added using font_add()");
}
