#include "Files/Graphics_API/RenderStateManager.h"

#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Console.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/StateManagerM.h"
#include "Files/Graphics_API/VertexBatch.h"

RenderStateManager g_RenderStateManager;

namespace {
constexpr uint32_t FloatBits(float f) {
  static_assert(sizeof(float) == sizeof(uint32_t));
  return __builtin_bit_cast(uint32_t, f);
}

constexpr uint32_t kRenderDefaults[RENDER_STATE_COUNT] = {
    0,                  // 0 (keeps its value)
    0,                  // 1 ztestenable
    3,                  // 2 fill mode
    2,                  // 3
    1,                  // 4 zwriteenable
    0,                  // 5 alphatestenable
    5,                  // 6 srcblend
    6,                  // 7 destblend
    0,                  // 8 cullmode
    4,                  // 9 zfunc
    0,                  // 10 alphatestref
    5,                  // 11 alphatestfunc
    1,                  // 12 blendenable
    0,                  // 13 fogenable
    0,                  // 14
    0,                  // 15 fogcolor
    1,                  // 16
    FloatBits(0.0f),    // 17 fogstart
    FloatBits(1.0f),    // 18 fogend
    0,                  // 19
    0,                  // 20
    0,                  // 21 lighting
    0,                  // 22
    3,                  // 23
    15,                 // 24 colorwriteenable
    0,                  // 25 stencil enable
    1,                  // 26 stencil fail
    1,                  // 27 stencil depth fail
    1,                  // 28 stencil pass
    8,                  // 29 stencil function
    0,                  // 30 stencil reference
    0xFFFFFFFFu,        // 31 stencil read mask
    0xFFFFFFFFu,        // 32 stencil write mask
    0,                  // 33 sepalphaenable
    5,                  // 34 srcblendalpha
    6,                  // 35 destblendalpha
};

constexpr uint32_t kSamplerDefaults[SAMPLER_STATES_PER_STAGE] = {
    1, 1, 1, 1, 1, FloatBits(0.0f), FloatBits(16.0f), FloatBits(0.0f), 16, 2,
};

constexpr uint64_t kAllRenderBits = (uint64_t(1) << RENDER_STATE_COUNT) - 1;
constexpr uint64_t kAllSamplerBitsHigh = (uint64_t(1) << (SAMPLER_STATE_COUNT - 64)) - 1;
}  // namespace

RenderStateManager::RenderStateManager() {
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  InitDefaults();
}

void RenderStateManager::SetRenderState(int id, uint32_t value) {
  // No caller passes another id; one that did would index past the tables.
  if (unsigned(id) >= unsigned(RENDER_STATE_COUNT)) return;
  if (value == m_requestedRender[id]) return;
  m_requestedRender[id] = value;
  const uint64_t bit = uint64_t(1) << id;
  if (value == m_appliedRender[id]) m_renderDirty &= ~bit;
  else m_renderDirty |= bit;
  UpdateAnyDirty();
}

uint32_t RenderStateManager::GetRenderState(int id) const {
  return unsigned(id) < unsigned(RENDER_STATE_COUNT) ? m_requestedRender[id] : 0;
}

void RenderStateManager::SetSamplerIndex(int index, uint32_t value) {
  if (value == m_requestedSampler[index]) return;
  m_requestedSampler[index] = value;
  const uint64_t bit = uint64_t(1) << (index & 63);
  uint64_t& word = m_samplerDirty[index >> 6];
  if (value == m_appliedSampler[index]) word &= ~bit;
  else word |= bit;
  UpdateAnyDirty();
}

void RenderStateManager::SetSamplerState(int stage, int state, uint32_t value) {
  if (unsigned(stage) >= unsigned(SAMPLER_STAGE_COUNT) || unsigned(state) >= unsigned(SAMPLER_STATES_PER_STAGE)) return;
  SetSamplerIndex(stage * SAMPLER_STATES_PER_STAGE + state, value);
}

uint32_t RenderStateManager::GetSamplerState(int stage, int state) const {
  if (unsigned(stage) >= unsigned(SAMPLER_STAGE_COUNT) || unsigned(state) >= unsigned(SAMPLER_STATES_PER_STAGE)) return 0;
  return m_requestedSampler[stage * SAMPLER_STATES_PER_STAGE + state];
}

uint32_t RenderStateManager::GetAppliedSamplerState(int stage, int state) const {
  if (unsigned(stage) >= unsigned(SAMPLER_STAGE_COUNT) || unsigned(state) >= unsigned(SAMPLER_STATES_PER_STAGE)) return 0;
  return m_appliedSampler[stage * SAMPLER_STATES_PER_STAGE + state];
}

void RenderStateManager::SetTexture(int stage, DeviceTexture* texture) {
  if (unsigned(stage) < unsigned(SAMPLER_STAGE_COUNT)) m_stageTextures[stage] = texture;
}

DeviceTexture* RenderStateManager::GetTexture(int stage) const {
  return unsigned(stage) < unsigned(SAMPLER_STAGE_COUNT) ? m_stageTextures[stage] : nullptr;
}

void RenderStateManager::ForgetTexture(DeviceTexture* texture) {
  if (!texture) return;
  for (DeviceTexture*& t : m_stageTextures)
    if (t == texture) t = nullptr;
  for (int e = 0; e < m_depth; ++e)
    for (DeviceTexture*& t : m_stack[e].textures)
      if (t == texture) t = nullptr;
}

void RenderStateManager::ApplyRenderStates() {
  if (m_renderDirty) {
    uint64_t bits = m_renderDirty;
    while (bits) {
      const int id = __builtin_ctzll(bits);
      bits &= bits - 1;
      RenderState_Set(id, m_requestedRender[id]);
      m_appliedRender[id] = m_requestedRender[id];
    }
    m_renderDirty = 0;
  }
  if (m_samplerDirty[0] | m_samplerDirty[1]) {
    for (int w = 0; w < 2; ++w) {
      uint64_t bits = m_samplerDirty[w];
      while (bits) {
        const int index = w * 64 + __builtin_ctzll(bits);
        bits &= bits - 1;
        RenderState_SetSampler(index / SAMPLER_STATES_PER_STAGE, index % SAMPLER_STATES_PER_STAGE,
                               m_requestedSampler[index]);
        m_appliedSampler[index] = m_requestedSampler[index];
      }
    }
    m_samplerDirty[0] = m_samplerDirty[1] = 0;
  }
  m_anyDirty = 0;
}

void RenderStateManager::Reset() {
  m_renderDirty = kAllRenderBits;
  m_samplerDirty[0] = ~uint64_t(0);
  m_samplerDirty[1] = kAllSamplerBitsHigh;
  UpdateAnyDirty();
  ApplyRenderStates();
}

void RenderStateManager::InitDefaults() {
  for (int id = 1; id < RENDER_STATE_COUNT; ++id) m_appliedRender[id] = m_requestedRender[id] = kRenderDefaults[id];
  for (int i = 0; i < SAMPLER_STATE_COUNT; ++i)
    m_appliedSampler[i] = m_requestedSampler[i] = kSamplerDefaults[i % SAMPLER_STATES_PER_STAGE];
  for (DeviceTexture*& t : m_stageTextures) t = nullptr;
  m_renderDirty = kAllRenderBits;
  m_samplerDirty[0] = ~uint64_t(0);
  m_samplerDirty[1] = kAllSamplerBitsHigh;
  UpdateAnyDirty();
}

void RenderStateManager::PushStates() {
  StackEntry& e = m_stack[m_depth];
  std::memcpy(e.render, m_requestedRender, sizeof e.render);
  std::memcpy(e.sampler, m_requestedSampler, sizeof e.sampler);
  std::memcpy(e.textures, m_stageTextures, sizeof e.textures);
  if (m_depth >= RENDER_STATE_STACK_SIZE - 1) {
    Console_DebugPrintf("GPU state stack has run out of space\n");
    return;
  }
  ++m_depth;
}

void RenderStateManager::PopStates(bool restoreTextures) {
  if (m_depth < 1) {
    Console_DebugPrintf("Attempting to drop below bottom of GPU state stack\n");
    m_depth = 0;
  } else {
    --m_depth;
  }
  const StackEntry& e = m_stack[m_depth];
  for (int id = 0; id < RENDER_STATE_COUNT; ++id)
    if (e.render[id] != m_requestedRender[id]) SetRenderState(id, e.render[id]);
  for (int i = 0; i < SAMPLER_STATE_COUNT; ++i)
    if (e.sampler[i] != m_requestedSampler[i]) SetSamplerIndex(i, e.sampler[i]);
  if (restoreTextures) {
    GR_Vertex_Flush();
    for (int stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) GR_Texture_Set_Stage(stage, e.textures[stage]);
  }
}

uint32_t RenderStateManager::PeekPrevState(int id) {
  if (m_depth < 1) {
    Console_DebugPrintf("RenderStateManager::PeekPrevState() - state stack is empty so nothing to read\n");
    return 0;
  }
  if (unsigned(id) >= unsigned(RENDER_STATE_COUNT)) return 0;
  return m_stack[m_depth - 1].render[id];
}

int RenderStateManager::SaveStates(IBuffer* buffer) const {
  if (buffer) buffer->WriteRaw(&m_requestedRender[1], 4, RENDER_STATE_COUNT - 1);
  return RENDER_STATE_COUNT - 1;
}

void RenderStateManager::SetFilterAllStages(bool linear) {
  const uint32_t v = linear ? 1 : 0;
  for (int stage = 0; stage < SAMPLER_STAGE_COUNT; ++stage) {
    SetSamplerState(stage, SS_MAGFILTER, v);
    SetSamplerState(stage, SS_MINFILTER, v);
  }
}

bool Graphics_GetInterpolation() { return g_RenderStateManager.GetSamplerState(0, SS_MAGFILTER) == 1; }

void Graphics_SetBlendMode(int mode) {
  uint32_t src = 5, dest = 6;
  switch (mode) {
    case 1:
      dest = 2;
      break;
    case 2:
      dest = 4;
      break;
    case 3:
      src = 1;
      dest = 4;
      break;
    default:
      break;
  }
  RenderStateManager& m = g_RenderStateManager;
  m.SetRenderState(RS_SRCBLEND, src);
  m.SetRenderState(RS_DESTBLEND, dest);
  m.SetRenderState(RS_SRCBLENDALPHA, src);
  m.SetRenderState(RS_DESTBLENDALPHA, dest);
}

void Graphics_SetLighting(bool enable) { g_RenderStateManager.SetRenderState(RS_LIGHTING, enable ? 1 : 0); }
