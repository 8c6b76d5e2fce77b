// Layer storage: the id counters, the record pools that layers, elements and tile
// blocks are recycled through, the lookups by id and by name, the list operations and
// the layer-script instance.
#include "Files/Room/Layer.h"

#include <new>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

LayerState g_Layer;

namespace {
// The record size and the fresh values of each pool's records.
void* MakeFresh(int pool, void* at) {
  switch (pool) {
    case LAYER_POOL_LAYERS: return new (at) CLayer();
    case LAYER_ELEMENT_BACKGROUND: return new (at) CLayerBackgroundElement();
    case LAYER_ELEMENT_INSTANCE: return new (at) CLayerInstanceElement();
    case LAYER_ELEMENT_TILE_BATCH: return new (at) CLayerTileBatchElement();
    case LAYER_ELEMENT_SPRITE: return new (at) CLayerSpriteElement();
    case LAYER_ELEMENT_TILEMAP: return new (at) CLayerTilemapElement();
    case LAYER_ELEMENT_PARTICLE_SYSTEM: return new (at) CLayerParticleElement();
    case LAYER_ELEMENT_TILE: return new (at) CLayerTileElement();
    case LAYER_ELEMENT_SEQUENCE: return new (at) CLayerSequenceElement();
    default: return new (at) TileBlock();
  }
}

size_t RecordSize(int pool) {
  switch (pool) {
    case LAYER_POOL_LAYERS: return sizeof(CLayer);
    case LAYER_ELEMENT_BACKGROUND: return sizeof(CLayerBackgroundElement);
    case LAYER_ELEMENT_INSTANCE: return sizeof(CLayerInstanceElement);
    case LAYER_ELEMENT_TILE_BATCH: return sizeof(CLayerTileBatchElement);
    case LAYER_ELEMENT_SPRITE: return sizeof(CLayerSpriteElement);
    case LAYER_ELEMENT_TILEMAP: return sizeof(CLayerTilemapElement);
    case LAYER_ELEMENT_PARTICLE_SYSTEM: return sizeof(CLayerParticleElement);
    case LAYER_ELEMENT_TILE: return sizeof(CLayerTileElement);
    case LAYER_ELEMENT_SEQUENCE: return sizeof(CLayerSequenceElement);
    default: return sizeof(TileBlock);
  }
}

// Free records are chained through their own next links.
void*& NextOf(int pool, void* record) {
  if (pool == LAYER_POOL_LAYERS) return *reinterpret_cast<void**>(&static_cast<CLayer*>(record)->next);
  if (pool == LAYER_POOL_TILE_BLOCKS) return *reinterpret_cast<void**>(&static_cast<TileBlock*>(record)->next);
  return *reinterpret_cast<void**>(&static_cast<CLayerElementBase*>(record)->next);
}

void Push(int pool, void* record) {
  LayerRecordPool& p = g_Layer.pools[pool];
  NextOf(pool, record) = p.first;
  p.first = record;
  ++p.freeCount;
}

void Refill(int pool, int n) {
  LayerRecordPool& p = g_Layer.pools[pool];
  for (int i = 0; i < n; ++i) {
    void* record = MemAllocZero_CodeMain(RecordSize(pool));
    MakeFresh(pool, record);
    Push(pool, record);
  }
  p.made += n;
}

void* Take(int pool) {
  LayerRecordPool& p = g_Layer.pools[pool];
  if (p.freeCount == 0) {
    Refill(pool, p.refillSize);
    p.refillSize *= 2;
  }
  void* record = p.first;
  p.first = NextOf(pool, record);
  --p.freeCount;
  NextOf(pool, record) = nullptr;
  return record;
}

void FreePool(int pool) {
  LayerRecordPool& p = g_Layer.pools[pool];
  while (p.first) {
    void* record = p.first;
    p.first = NextOf(pool, record);
    MemFree(record);
  }
  p.freeCount = 0;
}

inline char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

bool SameNameIgnoringCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  return *a == *b;
}
}  // namespace

// --- state ----------------------------------------------------------------------------------

void Layer_ResetState() {
  Layer_ReleaseScriptInstance();
  for (int pool = 0; pool < LAYER_POOL_COUNT; ++pool) FreePool(pool);
  g_Layer = LayerState{};
}

void Layer_InitSystem() {
  if (!g_Layer.initialised) {
    for (int pool = 0; pool < LAYER_POOL_COUNT; ++pool) {
      FreePool(pool);
      Refill(pool, 32);
      g_Layer.pools[pool].refillSize = 32;
    }
    Layer_ReleaseScriptInstance();
    g_Layer.initialised = true;
  }
  g_Layer.tilemapMask = 0x7FFFFFFF;
}

void Layer_SetMaxLoadedID(int32_t id) { g_Layer.largestLoadedId = id; }

int32_t Layer_NextId() {
  const int32_t base = g_Layer.lastLayerId > g_Layer.largestLoadedId ? g_Layer.lastLayerId : g_Layer.largestLoadedId;
  g_Layer.lastLayerId = base + 1;
  return g_Layer.lastLayerId;
}

int32_t Layer_NextElementId() { return g_Layer.nextElementId++; }

// --- pools ----------------------------------------------------------------------------------

CLayer* LayerPool_Alloc() { return static_cast<CLayer*>(Take(LAYER_POOL_LAYERS)); }

void LayerPool_Free(CLayer* layer) {
  if (!layer) return;
  layer->Free(false);
  RValue_FreeIfCounted(&layer->beginScript);
  RValue_FreeIfCounted(&layer->endScript);
  RValue_FreeIfCounted(&layer->effect);
  MakeFresh(LAYER_POOL_LAYERS, layer);
  Push(LAYER_POOL_LAYERS, layer);
}

CLayerElementBase* LayerElementPool_Alloc(uint32_t kind) {
  if (kind < LAYER_ELEMENT_BACKGROUND || kind > LAYER_ELEMENT_SEQUENCE) return nullptr;
  return static_cast<CLayerElementBase*>(Take((int)kind));
}

CLayerParticleElement* AllocParticleSystemElement() {
  return static_cast<CLayerParticleElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_PARTICLE_SYSTEM));
}

CLayerSequenceElement* AllocSequenceElement() {
  return static_cast<CLayerSequenceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SEQUENCE));
}

void LayerElementPool_Free(CLayerElementBase* element) {
  if (!element) return;
  const uint32_t kind = element->kind;
  if (kind < LAYER_ELEMENT_BACKGROUND || kind > LAYER_ELEMENT_SEQUENCE) return;
  MakeFresh((int)kind, element);
  Push((int)kind, element);
}

TileBlock* TileBlockPool_Alloc() { return static_cast<TileBlock*>(Take(LAYER_POOL_TILE_BLOCKS)); }

void TileBlockPool_Free(TileBlock* block) {
  if (!block) return;
  MakeFresh(LAYER_POOL_TILE_BLOCKS, block);
  Push(LAYER_POOL_TILE_BLOCKS, block);
}

// --- lookups --------------------------------------------------------------------------------

CLayer* GetLayerFromID(CRoom* room, int32_t id) {
  if (!room || !room->m_pLayerMaps) return nullptr;
  CLayer** found = room->m_pLayerMaps->layers.Find(id);
  return found ? *found : nullptr;
}

CLayer* GetLayerFromName(CRoom* room, const char* name) {
  if (!room || !name) return nullptr;
  for (CLayer* layer = room->m_layers.first; layer; layer = layer->next) {
    if (layer->name && SameNameIgnoringCase(layer->name, name)) return layer;
  }
  return nullptr;
}

// A string names a layer (ignoring case), anything else is an id.
CLayer* GetLayerFromArg(CRoom* room, RValue* args, int i) {
  if (!room) return nullptr;
  if (RValue_Kind(args[i]) == VALUE_STRING) return GetLayerFromName(room, QXGetArgString(args, i));
  return GetLayerFromID(room, QXGetArgInt32(args, i));
}

CLayerElementBase* GetLayerElementFromID(CRoom* room, int32_t id, CLayer** layer) {
  if (!room || !room->m_pLayerMaps) return nullptr;
  CLayerElementBase* element = room->m_pLastElementFound;
  if (!element || element->id != id) {
    CLayerElementBase** found = room->m_pLayerMaps->elements.Find(id);
    if (!found) return nullptr;
    element = *found;
    room->m_pLastElementFound = element;
  }
  if (layer) *layer = element->layer;
  return element;
}

int32_t Layer_GetInstanceLayerID(CRoom* room, int32_t instanceId) {
  if (!room || !room->m_pLayerMaps) return -1;
  CLayerInstanceElement** found = room->m_pLayerMaps->instances.Find(instanceId);
  if (!found || !(*found)->layer) return -1;
  return (*found)->layer->id;
}

CRoom* Layer_GetTargetRoom() {
  if (g_Layer.targetRoom != -1) {
    if (CRoom* room = Room_Data(g_Layer.targetRoom)) return room;
  }
  return g_Room.current;
}

void Layer_SetName(CLayer* layer, const char* name) {
  if (layer->nameOwned) MemFree(const_cast<char*>(layer->name));
  layer->name = name ? MemoryManager_StrDup(name) : nullptr;
  layer->nameOwned = name != nullptr;
}

// --- lists ----------------------------------------------------------------------------------

void LayerList_InsertFirst(CRoom* room, CLayer* layer) {
  CLayerList& list = room->m_layers;
  layer->prev = nullptr;
  layer->next = list.first;
  if (list.first) {
    list.first->prev = layer;
  } else {
    list.last = layer;
  }
  list.first = layer;
  ++list.count;
}

void LayerList_InsertLast(CRoom* room, CLayer* layer) {
  CLayerList& list = room->m_layers;
  layer->next = nullptr;
  layer->prev = list.last;
  if (list.last) {
    list.last->next = layer;
  } else {
    list.first = layer;
  }
  list.last = layer;
  ++list.count;
}

void LayerList_InsertAfter(CRoom* room, CLayer* after, CLayer* layer) {
  if (!after) {
    LayerList_InsertFirst(room, layer);
    return;
  }
  CLayerList& list = room->m_layers;
  layer->prev = after;
  layer->next = after->next;
  if (after->next) {
    after->next->prev = layer;
  } else {
    list.last = layer;
  }
  after->next = layer;
  ++list.count;
}

void LayerList_Remove(CRoom* room, CLayer* layer) {
  CLayerList& list = room->m_layers;
  if (layer->prev) {
    layer->prev->next = layer->next;
  } else {
    list.first = layer->next;
  }
  if (layer->next) {
    layer->next->prev = layer->prev;
  } else {
    list.last = layer->prev;
  }
  layer->next = layer->prev = nullptr;
  --list.count;
}

void ElementList_InsertFirst(CLayerElementList* list, CLayerElementBase* element) {
  element->prev = nullptr;
  element->next = list->first;
  if (list->first) {
    list->first->prev = element;
  } else {
    list->last = element;
  }
  list->first = element;
  ++list->count;
  list->animatedCount += Layer_IsAnimatedElement(element);
}

void ElementList_InsertLast(CLayerElementList* list, CLayerElementBase* element) {
  element->next = nullptr;
  element->prev = list->last;
  if (list->last) {
    list->last->next = element;
  } else {
    list->first = element;
  }
  list->last = element;
  ++list->count;
  list->animatedCount += Layer_IsAnimatedElement(element);
}

void ElementList_InsertAfter(CLayerElementList* list, CLayerElementBase* after, CLayerElementBase* element) {
  if (!after) {
    ElementList_InsertFirst(list, element);
    return;
  }
  element->prev = after;
  element->next = after->next;
  if (after->next) {
    after->next->prev = element;
  } else {
    list->last = element;
  }
  after->next = element;
  ++list->count;
  list->animatedCount += Layer_IsAnimatedElement(element);
}

void ElementList_InsertRangeFirst(CLayerElementList* list, CLayerElementBase* first, CLayerElementBase* last, int n) {
  if (!first || !last || n <= 0) return;
  first->prev = nullptr;
  last->next = list->first;
  if (list->first) {
    list->first->prev = last;
  } else {
    list->last = last;
  }
  list->first = first;
  list->count += n;
  list->animatedCount += Layer_CountAnimated(first, last);
}

int Layer_CountAnimated(const CLayerElementBase* first, const CLayerElementBase* last) {
  int n = 0;
  for (const CLayerElementBase* e = first; e; e = e == last ? nullptr : e->next) n += Layer_IsAnimatedElement(e);
  return n;
}

void Layer_RemoveElement(CLayerElementList* list, CLayerElementBase* element) {
  if (element->prev) {
    element->prev->next = element->next;
  } else {
    list->first = element->next;
  }
  if (element->next) {
    element->next->prev = element->prev;
  } else {
    list->last = element->prev;
  }
  element->next = element->prev = nullptr;
  --list->count;
  list->animatedCount -= Layer_IsAnimatedElement(element);
}

// --- the layer-script instance ------------------------------------------------------------------

CInstance* Layer_EnsureScriptInstance() {
  if (!g_Layer.scriptInstance) g_Layer.scriptInstance = new CInstance(0, 0, 0, g_Objects.internalIndex, false);
  return g_Layer.scriptInstance;
}

void Layer_ReleaseScriptInstance() {
  CInstance* inst = g_Layer.scriptInstance;
  if (!inst) return;
  g_Layer.scriptInstance = nullptr;
  // The collector frees one it knows once nothing roots it any more.
  if (inst->m_gcIndex < 0) delete inst;
}

void Layer_AddGCRoots(int generation) {
  if (g_Room.current && g_Layer.scriptInstance && generation >= 0 && generation < GC_NUM_GENERATIONS) {
    g_GC.generations[generation].AddRoot(g_Layer.scriptInstance);
  }
}
