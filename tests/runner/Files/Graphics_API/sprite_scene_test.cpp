// A small scene of sprites, rectangles, a circle and lines drawn through the drawing
// built-ins on the real GL device of an offscreen window, read back and compared with
// a committed picture the runner made (tests/fixtures/golden/sprite_scene.png; set
// KW_WRITE_GOLDEN=1 to write it again, then look at it before committing). Key pixels
// are also checked against what the drawing rules put there. Point-filtered areas must
// match exactly; edges of round shapes may differ slightly between drivers.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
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
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
constexpr int W = 64, H = 64;

using kwtest::Real;

class SpriteSceneTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    g_RenderStateManager.SetFilterAllStages(false);
    Function_FreeTable();
    Graphics_RegisterFunctions();
  }
  void TearDown() override {
    Sprite_FreeAll();
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
  void Call(const char* name, std::vector<RValue> args) {
    int index = -1;
    ASSERT_TRUE(Function_ResolveName(name, &index)) << name;
    std::vector<RValue*> pointers;
    for (RValue& v : args) pointers.push_back(&v);
    RValue result;
    RValue_InitUndefined(&result);
    Builtin_CallByIndex(nullptr, nullptr, &result, (int)args.size(), index, pointers.data());
  }
  // A sprite of two 4 x 4 frames on an 8 x 4 page: frame 0 red with a white top-left
  // texel, frame 1 green; origin (2, 2).
  int TwoFrameSprite() {
    uint32_t texels[8 * 4];
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) texels[y * 8 + x] = x < 4 ? 0xFF0000FFu : 0xFF00FF00u;
    texels[0] = 0xFFFFFFFFu;
    const int page = GR_Texture_Create_From_Data(8, 4, reinterpret_cast<uint8_t*>(texels), sizeof texels, 6);
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 4;
    s->m_xOrigin = s->m_yOrigin = 2;
    s->m_numFrames = 2;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * 2);
    for (int f = 0; f < 2; ++f) {
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->x = int16_t(4 * f);
      t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 4;
      t->tp = int16_t(page);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 2;
    s->ComputeCullRadius();
    return Sprite_Add(s, "spr_scene");
  }
};

TEST_F(SpriteSceneTest, TheSceneMatchesItsPicture) {
  const int sprite = TwoFrameSprite();
  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, W, H, 0);
  Call("draw_clear", {Real(0x402000)});  // blue 0x40, green 0x20
  Call("draw_sprite", {Real(sprite), Real(0), Real(6), Real(6)});  // frame 0 at 4..7
  // Frame 1 scaled by 3 about its origin at (20, 8): 14..25 x 2..13.
  Call("draw_sprite_ext", {Real(sprite), Real(1), Real(20), Real(8), Real(3), Real(3), Real(0), Real(0xFFFFFF), Real(1)});
  // Frame 0 tinted (red and green halved) and stretched to 8 x 4 at (36, 4).
  Call("draw_sprite_stretched_ext", {Real(sprite), Real(0), Real(36), Real(4), Real(8), Real(4), Real(0xFF8080), Real(1)});
  Call("draw_set_colour", {Real(0xFF0000)});  // blue
  Call("draw_rectangle", {Real(4), Real(20), Real(19), Real(29), Real(0)});
  Call("draw_set_colour", {Real(0x00FFFF)});  // yellow
  Call("draw_rectangle", {Real(30), Real(20), Real(45), Real(31), Real(1)});
  Call("draw_set_circle_precision", {Real(32)});
  Call("draw_circle_colour", {Real(16), Real(46), Real(10), Real(0xFFFFFF), Real(0x0000FF), Real(0)});
  Call("draw_set_colour", {Real(0xFFFFFF)});
  Call("draw_line", {Real(34), Real(40), Real(60), Real(60)});
  Call("draw_line_width_colour", {Real(34), Real(58), Real(60), Real(44), Real(3), Real(0x00FF00), Real(0xFF00FF)});
  GR_Vertex_Flush();
  int format = 0;
  uint8_t* frame = GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
  ASSERT_NE(frame, nullptr);

  // Key pixels from the rules: (x, y) and 0xRRGGBB.
  const kwtest::KeyPixel keys[] = {
      {0, 0, 0x002040},  {63, 0, 0x002040},  // the clear
      {4, 4, 0xFFFFFF},  {5, 4, 0xFF0000},  {7, 7, 0xFF0000},  {8, 8, 0x002040},  // draw_sprite, origin (2, 2)
      {14, 2, 0x00FF00}, {25, 13, 0x00FF00}, {26, 13, 0x002040}, {13, 2, 0x002040},  // scaled by 3
      {37, 5, 0x800000}, {43, 7, 0x800000}, {44, 7, 0x002040},  // stretched, red times the tint's 0x80
      // Filled to 20.01 x 30.01 (one on, past the whole number): pixel centres up to 19.5.
      {5, 21, 0x0000FF}, {19, 29, 0x0000FF}, {20, 30, 0x002040},
      {30, 20, 0xFFFF00}, {46, 32, 0xFFFF00}, {38, 26, 0x002040},  // outline corners set, inside clear
  };
  const std::string wrong = kwtest::WrongKeyPixels(frame, W, keys);
  EXPECT_EQ(wrong, "");

  // Every pixel within 2 of the picture; a few on round and slanted edges may fall on
  // the other side of a pixel centre on another driver.
  kwtest::ExpectLikeGolden(frame, W, H, std::string(KW_GOLDEN_DIR) + "/sprite_scene.png", 2, 8, !wrong.empty());
  MemFree(frame);
}

}  // namespace
