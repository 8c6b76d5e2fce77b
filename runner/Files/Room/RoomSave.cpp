#include "Files/Room/RoomSave.h"

#include <string>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/RValue.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Layer.h"
#include "Files/Room/LayerMaps.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {

void Put(IBuffer* b, int type, double v) {
  RValue r;
  RValue_InitReal(&r, v);
  b->Write(type, &r);
}
void PutS32(IBuffer* b, double v) { Put(b, BUFFER_S32, v); }
void PutF32(IBuffer* b, double v) { Put(b, BUFFER_F32, v); }
void PutU32(IBuffer* b, uint32_t v) { Put(b, BUFFER_U32, v); }
void PutFlag(IBuffer* b, bool v) { PutS32(b, v ? 1 : 0); }

// Reads that stop at the end of the written bytes: once one fails, every later one
// fails too, so a record can be read straight through and checked once.
class Reader {
 public:
  explicit Reader(IBuffer* b) : m_b(b) {}
  bool Ok() const { return m_ok; }
  int Left() const { return m_b->m_usedSize - m_b->m_position; }
  double Number(int type) {
    if (!m_ok) return 0;
    RValue v;
    RValue_InitUndefined(&v);
    if (m_b->Read(type, &v) != 0 || m_b->m_position > m_b->m_usedSize) {
      m_ok = false;
      return 0;
    }
    return RValue_AsReal(&v);
  }
  int32_t S32() { return (int32_t)Number(BUFFER_S32); }
  float F32() { return (float)Number(BUFFER_F32); }
  uint32_t U32() { return (uint32_t)Number(BUFFER_U32); }
  bool Flag() { return S32() != 0; }
  // A new memory-manager text, null for a null or failed read.
  char* Text() {
    if (!m_ok || m_b->m_position >= m_b->m_usedSize) {
      m_ok = false;
      return nullptr;
    }
    const bool isNull = m_b->m_pData[m_b->m_position] == 0x04 && m_b->m_position + 1 < m_b->m_usedSize &&
                        m_b->m_pData[m_b->m_position + 1] == 0;
    char* text = m_b->ReadString();
    if (!text || m_b->m_position > m_b->m_usedSize) {
      m_ok = false;
      MemFree(text);
      return nullptr;
    }
    if (isNull) {
      MemFree(text);
      return nullptr;
    }
    return text;
  }
  // A count of records of at least minBytes each that the bytes left can hold.
  int Count(int minBytes) {
    const int32_t n = S32();
    if (!m_ok || n < 0 || (int64_t)n * minBytes > Left()) {
      m_ok = false;
      return 0;
    }
    return n;
  }

 private:
  IBuffer* m_b;
  bool m_ok = true;
};

void WriteBackground(IBuffer* b, const CRoomBackground& bg) {
  PutFlag(b, bg.visible);
  PutFlag(b, bg.foreground);
  PutS32(b, bg.index);
  PutF32(b, bg.x);
  PutF32(b, bg.y);
  PutFlag(b, bg.htiled);
  PutFlag(b, bg.vtiled);
  PutF32(b, bg.hspeed);
  PutF32(b, bg.vspeed);
  PutF32(b, bg.xscale);
  PutF32(b, bg.yscale);
  PutS32(b, bg.blend);
  PutF32(b, bg.alpha);
}

void ReadBackground(Reader& r, CRoomBackground& bg) {
  bg.visible = r.Flag();
  bg.foreground = r.Flag();
  bg.index = r.S32();
  bg.x = r.F32();
  bg.y = r.F32();
  bg.htiled = r.Flag();
  bg.vtiled = r.Flag();
  bg.hspeed = r.F32();
  bg.vspeed = r.F32();
  bg.xscale = r.F32();
  bg.yscale = r.F32();
  bg.blend = r.S32();
  bg.alpha = r.F32();
}

void WriteView(IBuffer* b, const CRoomView& v) {
  PutFlag(b, v.visible);
  // The view rectangle is stored in whole pixels.
  PutS32(b, (int32_t)v.x);
  PutS32(b, (int32_t)v.y);
  PutS32(b, (int32_t)v.width);
  PutS32(b, (int32_t)v.height);
  PutS32(b, v.portX);
  PutS32(b, v.portY);
  PutS32(b, v.portWidth);
  PutS32(b, v.portHeight);
  PutF32(b, v.angle);
  PutS32(b, v.borderX);
  PutS32(b, v.borderY);
  PutS32(b, v.speedX);
  PutS32(b, v.speedY);
  PutS32(b, v.followObject);
  PutS32(b, v.surfaceId);
  PutS32(b, v.cameraId);
}

void ReadView(Reader& r, CRoomView& v) {
  v.visible = r.Flag();
  v.x = (float)r.S32();
  v.y = (float)r.S32();
  v.width = (float)r.S32();
  v.height = (float)r.S32();
  v.portX = r.S32();
  v.portY = r.S32();
  v.portWidth = r.S32();
  v.portHeight = r.S32();
  v.angle = r.F32();
  v.borderX = r.S32();
  v.borderY = r.S32();
  v.speedX = r.S32();
  v.speedY = r.S32();
  v.followObject = r.S32();
  v.surfaceId = r.S32();
  v.cameraId = r.S32();
}

constexpr int TILE_BYTES = 14 * 4;

void WriteTile(IBuffer* b, const RoomTile& t) {
  PutF32(b, t.x);
  PutF32(b, t.y);
  PutS32(b, t.backgroundIndex);
  PutS32(b, t.sourceX);
  PutS32(b, t.sourceY);
  PutS32(b, t.width);
  PutS32(b, t.height);
  PutF32(b, t.depth);
  PutS32(b, t.id);
  PutF32(b, t.xscale);
  PutF32(b, t.yscale);
  PutS32(b, (int32_t)t.blend);
  PutF32(b, t.alpha);
  PutFlag(b, t.visible);
}

RoomTile ReadTile(Reader& r) {
  RoomTile t;
  t.x = r.F32();
  t.y = r.F32();
  t.backgroundIndex = r.S32();
  t.sourceX = r.S32();
  t.sourceY = r.S32();
  t.width = r.S32();
  t.height = r.S32();
  t.depth = r.F32();
  t.id = r.S32();
  t.xscale = r.F32();
  t.yscale = r.F32();
  t.blend = (uint32_t)r.S32();
  t.alpha = r.F32();
  t.visible = r.Flag();
  return t;
}

// A script slot of a layer: its script index, -1 for none or a method (a method is not
// carried by a save).
int32_t ScriptIndex(const RValue& v) { return v.kind == VALUE_REAL ? (int32_t)v.val : -1; }

void WriteLayer(IBuffer* b, const CLayer* layer) {
  PutS32(b, layer->id);
  b->WriteString(layer->name);
  PutS32(b, layer->depth);
  PutF32(b, layer->xOffset);
  PutF32(b, layer->yOffset);
  PutF32(b, layer->hspeed);
  PutF32(b, layer->vspeed);
  PutFlag(b, layer->visible);
  PutFlag(b, layer->dynamic);
  PutS32(b, ScriptIndex(layer->beginScript));
  PutS32(b, ScriptIndex(layer->endScript));
  PutS32(b, layer->effect.kind == VALUE_REAL ? (int32_t)layer->effect.val : -1);
  PutS32(b, layer->shader);
  int counts[LAYER_ELEMENT_KIND_COUNT] = {};
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next)
    if (e->kind < LAYER_ELEMENT_KIND_COUNT) ++counts[e->kind];
  PutS32(b, counts[LAYER_ELEMENT_BACKGROUND]);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind != LAYER_ELEMENT_BACKGROUND) continue;
    static const LayerBackgroundInfo none;
    const LayerBackgroundInfo* i = static_cast<const CLayerBackgroundElement*>(e)->info;
    if (!i) i = &none;
    PutFlag(b, i->visible);
    PutFlag(b, i->foreground);
    PutS32(b, i->spriteIndex);
    PutFlag(b, i->htiled);
    PutFlag(b, i->vtiled);
    PutF32(b, i->xscale);
    PutF32(b, i->yscale);
    PutFlag(b, i->stretch);
    PutS32(b, (int32_t)i->blend);
    PutF32(b, i->alpha);
    PutF32(b, i->imageIndex);
    PutF32(b, i->imageSpeed);
    PutS32(b, i->speedType);
  }
  PutS32(b, counts[LAYER_ELEMENT_TILEMAP]);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind != LAYER_ELEMENT_TILEMAP) continue;
    const auto* m = static_cast<const CLayerTilemapElement*>(e);
    PutS32(b, m->tileset);
    b->WriteString(m->name ? m->name : "");
    PutF32(b, m->x);
    PutF32(b, m->y);
    const int32_t w = m->cells ? m->width : 0, h = m->cells ? m->height : 0;
    PutS32(b, w);
    PutS32(b, h);
    PutF32(b, m->animationFrame);
    for (int64_t c = 0; c < (int64_t)w * h; ++c) PutU32(b, m->cells[c]);
    PutU32(b, m->mask);
  }
  PutS32(b, counts[LAYER_ELEMENT_SPRITE]);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind != LAYER_ELEMENT_SPRITE) continue;
    const auto* s = static_cast<const CLayerSpriteElement*>(e);
    PutS32(b, s->spriteIndex);
    PutF32(b, s->imageSpeed);
    PutS32(b, s->speedType);
    PutF32(b, s->xscale);
    PutF32(b, s->yscale);
    PutF32(b, s->angle);
    PutU32(b, s->blend);
    PutF32(b, s->alpha);
    PutF32(b, s->x);
    PutF32(b, s->y);
  }
  PutS32(b, counts[LAYER_ELEMENT_TILE]);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind != LAYER_ELEMENT_TILE) continue;
    const auto* t = static_cast<const CLayerTileElement*>(e);
    PutFlag(b, t->visible);
    PutS32(b, t->index);
    PutF32(b, t->x);
    PutF32(b, t->y);
    PutS32(b, t->width);
    PutS32(b, t->height);
    PutF32(b, t->xscale);
    PutF32(b, t->yscale);
    PutF32(b, t->angle);
    PutU32(b, t->blend);
    PutF32(b, t->alpha);
    PutS32(b, t->sourceX);
    PutS32(b, t->sourceY);
  }
}

// Gives the element an id and puts it at the end of the layer.
void Attach(CRoom* room, CLayer* layer, CLayerElementBase* e) {
  e->id = Layer_NextElementId();
  Layer_AddElement(room, layer, e, true);
}

bool ReadLayer(CRoom* room, Reader& r) {
  CLayer* layer = LayerPool_Alloc();
  layer->id = r.S32();
  char* name = r.Text();
  Layer_SetName(layer, name ? name : "");
  MemFree(name);
  layer->depth = r.S32();
  layer->xOffset = r.F32();
  layer->yOffset = r.F32();
  layer->hspeed = r.F32();
  layer->vspeed = r.F32();
  layer->visible = r.Flag();
  layer->dynamic = r.Flag();
  RValue_InitReal(&layer->beginScript, r.S32());
  RValue_InitReal(&layer->endScript, r.S32());
  const int32_t effect = r.S32();
  if (effect != -1) RValue_InitReal(&layer->effect, effect);
  layer->shader = r.S32();
  if (!r.Ok()) {
    layer->Free(true);
    return false;
  }
  // Linked now, so that whatever is read into it goes with the room if a later read fails.
  Layer_LinkByDepth(room, layer);
  room->m_pLayerMaps->layers.Insert(layer->id, layer);
  for (int n = r.Count(13 * 4); n > 0 && r.Ok(); --n) {
    auto* e = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
    if (!e->info) e->info = new LayerBackgroundInfo();
    LayerBackgroundInfo* i = e->info;
    i->visible = r.Flag();
    i->foreground = r.Flag();
    i->spriteIndex = r.S32();
    i->htiled = r.Flag();
    i->vtiled = r.Flag();
    i->xscale = r.F32();
    i->yscale = r.F32();
    i->stretch = r.Flag();
    i->blend = (uint32_t)r.S32();
    i->alpha = r.F32();
    i->imageIndex = r.F32();
    i->imageSpeed = r.F32();
    i->speedType = r.S32();
    Attach(room, layer, e);
  }
  for (int n = r.Count(29); n > 0 && r.Ok(); --n) {
    auto* m = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
    Attach(room, layer, m);
    m->tileset = r.S32();
    // Element names point into the game data and are not owned: a read name has nowhere
    // to live, so the restored tile map goes without one.
    MemFree(r.Text());
    m->x = r.F32();
    m->y = r.F32();
    const int32_t w = r.S32(), h = r.S32();
    m->animationFrame = r.F32();
    if (!r.Ok() || w < 0 || h < 0 || (uint64_t)w * (uint64_t)h > TILEMAP_MAX_CELLS ||
        (int64_t)w * h * 4 > r.Left()) {
      return false;
    }
    if (w > 0 && h > 0) {
      if (!Tilemap_Resize(m, w, h)) return false;
      for (int64_t c = 0; c < (int64_t)w * h; ++c) m->cells[c] = r.U32();
    }
    m->mask = r.U32();
  }
  for (int n = r.Count(10 * 4); n > 0 && r.Ok(); --n) {
    auto* s = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
    s->spriteIndex = r.S32();
    s->imageSpeed = r.F32();
    s->speedType = r.S32();
    s->xscale = r.F32();
    s->yscale = r.F32();
    s->angle = r.F32();
    s->blend = r.U32();
    s->alpha = r.F32();
    s->x = r.F32();
    s->y = r.F32();
    // The frame is not carried: the animation starts again from frame 0.
    s->frame = 0;
    s->sequenceHead = 0;
    Attach(room, layer, s);
  }
  for (int n = r.Count(13 * 4); n > 0 && r.Ok(); --n) {
    auto* t = static_cast<CLayerTileElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILE));
    t->visible = r.Flag();
    t->index = r.S32();
    t->x = r.F32();
    t->y = r.F32();
    t->width = r.S32();
    t->height = r.S32();
    t->xscale = r.F32();
    t->yscale = r.F32();
    t->angle = r.F32();
    t->blend = r.U32();
    t->alpha = r.F32();
    t->sourceX = r.S32();
    t->sourceY = r.S32();
    Attach(room, layer, t);
  }
  return r.Ok();
}

// The smallest instance record: 46 values of four bytes (no path, no variables).
constexpr int INSTANCE_MIN_BYTES = 46 * 4;

bool ReadInstances(CRoom* room, IBuffer* b, bool deactivated) {
  Reader r(b);
  const int n = r.Count(INSTANCE_MIN_BYTES);
  for (int i = 0; i < n && r.Ok(); ++i) {
    CInstance* inst = new CInstance(0, 0, 0, -1, false);
    // A collector root on the room's list before anything is read into it: whatever
    // stops the read, freeing the room frees the instance too.
    if (g_GCFlags.enabled) GC_AddRoot(inst);
    if (deactivated) {
      room->AppendDeactivated(inst);
    } else {
      room->AppendActive(inst);
    }
    if (!inst->ReadFromBuffer(b, false) || b->m_position > b->m_usedSize) return false;
  }
  return r.Ok();
}

}  // namespace

bool Room_Deserialise(CRoom* room, IBuffer* b) {
  return Room_DeserialiseProperties(room, b) && Room_DeserialiseLayers(room, b) && ReadInstances(room, b, false) &&
         ReadInstances(room, b, true);
}

void Room_LinkRestoredInstances(CRoom* room) {
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
    // Of two records with one id the first keeps it.
    if (CInstance_FindById(inst->id)) continue;
    if (inst->m_pObject) inst->m_pObject->AddInstance(inst);
    Instance_AddToIdTable(inst);
    Layer_AddInstanceByDepth(room, inst);
    inst->m_instFlags &= ~INSTFLAG_IN_COLLISION_TREE;
  }
}

void Room_FreeQuietly(CRoom* room) {
  if (!room) return;
  while (room->m_active.head) room->RemoveInstance(room->m_active.head);
  while (room->m_deactivated.head) room->RemoveInstance(room->m_deactivated.head);
  delete room;
}

void Room_SerialiseLayers(IBuffer* b, CRoom* room) {
  PutS32(b, room->m_layers.count);
  for (const CLayer* layer = room->m_layers.first; layer; layer = layer->next) WriteLayer(b, layer);
}

bool Room_DeserialiseLayers(CRoom* room, IBuffer* b) {
  Reader r(b);
  for (int m = r.Count(61); m > 0 && r.Ok(); --m)
    if (!ReadLayer(room, r)) return false;
  return r.Ok();
}

void Room_SerialiseProperties(IBuffer* b, CRoom* room) {
  if (room->m_physicsEnabled) ReportRuntimeError("ERROR: game_save unavailable for rooms using physics");
  b->WriteString(room->m_pCaption);
  PutS32(b, room->m_width);
  PutS32(b, room->m_height);
  PutS32(b, room->m_speed);
  PutFlag(b, room->m_persistent);
  PutU32(b, room->m_colour);
  PutFlag(b, room->m_showColour);
  // Creation code lives in the code table, not as text: it is not carried by a save.
  b->WriteString(nullptr);
  for (const CRoomBackground& bg : room->m_backgrounds) WriteBackground(b, bg);
  PutFlag(b, room->m_viewsEnabled);
  for (const CRoomView& v : room->m_views) WriteView(b, v);
  PutS32(b, room->m_tileCount);
  for (int i = 0; i < room->m_tileCount; ++i) WriteTile(b, room->m_pTiles[i]);
}

bool Room_DeserialiseProperties(CRoom* room, IBuffer* b) {
  Reader r(b);
  MemFree(room->m_pCaption);
  room->m_pCaption = r.Text();
  room->m_width = r.S32();
  room->m_height = r.S32();
  room->m_speed = r.S32();
  room->m_persistent = r.Flag();
  room->m_colour = r.U32();
  room->m_showColour = r.Flag();
  MemFree(r.Text());
  for (CRoomBackground& bg : room->m_backgrounds) ReadBackground(r, bg);
  room->m_viewsEnabled = r.Flag();
  for (CRoomView& v : room->m_views) ReadView(r, v);
  const int n = r.Count(TILE_BYTES);
  if (!r.Ok()) return false;
  room->SetTileCapacity(n);
  room->m_tileCount = 0;
  for (int i = 0; i < n; ++i) {
    const RoomTile t = ReadTile(r);
    if (!r.Ok()) return false;
    room->m_pTiles[room->m_tileCount++] = t;
    room->m_lastTileIndex = room->m_tileCount - 1;
  }
  return r.Ok();
}

void Room_Serialise(IBuffer* b, CRoom* room) {
  Room_SerialiseProperties(b, room);
  Room_SerialiseLayers(b, room);
  PutS32(b, room->m_active.count);
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) inst->WriteToBuffer(b);
  PutS32(b, room->m_deactivated.count);
  for (CInstance* inst = room->m_deactivated.head; inst; inst = inst->m_pRoomNext) inst->WriteToBuffer(b);
}
