// Tile words and tilemaps: the tile built-ins (pure word arithmetic), the tilemap
// built-ins over the target room's tilemap elements, and the resize behind them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

bool Tilemap_Resize(CLayerTilemapElement* map, int32_t width, int32_t height) {
  if (!map) return false;
  if (width == map->width && height == map->height) return true;
  width = std::max(width, 1);
  height = std::max(height, 1);
  // Computed wide: two large sizes must not wrap to a small block.
  const uint64_t cells = uint64_t(width) * uint64_t(height);
  if (cells > TILEMAP_MAX_CELLS) return false;
  uint32_t* fresh = (uint32_t*)MemAllocZero_CodeMain(sizeof(uint32_t) * cells);
  if (map->cells) {
    const int32_t rows = std::min(height, map->height), cols = std::min(width, map->width);
    for (int32_t y = 0; y < rows; ++y) {
      std::memcpy(fresh + size_t(y) * size_t(width), map->cells + size_t(y) * size_t(map->width),
                  sizeof(uint32_t) * size_t(std::max(cols, 0)));
    }
    MemFree(map->cells);
  }
  map->cells = fresh;
  map->width = width;
  map->height = height;
  return true;
}

bool Tilemap_CellAtPixel(const CLayerTilemapElement* map, const CLayer* layer, const CBackground* tileset, float x,
                         float y, int32_t* cx, int32_t* cy) {
  const float left = map->x + (layer ? layer->xOffset : 0.0f), top = map->y + (layer ? layer->yOffset : 0.0f);
  const float dx = x - left, dy = y - top;
  const float w = float(int64_t(map->width) * tileset->tileWidth), h = float(int64_t(map->height) * tileset->tileHeight);
  if (dx < 0 || dy < 0 || dx >= w || dy >= h || tileset->tileWidth <= 0 || tileset->tileHeight <= 0) return false;
  *cx = int32_t(std::floor(dx * (1.0f / float(tileset->tileWidth))));
  *cy = int32_t(std::floor(dy * (1.0f / float(tileset->tileHeight))));
  return true;
}

namespace {
constexpr uint32_t INDEX_MASK = 0x7FFFF;
constexpr uint32_t MIRROR_BIT = 1u << 28, FLIP_BIT = 1u << 29, ROTATE_BIT = 1u << 30;

bool CountIs(int argc, int wanted, const char* name, const char* end = "") {
  if (argc == wanted) return true;
  ReportRuntimeError("%s() - wrong number of arguments%s", name, end);
  return false;
}

void SetWord(RValue& result, uint32_t word) { RValue_SetReal(&result, double(int32_t(word))); }

// --- tile words ------------------------------------------------------------------------------
template <uint32_t BIT, const char* NAME>
void F_TileSetBit(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 2, NAME)) return;
  uint32_t word = uint32_t(QXGetArgInt32(args, 0));
  word = QXGetArgReal(args, 1) > 0.5 ? word | BIT : word & ~BIT;
  SetWord(result, word);
}
template <uint32_t BIT, const char* NAME>
void F_TileGetBit(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 1, NAME)) return;
  RValue_SetReal(&result, (uint32_t(QXGetArgInt32(args, 0)) & BIT) ? 1 : 0);
}
constexpr char kSetFlip[] = "tile_set_flip", kSetMirror[] = "tile_set_mirror", kSetRotate[] = "tile_set_rotate";
constexpr char kGetFlip[] = "tilemap_tile_get_flip", kGetMirror[] = "tilemap_tile_get_mirror",
               kGetRotate[] = "tilemap_tile_get_rotate";

void F_TileSetEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 1, "tile_set_empty")) return;
  SetWord(result, uint32_t(QXGetArgInt32(args, 0)) & ~INDEX_MASK);
}
void F_TileSetIndex(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 2, "tile_set_index")) return;
  SetWord(result, (uint32_t(QXGetArgInt32(args, 0)) & ~INDEX_MASK) | uint32_t(QXGetArgInt32(args, 1)));
}
void F_TileGetEmpty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 1, "tilemap_tile_get_empty")) return;
  RValue_SetReal(&result, (uint32_t(QXGetArgInt32(args, 0)) & INDEX_MASK) == 0 ? 1 : 0);
}
void F_TileGetIndex(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (!CountIs(argc, 1, "tilemap_tile_get_index")) return;
  RValue_SetReal(&result, uint32_t(QXGetArgInt32(args, 0)) & INDEX_MASK);
}

// --- tilemaps --------------------------------------------------------------------------------
CLayerTilemapElement* FindMap(RValue* args, CLayer** layer = nullptr) {
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return nullptr;
  CLayerElementBase* e = GetLayerElementFromID(room, QXGetArgInt32(args, 0), layer);
  return e && e->kind == LAYER_ELEMENT_TILEMAP ? static_cast<CLayerTilemapElement*>(e) : nullptr;
}

bool IndexInSet(const CLayerTilemapElement* map, const CBackground* tileset, uint32_t word) {
  return (map->mask & g_Layer.tilemapMask & word & INDEX_MASK) < uint32_t(std::max(tileset->tileCount, 0));
}

void F_TilemapGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 3, "tilemap_get")) return;
  CLayerTilemapElement* map = FindMap(args);
  if (!map) {
    Console_DebugPrintf("tilemap_get() - couldn't find specified tilemap\n");
    return;
  }
  if (!map->cells) {
    ReportRuntimeError("tilemap_get() - tilemap element corrupted");
    return;
  }
  const int32_t cx = QXGetArgInt32(args, 1), cy = QXGetArgInt32(args, 2);
  if (cx < 0 || cy < 0 || cx >= map->width || cy >= map->height) return;
  RValue_SetReal(&result, map->cells[size_t(cx) + size_t(cy) * size_t(map->width)]);
}

void F_TilemapSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetBool(&result, false);
  if (!CountIs(argc, 4, "tilemap_set", "\n")) return;
  CLayerTilemapElement* map = FindMap(args);
  if (!map) {
    Console_DebugPrintf("tilemap_set() - couldn't find specified tilemap\n");
    return;
  }
  if (!map->cells) {
    Console_DebugPrintf("tilemap_set() - tilemap is 0 by 0, not setting anything\n");
    return;
  }
  const uint32_t word = uint32_t(QXGetArgInt32(args, 1));
  const int32_t cx = QXGetArgInt32(args, 2), cy = QXGetArgInt32(args, 3);
  if (cx < 0 || cy < 0 || cx >= map->width || cy >= map->height) return;
  if (const CBackground* tileset = Background_Data(map->tileset)) {
    if (!IndexInSet(map, tileset, word)) {
      Console_DebugPrintf("tilemap_set() - tile index outside tile set size\n");
      return;
    }
  }
  map->cells[size_t(cx) + size_t(cy) * size_t(map->width)] = word;
  RValue_SetBool(&result, true);
}

// The pixel built-ins: the map on a layer, its cells and its tile set, or the message.
struct PixelMap {
  CLayerTilemapElement* map = nullptr;
  CLayer* layer = nullptr;
  const CBackground* tileset = nullptr;
};
bool FindPixelMap(RValue* args, const char* name, const char* end, PixelMap* out) {
  out->map = FindMap(args, &out->layer);
  if (!out->map || !out->layer) {
    Console_DebugPrintf("%s() - couldn't find specified tilemap\n", name);
    return false;
  }
  if (!out->map->cells) {
    ReportRuntimeError("%s() - tilemap element corrupted%s", name, end);
    return false;
  }
  out->tileset = Background_Data(out->map->tileset);
  if (!out->tileset) {
    ReportRuntimeError("%s() - could not find tileset for this map%s", name, end);
    return false;
  }
  return true;
}

size_t ClampedCell(const CLayerTilemapElement* map, int32_t cx, int32_t cy) {
  cx = std::clamp(cx, 0, map->width - 1);
  cy = std::clamp(cy, 0, map->height - 1);
  return size_t(cx) + size_t(cy) * size_t(map->width);
}

void F_TilemapGetAtPixel(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 3, "tilemap_get_at_pixel")) return;
  PixelMap p;
  if (!FindPixelMap(args, "tilemap_get_at_pixel", "", &p)) return;
  int32_t cx = 0, cy = 0;
  if (!Tilemap_CellAtPixel(p.map, p.layer, p.tileset, QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), &cx, &cy)) return;
  RValue_SetReal(&result, p.map->cells[ClampedCell(p.map, cx, cy)]);
}

void F_TilemapSetAtPixel(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetBool(&result, false);
  if (!CountIs(argc, 4, "tilemap_set_at_pixel")) return;
  PixelMap p;
  if (!FindPixelMap(args, "tilemap_set_at_pixel", "\n", &p)) return;
  const uint32_t word = uint32_t(QXGetArgInt32(args, 1));
  int32_t cx = 0, cy = 0;
  if (!Tilemap_CellAtPixel(p.map, p.layer, p.tileset, QXGetArgFloat(args, 2), QXGetArgFloat(args, 3), &cx, &cy)) return;
  if (!IndexInSet(p.map, p.tileset, word)) {
    Console_DebugPrintf("tilemap_set_at_pixel() - tile index outside tile set count\n");
    return;
  }
  p.map->cells[ClampedCell(p.map, cx, cy)] = word;
  RValue_SetBool(&result, true);
}

template <bool X>
void F_TilemapCellAtPixel(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const char* name = X ? "tilemap_get_cell_x_at_pixel" : "tilemap_get_cell_y_at_pixel";
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 3, name)) return;
  PixelMap p;
  if (!FindPixelMap(args, name, "", &p)) return;
  int32_t cx = 0, cy = 0;
  if (!Tilemap_CellAtPixel(p.map, p.layer, p.tileset, QXGetArgFloat(args, 1), QXGetArgFloat(args, 2), &cx, &cy)) return;
  RValue_SetReal(&result, X ? cx : cy);
}

void F_TilemapClear(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, "tilemap_clear")) return;
  CLayer* layer = nullptr;
  CLayerTilemapElement* map = FindMap(args, &layer);
  if (!map || !layer) return;
  if (!map->cells) {
    ReportRuntimeError("tilemap_clear() - tilemap element corrupted");
    return;
  }
  const uint32_t word = uint32_t(QXGetArgInt32(args, 1));
  std::fill(map->cells, map->cells + size_t(map->width) * size_t(map->height), word);
}

enum class MapField { TILESET, X, Y, WIDTH, HEIGHT, MASK, FRAME, TILE_WIDTH, TILE_HEIGHT };

template <MapField F>
void F_TilemapSetField(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const char* const names[] = {"tilemap_tileset", "tilemap_x",        "tilemap_y", "tilemap_set_width",
                                      "tilemap_set_height", "tilemap_set_mask"};
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, names[int(F)])) return;
  CLayerTilemapElement* map = FindMap(args);
  if (!map) {
    if (F == MapField::MASK) Console_DebugPrintf("tilemap_set_mask() - couldn't find specified tilemap\n");
    return;
  }
  switch (F) {
    case MapField::TILESET: map->tileset = QXGetArgInt32(args, 1); break;
    case MapField::X: map->x = QXGetArgFloat(args, 1); break;
    case MapField::Y: map->y = QXGetArgFloat(args, 1); break;
    case MapField::WIDTH: Tilemap_Resize(map, QXGetArgInt32(args, 1), map->height); break;
    case MapField::HEIGHT: Tilemap_Resize(map, map->width, QXGetArgInt32(args, 1)); break;
    case MapField::MASK: map->mask = QXGetArgUInt32(args, 1); break;
    default: break;
  }
}

template <MapField F>
void F_TilemapGetField(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const char* const names[] = {"tilemap_get_tileset", "tilemap_get_x",      "tilemap_get_y",
                                      "tilemap_get_width",   "tilemap_get_height", "tilemap_get_mask",
                                      "tilemap_get_frame",   "tilemap_get_tile_width", "tilemap_get_tile_height"};
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, names[int(F)])) return;
  CLayerTilemapElement* map = FindMap(args);
  if (!map) {
    if (F == MapField::FRAME) Console_DebugPrintf("tilemap_get_frame() - couldn't find specified tilemap\n");
    return;
  }
  switch (F) {
    case MapField::TILESET: RValue_SetReal(&result, map->tileset); break;
    case MapField::X: RValue_SetReal(&result, map->x); break;
    case MapField::Y: RValue_SetReal(&result, map->y); break;
    case MapField::WIDTH: RValue_SetReal(&result, map->width); break;
    case MapField::HEIGHT: RValue_SetReal(&result, map->height); break;
    case MapField::MASK: RValue_SetReal(&result, map->mask); break;
    case MapField::FRAME: RValue_SetReal(&result, map->animationFrame); break;
    case MapField::TILE_WIDTH:
    case MapField::TILE_HEIGHT: {
      const CBackground* tileset = Background_Data(map->tileset);
      if (!tileset) {
        ReportRuntimeError("%s() - could not find tileset for this map", names[int(F)]);
        return;
      }
      RValue_SetReal(&result, F == MapField::TILE_WIDTH ? tileset->tileWidth : tileset->tileHeight);
      break;
    }
  }
}

void F_TilemapSetGlobalMask(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "tilemap_set_global_mask")) return;
  g_Layer.tilemapMask = QXGetArgUInt32(args, 0);
}

void F_TilemapGetGlobalMask(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&result, g_Layer.tilemapMask);
}
}  // namespace

void Tilemap_RegisterFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"tile_set_empty", F_TileSetEmpty, 1},
      {"tile_set_index", F_TileSetIndex, 2},
      {"tile_set_flip", F_TileSetBit<FLIP_BIT, kSetFlip>, 2},
      {"tile_set_mirror", F_TileSetBit<MIRROR_BIT, kSetMirror>, 2},
      {"tile_set_rotate", F_TileSetBit<ROTATE_BIT, kSetRotate>, 2},
      {"tile_get_empty", F_TileGetEmpty, 1},
      {"tile_get_index", F_TileGetIndex, 1},
      {"tile_get_flip", F_TileGetBit<FLIP_BIT, kGetFlip>, 1},
      {"tile_get_mirror", F_TileGetBit<MIRROR_BIT, kGetMirror>, 1},
      {"tile_get_rotate", F_TileGetBit<ROTATE_BIT, kGetRotate>, 1},
      {"tilemap_get", F_TilemapGet, 3},
      {"tilemap_set", F_TilemapSet, 4},
      {"tilemap_get_at_pixel", F_TilemapGetAtPixel, 3},
      {"tilemap_set_at_pixel", F_TilemapSetAtPixel, 4},
      {"tilemap_get_cell_x_at_pixel", F_TilemapCellAtPixel<true>, 3},
      {"tilemap_get_cell_y_at_pixel", F_TilemapCellAtPixel<false>, 3},
      {"tilemap_clear", F_TilemapClear, 2},
      {"tilemap_tileset", F_TilemapSetField<MapField::TILESET>, 2},
      {"tilemap_x", F_TilemapSetField<MapField::X>, 2},
      {"tilemap_y", F_TilemapSetField<MapField::Y>, 2},
      {"tilemap_set_width", F_TilemapSetField<MapField::WIDTH>, 1},
      {"tilemap_set_height", F_TilemapSetField<MapField::HEIGHT>, 1},
      {"tilemap_set_mask", F_TilemapSetField<MapField::MASK>, 2},
      {"tilemap_get_mask", F_TilemapGetField<MapField::MASK>, 1},
      {"tilemap_get_frame", F_TilemapGetField<MapField::FRAME>, 1},
      {"tilemap_get_tileset", F_TilemapGetField<MapField::TILESET>, 1},
      {"tilemap_get_width", F_TilemapGetField<MapField::WIDTH>, 1},
      {"tilemap_get_height", F_TilemapGetField<MapField::HEIGHT>, 1},
      {"tilemap_get_x", F_TilemapGetField<MapField::X>, 1},
      {"tilemap_get_y", F_TilemapGetField<MapField::Y>, 1},
      {"tilemap_get_tile_width", F_TilemapGetField<MapField::TILE_WIDTH>, 1},
      {"tilemap_get_tile_height", F_TilemapGetField<MapField::TILE_HEIGHT>, 1},
      {"tilemap_set_global_mask", F_TilemapSetGlobalMask, 1},
      {"tilemap_get_global_mask", F_TilemapGetGlobalMask, 0},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
