// Instances on layers: placement by depth onto dynamic layers, what a change of depth
// does to the layer, adding twice, deactivation and leaving a layer.
#include "Files/Object/Instance.h"
#include "Files/Run/Step.h"
#include "LayerWorld.h"

namespace layertest {
namespace {

class InstanceLayerTest : public LayerTest {
 protected:
  int thing = world.AddObject("thing");
  void SetUp() override { world.Link(); }
  CInstance* AtDepth(float depth) {
    CInstance* inst = new CInstance(0, 0, ++g_Room.lastInstanceId, thing, true);
    inst->depth = depth;
    Room()->AddInstance(inst);
    return inst;
  }
  CLayer* LayerOf(const CInstance* inst) { return GetLayerFromID(Room(), inst->m_layerId); }
  // Sets the depth as scripts do and lets the deferred changes move the instance.
  void SetDepth(CInstance* inst, float depth) {
    inst->depth = depth;
    InstanceArray_Append(&g_Instances.pendingDepth, inst);
    Instance_ApplyDeferredChanges();
  }
};

TEST_F(InstanceLayerTest, ByDepthLandsOnADynamicLayerOfTheTruncatedDepth) {
  const struct {
    float depth;
    int32_t layerDepth;
  } cases[] = {{10.7f, 10}, {-10.7f, -10}, {0.0f, 0}, {1e20f, INT32_MAX}};
  for (const auto& c : cases) {
    CInstance* inst = AtDepth(c.depth);
    CLayer* layer = LayerOf(inst);
    ASSERT_NE(layer, nullptr) << c.depth;
    EXPECT_TRUE(layer->dynamic);
    EXPECT_EQ(layer->depth, c.layerDepth);
    EXPECT_EQ(inst->depth, (float)c.layerDepth);
    EXPECT_TRUE(inst->m_instFlags & INSTFLAG_ON_LAYER);
  }
}

TEST_F(InstanceLayerTest, SameDepthSharesOneDynamicLayerAndSkipsNamedOnes) {
  CLayer* named = AddLayer(Room(), 50, "named");
  CInstance* a = AtDepth(50);
  CInstance* b = AtDepth(50.5f);
  EXPECT_NE(LayerOf(a), named);
  EXPECT_EQ(LayerOf(a), LayerOf(b));
  EXPECT_EQ(LayerOf(a)->elements.count, 2);
  EXPECT_EQ(named->elements.count, 0);
}

TEST_F(InstanceLayerTest, ADepthChangeMovesMergesOrReplacesTheLoneDynamicLayer) {
  CInstance* inst = AtDepth(100);
  CLayer* layer = LayerOf(inst);
  const int32_t id = layer->id;
  // Within 20 of the layer: the whole layer moves, its id kept.
  SetDepth(inst, 110);
  EXPECT_EQ(inst->m_layerId, id);
  EXPECT_EQ(layer->depth, 110);
  // 20 or more away: another dynamic layer, the emptied one deleted.
  SetDepth(inst, 150);
  EXPECT_NE(inst->m_layerId, id);
  EXPECT_EQ(GetLayerFromID(Room(), id), nullptr);
  EXPECT_EQ(LayerOf(inst)->depth, 150);
  // Onto a dynamic layer that has the new depth: merged into it.
  CInstance* other = AtDepth(155);
  const int32_t target = other->m_layerId;
  const int32_t old = inst->m_layerId;
  SetDepth(inst, 155);
  EXPECT_EQ(inst->m_layerId, target);
  EXPECT_EQ(GetLayerFromID(Room(), old), nullptr);
  EXPECT_EQ(LayerOf(inst)->elements.count, 2);
  EXPECT_EQ(Room()->m_layers.count, 1);
}

TEST_F(InstanceLayerTest, ADepthChangeTakesAnInstanceOffANamedLayer) {
  CLayer* named = AddLayer(Room(), 100, "named");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, named, thing);
  SetDepth(inst, 101);
  EXPECT_NE(inst->m_layerId, named->id);
  EXPECT_TRUE(LayerOf(inst)->dynamic);
  EXPECT_EQ(LayerOf(inst)->depth, 101);
  EXPECT_EQ(named->elements.count, 0);
  EXPECT_EQ(GetLayerFromID(Room(), named->id), named);
}

TEST_F(InstanceLayerTest, AddingTwiceLogsOnceAndKeepsOneElement) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, layer, thing);
  // The flag says it is on a layer already: nothing at all.
  Log().clear();
  Layer_AddInstance(Room(), layer, inst);
  EXPECT_TRUE(Log().empty());
  inst->m_instFlags &= ~INSTFLAG_ON_LAYER;
  Layer_AddInstance(Room(), layer, inst);
  EXPECT_EQ(Log(), (std::vector<std::string>{"Attempting to add instance " + std::to_string(inst->id) +
                                             " multiple times to a layer\n"}));
  EXPECT_EQ(layer->elements.count, 1);
}

TEST_F(InstanceLayerTest, DeactivatedInstancesKeepTheirElementsAtTheEnd) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  CInstance* first = Room()->CreateInstanceOnLayer(0, 0, layer, thing);
  first->Deactivate();
  Room()->ApplyPendingActivations();
  ASSERT_TRUE(first->m_instFlags & INSTFLAG_ON_DEACTIVATED_LIST);
  const int sprite = AddSprite(layer);
  CInstance* second = Room()->CreateInstanceOnLayer(0, 0, layer, thing);
  const int e1 = (*Room()->m_pLayerMaps->instances.Find(first->id))->id;
  const int e2 = (*Room()->m_pLayerMaps->instances.Find(second->id))->id;
  EXPECT_EQ(Elements(layer), (std::vector<int>{e2, sprite, e1}));
  // Put on a layer while on the deactivated list: at the end.
  second->Deactivate();
  Room()->ApplyPendingActivations();
  CInstance* third = new CInstance(0, 0, ++g_Room.lastInstanceId, thing, true);
  Room()->AddInstance(third);
  RemoveInstanceFromLayer(Room(), third);
  third->Deactivate();
  Room()->ApplyPendingActivations();
  Layer_AddInstance(Room(), layer, third);
  const int e3 = (*Room()->m_pLayerMaps->instances.Find(third->id))->id;
  EXPECT_EQ(Elements(layer).back(), e3);
  // Reactivated: to the front.
  first->Activate();
  Room()->ApplyPendingActivations();
  EXPECT_EQ(Elements(layer).front(), e1);
}

TEST_F(InstanceLayerTest, LeavingDeletesAnEmptiedDynamicLayerButNotANamedOne) {
  CInstance* inst = AtDepth(3);
  const int32_t dynamic = inst->m_layerId;
  RemoveInstanceFromLayer(Room(), inst);
  EXPECT_EQ(GetLayerFromID(Room(), dynamic), nullptr);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ(inst->m_layerId, -1);
  CLayer* named = AddLayer(Room(), 3, "named");
  Layer_AddInstance(Room(), named, inst);
  RemoveInstanceFromLayer(Room(), inst);
  EXPECT_EQ(GetLayerFromID(Room(), named->id), named);
  // A layer that does not hold the instance's element is an integrity error, not a move.
  CLayer* other = AddLayer(Room(), 4, "other");
  Layer_AddInstance(Room(), named, inst);
  Layer_RemoveInstance(Room(), other, inst);
  EXPECT_TRUE(Logged("Layer system integrity compromised, instance " + std::to_string(inst->id) + " not on layer " +
                     std::to_string(other->id) + "\n"));
  EXPECT_EQ(inst->m_layerId, named->id);
}

TEST_F(InstanceLayerTest, RemovedInstancesLeaveNoElementBehind) {
  CLayer* named = AddLayer(Room(), 0, "named");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, named, thing);
  const int32_t id = inst->id;
  inst->Destroy();
  Room()->RemoveDeadInstances();
  EXPECT_EQ(named->elements.count, 0);
  EXPECT_EQ(Room()->m_pLayerMaps->instances.Find(id), nullptr);
}

}  // namespace
}  // namespace layertest
