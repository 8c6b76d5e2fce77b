// The older interface's global set-up, the object depth table and the one-call shims.
#include "LegacyWorld.h"

namespace kwtest {
namespace {

using kts::Value;
namespace g = kts::global;

class Legacy : public LegacyWorld {};

KWTEST_LEGACY_RECORDER(RecStopSound, "audio_stop_sound", 1)

TEST_F(Legacy, TheSetUpRanBeforeTheFirstRoom) {
  // Drawing: layers at depth 0, black ink.
  EXPECT_TRUE((bool)Builtin("layer_is_draw_depth_forced"));
  EXPECT_EQ(Builtin("layer_get_forced_depth").AsReal(), 0);
  EXPECT_EQ(Builtin("draw_get_colour").AsReal(), 0);
  // The depth list has one row, and obj_nothing (index 2 here) has its depth at its
  // index with the gap below filled with 0.
  EXPECT_EQ(Show(g::compat_objectNames), Show(Builtin("array_create", {1, "obj_nothing"})));
  EXPECT_EQ(Show(g::compat_objectDepths), Show(Builtin("array_create", {1, 0})));
  EXPECT_EQ(Show(g::compat_objectID2Depth), Show(Builtin("array_create", {3, 0})));
}

TEST_F(Legacy, ObjectDepthLooksUpTheTableAndDefaultsToZero) {
  g::compat_objectID2Depth = Builtin("array_create", {3, 0});
  g::compat_objectID2Depth[0] = 5;
  g::compat_objectID2Depth[1] = 7;
  g::compat_objectID2Depth[2] = -9;
  const struct {
    Value object;
    double depth;
  } cases[] = {
      {0, 5}, {1, 7}, {2, -9},
      {1.5, 7}, {2.999, -9},              // the index is truncated
      {-0.000001, 5},                     // within the epsilon of 0 counts as 0
      {-1, 0}, {3, 0}, {2.999995, 0},     // outside the table (2.999995 is 3 within the epsilon)
      {Value(), 0},                       // no number: the comparisons are false
  };
  for (const auto& c : cases) {
    const Value depth = kts::object_get_depth(c.object);
    EXPECT_EQ(depth.Kind(), VALUE_REAL) << Show(c.object);
    EXPECT_EQ(depth.AsReal(), c.depth) << Show(c.object);
  }
}

TEST_F(Legacy, InstanceCreateUsesTheObjectsTableDepth) {
  // The shipped table: every object at 0.
  const int other = ObjectIndex("obj_other");
  Value made = kts::instance_create(12.5, -4, other);
  CInstance* inst = CInstance_FindById(made.AsInt());
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->object_index, other);
  EXPECT_EQ(inst->x, 12.5f);
  EXPECT_EQ(inst->y, -4.0f);
  EXPECT_EQ(inst->depth, 0);

  // A table with a depth for the object places it there.
  g::compat_objectID2Depth[other] = -300;
  inst = CInstance_FindById(kts::instance_create(0, 0, other).AsInt());
  ASSERT_NE(inst, nullptr);
  EXPECT_EQ(inst->depth, -300);
}

TEST_F(Legacy, InstanceCreateOfNoObjectFailsAsTheBuiltInDoes) {
  const std::string direct = Raised([] { kts::instance_create_depth(0, 0, 0, 9999); });
  EXPECT_NE(direct, "");
  EXPECT_EQ(Raised([] { kts::instance_create(0, 0, 9999); }), direct);
}

TEST_F(Legacy, OneCallShimsPassTheirArgumentOnAndAnswerUndefined) {
  Function_Replace("audio_stop_sound", RecStopSound);
  EXPECT_TRUE(kts::sound_stop(14).IsUndefined());
  EXPECT_EQ(BuiltinCalls(), std::vector<std::string>{"audio_stop_sound 14"});

  EXPECT_TRUE(kts::texture_set_repeat(true).IsUndefined());
  EXPECT_TRUE((bool)Builtin("gpu_get_texrepeat"));
  EXPECT_TRUE(kts::texture_set_repeat(false).IsUndefined());
  EXPECT_FALSE((bool)Builtin("gpu_get_texrepeat"));
}

// Without an obj_nothing the table stays empty and every depth is 0.
class LegacyWithoutTheListedObject : public LegacyWorld {
  std::vector<ObjectSpec> Objects() const override { return {{"obj_shim"}}; }
};

TEST_F(LegacyWithoutTheListedObject, TheTableIsEmpty) {
  EXPECT_EQ(Builtin("array_length", {g::compat_objectID2Depth}).AsReal(), 0);
  EXPECT_EQ(kts::object_get_depth(0).AsReal(), 0);
}

}  // namespace
}  // namespace kwtest
