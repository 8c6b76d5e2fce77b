// Tile and tilemap elements made and read through their built-ins; immediate tile drawing.
#include "Files/Background/Background.h"
#include "Files/Code/Error.h"
#include "Files/Code/Property.h"
#include "Files/Room/RoomDraw.h"
#include "LayerWorld.h"
#include "Platform/MemoryManager.h"

namespace layertest {
namespace {

class TileElementBuiltins : public LayerTest {
 protected:
  void SetUp() override {
    world.Link();
    RoomDraw_RegisterFunctions();
    AddLayer(Room(), 0, "tiles");
  }
};

TEST_F(TileElementBuiltins, TileElementsStoreTheirFieldsAndRegion) {
  EXPECT_EQ(Text("layer_tile_create", {Str("nowhere"), Real(0), Real(0), Real(0), Real(0), Real(0), Real(8), Real(8)}),
            "-1");
  EXPECT_TRUE(Logged("layer_tile_create() - could not find specified layer in current room\n"));
  const double id =
      Call("layer_tile_create", {Str("tiles"), Real(5), Real(6), Real(2), Real(1), Real(2), Real(16), Real(8)}).val;
  EXPECT_EQ(Text("layer_tile_get_region", {Real(id)}), "[ 1,2,16,8 ]");
  Call("layer_tile_region", {Real(id), Real(3), Real(4), Real(5), Real(6)});
  EXPECT_EQ(Text("layer_tile_get_region", {Real(id)}), "[ 3,4,5,6 ]");
  EXPECT_EQ(Text("layer_tile_get_region", {Real(404)}), "-1");
  Call("layer_tile_visible", {Real(id), Real(0)});
  EXPECT_EQ(Text("layer_tile_get_visible", {Real(id)}), "0");
  Call("layer_tile_visible", {Real(id), Real(0.3)});
  EXPECT_EQ(Text("layer_tile_get_visible", {Real(id)}), "1");
  EXPECT_EQ(Text("layer_tile_get_xscale", {Real(404)}), "1");
  EXPECT_EQ(Text("layer_tile_get_sprite", {Real(404)}), "-1");
  EXPECT_EQ(ErrorOf("layer_tile_x", {Real(id)}), "\"layer_tile_x\"() - wrong number of arguments");
  const double sprite = Call("layer_sprite_create", {Str("tiles"), Real(0), Real(0), Real(-1)}).val;
  EXPECT_EQ(Text("layer_tile_exists", {Real(sprite)}), "1");
  EXPECT_EQ(Text("layer_tile_exists", {Str("tiles"), Real(sprite)}), "0");
  EXPECT_EQ(ErrorOf("layer_tile_exists", {}), "layer_tile_exists() - takes one or two parameters");
}

TEST_F(TileElementBuiltins, TilemapsAreMadeEmptyAndBoundedInSize) {
  const double id = Call("layer_tilemap_create", {Str("tiles"), Real(0), Real(0), Real(0), Real(3), Real(2)}).val;
  EXPECT_EQ(Text("layer_tilemap_exists", {Str("tiles"), Real(id)}), "1");
  EXPECT_EQ(Text("tilemap_get_width", {Real(id)}), "3");
  for (int c = 0; c < 6; ++c) EXPECT_EQ(Text("tilemap_get", {Real(id), Real(c % 3), Real(c / 3)}), "0");
  EXPECT_EQ(Text("layer_tilemap_get_id", {Str("tiles")}), "-1");  // made without a name
  EXPECT_EQ(ErrorOf("layer_tilemap_create", {Str("tiles"), Real(0), Real(0), Real(0), Real(65536), Real(65537)}),
            "layer_tilemap_create() - tilemap too large");
  EXPECT_EQ(ErrorOf("layer_tilemap_create", {Str("nowhere"), Real(0), Real(0), Real(0), Real(1), Real(1)}),
            "layer_tilemap_create() - could not find specified layer in current room\n");
  Call("layer_tilemap_destroy", {Real(id)});
  EXPECT_EQ(Text("layer_tilemap_exists", {Str("tiles"), Real(id)}), "0");
}

TEST_F(TileElementBuiltins, DrawTileRefusesIndicesOutsideTheTileSet) {
  g_Backgrounds.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*));
  g_Backgrounds.names = (char**)MemAllocZero_CodeMain(sizeof(char*));
  g_Backgrounds.records[0] = new CBackground();
  g_Backgrounds.records[0]->tileWidth = g_Backgrounds.records[0]->tileHeight = 16;
  g_Backgrounds.records[0]->tileCount = 4;
  g_Backgrounds.names[0] = MemoryManager_StrDup("ts");
  g_Backgrounds.count = 1;
  Log().clear();
  Call("draw_tile", {Real(0), Real(4), Real(0), Real(0), Real(0)});
  EXPECT_TRUE(Logged("draw_tile() - tile index outside tile set count\n"));
  Log().clear();
  Call("draw_tile", {Real(3), Real(1), Real(0), Real(0), Real(0)});
  EXPECT_TRUE(Logged("draw_tile() - couldn't find specified tilemap\n"));
  Log().clear();
  Call("draw_tilemap", {Real(404), Real(0), Real(0)});
  EXPECT_TRUE(Logged("draw_tilemap() - couldn't find specified tilemap\n"));
}

// A tile set's description: its layout, and a member per animated tile holding its row of
// frame ids up to the first 0; rows that start with 0 or only show their own tile are static.
TEST_F(TileElementBuiltins, TilesetInfoListsOnlyTheAnimatedTiles) {
  EXPECT_EQ(Text("tileset_get_name", {Real(0)}), "\"<undefined>\"");
  EXPECT_EQ(Text("tileset_get_info", {Real(0)}), "undefined");
  // Tiles 0-6 of three frames each: 5 -> [5,6], 6 -> [6,6] (static), 3 -> [0,...] (static),
  // 4 -> [7,4,2].
  static const uint32_t kIds[7 * 3] = {0, 0, 0, 1, 1, 1, 2, 0, 0, 0, 3, 3, 7, 4, 2, 5, 6, 0, 6, 6, 0};
  CBackground* b = new CBackground();
  b->width = 64, b->height = 32, b->texture = 9;
  b->tileWidth = b->tileHeight = 16;
  b->borderX = 2, b->borderY = 1, b->columns = 4;
  b->framesPerTile = 3, b->tileCount = 7, b->frameTime = 250000;
  b->tileIds = reinterpret_cast<const uint8_t*>(kIds);
  g_Backgrounds.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*));
  g_Backgrounds.names = (char**)MemAllocZero_CodeMain(sizeof(char*));
  g_Backgrounds.records[0] = b;
  g_Backgrounds.names[0] = MemoryManager_StrDup("ts_grass");
  g_Backgrounds.count = 1;
  EXPECT_EQ(Text("tileset_get_name", {Real(0)}), "\"ts_grass\"");
  RValue info = Call("tileset_get_info", {Real(0)});
  ASSERT_NE(info.pObj, nullptr);
  auto member = [](QXObjectBase* obj, const char* name) {
    RValue v;
    RValue_InitUndefined(&v);
    Object_GetThroughPrototypes(obj, &v, name);
    std::string text = Show(v);
    RValue_Free(&v);
    return text;
  };
  const std::pair<const char*, const char*> kMembers[] = {
      {"width", "64"},         {"height", "32"},     {"texture", "9"},
      {"tile_width", "16"},    {"tile_height", "16"}, {"tile_horizontal_separator", "2"},
      {"tile_vertical_separator", "1"}, {"tile_columns", "4"}, {"tile_count", "7"},
      {"frame_count", "3"},    {"frame_length_ms", "250"}};
  for (const auto& [name, value] : kMembers) EXPECT_EQ(member(info.pObj, name), value) << name;
  RValue frames;
  RValue_InitUndefined(&frames);
  Object_GetThroughPrototypes(info.pObj, &frames, "frames");
  ASSERT_NE(frames.pObj, nullptr);
  EXPECT_EQ(member(frames.pObj, "4"), "[ 7,4,2 ]");
  EXPECT_EQ(member(frames.pObj, "5"), "[ 5,6 ]");
  for (const char* absent : {"0", "1", "2", "3", "6"}) EXPECT_FALSE(Object_HasProperty(frames.pObj, absent)) << absent;
  RValue_Free(&frames);
}

}  // namespace
}  // namespace layertest
