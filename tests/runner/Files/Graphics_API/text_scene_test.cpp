// Wrapped, aligned and coloured text in a sprite font drawn through the text built-ins
// on the real GL device of an offscreen window, read back and compared with a committed
// picture the runner made (tests/fixtures/golden/text_scene.png; set KW_WRITE_GOLDEN=1
// to write it again, then look at it before committing). Key pixels are also checked
// against where the layout rules put each glyph. The same frame is read back through
// draw_getpixel(_ext) and saved with screen_save_part.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Builtins.h"
#include "fixtures/Golden.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/SaveArea.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
constexpr int W = 64, H = 64;

// Glyphs a, b and c, 6 x 8 frames with their ink in the top-left 5 x 7.
const char* const kGlyphs[3][8] = {
    {"#####.", "#...#.", "#####.", "#...#.", "#...#.", "#...#.", "#...#.", "......"},
    {"####..", "#...#.", "####..", "#...#.", "#...#.", "#...#.", "####..", "......"},
    {"#####.", "#.....", "#.....", "#.....", "#.....", "#.....", "#####.", "......"},
};

using kwtest::Real;

class TextSceneTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    g_RenderStateManager.SetFilterAllStages(false);
    Function_FreeTable();
    Graphics_RegisterFunctions();
    RValue_InitUndefined(&result);
  }
  void TearDown() override {
    RValue_DestroyNoThrow(&result);
    for (RValue& t : texts) RValue_DestroyNoThrow(&t);
    Sprite_FreeAll();
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
  const RValue& Call(const char* name, std::vector<RValue> args) {
    kwtest::CallBuiltin(name, args, &result);
    return result;
  }
  RValue Text(const char* t) {
    texts.emplace_back();
    RValue_InitString(&texts.back(), t);
    return texts.back();
  }
  // A monospaced sprite font of a, b and c on an 18 x 8 page: each glyph advances 6.
  int GlyphFont() {
    std::vector<uint32_t> texels(18 * 8, 0);
    for (int g = 0; g < 3; ++g)
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 6; ++x) texels[y * 18 + 6 * g + x] = kGlyphs[g][y][x] == '#' ? 0xFFFFFFFFu : 0;
    const int page = GR_Texture_Create_From_Data(18, 8, reinterpret_cast<uint8_t*>(texels.data()),
                                                 int(texels.size() * 4), 6);
    CSprite* s = new CSprite();
    s->m_width = 6, s->m_height = 8;
    s->m_numFrames = 3;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * 3);
    for (int f = 0; f < 3; ++f) {
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->x = int16_t(6 * f);
      t->w = t->cropWidth = t->fullWidth = 6;
      t->h = t->cropHeight = t->fullHeight = 8;
      t->tp = int16_t(page);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 3;
    s->ComputeCullRadius();
    return Font_AddSpriteExt(Sprite_Add(s, "spr_glyphs"), "abc", false, 0);
  }
  RValue result;
  std::vector<RValue> texts;
};

TEST_F(TextSceneTest, TheSceneMatchesItsPicture) {
  texts.reserve(16);
  kwtest::SaveArea area;
  const int font = GlyphFont();
  ASSERT_GE(font, 0);
  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, W, H, 0);
  Call("draw_clear", {Real(0x402000)});  // blue 0x40, green 0x20
  Call("draw_set_font", {Real(font)});
  // Wrapped at 30: "ab ca" is exactly 30 and stays together, "bc" goes below, 10 down.
  Call("draw_set_colour", {Real(0x00FFFF)});  // yellow
  Call("draw_text_ext", {Real(2), Real(2), Text("ab ca bc"), Real(10), Real(30)});
  // Right and bottom aligned, red at the top shading to blue at the bottom: the colour
  // form moves up by the separation times the lines (8 x 2), so the lines start at 46
  // and 54; "abc" ends at 62.
  Call("draw_set_halign", {Real(2)});
  Call("draw_set_valign", {Real(2)});
  Call("draw_text_ext_colour", {Real(62), Real(62), Text("abc\nca"), Real(-1), Real(-1), Real(0x0000FF),
                                Real(0x0000FF), Real(0xFF0000), Real(0xFF0000), Real(1)});
  // Centred and doubled: "abc" is 36 wide, from 14 to 50, 16 high from 26.
  Call("draw_set_halign", {Real(1)});
  Call("draw_set_valign", {Real(0)});
  Call("draw_set_colour", {Real(0xFFFFFF)});
  Call("draw_text_transformed", {Real(32), Real(26), Text("abc"), Real(2), Real(2), Real(0)});
  GR_Vertex_Flush();

  // The pixel reads see what was drawn: yellow at the first glyph's corner.
  EXPECT_EQ(Call("draw_getpixel", {Real(2), Real(2)}).val, double(0x00FFFF));
  EXPECT_EQ(Call("draw_getpixel_ext", {Real(2.4), Real(2.4)}).val, double(0xFF00FFFFu));

  int format = 0;
  uint8_t* frame = GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
  ASSERT_NE(frame, nullptr);
  // Key pixels from the layout: (x, y) and 0xRRGGBB.
  const kwtest::KeyPixel keys[] = {
      {2, 2, 0xFFFF00},   {7, 2, 0x002040},   {2 + 18, 2, 0xFFFF00},  // "ab ca": a, its empty column, the space's
      {26, 2, 0xFFFF00},  {2, 12, 0xFFFF00},  {3, 13, 0x002040},     // then c at 20, a at 26; "bc" below
      {14, 26, 0xFFFFFF}, {15, 27, 0xFFFFFF}, {24, 26, 0x002040},  {26, 26, 0xFFFFFF},  // doubled
      {13, 26, 0x002040}, {50, 26, 0x002040}, {14, 42, 0x002040},
      {43, 46, 0x002040}, {57, 47, 0x002040}, {61, 46, 0x002040},  // right-aligned: "abc" 44..62, c's inside
  };
  const std::string wrong = kwtest::WrongKeyPixels(frame, W, keys);
  EXPECT_EQ(wrong, "");
  // The shading runs down each glyph, red at its top to blue at its bottom: a's top-left
  // texel of the first coloured line is half a pixel of 8 down, c's bottom row of the
  // second 6.5.
  auto near = [&](int x, int y, double r, double b) {
    const uint8_t* px = frame + 4 * (y * W + x);
    EXPECT_NEAR(px[0], r, 2) << x << "," << y;
    EXPECT_NEAR(px[2], b, 2) << x << "," << y;
    EXPECT_EQ(px[1], 0) << x << "," << y;
  };
  near(44, 46, 255 * (1 - 0.5 / 8), 255 * 0.5 / 8);
  near(50, 60, 255 * (1 - 6.5 / 8), 255 * 6.5 / 8);

  // screen_save_part clips a strip starting left of the window to the window.
  Call("screen_save_part", {Text("shot.png"), Real(-10), Real(0), Real(30), Real(8)});
  const std::string png = kwtest::SaveArea::Read(area.Save() + "shot.png");
  int sw = 0, sh = 0;
  uint8_t* shot = png == "<missing>" ? nullptr : ReadPNG(reinterpret_cast<const uint8_t*>(png.data()), int(png.size()), &sw, &sh);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(sw, 20);
  EXPECT_EQ(sh, 8);
  int differ = 0;
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x)
      for (int c = 0; c < 4; ++c) {
        const uint8_t want = c == 3 ? 255 : frame[4 * (y * W + x) + c];
        differ += shot[4 * (y * sw + x) + c] != want;
      }
  EXPECT_EQ(differ, 0);
  MemFree(shot);

  // Point-filtered glyphs match exactly; the shaded line may differ by a step of
  // rounding on another driver.
  kwtest::ExpectLikeGolden(frame, W, H, std::string(KW_GOLDEN_DIR) + "/text_scene.png", 2, 0, !wrong.empty());
  MemFree(frame);

  // With a surface as the render target the pixel reads read the surface.
  const double surface = Call("surface_create", {Real(4), Real(4)}).val;
  Call("surface_set_target", {Real(surface)});
  Call("draw_clear", {Real(0x0000FF)});
  EXPECT_EQ(Call("draw_getpixel", {Real(1), Real(1)}).val, double(0x0000FF));
  Call("surface_reset_target", {});
  EXPECT_EQ(Call("draw_getpixel", {Real(1), Real(1)}).val, double(0x402000));
  Call("surface_free", {Real(surface)});
}

}  // namespace
