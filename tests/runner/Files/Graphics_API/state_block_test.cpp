// The device layer's state block and its flush on the recording device: what the first
// flush makes and that a flush with nothing dirty calls nothing, the factor, comparison
// and operation rules, the constant buffers' contents, draws with a user shader,
// samplers that wait for a texture, the one saved block, and device failures.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "fixtures/RecordingGpu.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
using kwtest::GpuCall;
using kwtest::GraphicsWorld;
using kwtest::RecordingDisplay;

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

template <typename T>
T Buffer(const GpuCall* call) {
  T t{};
  EXPECT_NE(call, nullptr);
  if (!call) return t;
  EXPECT_EQ(call->data.size(), sizeof(T));
  std::memcpy(&t, call->data.data(), sizeof(T) < call->data.size() ? sizeof(T) : call->data.size());
  return t;
}

class StateBlockTest : public GraphicsWorld {
 protected:
  void SetUp() override {
    GraphicsWorld::SetUp();
    display = std::make_unique<RecordingDisplay>();
    // The render-state defaults, as graphics start-up sends them.
    g_RenderStateManager.Reset();
  }
  void TearDown() override {
    display.reset();
    GraphicsWorld::TearDown();
  }
  // The flush a draw with the built-in shaders makes, with the calls it made.
  // Everything start-up left dirty sent, so that a test sees only its own changes.
  void Settle() { Flush(); }
  std::vector<std::string> Flush(bool builtIn = true) {
    gpu().Clear();
    GR_Vertex_Flush();
    g_StateManagerM.Flush(builtIn);
    return gpu().Ops();
  }
  kwtest::RecordingGpu& gpu() { return display->gpu; }
  std::unique_ptr<RecordingDisplay> display;
};

TEST_F(StateBlockTest, TheFirstFlushMakesEveryGroupAndAFlushWithNothingDirtyCallsNothing) {
  const std::vector<std::string> ops = Flush();
  std::vector<std::string> expected = {"UpdateConstantBuffer", "UpdateConstantBuffer", "UpdateConstantBuffer",
                                       "UpdateConstantBuffer", "SetBlendState",        "SetDepthStencilState",
                                       "SetRasterizerState"};
  for (int s = 0; s < 8; ++s) {
    expected.push_back("ReleaseSampler");
    expected.push_back("CreateSampler");
  }
  expected.push_back("BindSamplers");
  EXPECT_EQ(ops, expected);
  const int buffers[] = {GPU_CBUFFER_MATRICES, GPU_CBUFFER_VERTEX_MATERIAL, GPU_CBUFFER_LIGHTS,
                         GPU_CBUFFER_PIXEL_MATERIAL};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(gpu().calls[i].buffer, buffers[i]);
  EXPECT_EQ(gpu().Last("BindSamplers")->stage, 8);
  EXPECT_EQ(g_StateManagerM.dirty, 0u);
  EXPECT_TRUE(Flush().empty());
}

TEST_F(StateBlockTest, TheDefaultsBecomeTheseDescriptions) {
  Flush();
  const GpuBlendDesc& b = gpu().Last("SetBlendState")->blend;
  EXPECT_TRUE(b.enable);
  EXPECT_EQ(b.srcColour, 5);
  EXPECT_EQ(b.destColour, 6);
  EXPECT_EQ(b.writeMask, 0xFu);
  const GpuCall* ds = gpu().Last("SetDepthStencilState");
  EXPECT_FALSE(ds->depthStencil.depthEnable);
  EXPECT_EQ(ds->depthStencil.depthFunc, 4);
  EXPECT_EQ(ds->depthStencil.stencilReadMask, 0xFF);
  EXPECT_EQ(ds->depthStencil.stencilFunc, 8);
  const GpuRasterizerDesc& r = gpu().Last("SetRasterizerState")->rasterizer;
  EXPECT_FALSE(r.wireframe);
  EXPECT_EQ(r.cull, 0);
  EXPECT_TRUE(r.scissor);
  EXPECT_TRUE(r.depthClip);
  const GpuSamplerDesc& s = gpu().Last("CreateSampler")->sampler;
  EXPECT_TRUE(s.magLinear && s.minLinear && s.mipLinear);
  EXPECT_FALSE(s.anisotropic);
  EXPECT_TRUE(s.clampU && s.clampV);
  EXPECT_EQ(s.maxLod, 16.0f);
}

TEST_F(StateBlockTest, AlphaTakesTheAlphaCounterpartsOfColourFactors) {
  const struct {
    int code, colour, alpha;
  } table[] = {{1, 1, 1},   {2, 2, 2},   {3, 3, 5},   {4, 4, 6},   {5, 5, 5},   {6, 6, 6},
               {7, 7, 7},   {8, 8, 8},   {9, 9, 7},   {10, 10, 8}, {11, 11, 11}, {12, 1, 1},
               {13, 1, 1},  {14, 14, 14}, {15, 15, 15}, {0, 1, 1},  {16, 1, 1}, {-2, 1, 1}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.code);
    RenderState_Set(RS_SRCBLEND, uint32_t(t.code));
    RenderState_Set(RS_SRCBLENDALPHA, uint32_t(t.code));
    Flush();
    const GpuCall* c = gpu().Last("SetBlendState");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->blend.srcColour, t.colour);
    EXPECT_EQ(c->blend.srcAlpha, t.alpha);
  }
}

TEST_F(StateBlockTest, ComparisonsOperationsFillAndCullOutsideTheirRangesFallBack) {
  const struct {
    int code, comparison, op, cull;
    bool wireframe;
  } table[] = {{0, 8, 1, 0, false}, {1, 1, 1, 1, true}, {2, 2, 2, 2, true}, {3, 3, 3, 0, false},
               {7, 7, 7, 0, false}, {8, 8, 8, 0, false}, {9, 8, 1, 0, false}, {-1, 8, 1, 0, false}};
  for (const auto& t : table) {
    SCOPED_TRACE(t.code);
    const uint32_t v = uint32_t(t.code);
    for (int kind : {9, 26, 27, 28, 29, 2, 8}) RenderState_Set(kind, v);
    RenderState_Set(RS_STENCILMASK, 0x1234);
    Flush();
    const GpuDepthStencilDesc& d = gpu().Last("SetDepthStencilState")->depthStencil;
    EXPECT_EQ(d.depthFunc, t.comparison);
    EXPECT_EQ(d.stencilFunc, t.comparison);
    EXPECT_EQ(d.stencilFail, t.op);
    EXPECT_EQ(d.stencilDepthFail, t.op);
    EXPECT_EQ(d.stencilPass, t.op);
    EXPECT_EQ(d.stencilReadMask, 0x34);
    const GpuRasterizerDesc& r = gpu().Last("SetRasterizerState")->rasterizer;
    EXPECT_EQ(r.cull, t.cull);
    EXPECT_EQ(r.wireframe, t.wireframe);
  }
}

TEST_F(StateBlockTest, TheMaterialBuffersCarryFogLightingAndAlphaTest) {
  Settle();
  const struct {
    float start, end, rcp;
  } fogs[] = {{10, 10, 1.0f}, {10, 110, 0.01f}, {50, 10, 1.0f}};
  for (const auto& f : fogs) {
    RenderState_Set(RS_FOGSTART, Bits(f.start));
    RenderState_Set(RS_FOGEND, Bits(f.end));
    Flush();
    const auto v = Buffer<VertexMaterialConstants>(gpu().Last("UpdateConstantBuffer"));
    EXPECT_EQ(v.fogstart, f.start);
    EXPECT_FLOAT_EQ(v.rcpfogrange, f.rcp);
  }
  RenderState_Set(RS_FOGENABLE, 1);
  RenderState_Set(RS_FOGCOLOR, 0x00FF0080);
  RenderState_Set(RS_ALPHATESTENABLE, 1);
  RenderState_Set(RS_ALPHATESTREF, 51);
  RenderState_Set(RS_LIGHTING, 0);
  Flush();
  ASSERT_EQ(gpu().Count("UpdateConstantBuffer"), 2u);
  const auto v = Buffer<VertexMaterialConstants>(&gpu().calls[0]);
  EXPECT_EQ(v.fogenable, 1);
  EXPECT_EQ(v.lightingenable, 0);
  const auto p = Buffer<PixelMaterialConstants>(&gpu().calls[1]);
  EXPECT_EQ(gpu().calls[1].buffer, GPU_CBUFFER_PIXEL_MATERIAL);
  EXPECT_EQ(p.fogenable, 1);
  EXPECT_FLOAT_EQ(p.fogcol[0], 128.0f / 255);
  EXPECT_EQ(p.fogcol[1], 0.0f);
  EXPECT_FLOAT_EQ(p.fogcol[2], 1.0f);
  EXPECT_EQ(p.alphatestenable, 1);
  EXPECT_FLOAT_EQ(p.alpharef, 0.2f);
}

TEST_F(StateBlockTest, EnabledLightsFillTheArrayOfTheirKindAndTheRestStayNeutral) {
  Settle();
  Light_DefineDirection(0, 0, 0, 1, 0x0000FF);  // defined but not enabled
  Light_DefinePoint(2, 10, 20, 30, 500, 0x00FF00);
  Light_Enable(2, true);
  Light_DefineDirection(5, 0, -1, 0, 0xFFFFFF);
  Light_Enable(5, true);
  Light_SetAmbient(0x336699);
  Light_Enable(9, true);  // ignored: no such light
  Flush();
  const auto l = Buffer<LightingConstants>(gpu().Last("UpdateConstantBuffer"));
  EXPECT_EQ(gpu().Last("UpdateConstantBuffer")->buffer, GPU_CBUFFER_LIGHTS);
  EXPECT_FLOAT_EQ(l.ambientcol[0], 0x99 / 255.0f);
  EXPECT_FLOAT_EQ(l.ambientcol[2], 0x33 / 255.0f);
  EXPECT_EQ(l.ambientcol[3], 1.0f);
  const LightEntry neutral = {{0, 1, 0}, 1.0f, {0, 0, 0, 0}};
  auto same = [](const LightEntry& a, const LightEntry& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    if (i != 5) {
      EXPECT_TRUE(same(l.m_dirlights[i], neutral));
    }
    if (i != 2) {
      EXPECT_TRUE(same(l.m_pointlights[i], neutral));
    }
  }
  const LightEntry point = {{10, 20, 30}, 500, {0, 1, 0, 1}};
  EXPECT_TRUE(same(l.m_pointlights[2], point));
  EXPECT_EQ(l.m_dirlights[5].posdir[1], -1.0f);
  EXPECT_EQ(l.m_dirlights[5].diffusecol[0], 1.0f);
}

TEST_F(StateBlockTest, TheMatrixBufferHoldsWorldWorldViewAndTheirProductWithTheProjection) {
  Settle();
  const float world[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1};
  const float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};
  const float projection[16] = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  GR_Matrix_Set_World_View_Projection(world, view, projection);
  Flush();
  const auto c = Buffer<MatrixConstants>(gpu().Last("UpdateConstantBuffer"));
  EXPECT_EQ(gpu().Last("UpdateConstantBuffer")->buffer, GPU_CBUFFER_MATRICES);
  EXPECT_EQ(std::memcmp(c.worldmat, world, sizeof world), 0);
  // world x view scales by 2 and moves by (1, 2, 3) + (10, 20, 30); then the projection.
  EXPECT_EQ(c.worldviewmat[0], 2.0f);
  EXPECT_EQ(c.worldviewmat[12], 11.0f);
  EXPECT_EQ(c.worldviewmat[14], 33.0f);
  EXPECT_EQ(c.worldviewprojmat[0], 1.0f);
  EXPECT_EQ(c.worldviewprojmat[5], 0.5f);
  EXPECT_EQ(c.worldviewprojmat[12], 5.5f);
  EXPECT_EQ(c.worldviewprojmat[13], 5.5f);
}

TEST_F(StateBlockTest, AUserShaderDrawLeavesTheBuffersForTheNextBuiltInDraw) {
  g_StateManagerM.MarkDirty(SM_DIRTY_MATRICES | SM_DIRTY_ALL_STATES | SM_DIRTY_LIGHTS);
  const std::vector<std::string> ops = Flush(false);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "UpdateConstantBuffer"), 0);
  EXPECT_EQ(std::count(ops.begin(), ops.end(), "SetBlendState"), 1);
  EXPECT_EQ(g_StateManagerM.dirty, 0x7001u);
  EXPECT_EQ(Flush(), (std::vector<std::string>(4, "UpdateConstantBuffer")));
  EXPECT_EQ(g_StateManagerM.dirty, 0u);
}

TEST_F(StateBlockTest, ASamplerChangeOnAStageWithoutTextureWaitsForOne) {
  Flush();
  g_RenderStateManager.SetSamplerState(2, SS_MAGFILTER, 0);
  EXPECT_TRUE(Flush().empty());
  g_StateManagerM.SetStageHasTexture(2, true);
  EXPECT_EQ(Flush(), (std::vector<std::string>{"ReleaseSampler", "CreateSampler", "BindSamplers"}));
  EXPECT_EQ(gpu().Last("CreateSampler")->stage, 2);
  EXPECT_FALSE(gpu().Last("CreateSampler")->sampler.magLinear);
  EXPECT_EQ(gpu().Last("BindSamplers")->stage, 3);
  // With the texture there, a change marks it at once; binding again marks nothing.
  g_RenderStateManager.SetSamplerState(2, SS_MIPFILTER, 2);
  g_StateManagerM.SetStageHasTexture(2, true);
  Flush();
  EXPECT_EQ(gpu().Count("CreateSampler"), 1u);
  EXPECT_TRUE(gpu().Last("CreateSampler")->sampler.anisotropic);
}

TEST_F(StateBlockTest, ASecondSaveReplacesTheFirst) {
  RenderState_Set(RS_BLENDENABLE, 1);
  RenderState_Save();
  RenderState_Set(RS_BLENDENABLE, 0);
  RenderState_Set(RS_CULLMODE, 2);
  RenderState_Save();
  RenderState_Set(RS_CULLMODE, 1);
  g_StateManagerM.dirty = 0;
  RenderState_Restore();
  EXPECT_FALSE(g_RenderStateBlock.blendEnable);
  EXPECT_EQ(g_RenderStateBlock.cullMode, 2);
  EXPECT_EQ(g_StateManagerM.dirty, SM_DIRTY_ALL_STATES);
}

TEST_F(StateBlockTest, TheResetValuesAndTheDepthWriteOfOlderGames) {
  RenderState_Reset();
  const RenderStateBlock& b = g_RenderStateBlock;
  EXPECT_EQ(b.colourSrcBlend, 2);
  EXPECT_EQ(b.colourDestBlend, 1);
  EXPECT_FALSE(b.blendEnable);
  EXPECT_TRUE(b.depthTestEnable);
  EXPECT_TRUE(b.lightingEnable);
  EXPECT_EQ(b.fillMode, 3);
  for (bool modern : {false, true}) {
    g_GameFile.modernRuntime = modern;
    RenderState_Set(RS_ZWRITEENABLE, 0);
    RenderState_Set(RS_ZTESTENABLE, 1);
    EXPECT_EQ(b.depthWriteEnable, !modern) << modern;
  }
}

TEST_F(StateBlockTest, AFailedSamplerIsReportedOnceAndLeavesItsStageWithout) {
  gpu().samplerResult = GPU_E_FAIL;
  testing::internal::CaptureStderr();
  Flush();
  g_StateManagerM.MarkDirty(SM_DIRTY_SAMPLERS);
  Flush();
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(Boxes(err), 1);
  EXPECT_NE(err.find("Win32 function failed: HRESULT: 0x80004005\n\nCall:  at line 0 in file \n"), std::string::npos);
  // Every failed stage let go of what it made.
  EXPECT_EQ(gpu().Count("ReleaseSampler"), 16u);
  EXPECT_EQ(gpu().Count("CreateSampler"), 8u);
}

}  // namespace
