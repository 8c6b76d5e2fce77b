// The room record's layer upkeep: the per-step animation of layers and their elements,
// and the room's id lists.
#include "Files/Run/FrameLoop.h"
#include "LayerWorld.h"
#include "fixtures/FakeSprites.h"

namespace layertest {
namespace {

class RoomUpkeepTest : public LayerTest {
 protected:
  void SetUp() override {
    // Sprites of 10 frames played at 30 frames a second.
    kwtest::InstallSprites();
    for (int i = 0; i < 2; ++i) kwtest::AddSprite(0, 0, 9, 9, 0, 0, SPRITE_COLLISION_BOX, 10);
    FrameTimer_SetSpeed(&g_FrameLoop.timer, 60);
  }
  void TearDown() override {
    kwtest::UninstallSprites();
    FrameLoop_Reset();
  }
  LayerBackgroundInfo* Background(CLayer* layer, int speedType, float speed, float index) {
    auto* e = static_cast<CLayerBackgroundElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_BACKGROUND));
    e->info = new LayerBackgroundInfo();
    e->info->spriteIndex = 0;
    e->info->speedType = speedType;
    e->info->imageSpeed = speed;
    e->info->imageIndex = index;
    AddLayerElement(Room(), layer, e, false);
    return e->info;
  }
};

TEST_F(RoomUpkeepTest, LayersScrollAndBackgroundsAnimateByTheirSpeedType) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  layer->hspeed = 2;
  layer->vspeed = -0.5f;
  LayerBackgroundInfo* perSecond = Background(layer, 0, 10, 0);
  LayerBackgroundInfo* perStep = Background(layer, 1, 10, 23);
  LayerBackgroundInfo* backwards = Background(layer, 1, -3, 1);
  Room()->UpdateLayers();
  EXPECT_EQ(layer->xOffset, 2);
  EXPECT_EQ(layer->yOffset, -0.5f);
  EXPECT_FLOAT_EQ(perSecond->imageIndex, 10.0f / 60.0f);  // frames per second at 60 steps a second
  EXPECT_EQ(perStep->imageIndex, 23);                     // 33 wraps once, to 23: not to 3
  EXPECT_EQ(backwards->imageIndex, 8);                    // -2 comes round to 8
  Room()->UpdateLayers();
  EXPECT_EQ(perStep->imageIndex, 23);
}

TEST_F(RoomUpkeepTest, SpritesAnimateAndADeactivatedInstanceEndsTheLayersWalk) {
  const int thing = world.AddObject("thing");
  world.Link();
  CLayer* layer = AddLayer(Room(), 0, "a");
  auto* sprite = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
  sprite->spriteIndex = 1;
  sprite->imageSpeed = 2;
  AddLayerElement(Room(), layer, sprite, false);
  Room()->UpdateLayers();
  EXPECT_FLOAT_EQ(sprite->frame, 30.0f / 60.0f * 2);

  // The element of a deactivated instance ahead of the sprite: the sprite waits.
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, layer, thing);
  inst->Deactivate();
  Room()->ApplyPendingActivations();
  CLayerElementBase* element = layer->elements.last;
  Layer_RemoveElement(&layer->elements, element);
  ElementList_InsertFirst(&layer->elements, element);
  Room()->UpdateLayers();
  EXPECT_FLOAT_EQ(sprite->frame, 1.0f);
}

// The step passes over layers without animated elements: what it tracks of them must
// follow every way an element comes and goes, or a sprite would stop animating.
TEST_F(RoomUpkeepTest, ASpriteKeepsAnimatingAfterItsLayerMergesAndStopsCountingOnceRemoved) {
  CLayer* from = AddLayer(Room(), 5, "from");
  CLayer* into = AddLayer(Room(), 0, "into");
  from->dynamic = into->dynamic = true;
  auto* sprite = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
  sprite->spriteIndex = 1;
  AddLayerElement(Room(), from, sprite, false);
  EXPECT_EQ(from->elements.animatedCount, 1);
  EXPECT_EQ(into->elements.animatedCount, 0);

  Layer_SetDepth(Room(), from, 0, true);  // merged into `into`
  ASSERT_EQ(sprite->layer, into);
  EXPECT_EQ(into->elements.animatedCount, 1);
  Room()->UpdateLayers();
  EXPECT_FLOAT_EQ(sprite->frame, 30.0f / 60.0f);

  Layer_RemoveElement(&into->elements, sprite);
  EXPECT_EQ(into->elements.animatedCount, 0);
  ElementList_InsertAfter(&into->elements, into->elements.first, sprite);
  EXPECT_EQ(into->elements.animatedCount, 1);
  Room()->UpdateLayers();
  EXPECT_FLOAT_EQ(sprite->frame, 2 * 30.0f / 60.0f);
}

TEST_F(RoomUpkeepTest, AFreshRoomAndItsBackgroundsScrollingByTheirSpeeds) {
  CRoom room;
  EXPECT_EQ(room.m_width, 640);
  EXPECT_EQ(room.m_height, 480);
  EXPECT_EQ(room.m_speed, 30);
  EXPECT_EQ(room.m_colour, 0xC0C0C0u);
  EXPECT_TRUE(room.m_showColour);
  EXPECT_FALSE(room.m_persistent);
  EXPECT_FALSE(room.m_viewsEnabled);
  for (const CRoomBackground& b : room.m_backgrounds) {
    EXPECT_FALSE(b.visible);
    EXPECT_EQ(b.index, -1);
  }
  for (const CRoomView& v : room.m_views) {
    EXPECT_FALSE(v.visible);
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.portHeight, 480);
    EXPECT_EQ(v.borderX, 32);
    EXPECT_EQ(v.speedY, -1);
  }
  EXPECT_EQ(room.m_layers.count, 0);
  room.m_backgrounds[2].hspeed = 1.5f;
  room.m_backgrounds[2].vspeed = -2;
  room.ScrollBackgrounds();
  room.ScrollBackgrounds();
  EXPECT_EQ(room.m_backgrounds[2].x, 3);
  EXPECT_EQ(room.m_backgrounds[2].y, -4);
  EXPECT_EQ(room.m_backgrounds[1].x, 0);
}

TEST_F(RoomUpkeepTest, IdListsKeepEffectLayersOnceAndRemoveByMovingTheLast) {
  CRoom* room = Room();
  room->AddEffectLayer(4);
  room->AddEffectLayer(4);
  room->AddEffectLayer(6);
  room->AddEffectLayer(8);
  EXPECT_EQ(room->m_effectLayers.count, 3);
  room->RemoveEffectLayer(4);
  EXPECT_EQ(std::vector<int32_t>(room->m_effectLayers.ids, room->m_effectLayers.ids + 2), (std::vector<int32_t>{8, 6}));
  room->AddSequenceElement(3);
  room->AddSequenceElement(3);  // no duplicate check
  EXPECT_EQ(room->m_sequenceElements.count, 2);
  room->ClearEffectLayers();
  EXPECT_EQ(room->m_effectLayers.count, 0);
}

}  // namespace
}  // namespace layertest
