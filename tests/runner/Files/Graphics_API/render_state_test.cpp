// The render-state manager: what reaches the device layer's state block and when, the
// dirty bits of states set back, sampler states of any stage, the state stack with its
// spare entry and its underflow, forgetting a texture, and the blend modes.
#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "runner/Files/Graphics_API/GraphicsWorld.h"

namespace {
using kwtest::GraphicsWorld;

class RenderStateTest : public GraphicsWorld {
 protected:
  RenderStateManager& m = g_RenderStateManager;
  const RenderStateBlock& block = g_RenderStateBlock;
};

uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

DeviceTexture* FakeTexture(uintptr_t n) { return reinterpret_cast<DeviceTexture*>(n * 64); }

TEST_F(RenderStateTest, TheFirstApplyAfterTheDefaultsSendsEveryStateInOrder) {
  g_GameFile.modernRuntime = false;  // the depth test then also sets depth writes
  m.InitDefaults();
  EXPECT_TRUE(m.AnyDirty());
  m.ApplyRenderStates();
  EXPECT_FALSE(m.AnyDirty());
  EXPECT_EQ(m.m_renderDirty, 0u);
  EXPECT_EQ(m.m_samplerDirty[0] | m.m_samplerDirty[1], 0u);
  // ztestenable (1, default off) went before zwriteenable (4, default on).
  EXPECT_FALSE(block.depthTestEnable);
  EXPECT_TRUE(block.depthWriteEnable);
  EXPECT_EQ(block.fillMode, 3);
  EXPECT_EQ(block.colourSrcBlend, 5);
  EXPECT_EQ(block.colourDestBlend, 6);
  EXPECT_EQ(block.alphaSrcBlend, 5);
  EXPECT_EQ(block.alphaDestBlend, 6);
  EXPECT_TRUE(block.blendEnable);
  EXPECT_EQ(block.depthFunc, 4);
  EXPECT_EQ(block.colourWriteMask, 15);
  EXPECT_EQ(block.fogEnd, 1.0f);
  EXPECT_EQ(block.stencilFunc, 8);
  EXPECT_EQ(uint32_t(block.stencilReadMask), 0xFFFFFFFFu);
  EXPECT_EQ(block.stencilPassOp, 1);
  // All 80 sampler states: the ten of every stage.
  for (int s = 0; s < 8; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(block.magFilter[s], 1);
    EXPECT_EQ(block.minFilter[s], 1);
    EXPECT_EQ(block.addressU[s], 1);
    EXPECT_EQ(block.addressV[s], 1);
    EXPECT_EQ(block.mipFilter[s], 1);
    EXPECT_EQ(block.minLod[s], 0.0f);
    EXPECT_EQ(block.maxLod[s], 16.0f);
    EXPECT_EQ(block.lodBias[s], 0.0f);
    EXPECT_EQ(block.maxAnisotropy[s], 16);
  }
  EXPECT_EQ(m.GetSamplerState(7, SS_MIPENABLE), 2u);
  // The device layer marked the groups those states feed.
  EXPECT_EQ(g_StateManagerM.dirty & (SM_DIRTY_BLEND | SM_DIRTY_DEPTHSTENCIL | SM_DIRTY_RASTERIZER |
                                     SM_DIRTY_PIXEL_MATERIAL | SM_DIRTY_VERTEX_MATERIAL),
            SM_DIRTY_BLEND | SM_DIRTY_DEPTHSTENCIL | SM_DIRTY_RASTERIZER | SM_DIRTY_PIXEL_MATERIAL |
                SM_DIRTY_VERTEX_MATERIAL);
}

TEST_F(RenderStateTest, AStateSetAndSetBackBeforeTheNextFlushCostsNothing) {
  m.ApplyRenderStates();
  g_StateManagerM.dirty = 0;
  m.SetRenderState(RS_BLENDENABLE, 0);
  EXPECT_TRUE(m.AnyDirty());
  m.SetRenderState(RS_BLENDENABLE, 1);
  EXPECT_FALSE(m.AnyDirty());
  Graphics_SetBlendMode(1);
  EXPECT_EQ(m.GetRenderState(RS_DESTBLEND), 2u);
  EXPECT_EQ(m.GetRenderState(RS_DESTBLENDALPHA), 2u);
  Graphics_SetBlendMode(0);
  EXPECT_FALSE(m.AnyDirty());
  m.ApplyRenderStates();
  EXPECT_EQ(g_StateManagerM.dirty, 0u);  // nothing reached the device layer
}

TEST_F(RenderStateTest, BlendModesSetColourAndAlphaFactorsAlike) {
  const struct {
    int mode;
    uint32_t src, dest;
  } modes[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {7, 5, 6}};
  m.SetRenderState(RS_SEPALPHAENABLE, 1);
  for (const auto& c : modes) {
    Graphics_SetBlendMode(c.mode);
    EXPECT_EQ(m.GetRenderState(RS_SRCBLEND), c.src) << c.mode;
    EXPECT_EQ(m.GetRenderState(RS_DESTBLEND), c.dest) << c.mode;
    EXPECT_EQ(m.GetRenderState(RS_SRCBLENDALPHA), c.src) << c.mode;
    EXPECT_EQ(m.GetRenderState(RS_DESTBLENDALPHA), c.dest) << c.mode;
  }
  EXPECT_EQ(m.GetRenderState(RS_SEPALPHAENABLE), 1u);
  Graphics_SetLighting(true);
  EXPECT_EQ(m.GetRenderState(RS_LIGHTING), 1u);
}

TEST_F(RenderStateTest, SamplerStatesOfEveryStageAreSentAndClearedLikeStage0s) {
  m.ApplyRenderStates();
  const struct {
    int stage, state;
    int word, bit;
  } cases[] = {{0, SS_ADDRESSU, 0, 2}, {4, SS_ADDRESSU, 0, 42}, {6, SS_MIPFILTER, 1, 0}, {7, SS_MIPENABLE, 1, 15}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stage * 10 + c.state);
    m.SetSamplerState(c.stage, c.state, 0);
    EXPECT_EQ(m.m_samplerDirty[c.word], uint64_t(1) << c.bit);
    EXPECT_EQ(m.m_anyDirty, 1u);  // the render mask is clear; bit 0 stands for the samplers
    EXPECT_EQ(m.GetAppliedSamplerState(c.stage, c.state), c.state == SS_MIPENABLE ? 2u : 1u);
    m.ApplyRenderStates();
    EXPECT_EQ(m.m_samplerDirty[0] | m.m_samplerDirty[1], 0u);
    EXPECT_EQ(m.GetAppliedSamplerState(c.stage, c.state), 0u);
  }
  EXPECT_EQ(block.addressU[4], 0);
  EXPECT_EQ(block.mipFilter[6], 0);
}

TEST_F(RenderStateTest, NumbersOutsideTheTablesAreIgnoredAndReadAsZero) {
  m.ApplyRenderStates();
  EXPECT_EQ(m.GetRenderState(36), 0u);
  EXPECT_EQ(m.GetRenderState(-1), 0u);
  EXPECT_EQ(m.GetSamplerState(8, 0), 0u);
  EXPECT_EQ(m.GetSamplerState(0, 10), 0u);
  EXPECT_EQ(m.GetAppliedSamplerState(-1, 0), 0u);
  m.SetRenderState(36, 5);
  m.SetRenderState(-4, 5);
  m.SetSamplerState(0, 10, 5);
  m.SetSamplerState(8, 0, 5);
  m.SetSamplerState(-1, 0, 5);
  EXPECT_FALSE(m.AnyDirty());
  m.SetTexture(8, FakeTexture(1));
  m.SetTexture(-1, FakeTexture(1));
  for (int s = 0; s < 8; ++s) EXPECT_EQ(m.GetTexture(s), nullptr);
}

TEST_F(RenderStateTest, ThirtyOnePushesFitAndTheThirtySecondOnlyOverwritesTheSpare) {
  for (uint32_t i = 1; i <= 31; ++i) {
    m.SetRenderState(RS_ALPHATESTREF, i);
    m.PushStates();
  }
  EXPECT_EQ(m.Depth(), 31);
  EXPECT_EQ(Logged("GPU state stack has run out of space\n"), 0);
  m.SetRenderState(RS_ALPHATESTREF, 32);
  m.PushStates();
  EXPECT_EQ(Logged("GPU state stack has run out of space\n"), 1);
  EXPECT_EQ(m.Depth(), 31);
  m.SetRenderState(RS_ALPHATESTREF, 99);
  m.PopStates(false);
  EXPECT_EQ(m.Depth(), 30);
  EXPECT_EQ(m.GetRenderState(RS_ALPHATESTREF), 31u);  // what the thirty-first push saved
  EXPECT_EQ(m.PeekPrevState(RS_ALPHATESTREF), 30u);
}

TEST_F(RenderStateTest, APopAtTheBottomLogsAndAppliesEntryZeroAgain) {
  m.SetRenderState(RS_ALPHATESTREF, 5);
  m.SetSamplerState(3, SS_MAXANISO, 4);
  m.PushStates();
  m.PopStates(false);
  m.SetRenderState(RS_ALPHATESTREF, 9);
  m.SetSamplerState(3, SS_MAXANISO, 8);
  m.PopStates(false);
  EXPECT_EQ(Logged("Attempting to drop below bottom of GPU state stack\n"), 1);
  EXPECT_EQ(m.Depth(), 0);
  EXPECT_EQ(m.GetRenderState(RS_ALPHATESTREF), 5u);
  EXPECT_EQ(m.GetSamplerState(3, SS_MAXANISO), 4u);
}

TEST_F(RenderStateTest, PeekReadsTheSetPushedLast) {
  EXPECT_EQ(m.PeekPrevState(RS_BLENDENABLE), 0u);
  EXPECT_EQ(Logged("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n"), 1);
  m.SetRenderState(RS_BLENDENABLE, 0);
  m.PushStates();
  m.SetRenderState(RS_BLENDENABLE, 1);
  EXPECT_EQ(m.PeekPrevState(RS_BLENDENABLE), 0u);
  m.SetRenderState(RS_FOGCOLOR, 0x123456);
  m.PushStates();
  EXPECT_EQ(m.PeekPrevState(RS_FOGCOLOR), 0x123456u);
  EXPECT_EQ(m.PeekPrevState(36), 0u);
  m.PopStates(false);
  m.PopStates(false);
}

TEST_F(RenderStateTest, AForgottenTextureLeavesTheStagesAndEveryPushedEntry) {
  DeviceTexture* t = FakeTexture(1);
  DeviceTexture* other = FakeTexture(2);
  m.SetTexture(3, t);
  m.SetTexture(5, other);
  m.PushStates();
  m.PushStates();
  m.ForgetTexture(nullptr);
  EXPECT_EQ(m.GetTexture(3), t);
  m.ForgetTexture(t);
  EXPECT_EQ(m.GetTexture(3), nullptr);
  EXPECT_EQ(m.GetTexture(5), other);
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(m.m_stack[e].textures[3], nullptr);
    EXPECT_EQ(m.m_stack[e].textures[5], other);
  }
}

TEST_F(RenderStateTest, SavedStatesAreTheRequestedOnes1To35) {
  m.SetRenderState(RS_FOGSTART, Bits(2.5f));
  m.SetRenderState(RS_DESTBLENDALPHA, 2);
  IBuffer buffer;
  EXPECT_EQ(m.SaveStates(&buffer), 35);
  ASSERT_EQ(buffer.m_usedSize, 35 * 4);
  uint32_t words[35];
  std::memcpy(words, buffer.m_pData, sizeof words);
  EXPECT_EQ(words[0], 0u);  // id 1, ztestenable
  EXPECT_EQ(words[RS_FOGSTART - 1], Bits(2.5f));
  EXPECT_EQ(words[RS_DESTBLENDALPHA - 1], 2u);
}

TEST_F(RenderStateTest, FilteringOfEveryStageAndTheInterpolationItReports) {
  m.SetFilterAllStages(false);
  EXPECT_FALSE(Graphics_GetInterpolation());
  for (int s = 0; s < 8; ++s) {
    EXPECT_EQ(m.GetSamplerState(s, SS_MAGFILTER), 0u);
    EXPECT_EQ(m.GetSamplerState(s, SS_MINFILTER), 0u);
    EXPECT_EQ(m.GetSamplerState(s, SS_MIPFILTER), 1u);
  }
  m.SetFilterAllStages(true);
  EXPECT_TRUE(Graphics_GetInterpolation());
}

}  // namespace
