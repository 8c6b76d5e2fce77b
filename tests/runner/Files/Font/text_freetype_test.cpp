// Text in a run-time font (DejaVu Sans through FreeType) drawn on the real GL device of
// an offscreen window: a paragraph wrapped and centred about a point, and a line set
// to the bottom-right corner. Read back and compared with a committed picture the
// runner made (tests/fixtures/golden/text_freetype.png; KW_WRITE_GOLDEN=1 writes it again,
// then look at it before committing). The text boxes' extents are also checked against
// what the measuring and alignment rules give.
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Golden.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "fixtures/SaveArea.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
constexpr int W = 160, H = 80;
constexpr uint32_t kBack = 0x402000;  // blue 0x40, green 0x20

class FreeTypeTextScene : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    g_RenderStateManager.SetFilterAllStages(false);
    Font_InitFreeType();
  }
  void TearDown() override {
    Font_ResetState();
    Text_ResetState();
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
  kwtest::SaveArea area;
};

// The smallest box holding every pixel unlike the background: left, top, right, bottom.
struct Box {
  int l = W, t = H, r = -1, b = -1;
};
Box Ink(const uint8_t* frame, int x0, int y0, int x1, int y1) {
  Box box;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = frame + 4 * (y * W + x);
      const uint32_t rgb = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      if (rgb == ((kBack & 0xFF) << 16 | (kBack & 0xFF00) | kBack >> 16)) continue;
      box.l = std::min(box.l, x), box.t = std::min(box.t, y);
      box.r = std::max(box.r, x), box.b = std::max(box.b, y);
    }
  return box;
}

TEST_F(FreeTypeTextScene, WrappedAlignedTextMatchesItsPicture) {
  const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::FILE* in = std::fopen(path, "rb");
  ASSERT_NE(in, nullptr) << path;
  std::string bytes;
  char buf[65536];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, in)) > 0;) bytes.append(buf, n);
  std::fclose(in);
  kwtest::SaveArea::Write(area.Program() + "Fonts/DejaVuSans.ttf", bytes);
  const int font = Font_Add("Fonts/DejaVuSans.ttf", 9, false, false, 32, 127);
  ASSERT_GE(font, 0);
  Font_SetCurrent(font);

  ASSERT_TRUE(Graphics_StartFrame());
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, W, H, 0);
  Draw_Clear(0xFF000000u | kBack);
  // A paragraph wrapped at 100 pixels, centred on (80, 30) both ways, in white.
  const char* paragraph = "The quick brown fox jumps over the lazy dog";
  Draw_SetColour(0xFFFFFF);
  Text_SetHAlign(1);
  Text_SetVAlign(1);
  GR_Draw_Text(80, 30, paragraph, -1, 100);
  // One line in yellow set to the bottom-right corner.
  Draw_SetColour(0x00FFFF);
  Text_SetHAlign(2);
  Text_SetVAlign(2);
  GR_Draw_Text(W - 2, H - 2, "Ag|", -1, -1);
  GR_Vertex_Flush();
  int format = 0;
  uint8_t* frame = GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
  ASSERT_NE(frame, nullptr);

  // The paragraph's box from the rules: its widest line and its height, centred.
  const int w = Text_Width(paragraph, 100), h = Text_Height(paragraph, -1, 100);
  ASSERT_GT(w, 60);
  ASSERT_LE(w, 100);
  const int lines = h / Font_Get(font)->TextHeight();
  EXPECT_EQ(lines, 4);
  const int lineH = Font_Get(font)->TextHeight();
  const int top = 30 - (lineH / 2 + (lineH * (lines - 1)) / 2);
  const Box p = Ink(frame, 0, 0, 134, H);
  // Ink lies inside the box (a glyph may start a pixel left of its pen), and reaches
  // near its sides.
  EXPECT_GE(p.l, 80 - w / 2 - 1);
  EXPECT_LE(p.r, 80 + w / 2 + 1);
  EXPECT_GE(p.t, top);
  EXPECT_LE(p.b, top + h);
  EXPECT_LE(p.l, 80 - w / 2 + 2);
  EXPECT_GE(p.r, 80 + w / 2 - 3);
  EXPECT_LE(p.t, top + lineH / 2);
  EXPECT_GE(p.b, top + h - lineH / 2);
  // The corner line ends at the corner: "|" reaches down to its line's bottom, less
  // the descent that lies below the ink.
  const Box c = Ink(frame, 134, 0, W, H);
  EXPECT_LE(c.r, W - 2);
  EXPECT_GE(c.r, W - 5);
  EXPECT_LE(c.b, H - 2);
  EXPECT_GE(c.b, H - 2 - lineH / 2);
  EXPECT_GE(c.l, W - 2 - Text_Width("Ag|", -1) - 1);
  // White glyph centres in the paragraph: some pixel is fully white.
  bool white = false;
  for (int i = 0; i < W * 40 && !white; ++i) white = frame[4 * i] == 255 && frame[4 * i + 1] == 255 && frame[4 * i + 2] == 255;
  EXPECT_TRUE(white);

  // Glyph images are FreeType's and quads are whole pixels, point-filtered: every pixel
  // within 2 of the picture, a few blended edge pixels aside.
  kwtest::ExpectLikeGolden(frame, W, H, std::string(KW_GOLDEN_DIR) + "/text_freetype.png", 2, 8);
  MemFree(frame);
}

}  // namespace
