#pragma once
// The effect struct of a filter: runs its game shader over what was drawn, either over
// everything drawn so far into the current target (full mode) or, when its
// "kwAffectsSingleLayerOnly" member is true, over its own layer alone, which is then
// drawn into a temporary surface first. The room drawing calls its "layer_begin" and
// "layer_end" methods around the layer; both act only inside the Draw event (8, 0).
// Game thread only.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"

struct EffectInfo;
struct Shader;

class FilterHost : public QXObjectBase {
 public:
  Shader* m_pShader = nullptr;
  EffectInfo* m_pInfo = nullptr;
  int32_t m_tempSurface = -1;
  int64_t m_clockStart = -1;
  int64_t m_elapsed = 0;
  // kw_vTime, kw_pTime, kw_pSurfaceDimensions, kw_pSurfaceTexelSize, kw_pCamOffset,
  // kw_pPreMultiplyAlpha; -1 when the shader has none.
  int32_t m_builtin[6] = {-1, -1, -1, -1, -1, -1};
  // Per parameter: the uniform (the sampler slot for samplers), "<name>Dimensions" and
  // "<name>TexelSize".
  int32_t* m_uniform = nullptr;
  int32_t* m_dimensions = nullptr;
  int32_t* m_texelSize = nullptr;
  float m_savedWorld[16] = {}, m_savedView[16] = {}, m_savedProjection[16] = {};

  FilterHost(Shader* shader, EffectInfo* info);
  ~FilterHost() override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;

  void BindSurfaceUniforms();
  void Step();
  void LayerBegin();
  void LayerEnd();
  void RoomEnd();
};

// Forgets the class prototype (the collector frees it); the start values.
void FilterHost_ResetState();
bool FilterHost_StateIsFresh();
