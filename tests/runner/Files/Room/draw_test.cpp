// The layer walk of room drawing: order by depth, the forced depth, the end of the
// walk at a deactivated instance, event passes, and a walk that survives its events
// changing the layers.
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Room/RoomDraw.h"
#include "LayerWorld.h"
#include "Window.h"

namespace layertest {
namespace {

std::vector<float> s_depths;
void DepthTrace(QXObjectBase* self, QXObjectBase* other) {
  kwtest::MiniWorld::Trace(self, other);
  s_depths.push_back(GR_GetDepth());
}

class RoomDrawTest : public LayerTest {
 protected:
  int a = world.AddObject("a"), b = world.AddObject("b"), c = world.AddObject("c");
  GraphicsClipRect cull{0, 0, 640, 480};
  void SetUp() override {
    for (int o : {a, b, c}) world.Handle(o, 8, 0, DepthTrace);
    world.Handle(a, 8, 77);
    world.Link();
    s_depths.clear();
    kwtest::MiniWorld::TraceLog().clear();
  }
  std::vector<std::string> Drawn() {
    std::vector<std::string> out;
    for (const std::string& t : kwtest::MiniWorld::TraceLog()) out.push_back(t.substr(0, 1));
    return out;
  }
};

TEST_F(RoomDrawTest, LayersDrawDeepestFirstAndAtTheForcedDepthWhenAsked) {
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 0, "mid"), b);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), -100, "top"), c);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 100, "bottom"), a);
  Draw_RoomLayers(cull);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s_depths, (std::vector<float>{100, 0, -100}));
  kwtest::MiniWorld::TraceLog().clear();
  s_depths.clear();
  Call("layer_force_draw_depth", {Real(1), Real(7)});
  Draw_RoomLayers(cull);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(s_depths, (std::vector<float>{7, 7, 7}));
}

// A layer with a shader asks for it before its elements: with no such shader the request
// is the runtime's "Illegal shader handle"; a layer without one asks for nothing.
TEST_F(RoomDrawTest, ALayersShaderIsSetAroundItsElements) {
  CLayer* plain = AddLayer(Room(), 10, "plain");
  Room()->CreateInstanceOnLayer(0, 0, plain, a);
  EXPECT_EQ(kwtest::RaisedMessage([&] { Draw_RoomLayers(cull); }, "(no error)"), "(no error)");
  CLayer* shaded = AddLayer(Room(), 0, "shaded");
  shaded->shader = 3;
  Room()->CreateInstanceOnLayer(0, 0, shaded, b);
  EXPECT_NE(kwtest::RaisedMessage([&] { Draw_RoomLayers(cull); }, "(no error)").find("Illegal shader handle"),
            std::string::npos);
}

TEST_F(RoomDrawTest, ADeactivatedInstanceEndsTheLayersWalk) {
  CLayer* layer = AddLayer(Room(), 0, "one");
  Room()->CreateInstanceOnLayer(0, 0, layer, a);
  CInstance* second = Room()->CreateInstanceOnLayer(0, 0, layer, b);
  Room()->CreateInstanceOnLayer(0, 0, layer, c);
  // Flagged in place, so that an active instance still follows it in the list.
  second->m_instFlags |= INSTFLAG_DEACTIVATED;
  Draw_RoomLayers(cull);
  EXPECT_EQ(Drawn().size(), 1u);
  second->m_instFlags &= ~uint32_t(INSTFLAG_DEACTIVATED);
}

TEST_F(RoomDrawTest, EventPassesReachOnlyHandlersAndInvisibleLayersAreSkipped) {
  CLayer* hidden = AddLayer(Room(), 0, "hidden");
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 10, "shown"), a);
  Room()->CreateInstanceOnLayer(0, 0, hidden, a);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 20, "other"), b);
  hidden->visible = false;
  Draw_LayerEvent(cull, 8, 77);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"a"}));
  kwtest::MiniWorld::TraceLog().clear();
  Draw_LayerEvent(cull, 8, 76);  // nobody handles it
  EXPECT_TRUE(Drawn().empty());
}

// Destroys every layer of the room from inside a Draw event.
void DestroyAllLayers(QXObjectBase* self, QXObjectBase* other) {
  kwtest::MiniWorld::Trace(self, other);
  CRoom* room = g_Room.current;
  while (room->m_layers.first) Layer_Delete(room, room->m_layers.first->id);
}

TEST_F(RoomDrawTest, AnEventThatDestroysLayersLeavesTheWalkSound) {
  int d = world.AddObject("d");
  world.Handle(d, 8, 0, DestroyAllLayers);
  world.Link();
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 100, "first"), d);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 0, "second"), a);
  Room()->CreateInstanceOnLayer(0, 0, AddLayer(Room(), 0, "second"), b);
  Draw_RoomLayers(cull);
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"d"}));
}

// The effect struct's hooks: their name's first letter, the layer id they get and the
// event they run as.
std::vector<std::string> s_hooks;
RValue* EffectHook(const char* name, QXObjectBase* self, RValue* result, int argc, RValue** args) {
  (void)self;
  s_hooks.push_back(std::string(name) + " " + std::to_string(argc ? RValue_AsInt32(args[0]) : -1) + " " +
                    std::to_string(g_Error.eventType) + "/" + std::to_string(g_Error.eventSubtype) + "@" +
                    std::to_string(g_Error.eventObjectIndex));
  return result;
}
RValue* Begin(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args) {
  return EffectHook("begin", self, result, argc, args);
}
RValue* End(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args) {
  return EffectHook("end", self, result, argc, args);
}
void Hooked(QXObjectBase* self, QXObjectBase* other) {
  kwtest::MiniWorld::Trace(self, other);
  s_hooks.push_back("draw");
}

TEST_F(RoomDrawTest, AnEnabledLayerEffectFramesTheLayerAsItsOwnEvent) {
  int h = world.AddObject("h");
  world.Handle(h, 8, 0, Hooked);
  world.Handle(h, 8, 64, Hooked);
  world.Link();
  CLayer* layer = AddLayer(Room(), 5, "fx");
  Room()->CreateInstanceOnLayer(0, 0, layer, h);
  QXObjectBase* fx = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  Method_Create(fx->GetMemberForWrite("layer_begin"), Begin, fx);
  Method_Create(fx->GetMemberForWrite("layer_end"), End, fx);
  // The layer holds the FX object; the hooks are its struct's.
  RValue effect;
  RValue_InitObject(&effect, new EffectInstance(fx, nullptr));
  layer->SetEffect(&effect);
  s_hooks.clear();
  g_Error.eventType = 3;
  Draw_RoomLayers(cull);
  const std::string id = std::to_string(layer->id);
  EXPECT_EQ(s_hooks, (std::vector<std::string>{"begin " + id + " 8/0@" + id, "draw", "end " + id + " 8/0@" + id}));
  EXPECT_EQ(g_Error.eventType, 3);  // put back
  s_hooks.clear();
  Draw_LayerEvent(cull, 8, 64);
  EXPECT_EQ(s_hooks, (std::vector<std::string>{"begin " + id + " 8/64@" + id, "draw", "end " + id + " 8/64@" + id}));
  // Switched off: no hooks.
  layer->effectEnabled = false;
  s_hooks.clear();
  Draw_RoomLayers(cull);
  EXPECT_EQ(s_hooks, (std::vector<std::string>{"draw"}));
}

}  // namespace
}  // namespace layertest
