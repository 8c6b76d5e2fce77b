// The skeleton built-ins over the null skeletal runtime: no instance has a skeleton
// state, so each answers its default and changes nothing; the argument errors and log
// lines that do not need a skeleton still come.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Object/Instance.h"
#include "Files/Sprite/SkeletonRuntime.h"
#include "Files/Sprite/SpriteClass.h"
#include "BuiltinWorld.h"

void Graphics_RegisterFunctions();

namespace {
using namespace bitest;

class SkeletonBuiltinTest : public BuiltinTest {
 protected:
  SkeletonBuiltinTest() { Graphics_RegisterFunctions(); }
};

TEST_F(SkeletonBuiltinTest, EveryBuiltInAnswersItsDefaultAndChangesNothingWithoutASkeleton) {
  const int o = world.AddObject("o");
  world.Link();
  const int bitmap = kwtest::AddSprite(0, 0, 9, 9);
  CInstance* me = Make(o, 5, 6, bitmap);
  me->image_index = 1.5f;
  const int list = NewList();
  auto s = [&](const char* t) { return Str(t); };
  struct Case {
    const char* name;
    std::vector<RValue> args;
    std::string want;
  };
  const std::string m1 = "real -1", zero = "real 0", empty = "string ", no = "bool 0", undef = "undefined";
  const std::vector<Case> cases = {
      {"skeleton_animation_set", {s("walk")}, zero},
      {"skeleton_animation_set_ext", {s("walk"), Real(1)}, m1},
      {"skeleton_animation_get", {}, empty},
      {"skeleton_animation_get_ext", {Real(1)}, empty},
      {"skeleton_animation_clear", {Real(0)}, zero},
      {"skeleton_animation_mix", {s("a"), s("b"), Real(0.5)}, m1},
      {"skeleton_animation_get_frame", {Real(0)}, m1},
      {"skeleton_animation_set_frame", {Real(0), Real(3)}, zero},
      {"skeleton_animation_get_position", {Real(0)}, m1},
      {"skeleton_animation_set_position", {Real(0), Real(1.25)}, zero},
      {"skeleton_animation_get_duration", {s("walk")}, zero},
      {"skeleton_animation_get_frames", {s("walk")}, zero},
      {"skeleton_animation_is_finished", {Real(0)}, no},
      {"skeleton_animation_is_looping", {Real(0)}, no},
      {"skeleton_animation_get_event_frames", {s("walk"), s("step")}, "array [real -1]"},
      {"skeleton_slot_data_instance", {Real(list)}, m1},
      {"skeleton_skin_get", {}, empty},
      {"skeleton_skin_set", {s("red")}, m1},
      {"skeleton_skin_create", {s("mix"), Real(0)}, undef},
      {"skeleton_attachment_create", {s("hat"), Real(bitmap), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0)}, m1},
      {"skeleton_attachment_create_colour",
       {s("hat"), Real(bitmap), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0), Real(255), Real(1)}, m1},
      {"skeleton_attachment_replace", {s("hat"), Real(bitmap), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0)}, m1},
      {"skeleton_attachment_destroy", {s("hat")}, undef},
      {"skeleton_attachment_exists", {s("hat")}, undef},
      {"skeleton_attachment_get", {s("head")}, empty},
      {"skeleton_attachment_set", {s("head"), s("hat")}, m1},
      {"skeleton_bone_data_get", {s("root"), Real(0)}, m1},
      {"skeleton_bone_state_set", {s("root"), Real(0)}, m1},
      {"skeleton_slot_colour_get", {s("head")}, m1},
      {"skeleton_slot_alpha_get", {s("head")}, m1},
      {"skeleton_slot_color_set", {s("head"), Real(255), Real(0.5)}, m1},
      {"skeleton_collision_draw_set", {Bool(true)}, m1},
      {"skeleton_get_minmax", {}, "array [real 0, real 0, real 0, real 0]"},
      {"skeleton_get_num_bounds", {}, zero},
      {"skeleton_get_bounds", {Real(3)}, "array [real 0, string ]"},
      {"skeleton_find_slot", {Real(1), Real(2), Real(list)}, undef},
      {"draw_skeleton", {Real(bitmap), s("walk"), s("red"), Real(0), Real(0), Real(0), Real(1), Real(1), Real(0),
                         Real(0xFFFFFF), Real(1)}, m1},
  };
  Log().clear();
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf([&] { EXPECT_EQ(Text(c.name, c.args, me), c.want) << c.name; }), "(no error)") << c.name;
  }
  EXPECT_FLOAT_EQ(me->image_index, 1.5f);
  EXPECT_EQ(me->sprite_index, bitmap);
  EXPECT_TRUE(ListText(list).empty());
  EXPECT_TRUE(Log().empty()) << (Log().empty() ? "" : Log()[0]);
}

TEST_F(SkeletonBuiltinTest, SpritesListsAndInstancesThatAreNotThereAreReported) {
  const int o = world.AddObject("o");
  world.Link();
  const int bitmap = kwtest::AddSprite(0, 0, 9, 9);
  CInstance* me = Make(o, 0, 0, bitmap);
  const int list = NewList();
  EXPECT_EQ(ErrorOf([&] { Call("skeleton_animation_list", {Real(bitmap), Real(list)}); }),
            "skeleton_animation_list: Sprite is not a Skeleton");
  EXPECT_EQ(ErrorOf([&] { Call("skeleton_slot_data", {Real(99), Real(list)}); }),
            "skeleton_slot_map: Sprite is not a Skeleton");
  EXPECT_EQ(ErrorOf([&] { Call("skeleton_find_slot", {Real(0), Real(0), Real(list + 7)}, me); }),
            "Data structure with index does not exist.");
  // A skeletal sprite (whose skeleton the null runtime never built) with a missing list.
  CSprite* bones = new CSprite();
  bones->m_spriteType = SPRITE_KIND_SKELETON;
  const int b = Sprite_Add(bones, "spr_bones");
  EXPECT_EQ(ErrorOf([&] { Call("skeleton_skin_list", {Real(b), Real(-1)}); }),
            "Data structure with index does not exist.");
  EXPECT_EQ(Text("skeleton_bone_list", {Real(b), Real(list)}), "real -1");

  Log().clear();
  Call("draw_skeleton_instance", {Real(-4), Str("walk"), Real(0), Real(0)});
  Call("draw_skeleton_instance", {Real(me->id), Str("walk"), Real(0), Real(0)});
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "skeleton_draw_instance: could not find specified instance -4\n");
  EXPECT_EQ(Log()[1], "skeleton_draw_instance: specified instance " + std::to_string(me->id) +
                          " does not have skeleton data\n");
}

}  // namespace
