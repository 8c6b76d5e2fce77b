// The layer model: layers in depth order, the placement of elements, deleting elements
// and layers (also while the events they cause change the layers), re-depthing and
// merging, and layer scripts.
#include "Files/Object/Event.h"
#include "LayerWorld.h"

namespace layertest {
namespace {

class ModelTest : public LayerTest {
 protected:
  int thing = world.AddObject("thing");
  void SetUp() override {
    world.Handle(thing, EVENT_DESTROY, 0);
    world.Handle(thing, EVENT_CLEANUP, 0);
    world.Link();
  }
  // An instance of `thing` on the layer, without events.
  CInstance* On(CLayer* layer) { return Room()->CreateInstanceOnLayer(0, 0, layer, thing); }
  static int InstanceElement(CRoom* room, const CInstance* inst) {
    CLayerInstanceElement** e = room->m_pLayerMaps->instances.Find(inst->id);
    return e ? (*e)->id : -1;
  }
};

TEST_F(ModelTest, LayersKeepDepthOrderAndMoveToTheEdgeOfTheirNewDepth) {
  AddLayer(Room(), 50, "P");
  AddLayer(Room(), 50, "Q");
  AddLayer(Room(), 100, "A");
  AddLayer(Room(), 100, "B");
  CLayer* c = AddLayer(Room(), 100, "C");
  AddLayer(Room(), 200, "R");
  AddLayer(Room(), 200, "S");
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"P", "Q", "A", "B", "C", "R", "S"}));
  // Upwards a layer comes before every layer of its new depth, downwards after them.
  Layer_SetDepth(Room(), c, 50, false);
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"C", "P", "Q", "A", "B", "R", "S"}));
  Layer_SetDepth(Room(), GetLayerFromName(Room(), "A"), 200, false);
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"C", "P", "Q", "B", "R", "S", "A"}));
  Layer_SetDepth(Room(), GetLayerFromName(Room(), "B"), 150, false);
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"C", "P", "Q", "B", "R", "S", "A"}));
  Layer_SetDepth(Room(), GetLayerFromName(Room(), "S"), -1, false);
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"S", "C", "P", "Q", "B", "R", "A"}));
  EXPECT_EQ(Room()->m_layers.count, 7);
}

TEST_F(ModelTest, ElementsGoInFrontOfEarlierOnesBehindActiveInstances) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  const int s1 = AddSprite(layer), s2 = AddSprite(layer), s3 = AddSprite(layer);
  EXPECT_EQ(Elements(layer), (std::vector<int>{s3, s2, s1}));

  CLayer* other = AddLayer(Room(), 0, "b");
  CInstance* active = On(other);
  const int i = InstanceElement(Room(), active);
  const int s4 = AddSprite(other);
  const int s5 = AddSprite(other);
  EXPECT_EQ(Elements(other), (std::vector<int>{i, s5, s4}));
  // Appending puts it last whatever it is.
  CLayerElementBase* last = LayerElementPool_Alloc(LAYER_ELEMENT_TILE);
  last->id = Layer_NextElementId();
  Layer_AddElement(Room(), other, last, true);
  EXPECT_EQ(Elements(other).back(), last->id);
}

TEST_F(ModelTest, PlacingAtADepthMakesADynamicLayerBesideANamedOne) {
  CLayer* named = AddLayer(Room(), 30, "named");
  EXPECT_EQ(AddLayerElementAtDepth(Room(), 30, LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE), false, false) >= 0, true);
  EXPECT_EQ(named->elements.count, 1);
  CLayerElementBase* e = LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE);
  EXPECT_EQ(AddLayerElementAtDepth(Room(), 31, e, false, false), -1);
  const int32_t id = AddLayerElementAtDepth(Room(), 30, e, false, true);
  CLayer* holder = nullptr;
  ASSERT_NE(GetLayerElementFromID(Room(), id, &holder), nullptr);
  EXPECT_TRUE(holder->dynamic);
  EXPECT_EQ(holder->depth, 30);
  EXPECT_EQ(named->next, holder);  // after the named layer of the same depth
}

TEST_F(ModelTest, DeletingALayerDestroysItsInstancesWithTheirEvents) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  CInstance* first = On(layer);
  CInstance* second = On(layer);
  const int sprite = AddSprite(layer);
  const std::vector<int> ids = Elements(layer);
  kwtest::MiniWorld::TraceLog().clear();
  Layer_Delete(Room(), layer->id);
  EXPECT_EQ(GetLayerFromID(Room(), ids[0]), nullptr);
  EXPECT_TRUE(first->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_TRUE(second->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_FALSE(first->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ(kwtest::MiniWorld::TraceLog(),
            (std::vector<std::string>{"thing:1.0@thing", "thing:12.0@thing", "thing:1.0@thing", "thing:12.0@thing"}));
  for (int id : ids) EXPECT_EQ(GetLayerElementFromID(Room(), id), nullptr) << id;
  EXPECT_EQ(GetLayerElementFromID(Room(), sprite), nullptr);
  EXPECT_EQ(Room()->m_pLayerMaps->instances.Count(), 0);
}

TEST_F(ModelTest, RemovingTheLastElementOfADynamicLayerRemovesItWhenAsked) {
  CLayer* keep = Layer_CreateAtDepth(Room(), 5);
  const int32_t keepLayer = keep->id;
  RemoveLayerElementByID(Room(), AddSprite(keep), false, false);
  EXPECT_EQ(GetLayerFromID(Room(), keepLayer), keep);
  RemoveLayerElementByID(Room(), AddSprite(keep), true, false);
  EXPECT_EQ(GetLayerFromID(Room(), keepLayer), nullptr);
  EXPECT_EQ(Room()->m_layers.count, 0);
}

// Destroy events that change the layer being deleted.
CLayer* s_layer = nullptr;
int s_thing = -1;
void CreateOnSameLayer(QXObjectBase* self, QXObjectBase*) {
  kwtest::MiniWorld::Trace(self, nullptr);
  g_Room.current->CreateInstanceOnLayer(0, 0, s_layer, s_thing);
}
int32_t s_deleteId = -1;
void DeleteTheLayer(QXObjectBase* self, QXObjectBase*) {
  kwtest::MiniWorld::Trace(self, nullptr);
  Layer_Delete(g_Room.current, s_deleteId);
}

TEST_F(ModelTest, DeletingALayerWhoseDestroyEventsRefillItEnds) {
  const int maker = world.AddObject("maker");
  world.Handle(maker, EVENT_DESTROY, 0, CreateOnSameLayer);
  world.Link();
  s_thing = maker;  // every destroyed one makes another: without the snapshot this never ends
  CLayer* layer = AddLayer(Room(), 40, "a");
  s_layer = layer;
  const int32_t id = layer->id;
  CInstance* a = Room()->CreateInstanceOnLayer(0, 0, layer, maker);
  CInstance* b = Room()->CreateInstanceOnLayer(0, 0, layer, maker);
  Layer_Delete(Room(), id);
  EXPECT_EQ(GetLayerFromID(Room(), id), nullptr);
  EXPECT_TRUE(a->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_TRUE(b->m_instFlags & INSTFLAG_DESTROYED);
  // The two made meanwhile live on, on a dynamic layer of their depth.
  CLayer* dynamic = Room()->m_layers.first;
  ASSERT_NE(dynamic, nullptr);
  EXPECT_TRUE(dynamic->dynamic);
  EXPECT_EQ(dynamic->depth, 40);
  EXPECT_EQ(dynamic->elements.count, 2);
}

TEST_F(ModelTest, AnElementWhoseDestroyEventDeletesItsLayerIsRemovedSafely) {
  const int killer = world.AddObject("killer");
  world.Handle(killer, EVENT_DESTROY, 0, DeleteTheLayer);
  world.Link();
  CLayer* dynamic = Layer_CreateAtDepth(Room(), 7);
  AddLayer(Room(), 8, "other");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, dynamic, killer);
  s_deleteId = dynamic->id;
  RemoveLayerElementByID(Room(), InstanceElement(Room(), inst), true, true);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_EQ(GetLayerFromID(Room(), s_deleteId), nullptr);
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"other"}));
}

TEST_F(ModelTest, MergingPutsEachRunInItsPlace) {
  // Target: active t1, sprite ts, deactivated td. Moved: active m1, sprite ms, deactivated md.
  CLayer* target = Layer_CreateAtDepth(Room(), 10);
  CLayer* moved = Layer_CreateAtDepth(Room(), 20);
  CInstance* td = On(target);
  const int ts = AddSprite(target);
  CInstance* t1 = On(target);
  CInstance* md = On(moved);
  const int ms = AddSprite(moved);
  CInstance* m1 = On(moved);
  td->Deactivate();
  md->Deactivate();
  Room()->ApplyPendingActivations();
  const int e = InstanceElement(Room(), t1), f = InstanceElement(Room(), td);
  const int g = InstanceElement(Room(), m1), h = InstanceElement(Room(), md);
  ASSERT_EQ(Elements(target), (std::vector<int>{e, ts, f}));
  ASSERT_EQ(Elements(moved), (std::vector<int>{g, ms, h}));
  const int32_t movedId = moved->id;
  Layer_SetDepth(Room(), moved, 10, true);
  EXPECT_EQ(GetLayerFromID(Room(), movedId), nullptr);
  EXPECT_EQ(Elements(target), (std::vector<int>{g, e, ms, ts, h, f}));
  EXPECT_EQ(target->elements.count, 6);
  EXPECT_EQ(m1->m_layerId, target->id);
  EXPECT_EQ(md->m_layerId, target->id);
  CLayer* holder = nullptr;
  GetLayerElementFromID(Room(), ms, &holder);
  EXPECT_EQ(holder, target);
}

TEST_F(ModelTest, ScriptsAreNumbersOrMethodsAndHaveAScriptFromZero) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  EXPECT_FALSE(layer->HasBeginScript());
  RValue v = Real(0);
  layer->SetBeginScript(&v);
  EXPECT_TRUE(layer->HasBeginScript());
  EXPECT_FALSE(layer->HasEndScript());
  EXPECT_EQ(layer->proxy, nullptr);  // numbers need no collector proxy
  RValue text = Str("scr");
  EXPECT_EQ(kwtest::RaisedMessage([&] { layer->SetEndScript(&text); }), "layer_script_end :: invalid script reference");
  EXPECT_EQ(layer->endScript.val, -1);
}

TEST_F(ModelTest, UnbindingAnUnboundElementAndBindingTwiceChangeNothing) {
  CLayer* layer = AddLayer(Room(), 0, "a");
  CInstance* inst = On(layer);
  CLayerElementBase* e = GetLayerElementFromID(Room(), InstanceElement(Room(), inst));
  LayerElement_Bind(Room(), layer, e);
  EXPECT_TRUE(e->bound);
  LayerElement_Unbind(Room(), e);
  EXPECT_FALSE(e->bound);
  EXPECT_FALSE(inst->m_instFlags & INSTFLAG_ON_LAYER);
  LayerElement_Unbind(Room(), e);
  EXPECT_FALSE(e->bound);
  LayerElement_Bind(Room(), layer, e);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_ON_LAYER);
  EXPECT_EQ(inst->m_layerId, layer->id);
  EXPECT_EQ(layer->elements.count, 1);
}

}  // namespace
}  // namespace layertest
