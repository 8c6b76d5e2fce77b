// Whole-room layer operations: freeing every layer of a room, copying a room's layers
// into another (room start, room duplication) and reading a layer back from a saved
// game.
#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {
CLayerElementBase* CopyElement(const CLayerElementBase* from) {
  CLayerElementBase* to = LayerElementPool_Alloc(from->kind);
  if (!to) return nullptr;
  to->id = from->id;
  to->name = from->name;
  switch (from->kind) {
    case LAYER_ELEMENT_BACKGROUND: {
      const auto* f = static_cast<const CLayerBackgroundElement*>(from);
      auto* t = static_cast<CLayerBackgroundElement*>(to);
      if (!f->info) {
        LayerElementPool_Free(to);
        return nullptr;
      }
      t->info = new LayerBackgroundInfo(*f->info);
      break;
    }
    case LAYER_ELEMENT_INSTANCE:
      static_cast<CLayerInstanceElement*>(to)->instanceId = static_cast<const CLayerInstanceElement*>(from)->instanceId;
      break;
    case LAYER_ELEMENT_TILE_BATCH: {
      const auto* f = static_cast<const CLayerTileBatchElement*>(from);
      auto* t = static_cast<CLayerTileBatchElement*>(to);
      if (!f->source && !f->firstBlock) {
        LayerElementPool_Free(to);
        return nullptr;
      }
      if (f->source) {
        const size_t bytes = sizeof(TileBatchSource) +
                             sizeof(TileBatchSource::Record) * (size_t)(f->source->count > 1 ? f->source->count - 1 : 0);
        t->source = (TileBatchSource*)MemAlloc_CodeMain(bytes);
        std::memcpy(t->source, f->source, bytes);
      }
      t->tileCount = f->tileCount;
      for (const TileBlock* b = f->firstBlock; b; b = b->next) {
        TileBlock* copy = TileBlockPool_Alloc();
        std::memcpy(copy->tiles, b->tiles, sizeof(b->tiles));
        copy->used = b->used;
        copy->prev = t->lastBlock;
        if (t->lastBlock) {
          t->lastBlock->next = copy;
        } else {
          t->firstBlock = copy;
        }
        t->lastBlock = copy;
        ++t->blockCount;
      }
      if (t->firstBlock) t->bound = true;
      break;
    }
    case LAYER_ELEMENT_SPRITE: {
      const auto* f = static_cast<const CLayerSpriteElement*>(from);
      auto* t = static_cast<CLayerSpriteElement*>(to);
      t->spriteIndex = f->spriteIndex;
      t->frame = f->frame;
      t->sequenceHead = f->frame;
      t->imageSpeed = f->imageSpeed;
      t->speedType = f->speedType;
      t->xscale = f->xscale;
      t->yscale = f->yscale;
      t->angle = f->angle;
      t->blend = f->blend;
      t->alpha = f->alpha;
      t->x = f->x;
      t->y = f->y;
      break;
    }
    case LAYER_ELEMENT_TILEMAP: {
      const auto* f = static_cast<const CLayerTilemapElement*>(from);
      auto* t = static_cast<CLayerTilemapElement*>(to);
      t->tileset = f->tileset;
      t->x = f->x;
      t->y = f->y;
      t->width = f->width;
      t->height = f->height;
      t->animationFrame = f->animationFrame;
      if (f->cells && f->width > 0 && f->height > 0) {
        const size_t bytes = sizeof(uint32_t) * (size_t)f->width * (size_t)f->height;
        t->cells = (uint32_t*)MemAlloc_CodeMain(bytes);
        std::memcpy(t->cells, f->cells, bytes);
      }
      break;
    }
    case LAYER_ELEMENT_PARTICLE_SYSTEM: {
      const auto* f = static_cast<const CLayerParticleElement*>(from);
      auto* t = static_cast<CLayerParticleElement*>(to);
      t->systemIndex = f->systemIndex;
      t->assetIndex = f->assetIndex;
      t->xscale = f->xscale;
      t->yscale = f->yscale;
      t->angle = f->angle;
      t->blend = f->blend;
      t->alpha = f->alpha;
      t->x = f->x;
      t->y = f->y;
      break;
    }
    case LAYER_ELEMENT_TILE: {
      const auto* f = static_cast<const CLayerTileElement*>(from);
      auto* t = static_cast<CLayerTileElement*>(to);
      CLayerElementBase head = *t;
      *t = *f;
      static_cast<CLayerElementBase&>(*t) = head;
      break;
    }
    case LAYER_ELEMENT_SEQUENCE: {
      const auto* f = static_cast<const CLayerSequenceElement*>(from);
      auto* t = static_cast<CLayerSequenceElement*>(to);
      t->sequenceIndex = f->sequenceIndex;
      t->instanceId = f->instanceId;
      t->animationSpeed = f->animationSpeed;
      t->speedType = f->speedType;
      t->xscale = f->xscale;
      t->yscale = f->yscale;
      t->angle = f->angle;
      t->blend = f->blend;
      t->alpha = f->alpha;
      t->x = f->x;
      t->y = f->y;
      t->headPosition = f->headPosition;
      break;
    }
    default:
      break;
  }
  return to;
}

// Sequential typed reads of a saved layer that remember the first failure.
class SaveReader {
 public:
  explicit SaveReader(IBuffer* b) : m_buffer(b) {}
  bool Ok() const { return m_ok; }
  int32_t S32() { return (int32_t)Number(BUFFER_S32); }
  uint32_t U32() { return (uint32_t)(int64_t)Number(BUFFER_U32); }
  float F32() { return (float)Number(BUFFER_F32); }
  bool Flag() { return S32() != 0; }
  // A count that must be 0 or more; a negative one fails the read.
  int32_t Count() {
    const int32_t n = S32();
    if (n < 0) m_ok = false;
    return m_ok ? n : 0;
  }
  // A text as a new memory-manager block; null for the null text (and on failure).
  char* Text() {
    if (!m_ok) return nullptr;
    char* text = m_buffer->ReadString();
    if (!text) {
      m_ok = false;
      return nullptr;
    }
    if (text[0] == '\x04' && text[1] == 0) {
      MemFree(text);
      return nullptr;
    }
    return text;
  }
  void Fail() { m_ok = false; }
  // Whether that many more bytes are left to read.
  bool Fits(uint64_t bytes) const {
    const int64_t left = (int64_t)m_buffer->m_size - (int64_t)m_buffer->m_position;
    return m_ok && left >= 0 && bytes <= (uint64_t)left;
  }

 private:
  double Number(int type) {
    if (!m_ok) return 0;
    if (m_buffer->Read(type, &m_buffer->m_scratch) != 0) {
      m_ok = false;
      return 0;
    }
    const RValue& v = m_buffer->m_scratch;
    switch (RValue_Kind(v)) {
      case VALUE_INT32: return v.v32;
      case VALUE_INT64: return (double)v.v64;
      case VALUE_REAL: return v.val;
      default: return 0;
    }
  }

  IBuffer* m_buffer;
  bool m_ok = true;
};

// Takes the layer and everything read into it out of the room again.
void DropLayer(CRoom* room, CLayer* layer) {
  while (CLayerElementBase* e = layer->elements.first) Layer_DeleteElement(room, layer, e, false);
  LayerList_Remove(room, layer);
  room->m_pLayerMaps->layers.Delete(layer->id);
  LayerPool_Free(layer);
}

void AddRestored(CRoom* room, CLayer* layer, CLayerElementBase* e) {
  e->id = Layer_NextElementId();
  Layer_AddElement(room, layer, e, false);
  if (room == g_Room.current) LayerElement_Bind(room, layer, e);
}
}  // namespace

void Room_FreeAllLayers(CRoom* room) {
  if (!room) return;
  while (CLayer* layer = room->m_layers.first) {
    while (CLayerElementBase* e = layer->elements.first) Layer_DeleteElement(room, layer, e, false);
    LayerList_Remove(room, layer);
    LayerPool_Free(layer);
  }
  if (RoomLayerMaps* maps = room->m_pLayerMaps) {
    maps->layers.Reset(maps->layers.Capacity());
    maps->instances.Reset(maps->instances.Capacity());
    maps->elements.Reset(maps->elements.Capacity());
  }
  room->m_pLastElementFound = nullptr;
}

void Room_CopyLayers(CRoom* destination, const CRoom* source) {
  if (!destination || !source) return;
  Room_FreeAllLayers(destination);
  destination->ClearEffectLayers();
  for (const CLayer* from = source->m_layers.first; from; from = from->next) {
    CLayer* layer = LayerPool_Alloc();
    layer->id = from->id;
    layer->depth = from->depth;
    layer->xOffset = from->xOffset;
    layer->yOffset = from->yOffset;
    layer->hspeed = from->hspeed;
    layer->vspeed = from->vspeed;
    layer->visible = from->visible;
    layer->dynamic = false;
    // Linked first, so that a value the copy refuses leaves nothing behind.
    LayerList_InsertLast(destination, layer);
    destination->m_pLayerMaps->layers.Insert(layer->id, layer);
    layer->SetBeginScript(&from->beginScript);
    layer->SetEndScript(&from->endScript);
    layer->effectEnabled = from->effectEnabled;
    layer->effectEnableRequested = from->effectEnableRequested;
    layer->SetEffect(&from->effect);
    layer->shader = from->shader;
    if (RValue_Kind(layer->effect) == VALUE_OBJECT && layer->effect.pObj &&
        layer->effect.pObj->m_kind == OBJECT_KIND_EFFECTINSTANCE) {
      destination->AddEffectLayer(layer->id);
    }
    layer->initialParams = LayerParams_Copy(from->initialParams);
    if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
    if (from->nameOwned) {
      Layer_SetName(layer, from->name);
    } else {
      layer->name = from->name;
    }
    for (const CLayerElementBase* e = from->elements.first; e; e = e->next) {
      if (CLayerElementBase* copy = CopyElement(e)) Layer_AddElement(destination, layer, copy, false);
    }
  }
}

bool Layer_Deserialise(CRoom* room, IBuffer* buffer) {
  if (!room || !buffer) return false;
  SaveReader r(buffer);
  CLayer* layer = LayerPool_Alloc();
  layer->id = r.S32();
  char* name = r.Text();
  layer->depth = r.S32();
  layer->xOffset = r.F32();
  layer->yOffset = r.F32();
  layer->hspeed = r.F32();
  layer->vspeed = r.F32();
  layer->visible = r.Flag();
  layer->dynamic = r.Flag();
  RValue script;
  RValue_InitReal(&script, r.S32());
  layer->SetBeginScript(&script);
  RValue_InitReal(&script, r.S32());
  layer->SetEndScript(&script);
  RValue effect;
  RValue_InitInt32(&effect, r.S32());
  layer->SetEffect(&effect);
  layer->shader = r.S32();
  if (name) {
    layer->name = name;
    layer->nameOwned = true;
  }
  if (!r.Ok()) {
    LayerPool_Free(layer);
    return false;
  }
  if (layer->HasBeginScript() || layer->HasEndScript()) Layer_EnsureScriptInstance();
  Layer_LinkByDepth(room, layer);

  for (int32_t i = 0, n = r.Count(); i < n && r.Ok(); ++i) {
    LayerBackgroundInfo info;
    info.visible = r.Flag();
    info.foreground = r.Flag();
    info.spriteIndex = r.S32();
    info.htiled = r.Flag();
    info.vtiled = r.Flag();
    info.xscale = r.F32();
    info.yscale = r.F32();
    info.stretch = r.Flag();
    info.blend = (uint32_t)r.S32();
    info.alpha = r.F32();
    info.imageIndex = r.F32();
    info.imageSpeed = r.F32();
    info.speedType = r.S32();
    if (!r.Ok()) break;
    auto* e = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
    e->info = new LayerBackgroundInfo(info);
    AddRestored(room, layer, e);
  }
  for (int32_t i = 0, n = r.Count(); i < n && r.Ok(); ++i) {
    const int32_t tileset = r.S32();
    char* tilemapName = r.Text();
    MemFree(tilemapName);  // elements name only what lies in the game data
    const float x = r.F32(), y = r.F32();
    const int32_t width = r.S32(), height = r.S32();
    const float frame = r.F32();
    if (!r.Ok()) break;
    if (width < 0 || height < 0 || (uint64_t)width * (uint64_t)height > TILEMAP_MAX_CELLS ||
        !r.Fits((uint64_t)width * (uint64_t)height * 4)) {
      r.Fail();
      break;
    }
    const size_t cells = (size_t)width * (size_t)height;
    uint32_t* data = cells ? (uint32_t*)MemAllocZero_CodeMain(sizeof(uint32_t) * cells) : nullptr;
    for (size_t c = 0; c < cells && r.Ok(); ++c) data[c] = r.U32();
    const uint32_t mask = r.U32();
    if (!r.Ok()) {
      MemFree(data);
      break;
    }
    auto* e = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
    e->tileset = tileset;
    e->x = x;
    e->y = y;
    e->width = width;
    e->height = height;
    e->animationFrame = frame;
    e->cells = data;
    e->mask = mask;
    AddRestored(room, layer, e);
  }
  for (int32_t i = 0, n = r.Count(); i < n && r.Ok(); ++i) {
    CLayerSpriteElement s;
    s.spriteIndex = r.S32();
    s.imageSpeed = r.F32();
    s.speedType = r.S32();
    s.xscale = r.F32();
    s.yscale = r.F32();
    s.angle = r.F32();
    s.blend = r.U32();
    s.alpha = r.F32();
    s.x = r.F32();
    s.y = r.F32();
    if (!r.Ok()) break;
    auto* e = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
    CLayerElementBase head = *e;
    *e = s;
    static_cast<CLayerElementBase&>(*e) = head;
    AddRestored(room, layer, e);
  }
  for (int32_t i = 0, n = r.Count(); i < n && r.Ok(); ++i) {
    CLayerTileElement t;
    t.visible = r.Flag();
    t.index = r.S32();
    t.x = r.F32();
    t.y = r.F32();
    t.width = r.S32();
    t.height = r.S32();
    t.xscale = r.F32();
    t.yscale = r.F32();
    t.angle = r.F32();
    t.blend = r.U32();
    t.alpha = r.F32();
    t.sourceX = r.S32();
    t.sourceY = r.S32();
    if (!r.Ok()) break;
    auto* e = static_cast<CLayerTileElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILE));
    CLayerElementBase head = *e;
    *e = t;
    static_cast<CLayerElementBase&>(*e) = head;
    AddRestored(room, layer, e);
  }
  if (!r.Ok()) {
    DropLayer(room, layer);
    return false;
  }
  return true;
}
