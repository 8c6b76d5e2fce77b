// Tile words and the tilemap built-ins: word arithmetic, cells by index and by room
// point, index checks against the tile set, resizing.
#include "Files/Background/Background.h"
#include "Files/Code/Error.h"
#include "LayerWorld.h"
#include "Platform/MemoryManager.h"

namespace layertest {
namespace {

class TilemapBuiltins : public LayerTest {
 protected:
  CLayer* layer = nullptr;
  CLayerTilemapElement* map = nullptr;
  int32_t id = -1;
  void SetUp() override {
    world.Link();
    // Tile set 0: 16 x 16 tiles, 20 of them.
    g_Backgrounds.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*));
    g_Backgrounds.names = (char**)MemAllocZero_CodeMain(sizeof(char*));
    g_Backgrounds.records[0] = new CBackground();
    g_Backgrounds.records[0]->tileWidth = g_Backgrounds.records[0]->tileHeight = 16;
    g_Backgrounds.records[0]->tileCount = 20;
    g_Backgrounds.names[0] = MemoryManager_StrDup("ts");
    g_Backgrounds.count = 1;
    layer = AddLayer(Room(), 0, "tiles");
    layer->xOffset = 8;
    map = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
    map->tileset = 0;
    ASSERT_TRUE(Tilemap_Resize(map, 10, 5));
    id = AddLayerElement(Room(), layer, map, false);
  }
};

TEST_F(TilemapBuiltins, TileWordsSetAndReadTheirBits) {
  const double flipped = 5 + 536870912.0;
  const struct {
    const char* name;
    std::vector<double> args;
    double result;
  } cases[] = {
      {"tile_set_index", {0, 5}, 5},
      {"tile_set_index", {0, 524288}, 524288},  // the index is not masked
      {"tile_set_flip", {5, 1}, flipped},
      {"tile_get_flip", {flipped}, 1},
      {"tile_get_index", {flipped}, 5},
      {"tile_set_empty", {flipped}, 536870912},
      {"tile_get_empty", {536870912}, 1},
      {"tile_get_empty", {5}, 0},
      {"tile_set_mirror", {5, 0.5}, 5},
      {"tile_set_mirror", {5, 0.51}, 5 + 268435456.0},
      {"tile_get_mirror", {5 + 268435456.0}, 1},
      {"tile_set_rotate", {5, 1}, 5 + 1073741824.0},
      {"tile_get_rotate", {5 + 1073741824.0}, 1},
      {"tile_set_flip", {-1, 0}, -1 - 536870912.0},  // read back as signed
  };
  for (const auto& c : cases) {
    std::vector<RValue> args;
    for (double a : c.args) args.push_back(Real(a));
    EXPECT_EQ(Call(c.name, args).val, c.result) << c.name << " " << c.args[0];
  }
  EXPECT_EQ(ErrorOf("tile_get_index", {}), "tilemap_tile_get_index() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("tile_set_flip", {Real(1)}), "tile_set_flip() - wrong number of arguments");
}

TEST_F(TilemapBuiltins, PointsMapToCellsThroughTheLayerOffset) {
  map->cells[9 + 4 * 10] = 7;
  map->cells[0] = 3;
  EXPECT_EQ(Text("tilemap_get_at_pixel", {Real(id), Real(8), Real(0)}), "3");
  EXPECT_EQ(Text("tilemap_get_at_pixel", {Real(id), Real(167.99), Real(79.99)}), "7");
  EXPECT_EQ(Text("tilemap_get_cell_x_at_pixel", {Real(id), Real(167.99), Real(79.99)}), "9");
  EXPECT_EQ(Text("tilemap_get_cell_y_at_pixel", {Real(id), Real(167.99), Real(79.99)}), "4");
  EXPECT_EQ(Text("tilemap_get_at_pixel", {Real(id), Real(168), Real(0)}), "-1");
  EXPECT_EQ(Text("tilemap_get_cell_x_at_pixel", {Real(id), Real(7.9), Real(0)}), "-1");
  EXPECT_EQ(Call("tilemap_set_at_pixel", {Real(id), Real(19), Real(24), Real(16)}).val, 1);
  EXPECT_EQ(map->cells[1 + 10], 19u);
  Log().clear();
  EXPECT_EQ(Call("tilemap_set_at_pixel", {Real(id), Real(20), Real(24), Real(16)}).val, 0);
  EXPECT_TRUE(Logged("tilemap_set_at_pixel() - tile index outside tile set count\n"));
  map->tileset = 4;
  EXPECT_EQ(ErrorOf("tilemap_get_at_pixel", {Real(id), Real(8), Real(0)}),
            "tilemap_get_at_pixel() - could not find tileset for this map");
}

TEST_F(TilemapBuiltins, SetChecksTheMaskedIndexAgainstTheTileCount) {
  const double rotated = 2 + 1073741824.0;
  EXPECT_EQ(Call("tilemap_set", {Real(id), Real(rotated), Real(2), Real(1)}).val, 1);
  EXPECT_EQ(Call("tilemap_get", {Real(id), Real(2), Real(1)}).val, rotated);
  EXPECT_EQ(Text("tilemap_get", {Real(id), Real(10), Real(0)}), "-1");
  Log().clear();
  EXPECT_EQ(Call("tilemap_set", {Real(id), Real(20), Real(0), Real(0)}).val, 0);
  EXPECT_TRUE(Logged("tilemap_set() - tile index outside tile set size\n"));
  EXPECT_EQ(Call("tilemap_set", {Real(id), Real(0), Real(2), Real(1)}).val, 1);
  EXPECT_EQ(map->cells[2 + 10], 0u);
  // A mask of 0 lets every index through; the word is stored whole.
  EXPECT_EQ(Call("tilemap_get_global_mask", {}).val, 2147483647.0);
  Call("tilemap_set_global_mask", {Real(0)});
  EXPECT_EQ(Call("tilemap_set", {Real(id), Real(999), Real(0), Real(0)}).val, 1);
  EXPECT_EQ(map->cells[0], 999u);
  Log().clear();
  EXPECT_EQ(Text("tilemap_get", {Real(404), Real(0), Real(0)}), "-1");
  EXPECT_TRUE(Logged("tilemap_get() - couldn't find specified tilemap\n"));
  EXPECT_EQ(ErrorOf("tilemap_set", {Real(id)}), "tilemap_set() - wrong number of arguments\n");
}

TEST_F(TilemapBuiltins, ResizingKeepsTheSharedCellsAndRefusesHugeSizes) {
  ASSERT_TRUE(Tilemap_Resize(map, 3, 2));
  for (uint32_t i = 0; i < 6; ++i) map->cells[i] = i + 1;  // rows {1,2,3} {4,5,6}
  Call("tilemap_set_width", {Real(id), Real(2)});
  Call("tilemap_set_height", {Real(id), Real(3)});
  ASSERT_EQ(map->width, 2);
  ASSERT_EQ(map->height, 3);
  EXPECT_EQ(std::vector<uint32_t>(map->cells, map->cells + 6), (std::vector<uint32_t>{1, 2, 4, 5, 0, 0}));
  ASSERT_TRUE(Tilemap_Resize(map, 0, 0));
  EXPECT_EQ(map->width, 1);
  EXPECT_EQ(map->height, 1);
  EXPECT_EQ(map->cells[0], 1u);
  // Sizes whose product passes 32 bits (or the cell cap) leave the map as it was.
  EXPECT_FALSE(Tilemap_Resize(map, 65536, 65537));
  EXPECT_FALSE(Tilemap_Resize(map, 100000, 1000));
  EXPECT_EQ(map->width, 1);
  EXPECT_EQ(ErrorOf("tilemap_set_width", {Real(id)}), "tilemap_set_width() - wrong number of arguments");
}

TEST_F(TilemapBuiltins, FieldsReadAndWrite) {
  Call("tilemap_x", {Real(id), Real(12.5)});
  Call("tilemap_set_mask", {Real(id), Real(255)});
  EXPECT_EQ(Text("tilemap_get_x", {Real(id)}), "12.5");
  EXPECT_EQ(Text("tilemap_get_mask", {Real(id)}), "255");
  EXPECT_EQ(Text("tilemap_get_tile_width", {Real(id)}), "16");
  EXPECT_EQ(Text("tilemap_get_width", {Real(id)}), "10");
  Call("tilemap_clear", {Real(id), Real(4)});
  EXPECT_EQ(map->cells[49], 4u);
  Call("tilemap_tileset", {Real(id), Real(9)});
  EXPECT_EQ(ErrorOf("tilemap_get_tile_height", {Real(id)}),
            "tilemap_get_tile_height() - could not find tileset for this map");
  Log().clear();
  EXPECT_EQ(Text("tilemap_get_frame", {Real(404)}), "-1");
  EXPECT_TRUE(Logged("tilemap_get_frame() - couldn't find specified tilemap\n"));
}

}  // namespace
}  // namespace layertest
