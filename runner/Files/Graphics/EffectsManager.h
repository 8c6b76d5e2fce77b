#pragma once
// Layer effect instances: the script-visible FX objects made from effect descriptions
// (Files/Graphics/Effects.h), their parameter members, their attachment to room layers,
// the per-step and per-room hooks they get, and the pool of temporary surfaces filters
// draw through. Game thread only.
#include <cstdint>

#include "Files/Code/QXObjectBase.h"

struct CLayer;
class CRoom;
struct EffectInfo;

// The FX object: its effect struct (a FilterHost for filters, the script effect's
// struct otherwise) holds one member per parameter and "kwAffectsSingleLayerOnly".
class EffectInstance : public QXObjectBase {
 public:
  QXObjectBase* m_pStruct = nullptr;
  EffectInfo* m_pInfo = nullptr;
  int32_t m_serial = 0;
  int32_t m_lastStep = -1;  // the step counter when its "step" hook last ran

  EffectInstance(QXObjectBase* effectStruct, EffectInfo* info);

  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void MarkChildren(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
  void ClearWeakRefs() override;

  // Every parameter with defaults gets its member (undefined first).
  void InitParameters();
  // The member of a parameter of the type; null for any other name or none set.
  RValue* GetParameter(const char* name);
  // result becomes an array of the parameter names; untouched without parameters.
  void GetParameterNames(RValue* result);
  // out (raw storage) becomes an "EffectParameterObject" struct of copies of the
  // parameter members; false, out untouched, when the type has no parameters.
  bool GetParameters(RValue* out);
  bool SetParameter(const char* name, const RValue* value);
  bool SetParameters(QXObjectBase* parameters);
  RValue* GetSingleLayer();
  // Raw values written into the member by the defaults' rules: types EFFECT_PARAM_*;
  // values are floats (1), int32s (2), bytes (3) or texts naming sprites (4). Fewer than
  // two values make a single value, more an array.
  void SetParameterTyped(const char* name, int type, int count, const void* values);
};

// The hidden instance made, descriptions made for the effect_ and filter_ layers of
// every room, and every room's layer effects attached.
void EffectsManager_Init();
bool EffectsManager_IsInitialised();
// A new FX object of that effect type; null when the type has no shader or script.
EffectInstance* EffectsManager_CreateInstance(const char* name);
void EffectsManager_AttachToLayer(CRoom* room, CLayer* layer);
// The step counter the hooks and the pool count in.
int32_t EffectsManager_StepCounter();

EffectInstance* FX_Get_From_Value(const RValue* value);
QXObjectBase* FX_GetStruct(const RValue* value);
// The layer's effect value becomes a copy of value (kept alive through the layer).
void Layer_SetFX(CLayer* layer, const RValue* value);
// Calls the struct's member of that name (found through its prototypes) when it is a
// method; false when nothing was called.
bool Struct_CallMethodByName(QXObjectBase* effectStruct, const char* method, int argc, RValue* args);
// Calls the method with no arguments on the effect struct of every layer of the room
// (null: the current room) that holds an FX object, only enabled ones when asked.
void Layers_CallFXMethod(const char* method, CRoom* room, bool onlyEnabled);
// Once per step: the requested enable flags take effect, visible enabled effects step
// (once each, however many layers share them), the pool is trimmed.
void Layers_StepFX(CRoom* room);
// Game end: every template room's layers let go of their effects, the hidden instance
// and the pooled surfaces go.
void Layers_FreeAllFX();

// Temporary surfaces of the filters: a free one of the size, or a new one.
int TempSurfacePool_Acquire(int width, int height);
void TempSurfacePool_Release(int surface);
int TempSurfacePool_Count();

// The runner's reset, before the collector lets go of everything: the hidden
// instance goes back to it.
void EffectsManager_ReleaseObjects();
// Forgets every object and surface (the collector and the surface table let go of
// them); the start values.
void EffectsManager_ResetState();
bool EffectsManager_StateIsFresh();
