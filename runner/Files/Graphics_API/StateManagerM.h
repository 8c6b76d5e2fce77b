#pragma once
// The device layer's render-state block and the state manager that turns it into device
// state. The render-state manager hands every changed state here (RenderState_Set,
// RenderState_SetSampler); each only stores the value and marks its group. Just before
// a draw, StateManagerM::Flush makes the dirty groups into device state: blending,
// depth and stencil, rasterizing, the samplers of up to eight stages, and the four
// constant buffers of the built-in shaders. Game thread only.
#include <cstdint>

// Codes are the runner's: blend factors 1 zero, 2 one, 3 source colour, 4 inverse
// source colour, 5 source alpha, 6 inverse source alpha, 7 destination alpha, 8 inverse
// destination alpha, 9 destination colour, 10 inverse destination colour, 11 source
// alpha saturated, 14 blend factor, 15 inverse blend factor; comparisons 1 never to 8
// always; stencil operations 1 keep to 8 decrement.
struct RenderStateBlock {
  int32_t colourSrcBlend;
  int32_t colourDestBlend;
  int32_t alphaSrcBlend;
  int32_t alphaDestBlend;
  int32_t colourWriteMask;  // low four bits: red, green, blue, alpha
  bool blendEnable;
  bool depthTestEnable;
  int32_t depthFunc;
  bool depthWriteEnable;
  bool lightingEnable;
  int32_t cullMode;  // 0 none, 1 front, 2 back (front faces clockwise)
  int32_t fillMode;  // 1 or 2 wireframe, else solid
  int32_t magFilter[8];  // 1 linear, else point
  int32_t minFilter[8];
  int32_t mipFilter[8];  // 1 linear, 2 anisotropic, else point
  int32_t addressU[8];   // 0 wrap, else clamp
  int32_t addressV[8];
  float minLod[8];
  float maxLod[8];
  float lodBias[8];
  int32_t maxAnisotropy[8];
  bool alphaTestEnable;
  int32_t alphaRef;  // 0..255
  bool fogEnable;
  int32_t fogColour;  // red in the lowest byte
  float fogStart;
  float fogEnd;
  bool stencilEnable;
  int32_t stencilRef;
  int32_t stencilReadMask;  // low byte used
  int32_t stencilWriteMask;
  int32_t stencilFunc;
  int32_t stencilFailOp;
  int32_t stencilDepthFailOp;
  int32_t stencilPassOp;
};
extern RenderStateBlock g_RenderStateBlock;

// Dirty groups of the state manager.
constexpr uint32_t SM_DIRTY_MATRICES = 0x1;
constexpr uint32_t SM_DIRTY_BLEND = 0x2;
constexpr uint32_t SM_DIRTY_DEPTHSTENCIL = 0x4;
constexpr uint32_t SM_DIRTY_RASTERIZER = 0x8;
constexpr uint32_t SM_DIRTY_SAMPLER0 = 0x10;  // << stage
constexpr uint32_t SM_DIRTY_SAMPLERS = 0xFF0;
constexpr uint32_t SM_DIRTY_PIXEL_MATERIAL = 0x1000;
constexpr uint32_t SM_DIRTY_VERTEX_MATERIAL = 0x2000;
constexpr uint32_t SM_DIRTY_LIGHTS = 0x4000;
// Every group but the matrices and the lights.
constexpr uint32_t SM_DIRTY_ALL_STATES = 0x3FFE;

// kind 1..35 (ids of the render-state manager); for 17 and 18 the value holds the bits
// of a float. Kinds without a field are ignored.
void RenderState_Set(int kind, uint32_t value);
// stage 0..7, kind 0..8 (5, 6, 7 hold float bits); marks the stage's sampler only while
// a texture is bound there. Others ignored.
void RenderState_SetSampler(int stage, int kind, uint32_t value);
// One level of save and restore; a second save overwrites the first.
void RenderState_Save();
void RenderState_Restore();
void RenderState_Reset();

struct StateManagerM {
  uint32_t dirty = 0;
  // Whether a texture is bound to each stage: a sampler change on an empty stage waits
  // until one is.
  bool stageHasTexture[8] = {};
  // The one saved copy of the block (RenderState_Save, RenderState_Restore).
  RenderStateBlock savedBlock = {};

  // Turns the dirty groups into device state; the constant buffers only while the
  // built-in shaders draw.
  void Flush(bool builtInShaders);
  // Lets go of every device object; the next flush makes what it needs.
  void Release();
  void MarkDirty(uint32_t bits) { dirty |= bits; }
  // The texture code reports each stage's binding; binding a texture to an empty stage
  // marks its sampler.
  void SetStageHasTexture(int stage, bool bound);
};
extern StateManagerM g_StateManagerM;

// The device light table the lit built-in shaders read, kept beside the state manager.
struct DeviceLightTable {
  float vector[8][3];  // direction (normalised) of a directional light, position of a point light
  float range[8];
  int32_t kind[8];  // 0 directional, 1 point
  uint8_t enabled[8];
  float colour[8][4];
  float ambient[4];
};
extern DeviceLightTable g_DeviceLights;

// Each marks the lights changed; the light index is checked by the callers (the
// defining ones ignore an index outside 0..7 themselves).
void Light_DefineDirection(int light, float dx, float dy, float dz, uint32_t colour);
void Light_DefinePoint(int light, float x, float y, float z, float range, uint32_t colour);
void Light_Enable(int light, bool enable);
void Light_SetAmbient(uint32_t colour);

// The layouts of the built-in shaders' constant buffers (std140 in the shaders).
struct MatrixConstants {
  float worldmat[16];
  float worldviewmat[16];
  float worldviewprojmat[16];
};
struct VertexMaterialConstants {
  int32_t lightingenable;
  int32_t fogenable;
  float fogstart;
  float rcpfogrange;
};
struct LightEntry {
  float posdir[3];
  float range;
  float diffusecol[4];
};
struct LightingConstants {
  float ambientcol[4];
  LightEntry m_dirlights[8];
  LightEntry m_pointlights[8];
};
// fogcol follows fogenable without a gap: the shader declares three floats there.
struct PixelMaterialConstants {
  int32_t fogenable;
  float fogcol[3];
  int32_t alphatestenable;
  float alpharef;
  float pad[2];
};
static_assert(sizeof(MatrixConstants) == 192);
static_assert(sizeof(VertexMaterialConstants) == 16);
static_assert(sizeof(LightingConstants) == 528);
static_assert(sizeof(PixelMaterialConstants) == 32);

// Back to the start: block zeroed, nothing dirty, lights off.
void StateManagerM_ResetState();
