// The texture table on the recording device: ids handed out and reused, and the quads
// the texture and page-entry drawers put into the batch (tiling, trimmed page entries,
// the limits on degenerate tiling).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"
#include "tools/gamedata/ImageWriter.h"

namespace {
class TextureTableTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
  }
  void TearDown() override {
    display.reset();
    GraphicsWorld::TearDown();
  }
  static kwtest::RecordingGpu& gpu() { return kwtest::RecordingGpu::Get(); }
  // A run-time texture of the given size.
  static int Texture(int w, int h) {
    std::vector<uint8_t> texels(size_t(w) * h * 4, 0xFF);
    return GR_Texture_Create_From_Data(w, h, texels.data(), int(texels.size()), 6);
  }
  // x and y of every vertex drawn since the last clear (format 24: u, v, colour, x, y, z).
  static std::vector<std::pair<float, float>> Drawn() {
    GR_Vertex_Flush();
    std::vector<std::pair<float, float>> out;
    for (const kwtest::GpuCall* d : gpu().Draws())
      for (uint32_t i = 0; i < d->count; ++i) {
        float xy[2];
        std::memcpy(xy, kwtest::RecordingGpu::Vertex(*d, int(i)) + 12, 8);
        out.push_back({xy[0], xy[1]});
      }
    gpu().Clear();
    return out;
  }
  // The left edges of the drawn quads (each six vertices, top-left first).
  static std::vector<float> Columns() {
    std::vector<float> out;
    auto v = Drawn();
    for (size_t i = 0; i < v.size(); i += 6) out.push_back(v[i].first);
    return out;
  }
  std::unique_ptr<kwtest::RecordingDisplay> display;
};
}  // namespace

TEST_F(TextureTableTest, RunTimeIdsAreReusedLowestFirstAndPageIdsAreKept) {
  const int a = Texture(4, 4), b = Texture(4, 4), c = Texture(4, 4);
  ASSERT_EQ(b, a + 1);
  ASSERT_EQ(c, a + 2);
  GR_Texture_Free(c);
  GR_Texture_Free(a);
  EXPECT_EQ(GR_Texture_Find(a), nullptr);
  EXPECT_EQ(Texture(2, 2), a);
  EXPECT_EQ(Texture(2, 2), c);

  // A page of the data file keeps its id when its texture is freed.
  std::vector<uint8_t> png = gamedata::EncodePNG(8, 4, std::vector<uint8_t>(8 * 4 * 4, 9));
  TextureChunkEntry page = {0, 0, uint32_t(png.size()), 8, 4, 0, png.data()};
  int id = -1;
  ASSERT_TRUE(Texture_CreatePages(&page, 1, &id));
  TextureEntry* e = GR_Texture_Find(id);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->width, 8);
  EXPECT_EQ(e->pageIndex, 0);
  GR_Texture_Free(id);
  EXPECT_EQ(GR_Texture_Find(id), e);
  EXPECT_EQ(e->texture, nullptr);
  EXPECT_NE(Texture(2, 2), id);
}

TEST_F(TextureTableTest, TiledTexturesStartLeftOfTheRegionAndDegenerateTilingDrawsNothing) {
  const int id = Texture(32, 16);
  // x = 37 in a region 0..100: the first column steps back to 5 - 32.
  ASSERT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 37, 0, 1, 1, true, false, 0, 0, 100, 10, 0xFFFFFF, 1));
  EXPECT_EQ(Columns(), (std::vector<float>{-27, 5, 37, 69}));
  // Without horizontal tiling one column, only when round(x) lies before the region's end.
  EXPECT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 37, 0, 1, 1, false, false, 0, 0, 100, 10, 0xFFFFFF, 1));
  EXPECT_EQ(Columns(), (std::vector<float>{37}));
  EXPECT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 99.6f, 0, 1, 1, false, false, 0, 0, 100, 10, 0xFFFFFF, 1));
  EXPECT_TRUE(Columns().empty());
  // Negative, zero and tiny scales have no tile step: nothing, and false.
  for (float scale : {-1.0f, 0.0f, 1e-6f}) {
    EXPECT_FALSE(GR_Texture_DrawTiled(id, 0, 0, 37, 0, scale, 1, true, true, 0, 0, 100, 100, 0xFFFFFF, 1)) << scale;
    EXPECT_TRUE(Columns().empty()) << scale;
  }
  // A step of one texel over a huge region is capped instead of writing millions of quads.
  EXPECT_TRUE(GR_Texture_DrawTiled(id, 0, 0, 0, 0, 1.0f / 32, 1.0f / 16, true, true, 0, 0, 1e6f, 1e6f, 0xFFFFFF, 1));
  const size_t drawn = Drawn().size();
  EXPECT_GT(drawn, 0u);
  EXPECT_LE(drawn, size_t(1) << 22);
  EXPECT_FALSE(GR_Texture_DrawTiled(12345, 0, 0, 0, 0, 1, 1, true, true, 0, 0, 10, 10, 0, 1));
}

TEST_F(TextureTableTest, PageEntriesDrawTheirTrimmedRectangle) {
  const int id = Texture(64, 64);
  TPE tpe = {8, 4, 16, 8, 3, 2, 0, 8, 20, 12, int16_t(id)};
  // Target width 0 draws one texel wide and is written back as 1.
  ASSERT_TRUE(GR_TPE_Draw(&tpe, 0, 0, 100, 50, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_EQ(tpe.cropWidth, 1);
  auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], std::make_pair(103.0f, 52.0f));  // at the offset inside the frame
  EXPECT_EQ(v[2], std::make_pair(104.0f, 60.0f));
  // A part wholly in the trimmed border draws nothing and succeeds.
  tpe.cropWidth = 16;
  EXPECT_TRUE(GR_TPE_DrawPart(&tpe, 19, 0, 1, 12, 0, 0, 1, 1, 0, 0xFFFFFF, 1));
  EXPECT_TRUE(Drawn().empty());
  // A part starting left of the trimmed rectangle moves right by the difference.
  EXPECT_TRUE(GR_TPE_DrawPart(&tpe, 1, 2, 10, 6, 40, 40, 2, 1, 0, 0xFFFFFF, 1));
  v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0], std::make_pair(44.0f, 40.0f));
  EXPECT_FALSE(GR_TPE_Draw(nullptr, 0, 0, 0, 0, 1, 1, 0, 0, 1));
}
