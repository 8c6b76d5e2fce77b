// Run-time fonts: TrueType files found through the sandbox, glyph metrics and kerning,
// the glyph cache (first use, reuse, a taller glyph, least-recently-used eviction,
// cells larger than the texture), distance-field glyphs, the built-in font, and the
// font built-ins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/RValue.h"
#include "Files/Code/Variable.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/GameFile.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Shader/Shader.h"
#include "fixtures/Builtins.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/Fakes.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/RunnerTest.h"
#include "fixtures/SaveArea.h"

namespace {

const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

using kwtest::Real;

class FreeTypeTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override {
    display = std::make_unique<kwtest::RecordingDisplay>();
    Graphics_SetView2D(0, 0, 640, 480, 0);
    area = std::make_unique<kwtest::SaveArea>();
    Font_InitFreeType();
    Log().clear();
    Console_SetLogCallback([](const char* text) { Log().push_back(text); });
    Function_FreeTable();
    Font_RegisterFunctions();
    Graphics_RegisterFunctions();
  }
  void TearDown() override {
    Console_SetLogCallback(nullptr);
    g_Error.suppressErrors = false;
    Font_ResetState();
    Text_ResetState();
    Sprite_FreeAll();
    area.reset();
    display.reset();
  }
  // A copy of a DejaVu face in the program folder (or the save area) under a name.
  void Place(const char* face, const std::string& folder, const char* name) {
    kwtest::SaveArea::Write(folder + name, FileBytes(kDejaVu + face));
  }
  int AddSans(float size = 12, int first = 32, int last = 255) {
    Place("DejaVuSans.ttf", area->Program(), "Fonts/sans.ttf");
    return Font_Add("Fonts/sans.ttf", size, false, false, first, last);
  }
  const FontGlyph* Glyph(CFontKW* f, uint32_t ch) {
    for (int i = 0; i < f->m_glyphCount; ++i) {
      if (f->m_glyphs[i]->ch == ch) return f->m_glyphs[i];
    }
    return nullptr;
  }
  // A sprite of one 4 x 4 frame.
  static int OneFrameSprite() {
    std::vector<uint8_t> texels(4 * 4 * 4, 255);
    const int texture = GR_Texture_Create_From_Data(4, 4, texels.data(), int(texels.size()), 6);
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 4;
    s->m_numFrames = 1;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*));
    TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
    t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 4;
    t->tp = int16_t(texture);
    s->m_ppTPE[0] = t;
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 1;
    return Sprite_Add(s, "spr_glyphs");
  }
  static int Cached(CFontKW* f) {
    int n = 0;
    for (GlyphSlot* s = f->m_cache.first; s; s = s->next) n += s->glyph != nullptr;
    return n;
  }
  RValue Call(const char* name, std::vector<RValue> args) {
    RValue result = kwtest::Undefined();
    kwtest::CallBuiltin(name, args, &result);
    return result;
  }
  std::string Raised(const char* name, std::vector<RValue> args) {
    return kwtest::RaisedMessage([&] { Call(name, args); }, "<none>");
  }
  std::unique_ptr<kwtest::RecordingDisplay> display;
  std::unique_ptr<kwtest::SaveArea> area;
};

TEST_F(FreeTypeTest, FilesComeFromTheSaveAreaThenTheProgramFolderThenTheSystem) {
  // The same name in both folders: the save area's (monospaced) face wins.
  Place("DejaVuSans.ttf", area->Program(), "f.ttf");
  Place("DejaVuSansMono.ttf", area->Save(), "f.ttf");
  CFontKW* f = Font_Get(Font_Add("f.ttf", 12, false, false, 32, 127));
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GlyphAdvance('i'), f->GlyphAdvance('W'));
  EXPECT_STREQ(f->m_name, "f.ttf");

  // A system font by its plain name; ".ttf" is added.
  const int system = Font_Add("DejaVuSans", 12, true, false, 32, 127);
  ASSERT_GE(system, 0);
  EXPECT_NE(Font_Get(system)->GlyphAdvance('i'), Font_Get(system)->GlyphAdvance('W'));
  EXPECT_TRUE(Font_Get(system)->GetBold());

  // Missing, outside the sandbox, or not a font: -1 and no slot kept.
  const int count = g_Fonts.count;
  kwtest::SaveArea::Write(area->Outside() + "o.ttf", FileBytes(kDejaVu + "DejaVuSans.ttf"));
  kwtest::SaveArea::Write(area->Save() + "bad.ttf", "not a font at all");
  EXPECT_EQ(Font_Add("none.ttf", 12, false, false, 32, 127), -1);
  EXPECT_EQ(Font_Add("../outside/o.ttf", 12, false, false, 32, 127), -1);
  EXPECT_EQ(Font_Add((area->Outside() + "o.ttf").c_str(), 12, false, false, 32, 127), -1);
  EXPECT_EQ(Font_Add("escape/o.ttf", 12, false, false, 32, 127), -1);
  EXPECT_EQ(Font_Add("bad.ttf", 12, false, false, 32, 127), -1);
  EXPECT_EQ(g_Fonts.count, count);
  EXPECT_NE(std::find(Log().begin(), Log().end(), "FreeType :: unable to find font file none.ttf\n"), Log().end());
  bool openError = false;
  for (const std::string& l : Log()) openError = openError || l.find(":: Unable to open font file bad.ttf") != l.npos;
  EXPECT_TRUE(openError);
}

TEST_F(FreeTypeTest, MetricsAndKerningAreBuiltAtLoad) {
  const int index = AddSans(12, -5, 1000);
  ASSERT_EQ(index, 0);
  EXPECT_STREQ(Font_GetName(index), "__newfont0");
  CFontKW* f = Font_Get(index);
  EXPECT_TRUE(f->IsRunTime());
  EXPECT_EQ(f->m_first, 0);
  EXPECT_EQ(f->m_last, 255);
  EXPECT_EQ(f->m_antiAlias, 3);
  // Sorted by character, one space, nothing cached yet.
  for (int i = 1; i < f->m_glyphCount; ++i) ASSERT_LT(f->m_glyphs[i - 1]->ch, f->m_glyphs[i]->ch);
  EXPECT_EQ(std::count_if(f->m_glyphs, f->m_glyphs + f->m_glyphCount, [](const FontGlyph* g) { return g->ch == 32; }),
            1);
  EXPECT_GT(f->m_glyphCount, 3000);  // the whole map below 0x10000, not first..last
  EXPECT_EQ(Glyph(f, 'A')->x, -1);
  EXPECT_EQ(Cached(f), 0);
  // 12 points at 96 dpi is 16 pixels; a line is a little more.
  EXPECT_GE(f->TextHeight(), 16);
  EXPECT_LE(f->TextHeight(), 22);
  // "To" kerns by -2 pixels at this size: the pair sits on 'o', for following 'T'.
  const int16_t* pair = CFontKW::FindKerning('T', Glyph(f, 'o'));
  ASSERT_NE(pair, nullptr);
  EXPECT_EQ(pair[1], -2);
  // Pairs only among characters up to 255.
  for (int i = 0; i < f->m_glyphCount; ++i) {
    const FontGlyph* g = f->m_glyphs[i];
    if (g->ch > 255) ASSERT_EQ(g->kerningCount, 0) << g->ch;
    for (int p = 0; p < g->kerningCount; ++p) ASSERT_LE(uint16_t(g->Kerning()[2 * p]), 255);
  }
}

TEST_F(FreeTypeTest, AGlyphIsRasterisedOnceAndReusedInLaterFrames) {
  CFontKW* f = Font_Get(AddSans());
  g_FrameBody.frameNumber = 1;
  const FontGlyph* a = f->FindGlyph('A');
  ASSERT_NE(a->x, -1);
  EXPECT_EQ(Cached(f), 1);
  const int x = a->x, y = a->y;
  // Its cell holds ink: some texel with coverage, white.
  const DeviceTexture* t = f->m_cache.textureObject;
  const uint32_t* texels = reinterpret_cast<const uint32_t*>(t->pixels);
  uint32_t most = 0;
  for (int r = 0; r < a->h; ++r)
    for (int c = 0; c < a->w; ++c) most = std::max(most, texels[(y + r) * t->width + x + c] >> 24);
  EXPECT_GT(most, 200u);
  EXPECT_EQ(texels[(y + a->h + 1) * t->width + x] , 0x00FFFFFFu);

  g_FrameBody.frameNumber = 2;
  EXPECT_EQ(f->FindGlyph('A'), a);
  EXPECT_EQ(a->x, x);
  EXPECT_EQ(a->y, y);
  EXPECT_EQ(Cached(f), 1);
  EXPECT_EQ(f->m_cache.first->lastUsed, 2);

  // Drawn: one quad whose texture corners are the cell's, one texel of border around.
  kwtest::TakeDrawnVertices(display->gpu);
  const uint32_t text[] = {'A', 0};
  f->Draw(10, 20, text, 0xFFFFFF, 1);
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 6u);
  const float tw = float(t->width);
  EXPECT_FLOAT_EQ(v[0].u, float(x - 1) / tw);
  EXPECT_FLOAT_EQ(v[2].u, float(x + a->w + 1) / tw);
  EXPECT_FLOAT_EQ(v[0].x, float(10 + a->offset - 1));
  EXPECT_FLOAT_EQ(v[0].y, 19.0f);
  EXPECT_EQ(Cached(f), 1);
}

TEST_F(FreeTypeTest, ATallerGlyphEvictsEverythingOnce) {
  CFontKW* f = Font_Get(AddSans());
  // 'W' is the widest: the cells take its size.
  const FontGlyph* a = f->FindGlyph('W');
  const FontGlyph* o = f->FindGlyph('o');
  ASSERT_NE(a->x, -1);
  ASSERT_NE(o->x, -1);
  const int cell = f->m_cache.cellHeight;
  EXPECT_EQ(Cached(f), 2);
  // 'g' reaches below the baseline: the cells grow and the cache empties.
  const FontGlyph* l = f->FindGlyph('g');
  EXPECT_GT(f->m_cache.cellHeight, cell);
  EXPECT_EQ(a->x, -1);
  EXPECT_EQ(o->x, -1);
  EXPECT_NE(l->x, -1);
  EXPECT_EQ(Cached(f), 1);
  // The next ones fit: nothing more is evicted.
  f->FindGlyph('W');
  f->FindGlyph('o');
  EXPECT_NE(l->x, -1);
  EXPECT_EQ(Cached(f), 3);
}

TEST_F(FreeTypeTest, TheLeastRecentlyUsedCellIsRefilled) {
  g_GlobalVars.fontTexturePageSize = 64;
  CFontKW* f = Font_Get(AddSans(10));
  ASSERT_EQ(f->m_cache.textureWidth, 64);
  // Cells of 20 x 30: one row of two in a 64 x 64 texture.
  f->m_cache.cellWidth = 20;
  f->m_cache.cellHeight = 30;
  f->CacheRebuild();
  ASSERT_EQ(f->m_cache.slotCount, 2);
  g_FrameBody.frameNumber = 1;
  const FontGlyph* a = f->FindGlyph('a');
  const FontGlyph* c = f->FindGlyph('c');
  g_FrameBody.frameNumber = 2;
  f->FindGlyph('a');
  const FontGlyph* e = f->FindGlyph('e');
  EXPECT_NE(a->x, -1);
  EXPECT_EQ(c->x, -1);
  EXPECT_NE(e->x, -1);
  EXPECT_EQ(f->m_cache.cellHeight, 30);
  // Drawing more characters than there are cells in one frame still draws every glyph,
  // each from a cell that held it when drawn: no draw samples one cell twice, and no
  // quad samples outside the cells.
  kwtest::TakeDrawnVertices(display->gpu);
  const uint32_t text[] = {'a', 'c', 'e', 'n', 0};
  for (bool plain : {true, false}) {
    g_FrameBody.frameNumber += 1;
    if (plain) {
      f->Draw(0, 0, text, 0xFFFFFF, 1);
    } else {
      f->DrawTransformed(0, 0, text, 2, 2, 30, 0xFFFFFF, 1);
    }
    const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
    ASSERT_EQ(v.size(), 24u);
    std::vector<std::pair<uint32_t, float>> cells;
    for (size_t q = 0; q < v.size(); q += 6) {
      EXPECT_GE(v[q].u, 0.0f) << q / 6;
      cells.emplace_back(v[q].draw, v[q].u);
    }
    std::sort(cells.begin(), cells.end());
    EXPECT_EQ(std::adjacent_find(cells.begin(), cells.end()), cells.end());
  }
}

TEST_F(FreeTypeTest, ACellLargerThanTheTextureIsRefused) {
  g_GlobalVars.fontTexturePageSize = 16;
  CFontKW* f = Font_Get(AddSans(72));
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->m_cache.textureWidth, 16);
  kwtest::TakeDrawnVertices(display->gpu);
  const uint32_t text[] = {'W', 'g', 0};
  f->Draw(0, 0, text, 0xFFFFFF, 1);
  EXPECT_TRUE(kwtest::TakeDrawnVertices(display->gpu).empty());
  EXPECT_EQ(f->FindGlyph('W')->x, -1);
  EXPECT_EQ(Cached(f), 0);
  EXPECT_GT(f->GlyphAdvance('W'), 40);  // still measured

  // In a 32 x 32 cache only the glyph too wide for it goes without; the cells stay.
  g_GlobalVars.fontTexturePageSize = 32;
  CFontKW* g = Font_Get(AddSans(16));
  ASSERT_EQ(g->m_cache.textureWidth, 32);
  const FontGlyph* a = g->FindGlyph('a');
  ASSERT_NE(a->x, -1);
  const FontGlyph* wide = g->FindGlyph(0x2031);  // per ten thousand, over 30 pixels wide
  ASSERT_EQ(wide->ch, 0x2031);
  EXPECT_EQ(wide->x, -1);
  EXPECT_EQ(wide->w, 0);
  EXPECT_NE(a->x, -1);
  EXPECT_EQ(Cached(g), 1);
  EXPECT_NE(g->FindGlyph('o')->x, -1);
}

TEST_F(FreeTypeTest, DistanceFieldGlyphsAreRasterisedAgainOnNextUse) {
  const int index = AddSans(16);
  CFontKW* f = Font_Get(index);
  const FontGlyph* a = f->FindGlyph('a');
  const int plainWidth = a->w;
  EXPECT_EQ(Call("font_get_sdf_enabled", {Real(index)}).val, 0);
  Call("font_enable_sdf", {Real(index), Real(1)});
  EXPECT_TRUE(f->IsSDF());
  EXPECT_EQ(a->x, -1);
  f->FindGlyph('a');
  EXPECT_NE(a->x, -1);
  EXPECT_EQ(a->w, plainWidth + 2 * f->GetSDFSpread());

  // The spread: 2..32 taken (the cache empties), anything else logged and kept.
  Call("font_sdf_spread", {Real(index), Real(4)});
  EXPECT_EQ(Call("font_get_sdf_spread", {Real(index)}).val, 4);
  EXPECT_EQ(a->x, -1);
  Log().clear();
  Call("font_sdf_spread", {Real(index), Real(33)});
  Call("font_sdf_spread", {Real(index), Real(-3)});
  EXPECT_EQ(f->GetSDFSpread(), 4);
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "font_sdf_spread() - specified spread value 33 out of range (must be between 2 and 32)\n");
  Call("font_sdf_spread", {Real(index), Real(2)});
  Call("font_sdf_spread", {Real(index), Real(32)});
  EXPECT_EQ(f->GetSDFSpread(), 32);
  f->FindGlyph('a');
  EXPECT_EQ(a->w, plainWidth + 64);
  // Drawn quads are widened by the spread on the left and top.
  kwtest::TakeDrawnVertices(display->gpu);
  const uint32_t text[] = {'a', 0};
  f->Draw(100, 100, text, 0xFFFFFF, 1);
  std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display->gpu);
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, float(100 + a->offset - 32 - 1));
  EXPECT_FLOAT_EQ(v[0].y, float(100 - 32 - 1));
  EXPECT_FALSE(g_Fonts.sdfActive);
}

TEST_F(FreeTypeTest, DistanceFieldDrawingSelectsTheShaderAndLinearFilters) {
  static Shader sdf;
  sdf.name = "__qx_sdf_shader";
  kwtest::Fakes().Shader_FindByName = [](const char* name) -> Shader* {
    return std::strcmp(name, "__qx_sdf_shader") == 0 ? &sdf : nullptr;
  };
  Font_FindSDFShader();
  kwtest::Fakes().Shader_FindByName = nullptr;
  ASSERT_EQ(g_Fonts.sdfShader, &sdf);
  CFontKW* f = Font_Get(AddSans());
  f->EnableSDF(true);
  f->SetSDFSpread(5);
  g_RenderStateManager.SetSamplerState(0, 0, 0);
  g_RenderStateManager.SetSamplerState(0, 1, 0);
  Font_BeginSDF(f);
  EXPECT_EQ(g_Fonts.librarySpread, 5);  // FreeType renders with the font's spread
  EXPECT_EQ(Shader_GetCurrent(), &sdf);
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, 0), 1u);
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, 1), 1u);
  Font_BeginSDF(f);  // already active: nothing saved twice
  Font_EndSDF();
  EXPECT_EQ(Shader_GetCurrent(), nullptr);
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, 0), 0u);
  EXPECT_EQ(g_RenderStateManager.GetSamplerState(0, 1), 0u);
  // A user shader in place is left alone.
  Shader user;
  Shader_SetCurrent(&user);
  Font_BeginSDF(f);
  EXPECT_EQ(Shader_GetCurrent(), &user);
  Font_EndSDF();
  EXPECT_EQ(Shader_GetCurrent(), &user);
  Shader_SetCurrent(nullptr);
}

TEST_F(FreeTypeTest, TheFontBuiltIns) {
  // The anti-alias switch is on until turned off, and font_add reads it.
  EXPECT_EQ(Call("font_add_get_enable_aa", {}).val, 1);
  Place("DejaVuSerif.ttf", area->Program(), "serif.ttf");
  RValue name;
  RValue_InitUndefined(&name);
  RValue_SetStringCopy(&name, "serif.ttf");
  Call("font_add_enable_aa", {Real(0)});
  EXPECT_EQ(Call("font_add_get_enable_aa", {}).val, 0);
  const int index = int(Call("font_add", {name, Real(14), Real(0), Real(1), Real(32), Real(127)}).val);
  ASSERT_EQ(index, 0);
  EXPECT_EQ(Font_Get(index)->m_antiAlias, 0);
  EXPECT_EQ(Call("font_exists", {Real(index)}).val, 1);
  EXPECT_EQ(Call("font_get_size", {Real(index)}).val, 14);
  EXPECT_EQ(Call("font_get_italic", {Real(index)}).val, 1);
  EXPECT_EQ(Call("font_get_bold", {Real(index)}).val, 0);
  EXPECT_EQ(Call("font_get_first", {Real(index)}).val, 32);
  EXPECT_EQ(Call("font_get_last", {Real(index)}).val, 127);
  RValue fontname = Call("font_get_fontname", {Real(index)});
  EXPECT_STREQ(RefString_Text(fontname.pRefString), "serif.ttf");
  RValue_Free(&fontname);
  // Monochrome glyphs: coverage is all or nothing.
  const FontGlyph* g = Font_Get(index)->FindGlyph('S');
  const DeviceTexture* t = Font_Get(index)->m_cache.textureObject;
  for (int r = 0; r < g->h; ++r)
    for (int c = 0; c < g->w; ++c) {
      const uint32_t alpha = reinterpret_cast<const uint32_t*>(t->pixels)[(g->y + r) * t->width + g->x + c] >> 24;
      ASSERT_TRUE(alpha == 0 || alpha == 255) << alpha;
    }
  // font_cache_glyph: where the glyph lies on the cache texture.
  RValue where = Call("font_cache_glyph", {Real(index), Real('S')});
  ASSERT_EQ(RValue_Kind(&where), VALUE_OBJECT);
  EXPECT_EQ(RValue_ToReal(where.pObj->FindMember("x")), g->x);
  RValue_Free(&where);
  RValue uvs = Call("font_get_uvs", {Real(index), Real(0)});
  RValue_Free(&uvs);

  // Missing fonts: the stated answers and errors.
  EXPECT_EQ(Call("font_exists", {Real(7)}).val, 0);
  EXPECT_EQ(Call("font_get_size", {Real(7)}).val, 0);
  EXPECT_EQ(Call("font_get_first", {Real(7)}).val, -1);
  RValue undefinedName = Call("font_get_name", {Real(7)});
  EXPECT_STREQ(RefString_Text(undefinedName.pRefString), "<undefined>");
  RValue_Free(&undefinedName);
  EXPECT_EQ(Raised("font_delete", {Real(7)}), "Trying to delete non-existing font.");
  EXPECT_EQ(Raised("font_add_sprite", {Real(3), Real(32), Real(0), Real(0)}),
            "Trying to create font from non-existing sprite.");
  EXPECT_EQ(Raised("font_get_texture", {Real(7)}), "trying to get texture from non-existing font");
  EXPECT_EQ(Raised("font_enable_sdf", {Real(7), Real(1)}), "font_enable_sdf() - font not found");
  EXPECT_EQ(Raised("font_get_sdf_spread", {Real(7)}), "font_get_sdf_spread() - font not found");
  EXPECT_EQ(Call("font_delete", {Real(index)}).val, 1);
  EXPECT_FALSE(Font_Exists(index));
  RValue_Free(&name);
}

TEST_F(FreeTypeTest, ReplacingAMissingFontRaisesFirstAndThenAnswersZero) {
  const int sprite = OneFrameSprite();
  EXPECT_EQ(Raised("font_replace_sprite", {Real(4), Real(sprite), Real(65), Real(0), Real(0)}),
            "Trying to replace non-existing font.");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Call("font_replace_sprite", {Real(4), Real(sprite), Real(65), Real(0), Real(0)}).val, 0);
  EXPECT_EQ(Call("font_replace_sprite", {Real(4), Real(sprite + 1), Real(65), Real(0), Real(0)}).val, 0);
  g_Error.suppressErrors = false;
  const int font = int(Call("font_add_sprite", {Real(sprite), Real(65), Real(0), Real(1)}).val);
  ASSERT_GE(font, 0);
  EXPECT_EQ(Call("font_replace_sprite", {Real(font), Real(sprite), Real(97), Real(0), Real(1)}).val, 1);
  EXPECT_EQ(Font_Get(font)->m_first, 32);  // 'a' and the space
  EXPECT_EQ(Font_Get(font)->m_glyphs[1]->ch, 'a');
  // A sprite font's glyphs report only their frame.
  RValue info = Call("font_get_info", {Real(font)});
  ASSERT_EQ(RValue_Kind(&info), VALUE_OBJECT);
  RValue* glyphs = info.pObj->FindMember("glyphs");
  ASSERT_NE(glyphs, nullptr);
  RValue* a = glyphs->pObj->FindMember("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(RValue_ToReal(a->pObj->FindMember("char")), 0);
  const RValue* shift = a->pObj->FindMember("shift");
  EXPECT_TRUE(!shift || RValue_Kind(shift) == VALUE_UNSET);
  EXPECT_EQ(RValue_ToReal(info.pObj->FindMember("spriteIndex")), sprite);
  RValue_Free(&info);
}

TEST_F(FreeTypeTest, TheFirstRunTimeFontStartsFreeTypeAndKeepsTheTable) {
  Font_ResetState();
  ASSERT_EQ(g_Fonts.library, nullptr);
  const int first = Font_AddSprite(OneFrameSprite(), 65, false, 0);
  ASSERT_EQ(first, 0);
  EXPECT_EQ(AddSans(), 1);
  EXPECT_NE(g_Fonts.library, nullptr);
  EXPECT_TRUE(Font_Exists(first));
}

TEST_F(FreeTypeTest, WithNoFontSetTextDrawsWithTheBuiltInFont) {
  Text_ResetState();
  g_GameFile.modernRuntime = true;
  kwtest::TakeDrawnVertices(display->gpu);
  GR_Draw_Text(10, 10, "Hi", -1, -1);
  EXPECT_EQ(kwtest::TakeDrawnVertices(display->gpu).size(), 12u);
  ASSERT_NE(g_Fonts.builtIn, nullptr);
  EXPECT_GT(Text_Width("Hi", -1), 8);
  EXPECT_EQ(Text_Height("Hi", -1, -1), g_Fonts.builtIn->TextHeight());
  // A missing character draws U+25AF, which the built-in font has.
  GR_Draw_Text(10, 10, "\xE4\xB8\x80", -1, -1);
  EXPECT_EQ(kwtest::TakeDrawnVertices(display->gpu).size(), 6u);
  // A deleted current font falls back to it too.
  const int font = AddSans();
  Font_SetCurrent(font);
  EXPECT_EQ(Font_ResolveCurrent(), Font_Get(font));
  Font_Delete(font);
  EXPECT_EQ(Font_ResolveCurrent(), g_Fonts.builtIn);
  EXPECT_EQ(g_Fonts.builtIn->m_texelInset, 0);
  // Older games know it as the debug font, drawn half a texel wider on every side.
  Font_DestroyBuiltIn();
  g_GameFile.modernRuntime = false;
  ASSERT_NE(Font_ResolveCurrent(), nullptr);
  EXPECT_STREQ(g_Fonts.builtIn->m_name, "debug");
  EXPECT_EQ(g_Fonts.builtIn->m_texelInset, 0.5f);
}

}  // namespace
