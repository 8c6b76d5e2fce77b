// Particles drawn on the real GL device of an offscreen window and read back: a normal
// and an additive square over each other with point filtering (exact pixels), and a sheet
// of the fourteen built-in shapes compared with a committed picture the runner made
// (tests/fixtures/golden/particle_shapes.png; KW_WRITE_GOLDEN=1 writes it again, to be
// looked at before committing).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Particle/Particle.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Golden.h"
#include "fixtures/GLDisplay.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
constexpr int W = 224, H = 64;

class ParticleGLTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    kwtest::FailTestsOnGLErrors();
    ASSERT_TRUE(kwtest::OpenGLDisplay(W, H));
    Particle_CreateShapeTextures();
  }
  void TearDown() override {
    Particle_FreeAll();
    kwtest::CloseGLDisplay();
    GraphicsWorld::TearDown();
  }
  static int Still(int shape, uint32_t colour, float size) {
    const int t = ParticleType_Create();
    ParticleType_SetShape(t, shape);
    ParticleType_SetColour1(t, colour);
    ParticleType_SetSize(t, size, size, 0, 0);
    return t;
  }
  // The frame after drawing the system on a clear of the colour (0xBBGGRR).
  static uint8_t* Frame(int system, uint32_t clear) {
    if (!Graphics_StartFrame()) return nullptr;
    Graphics_SetViewport(0, 0, W, H);
    Graphics_SetView2D(0, 0, W, H, 0);
    GR_Clear(0xFF000000u | clear, 1.0f, 0, 1);
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
    GR_Vertex_Flush();
    int format = 0;
    return GR_Read_BackBuffer_Rect(0, 0, W, H, &format);
  }
  static uint32_t Rgb(const uint8_t* frame, int x, int y) {
    const uint8_t* p = frame + 4 * (y * W + x);
    return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  }
};

TEST_F(ParticleGLTest, AnAdditiveSquareAddsToTheNormalOneUnderIt) {
  g_RenderStateManager.SetFilterAllStages(false);
  const int system = ParticleSystem_Alloc(-1, true, nullptr);
  const int red = Still(2, 0x0000FF, 0.25f), green = Still(2, 0x00FF00, 0.25f);
  ParticleType_SetBlend(green, true);
  // 16 x 16 squares about (20, 20) and (28, 20): 12..27 and 20..35 across, 12..27 down.
  ParticleSystem_CreateParticles(system, 20, 20, red, 1);
  ParticleSystem_CreateParticles(system, 28.9f, 20.5f, green, 1);
  // A disk 32 pixels wide about (80, 32): its centre covered, its corners not.
  ParticleSystem_CreateParticles(system, 80, 32, Still(1, 0xFF0000, 0.5f), 1);
  uint8_t* frame = Frame(system, 0x400000);
  ASSERT_NE(frame, nullptr);
  const kwtest::KeyPixel keys[] = {
      {12, 12, 0xFF0000}, {19, 27, 0xFF0000}, {11, 12, 0x000040}, {12, 28, 0x000040},  // red alone
      {20, 12, 0xFFFF00}, {27, 27, 0xFFFF00},                                          // both: added
      {28, 12, 0x00FF40}, {35, 27, 0x00FF40}, {36, 20, 0x000040},                      // green on the clear
      {80, 32, 0x0000FF}, {65, 17, 0x000040}, {95, 47, 0x000040},                      // the disk
  };
  const std::string wrong = kwtest::WrongKeyPixels(frame, W, keys);
  EXPECT_EQ(wrong, "");
  MemFree(frame);
}

TEST_F(ParticleGLTest, TheFourteenShapesMatchTheirPicture) {
  g_RenderStateManager.SetFilterAllStages(true);
  const int system = ParticleSystem_Alloc(-1, true, nullptr);
  // Two rows of seven cells 32 pixels apart, each shape 28 pixels wide.
  for (int shape = 0; shape < 14; ++shape) {
    const float x = 16.0f + float(shape % 7) * 32.0f, y = 16.0f + float(shape / 7) * 32.0f;
    ParticleSystem_CreateParticles(system, x, y, Still(shape, 0xFFFFFF, 28.0f / 64.0f), 1);
  }
  uint8_t* frame = Frame(system, 0x000000);
  ASSERT_NE(frame, nullptr);
  // The square's inside is white; the space between cells is the clear.
  EXPECT_EQ(Rgb(frame, 16 + 2 * 32, 16), 0xFFFFFFu);
  EXPECT_EQ(Rgb(frame, 0, 0), 0x000000u);

  // Linear filtering: within a few levels of the picture, a few edge pixels excepted.
  kwtest::ExpectLikeGolden(frame, W, H, std::string(KW_GOLDEN_DIR) + "/particle_shapes.png", 3, 8);
  MemFree(frame);
}

}  // namespace
