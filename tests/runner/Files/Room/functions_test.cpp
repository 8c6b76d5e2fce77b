// The layer built-ins, called by name as compiled code calls them.
#include "Files/Code/Error.h"
#include "Files/Object/Instance.h"
#include "LayerWorld.h"

namespace layertest {
namespace {

class LayerBuiltins : public LayerTest {
 protected:
  int thing = world.AddObject("thing");
  void SetUp() override { world.Link(); }
};

TEST_F(LayerBuiltins, CreateNamesANamelessLayerAfterItsIdInHex) {
  g_Layer.lastLayerId = 20;
  Layer_SetMaxLoadedID(31);
  EXPECT_EQ(Text("layer_create", {Real(100)}), "32");
  EXPECT_EQ(Text("layer_get_name", {Real(32)}), "\"_layer_20\"");
  EXPECT_EQ(Text("layer_create", {Real(100), Str("Top")}), "33");
  EXPECT_EQ(Text("layer_get_depth", {Str("top")}), "100");
  // A layer loaded without a name reads as the empty string.
  CLayer* unnamed = AddLayer(Room(), 0, nullptr);
  EXPECT_EQ(Text("layer_get_name", {Real(unnamed->id)}), "\"\"");
  EXPECT_EQ(ErrorOf("layer_create", {}), "layer_create() - must have at least 1 argument");
}

TEST_F(LayerBuiltins, IdsAtADepthListOnlyTheLayersNotMadeForADepth) {
  Layer_CreateAtDepth(Room(), 7);
  EXPECT_EQ(Text("layer_get_id_at_depth", {Real(7)}), "[ -1 ]");
  const std::string a = Text("layer_create", {Real(7)});
  const std::string b = Text("layer_create", {Real(7)});
  Layer_CreateAtDepth(Room(), 7);
  EXPECT_EQ(Text("layer_get_id_at_depth", {Real(7)}), "[ " + a + "," + b + " ]");
  EXPECT_EQ(Text("layer_get_all", {}), "[ " + a + "," + b + " ]");
  EXPECT_EQ(ErrorOf("layer_get_id_at_depth", {}), "layer_get_id_at_depth() - takes a single argument");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("layer_get_id_at_depth", {}), "[ -1 ]");
  g_Error.suppressErrors = false;
}

TEST_F(LayerBuiltins, AStringIsANameAndAnythingElseAnId) {
  CLayer* five = AddLayer(Room(), 0, "5");
  CLayer* byId = nullptr;
  while (!byId || byId->id != 5) byId = AddLayer(Room(), 0, "other");
  EXPECT_EQ(Text("layer_get_id", {Real(5)}), std::to_string(five->id));  // looked up as the text "5"
  EXPECT_EQ(Text("layer_get_id", {Str("nothing")}), "-1");
  EXPECT_EQ(Text("layer_exists", {Str("5")}), "1");
  EXPECT_EQ(Text("layer_get_name", {Real(5)}), "\"other\"");
  EXPECT_EQ(Text("layer_get_name", {Str("5")}), "\"5\"");
  EXPECT_EQ(Text("layer_exists", {Real(9999)}), "0");
}

TEST_F(LayerBuiltins, MissingLayersGiveDefaultsAndSomeConsoleLines) {
  const struct {
    const char* name;
    std::vector<RValue> args;
    const char* result;
    const char* line;  // null: none
  } cases[] = {
      {"layer_get_x", {Real(404)}, "0", nullptr},
      {"layer_get_vspeed", {Real(404)}, "0", nullptr},
      {"layer_x", {Real(404), Real(3)}, "-1", nullptr},
      {"layer_get_depth", {Real(404)}, "-1", "layer_get_depth() - layer not found in current room\n"},
      {"layer_destroy", {Real(404)}, "-1", "layer_destroy() - layer not found in current room\n"},
      {"layer_get_visible", {Real(404)}, "0", "layer_get_visible() - could not find specified layer in current room\n"},
      {"layer_set_visible", {Real(404), Real(1)}, "-1",
       "layer_set_visible() - could not find specified layer in current room\n"},
      {"layer_get_all_elements", {Real(404)}, "-1", "layer_get_all_elements() - can't find specified layer\n"},
      {"layer_depth", {Real(404), Real(3)}, "-1", "layer_depth() - can't find specified layer\n"},
      {"layer_get_script_begin", {Real(404)}, "-1", nullptr},
      {"layer_get_shader", {Real(404)}, "-1", nullptr},
      {"layer_get_element_type", {Real(404)}, "-1", "layer_get_element_type() - can't find specified element\n"},
      {"layer_get_element_layer", {Real(404)}, "-1", "layer_get_element_layer() - can't find specified element\n"},
  };
  for (const auto& c : cases) {
    Log().clear();
    EXPECT_EQ(Text(c.name, c.args), c.result) << c.name;
    if (c.line) {
      EXPECT_EQ(Log(), (std::vector<std::string>{c.line})) << c.name;
    } else {
      EXPECT_TRUE(Log().empty()) << c.name;
    }
  }
}

TEST_F(LayerBuiltins, WrongArgumentCountsAreErrorsNamingTheBuiltIn) {
  const struct {
    const char* name;
    int argc;
    const char* message;
  } cases[] = {
      {"layer_x", 1, "layer_x() - wrong number of arguments"},
      {"layer_get_vspeed", 2, "layer_get_vspeed() - wrong number of arguments"},
      {"layer_get_name", 0, "layer_get_name() - takes a layer name or ID"},
      {"layer_get_all", 1, "layer_get_all() - doesn't take any arguments"},
      {"layer_get_all_elements", 2, "layer_get_all_elements() - takes one argument"},
      {"layer_depth", 1, "layer_depth() - wrong number of parameters"},
      {"layer_get_element_layer", 0, "layer_get_element_layer() - takes a single parameter"},
      {"layer_get_element_type", 2, "layer_get_element_type() - takes a single parameter"},
      {"layer_element_move", 1, "layer_element_move() - takes two parameters"},
      {"layer_force_draw_depth", 1, "layer_force_draw_depth() - takes two parameters"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.name, std::vector<RValue>((size_t)c.argc, Real(0))), c.message);
  }
}

TEST_F(LayerBuiltins, PropertiesAreSetAndRead) {
  const std::string id = Text("layer_create", {Real(0), Str("a")});
  const RValue layer = Real(std::stod(id));
  EXPECT_EQ(Text("layer_x", {layer, Real(2.5)}), "-1");
  EXPECT_EQ(Text("layer_vspeed", {Str("A"), Real(-3)}), "-1");
  EXPECT_EQ(Text("layer_get_x", {layer}), "2.5");
  EXPECT_EQ(Text("layer_get_vspeed", {layer}), "-3");
  Text("layer_set_visible", {layer, Real(0)});
  EXPECT_EQ(Text("layer_get_visible", {layer}), "0");
  Text("layer_shader", {layer, Real(6)});
  EXPECT_EQ(Text("layer_get_shader", {layer}), "6");
  EXPECT_EQ(Text("layer_exists", {layer}), "1");
  Text("layer_destroy", {Str("a")});
  EXPECT_EQ(Text("layer_exists", {layer}), "0");
}

TEST_F(LayerBuiltins, ScriptsRefuseTextAndMakeTheScriptInstanceOnlyForAScript) {
  const RValue layer = Real(std::stod(Text("layer_create", {Real(0)})));
  EXPECT_EQ(ErrorOf("layer_script_begin", {layer, Str("scr")}), "layer_script_begin :: invalid script reference");
  Text("layer_script_begin", {layer, Real(-1)});
  EXPECT_EQ(g_Layer.scriptInstance, nullptr);
  EXPECT_EQ(Text("layer_get_script_begin", {layer}), "-1");
  Text("layer_script_end", {layer, Real(3)});
  EXPECT_NE(g_Layer.scriptInstance, nullptr);
  EXPECT_EQ(Text("layer_get_script_end", {layer}), "3");
}

TEST_F(LayerBuiltins, ElementsAnswerTheirLayerAndKindAndMoveWithoutChangingDepth) {
  CLayer* from = AddLayer(Room(), 10, "from");
  CLayer* to = AddLayer(Room(), 20, "to");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, from, thing);
  const int sprite = AddSprite(from);
  const int element = (*Room()->m_pLayerMaps->instances.Find(inst->id))->id;
  EXPECT_EQ(Text("layer_get_element_type", {Real(element)}), "2");
  EXPECT_EQ(Text("layer_get_element_type", {Real(sprite)}), "4");
  EXPECT_EQ(Text("layer_get_element_layer", {Real(sprite)}), std::to_string(from->id));
  EXPECT_EQ(Text("layer_get_all_elements", {Real(from->id)}),
            "[ " + std::to_string(element) + "," + std::to_string(sprite) + " ]");

  Text("layer_element_move", {Real(element), Real(to->id)});
  EXPECT_EQ(inst->m_layerId, to->id);
  EXPECT_EQ(inst->depth, 10);  // the depth stays
  EXPECT_EQ(Elements(to), (std::vector<int>{element}));
  EXPECT_EQ(Elements(from), (std::vector<int>{sprite}));
  Log().clear();
  Text("layer_element_move", {Real(sprite), Real(404)});
  EXPECT_EQ(Log(), (std::vector<std::string>{"layer_element_move() - can't find target layer\n"}));

  // Destroyed instances are left out of the element list.
  inst->Destroy();
  EXPECT_EQ(Text("layer_get_all_elements", {Real(to->id)}), "[ ]");
}

TEST_F(LayerBuiltins, ADepthChangeMovesTheLayerAndQueuesItsInstances) {
  CLayer* layer = AddLayer(Room(), 10, "a");
  AddLayer(Room(), 30, "b");
  CInstance* inst = Room()->CreateInstanceOnLayer(0, 0, layer, thing);
  InstanceArray_Free(&g_Instances.pendingDepth);
  Text("layer_depth", {Str("a"), Real(40)});
  EXPECT_EQ(Order(Room()), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(inst->depth, 40);
  EXPECT_EQ(g_Instances.pendingDepth.count, 1);
  Text("layer_depth", {Str("a"), Real(41)});
  EXPECT_EQ(g_Instances.pendingDepth.count, 1);
  InstanceArray_Free(&g_Instances.pendingDepth);
}

TEST_F(LayerBuiltins, TheTargetRoomAndTheForcedDepth) {
  Text("layer_set_target_room", {Real(9999)});
  EXPECT_EQ(Text("layer_get_target_room", {}), "9999");
  EXPECT_EQ(Text("layer_create", {Real(3), Str("here")}) != "-1", true);
  EXPECT_NE(GetLayerFromName(Room(), "here"), nullptr);  // no room 9999: the current room
  Call("layer_reset_target_room", {});
  EXPECT_EQ(Text("layer_get_target_room", {}), "-1");
  Call("layer_set_target_room", {});  // nothing to read: nothing changes
  EXPECT_EQ(Text("layer_get_target_room", {}), "-1");

  EXPECT_EQ(Text("layer_force_draw_depth", {Real(1), Real(20000)}), "undefined");
  EXPECT_EQ(Text("layer_get_forced_depth", {}), "16000");
  EXPECT_EQ(Text("layer_is_draw_depth_forced", {}), "1");
  Text("layer_force_draw_depth", {Real(0), Real(5)});
  EXPECT_EQ(Text("layer_get_forced_depth", {}), "5");
  EXPECT_EQ(Text("layer_is_draw_depth_forced", {}), "0");
}

}  // namespace
}  // namespace layertest
