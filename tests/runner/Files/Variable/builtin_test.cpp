// The built-in variable table and the instance built-in variables: registration order,
// read-only entries, the setter conversions and what each setter keeps in step.
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Files/Run/Async.h"
#include "Files/Variable/InstanceVariables.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Sprite/Sprite.h"
#include "VarWorld.h"
#include "fixtures/Fakes.h"
#include "fixtures/FakeSprites.h"

namespace {
class BuiltinTest : public VarWorld {
 protected:
  CInstance* inst = nullptr;
  void SetUp() override {
    VarWorld::SetUp();
    inst = Make(enemy, 10, 20);
  }
  double G(const char* name, int index = ARRAY_INDEX_NO_INDEX) { return Get(inst, name, index); }
  void S(const char* name, double v, int index = ARRAY_INDEX_NO_INDEX) { Set(inst, name, v, index); }
  bool Flag(uint32_t f) const { return (inst->m_instFlags & f) != 0; }
};

TEST_F(BuiltinTest, TableHoldsTheInstanceListInOrderWithItsReadOnlyEntries) {
  ASSERT_EQ(g_Variables.instanceBuiltinCount, VARIABLE_INSTANCE_BUILTIN_COUNT);
  // Ids are positions: the compiled game and saved data depend on them.
  const std::pair<const char*, int> ids[] = {{"x", 0},           {"gravity_direction", 12}, {"alarm", 16},
                                             {"depth", 21},      {"bbox_left", 22},         {"mask_index", 40},
                                             {"async_load", 53}, {"phy_rotation", 55},      {"phy_col_normal_y", 82},
                                             {"layer", 86},      {"drawn_by_sequence", 89}};
  for (const auto& [name, id] : ids) EXPECT_EQ(Variable_FindBuiltInIndex(name), id) << name;

  const std::set<std::string> readOnly = {
      "in_collision_tree", "object_index", "id", "managed", "bbox_left", "bbox_right", "bbox_top", "bbox_bottom",
      "image_number", "sprite_width", "sprite_height", "sprite_xoffset", "sprite_yoffset", "path_index",
      "async_load", "event_data", "phy_mass", "phy_inertia", "phy_com_x", "phy_com_y", "phy_speed", "phy_dynamic",
      "phy_kinematic", "phy_sleeping", "phy_position_xprevious", "phy_position_yprevious", "phy_collision_points",
      "phy_collision_x", "phy_collision_y", "phy_col_normal_x", "phy_col_normal_y", "display_aa", "delta_time",
      "webgl_enabled", "in_sequence", "sequence_instance"};
  std::set<std::string> found;
  for (int i = 0; i < g_Variables.instanceBuiltinCount; ++i) {
    const BuiltinVariableEntry& e = g_Variables.builtins[i];
    EXPECT_NE(e.getter, nullptr) << e.name;
    EXPECT_EQ(e.settable, e.setter != nullptr) << e.name;
    if (!e.setter) found.insert(e.name);
  }
  EXPECT_EQ(found, readOnly);

  // Filling again gives the same ids.
  const int count = g_Variables.builtinCount;
  Variable_InitBuiltIns();
  EXPECT_EQ(g_Variables.builtinCount, count);
  EXPECT_EQ(Variable_FindBuiltInIndex("drawn_by_sequence"), 89);
}

TEST_F(BuiltinTest, ReadOnlyVariablesRefuseWrites) {
  for (const char* name : {"bbox_left", "id", "object_index", "image_number", "phy_mass", "webgl_enabled"}) {
    EXPECT_EQ(Raised([&] { S(name, 1); }), std::string("unable to set built in variable ") + name + "\n");
  }
}

TEST_F(BuiltinTest, SetterConversions) {
  struct Round {
    double in;
    int32_t out;
  } rounds[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.4999, 1}, {-0.6, -1}, {NAN, INT32_MIN}};
  for (const Round& r : rounds) EXPECT_EQ(Real_RoundNearestInt32(r.in), r.out) << r.in;

  struct Flags {
    double in;
    bool rounded, floatNonzero, half;
  } flags[] = {{0.5, false, false, false}, {0.51, true, true, true}, {1.5, true, true, true},
               {-1, false, true, false},   {0, false, false, false}, {2.5, true, true, true}};
  for (const Flags& f : flags) {
    RValue v = Real(f.in);
    EXPECT_EQ(BuiltinValue_FlagRounded(&v), f.rounded) << f.in;
    EXPECT_EQ(BuiltinValue_FlagFloatNonzero(&v), f.floatNonzero) << f.in;
    EXPECT_EQ(BuiltinValue_FlagHalf(&v), f.half) << f.in;
  }
  RValue yes;
  RValue_InitBool(&yes, true);
  EXPECT_EQ(BuiltinValue_Real(&yes), 1);
  RValue text;
  RValue_InitString(&text, "12.75");
  EXPECT_EQ(BuiltinValue_Real(&text), 12.75);
  EXPECT_EQ(BuiltinValue_IntTowardZero(&text), 12);
  RValue_Clear(&text);
  RValue big = Real(1e300);
  EXPECT_EQ(BuiltinValue_Float(&big), INFINITY);
}

TEST_F(BuiltinTest, MotionStaysInStep) {
  S("hspeed", 0);
  S("vspeed", 5);
  EXPECT_EQ(G("direction"), 270);
  EXPECT_EQ(G("speed"), 5);
  S("vspeed", -5);
  EXPECT_EQ(G("direction"), 90);
  S("hspeed", 3);
  S("vspeed", -4);
  EXPECT_NEAR(G("direction"), 53.1301, 1e-4);
  EXPECT_EQ(G("speed"), 5);
  for (auto [in, stored] : {std::pair{-90.0, 270.0}, {450.0, 90.0}, {360.0, 0.0}}) {
    S("direction", in);
    EXPECT_EQ(G("direction"), stored) << in;
  }
  S("direction", 90);
  S("speed", 4);
  EXPECT_EQ(G("hspeed"), 0);
  EXPECT_EQ(G("vspeed"), -4);

  // An unchanged speed touches nothing; an unchanged direction still recomputes.
  inst->m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
  S("speed", 4);
  EXPECT_FALSE(Flag(INSTFLAG_BBOX_DIRTY));
  S("direction", 90);
  EXPECT_TRUE(Flag(INSTFLAG_BBOX_DIRTY));

  inst->m_instFlags &= ~INSTFLAG_BBOX_DIRTY;
  S("x", 15.25);
  EXPECT_EQ(inst->x, 15.25f);
  EXPECT_EQ(inst->y, 20);
  EXPECT_TRUE(Flag(INSTFLAG_BBOX_DIRTY));
  S("y", 1.0 / 3);
  EXPECT_EQ(G("y"), (double)(1.0f / 3));  // instance fields hold floats
  S("gravity_direction", 725);
  EXPECT_EQ(G("gravity_direction"), 725);  // not wrapped
}

TEST_F(BuiltinTest, FlagsIdentityAndAlarms) {
  S("visible", 0.5);
  EXPECT_FALSE(Flag(INSTFLAG_VISIBLE));
  S("visible", -1);
  EXPECT_TRUE(Flag(INSTFLAG_VISIBLE));
  S("timeline_running", 0.5);
  EXPECT_FALSE(Flag(INSTFLAG_TIMELINE_RUNNING));
  S("timeline_running", 1.5);
  EXPECT_EQ(G("timeline_running"), 1);
  S("persistent", 1);
  EXPECT_EQ(G("persistent"), 1);
  S("drawn_by_sequence", 0);
  EXPECT_EQ(G("drawn_by_sequence"), 0);

  RValueHolder id;
  ASSERT_TRUE(Variable_GetOnInstance(inst, Builtin("id"), ARRAY_INDEX_NO_INDEX, id.get(), false, false));
  EXPECT_EQ(RValue_Kind(id.v), (uint32_t)VALUE_REF);
  EXPECT_EQ((uint64_t)id->v64, (0x7FF80000ull << 32) | (uint32_t)inst->id);
  EXPECT_EQ(G("object_index"), enemy);
  // Reached on a plain struct through the table, `id` reads -1.
  RValue s;
  RValue_NewStruct(&s);
  RValueHolder structId;
  ASSERT_TRUE(Variable_GetBuiltInByIndex(s.pObj, Builtin("id"), ARRAY_INDEX_NO_INDEX, structId.get()));
  EXPECT_EQ(Show(structId.v), "-1");

  // alarm[n] for 0..11; no index and any other index mean alarm 0.
  S("alarm", 2.9, 3);
  EXPECT_EQ(inst->alarm[3], 2);
  S("alarm", 7);
  EXPECT_EQ(inst->alarm[0], 7);
  S("alarm", 8, 12);
  S("alarm", 9, -1);
  EXPECT_EQ(G("alarm"), 9);
  EXPECT_EQ(inst->alarm[11], -1);
  // The setter stores 0 as it is; the alarm stage turns an alarm at 0 into -1.
  S("alarm", 0, 5);
  EXPECT_EQ(G("alarm", 5), 0);
  EXPECT_EQ(G("alarm", 6), -1);

  EXPECT_EQ(Raised([&] { S("sequence_instance", 1); }), "unable to set built in variable sequence_instance\n");
  RValueHolder seq;
  ASSERT_TRUE(Variable_GetOnInstance(inst, Builtin("sequence_instance"), ARRAY_INDEX_NO_INDEX, seq.get(), false, false));
  EXPECT_EQ(Show(seq.v), "undefined");
}

TEST_F(BuiltinTest, SolidLeavesTheCollisionIndexOnlyWhenNothingKeepsItThere) {
  S("solid", 1);
  EXPECT_TRUE(Flag(INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY));
  EXPECT_TRUE(Instance_OnRefreshList(inst));  // on its way into the index
  S("solid", 0);
  EXPECT_FALSE(Flag(INSTFLAG_SOLID));
  EXPECT_FALSE(Instance_OnRefreshList(inst));
  S("solid", 1);
  inst->m_pObject->m_flags |= OBJECTFLAG_COLLIDABLE;
  S("solid", 0);
  EXPECT_FALSE(Flag(INSTFLAG_SOLID));
  EXPECT_TRUE(Instance_OnRefreshList(inst));  // its object keeps it there
}

TEST_F(BuiltinTest, DepthIsQueuedOnceAndLayerFollowsTheRoomsLayers) {
  InstanceArray_Free(&g_Instances.pendingDepth);
  S("depth", 5);
  S("depth", 6);
  S("depth", 6);
  EXPECT_EQ(g_Instances.pendingDepth.count, 1);
  EXPECT_EQ(G("depth"), 6);

  // A named layer at depth 300 and a dynamic one.
  CRoom* room = g_Room.current;
  CLayer* named = AddLayer(room, 300, "named");
  CLayer* dynamic = Layer_CreateAtDepth(room, 50);
  S("layer", 999.8);  // no such layer: the id is kept, on no layer
  EXPECT_EQ(inst->m_layerId, 999);
  EXPECT_EQ(G("layer"), -1);
  S("layer", named->id);
  EXPECT_EQ(G("layer"), named->id);
  EXPECT_EQ(G("depth"), 300);
  EXPECT_EQ(named->elements.count, 1);
  S("layer", dynamic->id);
  EXPECT_EQ(G("layer"), -1);  // a dynamic layer does not show
  EXPECT_EQ(G("depth"), 50);
  EXPECT_EQ(named->elements.count, 0);
  EXPECT_EQ(dynamic->elements.count, 1);
}

TEST_F(BuiltinTest, SpriteAndImage) {
  kwtest::InstallSprites();
  kwtest::AddSprite(0, 0, 0, 0);
  kwtest::AddSprite(0, 0, 15, 23, 4, 6, SPRITE_COLLISION_BOX, 8);  // 16 x 24, origin (4, 6)
  kwtest::AddSprite(0, 0, 0, 0, 0, 0, SPRITE_COLLISION_BOX, 2);
  EXPECT_EQ(G("sprite_width"), 0);  // no sprite yet
  S("sprite_index", 1);
  EXPECT_EQ(G("image_number"), 8);
  S("image_index", 5);
  S("sprite_index", 1);  // the same sprite keeps the frame
  EXPECT_EQ(G("image_index"), 5);
  S("image_xscale", 2);
  S("image_yscale", -0.5);
  EXPECT_EQ(G("sprite_width"), 32);
  EXPECT_EQ(G("sprite_height"), -12);
  EXPECT_EQ(G("sprite_xoffset"), 8);
  EXPECT_EQ(G("sprite_yoffset"), -3);
  S("sprite_index", 2);  // fewer frames than image_index: back to frame 0
  EXPECT_EQ(G("image_index"), 0);

  S("image_single", 3);
  EXPECT_EQ(G("image_index"), 3);
  EXPECT_EQ(G("image_speed"), 0);
  EXPECT_EQ(G("image_single"), 3);
  S("image_single", -1);
  EXPECT_EQ(G("image_speed"), 1);
  EXPECT_EQ(G("image_index"), 3);
  EXPECT_EQ(G("image_single"), -1);

  S("mask_index", 2.5);
  EXPECT_EQ(G("mask_index"), 2);
  S("mask_index", 3.5);
  EXPECT_EQ(G("mask_index"), 4);

  S("image_xscale", 1);
  S("image_yscale", 1);
  EXPECT_TRUE(Flag(INSTFLAG_SIMPLE_DRAW));
  S("image_blend", 0xFF);
  EXPECT_FALSE(Flag(INSTFLAG_SIMPLE_DRAW));
  S("image_blend", 0xFFFFFF);
  EXPECT_TRUE(Flag(INSTFLAG_SIMPLE_DRAW));
  S("image_alpha", 0.5);
  EXPECT_FALSE(Flag(INSTFLAG_SIMPLE_DRAW));
}

TEST_F(BuiltinTest, PathAndTimeLineVariables) {
  const std::pair<const char*, double> absent[] = {{"path_index", -1},        {"path_position", 0},
                                                   {"path_scale", 1},         {"path_endaction", 0},
                                                   {"timeline_index", -1},    {"timeline_position", -1},
                                                   {"timeline_speed", -1}};
  for (const auto& [name, value] : absent) EXPECT_EQ(G(name), value) << name;
  S("path_speed", 2);  // makes the record
  ASSERT_NE(inst->m_pPathState, nullptr);
  EXPECT_EQ(G("path_scale"), 0);
  EXPECT_EQ(G("timeline_speed"), 1);
  EXPECT_EQ(G("path_speed"), 2);
  S("path_position", 1.5);
  EXPECT_EQ(G("path_position"), 1);
  S("path_positionprevious", -0.5);
  EXPECT_EQ(G("path_positionprevious"), 0);
  S("path_endaction", 2.5);
  EXPECT_EQ(G("path_endaction"), 2);
  S("timeline_index", 41.6);
  EXPECT_EQ(G("timeline_index"), 42);
}

TEST_F(BuiltinTest, PhysicsVariablesWithoutABody) {
  RValueHolder out;
  ASSERT_TRUE(Variable_GetOnInstance(inst, Builtin("phy_mass"), ARRAY_INDEX_NO_INDEX, out.get(), false, false));
  EXPECT_EQ(Show(out.v), "undefined");
  EXPECT_EQ(Raised([&] { S("phy_bullet", 1); }),
            "Can not set the physics property for object \"enemy\", as physics have not been enabled for this object.");
  EXPECT_EQ(Raised([&] { S("phy_position_x", 1); }),
            "Can not set any physics properties as physics has not been in this room.");
  EXPECT_EQ(Raised([&] { G("phy_collision_x"); }), "Invalid index passed to phy_collision_x -2147483648");
  EXPECT_EQ(Raised([&] { G("phy_col_normal_y", -1); }), "Invalid index passed to phy_col_normal_y -1");
  ASSERT_TRUE(Variable_GetOnInstance(inst, Builtin("phy_collision_y"), 0, out.get(), false, false));
  EXPECT_EQ(Show(out.v), "undefined");
  // Without a room a world setter does nothing.
  g_Room.current = nullptr;
  EXPECT_EQ(Raised([&] { S("phy_speed_x", 1); }), "");
  g_Room.current = &world.Room();
}

TEST_F(BuiltinTest, RunnerValuesInTheInstanceList) {
  g_Async.loadMap = 4;
  EXPECT_EQ(G("async_load"), 4);
  g_Async.loadMap = -1;
  EXPECT_EQ(G("async_load"), -1);
  EXPECT_EQ(G("event_data"), -1);
  EXPECT_EQ(G("webgl_enabled"), 1);
  // On a struct these names are ordinary members.
  RValue s;
  RValue_NewStruct(&s);
  EXPECT_EQ(Get(s.pObj, Builtin("async_load")), -99999);
  Set(s.pObj, "x", 3);
  EXPECT_EQ(Get(s.pObj, Builtin("x")), 3);
}
}  // namespace
