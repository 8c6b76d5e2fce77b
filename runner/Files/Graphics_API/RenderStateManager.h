#pragma once
// The render-state manager: the one cache of the 36 render states, the ten sampler
// states of each of the 8 texture stages and the texture of each stage, as asked for
// ("requested") beside what the device layer last received ("applied"). Setting a state
// only compares and flips a dirty bit; the changed states go to the device layer's
// state block (RenderState_Set, RenderState_SetSampler) in one pass at the end of each
// vertex batch flush. A 31-deep stack saves and restores whole state sets.
//
// Every piece of drawing that changes blending, depth, stencil, fog, culling, filtering
// or addressing goes through it. Game thread only.
#include <cstdint>

class IBuffer;
struct DeviceTexture;

constexpr int RENDER_STATE_COUNT = 36;
constexpr int SAMPLER_STAGE_COUNT = 8;
constexpr int SAMPLER_STATES_PER_STAGE = 10;
constexpr int SAMPLER_STATE_COUNT = SAMPLER_STAGE_COUNT * SAMPLER_STATES_PER_STAGE;
// Entries of the state stack; the last one is the spare a refused push writes.
constexpr int RENDER_STATE_STACK_SIZE = 32;

// Render states by id (the names are the keys of the script-visible state map where
// they have one). Ids 0, 3, 11, 14, 16, 19, 20, 22, 23 and 33 reach the device layer
// but change nothing there.
enum RenderStateId : int {
  RS_ZTESTENABLE = 1,
  RS_FILLMODE = 2,
  RS_ZWRITEENABLE = 4,
  RS_ALPHATESTENABLE = 5,
  RS_SRCBLEND = 6,
  RS_DESTBLEND = 7,
  RS_CULLMODE = 8,
  RS_ZFUNC = 9,
  RS_ALPHATESTREF = 10,
  RS_ALPHATESTFUNC = 11,
  RS_BLENDENABLE = 12,
  RS_FOGENABLE = 13,
  RS_FOGCOLOR = 15,
  RS_FOGSTART = 17,  // float bits
  RS_FOGEND = 18,    // float bits
  RS_LIGHTING = 21,
  RS_COLORWRITEENABLE = 24,
  RS_STENCILENABLE = 25,
  RS_STENCILFAIL = 26,
  RS_STENCILZFAIL = 27,
  RS_STENCILPASS = 28,
  RS_STENCILFUNC = 29,
  RS_STENCILREF = 30,
  RS_STENCILMASK = 31,
  RS_STENCILWRITEMASK = 32,
  RS_SEPALPHAENABLE = 33,
  RS_SRCBLENDALPHA = 34,
  RS_DESTBLENDALPHA = 35,
};

// Sampler states of one stage.
enum SamplerStateId : int {
  SS_MAGFILTER = 0,  // 1 linear, 0 point
  SS_MINFILTER = 1,
  SS_ADDRESSU = 2,   // 0 wrap, else clamp
  SS_ADDRESSV = 3,
  SS_MIPFILTER = 4,  // 0 point, 1 linear, 2 anisotropic
  SS_MINMIP = 5,     // float bits: lowest level of detail
  SS_MAXMIP = 6,     // float bits
  SS_MIPBIAS = 7,    // float bits
  SS_MAXANISO = 8,
  SS_MIPENABLE = 9,  // not a sampler field: read by the texture code
};

class RenderStateManager {
 public:
  // Zeroed, then the defaults (InitDefaults).
  RenderStateManager();

  // id 0..35; other ids are ignored.
  void SetRenderState(int id, uint32_t value);
  // The requested value; 0 outside 0..35.
  uint32_t GetRenderState(int id) const;
  // stage 0..7, state 0..9; others ignored (getters answer 0).
  void SetSamplerState(int stage, int state, uint32_t value);
  uint32_t GetSamplerState(int stage, int state) const;
  uint32_t GetAppliedSamplerState(int stage, int state) const;
  // Records the texture of a stage 0..7; marks nothing. Binding is the caller's.
  void SetTexture(int stage, DeviceTexture* texture);
  DeviceTexture* GetTexture(int stage) const;
  // Forgets a texture about to be destroyed in the stages and the pushed entries.
  void ForgetTexture(DeviceTexture* texture);

  // Whether anything waits to be sent: the vertex batch flushes before it reserves
  // when it does.
  bool AnyDirty() const { return m_anyDirty != 0; }
  // Sends the changed states to the device layer, in id and index order.
  void ApplyRenderStates();
  // Marks every state changed and sends them all now.
  void Reset();
  // Requested and applied states take their defaults; the stage textures none; every
  // state is marked changed (nothing is sent). The stack is left as it is.
  void InitDefaults();

  void PushStates();
  void PopStates(bool restoreTextures);
  // The render state id of the set pushed last; 0 when the stack is empty.
  uint32_t PeekPrevState(int id);
  int Depth() const { return m_depth; }
  // Writes the requested render states 1..35 as raw 4-byte words; returns 35.
  int SaveStates(IBuffer* buffer) const;
  // Linear (or point) magnification and minification filtering on every stage.
  void SetFilterAllStages(bool linear);

  // The state, in this order. Dirty bit n of the render mask is render state n; sampler
  // index k = stage * 10 + state is bit k % 64 of word k / 64.
  uint64_t m_renderDirty;
  uint64_t m_samplerDirty[2];
  uint32_t m_appliedRender[RENDER_STATE_COUNT];
  uint32_t m_appliedSampler[SAMPLER_STATE_COUNT];
  DeviceTexture* m_stageTextures[SAMPLER_STAGE_COUNT];
  uint32_t m_requestedRender[RENDER_STATE_COUNT];
  uint32_t m_requestedSampler[SAMPLER_STATE_COUNT];
  // The render mask with bit 0 also set while any sampler bit is.
  uint64_t m_anyDirty;
  struct StackEntry {
    uint32_t render[RENDER_STATE_COUNT];
    uint32_t sampler[SAMPLER_STATE_COUNT];
    DeviceTexture* textures[SAMPLER_STAGE_COUNT];
  };
  StackEntry m_stack[RENDER_STATE_STACK_SIZE];
  int32_t m_depth;

 private:
  void SetSamplerIndex(int index, uint32_t value);
  void UpdateAnyDirty() { m_anyDirty = m_renderDirty | ((m_samplerDirty[0] | m_samplerDirty[1]) ? 1u : 0u); }
};
extern RenderStateManager g_RenderStateManager;

// Whether stage 0 asks for linear magnification.
bool Graphics_GetInterpolation();
// Blend factors of a blend mode for colour and alpha alike: 1 additive, 2, 3
// subtractive, anything else normal.
void Graphics_SetBlendMode(int mode);
void Graphics_SetLighting(bool enable);
