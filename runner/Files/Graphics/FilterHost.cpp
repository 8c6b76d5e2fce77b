// Filter effects: the FilterHost struct, its hooks, and running its shader over a layer
// or over everything drawn so far.
#include "Files/Graphics/FilterHost.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/RValue.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Graphics/Matrix.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DeviceShader.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Matrices.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Shader/Shader.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "Window.h"

namespace {
constexpr int EV_DRAW = 8;
constexpr const char* kBuiltinUniforms[6] = {"kw_vTime",           "kw_pTime",      "kw_pSurfaceDimensions",
                                             "kw_pSurfaceTexelSize", "kw_pCamOffset", "kw_pPreMultiplyAlpha"};
enum { U_VTIME, U_PTIME, U_DIMENSIONS, U_TEXELSIZE, U_CAMOFFSET, U_PREMULTIPLY };

struct FilterHostState {
  QXObjectBase* prototype = nullptr;
};
FilterHostState s_filters;

FilterHost* Host(QXObjectBase* self) {
  return self && self->m_kind == OBJECT_KIND_FILTERHOST ? static_cast<FilterHost*>(self) : nullptr;
}

void F_Forget(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetUndefined(&result);
  if (FilterHost* h = Host(self)) h->m_tempSurface = -1;
}
void F_Step(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetUndefined(&result);
  if (FilterHost* h = Host(self)) h->Step();
}
void F_LayerBegin(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetUndefined(&result);
  if (FilterHost* h = Host(self)) h->LayerBegin();
}
void F_LayerEnd(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetUndefined(&result);
  if (FilterHost* h = Host(self)) h->LayerEnd();
}
void F_Nothing(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetUndefined(&result); }
void F_RoomEnd(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetUndefined(&result);
  if (FilterHost* h = Host(self)) h->RoomEnd();
}

void AddMethod(QXObjectBase* proto, const char* name, TRoutine fn, int argc) {
  RValue* slot = proto->GetMemberForWrite(name);
  RValue_SetObject(slot, Function_MakeNativeObject(fn, argc, false), proto);
}

bool InDrawEvent() { return g_Error.eventType == EV_DRAW && g_Error.eventSubtype == 0; }

bool IsTrue(QXObjectBase* obj, const char* name) {
  const int id = Variable_FindIdByName(name);
  const RValue* v = id >= 0 ? obj->FindSlot(id) : nullptr;
  return v && RValue_Kind(v) != VALUE_UNSET && RValue_AsBool(v);
}

const RValue* Member(QXObjectBase* obj, const char* name) {
  const int id = name ? Variable_FindIdByName(name) : -1;
  const RValue* v = id >= 0 ? obj->FindSlot(id) : nullptr;
  return v && RValue_Kind(v) != VALUE_UNSET ? v : nullptr;
}

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
const float kFlipY[16] = {1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

void SetIdentityMatrices() { GR_Matrix_Set_World_View_Projection(kIdentity, kIdentity, kIdentity); }

void ApplyDefaultCamera(const float view[16], const float projection[16]) {
  CCamera* camera = CameraManager().GetDefaultCamera();
  if (!camera) return;
  camera->SetViewMatrix(view);
  camera->SetProjectionMatrix(projection);
  camera->Apply();
}

void SetPair(int handle, double a, double b) {
  if (handle < 0) return;
  const double v[4] = {a, b, 0, 0};
  Shader_SetUniformFloats(handle, 2, v);
}

double Inverse(int size) { return size < 1 ? 0 : 1.0 / double(size); }

// The sprite's first frame on a sampler stage with the parameter's options.
void BindSampler(const EffectParameterInfo& p, int slot, int dimensions, int texelSize, int spriteIndex) {
  const CSprite* sprite = Sprite_Get(spriteIndex);
  if (!sprite || sprite->m_spriteType != SPRITE_KIND_BITMAP || sprite->m_pSkeleton || slot < 0) return;
  DeviceTexture* texture = nullptr;
  if (const TPE* tpe = sprite->FrameTPE(0)) {
    if (const TextureEntry* e = GR_Texture_Get(tpe->tp)) texture = e->texture;
  } else if (sprite->FrameTextureId(0) >= 0) {
    texture = GR_Texture_Get_Device(sprite->FrameTextureId(0));
  }
  if (!texture) return;
  GR_Vertex_Flush();
  GR_Texture_Set_Stage(slot, texture);
  SetPair(dimensions, sprite->m_width, sprite->m_height);
  SetPair(texelSize, Inverse(sprite->m_width), Inverse(sprite->m_height));
  RenderStateManager& rs = g_RenderStateManager;
  const uint32_t address = p.repeat ? 0 : 1;
  const uint32_t filter = p.filter ? 1 : 0;
  rs.SetSamplerState(slot, SS_ADDRESSU, address);
  rs.SetSamplerState(slot, SS_ADDRESSV, address);
  rs.SetSamplerState(slot, SS_MAGFILTER, filter);
  rs.SetSamplerState(slot, SS_MINFILTER, filter);
}

// A parameter member into its uniform: one value, or an array of them.
void SetParameter(const EffectParameterInfo& p, const RValue* v, int uniform, int dimensions, int texelSize) {
  if (RValue_Kind(v) == VALUE_ARRAY) {
    RefDynamicArrayOfRValue* a = v->pArray;
    const int n = a ? a->m_length : 0;
    if (n <= 0 || uniform < 0) return;
    if (p.type == EFFECT_PARAM_FLOAT) {
      float* f = (float*)MemAlloc_CodeMain(sizeof(float) * size_t(n));
      for (int i = 0; i < n; ++i) f[i] = float(RValue_AsReal(&a->m_pElements[i]));
      Shader_SetUniformFArray(uniform, n, f);
      MemFree(f);
    } else if (p.type == EFFECT_PARAM_INT || p.type == EFFECT_PARAM_BOOL) {
      int32_t* k = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * size_t(n));
      for (int i = 0; i < n; ++i) k[i] = int32_t(RValue_AsReal(&a->m_pElements[i]));
      Shader_SetUniformIArray(uniform, n, k);
      MemFree(k);
    }
    return;
  }
  switch (p.type) {
    case EFFECT_PARAM_FLOAT: {
      if (uniform < 0) return;
      const double f[4] = {RValue_AsReal(v), 0, 0, 0};
      Shader_SetUniformFloats(uniform, 1, f);
      break;
    }
    case EFFECT_PARAM_INT:
    case EFFECT_PARAM_BOOL: {
      if (uniform < 0) return;
      const double k[4] = {double(RValue_AsInt32(v)), 0, 0, 0};
      Shader_SetUniformInts(uniform, 1, k);
      break;
    }
    case EFFECT_PARAM_SAMPLER:
      BindSampler(p, uniform, dimensions, texelSize, RValue_AsInt32(v));
      break;
    default:
      break;
  }
}

// The source as one quad over the whole target, in clip space.
void DrawCovering(int surface, int width, int height) {
  GR_Surface_Draw_Ext(surface, -1.0f, 1.0f, 2.0f / float(width), -2.0f / float(height), 0.0f, 0xFFFFFF, 1.0f);
  GR_Vertex_Flush();
}
}  // namespace

FilterHost::FilterHost(Shader* shader, EffectInfo* info)
    : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET), m_pShader(shader), m_pInfo(info) {
  RegisterWithCollector(OBJECT_KIND_FILTERHOST);
  const bool made = s_filters.prototype == nullptr;
  InitClass(&s_filters.prototype, "FilterHost", "FilterHostPrototype", nullptr, 0);
  if (made) {
    QXObjectBase* proto = s_filters.prototype;
    AddMethod(proto, "cleanup", F_Forget, 0);
    AddMethod(proto, "@@Dispose@@", F_Forget, 0);
    AddMethod(proto, "step", F_Step, 0);
    AddMethod(proto, "layer_begin", F_LayerBegin, 1);
    AddMethod(proto, "layer_end", F_LayerEnd, 1);
    AddMethod(proto, "room_start", F_Nothing, 0);
    AddMethod(proto, "room_end", F_RoomEnd, 0);
  }
  const int n = info ? info->parameterCount : 0;
  if (n > 0) {
    m_uniform = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * size_t(n));
    m_dimensions = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * size_t(n));
    m_texelSize = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * size_t(n));
    for (int i = 0; i < n; ++i) m_uniform[i] = m_dimensions[i] = m_texelSize[i] = -1;
  }
  if (shader) {
    for (int i = 0; i < 6; ++i) m_builtin[i] = Shader_GetUniform(shader, kBuiltinUniforms[i]);
    BindSurfaceUniforms();
  }
}

FilterHost::~FilterHost() {
  MemFree(m_uniform);
  MemFree(m_dimensions);
  MemFree(m_texelSize);
}

void FilterHost::Free(bool keepSmallMap) {
  QXObjectBase::Free(keepSmallMap);
  delete this;
}

void FilterHost::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  QXObjectBase::FreeFromGCThread(keepSmallMap, deferred);
  delete this;
}

void FilterHost::BindSurfaceUniforms() {
  if (!m_pShader || !m_pInfo) return;
  for (int j = 0; j < m_pInfo->parameterCount; ++j) {
    const EffectParameterInfo& p = m_pInfo->parameters[j];
    const char* name = p.name ? p.name : "";
    if (p.type == EFFECT_PARAM_SAMPLER) {
      char buffer[256];
      m_uniform[j] = Shader_GetSamplerIndex(m_pShader, name);
      std::snprintf(buffer, sizeof buffer, "%sDimensions", name);
      m_dimensions[j] = Shader_GetUniform(m_pShader, buffer);
      std::snprintf(buffer, sizeof buffer, "%sTexelSize", name);
      m_texelSize[j] = Shader_GetUniform(m_pShader, buffer);
    } else {
      m_uniform[j] = Shader_GetUniform(m_pShader, name);
      m_dimensions[j] = m_texelSize[j] = -1;
    }
  }
}

void FilterHost::Step() {
  const int64_t now = Timing_Time();
  if (m_clockStart < 0) {
    m_clockStart = now;
  } else {
    m_elapsed = now - m_clockStart;
  }
}

void FilterHost::RoomEnd() {
  if (m_tempSurface >= 0 && GR_Surface_Exists(m_tempSurface)) GR_Surface_Free(m_tempSurface, false);
  m_tempSurface = -1;
}

void FilterHost::LayerBegin() {
  if (!InDrawEvent() || !IsTrue(this, "kwAffectsSingleLayerOnly")) return;
  const int target = GR_Surface_Get_Target();
  int width = g_Display.backBufferWidth, height = g_Display.backBufferHeight;
  if (target >= 0 && GR_Surface_Exists(target)) {
    width = GR_Surface_Get_Width(target);
    height = GR_Surface_Get_Height(target);
  }
  if (width < 1 || height < 1) return;
  m_tempSurface = TempSurfacePool_Acquire(width, height);
  if (m_tempSurface < 0) return;

  float projection[16];
  GR_Matrix_Get(MATRIX_WORLD, m_savedWorld);
  GR_Matrix_Get(MATRIX_VIEW, m_savedView);
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  Matrix_Multiply(m_savedProjection, projection, kFlipY);

  if (!GR_Surface_Set_Target(0, m_tempSurface)) {
    TempSurfacePool_Release(m_tempSurface);
    m_tempSurface = -1;
    return;
  }
  Draw_ClearAlpha(0, 0.0f);
  GR_Matrix_Set(MATRIX_WORLD, m_savedWorld);
  Views_MarkChanged();
  ApplyDefaultCamera(m_savedView, m_savedProjection);

  RenderStateManager& rs = g_RenderStateManager;
  rs.PushStates();
  if (rs.GetRenderState(RS_SEPALPHAENABLE) == 0 && rs.GetRenderState(RS_SRCBLEND) == 5 &&
      rs.GetRenderState(RS_DESTBLEND) == 6) {
    // Alpha accumulates in the transparent surface as it would over an opaque one.
    rs.SetRenderState(RS_SEPALPHAENABLE, 1);
    rs.SetRenderState(RS_SRCBLENDALPHA, 8);
    rs.SetRenderState(RS_DESTBLENDALPHA, 2);
  }
}

void FilterHost::LayerEnd() {
  if (!InDrawEvent()) return;
  const int target = GR_Surface_Get_Target();
  if (target < 0 || !GR_Surface_Exists(target)) return;
  RenderStateManager& rs = g_RenderStateManager;
  const bool single = m_tempSurface >= 0;
  int source = target, scratch = -1;
  int width = GR_Surface_Get_Width(target), height = GR_Surface_Get_Height(target);
  if (single) {
    GR_Vertex_Flush();
    rs.PopStates(true);
    GR_Surface_Pop();
    GR_Matrix_Set(MATRIX_WORLD, m_savedWorld);
    Views_MarkChanged();
    ApplyDefaultCamera(m_savedView, m_savedProjection);
    source = m_tempSurface;
    width = GR_Surface_Get_Width(source);
    height = GR_Surface_Get_Height(source);
  } else {
    scratch = TempSurfacePool_Acquire(width, height);
    if (scratch < 0) return;
  }
  if (width < 1 || height < 1) return;

  Shader* remembered = Shader_GetCurrent();
  rs.PushStates();
  float world[16], view[16], projection[16];
  GR_Matrix_Get(MATRIX_WORLD, world);
  GR_Matrix_Get(MATRIX_VIEW, view);
  GR_Matrix_Get(MATRIX_PROJECTION, projection);
  const float depth = GR_GetDepth();
  float camX = 0, camY = 0;
  if (const CCamera* camera = CameraManager().GetActiveCamera()) {
    camX = camera->GetViewX();
    camY = camera->GetViewY();
  }

  if (!single) GR_Surface_Set_Target(0, scratch);

  Shader_SetPending(m_pShader);
  Shader_Apply();
  rs.SetRenderState(RS_ZTESTENABLE, 0);
  rs.SetRenderState(RS_ZWRITEENABLE, 0);
  rs.SetRenderState(RS_BLENDENABLE, 0);
  rs.SetRenderState(RS_COLORWRITEENABLE, 0xF);
  rs.SetRenderState(RS_CULLMODE, 0);
  SetIdentityMatrices();

  const double seconds = double(m_elapsed) / 1000000.0;
  const double t[4] = {seconds, 0, 0, 0};
  for (int u : {U_VTIME, U_PTIME}) {
    if (m_builtin[u] >= 0) Shader_SetUniformFloats(m_builtin[u], 1, t);
  }
  SetPair(m_builtin[U_DIMENSIONS], width, height);
  SetPair(m_builtin[U_TEXELSIZE], Inverse(width), Inverse(height));
  SetPair(m_builtin[U_CAMOFFSET], camX, camY);
  if (m_builtin[U_PREMULTIPLY] >= 0) {
    const double k[4] = {single ? 1.0 : 0.0, 0, 0, 0};
    Shader_SetUniformFloats(m_builtin[U_PREMULTIPLY], 1, k);
  }
  for (int j = 0; m_pInfo && j < m_pInfo->parameterCount; ++j) {
    const EffectParameterInfo& p = m_pInfo->parameters[j];
    if (const RValue* v = Member(this, p.name)) SetParameter(p, v, m_uniform[j], m_dimensions[j], m_texelSize[j]);
  }
  if (single) {
    // Premultiplied-alpha compositing of the layer over what lies beneath it.
    rs.SetRenderState(RS_BLENDENABLE, 1);
    rs.SetRenderState(RS_SEPALPHAENABLE, 0);
    rs.SetRenderState(RS_SRCBLEND, 2);
    rs.SetRenderState(RS_DESTBLEND, 6);
  }
  GR_SetDepth(0);
  DrawCovering(source, width, height);

  if (single) {
    TempSurfacePool_Release(m_tempSurface);
    m_tempSurface = -1;
  } else {
    GR_Surface_Pop();
    SetIdentityMatrices();
    Shader_SetPending(nullptr);
    Shader_Apply();
    // Blending is still off: the filtered image replaces the target's pixels.
    DrawCovering(scratch, width, height);
    TempSurfacePool_Release(scratch);
  }

  rs.PopStates(true);
  Shader_SetPending(remembered);
  Shader_Apply();
  GR_SetDepth(depth);
  GR_Matrix_Set_World_View_Projection(world, view, projection);
  Views_MarkChanged();
}

void FilterHost_ResetState() { s_filters = FilterHostState{}; }
bool FilterHost_StateIsFresh() { return s_filters.prototype == nullptr; }
