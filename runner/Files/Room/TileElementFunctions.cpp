// Tile and tilemap elements as elements: making, finding, removing, the tile fields.
// Each acts on the target room (Layer_GetTargetRoom).
#include <algorithm>
#include <strings.h>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Room/LayerInternal.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {
bool CountIs(int argc, int wanted, const char* name, bool quoted = false) {
  if (argc == wanted) return true;
  if (quoted) {
    ReportRuntimeError("\"%s\"() - wrong number of arguments", name);
  } else {
    ReportRuntimeError("%s() - wrong number of arguments", name);
  }
  return false;
}

CLayerTileElement* TileArg(RValue* args) {
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return nullptr;
  CLayerElementBase* e = GetLayerElementFromID(room, QXGetArgInt32(args, 0));
  return e && e->kind == LAYER_ELEMENT_TILE ? static_cast<CLayerTileElement*>(e) : nullptr;
}

void F_TileCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 8, "layer_tile_create")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_tile_create() - could not find specified layer in current room\n");
    return;
  }
  auto* t = static_cast<CLayerTileElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILE));
  t->visible = true;
  t->index = QXGetArgInt32(args, 3);
  t->x = QXGetArgFloat(args, 1);
  t->y = QXGetArgFloat(args, 2);
  t->sourceX = QXGetArgInt32(args, 4);
  t->sourceY = QXGetArgInt32(args, 5);
  t->width = QXGetArgInt32(args, 6);
  t->height = QXGetArgInt32(args, 7);
  RValue_SetReal(&result, AddLayerElement(room, layer, t, room == g_Room.current));
}

template <bool TILEMAP>
void F_Destroy(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, TILEMAP ? "layer_tilemap_destroy" : "layer_tile_destroy")) return;
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  const int32_t id = QXGetArgInt32(args, 0);
  if (GetLayerElementFromID(room, id)) RemoveLayerElementByID(room, id, true, false);
}

void F_TileExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (argc != 1 && argc != 2) {
    ReportRuntimeError("layer_tile_exists() - takes one or two parameters");
    return;
  }
  CRoom* room = Layer_GetTargetRoom();
  if (!room) return;
  if (argc == 1) {
    RValue_SetReal(&result, GetLayerElementFromID(room, QXGetArgInt32(args, 0)) ? 1 : 0);
    return;
  }
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) return;
  const int32_t id = QXGetArgInt32(args, 1);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->id != id) continue;
    RValue_SetReal(&result, e->kind == LAYER_ELEMENT_TILE ? 1 : 0);
    return;
  }
}

void F_TileRegion(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 5, "layer_tile_region")) return;
  if (CLayerTileElement* t = TileArg(args)) {
    t->sourceX = QXGetArgInt32(args, 1);
    t->sourceY = QXGetArgInt32(args, 2);
    t->width = QXGetArgInt32(args, 3);
    t->height = QXGetArgInt32(args, 4);
  }
}

void F_TileGetRegion(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_tile_get_region")) return;
  const CLayerTileElement* t = TileArg(args);
  if (!t) return;
  RefDynamicArrayOfRValue* a = RefArray_New();
  a->m_pOwner = g_Call.self;
  RValue_SetArray(&result, a);
  RefArray_Resize(a, 4);
  const int32_t v[4] = {t->sourceX, t->sourceY, t->width, t->height};
  for (int i = 0; i < 4; ++i) RValue_SetReal(RefArray_Element(a, i), v[i]);
}

enum class TileField { VISIBLE, IMAGE, X, Y, XSCALE, YSCALE, BLEND, ALPHA };
constexpr const char* kSetters[] = {"layer_tile_visible", "layer_tile_change", "layer_tile_x",     "layer_tile_y",
                                    "layer_tile_xscale",  "layer_tile_yscale", "layer_tile_blend", "layer_tile_alpha"};
constexpr const char* kGetters[] = {"layer_tile_get_visible", "layer_tile_get_sprite", "layer_tile_get_x",
                                    "layer_tile_get_y",       "layer_tile_get_xscale", "layer_tile_get_yscale",
                                    "layer_tile_get_blend",   "layer_tile_get_alpha"};

template <TileField F>
void F_TileSet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 2, kSetters[int(F)], true)) return;
  CLayerTileElement* t = TileArg(args);
  if (!t) return;
  switch (F) {
    case TileField::VISIBLE: t->visible = QXGetArgFloat(args, 1) != 0.0f || QXGetArgFloat(args, 1) != QXGetArgFloat(args, 1); break;
    case TileField::IMAGE: t->index = QXGetArgInt32(args, 1); break;
    case TileField::X: t->x = QXGetArgFloat(args, 1); break;
    case TileField::Y: t->y = QXGetArgFloat(args, 1); break;
    case TileField::XSCALE: t->xscale = QXGetArgFloat(args, 1); break;
    case TileField::YSCALE: t->yscale = QXGetArgFloat(args, 1); break;
    case TileField::BLEND: t->blend = uint32_t(QXGetArgInt32(args, 1)); break;
    case TileField::ALPHA: t->alpha = QXGetArgFloat(args, 1); break;
  }
}

template <TileField F>
void F_TileGet(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  static const double missing[] = {0, -1, 0, 0, 1, 1, 0, 0};
  RValue_SetReal(&result, missing[int(F)]);
  if (!CountIs(argc, 1, kGetters[int(F)], true)) return;
  const CLayerTileElement* t = TileArg(args);
  if (!t) return;
  double v = 0;
  switch (F) {
    case TileField::VISIBLE: v = t->visible; break;
    case TileField::IMAGE: v = t->index; break;
    case TileField::X: v = t->x; break;
    case TileField::Y: v = t->y; break;
    case TileField::XSCALE: v = t->xscale; break;
    case TileField::YSCALE: v = t->yscale; break;
    case TileField::BLEND: v = t->blend; break;
    case TileField::ALPHA: v = t->alpha; break;
  }
  RValue_SetReal(&result, v);
}

// --- tilemap elements ----------------------------------------------------------------------------
void F_TilemapCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 6, "layer_tilemap_create")) return;
  CRoom* room = Layer_GetTargetRoom();
  CLayer* layer = GetLayerFromArg(room, args, 0);
  if (!layer) {
    ReportRuntimeError("layer_tilemap_create() - could not find specified layer in current room\n");
    return;
  }
  auto* map = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
  map->tileset = QXGetArgInt32(args, 3);
  map->x = QXGetArgFloat(args, 1);
  map->y = QXGetArgFloat(args, 2);
  // Sizes come from scripts: negative ones become 1 and sizes beyond the cell cap are
  // refused rather than wrapping in 32 bits.
  if (!Tilemap_Resize(map, QXGetArgInt32(args, 4), QXGetArgInt32(args, 5))) {
    LayerElementPool_Free(map);
    ReportRuntimeError("layer_tilemap_create() - tilemap too large");
    return;
  }
  RValue_SetReal(&result, AddLayerElement(room, layer, map, room == g_Room.current));
}

void F_TilemapExists(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, 0);
  if (!CountIs(argc, 2, "layer_tilemap_exists")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_tilemap_exists() - specified tilemap not found\n");
    return;
  }
  const int32_t id = QXGetArgInt32(args, 1);
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->id != id) continue;
    RValue_SetReal(&result, e->kind == LAYER_ELEMENT_TILEMAP ? 1 : 0);
    return;
  }
}

void F_TilemapGetId(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_SetReal(&result, -1);
  if (!CountIs(argc, 1, "layer_tilemap_get_id")) return;
  CLayer* layer = GetLayerFromArg(Layer_GetTargetRoom(), args, 0);
  if (!layer) {
    Console_DebugPrintf("layer_tilemap_get_id() - specified tilemap not found\n");
    return;
  }
  if (!layer->name) return;
  for (const CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (!e->name || strcasecmp(e->name, layer->name) != 0) continue;
    if (e->kind == LAYER_ELEMENT_TILEMAP) RValue_SetReal(&result, e->id);
    return;
  }
}

}  // namespace

void TileElement_RegisterFunctions() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"layer_tile_create", F_TileCreate, 8},
      {"layer_tile_destroy", F_Destroy<false>, 1},
      {"layer_tile_exists", F_TileExists, -1},
      {"layer_tile_region", F_TileRegion, 5},
      {"layer_tile_get_region", F_TileGetRegion, 1},
      {"layer_tile_visible", F_TileSet<TileField::VISIBLE>, 2},
      {"layer_tile_change", F_TileSet<TileField::IMAGE>, 2},
      {"layer_tile_x", F_TileSet<TileField::X>, 2},
      {"layer_tile_y", F_TileSet<TileField::Y>, 2},
      {"layer_tile_xscale", F_TileSet<TileField::XSCALE>, 2},
      {"layer_tile_yscale", F_TileSet<TileField::YSCALE>, 2},
      {"layer_tile_blend", F_TileSet<TileField::BLEND>, 2},
      {"layer_tile_alpha", F_TileSet<TileField::ALPHA>, 2},
      {"layer_tile_get_visible", F_TileGet<TileField::VISIBLE>, 1},
      {"layer_tile_get_sprite", F_TileGet<TileField::IMAGE>, 1},
      {"layer_tile_get_x", F_TileGet<TileField::X>, 1},
      {"layer_tile_get_y", F_TileGet<TileField::Y>, 1},
      {"layer_tile_get_xscale", F_TileGet<TileField::XSCALE>, 1},
      {"layer_tile_get_yscale", F_TileGet<TileField::YSCALE>, 1},
      {"layer_tile_get_blend", F_TileGet<TileField::BLEND>, 1},
      {"layer_tile_get_alpha", F_TileGet<TileField::ALPHA>, 1},
      {"layer_tilemap_create", F_TilemapCreate, 6},
      {"layer_tilemap_destroy", F_Destroy<true>, 1},
      {"layer_tilemap_exists", F_TilemapExists, 2},
      {"layer_tilemap_get_id", F_TilemapGetId, 1},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
