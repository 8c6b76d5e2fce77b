// The vertex batch on the recording device: what merges into one draw and what
// splits, fans expanded to triangles, the growth of the batch's block, the ring of
// device buffers across flushes and frames, script formats that are gone, and clears
// that draw a quad when the viewport does not cover the target.
#include <cstring>
#include <memory>

#include "Files/Code/RValue.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
using kwtest::GpuCall;
using kwtest::RecordingGpu;

class VertexBatchTest : public kwtest::GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<kwtest::RecordingDisplay>();
    // A batch block of some size, as any frame after the first has.
    Quad(nullptr, PRIM_TRIANGLELIST, 60);
    GR_Vertex_Flush();
    GR_Vertex_FrameEnd();
    gpu().Clear();
  }
  void TearDown() override {
    display.reset();
    GraphicsWorld::TearDown();
  }
  static RecordingGpu& gpu() { return RecordingGpu::Get(); }

  // Reserves and fills n vertices of format 24 whose x is first, first + 1, ...
  static void Quad(DeviceTexture* t, int kind = PRIM_TRIANGLELIST, int n = 6, float first = 0) {
    float* v = static_cast<float*>(GR_Vertex_Reserve(kind, t, VERTEX_FORMAT_TEXTURED, n));
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < n; ++i) {
      const float vertex[6] = {0, 0, 0, first + float(i), 0, 0};
      std::memcpy(v + 6 * i, vertex, sizeof vertex);
    }
  }
  static float X(const GpuCall& draw, int i) {
    float v[6];
    std::memcpy(v, RecordingGpu::Vertex(draw, i), sizeof v);
    return v[3];
  }

  std::unique_ptr<kwtest::RecordingDisplay> display;
};

TEST_F(VertexBatchTest, DrawsFromOnePageMergeAndAnyChangeBetweenThemSplits) {
  DeviceTexture* page = GR_Texture_CreateDevice(8, 8, 0, 0, TEXTURE_FORMAT_RGBA8);
  DeviceTexture* other = GR_Texture_CreateDevice(8, 8, 0, 0, TEXTURE_FORMAT_RGBA8);
  Quad(page);
  Quad(page, PRIM_TRIANGLELIST, 6, 6);
  GR_Vertex_Flush();
  auto draws = gpu().Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->count, 12u);
  EXPECT_EQ(draws[0]->topology, GPU_TOPOLOGY_TRIANGLES);
  EXPECT_EQ(draws[0]->texture0, page->resources->texture);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(X(*draws[0], i), float(i));

  struct Case {
    const char* name;
    void (*between)(DeviceTexture* other);
    bool otherTexture;
  } cases[] = {
      {"texture", [](DeviceTexture*) {}, true},
      {"blend mode", [](DeviceTexture*) { Graphics_SetBlendMode(1); }, false},
      {"render state", [](DeviceTexture*) { g_RenderStateManager.SetRenderState(RS_CULLMODE, 2); }, false},
      {"sampler state", [](DeviceTexture*) { g_RenderStateManager.SetSamplerState(0, SS_ADDRESSU, 0); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gpu().Clear();
    Quad(page);
    c.between(other);
    Quad(c.otherTexture ? other : page);
    GR_Vertex_Flush();
    EXPECT_EQ(gpu().Draws().size(), 2u);
    g_RenderStateManager.InitDefaults();
    GR_Vertex_Flush();
  }
  // Strips never merge.
  gpu().Clear();
  Quad(page, PRIM_TRIANGLESTRIP, 4);
  Quad(page, PRIM_TRIANGLESTRIP, 4);
  GR_Vertex_Flush();
  EXPECT_EQ(gpu().Draws().size(), 2u);
}

TEST_F(VertexBatchTest, FansAreDrawnAsTrianglesAroundTheirFirstVertex) {
  Quad(nullptr, PRIM_TRIANGLEFAN, 5, 10);
  GR_Vertex_Flush();
  auto draws = gpu().Draws();
  ASSERT_EQ(draws.size(), 1u);
  ASSERT_EQ(draws[0]->count, 9u);
  EXPECT_EQ(draws[0]->topology, GPU_TOPOLOGY_TRIANGLES);
  const float expected[9] = {10, 11, 12, 10, 12, 13, 10, 13, 14};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(X(*draws[0], i), expected[i]);
  // No texture: the white texture is bound.
  EXPECT_EQ(draws[0]->texture0, GR_GetWhiteTexture()->resources->texture);
  gpu().Clear();
  Quad(nullptr, PRIM_TRIANGLEFAN, 2);
  GR_Vertex_Flush();
  EXPECT_TRUE(gpu().Draws().empty());
  EXPECT_EQ(GR_Vertex_FrameBatches(), 1);
}

TEST_F(VertexBatchTest, AnOverflowingBatchGrowsToHoldTheWholeRunNextTime) {
  // The block holds 2048 bytes (85 vertices of 24) since the set-up's 60.
  Quad(nullptr, PRIM_TRIANGLELIST, 60);
  Quad(nullptr, PRIM_TRIANGLELIST, 60, 60);
  GR_Vertex_Flush();
  auto draws = gpu().Draws();
  ASSERT_EQ(draws.size(), 2u);  // the overflow flushed the first sixty
  EXPECT_EQ(draws[0]->count, 60u);
  EXPECT_EQ(draws[1]->count, 60u);
  gpu().Clear();
  // Now 120 vertices (2880 bytes) fit: the block grew to 4096.
  Quad(nullptr, PRIM_TRIANGLELIST, 60);
  Quad(nullptr, PRIM_TRIANGLELIST, 60, 60);
  GR_Vertex_Flush();
  ASSERT_EQ(gpu().Draws().size(), 1u);
  EXPECT_EQ(gpu().Draws()[0]->count, 120u);
}

TEST_F(VertexBatchTest, TheRingGrowsWithinAFrameAndIsReusedFromItsStartInTheNext) {
  // The set-up's flush made the first buffer (0x90000 bytes) in the frame before.
  ASSERT_EQ(GR_Vertex_RingBufferCount(), 1);
  // More than 0x90000 bytes in one flush: a buffer of exactly that many whole vertices.
  const int big = 0x90000 / 24 + 7;
  Quad(nullptr, PRIM_TRIANGLELIST, big);
  GR_Vertex_Flush();
  ASSERT_EQ(gpu().Count("CreateVertexBuffer"), 1u);
  EXPECT_EQ(gpu().Last("CreateVertexBuffer")->size, uint32_t(big) * 24);
  EXPECT_TRUE(gpu().Last("MapVertexBuffer")->discard);
  // The next flush does not fit behind it: the first buffer, free since the last frame,
  // is taken from its start.
  Quad(nullptr, PRIM_TRIANGLELIST, 600);
  GR_Vertex_Flush();
  EXPECT_EQ(gpu().Count("CreateVertexBuffer"), 1u);
  const uint32_t first = gpu().Last("MapVertexBuffer")->handle;
  EXPECT_EQ(gpu().Last("MapVertexBuffer")->offset, 0u);
  EXPECT_TRUE(gpu().Last("MapVertexBuffer")->discard);
  // With room behind, it is written there without discarding what the draw before reads.
  Quad(nullptr, PRIM_TRIANGLELIST, 6);
  GR_Vertex_Flush();
  EXPECT_EQ(gpu().Last("MapVertexBuffer")->handle, first);
  EXPECT_EQ(gpu().Last("MapVertexBuffer")->offset, 600u * 24);
  EXPECT_FALSE(gpu().Last("MapVertexBuffer")->discard);
  EXPECT_EQ(gpu().Last("Draw")->first, 600u);
  // Both busy in this frame: a third buffer.
  Quad(nullptr, PRIM_TRIANGLELIST, big);
  GR_Vertex_Flush();
  EXPECT_EQ(gpu().Count("CreateVertexBuffer"), 2u);
  EXPECT_EQ(GR_Vertex_RingBufferCount(), 3);
  // Next frame: once the current buffer is full the first is taken again from its start.
  GR_Vertex_FrameEnd();
  Quad(nullptr, PRIM_TRIANGLELIST, big - 100);
  GR_Vertex_Flush();
  EXPECT_EQ(gpu().Count("CreateVertexBuffer"), 2u);
  EXPECT_EQ(gpu().Last("MapVertexBuffer")->handle, first);
  EXPECT_EQ(gpu().Last("MapVertexBuffer")->offset, 0u);
  EXPECT_TRUE(gpu().Last("MapVertexBuffer")->discard);
}

TEST_F(VertexBatchTest, AnEmptyFlushStillSendsThePendingStates) {
  g_RenderStateManager.SetRenderState(RS_CULLMODE, 1);
  GR_Vertex_Flush();
  EXPECT_TRUE(gpu().Draws().empty());
  EXPECT_FALSE(g_RenderStateManager.AnyDirty());
  EXPECT_EQ(g_RenderStateBlock.cullMode, 1);
}

TEST_F(VertexBatchTest, AScriptFormatThatIsGoneReservesNothing) {
  RValue r{};
  F_VertexFormatBegin(r, nullptr, nullptr, 0, nullptr);
  F_VertexFormatAddPosition3D(r, nullptr, nullptr, 0, nullptr);
  F_VertexFormatAddColour(r, nullptr, nullptr, 0, nullptr);
  F_VertexFormatEnd(r, nullptr, nullptr, 0, nullptr);
  const uint32_t id = uint32_t(r.val);
  void* v = GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, id, 3);
  ASSERT_NE(v, nullptr);
  std::memset(v, 0, 3 * 16);
  GR_Vertex_Flush();
  ASSERT_EQ(gpu().Draws().size(), 1u);
  EXPECT_EQ(gpu().Draws()[0]->stride, 16u);
  EXPECT_EQ(GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, id + 5, 3), nullptr);
  EXPECT_EQ(Logged("Invalid vertex format: 0x1000005\n"), 1);
  EXPECT_EQ(GR_Vertex_Reserve(PRIM_TRIANGLELIST, nullptr, VERTEX_FORMAT_COLOUR, 0), nullptr);
}

TEST_F(VertexBatchTest, AClearInsideASmallerViewportDrawsAQuadAndPutsEverythingBack) {
  DeviceTexture* target = GR_Texture_CreateDevice(64, 32, 0, TEXTURE_CREATE_TARGET | TEXTURE_CREATE_DEPTH,
                                                  TEXTURE_FORMAT_RGBA8);
  GR_RenderTarget_Set(0, target);
  GR_Set_Viewport(0, 0, 64, 32);
  gpu().Clear();
  GR_Clear(0x80FF0000u, 1.0f, 0, 3);
  EXPECT_EQ(gpu().Count("Clear"), 1u);
  EXPECT_EQ(gpu().Last("Clear")->clearFlags, GPU_CLEAR_COLOUR | GPU_CLEAR_DEPTH | GPU_CLEAR_STENCIL);
  EXPECT_FLOAT_EQ(gpu().Last("Clear")->colour[2], 1.0f);
  EXPECT_NEAR(gpu().Last("Clear")->colour[3], 128 / 255.0f, 1e-6);

  float view[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 5, 6, 0, 1};
  GR_Matrix_Set(MATRIX_VIEW, view);
  g_RenderStateBlock.cullMode = 2;
  GR_Set_Viewport(8, 8, 16, 16);
  gpu().Clear();
  GR_Clear(0xFF00FF00u, 0.25f, 0, 1);
  EXPECT_EQ(gpu().Count("Clear"), 0u);
  auto draws = gpu().Draws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0]->topology, GPU_TOPOLOGY_TRIANGLE_STRIP);
  ASSERT_EQ(draws[0]->stride, 16u);
  const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
  for (int i = 0; i < 4; ++i) {
    float p[3];
    uint32_t colour;
    std::memcpy(p, RecordingGpu::Vertex(*draws[0], i), 12);
    std::memcpy(&colour, RecordingGpu::Vertex(*draws[0], i) + 12, 4);
    EXPECT_EQ(p[0], corners[i][0]);
    EXPECT_EQ(p[1], corners[i][1]);
    EXPECT_EQ(p[2], 0.25f);
    EXPECT_EQ(colour, 0xFF00FF00u);
  }
  // Drawn with culling off and depth untouched, colour only.
  const GpuCall* blend = gpu().Last("SetBlendState");
  ASSERT_NE(blend, nullptr);
  EXPECT_EQ(blend->blend.writeMask, 15u);
  EXPECT_FALSE(blend->blend.enable);
  // And then everything is as it was.
  float now[16];
  GR_Matrix_Get(MATRIX_VIEW, now);
  EXPECT_EQ(std::memcmp(now, view, sizeof now), 0);
  EXPECT_EQ(g_RenderStateBlock.cullMode, 2);
  GR_RenderTarget_Set(0, nullptr);
}

}  // namespace
