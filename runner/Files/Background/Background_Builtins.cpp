// The tile-set queries scripts ask of the asset table: a tile set's name and a description
// of its layout and animated tiles.
#include <cstdio>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Code/Array.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Function.h"
#include "Files/Code/Property.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/Texture.h"

namespace {

void PutReal(RValue* s, const char* name, double d) {
  RValue v;
  RValue_InitReal(&v, d);
  Object_Put(s->pObj, &v, name, false);
}

void F_TilesetGetName(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetStringCopy(&result, Background_GetName(QXGetArgInt32(args, 0)));
}

void F_TilesetGetInfo(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const CBackground* b = Background_Data(QXGetArgInt32(args, 0));
  if (!b) return;
  Object_NewPlain(&result);
  PutReal(&result, "width", b->width);
  PutReal(&result, "height", b->height);
  PutReal(&result, "texture", b->tpe ? b->tpe->tp : b->texture);
  PutReal(&result, "tile_width", b->tileWidth);
  PutReal(&result, "tile_height", b->tileHeight);
  PutReal(&result, "tile_horizontal_separator", b->borderX);
  PutReal(&result, "tile_vertical_separator", b->borderY);
  PutReal(&result, "tile_columns", b->columns);
  PutReal(&result, "tile_count", b->tileCount);
  PutReal(&result, "frame_count", b->framesPerTile);
  PutReal(&result, "frame_length_ms", double(b->frameTime) / 1000.0);

  // One member per animated tile: its row of frame ids up to the first 0. A row that
  // starts with 0, or only ever shows the tile itself, is static.
  RValue frames;
  RValue_InitUndefined(&frames);
  Object_NewPlain(&frames);
  std::vector<double> row;
  for (int64_t t = 0; t < b->tileCount; ++t) {
    row.clear();
    bool moves = false;
    for (int64_t f = 0; f < b->framesPerTile; ++f) {
      const uint32_t id = b->TileId(t * b->framesPerTile + f);
      if (id == 0) break;
      row.push_back(double(id));
      moves |= int64_t(id) != t;
    }
    if (row.empty() || !moves) continue;
    RValue ids;
    RValue_InitUndefined(&ids);
    Array_CreateReals(&ids, int32_t(row.size()), row.data());
    char key[24];
    std::snprintf(key, sizeof key, "%lld", static_cast<long long>(t));
    Object_Put(frames.pObj, &ids, key, false);
    RValue_Free(&ids);
  }
  Object_Put(result.pObj, &frames, "frames", false);
  RValue_Free(&frames);
}

}  // namespace

void Tileset_RegisterFunctions() {
  Function_Register("tileset_get_name", F_TilesetGetName, 1, true);
  Function_Register("tileset_get_info", F_TilesetGetInfo, 1, true);
}
