// Device textures on the recording device: mip levels and their box filter, copying
// pixels in with repeated edges, reading and writing rectangles that reach outside,
// the render-target stack and what it refuses, and freeing a texture still drawn into.
#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Platform/MemoryManager.h"
#include "fixtures/Raised.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
using kwtest::RecordingGpu;

class DeviceTextureTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
  }
  void TearDown() override {
    display.reset();
    GraphicsWorld::TearDown();
  }
  static RecordingGpu& gpu() { return RecordingGpu::Get(); }
  // An RGBA8 texture whose texel i holds bytes (i, i + 1, i + 2, 255).
  static DeviceTexture* Numbered(int w, int h, uint32_t flags = 0, int mipLimit = 0) {
    DeviceTexture* t = GR_Texture_CreateDevice(w, h, mipLimit, flags, TEXTURE_FORMAT_RGBA8);
    for (int i = 0; i < w * h; ++i) {
      const uint8_t texel[4] = {uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), 255};
      std::memcpy(t->pixels + 4 * i, texel, 4);
    }
    return t;
  }
  std::unique_ptr<kwtest::RecordingDisplay> display;
};

TEST_F(DeviceTextureTest, MipLevelsFollowTheLargerSideAndTheLimit) {
  const struct {
    int w, h, limit, mode, levels;
  } cases[] = {
      {1, 1, 0, 1, 1},  {256, 64, 0, 1, 9}, {64, 64, 1, 1, 2}, {64, 64, 0, 0, 1},
      {64, 64, 0, 2, 1},  // mode 2: only a texture that wants levels gets them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " limit " << c.limit << " mode " << c.mode);
    DeviceTexture* t = Numbered(c.w, c.h, 0, c.limit);
    SetupD3DTexture(t, c.mode, nullptr, 0, 0);
    ASSERT_NE(t->resources, nullptr);
    EXPECT_EQ(t->resources->levels, c.levels);
    EXPECT_EQ(gpu().Last("CreateTexture")->level, c.levels);
    GR_Texture_Destroy(t);
  }
  DeviceTexture* wants = Numbered(8, 8, TEXTURE_CREATE_MIPS);
  SetupD3DTexture(wants, 2, nullptr, 0, 0);
  EXPECT_EQ(wants->resources->levels, 4);
  // A mip setting that no longer matches makes the objects again.
  GR_Texture_EnsureDevice(wants, true, 0, nullptr, 0, 0);
  EXPECT_EQ(wants->resources->levels, 1);
}

TEST_F(DeviceTextureTest, LowerLevelsAverageBlocksAndPairsOfTexels) {
  DeviceTexture* t = Numbered(4, 2);
  gpu().Clear();
  SetupD3DTexture(t, 1, nullptr, 0, 0);
  // 4x2 -> 2x1 (2x2 blocks) -> 1x1 (a pair).
  std::vector<const kwtest::GpuCall*> uploads;
  for (const auto& c : gpu().calls)
    if (c.op == "UploadTexture") uploads.push_back(&c);
  ASSERT_EQ(uploads.size(), 3u);
  EXPECT_EQ(uploads[1]->level, 1);
  EXPECT_EQ(uploads[1]->width, 2);
  EXPECT_EQ(uploads[1]->height, 1);
  // Block at (0,0): texels 0, 1, 4, 5 -> red (0+1+4+5)/4 = 2; at (2,0): 2, 3, 6, 7 -> 4.
  EXPECT_EQ(uploads[1]->data[0], 2);
  EXPECT_EQ(uploads[1]->data[1], 3);
  EXPECT_EQ(uploads[1]->data[4], 4);
  EXPECT_EQ(uploads[1]->data[3], 255);
  // The pair (2, 4) -> 3.
  EXPECT_EQ(uploads[2]->level, 2);
  EXPECT_EQ(uploads[2]->data[0], 3);
  EXPECT_TRUE(t->resources->flags & TEXRES_MIPS_GENERATED);
}

TEST_F(DeviceTextureTest, CopyingASmallerSourceRepeatsItsLastColumnAndRow) {
  DeviceTexture* t = GR_Texture_CreateDevice(4, 4, 0, 0, TEXTURE_FORMAT_RGBA8);
  uint32_t src[6];
  for (int i = 0; i < 6; ++i) src[i] = 0xFF000000u | uint32_t(i + 1);
  ASSERT_TRUE(Graphics::CopySurface(t, 3, 2, reinterpret_cast<const uint8_t*>(src), sizeof src, TEXTURE_FORMAT_RGBA8));
  const uint32_t* p = reinterpret_cast<const uint32_t*>(t->pixels);
  const uint32_t expected[16] = {1, 2, 3, 3,  //
                                 4, 5, 6, 6,  //
                                 4, 5, 6, 6,  //
                                 0, 0, 0, 0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i] & 0xFFFFFF, expected[i]) << "texel " << i;
  EXPECT_FALSE(Graphics::CopySurface(t, 3, 2, reinterpret_cast<const uint8_t*>(src), sizeof src - 1,
                                     TEXTURE_FORMAT_RGBA8));
  EXPECT_EQ(Logged("Graphics::CopySurface - source buffer does not have enough data for specified width/height\n"), 1);
  EXPECT_FALSE(Graphics::CopySurface(t, 3, 2, reinterpret_cast<const uint8_t*>(src), sizeof src, 12));
  EXPECT_EQ(Logged("Graphics::CopySurface - source buffer does not match format of destination texture\n"), 1);
}

TEST_F(DeviceTextureTest, ReadingAndWritingRectanglesThatReachOutside) {
  DeviceTexture* t = Numbered(8, 8);
  uint8_t* block = GR_Texture_Read_Rect(t, -2, -2, 4, 4);
  ASSERT_NE(block, nullptr);
  const uint32_t* p = reinterpret_cast<const uint32_t*>(block);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint32_t want = x < 2 || y < 2 ? 0u : 0xFF000000u | uint32_t(((y - 2) * 8 + x - 2) * 0x010101 + 0x020100);
      EXPECT_EQ(p[y * 4 + x], want) << x << "," << y;
    }
  MemFree(block);
  EXPECT_EQ(GR_Texture_Read_Rect(t, 8, 0, 4, 4), nullptr);
  EXPECT_EQ(GR_Texture_Read_Rect(t, -4, 0, 4, 4), nullptr);
  EXPECT_EQ(GR_Texture_Read_Rect(t, 0, 0, 0x40000000, 0x40000000), nullptr);

  // Writing (6, -1, 3, 2): only (6..7, 0) lands, from the source's second row.
  const uint32_t src[6] = {1, 2, 3, 4, 5, 6};
  gpu().Clear();
  GR_Texture_Write_Rect(reinterpret_cast<const uint8_t*>(src), t, 6, -1, 3, 2);
  ASSERT_EQ(gpu().Count("UploadTexture"), 1u);
  const kwtest::GpuCall* up = gpu().Last("UploadTexture");
  EXPECT_EQ(up->x, 6);
  EXPECT_EQ(up->y, 0);
  EXPECT_EQ(up->width, 2);
  ASSERT_EQ(up->data.size(), 8u);
  EXPECT_EQ(up->data[0], 4);
  EXPECT_EQ(up->data[4], 5);
}

TEST_F(DeviceTextureTest, TheTargetStackHoldsEightLevelsAndGuardsItsTextures) {
  DeviceTexture* surface = GR_Texture_CreateDevice(16, 16, 0, TEXTURE_CREATE_TARGET, TEXTURE_FORMAT_RGBA8);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(GR_RenderTarget_Push());
  EXPECT_FALSE(GR_RenderTarget_Push());
  EXPECT_EQ(GR_RenderTarget_Top(), 7);
  for (int i = 0; i < 6; ++i) GR_RenderTarget_Pop();
  ASSERT_EQ(GR_RenderTarget_Top(), 1);
  EXPECT_FALSE(GR_RenderTarget_Set(4, surface));
  EXPECT_TRUE(GR_RenderTarget_Set(2, surface));
  const kwtest::GpuCall* bind = gpu().Last("BindRenderTargets");
  ASSERT_NE(bind, nullptr);
  EXPECT_EQ(bind->targets[2].texture, surface->resources->texture);

  // Sampling what is drawn into is refused.
  GR_Texture_Set_Stage(1, surface);
  EXPECT_EQ(Logged("Trying to set texture that is also bound as surface - bailing...\n"), 1);
  EXPECT_EQ(GR_Texture_Get_Stage(1), nullptr);

  EXPECT_EQ(kwtest::RaisedMessage([&] { GR_Texture_Destroy(surface); }),
            "Cannot free this surface - call surface_reset_target before calling surface_free\n");
  EXPECT_EQ(GR_Texture_First(), surface);  // nothing was freed
  GR_RenderTarget_Pop();
  EXPECT_EQ(GR_RenderTarget_Top(), 0);
  GR_Texture_Destroy(surface);
  EXPECT_NE(GR_Texture_First(), surface);
}

TEST_F(DeviceTextureTest, AFlushLetsGoOfTheObjectsAndTheNextUseMakesThemAgain) {
  DeviceTexture* t = Numbered(4, 4);
  GR_Texture_Set_Stage(0, t);
  ASSERT_NE(t->resources, nullptr);
  EXPECT_TRUE(t->flags & TEXTURE_FLAG_RESIDENT);
  const size_t live = gpu().LiveObjects();
  GR_Texture_Flush(t);
  EXPECT_EQ(t->resources, nullptr);
  EXPECT_FALSE(t->flags & TEXTURE_FLAG_RESIDENT);
  EXPECT_EQ(gpu().LiveObjects(), live - 1);
  EXPECT_EQ(GR_Texture_Get_Stage(0), t);  // the stage keeps its texture
  GR_Texture_Prefetch(t);
  ASSERT_NE(t->resources, nullptr);
  EXPECT_EQ(gpu().textures[t->resources->texture].texels[4], 1);  // texel 1 uploaded again
}

}  // namespace
