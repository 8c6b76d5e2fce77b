// A room's record in a saved game: properties, view and background slots and run-time
// tiles come back as written (views in whole pixels), physics rooms are refused, and a
// record cut short is refused rather than read past its end.
#include <gtest/gtest.h>

#include <cstring>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Variable.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomSave.h"
#include "Platform/MemoryManager.h"
#include "fixtures/RunnerTest.h"

namespace {

class RoomSaveTest : public kwtest::RunnerTest {};

TEST_F(RoomSaveTest, ARoomRecordComesBackAsWritten) {
  CRoom room;
  room.m_pCaption = MemoryManager_StrDup("level one");
  room.m_width = 1024;
  room.m_speed = 60;
  room.m_persistent = true;
  room.m_colour = 0x123456;
  room.m_viewsEnabled = true;
  room.m_views[2].visible = true;
  room.m_views[2].x = 100.75f;
  room.m_views[2].width = 320.5f;
  room.m_views[2].cameraId = 4;
  room.m_backgrounds[7].index = 3;
  room.m_backgrounds[7].alpha = 0.5f;
  room.SetTileCapacity(2);
  room.m_tileCount = 2;
  room.m_pTiles[1].id = 42;
  room.m_pTiles[1].depth = -5.5f;
  room.m_pTiles[1].visible = false;
  const int32_t lastTileId = g_Room.lastTileId;

  IBuffer save(64, BUFFER_GROW, 1);
  Room_SerialiseProperties(&save, &room);
  const int size = save.m_usedSize;
  save.Seek(BUFFER_SEEK_START, 0);
  CRoom back;
  ASSERT_TRUE(Room_DeserialiseProperties(&back, &save));
  EXPECT_EQ(save.m_position, size);
  EXPECT_STREQ(back.m_pCaption, "level one");
  EXPECT_EQ(back.m_width, 1024);
  EXPECT_EQ(back.m_speed, 60);
  EXPECT_TRUE(back.m_persistent);
  EXPECT_EQ(back.m_colour, 0x123456u);
  EXPECT_TRUE(back.m_viewsEnabled);
  EXPECT_TRUE(back.m_views[2].visible);
  EXPECT_EQ(back.m_views[2].x, 100.0f);
  EXPECT_EQ(back.m_views[2].width, 320.0f);
  EXPECT_EQ(back.m_views[2].cameraId, 4);
  EXPECT_EQ(back.m_backgrounds[7].index, 3);
  EXPECT_EQ(back.m_backgrounds[7].alpha, 0.5f);
  ASSERT_EQ(back.m_tileCount, 2);
  EXPECT_EQ(back.m_pTiles[1].id, 42);
  EXPECT_EQ(back.m_pTiles[1].depth, -5.5f);
  EXPECT_FALSE(back.m_pTiles[1].visible);
  EXPECT_EQ(back.m_lastTileIndex, 1);
  EXPECT_EQ(g_Room.lastTileId, lastTileId);

  // No caption stays no caption.
  CRoom plain;
  IBuffer again(64, BUFFER_GROW, 1);
  Room_SerialiseProperties(&again, &plain);
  again.Seek(BUFFER_SEEK_START, 0);
  CRoom plainBack;
  plainBack.m_pCaption = MemoryManager_StrDup("old");
  ASSERT_TRUE(Room_DeserialiseProperties(&plainBack, &again));
  EXPECT_EQ(plainBack.m_pCaption, nullptr);

  // Every cut of the record, and a tile count larger than the bytes left, is refused.
  for (int cut = 0; cut < size; cut += 7) {
    IBuffer part(64, BUFFER_GROW, 1);
    save.Copy(0, cut, &part, 0);
    part.Seek(BUFFER_SEEK_START, 0);
    CRoom r;
    EXPECT_FALSE(Room_DeserialiseProperties(&r, &part)) << cut;
  }
  IBuffer huge(64, BUFFER_GROW, 1);
  save.Copy(0, size, &huge, 0);
  RValue n;
  RValue_InitReal(&n, 1 << 30);
  huge.Poke(size - 2 * 14 * 4 - 4, BUFFER_S32, &n);
  huge.Seek(BUFFER_SEEK_START, 0);
  CRoom r;
  EXPECT_FALSE(Room_DeserialiseProperties(&r, &huge));
  EXPECT_EQ(r.m_tileCapacity, 0);
}

TEST_F(RoomSaveTest, LayersComeBackWithTheirElementsAndAnimationsRestart) {
  CRoom room;
  CLayer* layer = AddLayer(&room, 50, "front");
  layer->xOffset = 3.5f;
  RValue_InitReal(&layer->beginScript, 5);
  auto* sprite = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
  sprite->spriteIndex = 2;
  sprite->frame = 3;
  sprite->x = 17;
  AddLayerElement(&room, layer, sprite, false);
  auto* map = static_cast<CLayerTilemapElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_TILEMAP));
  AddLayerElement(&room, layer, map, false);
  ASSERT_TRUE(Tilemap_Resize(map, 2, 3));
  map->cells[5] = 0x1234;
  map->tileset = 1;
  AddLayer(&room, -10, "back");

  IBuffer save(64, BUFFER_GROW, 1);
  Room_SerialiseLayers(&save, &room);
  const int size = save.m_usedSize;
  save.Seek(BUFFER_SEEK_START, 0);
  CRoom back;
  ASSERT_TRUE(Room_DeserialiseLayers(&back, &save));
  EXPECT_EQ(save.m_position, size);
  ASSERT_EQ(back.m_layers.count, 2);
  EXPECT_STREQ(back.m_layers.first->name, "back");  // linked by depth
  const CLayer* front = back.m_layers.last;
  EXPECT_EQ(GetLayerFromID(&back, layer->id), front);
  EXPECT_STREQ(front->name, "front");
  EXPECT_EQ(front->xOffset, 3.5f);
  EXPECT_EQ(front->beginScript.val, 5.0);
  EXPECT_EQ(front->endScript.val, -1.0);
  ASSERT_EQ(front->elements.count, 2);
  // Tile maps are written before sprites.
  ASSERT_EQ(front->elements.first->kind, LAYER_ELEMENT_TILEMAP);
  const auto* mapBack = static_cast<const CLayerTilemapElement*>(front->elements.first);
  EXPECT_EQ(mapBack->width, 2);
  EXPECT_EQ(mapBack->height, 3);
  EXPECT_EQ(mapBack->cells[5], 0x1234u);
  ASSERT_EQ(front->elements.last->kind, LAYER_ELEMENT_SPRITE);
  const auto* spriteBack = static_cast<const CLayerSpriteElement*>(front->elements.last);
  EXPECT_EQ(spriteBack->spriteIndex, 2);
  EXPECT_EQ(spriteBack->x, 17.0f);
  EXPECT_EQ(spriteBack->frame, 0.0f);

  for (int cut = 0; cut < size; cut += 5) {
    IBuffer part(64, BUFFER_GROW, 1);
    save.Copy(0, cut, &part, 0);
    part.Seek(BUFFER_SEEK_START, 0);
    CRoom r;
    EXPECT_FALSE(Room_DeserialiseLayers(&r, &part)) << cut;
  }
}

TEST_F(RoomSaveTest, ARoomWithPhysicsIsNotSaved) {
  Variable_InitNames(0, 8);  // scripts exist: the error is raised to them
  CRoom room;
  room.m_physicsEnabled = true;
  IBuffer save(64, BUFFER_GROW, 1);
  try {
    Room_SerialiseProperties(&save, &room);
    ADD_FAILURE() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), "ERROR: game_save unavailable for rooms using physics");
  }
}

}  // namespace
