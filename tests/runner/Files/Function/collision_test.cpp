// Collision, position and geometry built-ins reached through the function table: the
// shape queries and their list forms, the place and position predicates, destroying
// and changing at a point, distances and the geometry tests.
#include <cmath>
#include <string>
#include <vector>

#include "BuiltinWorld.h"
#include "Files/Object/Event.h"

namespace {
using namespace bitest;

class CollisionBuiltins : public BuiltinTest {
 protected:
  int wall = world.AddObject("wall");
  int thing = world.AddObject("thing");
  int child = world.AddObject("child", thing);
  int box = kwtest::AddSprite(0, 0, 9, 9);  // 10 x 10 from the position
  void SetUp() override {
    world.Object(wall)->m_flags |= OBJECTFLAG_SOLID;
    for (int o : {wall, thing, child}) {
      world.Handle(o, EVENT_CREATE, 0);
      world.Handle(o, EVENT_DESTROY, 0);
      world.Handle(o, EVENT_CLEANUP, 0);
    }
    world.Link();
  }
};

TEST_F(CollisionBuiltins, ShapeQueriesAnswerTheFirstInstanceOrNone) {
  CInstance* me = Make(thing, 0, 0, box);
  CInstance* w = Make(wall, 100, 0, box);
  CInstance* c = Make(child, 200, 0, box);
  struct Case {
    const char* name;
    std::vector<RValue> args;
    std::string expected;
  } cases[] = {
      {"collision_point", {Real(105), Real(5), Real(wall), Bool(false), Bool(false)}, RefText(w->id)},
      {"collision_point", {Real(5), Real(5), Real(thing), Bool(false), Bool(true)}, RealText(-4)},
      {"collision_point", {Real(5), Real(5), Real(thing), Bool(false), Bool(false)}, RefText(me->id)},
      {"collision_rectangle",
       {Real(150), Real(-5), Real(205), Real(5), Real(thing), Bool(false), Bool(false)},
       RefText(c->id)},
      {"collision_rectangle",
       {Real(150), Real(-5), Real(195), Real(5), Real(thing), Bool(false), Bool(false)},
       RealText(-4)},
      {"collision_circle", {Real(95), Real(5), Real(6), Real(TARGET_ALL), Bool(false), Bool(false)}, RefText(w->id)},
      {"collision_circle", {Real(95), Real(5), Real(4), Real(TARGET_ALL), Bool(false), Bool(false)}, RealText(-4)},
      {"collision_ellipse",
       {Real(98), Real(0), Real(120), Real(10), Real(wall), Bool(false), Bool(false)},
       RefText(w->id)},
      {"collision_line",
       {Real(50), Real(5), Real(300), Real(5), Real(thing), Bool(false), Bool(false)},
       RefText(c->id)},
      {"collision_line",
       {Real(50), Real(50), Real(300), Real(50), Real(TARGET_ALL), Bool(false), Bool(false)},
       RealText(-4)},
      {"instance_position", {Real(205), Real(5), Real(thing)}, RefText(c->id)},
      {"instance_position", {Real(155), Real(5), Real(TARGET_ALL)}, RealText(-4)},
      {"instance_place", {Real(195), Real(0), Real(thing)}, RefText(c->id)},
      {"instance_place", {Real(0), Real(0), Real(thing)}, RealText(-4)},  // never the caller
      {"instance_place", {Real(95), Real(0), Real(12345)}, RealText(-4)},
  };
  for (const Case& k : cases) {
    Call(k.name, k.args, me, nullptr);
    EXPECT_EQ(Describe(m_result), k.expected) << k.name << " at " << Describe(k.args[0]) << "," << Describe(k.args[1]);
  }
}

TEST_F(CollisionBuiltins, ListFormsCountAndAppendReferences) {
  CInstance* far = Make(thing, 40, 0, box);
  CInstance* nearer = Make(child, 20, 0, box);
  CInstance* nearest = Make(thing, 5, 0, box);
  Make(thing, 500, 500, box);
  const int list = NewList({Real(77)});
  // Ordered: nearest to the centre first; the list keeps what it held.
  EXPECT_EQ(Text("collision_circle_list",
                 {Real(0), Real(0), Real(60), Real(thing), Bool(false), Bool(false), Real(list), Bool(true)}),
            RealText(3));
  EXPECT_EQ(ListText(list),
            (std::vector<std::string>{RealText(77), RefText(nearest->id), RefText(nearer->id), RefText(far->id)}));
  // Unordered: the walk order of the object's instances.
  const int walk = NewList();
  Call("collision_circle_list",
       {Real(0), Real(0), Real(60), Real(thing), Bool(false), Bool(false), Real(walk), Bool(false)});
  EXPECT_EQ(ListText(walk), (std::vector<std::string>{RefText(far->id), RefText(nearer->id), RefText(nearest->id)}));

  struct Case {
    const char* name;
    std::vector<RValue> args;
    double count;
  } cases[] = {
      {"collision_point_list", {Real(6), Real(5), Real(TARGET_ALL), Bool(false), Bool(false)}, 1},
      {"collision_rectangle_list", {Real(0), Real(0), Real(45), Real(5), Real(thing), Bool(false), Bool(false)}, 3},
      {"collision_ellipse_list",
       {Real(-100), Real(-100), Real(100), Real(100), Real(child), Bool(false), Bool(false)},
       1},
      {"collision_line_list", {Real(-10), Real(5), Real(600), Real(5), Real(TARGET_ALL), Bool(false), Bool(false)}, 3},
      {"instance_position_list", {Real(22), Real(5), Real(thing)}, 1},
      {"instance_place_list", {Real(12), Real(0), Real(thing)}, 2},  // nearer (child) and nearest, self excluded
  };
  for (const Case& k : cases) {
    const int target = NewList();
    std::vector<RValue> args = k.args;
    args.push_back(Real(target));
    args.push_back(Bool(true));
    Call(k.name, args, far);
    EXPECT_EQ(Describe(m_result), RealText(k.count)) << k.name;
    EXPECT_EQ(ListText(target).size(), (size_t)k.count) << k.name;
  }

  // A list that does not exist: the data-structure error, nothing tested.
  EXPECT_EQ(ErrorOf([&] {
              Call("instance_position_list", {Real(22), Real(5), Real(thing), Real(99), Bool(false)});
            }),
            "Data structure with index does not exist.");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("collision_point_list",
                 {Real(6), Real(5), Real(TARGET_ALL), Bool(false), Bool(false), Real(99), Bool(false)}),
            "undefined");
  g_Error.suppressErrors = false;
}

TEST_F(CollisionBuiltins, PlaceAndPositionPredicates) {
  CInstance* me = Make(thing, 300, 300, box);
  CInstance* w = Make(wall, 0, 0, box);
  CInstance* c = Make(child, 50, 0, box);
  struct Case {
    const char* name;
    std::vector<RValue> args;
    QXObjectBase* other;
    std::string expected;
  } cases[] = {
      {"place_free", {Real(5), Real(5)}, nullptr, RealText(0)},
      {"place_free", {Real(55), Real(5)}, nullptr, RealText(1)},
      {"place_empty", {Real(55), Real(5)}, nullptr, RealText(0)},
      {"place_empty", {Real(55), Real(5), Real(wall)}, nullptr, RealText(1)},
      {"place_empty", {Real(5), Real(5), Real(wall)}, nullptr, RealText(0)},
      {"place_meeting", {Real(55), Real(5), Real(thing)}, nullptr, RealText(1)},
      {"place_meeting", {Real(55), Real(5), Real(TARGET_NOONE)}, nullptr, RealText(0)},
      {"place_meeting", {Real(5), Real(5), Real(TARGET_OTHER)}, w, RealText(1)},
      {"place_meeting", {Real(55), Real(5), Real(TARGET_OTHER)}, w, RealText(0)},
      {"position_meeting", {Real(3), Real(3), Real(TARGET_ALL)}, nullptr, "bool 1"},
      {"position_meeting", {Real(53), Real(3), Real(thing)}, nullptr, "bool 1"},
      {"position_meeting", {Real(53), Real(3), Real(wall)}, nullptr, "bool 0"},
      {"position_meeting", {Real(53), Real(3), Ref(c->id)}, nullptr, "bool 1"},
      {"position_meeting", {Real(3), Real(3), Real(TARGET_OTHER)}, w, "bool 1"},
      {"position_meeting", {Real(30), Real(3), Real(TARGET_ALL)}, nullptr, "bool 0"},
      {"position_meeting", {Real(3), Real(3), Real(77)}, nullptr, "bool 0"},
      {"position_empty", {Real(3), Real(3)}, nullptr, RealText(0)},
      {"position_empty", {Real(30), Real(3)}, nullptr, RealText(1)},
  };
  for (const Case& k : cases) {
    Call(k.name, k.args, me, k.other);
    EXPECT_EQ(Describe(m_result), k.expected) << k.name << " at " << Describe(k.args[0]) << " argc " << k.args.size();
    EXPECT_EQ(me->x, 300);
  }
  QXObjectBase notAnInstance(4, VALUE_UNSET);
  EXPECT_EQ(ErrorOf([&] {
              Call("place_meeting", {Real(0), Real(0), Real(TARGET_ALL)}, &notAnInstance);
            }),
            "current self is not an instance");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("place_meeting", {Real(0), Real(0), Real(TARGET_ALL)}, &notAnInstance), RealText(0));
  g_Error.suppressErrors = false;
}

TEST_F(CollisionBuiltins, PlaceSnappedAllowsAThousandth) {
  CInstance* me = Make(thing, 0, 0);
  struct Case {
    float x, y;
    double hsnap, vsnap;
    double expected;
  } cases[] = {
      {32.0005f, 7, 16, 0, 1}, {32.002f, 7, 16, 0, 0}, {31.9995f, 3, 16, 0, 1}, {40, 33, 0, 16, 0},
      {40, 32, -5, 16, 1},     {24, 48, 16, 16, 0},    {24, 48, 8, 16, 1},
  };
  for (const Case& c : cases) {
    me->SetPosition(c.x, c.y);
    EXPECT_EQ(Text("place_snapped", {Real(c.hsnap), Real(c.vsnap)}, me), RealText(c.expected))
        << c.x << "," << c.y << " snaps " << c.hsnap << "," << c.vsnap;
  }
}

TEST_F(CollisionBuiltins, DestroyAndChangeAtAPoint) {
  CInstance* a = Make(thing, 0, 0, box);
  CInstance* b = Make(child, 5, 5, box);
  CInstance* far = Make(thing, 100, 0, box);
  kwtest::MiniWorld::TraceLog().clear();
  Call("position_destroy", {Real(7), Real(7)});
  EXPECT_TRUE(a->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_TRUE(b->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_FALSE(far->m_instFlags & INSTFLAG_DESTROYED);
  EXPECT_EQ(kwtest::MiniWorld::TraceLog(),
            (std::vector<std::string>{"thing:1.0@thing", "thing:12.0@thing", "child:1.0@child", "child:12.0@child"}));
  EXPECT_EQ(ErrorOf([&] {
              Call("position_change", {Real(105), Real(5), Real(42), Bool(true)});
            }),
            "Asking to change into non-existing object: 42");
  EXPECT_EQ(far->object_index, thing);
  kwtest::MiniWorld::TraceLog().clear();
  Call("position_change", {Real(105), Real(5), Real(wall), Bool(true)});
  EXPECT_EQ(far->object_index, wall);
  EXPECT_EQ(kwtest::MiniWorld::TraceLog(),
            (std::vector<std::string>{"thing:1.0@thing", "thing:12.0@thing", "wall:0.0@wall"}));
}

TEST_F(CollisionBuiltins, DistancesUseTheBoundingBoxes) {
  CInstance* me = Make(thing, 0, 0, box);  // box (0, 0) - (10, 10) in float mode
  Make(child, 40, 0, box);
  Make(child, 13, 14, box);  // 3 right of and 4 below that box's far corner
  EXPECT_EQ(Text("distance_to_point", {Real(5), Real(5)}, me), RealText(0));
  EXPECT_EQ(Text("distance_to_point", {Real(13), Real(14)}, me), RealText(5));
  EXPECT_EQ(Text("distance_to_point", {Real(-6), Real(2)}, me), RealText(6));
  // The nearest box of the target; self is not counted.
  EXPECT_NEAR(Call("distance_to_object", {Real(thing)}, me).val, 5, 1e-4);
  EXPECT_EQ(Text("distance_to_object", {Ref(me->id)}, me), RealText(1000000)) << "only self: none";
  EXPECT_EQ(Text("distance_to_object", {Real(wall)}, me), RealText(1000000));
}

TEST_F(CollisionBuiltins, GeometryTests) {
  struct Case {
    const char* name;
    std::vector<double> args;
    double expected;
  } cases[] = {
      {"point_in_rectangle", {5, 5, 0, 0, 10, 10}, 1},
      {"point_in_rectangle", {10, 10, 0, 0, 10, 10}, 1},
      {"point_in_rectangle", {5, 5, 10, 10, 0, 0}, 0},  // corners are not sorted
      {"point_in_circle", {3, 4, 0, 0, 5}, 1},
      {"point_in_circle", {3, 4.01, 0, 0, 5}, 0},
      {"point_in_triangle", {0, 0, 0, 0, 2, 0, 0, 2}, 1},
      {"point_in_triangle", {1, 0, 0, 0, 2, 0, 0, 2}, 1},
      {"point_in_triangle", {1, 1, 0, 0, 2, 0, 0, 2}, 0},  // on the far edge
      {"point_in_triangle", {0.5, 0.5, 0, 0, 2, 0, 0, 2}, 1},
      {"point_in_triangle", {1, 1, 0, 0, 1, 1, 2, 2}, 0},  // no area
      {"rectangle_in_rectangle", {2, 2, 4, 4, 0, 0, 10, 10}, 1},
      {"rectangle_in_rectangle", {4, 4, 2, 2, 10, 10, 0, 0}, 1},
      {"rectangle_in_rectangle", {10, 0, 20, 10, 0, 0, 10, 10}, 2},  // a shared edge
      {"rectangle_in_rectangle", {-5, 4, 15, 6, 0, 0, 10, 10}, 2},   // crossing, no corner inside
      {"rectangle_in_rectangle", {-5, -5, 15, 15, 0, 0, 10, 10}, 2},
      {"rectangle_in_rectangle", {11, 0, 20, 10, 0, 0, 10, 10}, 0},
      {"rectangle_in_circle", {-1, -1, 1, 1, 0, 0, 2}, 1},
      {"rectangle_in_circle", {0, 0, 10, 10, 0, 0, 2}, 2},
      {"rectangle_in_circle", {3, 0, 10, 10, 0, 0, 3}, 2},
      {"rectangle_in_circle", {3, 3, 10, 10, 0, 0, 4}, 0},
      {"rectangle_in_triangle", {0.1, 0.1, 0.2, 0.2, 0, 0, 10, 0, 0, 10}, 1},
      {"rectangle_in_triangle", {-1, -1, 1, 1, 0, 0, 10, 0, 0, 10}, 2},
      {"rectangle_in_triangle", {2, -1, 3, 12, 0, 0, 10, 0, 0, 10}, 2},  // crossing, no corner inside
      {"rectangle_in_triangle", {5, 5, 8, 8, 0, 0, 10, 0, 0, 10}, 0},    // touches only at (5, 5)
      {"rectangle_in_triangle", {20, 20, 30, 30, 0, 0, 10, 0, 0, 10}, 0},
  };
  for (const Case& c : cases) {
    std::vector<RValue> args;
    for (double d : c.args) args.push_back(Real(d));
    EXPECT_EQ(Text(c.name, args), RealText(c.expected)) << c.name << " " << ::testing::PrintToString(c.args);
  }
}
}  // namespace
