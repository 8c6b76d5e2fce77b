// Layer storage: the room's maps, the record pools, the id counters and the lookups by
// id and by name.
#include "LayerWorld.h"

namespace layertest {
namespace {

using StorageTest = LayerTest;

TEST_F(StorageTest, RoomMapsGrowAtSeventyEightAndFindEveryKey) {
  // Capacity 128, threshold int(128 x 0.6) = 76: the insert that finds 77 entries grows it.
  LayerIdMap map(ROOM_LAYER_MAP_CAPACITY);
  CLayer layers[79];
  for (int k = 1; k <= 77; ++k) map.Insert(k, &layers[k]);
  EXPECT_EQ(map.Capacity(), 128);
  map.Insert(78, &layers[78]);
  EXPECT_EQ(map.Capacity(), 256);
  EXPECT_EQ(map.GrowThreshold(), 153);
  for (int k = 1; k <= 78; ++k) {
    CLayer** found = map.Find(k);
    ASSERT_NE(found, nullptr) << k;
    EXPECT_EQ(*found, &layers[k]);
  }

  // A key deleted from the middle of the map leaves the others findable; a key that is
  // there already is replaced, not counted twice.
  map.Delete(40);
  EXPECT_EQ(map.Find(40), nullptr);
  for (int k = 1; k <= 78; ++k) {
    if (k == 40) continue;
    EXPECT_NE(map.Find(k), nullptr) << k;
  }
  map.Insert(7, &layers[0]);
  EXPECT_EQ(map.Count(), 77);
  EXPECT_EQ(*map.Find(7), &layers[0]);
}

TEST_F(StorageTest, PoolsRefillDoublingAfterTheFirstThirtyTwo) {
  Layer_InitSystem();
  const LayerRecordPool& pool = g_Layer.pools[LAYER_POOL_LAYERS];
  EXPECT_EQ(pool.made, 32);
  std::vector<CLayer*> taken;
  const struct {
    int take;  // the n-th record taken
    int64_t made;
  } steps[] = {{32, 32}, {33, 64}, {64, 64}, {65, 128}, {128, 128}, {129, 256}};
  for (const auto& s : steps) {
    while ((int)taken.size() < s.take) taken.push_back(LayerPool_Alloc());
    EXPECT_EQ(pool.made, s.made) << "after taking " << s.take;
  }
  for (CLayer* l : taken) LayerPool_Free(l);
  EXPECT_EQ(pool.freeCount, 256);
  // Records come back fresh.
  CLayer* again = LayerPool_Alloc();
  EXPECT_EQ(again->id, -1);
  EXPECT_EQ(again->name, nullptr);
  EXPECT_EQ(again->beginScript.val, -1);
  LayerPool_Free(again);
}

TEST_F(StorageTest, ElementIdsCountUpAndAreNeverHandedOutTwice) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  const int32_t first = AddSprite(layer);
  const int32_t second = AddSprite(layer);
  EXPECT_EQ(second, first + 1);
  RemoveLayerElementByID(Room(), second, false, false);
  EXPECT_EQ(AddSprite(layer), first + 2);
}

TEST_F(StorageTest, LookupsByNameIgnoreCaseAndPreferTheLowerDepth) {
  CLayer* deep = AddLayer(Room(), 100, "Ground");
  CLayer* shallow = AddLayer(Room(), -5, "GROUND");
  AddLayer(Room(), 0, nullptr);
  EXPECT_EQ(GetLayerFromName(Room(), "ground"), shallow);
  EXPECT_EQ(GetLayerFromName(Room(), "grounds"), nullptr);
  EXPECT_EQ(GetLayerFromName(Room(), nullptr), nullptr);
  EXPECT_EQ(GetLayerFromID(Room(), deep->id), deep);
  EXPECT_EQ(GetLayerFromID(nullptr, deep->id), nullptr);
}

TEST_F(StorageTest, TheElementCacheNeverAnswersForADeletedElement) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  const int32_t id = AddSprite(layer);
  CLayer* found = nullptr;
  ASSERT_NE(GetLayerElementFromID(Room(), id, &found), nullptr);  // now cached
  EXPECT_EQ(found, layer);
  RemoveLayerElementByID(Room(), id, false, false);
  EXPECT_EQ(GetLayerElementFromID(Room(), id), nullptr);
  // The record goes back to its pool and comes out again for another element.
  const int32_t other = AddSprite(layer);
  EXPECT_EQ(GetLayerElementFromID(Room(), id), nullptr);
  EXPECT_NE(GetLayerElementFromID(Room(), other), nullptr);
}

TEST_F(StorageTest, TheTargetRoomFallsBackToTheCurrentRoom) {
  EXPECT_EQ(Layer_GetTargetRoom(), Room());
  g_Layer.targetRoom = 9999;
  EXPECT_EQ(Layer_GetTargetRoom(), Room());
  CRoom* other = new CRoom();
  const int index = Room_Add(other);
  g_Layer.targetRoom = index;
  EXPECT_EQ(Layer_GetTargetRoom(), other);
}

TEST_F(StorageTest, LayerIdsFollowTheLargerCounter) {
  g_Layer.lastLayerId = 20;
  Layer_SetMaxLoadedID(31);
  EXPECT_EQ(AddLayer(Room(), 0, nullptr)->id, 32);
  EXPECT_EQ(Layer_CreateAtDepth(Room(), 0)->id, 33);
  Layer_SetMaxLoadedID(50);
  EXPECT_EQ(AddLayer(Room(), 0, nullptr)->id, 51);
}

}  // namespace
}  // namespace layertest
