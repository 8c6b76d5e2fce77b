// Layer effect instances and their parameters, the effects of room layers, the step and
// room hooks, and the temporary-surface pool of the filters.
#include "Files/Graphics/EffectsManager.h"

#include <cstring>
#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/Language.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Code/RValue.h"
#include "Files/Code/Variable.h"
#include "Files/Graphics/Effects.h"
#include "Files/Graphics/FilterHost.h"
#include "Files/Graphics/Surface.h"
#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Script/Script.h"
#include "Files/Shader/Shader.h"
#include "Files/Sprite/SpriteClass.h"
#include "Platform/MemoryManager.h"

namespace {
struct PooledSurface {
  int32_t width, height, surface;
  bool inUse;
  int32_t releaseStamp;
};

struct EffectsManagerState {
  CInstance* hidden = nullptr;  // self of script effects' constructors
  int32_t stepCounter = 0;
  int32_t nextSerial = 0;
  bool initialised = false;
  PooledSurface* pool = nullptr;
  int32_t poolCount = 0, poolCapacity = 0;
  QXObjectBase* parameterPrototype = nullptr;  // "[[EffectParameterObject]]"
};
EffectsManagerState s_manager;

constexpr const char* kSingleLayer = "kwAffectsSingleLayerOnly";

bool StartsWith(const char* text, const char* prefix) {
  return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The member's slot when it holds a value; never made.
RValue* OwnMember(QXObjectBase* obj, const char* name) {
  if (!obj || !name) return nullptr;
  const int id = Variable_FindIdByName(name);
  if (id < 0) return nullptr;
  RValue* slot = obj->FindSlot(id);
  return slot && RValue_Kind(slot) != VALUE_UNSET ? slot : nullptr;
}

void StoreMember(QXObjectBase* obj, const char* name, const RValue* value) {
  GCRootScope root(obj);
  RValue* slot = obj->GetMemberForWrite(name);
  RValue_Assign(slot, value);
  const uint32_t k = RValue_Kind(slot);
  if ((k == VALUE_OBJECT || k == VALUE_ARRAY) && slot->ptr) GC_WriteBarrier(obj, (QXObjectBase*)slot->ptr);
}

const EffectParameterInfo* FindParameter(const EffectInfo* info, const char* name) {
  if (!info || !name) return nullptr;
  for (int32_t i = 0; i < info->parameterCount; ++i) {
    if (info->parameters[i].name && std::strcmp(info->parameters[i].name, name) == 0) return &info->parameters[i];
  }
  return nullptr;
}

// One raw value as the member holds it: floats as reals, the rest as int32s (a sampler
// the index of the sprite it names).
void TypedValue(RValue* out, int type, int i, const void* values) {
  switch (type) {
    case EFFECT_PARAM_FLOAT:
      RValue_SetReal(out, double(static_cast<const float*>(values)[i]));
      break;
    case EFFECT_PARAM_INT:
      RValue_SetInt32(out, static_cast<const int32_t*>(values)[i]);
      break;
    case EFFECT_PARAM_BOOL:
      RValue_SetInt32(out, static_cast<const uint8_t*>(values)[i] ? 1 : 0);
      break;
    case EFFECT_PARAM_SAMPLER: {
      const char* name = static_cast<const char* const*>(values)[i];
      RValue_SetInt32(out, name ? Sprite_FindByName(name) : -1);
      break;
    }
    default:
      RValue_SetUndefined(out);
      break;
  }
}

void WriteTyped(QXObjectBase* obj, const char* name, int type, int count, const void* values) {
  if (!obj || !name) return;
  RValueHolder v;
  if (count < 2) {
    if (count == 1 && values) TypedValue(&v.v, type, 0, values);
  } else {
    Array_CreateReals(&v.v, 0, nullptr);
    RefArray_Resize(v.v.pArray, count);
    RefDynamicArrayOfRValue* a = v.v.pArray;
    for (int i = 0; i < count && a && i < a->m_length; ++i) TypedValue(RefArray_Element(a, i), type, i, values);
  }
  StoreMember(obj, name, &v.v);
}

// The defaults of a description as raw values of the parameter's type.
void WriteDefaults(QXObjectBase* obj, const EffectParameterInfo& p) {
  const EffectValues& d = p.defaults;
  const int count = d.count;
  switch (p.type) {
    case EFFECT_PARAM_FLOAT: {
      float* f = (float*)MemAlloc_CodeMain(sizeof(float) * size_t(count));
      for (int i = 0; i < count; ++i) f[i] = float(d.numbers[i]);
      WriteTyped(obj, p.name, p.type, count, f);
      MemFree(f);
      break;
    }
    case EFFECT_PARAM_INT: {
      int32_t* n = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * size_t(count));
      for (int i = 0; i < count; ++i) n[i] = int32_t(d.numbers[i]);
      WriteTyped(obj, p.name, p.type, count, n);
      MemFree(n);
      break;
    }
    case EFFECT_PARAM_BOOL: {
      uint8_t* b = (uint8_t*)MemAlloc_CodeMain(size_t(count));
      for (int i = 0; i < count; ++i) b[i] = d.numbers[i] != 0;
      WriteTyped(obj, p.name, p.type, count, b);
      MemFree(b);
      break;
    }
    case EFFECT_PARAM_SAMPLER:
      WriteTyped(obj, p.name, p.type, count, d.texts);
      break;
    default:
      break;
  }
}

CInstance* EnsureHidden() {
  if (!s_manager.hidden) {
    s_manager.hidden = new CInstance(0, 0, 0, g_Objects.internalIndex, false);
    GC_AddRoot(s_manager.hidden);
  }
  return s_manager.hidden;
}

void FreeHidden() {
  CInstance* inst = s_manager.hidden;
  if (!inst) return;
  s_manager.hidden = nullptr;
  ObjectContainer_Remove(inst);
  // The collector frees one it knows once nothing roots it any more.
  if (inst->m_gcIndex < 0) delete inst;
}

// "@@Dispose@@" of script effects: their own "cleanup" method, when they have one.
void F_EffectDispose(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  RValue_SetUndefined(&result);
  if (self) Struct_CallMethodByName(self, "cleanup", 0, nullptr);
}

QXObjectBase* ConstructScriptEffect(const EffectInfo* info) {
  const int id = Script_GetIdByName(info->target);
  if (id < 0) return nullptr;
  CInstance* hidden = EnsureHidden();
  RValueHolder made;
  RValue ctor;
  RValue_InitReal(&ctor, double(id));
  F_NewKTSObject(made.v, hidden, hidden, 1, &ctor);
  if (RValue_Kind(made.v) != VALUE_OBJECT || !made.v.pObj) return nullptr;
  QXObjectBase* obj = made.v.pObj;
  GCRootScope root(obj);
  RValue dispose;
  RValue_InitObject(&dispose, Function_MakeNativeObject(F_EffectDispose, 0, false));
  StoreMember(obj, "@@Dispose@@", &dispose);
  return obj;
}

bool IsLayerEffectName(const char* name) { return StartsWith(name, "effect_") || StartsWith(name, "filter_"); }

QXObjectBase* ParameterPrototype() {
  if (!s_manager.parameterPrototype) {
    QXObjectBase* proto = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    InitGenericObject(proto);
    proto->m_pClassName = "[[EffectParameterObject]]";
    GCRootScope root(proto);
    RValue fn;
    RValue_InitObject(&fn, Function_MakeNativeObject(Struct_ToString, 0, false));
    StoreMember(proto, "toString", &fn);
    GC_AddRoot(proto);
    s_manager.parameterPrototype = proto;
  }
  return s_manager.parameterPrototype;
}
}  // namespace

// --- the FX object ------------------------------------------------------------------------------

EffectInstance::EffectInstance(QXObjectBase* effectStruct, EffectInfo* info)
    : QXObjectBase(0, VALUE_UNSET), m_pStruct(effectStruct), m_pInfo(info) {
  m_pClassName = "EffectInstance";
  RegisterWithCollector(OBJECT_KIND_EFFECTINSTANCE);
  if (effectStruct) GC_WriteBarrier(this, effectStruct);
  m_serial = s_manager.nextSerial;
  s_manager.nextSerial = s_manager.nextSerial == INT32_MAX ? 0 : s_manager.nextSerial + 1;
}

bool EffectInstance::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  GCRemember(m_pStruct, false);
  return true;
}

void EffectInstance::MarkChildren(uint32_t* bitset, int bitsetSize) {
  QXObjectBase::MarkChildren(bitset, bitsetSize);
  if (m_pStruct) m_pStruct->MarkBit(bitset, bitsetSize);
}

void EffectInstance::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void EffectInstance::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

void EffectInstance::ClearWeakRefs() {
  m_pStruct = nullptr;
  QXObjectBase::ClearWeakRefs();
}

void EffectInstance::InitParameters() {
  if (!m_pStruct || !m_pInfo) return;
  for (int32_t i = 0; i < m_pInfo->parameterCount; ++i) {
    const EffectParameterInfo& p = m_pInfo->parameters[i];
    if (!p.name || p.defaults.count <= 0) continue;
    RValue undefined;
    RValue_InitUndefined(&undefined);
    StoreMember(m_pStruct, p.name, &undefined);
    WriteDefaults(m_pStruct, p);
  }
}

RValue* EffectInstance::GetParameter(const char* name) {
  if (!FindParameter(m_pInfo, name)) return nullptr;
  return OwnMember(m_pStruct, name);
}

void EffectInstance::GetParameterNames(RValue* result) {
  if (!m_pInfo || m_pInfo->parameterCount <= 0) return;
  const int n = m_pInfo->parameterCount;
  RValueHolder names;
  Array_CreateReals(&names.v, 0, nullptr);
  RefArray_Resize(names.v.pArray, n);
  for (int i = 0; i < n && names.v.pArray && i < names.v.pArray->m_length; ++i) {
    RValue_SetStringCopy(RefArray_Element(names.v.pArray, i), m_pInfo->parameters[i].name);
  }
  RValue_Assign(result, &names.v);
}

bool EffectInstance::GetParameters(RValue* out) {
  if (!m_pInfo || m_pInfo->parameterCount <= 0) return false;
  QXObjectBase* proto = ParameterPrototype();
  QXObjectBase* obj = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  InitGenericObject(obj);
  obj->m_pClassName = "EffectParameterObject";
  obj->SetPrototype(proto);
  GCRootScope root(obj);
  for (int32_t i = 0; i < m_pInfo->parameterCount; ++i) {
    const char* name = m_pInfo->parameters[i].name;
    if (const RValue* v = OwnMember(m_pStruct, name)) StoreMember(obj, name, v);
  }
  RValue_InitObject(out, obj);
  return true;
}

bool EffectInstance::SetParameter(const char* name, const RValue* value) {
  if (!m_pStruct || !FindParameter(m_pInfo, name)) return false;
  StoreMember(m_pStruct, name, value);
  return true;
}

bool EffectInstance::SetParameters(QXObjectBase* parameters) {
  if (!m_pStruct || !parameters || !m_pInfo || m_pInfo->parameterCount <= 0) return false;
  for (int32_t i = 0; i < m_pInfo->parameterCount; ++i) {
    const char* name = m_pInfo->parameters[i].name;
    if (const RValue* v = OwnMember(parameters, name)) StoreMember(m_pStruct, name, v);
  }
  return true;
}

RValue* EffectInstance::GetSingleLayer() { return OwnMember(m_pStruct, kSingleLayer); }

void EffectInstance::SetParameterTyped(const char* name, int type, int count, const void* values) {
  WriteTyped(m_pStruct, name, type, count, values);
}

// --- the manager --------------------------------------------------------------------------------

EffectInstance* EffectsManager_CreateInstance(const char* name) {
  if (!name) return nullptr;
  EffectInfo* info = Effects_FindInfo(name);
  if (!info) return nullptr;
  QXObjectBase* effectStruct = nullptr;
  if (info->effectKind == EFFECT_KIND_SCRIPT) {
    effectStruct = ConstructScriptEffect(info);
  } else if (info->effectKind == EFFECT_KIND_FILTER) {
    Shader* shader = Shader_Get(Shader_FindIndex(info->target));
    if (shader) effectStruct = new FilterHost(shader, info);
  }
  if (!effectStruct) return nullptr;
  GCRootScope root(effectStruct);
  EffectInstance* inst = new EffectInstance(effectStruct, info);
  GCRootScope instRoot(inst);
  inst->InitParameters();
  const int32_t zero = 0;
  inst->SetParameterTyped(kSingleLayer, EFFECT_PARAM_INT, 1, &zero);
  return inst;
}

void EffectsManager_AttachToLayer(CRoom* room, CLayer* layer) {
  if (!layer) return;
  if (const LayerParams* params = layer->initialParams; params && params->effectType) {
    EffectInstance* inst = EffectsManager_CreateInstance(params->effectType);
    if (!inst) return;
    GCRootScope root(inst);
    RValue v;
    RValue_InitObject(&v, inst);
    Layer_SetFX(layer, &v);
    if (room) room->AddEffectLayer(layer->id);
    for (int32_t i = 0; i < params->count; ++i) {
      const LayerParam& p = params->entries[i];
      inst->SetParameterTyped(p.name, int(p.valueType), p.count, LayerParam_Data(p));
    }
    const int32_t single = params->applies ? 1 : 0;
    inst->SetParameterTyped(kSingleLayer, EFFECT_PARAM_INT, 1, &single);
    return;
  }
  if (!IsLayerEffectName(layer->name) || RValue_Kind(layer->effect) != VALUE_UNDEFINED) return;
  const std::string type = std::string("_") + layer->name;
  EffectInstance* inst = EffectsManager_CreateInstance(type.c_str());
  if (!inst) return;
  GCRootScope root(inst);
  RValue v;
  RValue_InitObject(&v, inst);
  Layer_SetFX(layer, &v);
  if (room) room->AddEffectLayer(layer->id);
  const int32_t zero = 0;
  inst->SetParameterTyped(kSingleLayer, EFFECT_PARAM_INT, 1, &zero);
}

void EffectsManager_Init() {
  FreeHidden();
  EnsureHidden();
  for (int i = 0; i < Room_Number(); ++i) {
    CRoom* room = Room_Data(i);
    if (!room) continue;
    for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
      const bool described = layer->initialParams && layer->initialParams->effectType;
      if (!described && IsLayerEffectName(layer->name)) Effects_FindInfo((std::string("_") + layer->name).c_str());
      EffectsManager_AttachToLayer(room, layer);
    }
  }
  s_manager.initialised = true;
}

bool EffectsManager_IsInitialised() { return s_manager.initialised; }
int32_t EffectsManager_StepCounter() { return s_manager.stepCounter; }

EffectInstance* FX_Get_From_Value(const RValue* value) {
  if (!value || RValue_Kind(value) != VALUE_OBJECT || !value->pObj) return nullptr;
  if (value->pObj->m_kind != OBJECT_KIND_EFFECTINSTANCE) return nullptr;
  return static_cast<EffectInstance*>(value->pObj);
}

QXObjectBase* FX_GetStruct(const RValue* value) {
  EffectInstance* inst = FX_Get_From_Value(value);
  return inst ? inst->m_pStruct : nullptr;
}

void Layer_SetFX(CLayer* layer, const RValue* value) {
  if (layer) layer->SetEffect(value);
}

bool Struct_CallMethodByName(QXObjectBase* effectStruct, const char* method, int argc, RValue* args) {
  if (!effectStruct || !method) return false;
  const int id = Variable_FindIdByName(method);
  if (id < 0) return false;
  // Its own member, else its prototypes' (a filter's methods, a constructor's statics).
  const RValue* found = nullptr;
  for (QXObjectBase* o = effectStruct; o && !found; o = o->m_pPrototype) {
    const RValue* slot = o->FindSlot(id);
    if (slot && RValue_Kind(slot) != VALUE_UNSET) found = slot;
  }
  if (!found || RValue_Kind(found) != VALUE_OBJECT || !found->pObj || !found->pObj->IsScriptRef()) return false;
  // Held: the method may replace the member it came from.
  RValueHolder callee, result;
  RValue_Assign(&callee.v, found);
  GCRootScope root(effectStruct);
  CallMethodValueSelf(effectStruct, &result.v, &callee.v, argc, args);
  return true;
}

void Layers_CallFXMethod(const char* method, CRoom* room, bool onlyEnabled) {
  if (!room) room = g_Room.current;
  if (!room) return;
  for (CLayer* layer = room->m_layers.first; layer;) {
    // Taken first: a hook may change the room's layers.
    const int32_t nextId = layer->next ? layer->next->id : -1;
    if (FX_Get_From_Value(&layer->effect) && (!onlyEnabled || layer->effectEnabled)) {
      Struct_CallMethodByName(FX_GetStruct(&layer->effect), method, 0, nullptr);
    }
    layer = nextId >= 0 ? GetLayerFromID(room, nextId) : nullptr;
  }
}

void Layers_StepFX(CRoom* room) {
  if (!room) room = g_Room.current;
  if (room) {
    for (CLayer* layer = room->m_layers.first; layer;) {
      const int32_t nextId = layer->next ? layer->next->id : -1;
      layer->effectEnabled = layer->effectEnableRequested;
      EffectInstance* inst = FX_Get_From_Value(&layer->effect);
      if (layer->visible && layer->effectEnabled && inst && inst->m_lastStep != s_manager.stepCounter) {
        GCRootScope root(inst);
        inst->m_lastStep = s_manager.stepCounter;
        Struct_CallMethodByName(inst->m_pStruct, "step", 0, nullptr);
      }
      layer = nextId >= 0 ? GetLayerFromID(room, nextId) : nullptr;
    }
  }
  // Free surfaces nobody took again since the step before last go.
  for (int32_t i = 0; i < s_manager.poolCount;) {
    PooledSurface& e = s_manager.pool[i];
    const bool stale = !e.inUse && e.releaseStamp < s_manager.stepCounter - 1;
    if (stale || !GR_Surface_Exists(e.surface)) {
      if (GR_Surface_Exists(e.surface)) GR_Surface_Free(e.surface, false);
      e = s_manager.pool[--s_manager.poolCount];
      continue;
    }
    ++i;
  }
  ++s_manager.stepCounter;
}

void Layers_FreeAllFX() {
  RValue undefined;
  RValue_InitUndefined(&undefined);
  for (int i = 0; i < Room_Number(); ++i) {
    CRoom* room = Room_Data(i);
    if (!room) continue;
    for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) layer->SetEffect(&undefined);
    room->ClearEffectLayers();
  }
  FreeHidden();
  for (int32_t i = 0; i < s_manager.poolCount; ++i) {
    if (GR_Surface_Exists(s_manager.pool[i].surface)) GR_Surface_Free(s_manager.pool[i].surface, false);
  }
  s_manager.poolCount = 0;
}

// --- the temporary-surface pool -------------------------------------------------------------

int TempSurfacePool_Acquire(int width, int height) {
  for (int32_t i = 0; i < s_manager.poolCount; ++i) {
    PooledSurface& e = s_manager.pool[i];
    if (!e.inUse && e.width == width && e.height == height && GR_Surface_Exists(e.surface)) {
      e.inUse = true;
      return e.surface;
    }
  }
  if (s_manager.poolCount == s_manager.poolCapacity) {
    s_manager.poolCapacity = s_manager.poolCapacity ? s_manager.poolCapacity * 2 : 1;
    s_manager.pool =
        (PooledSurface*)MemRealloc_CodeMain(s_manager.pool, sizeof(PooledSurface) * size_t(s_manager.poolCapacity));
  }
  const int surface = GR_Surface_Create(width, height, -1, TEXTURE_FORMAT_RGBA8);
  s_manager.pool[s_manager.poolCount++] = PooledSurface{width, height, surface, true, -1};
  return surface;
}

void TempSurfacePool_Release(int surface) {
  for (int32_t i = 0; i < s_manager.poolCount; ++i) {
    PooledSurface& e = s_manager.pool[i];
    if (e.surface != surface) continue;
    if (!e.inUse) {
      Console_DebugPrintf("Temporary surface %d released while not in use\n", surface);
      continue;
    }
    e.inUse = false;
    e.releaseStamp = s_manager.stepCounter;
  }
}

int TempSurfacePool_Count() { return s_manager.poolCount; }

void EffectsManager_ReleaseObjects() { FreeHidden(); }

void EffectsManager_ResetState() {
  // The collector has freed every object by now (the hidden instance went back to it
  // before, EffectsManager_ReleaseObjects).
  MemFree(s_manager.pool);
  s_manager = EffectsManagerState{};
  FilterHost_ResetState();
}

bool EffectsManager_StateIsFresh() {
  return !s_manager.hidden && s_manager.stepCounter == 0 && s_manager.nextSerial == 0 && !s_manager.initialised &&
         !s_manager.pool && !s_manager.parameterPrototype && FilterHost_StateIsFresh();
}
