// Drawing on the real GL device of an offscreen window, read back: a clear, an
// untextured triangle of format 16 and a point-filtered textured quad of format 24 in
// the frame texture with row 0 at the top, the same picture on the back buffer after
// the frame's last pass, and a multisampled target resolved when read. Any GL error
// fails the test; a failed comparison writes the picture it read beside the test.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Platform/MemoryManager.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "host/HostGpu.h"
#include "host/HostWindow.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
constexpr int W = 64, H = 48;

class GLDrawTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    // Point filtering: every texel covers whole pixels.
    g_RenderStateManager.SetFilterAllStages(false);
  }
  void TearDown() override {
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }

  // The picture written as a PPM beside the test program when a comparison failed.
  static void Dump(const std::string& name, const uint8_t* rgba, int w, int h) {
    const std::string path = name + ".ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int i = 0; i < w * h; ++i) std::fwrite(rgba + 4 * i, 1, 3, f);
    std::fclose(f);
    ADD_FAILURE() << "picture read back written to " << path;
  }

  struct Expect {
    int x, y;
    uint32_t rgb;  // 0xRRGGBB
  };
  static void Check(const std::string& name, const uint8_t* rgba, int w, int h, const std::vector<Expect>& points,
                    int tolerance = 0) {
    bool ok = true;
    for (const Expect& p : points) {
      const uint8_t* px = rgba + 4 * (p.y * w + p.x);
      const int want[3] = {int(p.rgb >> 16), int((p.rgb >> 8) & 0xFF), int(p.rgb & 0xFF)};
      for (int c = 0; c < 3; ++c)
        if (std::abs(px[c] - want[c]) > tolerance) {
          ADD_FAILURE() << name << ": pixel (" << p.x << "," << p.y << ") channel " << c << " is " << int(px[c])
                        << ", want " << want[c];
          ok = false;
        }
    }
    if (!ok) Dump(name, rgba, w, h);
  }

  static void ColourVertex(float* v, float x, float y, uint32_t colour) {
    v[0] = x;
    v[1] = y;
    v[2] = 0;
    std::memcpy(&v[3], &colour, 4);
  }
  static void TexturedVertex(float* v, float u, float tv, float x, float y) {
    const uint32_t white = 0xFFFFFFFFu;
    v[0] = u;
    v[1] = tv;
    std::memcpy(&v[2], &white, 4);
    v[3] = x;
    v[4] = y;
    v[5] = 0;
  }

  // The scene: a dark blue clear, a red triangle in the top-left corner, and a 2x2
  // texture (red, green / blue, white) drawn 16 pixels wide at (40, 8).
  void DrawScene() {
    ASSERT_TRUE(Graphics_StartFrame());
    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetView2D(0, 0, W, H, 0);
    GR_Clear(0xFF400000u, 1.0f, 0, 3);
    float* t = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3));
    ASSERT_NE(t, nullptr);
    ColourVertex(t, 0, 0, 0xFF0000FFu);
    ColourVertex(t + 4, 32, 0, 0xFF0000FFu);
    ColourVertex(t + 8, 0, 32, 0xFF0000FFu);
    const uint32_t texels[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    texture = GR_Texture_CreateDevice(2, 2, 0, 0, TEXTURE_FORMAT_RGBA8);
    ASSERT_TRUE(Graphics::CopySurface(texture, 2, 2, reinterpret_cast<const uint8_t*>(texels), sizeof texels,
                                      TEXTURE_FORMAT_RGBA8));
    float* q = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLESTRIP, texture, VERTEX_FORMAT_TEXTURED, 4));
    ASSERT_NE(q, nullptr);
    TexturedVertex(q, 0, 0, 40, 8);
    TexturedVertex(q + 6, 1, 0, 56, 8);
    TexturedVertex(q + 12, 0, 1, 40, 24);
    TexturedVertex(q + 18, 1, 1, 56, 24);
    GR_Vertex_Flush();
  }
  const std::vector<Expect> scene = {
      {2, 2, 0xFF0000},   {12, 12, 0xFF0000}, {30, 30, 0x000040}, {60, 44, 0x000040}, {44, 12, 0xFF0000},
      {52, 12, 0x00FF00}, {44, 20, 0x0000FF}, {52, 20, 0xFFFFFF}, {38, 12, 0x000040}, {44, 26, 0x000040},
  };
  DeviceTexture* texture = nullptr;
};

TEST_F(GLDrawTest, TheFrameTextureHoldsTheSceneTopRowFirstAndTheBackBufferShowsItTheSameWay) {
  DrawScene();
  int format = 0;
  uint8_t* frame = GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(format, TEXTURE_FORMAT_RGBA8);
  Check("frame_texture", frame, W, H, scene);
  MemFree(frame);

  GR_Draw_FrameToBackBuffer();
  Gpu().BindBackBuffer();
  std::vector<uint8_t> back(W * H * 4);
  ASSERT_TRUE(Host_ReadPixels(0, 0, W, H, back.data()));
  Check("back_buffer", back.data(), W, H, scene);
  GR_Texture_Destroy(texture);
  Graphics_Present(true);
}

TEST_F(GLDrawTest, AMultisampledTargetIsResolvedWhenRead) {
  if (!(g_Display.multisampleSupport & 4)) GTEST_SKIP() << "no 4-sample targets on this device";
  Display_SetAntialias(4);
  DeviceTexture* target =
      GR_Texture_CreateDevice(W, H, 0, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH, TEXTURE_FORMAT_RGBA8);
  ASSERT_TRUE(Graphics_StartFrame());
  GR_RenderTarget_Push();
  GR_RenderTarget_Set(0, target);
  ASSERT_TRUE(target->resources->flags & TEXRES_MULTISAMPLED);
  Graphics_SetViewport(0, 0, W, H);
  Graphics_SetView2D(0, 0, W, H, 0);
  GR_Clear(0xFF00FF00u, 1.0f, 0, 3);
  float* t = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 3));
  ASSERT_NE(t, nullptr);
  ColourVertex(t, 0, 0, 0xFFFF0000u);
  ColourVertex(t + 4, 64, 0, 0xFFFF0000u);
  ColourVertex(t + 8, 0, 48, 0xFFFF0000u);
  GR_RenderTarget_Pop();
  uint8_t* block = GR_Texture_Read_Rect(target, 0, 0, W, H);
  ASSERT_NE(block, nullptr);
  // Solid inside and outside; the edge is blended from the samples.
  Check("resolved", block, W, H, {{4, 4, 0x0000FF}, {60, 44, 0x00FF00}});
  const uint8_t* edge = block + 4 * (24 * W + 31);  // the diagonal crosses it
  EXPECT_GT(edge[1], 0);
  EXPECT_GT(edge[2], 0);
  MemFree(block);
  GR_Texture_Destroy(target);
  Graphics_Present(false);
}

}  // namespace
