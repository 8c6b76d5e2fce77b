// The background, sprite and instance element built-ins.
#include "Files/Code/Error.h"
#include "Files/Sprite/SpriteClass.h"
#include "LayerWorld.h"

namespace layertest {
namespace {

class ElementBuiltins : public LayerTest {
 protected:
  int thing = world.AddObject("thing");
  void SetUp() override { world.Link(); }
};

TEST_F(ElementBuiltins, BackgroundFieldsStoreAndReadBack) {
  CSprite* five = new CSprite();
  five->m_numFrames = 5;
  const int sprite = Sprite_Add(five, "spr_five");
  AddLayer(Room(), 0, "back");
  const double id = Call("layer_background_create", {Str("back"), Real(sprite)}).val;
  Call("layer_background_blend", {Real(id), Real(-1)});
  EXPECT_EQ(Call("layer_background_get_blend", {Real(id)}).val, 4294967295.0);
  const struct {
    double in;
    const char* stored;
  } wraps[] = {{7, "2"}, {-1, "4"}, {3.5, "3.5"}};
  for (const auto& w : wraps) {
    Call("layer_background_index", {Real(id), Real(w.in)});
    EXPECT_EQ(Text("layer_background_get_index", {Real(id)}), w.stored) << w.in;
  }
  EXPECT_EQ(Text("layer_background_exists", {Str("back"), Real(id)}), "1");
  // Only a background named like its layer is the layer's background.
  EXPECT_EQ(Text("layer_background_get_id", {Str("back")}), "-1");
  EXPECT_EQ(Text("layer_background_get_visible", {Real(404)}), "1");
  EXPECT_EQ(Text("layer_background_get_index", {Real(404)}), "-1");
  EXPECT_EQ(Text("layer_background_get_alpha", {Real(404)}), "0");
  const double spriteElement = Call("layer_sprite_create", {Str("back"), Real(3), Real(4), Real(sprite)}).val;
  EXPECT_EQ(Text("layer_background_exists", {Str("back"), Real(spriteElement)}), "0");
  EXPECT_EQ(Text("layer_sprite_get_x", {Real(spriteElement)}), "3");
  EXPECT_EQ(Text("layer_sprite_index", {Real(spriteElement), Real(5.5)}), "0");
  EXPECT_EQ(Text("layer_sprite_get_index", {Real(spriteElement)}), "5.5");
  Call("layer_background_destroy", {Real(spriteElement)});  // whatever its kind
  EXPECT_EQ(Text("layer_sprite_exists", {Str("back"), Real(spriteElement)}), "0");
  EXPECT_EQ(ErrorOf("layer_background_alpha", {Real(id)}), "layer_background_alpha() - wrong number of arguments");
  EXPECT_EQ(ErrorOf("layer_background_create", {Str("nowhere"), Real(0)}),
            "layer_background_create() - could not find specified layer in current room");
}

TEST_F(ElementBuiltins, AddInstanceMovesItAndTakesTheLayersDepth) {
  CLayer* from = AddLayer(Room(), 10, "from");
  CLayer* to = AddLayer(Room(), -30, "to");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, from, thing);
  Call("layer_add_instance", {Str("to"), Real(inst->id)});
  EXPECT_EQ(inst->m_layerId, to->id);
  EXPECT_EQ(inst->depth, -30);
  EXPECT_TRUE(Call("layer_has_instance", {Str("to"), Real(inst->id)}).val);
  EXPECT_FALSE(Call("layer_has_instance", {Str("from"), Real(inst->id)}).val);
  EXPECT_TRUE(Call("layer_has_instance", {Str("to"), Real(thing)}).val);
  EXPECT_EQ(ErrorOf("layer_add_instance", {Str("to"), Real(987654)}),
            "layer_add_instance() - could not find specified instance");
  const double sprite = Call("layer_sprite_create", {Str("to"), Real(0), Real(0), Real(-1)}).val;
  EXPECT_EQ(Text("layer_instance_get_instance", {Real(sprite)}), "-4");
  Call("layer_destroy_instances", {Str("to")});
  EXPECT_FALSE(Call("layer_has_instance", {Str("to"), Real(thing)}).val);
  EXPECT_EQ(Text("layer_sprite_exists", {Str("to"), Real(sprite)}), "1");
}

TEST_F(ElementBuiltins, AddInstanceToAnotherRoomRecordsTheIdAndReplacesItsElement) {
  CRoom* other = new CRoom();
  const int index = Room_Add(other);
  CLayer* a = AddLayer(other, 0, "a");
  CLayer* b = AddLayer(other, 10, "b");
  auto ids = [](CLayer* layer) {
    std::vector<int32_t> out;
    for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
      if (e->kind == LAYER_ELEMENT_INSTANCE) {
        const auto* i = static_cast<CLayerInstanceElement*>(e);
        EXPECT_EQ(i->instance, nullptr);  // bound when that room starts
        out.push_back(i->instanceId);
      }
    }
    return out;
  };
  Call("layer_set_target_room", {Real(index)});
  // Not looked up in that room: no error for an id no instance has yet.
  Call("layer_add_instance", {Str("a"), Real(123456)});
  EXPECT_EQ(ids(a), (std::vector<int32_t>{123456}));
  Call("layer_add_instance", {Str("b"), Real(123456)});
  EXPECT_TRUE(ids(a).empty());
  EXPECT_EQ(ids(b), (std::vector<int32_t>{123456}));
  Call("layer_reset_target_room", {});
}

TEST_F(ElementBuiltins, ALayersInstancesDeactivateAndActivateAsAGroup) {
  CLayer* layer = AddLayer(Room(), 0, "group");
  std::vector<CInstance*> insts;
  for (int i = 0; i < 3; ++i) insts.push_back(Room()->CreateInstanceOnLayer(0, 0, layer, thing));
  Call("layer_sprite_create", {Str("group"), Real(0), Real(0), Real(-1)});
  // The instances in list order; the last one deactivated already (deactivated ones sit
  // at the end): the walk stops at it.
  std::vector<CInstance*> order;
  for (CLayerElementBase* e = layer->elements.first; e; e = e->next) {
    if (e->kind == LAYER_ELEMENT_INSTANCE) order.push_back(static_cast<CLayerInstanceElement*>(e)->instance);
  }
  ASSERT_EQ(order.size(), 3u);
  order[2]->m_instFlags |= INSTFLAG_DEACTIVATED;
  g_Instances.pendingActivation.count = 0;
  EXPECT_EQ(Text("instance_deactivate_layer", {Str("group")}), "0");
  for (CInstance* inst : insts) EXPECT_TRUE(inst->m_instFlags & INSTFLAG_DEACTIVATED);
  ASSERT_EQ(g_Instances.pendingActivation.count, 2);
  EXPECT_EQ(g_Instances.pendingActivation.items[0], order[0]);
  g_Instances.pendingActivation.count = 0;
  // All deactivated: every one comes back, from the tail.
  Call("instance_activate_layer", {Str("group")});
  for (CInstance* inst : insts) EXPECT_FALSE(inst->m_instFlags & INSTFLAG_DEACTIVATED);
  ASSERT_EQ(g_Instances.pendingActivation.count, 3);
  EXPECT_EQ(g_Instances.pendingActivation.items[0], order[2]);
  g_Instances.pendingActivation.count = 0;
  // A missing layer changes nothing.
  EXPECT_EQ(Text("instance_deactivate_layer", {Str("nowhere")}), "0");
  EXPECT_EQ(g_Instances.pendingActivation.count, 0);
}

}  // namespace
}  // namespace layertest
