// The "ROOM" chunk reader: one template per room index with its settings, legacy
// backgrounds, views, instance creation records, legacy tiles, physics settings and,
// in the newer entry formats, its layers with their elements. Every offset and count
// is checked against the file; a value that does not fit fails the load as a damaged
// file.
#include <cmath>
#include <cstring>
#include <memory>

#include "Files/Animation/Sequence.h"
#include "Files/Background/Background.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Code.h"
#include "Files/Code/RefString.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr uint32_t BACKGROUND_RECORD_SIZE = 10 * 4;
constexpr uint32_t VIEW_RECORD_SIZE = 14 * 4;
constexpr uint32_t INSTANCE_RECORD_SIZE = 12 * 4;
constexpr uint32_t TILE_RECORD_SIZE = 12 * 4;
constexpr uint32_t SPRITE_RECORD_SIZE = 11 * 4;
constexpr uint32_t SEQUENCE_RECORD_SIZE = 11 * 4;
constexpr uint32_t PARTICLE_RECORD_SIZE = 8 * 4;
constexpr uint32_t ENTRY_SIZE = 88;  // up to the layer list offset of the newer formats
constexpr uint32_t LAYER_HEAD_SIZE = 12 * 4;  // up to the effect parameter records

// A list {u32 count, count u32 record offsets}; 0 is no list. Records must lie in the file.
bool OpenList(const GameFileReader& file, uint32_t offset, uint32_t* count, GameFileCursor* out) {
  *count = 0;
  if (offset == 0) return true;
  GameFileCursor c(file, offset, file.Size());
  *count = c.Count(4);
  *out = c;
  return c.Ok();
}

// The code table position of a code index of the file; -1 stays "no code". An index
// the compiled code lacks is damage.
bool AddCode(int32_t codeIndex, int32_t* position, uint32_t room) {
  if (codeIndex == -1) {
    *position = -1;
    return true;
  }
  *position = Code_Add(codeIndex, 0);
  if (*position < 0) {
    return GameFile_Damaged("room %u names code %d, which the compiled code does not have", room, codeIndex);
  }
  return true;
}

bool ReadViews(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) return GameFile_Damaged("the view list of room %u lies outside the file", index);
  for (uint32_t i = 0; i < n && i < (uint32_t)ROOM_VIEW_COUNT; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    GameFileCursor r(file, at, (uint64_t)at + VIEW_RECORD_SIZE);
    CRoomView& v = room->m_views[i];
    v.visible = r.S32() != 0;
    v.x = (float)r.S32();
    v.y = (float)r.S32();
    v.width = (float)r.S32();
    v.height = (float)r.S32();
    v.portX = r.S32();
    v.portY = r.S32();
    v.portWidth = r.S32();
    v.portHeight = r.S32();
    v.angle = 0;
    v.borderX = r.S32();
    v.borderY = r.S32();
    v.speedX = r.S32();
    v.speedY = r.S32();
    v.followObject = r.S32();
    if (!r.Ok()) return GameFile_Damaged("view %u of room %u lies outside the file", i, index);
    if (g_GameFile.modernRuntime) v.cameraId = CameraManager().CreateCameraFromView(&v)->GetID();
  }
  return true;
}

bool ReadInstances(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) {
    return GameFile_Damaged("the instance list of room %u lies outside the file", index);
  }
  if (n == 0) return true;
  room->m_pInstanceRecords = (RoomInstanceRecord*)MemAlloc_CodeMain(sizeof(RoomInstanceRecord) * n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    GameFileCursor r(file, at, (uint64_t)at + INSTANCE_RECORD_SIZE);
    RoomInstanceRecord rec;
    rec.x = (float)r.S32();
    rec.y = (float)r.S32();
    rec.objectIndex = r.S32();
    rec.id = r.S32();
    const int32_t creationCode = r.S32();
    rec.xscale = r.F32();
    rec.yscale = r.F32();
    rec.imageSpeed = r.F32();
    rec.imageIndex = r.S32();
    rec.colour = r.U32();
    rec.angle = r.F32();
    const int32_t preCreateCode = r.S32();
    if (!r.Ok()) return GameFile_Damaged("instance %u of room %u lies outside the file", i, index);
    if (!AddCode(creationCode, &rec.creationCode, index) || !AddCode(preCreateCode, &rec.preCreateCode, index)) {
      return false;
    }
    room->m_pInstanceRecords[room->m_instanceRecordCount++] = rec;
  }
  return true;
}

bool ReadBackgrounds(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) {
    return GameFile_Damaged("the background list of room %u lies outside the file", index);
  }
  for (uint32_t i = 0; i < n && i < (uint32_t)ROOM_BACKGROUND_COUNT; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    GameFileCursor r(file, at, (uint64_t)at + BACKGROUND_RECORD_SIZE);
    CRoomBackground& b = room->m_backgrounds[i];
    b.visible = r.U32() != 0;
    b.foreground = r.U32() != 0;
    b.index = r.S32();
    b.x = (float)r.S32();
    b.y = (float)r.S32();
    b.htiled = r.U32() != 0;
    b.vtiled = r.U32() != 0;
    b.hspeed = (float)r.S32();
    b.vspeed = (float)r.S32();
    const bool stretch = r.U32() != 0;
    if (!r.Ok()) return GameFile_Damaged("background %u of room %u lies outside the file", i, index);
    b.blend = 0xFFFFFF;
    b.alpha = 1;
    int width = 0, height = 0;
    if (stretch && Background_GetSize(b.index, &width, &height)) {
      if (width > 0) b.xscale = (float)room->m_width / (float)width;
      if (height > 0) b.yscale = (float)room->m_height / (float)height;
    }
  }
  return true;
}

RoomTileRecord ReadTileRecord(GameFileCursor& r) {
  RoomTileRecord t;
  t.x = r.S32();
  t.y = r.S32();
  t.backgroundIndex = r.S32();
  t.sourceX = r.S32();
  t.sourceY = r.S32();
  t.width = r.S32();
  t.height = r.S32();
  t.depth = r.S32();
  t.id = r.S32();
  t.xscale = r.F32();
  t.yscale = r.F32();
  t.colour = r.U32();
  return t;
}

bool ReadTiles(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) return GameFile_Damaged("the tile list of room %u lies outside the file", index);
  if (n == 0) return true;
  room->m_pTileRecords = (RoomTileRecord*)MemAlloc_CodeMain(sizeof(RoomTileRecord) * n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    GameFileCursor r(file, at, (uint64_t)at + TILE_RECORD_SIZE);
    const RoomTileRecord t = ReadTileRecord(r);
    if (!r.Ok()) return GameFile_Damaged("tile %u of room %u lies outside the file", i, index);
    room->m_pTileRecords[room->m_tileRecordCount++] = t;
  }
  return true;
}

// A whole number of a stored f32: toward zero, NaN as 0, clamped to the i32 range.
int32_t WholeNumber(float f) {
  if (std::isnan(f)) return 0;
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return (int32_t)f;
}

// --- layers -------------------------------------------------------------------------------------

// Where the damage lies, for the error text.
struct LayerPlace {
  uint32_t room;
  uint32_t layer;
};

bool LayerDamaged(const LayerPlace& at, const char* what) {
  return GameFile_Damaged("%s of layer %u of room %u lies outside the file", what, at.layer, at.room);
}

// A parameter value of the number kind reads as a number argument does.
float NumberText(const char* text) {
  RValueHolder v;
  RValue_SetStringCopy(v.get(), text);
  return QXGetArgFloat(v.get(), 0);
}

void AppendValues(LayerParam* p, int n) {
  const int count = p->count + n;
  const size_t size = p->valueType == LAYER_PARAM_TEXTURES ? sizeof(char*) : sizeof(float);
  p->data = MemRealloc_CodeMain(p->data, size * (size_t)count);
}

// The effect a layer declares: parameter records of {kind, name, value text}; records
// without a value, or naming a .png or .jpg file, are left out.
bool ReadEffectParams(GameFileCursor& r, uint32_t m, const char* effectType, CLayer* layer, const LayerPlace& at) {
  struct Record {
    uint32_t kind;
    uint32_t nameOffset;
    const char* name;
    const char* value;
  };
  Record* records = m > 0 ? (Record*)MemAlloc_CodeMain(sizeof(Record) * m) : nullptr;
  struct Owner {
    Record* p;
    ~Owner() { MemFree(p); }
  } owner{records};
  uint32_t usable = 0;
  const GameFileReader& file = r.File();
  for (uint32_t j = 0; j < m; ++j) {
    const uint32_t kind = r.U32();
    const uint32_t nameOffset = r.U32();
    const uint32_t valueOffset = r.U32();
    if (!r.Ok()) return LayerDamaged(at, "the effect parameters");
    const char* name = nullptr;
    const char* value = nullptr;
    if (!file.Text(nameOffset, &name) || !file.Text(valueOffset, &value)) {
      return LayerDamaged(at, "an effect parameter text");
    }
    if (!value || std::strstr(value, ".png") || std::strstr(value, ".jpg")) continue;
    records[usable++] = Record{kind, nameOffset, name, value};
  }
  LayerParams* params = new LayerParams();
  layer->initialParams = params;
  params->effectType = effectType ? QXStrDup(effectType) : nullptr;
  uint32_t distinct = 0;
  for (uint32_t j = 0; j < usable; ++j) {
    if (j == 0 || records[j].nameOffset != records[j - 1].nameOffset) ++distinct;
  }
  params->entries = distinct ? (LayerParam*)MemAllocZero_CodeMain(sizeof(LayerParam) * distinct) : nullptr;
  LayerParam* current = nullptr;
  for (uint32_t j = 0; j < usable; ++j) {
    const Record& rec = records[j];
    if (!current || rec.nameOffset != records[j - 1].nameOffset) {
      current = &params->entries[params->count++];
      current->name = rec.name ? QXStrDup(rec.name) : nullptr;
      current->valueType = rec.kind == 2 ? LAYER_PARAM_TEXTURES : LAYER_PARAM_NUMBERS;
    }
    if (current->valueType == LAYER_PARAM_TEXTURES) {
      AppendValues(current, 1);
      current->Texts()[current->count++] = QXStrDup(rec.value);
    } else if (rec.kind == 1) {
      AppendValues(current, 4);
      float* out = current->Numbers() + current->count;
      out[0] = out[1] = out[2] = out[3] = 0;
      if (rec.value[0] == '#') {
        const uint32_t v = (uint32_t)std::strtoul(rec.value + 1, nullptr, 16);
        for (int c = 0; c < 4; ++c) out[c] = (float)((v >> (8 * c)) & 0xFF) / 255.0f;
      }
      current->count += 4;
    } else {
      const float number = NumberText(rec.value);
      AppendValues(current, 1);
      current->Numbers()[current->count++] = number;
    }
  }
  return true;
}

void AddLoaded(CRoom* room, CLayer* layer, CLayerElementBase* element) {
  element->id = Layer_NextElementId();
  Layer_AddElement(room, layer, element, false);
}

// A list of asset records of a size, read by `read` (which gets a cursor over one record).
template <typename Read>
bool ReadAssetList(const GameFileReader& file, uint32_t offset, uint32_t recordSize, const LayerPlace& at,
                   const char* what, Read&& read) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) return LayerDamaged(at, what);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t recordAt = list.U32();
    if (recordAt == 0) continue;
    GameFileCursor r(file, recordAt, (uint64_t)recordAt + recordSize);
    if (!read(r) || !r.Ok()) return LayerDamaged(at, what);
  }
  return true;
}

bool ReadAssetLayer(GameFileCursor& r, CRoom* room, CLayer* layer, const LayerPlace& at) {
  const uint32_t tiles = r.U32(), sprites = r.U32(), sequences = r.U32(), particles = r.U32();
  if (!r.Ok()) return LayerDamaged(at, "the asset lists");
  const GameFileReader& file = r.File();
  return ReadAssetList(file, tiles, TILE_RECORD_SIZE, at, "a tile",
                       [&](GameFileCursor& c) {
                         const RoomTileRecord t = ReadTileRecord(c);
                         if (!c.Ok()) return false;
                         auto* e = static_cast<CLayerTileElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILE));
                         e->visible = true;
                         e->index = t.backgroundIndex;
                         e->x = (float)t.x;
                         e->y = (float)t.y;
                         e->width = t.width;
                         e->height = t.height;
                         e->xscale = t.xscale;
                         e->yscale = t.yscale;
                         e->angle = 0;
                         e->blend = t.colour & 0xFFFFFF;
                         e->alpha = (float)(t.colour >> 24) / 255.0f;
                         e->sourceX = t.sourceX;
                         e->sourceY = t.sourceY;
                         AddLoaded(room, layer, e);
                         return true;
                       }) &&
         ReadAssetList(file, sprites, SPRITE_RECORD_SIZE, at, "a sprite",
                       [&](GameFileCursor& c) {
                         const char* name = c.Text();
                         CLayerSpriteElement s;
                         s.spriteIndex = c.S32();
                         s.x = (float)c.S32();
                         s.y = (float)c.S32();
                         s.xscale = c.F32();
                         s.yscale = c.F32();
                         const uint32_t colour = c.U32();
                         s.imageSpeed = c.F32();
                         s.speedType = c.S32();
                         s.frame = c.F32();
                         s.angle = c.F32();
                         if (!c.Ok()) return false;
                         auto* e = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
                         e->name = name;
                         e->spriteIndex = s.spriteIndex;
                         e->frame = e->sequenceHead = s.frame;
                         e->imageSpeed = s.imageSpeed;
                         e->speedType = s.speedType;
                         e->xscale = s.xscale;
                         e->yscale = s.yscale;
                         e->angle = s.angle;
                         e->blend = colour & 0xFFFFFF;
                         e->alpha = (float)(colour >> 24) / 255.0f;
                         e->x = s.x;
                         e->y = s.y;
                         AddLoaded(room, layer, e);
                         return true;
                       }) &&
         ReadAssetList(file, sequences, SEQUENCE_RECORD_SIZE, at, "a sequence",
                       [&](GameFileCursor& c) {
                         const char* name = c.Text();
                         const int32_t sequence = c.S32();
                         const int32_t x = c.S32(), y = c.S32();
                         const float xscale = c.F32(), yscale = c.F32();
                         const uint32_t colour = c.U32();
                         const float speed = c.F32();
                         const int32_t speedType = c.S32();
                         const float head = c.F32();
                         const float angle = c.F32();
                         if (!c.Ok()) return false;
                         CLayerSequenceElement* e = AllocSequenceElement();
                         e->name = name;
                         e->sequenceIndex = sequence;
                         e->animationSpeed = speed;
                         e->speedType = speedType;
                         e->headPosition = head;
                         e->xscale = xscale;
                         e->yscale = yscale;
                         e->angle = angle;
                         e->blend = colour & 0xFFFFFF;
                         e->alpha = (float)(colour >> 24) / 255.0f;
                         e->x = (float)x;
                         e->y = (float)y;
                         AddLoaded(room, layer, e);
                         return true;
                       }) &&
         ReadAssetList(file, particles, PARTICLE_RECORD_SIZE, at, "a particle system",
                       [&](GameFileCursor& c) {
                         const char* name = c.Text();
                         const int32_t asset = c.S32();
                         const int32_t x = c.S32(), y = c.S32();
                         const float xscale = c.F32(), yscale = c.F32();
                         const uint32_t colour = c.U32();
                         const float angle = c.F32();
                         if (!c.Ok()) return false;
                         CLayerParticleElement* e = AllocParticleSystemElement();
                         e->name = name;
                         e->systemIndex = -1;
                         e->assetIndex = asset;
                         e->xscale = xscale;
                         e->yscale = yscale;
                         e->angle = angle;
                         e->blend = colour & 0xFFFFFF;
                         e->alpha = (float)(colour >> 24) / 255.0f;
                         e->x = (float)x;
                         e->y = (float)y;
                         AddLoaded(room, layer, e);
                         return true;
                       });
}

bool ReadLayer(const GameFileReader& file, uint32_t offset, CRoom* room, const LayerPlace& at) {
  GameFileCursor r(file, offset, file.Size());
  const char* name = r.Text();
  const int32_t id = r.S32();
  const int32_t type = r.S32();
  const int32_t depth = r.S32();
  const float x = r.F32(), y = r.F32(), hspeed = r.F32(), vspeed = r.F32();
  const bool visible = r.U32() != 0;
  const bool effectEnabled = r.U32() != 0;
  const char* effectType = r.Text();
  const uint32_t m = r.Count(12);
  if (!r.Ok()) return LayerDamaged(at, "the record");

  CLayer* layer = LayerPool_Alloc();
  layer->name = name;  // in the game data: never freed
  layer->id = id;
  layer->depth = depth;
  layer->xOffset = x;
  layer->yOffset = y;
  layer->hspeed = hspeed;
  layer->vspeed = vspeed;
  layer->visible = visible;
  layer->effectEnabled = layer->effectEnableRequested = effectEnabled;
  // Linked at once: a damaged rest leaves a room that deletes it with everything else.
  Layer_LinkByDepth(room, layer);
  if (id > g_Layer.largestLoadedId) g_Layer.largestLoadedId = id;

  if (effectType && !ReadEffectParams(r, m, effectType, layer, at)) return false;
  if (!effectType) r.Skip((uint64_t)m * 12);
  if (!r.Ok()) return LayerDamaged(at, "the effect parameters");

  switch (type) {
    case LAYER_TYPE_BACKGROUND: {
      LayerBackgroundInfo info;
      info.visible = r.U32() != 0;
      info.foreground = r.U32() != 0;
      info.spriteIndex = r.S32();
      info.htiled = r.U32() != 0;
      info.vtiled = r.U32() != 0;
      info.stretch = r.U32() != 0;
      const uint32_t colour = r.U32();
      info.blend = colour & 0xFFFFFF;
      info.alpha = (float)(colour >> 24) / 255.0f;
      info.imageIndex = r.F32();
      info.imageSpeed = r.F32();
      info.speedType = r.S32();
      if (!r.Ok()) return LayerDamaged(at, "the background");
      auto* e = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
      e->info = new LayerBackgroundInfo(info);
      e->name = name;
      AddLoaded(room, layer, e);
      break;
    }
    case LAYER_TYPE_INSTANCES: {
      const uint32_t k = r.Count(4);
      if (!r.Ok()) return LayerDamaged(at, "the instance list");
      for (uint32_t i = 0; i < k; ++i) {
        auto* e = static_cast<CLayerInstanceElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_INSTANCE));
        e->instanceId = r.S32();
        AddLoaded(room, layer, e);
      }
      break;
    }
    case LAYER_TYPE_ASSETS:
      if (!ReadAssetLayer(r, room, layer, at)) return false;
      break;
    case LAYER_TYPE_TILEMAP: {
      const int32_t tileset = r.S32();
      const int32_t width = r.S32();
      const int32_t height = r.S32();
      if (!r.Ok()) return LayerDamaged(at, "the tilemap");
      if (tileset < 0) break;
      const uint64_t cells = width < 0 || height < 0 ? UINT64_MAX : (uint64_t)width * (uint64_t)height;
      if (cells > TILEMAP_MAX_CELLS || cells * 4 > r.Remaining()) return LayerDamaged(at, "the tilemap's cell block");
      auto* e = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
      e->name = name;
      e->tileset = tileset;
      e->width = width;
      e->height = height;
      // A copy: the cells may lie anywhere in the file, aligned or not.
      if (cells > 0) {
        e->cells = (uint32_t*)MemAlloc_CodeMain(sizeof(uint32_t) * cells);
        std::memcpy(e->cells, file.Base() + r.Pos(), sizeof(uint32_t) * cells);
      }
      AddLoaded(room, layer, e);
      break;
    }
    case LAYER_TYPE_EFFECT:
      if (layer->initialParams) layer->initialParams->applies = false;
      break;
    default:
      break;
  }
  return true;
}

bool ReadLayers(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  uint32_t n = 0;
  GameFileCursor list(file, 0, 0);
  if (!OpenList(file, offset, &n, &list)) return GameFile_Damaged("the layer list of room %u lies outside the file", index);
  if (n > 0 && !g_Layer.initialised) Layer_InitSystem();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = list.U32();
    if (at == 0) continue;
    if (!ReadLayer(file, at, room, LayerPlace{index, i})) return false;
  }
  return true;
}

bool ReadSequences(const GameFileReader& file, uint32_t offset, CRoom* room, uint32_t index) {
  if (offset == 0) return true;
  GameFileCursor c(file, offset, file.Size());
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the sequence list of room %u lies outside the file", index);
  if (n == 0) return true;
  int32_t* sequences = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * n);
  for (uint32_t i = 0; i < n; ++i) sequences[i] = c.S32();
  Room_AddSequenceLayer(room, sequences, (int)n);
  MemFree(sequences);
  return true;
}

bool ReadRoom(const GameFileReader& file, uint32_t offset, uint32_t index, CRoom* room) {
  GameFileCursor e(file, offset, (uint64_t)offset + ENTRY_SIZE);
  const char* name = e.Text();
  const char* caption = e.Text();
  room->m_width = e.S32();
  room->m_height = e.S32();
  room->m_speed = e.S32();
  room->m_persistent = e.U32() != 0;
  room->m_colour = e.U32();
  room->m_showColour = e.U32() != 0;
  const int32_t creationCode = e.S32();
  const uint16_t flags = e.U16();
  const int16_t format = (int16_t)e.U16();
  const uint32_t backgrounds = e.U32();
  const uint32_t views = e.U32();
  const uint32_t instances = e.U32();
  const uint32_t tiles = e.U32();
  const bool physics = e.U32() != 0;
  e.Skip(16);
  const float gravityX = e.F32(), gravityY = e.F32(), pixelsToMetres = e.F32();
  if (!e.Ok()) return GameFile_Damaged("room %u lies outside the file", index);
  uint32_t layers = 0, sequences = 0;
  if (format >= 2) {
    GameFileCursor more(file, (uint64_t)offset + ENTRY_SIZE, (uint64_t)offset + ENTRY_SIZE + (format >= 3 ? 8 : 4));
    layers = more.U32();
    if (format >= 3) sequences = more.U32();
    if (!more.Ok()) return GameFile_Damaged("room %u lies outside the file", index);
  }
  if (g_GameFile.version >= 6) {
    room->m_physicsEnabled = physics;
    room->m_gravityX = WholeNumber(gravityX);
    room->m_gravityY = WholeNumber(gravityY);
    room->m_pixelsToMetres = pixelsToMetres;
  }
  room->m_pName = QXStrDup(name ? name : "");
  room->m_pCaption = caption ? QXStrDup(caption) : nullptr;
  room->m_viewsEnabled = (flags & ROOM_FLAG_VIEWS_ENABLED) != 0;
  room->m_clearWithWindowColour = (flags & ROOM_FLAG_CLEAR_WITH_WINDOW_COLOUR) != 0;
  room->m_clearDisplayBuffer = (flags & ROOM_FLAG_NO_CLEAR_DISPLAY_BUFFER) == 0;
  if (!AddCode(creationCode, &room->m_creationCode, index)) return false;
  room->m_ownsRecords = true;
  return ReadBackgrounds(file, backgrounds, room, index) && ReadViews(file, views, room, index) &&
         ReadInstances(file, instances, room, index) && ReadTiles(file, tiles, room, index) &&
         (format < 2 || ReadLayers(file, layers, room, index)) && (format < 3 || ReadSequences(file, sequences, room, index));
}
}  // namespace

bool Room_Load(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the room list holds fewer entries than its count");
  Room_DeleteAll();
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t offset = c.U32();
    if (offset == 0) {
      Room_Add(nullptr);
      continue;
    }
    // A damaged room raises its error out of the reader: the record must not leak.
    std::unique_ptr<CRoom> room(new CRoom());
    if (!ReadRoom(file, offset, i, room.get())) return false;
    Room_Add(room.release());
  }
  return true;
}

void Room_RegisterChunkReader() { Chunk_RegisterReader("ROOM", Room_Load); }
