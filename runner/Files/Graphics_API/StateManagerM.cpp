#include "Files/Graphics_API/StateManagerM.h"

#include <cstring>

#include "Files/Graphics/Matrix.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Run/GameFile.h"

RenderStateBlock g_RenderStateBlock;
StateManagerM g_StateManagerM;
// The device ambient starts opaque black.
DeviceLightTable g_DeviceLights = {{}, {}, {}, {}, {}, {0, 0, 0, 1}};

namespace {
float FloatOf(uint32_t bits) { return __builtin_bit_cast(float, bits); }

// Alpha may not take colour factors: each becomes its alpha counterpart.
int32_t AlphaBlend(int32_t code) {
  switch (code) {
    case 2:
      return 2;
    case 3:
    case 5:
      return 5;
    case 4:
    case 6:
      return 6;
    case 7:
    case 9:
      return 7;
    case 8:
    case 10:
      return 8;
    case 11:
      return 11;
    case 14:
      return 14;
    case 15:
      return 15;
    default:
      return 1;
  }
}

int32_t ColourBlend(int32_t code) { return (code >= 2 && code <= 11) || code == 14 || code == 15 ? code : 1; }
int32_t Comparison(int32_t code) { return code >= 1 && code <= 7 ? code : 8; }
int32_t StencilOp(int32_t code) { return code >= 2 && code <= 8 ? code : 1; }

void Check(int32_t result, const char* call, int line) { GR_CheckHResult(result, call, __FILE__, line); }

void UploadMatrices() {
  MatrixConstants c;
  GR_Matrix_Get(MATRIX_WORLD, c.worldmat);
  GR_Matrix_Get(MATRIX_WORLD_VIEW, c.worldviewmat);
  float projection[16];
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  Matrix_Multiply(c.worldviewprojmat, c.worldviewmat, projection);
  Check(Gpu().UpdateConstantBuffer(GPU_CBUFFER_MATRICES, &c, sizeof c), "GR_D3D_Device->CreateBuffer", __LINE__);
}

void UploadVertexMaterial(const RenderStateBlock& b) {
  VertexMaterialConstants c;
  c.lightingenable = b.lightingEnable ? 1 : 0;
  c.fogenable = b.fogEnable ? 1 : 0;
  c.fogstart = b.fogStart;
  const float range = b.fogEnd - b.fogStart;
  c.rcpfogrange = range > 0 ? 1.0f / range : 1.0f;
  Check(Gpu().UpdateConstantBuffer(GPU_CBUFFER_VERTEX_MATERIAL, &c, sizeof c), "GR_D3D_Device->CreateBuffer",
        __LINE__);
}

void UploadLights() {
  const DeviceLightTable& L = g_DeviceLights;
  constexpr LightEntry kNeutral = {{0, 1, 0}, 1.0f, {0, 0, 0, 0}};
  LightingConstants c;
  std::memcpy(c.ambientcol, L.ambient, sizeof c.ambientcol);
  for (int i = 0; i < 8; ++i) {
    c.m_dirlights[i] = kNeutral;
    c.m_pointlights[i] = kNeutral;
    if (!L.enabled[i]) continue;
    LightEntry& e = L.kind[i] == 1 ? c.m_pointlights[i] : c.m_dirlights[i];
    std::memcpy(e.posdir, L.vector[i], sizeof e.posdir);
    e.range = L.range[i];
    std::memcpy(e.diffusecol, L.colour[i], sizeof e.diffusecol);
  }
  Check(Gpu().UpdateConstantBuffer(GPU_CBUFFER_LIGHTS, &c, sizeof c), "GR_D3D_Device->CreateBuffer", __LINE__);
}

void UploadPixelMaterial(const RenderStateBlock& b) {
  PixelMaterialConstants c{};
  c.fogenable = b.fogEnable ? 1 : 0;
  constexpr float kByte = 1.0f / 255.0f;
  c.fogcol[0] = float(b.fogColour & 0xFF) * kByte;
  c.fogcol[1] = float((b.fogColour >> 8) & 0xFF) * kByte;
  c.fogcol[2] = float((b.fogColour >> 16) & 0xFF) * kByte;
  c.alphatestenable = b.alphaTestEnable ? 1 : 0;
  c.alpharef = float(b.alphaRef) / 255.0f;
  Check(Gpu().UpdateConstantBuffer(GPU_CBUFFER_PIXEL_MATERIAL, &c, sizeof c), "GR_D3D_Device->CreateBuffer",
        __LINE__);
}

void ApplyBlend(const RenderStateBlock& b) {
  GpuBlendDesc d;
  d.enable = b.blendEnable;
  d.srcColour = ColourBlend(b.colourSrcBlend);
  d.destColour = ColourBlend(b.colourDestBlend);
  d.srcAlpha = AlphaBlend(b.alphaSrcBlend);
  d.destAlpha = AlphaBlend(b.alphaDestBlend);
  d.writeMask = uint32_t(b.colourWriteMask) & 0xF;
  Check(Gpu().SetBlendState(&d), "GR_D3D_Device->CreateBlendState", __LINE__);
}

void ApplyDepthStencil(const RenderStateBlock& b) {
  GpuDepthStencilDesc d;
  d.depthEnable = b.depthTestEnable;
  d.depthWrite = b.depthWriteEnable;
  d.depthFunc = Comparison(b.depthFunc);
  d.stencilEnable = b.stencilEnable;
  d.stencilReadMask = uint8_t(b.stencilReadMask);
  d.stencilWriteMask = uint8_t(b.stencilWriteMask);
  d.stencilFail = StencilOp(b.stencilFailOp);
  d.stencilDepthFail = StencilOp(b.stencilDepthFailOp);
  d.stencilPass = StencilOp(b.stencilPassOp);
  d.stencilFunc = Comparison(b.stencilFunc);
  Check(Gpu().SetDepthStencilState(&d, uint32_t(b.stencilRef)), "GR_D3D_Device->CreateDepthStencilState", __LINE__);
}

void ApplyRasterizer(const RenderStateBlock& b) {
  GpuRasterizerDesc d;
  d.wireframe = b.fillMode == 1 || b.fillMode == 2;
  d.cull = b.cullMode == 1 || b.cullMode == 2 ? b.cullMode : 0;
  d.depthClip = true;
  d.scissor = true;
  Check(Gpu().SetRasterizerState(&d), "GR_D3D_Device->CreateRasterizerState", __LINE__);
}

bool MakeSampler(const RenderStateBlock& b, int s) {
  GpuSamplerDesc d;
  d.anisotropic = b.mipFilter[s] == 2;
  d.magLinear = b.magFilter[s] == 1;
  d.minLinear = b.minFilter[s] == 1;
  d.mipLinear = b.mipFilter[s] == 1;
  d.clampU = b.addressU[s] != 0;
  d.clampV = b.addressV[s] != 0;
  d.mipLodBias = b.lodBias[s];
  d.maxAnisotropy = uint32_t(b.maxAnisotropy[s]);
  d.minLod = b.minLod[s];
  d.maxLod = b.maxLod[s];
  const int32_t result = Gpu().CreateSampler(s, &d);
  if (Gpu_Failed(result)) {
    GR_CheckHResult(result, "", "", 0);
    Gpu().ReleaseSampler(s);
    return false;
  }
  return true;
}
}  // namespace

void RenderState_Set(int kind, uint32_t value) {
  RenderStateBlock& b = g_RenderStateBlock;
  StateManagerM& m = g_StateManagerM;
  const int32_t v = int32_t(value);
  switch (kind) {
    case 1:
      b.depthTestEnable = value != 0;
      if (!g_GameFile.modernRuntime) b.depthWriteEnable = value != 0;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 2:
      b.fillMode = v;
      m.dirty |= SM_DIRTY_RASTERIZER;
      break;
    case 4:
      b.depthWriteEnable = value != 0;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 5:
      b.alphaTestEnable = value != 0;
      m.dirty |= SM_DIRTY_PIXEL_MATERIAL;
      break;
    case 6:
      b.colourSrcBlend = v;
      m.dirty |= SM_DIRTY_BLEND;
      break;
    case 7:
      b.colourDestBlend = v;
      m.dirty |= SM_DIRTY_BLEND;
      break;
    case 8:
      b.cullMode = v;
      m.dirty |= SM_DIRTY_RASTERIZER;
      break;
    case 9:
      b.depthFunc = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 10:
      b.alphaRef = v;
      m.dirty |= SM_DIRTY_PIXEL_MATERIAL;
      break;
    case 12:
      b.blendEnable = value != 0;
      m.dirty |= SM_DIRTY_BLEND;
      break;
    case 13:
      b.fogEnable = value != 0;
      m.dirty |= SM_DIRTY_PIXEL_MATERIAL | SM_DIRTY_VERTEX_MATERIAL;
      break;
    case 15:
      b.fogColour = v;
      m.dirty |= SM_DIRTY_PIXEL_MATERIAL;
      break;
    case 17:
      b.fogStart = FloatOf(value);
      m.dirty |= SM_DIRTY_VERTEX_MATERIAL;
      break;
    case 18:
      b.fogEnd = FloatOf(value);
      m.dirty |= SM_DIRTY_VERTEX_MATERIAL;
      break;
    case 21:
      b.lightingEnable = value != 0;
      m.dirty |= SM_DIRTY_VERTEX_MATERIAL;
      break;
    case 24:
      b.colourWriteMask = v;
      m.dirty |= SM_DIRTY_BLEND;
      break;
    case 25:
      b.stencilEnable = value != 0;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 26:
      b.stencilFailOp = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 27:
      b.stencilDepthFailOp = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 28:
      b.stencilPassOp = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 29:
      b.stencilFunc = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 30:
      b.stencilRef = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 31:
      b.stencilReadMask = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 32:
      b.stencilWriteMask = v;
      m.dirty |= SM_DIRTY_DEPTHSTENCIL;
      break;
    case 34:
      b.alphaSrcBlend = v;
      m.dirty |= SM_DIRTY_BLEND;
      break;
    case 35:
      b.alphaDestBlend = v;
      m.dirty |= SM_DIRTY_BLEND;
      break;
    default:
      break;
  }
}

void RenderState_SetSampler(int stage, int kind, uint32_t value) {
  if (unsigned(stage) > 7u || unsigned(kind) > 8u) return;
  RenderStateBlock& b = g_RenderStateBlock;
  const int32_t v = int32_t(value);
  switch (kind) {
    case 0:
      b.magFilter[stage] = v;
      break;
    case 1:
      b.minFilter[stage] = v;
      break;
    case 2:
      b.addressU[stage] = v;
      break;
    case 3:
      b.addressV[stage] = v;
      break;
    case 4:
      b.mipFilter[stage] = v;
      break;
    case 5:
      b.minLod[stage] = FloatOf(value);
      break;
    case 6:
      b.maxLod[stage] = FloatOf(value);
      break;
    case 7:
      b.lodBias[stage] = FloatOf(value);
      break;
    case 8:
      b.maxAnisotropy[stage] = v;
      break;
  }
  if (g_StateManagerM.stageHasTexture[stage]) g_StateManagerM.dirty |= SM_DIRTY_SAMPLER0 << stage;
}

void RenderState_Save() { g_StateManagerM.savedBlock = g_RenderStateBlock; }

void RenderState_Restore() {
  g_RenderStateBlock = g_StateManagerM.savedBlock;
  g_StateManagerM.dirty |= SM_DIRTY_ALL_STATES;
}

void RenderState_Reset() {
  RenderStateBlock& b = g_RenderStateBlock;
  b.colourSrcBlend = 2;
  b.colourDestBlend = 1;
  b.alphaSrcBlend = 2;
  b.alphaDestBlend = 1;
  b.blendEnable = false;
  b.depthTestEnable = true;
  b.lightingEnable = true;
  b.cullMode = 0;
  b.fillMode = 3;
  g_StateManagerM.dirty |= SM_DIRTY_ALL_STATES;
}

void StateManagerM::Flush(bool builtInShaders) {
  if (!dirty) return;
  const RenderStateBlock& b = g_RenderStateBlock;
  if (builtInShaders) {
    if (dirty & SM_DIRTY_MATRICES) UploadMatrices();
    if (dirty & SM_DIRTY_VERTEX_MATERIAL) UploadVertexMaterial(b);
    if (dirty & SM_DIRTY_LIGHTS) UploadLights();
    if (dirty & SM_DIRTY_PIXEL_MATERIAL) UploadPixelMaterial(b);
  }
  if (dirty & SM_DIRTY_BLEND) ApplyBlend(b);
  if (dirty & SM_DIRTY_DEPTHSTENCIL) ApplyDepthStencil(b);
  if (dirty & SM_DIRTY_RASTERIZER) ApplyRasterizer(b);
  if (dirty & SM_DIRTY_SAMPLERS) {
    int highest = -1;
    for (int s = 0; s < 8; ++s) {
      const uint32_t bit = SM_DIRTY_SAMPLER0 << s;
      if (!(dirty & bit)) continue;
      Gpu().ReleaseSampler(s);
      MakeSampler(b, s);
      dirty &= ~bit;
      highest = s;
    }
    Gpu().BindSamplers(highest + 1);
  }
  // Buffers the user shader's draw did not write wait for the next built-in draw.
  dirty = builtInShaders ? 0 : dirty & (SM_DIRTY_MATRICES | SM_DIRTY_PIXEL_MATERIAL | SM_DIRTY_VERTEX_MATERIAL |
                                        SM_DIRTY_LIGHTS);
}

void StateManagerM::Release() { Gpu().ReleaseStateObjects(); }

void StateManagerM::SetStageHasTexture(int stage, bool bound) {
  if (unsigned(stage) > 7u) return;
  if (bound && !stageHasTexture[stage]) dirty |= SM_DIRTY_SAMPLER0 << stage;
  stageHasTexture[stage] = bound;
}

void Light_DefineDirection(int light, float dx, float dy, float dz, uint32_t colour) {
  if (unsigned(light) > 7u) return;
  DeviceLightTable& L = g_DeviceLights;
  L.kind[light] = 0;
  L.vector[light][0] = dx;
  L.vector[light][1] = dy;
  L.vector[light][2] = dz;
  L.colour[light][0] = float(colour & 0xFF) / 255.0f;
  L.colour[light][1] = float((colour >> 8) & 0xFF) / 255.0f;
  L.colour[light][2] = float((colour >> 16) & 0xFF) / 255.0f;
  L.colour[light][3] = 1.0f;
  g_StateManagerM.dirty |= SM_DIRTY_LIGHTS;
}

void Light_DefinePoint(int light, float x, float y, float z, float range, uint32_t colour) {
  if (unsigned(light) > 7u) return;
  DeviceLightTable& L = g_DeviceLights;
  L.kind[light] = 1;
  L.vector[light][0] = x;
  L.vector[light][1] = y;
  L.vector[light][2] = z;
  L.range[light] = range;
  L.colour[light][0] = float(colour & 0xFF) / 255.0f;
  L.colour[light][1] = float((colour >> 8) & 0xFF) / 255.0f;
  L.colour[light][2] = float((colour >> 16) & 0xFF) / 255.0f;
  L.colour[light][3] = 1.0f;
  g_StateManagerM.dirty |= SM_DIRTY_LIGHTS;
}

void Light_Enable(int light, bool enable) {
  // The built-ins check the index; one that slipped through must not write past.
  if (unsigned(light) > 7u) return;
  g_DeviceLights.enabled[light] = enable ? 1 : 0;
  g_StateManagerM.dirty |= SM_DIRTY_LIGHTS;
}

void Light_SetAmbient(uint32_t colour) {
  float* a = g_DeviceLights.ambient;
  a[0] = float(colour & 0xFF) / 255.0f;
  a[1] = float((colour >> 8) & 0xFF) / 255.0f;
  a[2] = float((colour >> 16) & 0xFF) / 255.0f;
  a[3] = 1.0f;
  g_StateManagerM.dirty |= SM_DIRTY_LIGHTS;
}

void StateManagerM_ResetState() {
  g_RenderStateBlock = RenderStateBlock{};
  g_StateManagerM = StateManagerM{};
  g_DeviceLights = DeviceLightTable{};
  g_DeviceLights.ambient[3] = 1.0f;
}
