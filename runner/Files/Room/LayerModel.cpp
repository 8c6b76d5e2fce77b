// The layer model: making layers and linking them by depth, adding, binding, unbinding
// and deleting elements, deleting and re-depthing layers (with the merge of dynamic
// layers), layer scripts and their collector proxy, and the room start and end hooks.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Files/Animation/Sequence.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Instance.h"
#include "Files/Particle/Particle.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

// Keeps a layer's script and effect values alive for the collector while the layer
// lives: a root of the collector until the layer lets go of it.
class Layer_GCProxy : public QXObjectBase {
 public:
  CLayer* m_pLayer;

  explicit Layer_GCProxy(CLayer* layer) : QXObjectBase(0, VALUE_UNSET), m_pLayer(layer) {
    m_pClassName = "Layer_GCProxy";
    RegisterWithCollector(OBJECT_KIND_CONTAINER);
  }
  bool Mark(uint32_t* bitset, int bitsetSize) override {
    if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
    if (m_pLayer) {
      RValue_GCMarkFrom(&m_pLayer->beginScript, this);
      RValue_GCMarkFrom(&m_pLayer->endScript, this);
      RValue_GCMarkFrom(&m_pLayer->effect, this);
    }
    return true;
  }
  void Free(bool keepSmallMap) override {
    ClearWeakRefs();
    FreeSlots(keepSmallMap, nullptr);
    delete this;
  }
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override {
    FreeSlots(keepSmallMap, deferred);
    delete this;
  }
};

namespace {
bool IsObject(const RValue& v) { return RValue_Kind(v) == VALUE_OBJECT; }

// Numbers (script indices) and method values pass.
bool IsScriptReference(const RValue* v) {
  if (RValue_IsNumber(*v)) return true;
  return IsObject(*v) && v->pObj && v->pObj->m_kind == OBJECT_KIND_SCRIPTREF;
}

bool HasScript(const RValue& v) {
  if (IsObject(v)) return v.pObj && v.pObj->m_kind == OBJECT_KIND_SCRIPTREF;
  if (!RValue_IsNumber(v)) return false;
  return RValue_AsInt32(&v) >= 0;
}

Layer_GCProxy* EnsureProxy(CLayer* layer) {
  if (layer->proxy) return layer->proxy;
  // Without a root container nothing would keep the proxy alive while its layer lives.
  if (!g_Globals.rootContainer) return nullptr;
  layer->proxy = new Layer_GCProxy(layer);
  GC_AddRoot(layer->proxy);
  return layer->proxy;
}

void StoreValue(CLayer* layer, RValue* slot, const RValue* value) {
  if (IsObject(*value)) EnsureProxy(layer);
  GCRootScope root(layer->proxy);
  RValue_Assign(slot, value);
}

void CheckScript(CLayer* layer, RValue* slot, const RValue* value, const char* builtinName) {
  if (!IsScriptReference(value)) {
    ReportRuntimeError("%s :: invalid script reference", builtinName);
    return;
  }
  StoreValue(layer, slot, value);
}

bool IsInstanceElement(const CLayerElementBase* e) { return e->kind == LAYER_ELEMENT_INSTANCE; }

CInstance* InstanceOf(const CLayerElementBase* e) {
  return IsInstanceElement(e) ? static_cast<const CLayerInstanceElement*>(e)->instance : nullptr;
}

// Links a chained run of n elements into the list before `before` (null: at the end).
void InsertRunBefore(CLayerElementList* list, CLayerElementBase* before, CLayerElementBase* first,
                     CLayerElementBase* last, int n) {
  if (!first || n <= 0) return;
  CLayerElementBase* after = before ? before->prev : list->last;
  first->prev = after;
  last->next = before;
  if (after) {
    after->next = first;
  } else {
    list->first = first;
  }
  if (before) {
    before->prev = last;
  } else {
    list->last = last;
  }
  list->count += n;
  list->animatedCount += Layer_CountAnimated(first, last);
}

// Links a chained run of n elements into the list after `after` (null: at the front).
void InsertRunAfter(CLayerElementList* list, CLayerElementBase* after, CLayerElementBase* first,
                    CLayerElementBase* last, int n) {
  InsertRunBefore(list, after ? after->next : list->first, first, last, n);
}

// One run of a layer's element list, cut out of it.
struct Run {
  CLayerElementBase* first = nullptr;
  CLayerElementBase* last = nullptr;
  int count = 0;
};

// The moved layer's elements go into the target: the active instances to the front,
// the middle behind the target's active instances, the deactivated ones before the
// target's deactivated ones. The emptied layer goes back to its pool.
void MergeInto(CRoom* room, CLayer* moved, CLayer* target) {
  CLayerElementBase* targetFirst = target->elements.first;
  CLayerElementBase* targetLastActive = nullptr;
  CLayerElementBase* targetFirstDeactivated = nullptr;
  for (CLayerElementBase* e = target->elements.first; e; e = e->next) {
    if (Layer_IsDeactivatedListElement(e)) {
      targetFirstDeactivated = e;
      break;
    }
    if (Layer_IsActiveInstanceElement(e)) targetLastActive = e;
  }

  Run runs[3];  // leading active instances, middle, trailing deactivated instances
  int which = 0;
  for (CLayerElementBase* e = moved->elements.first; e; e = e->next) {
    if (which == 0 && !Layer_IsActiveInstanceElement(e)) which = 1;
    if (which == 1 && Layer_IsDeactivatedListElement(e)) which = 2;
    Run& r = runs[which];
    if (!r.first) r.first = e;
    r.last = e;
    ++r.count;
    e->layer = target;
    if (CInstance* inst = InstanceOf(e)) inst->m_layerId = target->id;
  }
  for (Run& r : runs) {
    if (r.first) r.first->prev = nullptr;
    if (r.last) r.last->next = nullptr;
  }
  moved->elements = CLayerElementList{};

  CLayerElementList* list = &target->elements;
  if (targetLastActive) {
    InsertRunAfter(list, targetLastActive, runs[1].first, runs[1].last, runs[1].count);
  } else {
    // Before the target's old first element; the whole list when the target was empty.
    InsertRunBefore(list, targetFirst, runs[1].first, runs[1].last, runs[1].count);
  }
  InsertRunBefore(list, targetFirstDeactivated, runs[2].first, runs[2].last, runs[2].count);
  ElementList_InsertRangeFirst(list, runs[0].first, runs[0].last, runs[0].count);

  LayerList_Remove(room, moved);
  room->m_pLayerMaps->layers.Delete(moved->id);
  LayerPool_Free(moved);
}

// After `after` (null: at the front).
void MoveAfter(CRoom* room, CLayer* layer, CLayer* after) {
  if (layer->prev == after) return;
  LayerList_Remove(room, layer);
  LayerList_InsertAfter(room, after, layer);
}

void MoveBefore(CRoom* room, CLayer* layer, CLayer* before) {
  if (layer->next == before) return;
  LayerList_Remove(room, layer);
  LayerList_InsertAfter(room, before->prev, layer);
}
}  // namespace

// --- helpers shared by the layer files ---------------------------------------------------------

int32_t Layer_DepthToInt(float depth) {
  if (std::isnan(depth)) return 0;
  if (depth >= 2147483647.0f) return INT32_MAX;
  if (depth <= -2147483648.0f) return INT32_MIN;
  return (int32_t)depth;
}

bool Layer_IsActiveInstanceElement(const CLayerElementBase* e) {
  const CInstance* inst = InstanceOf(e);
  return inst && !(inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST);
}

bool Layer_IsDeactivatedListElement(const CLayerElementBase* e) {
  const CInstance* inst = InstanceOf(e);
  return inst && (inst->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST);
}

void Layer_ForgetElement(CRoom* room, CLayerElementBase* element) {
  if (room->m_pLayerMaps) {
    CLayerElementBase** found = room->m_pLayerMaps->elements.Find(element->id);
    if (found && *found == element) room->m_pLayerMaps->elements.Delete(element->id);
  }
  if (room->m_pLastElementFound == element) room->m_pLastElementFound = nullptr;
}

void Layer_FreeElementStorage(CLayerElementBase* element) {
  switch (element->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
      auto* e = static_cast<CLayerBackgroundElement*>(element);
      delete e->info;
      e->info = nullptr;
      break;
    }
    case LAYER_ELEMENT_TILE_BATCH: {
      auto* e = static_cast<CLayerTileBatchElement*>(element);
      MemFree(e->source);
      e->source = nullptr;
      while (TileBlock* block = e->firstBlock) {
        e->firstBlock = block->next;
        TileBlockPool_Free(block);
      }
      e->lastBlock = nullptr;
      e->blockCount = 0;
      break;
    }
    case LAYER_ELEMENT_TILEMAP: {
      auto* e = static_cast<CLayerTilemapElement*>(element);
      MemFree(e->cells);
      e->cells = nullptr;
      break;
    }
    default:
      break;
  }
}

// --- effect parameters ------------------------------------------------------------------------

void LayerParam_Init(LayerParam* param) { *param = LayerParam{nullptr, 0, 0, nullptr}; }

void LayerParams_Free(LayerParams* params) {
  if (!params) return;
  for (int32_t i = 0; i < params->count; ++i) {
    LayerParam& p = params->entries[i];
    MemFree(p.name);
    if (p.valueType == LAYER_PARAM_TEXTURES && p.data) {
      for (int32_t k = 0; k < p.count; ++k) MemFree(p.Texts()[k]);
    }
    MemFree(p.data);
  }
  MemFree(params->entries);
  MemFree(params->effectType);
  delete params;
}

LayerParams* LayerParams_Copy(const LayerParams* params) {
  if (!params) return nullptr;
  LayerParams* copy = new LayerParams();
  copy->effectType = params->effectType ? MemoryManager_StrDup(params->effectType) : nullptr;
  copy->applies = params->applies;
  copy->count = params->count;
  if (params->count > 0) {
    copy->entries = (LayerParam*)MemAlloc_CodeMain(sizeof(LayerParam) * (size_t)params->count);
    for (int32_t i = 0; i < params->count; ++i) LayerParam_Init(&copy->entries[i]);
    for (int32_t i = 0; i < params->count; ++i) {
      const LayerParam& from = params->entries[i];
      LayerParam& to = copy->entries[i];
      to.name = from.name ? MemoryManager_StrDup(from.name) : nullptr;
      to.valueType = from.valueType;
      to.count = from.count;
      if (from.count <= 0 || !from.data) continue;
      const size_t n = (size_t)from.count;
      switch (from.valueType) {
        case LAYER_PARAM_NUMBERS:
        case LAYER_PARAM_INTS:
          to.data = MemAlloc_CodeMain(4 * n);
          std::memcpy(to.data, from.data, 4 * n);
          break;
        case LAYER_PARAM_BYTES:
          to.data = MemAlloc_CodeMain(n);
          std::memcpy(to.data, from.data, n);
          break;
        case LAYER_PARAM_TEXTURES:
          to.data = MemAllocZero_CodeMain(sizeof(char*) * n);
          for (size_t k = 0; k < n; ++k) {
            const char* text = from.Texts()[k];
            to.Texts()[k] = text ? MemoryManager_StrDup(text) : nullptr;
          }
          break;
        default:
          break;
      }
    }
  }
  return copy;
}

// --- the layer record ---------------------------------------------------------------------------

void CLayer::SetBeginScript(const RValue* value, const char* builtinName) {
  CheckScript(this, &beginScript, value, builtinName);
}

void CLayer::SetEndScript(const RValue* value, const char* builtinName) {
  CheckScript(this, &endScript, value, builtinName);
}

bool CLayer::HasBeginScript() const { return HasScript(beginScript); }
bool CLayer::HasEndScript() const { return HasScript(endScript); }

void CLayer::SetEffect(const RValue* value) { StoreValue(this, &effect, value); }

void CLayer::Free(bool deleteRecord) {
  if (nameOwned) MemFree(const_cast<char*>(name));
  name = nullptr;
  nameOwned = false;
  LayerParams_Free(initialParams);
  initialParams = nullptr;
  if (Layer_GCProxy* p = proxy) {
    proxy = nullptr;
    p->m_pLayer = nullptr;
    ObjectContainer_Remove(p);
    // A proxy the collector never registered (collection switched off) is never freed
    // by it.
    if (p->m_gcIndex < 0) p->Free(false);
  }
  // Elements still listed are the caller's fault; they go back to their pools rather
  // than leak.
  while (CLayerElementBase* e = elements.first) {
    Layer_RemoveElement(&elements, e);
    Layer_FreeElementStorage(e);
    LayerElementPool_Free(e);
  }
  if (deleteRecord) {
    RValue_FreeIfCounted(&beginScript);
    RValue_FreeIfCounted(&endScript);
    RValue_FreeIfCounted(&effect);
    this->~CLayer();
    MemFree(this);
  }
}

// --- layers ------------------------------------------------------------------------------------

void Layer_LinkByDepth(CRoom* room, CLayer* layer) {
  CLayer* before = room->m_layers.first;
  while (before && before->depth <= layer->depth) before = before->next;
  if (before) {
    LayerList_InsertAfter(room, before->prev, layer);
  } else {
    LayerList_InsertLast(room, layer);
  }
  room->m_pLayerMaps->layers.Insert(layer->id, layer);
}

CLayer* AddLayer(CRoom* room, int32_t depth, const char* name) {
  CLayer* layer = LayerPool_Alloc();
  layer->id = Layer_NextId();
  layer->depth = depth;
  layer->dynamic = false;
  if (name) Layer_SetName(layer, name);
  if (room) Layer_LinkByDepth(room, layer);
  return layer;
}

CLayer* Layer_CreateAtDepth(CRoom* room, int32_t depth) {
  CLayer* layer = LayerPool_Alloc();
  layer->id = Layer_NextId();
  layer->depth = depth;
  layer->dynamic = true;
  if (room) Layer_LinkByDepth(room, layer);
  return layer;
}

// --- elements ------------------------------------------------------------------------------------

void Layer_AddElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool append) {
  if (!room || !layer || !element) return;
  CLayerElementList* list = &layer->elements;
  if (append) {
    ElementList_InsertLast(list, element);
  } else if (IsInstanceElement(element)) {
    ElementList_InsertFirst(list, element);
  } else {
    CLayerElementBase* after = nullptr;
    for (CLayerElementBase* e = list->first; e; e = e->next) {
      const CInstance* inst = InstanceOf(e);
      if (!inst || (inst->m_instFlags & INSTFLAG_DEACTIVATED)) break;
      after = e;
    }
    ElementList_InsertAfter(list, after, element);
  }
  element->layer = layer;
  room->m_pLayerMaps->elements.Insert(element->id, element);
  if (IsInstanceElement(element)) {
    auto* e = static_cast<CLayerInstanceElement*>(element);
    room->m_pLayerMaps->instances.Insert(e->instanceId, e);
  }
}

int32_t AddLayerElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool bind) {
  if (!room || !layer || !element) return -1;
  element->id = Layer_NextElementId();
  Layer_AddElement(room, layer, element, false);
  if (bind) LayerElement_Bind(room, layer, element);
  return element->id;
}

int32_t AddLayerElementAtDepth(CRoom* room, int32_t depth, CLayerElementBase* element, bool bind, bool create) {
  if (!room || !element) return -1;
  CLayer* layer = nullptr;
  for (CLayer* l = room->m_layers.first; l && l->depth <= depth; l = l->next) {
    if (l->depth == depth && (!create || l->dynamic)) {
      layer = l;
      break;
    }
  }
  if (!layer) {
    if (!create) return -1;
    layer = Layer_CreateAtDepth(room, depth);
  }
  return AddLayerElement(room, layer, element, bind);
}

void LayerElement_Bind(CRoom* room, CLayer* layer, CLayerElementBase* element) {
  if (!room || !layer || !element || element->bound) return;
  switch (element->kind) {
    case LAYER_ELEMENT_INSTANCE:
      LayerInstance_Bind(room, static_cast<CLayerInstanceElement*>(element));
      return;  // bound only when its instance was found
    case LAYER_ELEMENT_TILE_BATCH: {
      auto* e = static_cast<CLayerTileBatchElement*>(element);
      const int32_t count = e->source ? e->source->count : 0;
      e->tileCount = count;
      for (int32_t k = 0; k < count; ++k) {
        if (k % TILE_BLOCK_SIZE == 0) {
          TileBlock* block = TileBlockPool_Alloc();
          block->prev = e->lastBlock;
          if (e->lastBlock) {
            e->lastBlock->next = block;
          } else {
            e->firstBlock = block;
          }
          e->lastBlock = block;
          ++e->blockCount;
        }
        const TileBatchSource::Record& r = e->source->records[k];
        BatchTile& t = e->lastBlock->tiles[k % TILE_BLOCK_SIZE];
        t = BatchTile{r.x, r.y, r.backgroundIndex, r.sourceX, r.sourceY, r.width, r.height, r.depth, r.tileId,
                      r.xscale, r.yscale, r.colour & 0xFFFFFF, (float)(r.colour >> 24) / 255.0f, 1};
        ++e->lastBlock->used;
      }
      break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
      auto* e = static_cast<CLayerParticleElement*>(element);
      if (e->systemIndex < 0) ParticleSystem_CreateForElement(e);
      break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
      auto* e = static_cast<CLayerSequenceElement*>(element);
      if (SequenceInstance_CreateForElement(room, e) < 0) {
        Console_DebugPrintf("Couldn't create new sequence instance for layer element\n");
        return;
      }
      break;
    }
    case LAYER_ELEMENT_BACKGROUND:
    case LAYER_ELEMENT_SPRITE:
    case LAYER_ELEMENT_TILEMAP:
    case LAYER_ELEMENT_TILE:
      break;
    default:
      return;
  }
  element->bound = true;
}

void LayerElement_Unbind(CRoom* room, CLayerElementBase* element) {
  if (!element || !element->bound) return;
  switch (element->kind) {
    case LAYER_ELEMENT_INSTANCE: {
      auto* e = static_cast<CLayerInstanceElement*>(element);
      if (CInstance* inst = CInstance_FindById(e->instanceId)) {
        inst->m_instFlags &= ~INSTFLAG_ON_LAYER;
        inst->m_layerId = -1;
      }
      e->instance = nullptr;
      break;
    }
    case LAYER_ELEMENT_TILE_BATCH: {
      auto* e = static_cast<CLayerTileBatchElement*>(element);
      while (TileBlock* block = e->firstBlock) {
        e->firstBlock = block->next;
        TileBlockPool_Free(block);
      }
      e->lastBlock = nullptr;
      e->blockCount = 0;
      break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
      auto* e = static_cast<CLayerSequenceElement*>(element);
      if (room) room->RemoveSequenceElement(e->id);
      SequenceInstance_DestroyForElement(room, e);
      break;
    }
    default:
      break;
  }
  element->bound = false;
}

void Layer_DeleteElement(CRoom* room, CLayer* layer, CLayerElementBase* element, bool destroyInstance) {
  if (!room || !element) return;
  if (element->layer) layer = element->layer;
  Layer_ForgetElement(room, element);
  LayerElement_Unbind(room, element);
  int32_t instanceToDestroy = -1;
  if (IsInstanceElement(element)) {
    auto* e = static_cast<CLayerInstanceElement*>(element);
    CLayerInstanceElement** found = room->m_pLayerMaps->instances.Find(e->instanceId);
    if (found && *found == e) room->m_pLayerMaps->instances.Delete(e->instanceId);
    if (e->instance) {
      e->instance->m_instFlags &= ~INSTFLAG_ON_LAYER;
      e->instance->m_layerId = -1;
    }
    if (destroyInstance) instanceToDestroy = e->instanceId;
  }
  Layer_FreeElementStorage(element);
  if (layer) Layer_RemoveElement(&layer->elements, element);
  LayerElementPool_Free(element);
  // The instance's events may change layers (even delete this one): the element is gone
  // before they run.
  if (instanceToDestroy >= 0) {
    if (CInstance* inst = CInstance_FindById(instanceToDestroy)) inst->Destroy();
  }
}

void RemoveLayerElementByID(CRoom* room, int32_t elementId, bool deleteEmptyLayer, bool destroyInstance) {
  CLayer* layer = nullptr;
  CLayerElementBase* element = GetLayerElementFromID(room, elementId, &layer);
  if (!element) return;
  const int32_t layerId = layer ? layer->id : -1;
  Layer_DeleteElement(room, layer, element, destroyInstance);
  if (!deleteEmptyLayer) return;
  // Found again: the Destroy and Clean Up events may have deleted it.
  layer = GetLayerFromID(room, layerId);
  if (layer && layer->dynamic && layer->elements.count == 0) Layer_Delete(room, layerId);
}

void Layer_Delete(CRoom* room, int32_t layerId) {
  CLayer* layer = GetLayerFromID(room, layerId);
  if (!layer || layer->beingDeleted) return;
  layer->beingDeleted = true;
  // The elements as they stand: Destroy and Clean Up events may add to the layer,
  // delete its elements or make and delete other layers while this runs.
  const int n = layer->elements.count;
  int32_t* ids = n > 0 ? (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)n) : nullptr;
  int k = 0;
  for (CLayerElementBase* e = layer->elements.first; e && k < n; e = e->next) ids[k++] = e->id;
  for (int i = 0; i < k; ++i) {
    CLayerElementBase** found = room->m_pLayerMaps->elements.Find(ids[i]);
    if (found && (*found)->layer == layer) Layer_DeleteElement(room, layer, *found, true);
  }
  MemFree(ids);
  // What the events added goes without further events; its instances find a layer of
  // their depth once this one is gone.
  InstanceArray moved;
  while (CLayerElementBase* e = layer->elements.first) {
    if (CInstance* inst = InstanceOf(e)) InstanceArray_Append(&moved, inst);
    Layer_DeleteElement(room, layer, e, false);
  }
  LayerList_Remove(room, layer);
  room->m_pLayerMaps->layers.Delete(layer->id);
  LayerPool_Free(layer);
  for (int i = 0; i < moved.count; ++i) Layer_AddInstanceByDepth(room, moved.items[i]);
  InstanceArray_Free(&moved);
}

void Layer_SetDepth(CRoom* room, CLayer* layer, int32_t depth, bool merge) {
  if (!room || !layer || layer->depth == depth) return;
  const int32_t old = layer->depth;
  layer->depth = depth;
  const bool mergeAllowed = merge && layer->dynamic;
  if (depth < old) {
    for (CLayer* p = layer->prev; p; p = p->prev) {
      if (mergeAllowed && p->dynamic && p->depth == depth) {
        MergeInto(room, layer, p);
        return;
      }
      if (p->depth < depth) {
        MoveAfter(room, layer, p);
        return;
      }
    }
    MoveAfter(room, layer, nullptr);
  } else {
    for (CLayer* p = layer->next; p; p = p->next) {
      if (mergeAllowed && p->dynamic && p->depth == depth) {
        MergeInto(room, layer, p);
        return;
      }
      if (p->depth > depth) {
        MoveBefore(room, layer, p);
        return;
      }
    }
    if (room->m_layers.last != layer) {
      LayerList_Remove(room, layer);
      LayerList_InsertLast(room, layer);
    }
  }
}

// --- room start and end -----------------------------------------------------------------------

void CreateRoomSequenceInstances(CRoom* room) {
  if (!room || !g_GameFile.modernRuntime) return;
  for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
    for (CLayerElementBase* e = layer->elements.first; e;) {
      CLayerElementBase* next = e->next;
      LayerElement_Bind(room, layer, e);
      e = next;
    }
  }
  for (CRoomInstanceList* list : {&room->m_active, &room->m_deactivated}) {
    for (CInstance* inst = list->head; inst; inst = inst->m_pRoomNext) {
      if (!(inst->m_instFlags & INSTFLAG_ON_LAYER)) Layer_AddInstanceByDepth(room, inst);
    }
  }
  for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
    CLayerElementList* list = &layer->elements;
    CLayerElementBase* end = list->last;
    for (CLayerElementBase* e = list->last; e;) {
      CLayerElementBase* prev = e->prev;
      const CInstance* inst = InstanceOf(e);
      if (inst && (inst->m_instFlags & INSTFLAG_DEACTIVATED) && e != end) {
        Layer_RemoveElement(list, e);
        ElementList_InsertLast(list, e);
      }
      e = prev;
    }
  }
}

void FreeRoomLayerElements(CRoom* room) {
  if (room) {
    for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
      for (CLayerElementBase* e = layer->elements.first; e; e = e->next) LayerElement_Unbind(room, e);
    }
  }
  Layer_ReleaseScriptInstance();
}
