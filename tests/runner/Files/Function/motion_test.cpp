// Motion built-ins reached through the function table: setting and adding motion,
// snapping, wrapping, random places, moving to and out of contact, bouncing,
// move_and_collide and starting paths.
#include <cmath>
#include <string>
#include <vector>

#include "BuiltinWorld.h"
#include "Files/Code/Array.h"
#include "Platform/Random.h"

namespace {
using namespace bitest;

class MotionBuiltins : public MoverTest {
 protected:
  void SetUp() override {
    world.Room().m_width = 200;
    world.Room().m_height = 100;
    MoverTest::SetUp();
  }
  void Place(float x, float y) {
    me->SetPosition(x, y);
    me->xprevious = x;
    me->yprevious = y;
  }
};

TEST_F(MotionBuiltins, SelfMustBeAnInstance) {
  QXObjectBase notAnInstance(4, VALUE_UNSET);
  for (const char* name : {"move_snap", "move_contact_solid", "move_outside_all", "move_bounce_solid", "motion_set",
                           "move_random", "mp_linear_step"}) {
    EXPECT_EQ(ErrorOf([&] {
                Call(name, {Real(1), Real(1), Real(1), Real(1)}, &notAnInstance);
              }),
              "current self is not an instance")
        << name;
  }
  EXPECT_EQ(ErrorOf([&] {
              Call("move_and_collide", {Real(1), Real(1), Real(wall)}, &notAnInstance);
            }),
            "Error:: move_and_collide::current self is not an instance");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("move_and_collide", {Real(1), Real(1), Real(wall)}, &notAnInstance), "undefined");
  g_Error.suppressErrors = false;
}

TEST_F(MotionBuiltins, SnapRoundsHalvesToEven) {
  struct Case {
    float x, y, hsnap, vsnap, ex, ey;
  } cases[] = {
      {23, 40, 16, 16, 16, 32}, {24, 40, 16, 16, 32, 32}, {8, 7, 16, 16, 0, 0},
      {23, 41, 0, 16, 23, 48},  {23, 41, 16, -1, 16, 41},
  };
  for (const Case& c : cases) {
    Place(c.x, c.y);
    Call("move_snap", {Real(c.hsnap), Real(c.vsnap)}, me);
    EXPECT_EQ(me->x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(me->y, c.ey) << c.x << "," << c.y;
  }
}

TEST_F(MotionBuiltins, SettingAddingAndAimingMotion) {
  Call("motion_set", {Real(90), Real(4)}, me);
  EXPECT_FLOAT_EQ(me->vspeed, -4);
  EXPECT_EQ(me->hspeed, 0);
  Call("motion_add", {Real(0), Real(3)}, me);
  EXPECT_FLOAT_EQ(me->hspeed, 3);
  EXPECT_FLOAT_EQ(me->speed, 5);
  Place(10, 10);
  Call("move_towards_point", {Real(13), Real(14), Real(10)}, me);
  EXPECT_FLOAT_EQ(me->hspeed, 6);
  EXPECT_FLOAT_EQ(me->vspeed, 8);
}

TEST_F(MotionBuiltins, WrapAcrossTheRoomWithAMargin) {
  struct Case {
    float x, y;
    bool horizontal, vertical;
    float ex, ey;
  } cases[] = {
      {-6, 50, true, true, 204, 50},  // 200 - 6 + 10
      {206, 50, true, true, -4, 50},    {-6, -6, false, true, -6, 104},
      {-6, 106, true, false, 204, 106}, {100, 50, true, true, 100, 50},
  };
  for (const Case& c : cases) {
    Place(c.x, c.y);
    Call("move_wrap", {Bool(c.horizontal), Bool(c.vertical), Real(5)}, me);
    EXPECT_EQ(me->x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(me->y, c.ey) << c.x << "," << c.y;
  }
  CRoom* room = g_Room.current;
  g_Room.current = nullptr;
  Place(-50, 0);
  Call("move_wrap", {Bool(true), Bool(true), Real(0)}, me);
  EXPECT_EQ(me->x, -50);
  g_Room.current = room;
}

TEST_F(MotionBuiltins, RandomPlacesAreFreeSnappedAndKeepTheBoxInTheRoom) {
  Make(wall, 0, 0, tall);
  for (int i = 0; i < 20; ++i) {
    Call("move_random", {Real(16), Real(8)}, me);
    EXPECT_EQ(std::fmod(me->x, 16.0f), 0);
    EXPECT_EQ(std::fmod(me->y, 8.0f), 0);
    EXPECT_GE(me->x, 16);  // the wall fills the first column
    EXPECT_LT(me->x, 190);
    EXPECT_LT(me->y, 90);
    EXPECT_TRUE(CInstance::PlaceFree(me, me->x, me->y));
  }
  // The place is the seed's draws by the fixed rule: with seed 0 x = 3473694700 mod 190
  // = 130, snapped down to 128; y = 3873705934 mod 90 = 4, not snapped.
  Random_SetSeed(0);
  Call("move_random", {Real(16), Real(0)}, me);
  EXPECT_EQ(me->x, 128);
  EXPECT_EQ(me->y, 4);
  // Nowhere free: the instance stays.
  const int huge = kwtest::AddSprite(0, 0, 399, 399);
  Make(wall, -100, -100, huge);
  Place(33, 44);
  Call("move_random", {Real(0), Real(0)}, me);
  EXPECT_EQ(me->x, 33);
  EXPECT_EQ(me->y, 44);
}

TEST_F(MotionBuiltins, ContactAndOutside) {
  Make(wall, 30, -100, tall);
  CInstance* soft = Make(thing, 60, -100, tall);  // not solid
  struct Case {
    const char* name;
    float startX, direction, maxDistance, endX;
  } cases[] = {
      {"move_contact_solid", 0, 0, 0, 20},    {"move_contact_solid", 0, 0, 5, 5},
      {"move_contact_solid", 0, 0, 4.6f, 5},  {"move_contact_solid", 25, 0, 0, 25},  // stuck: nothing
      {"move_contact_solid", 40, 0, 0, 1040},                                        // no solid ahead: 1000 steps
      {"move_contact_all", 40, 0, 0, 50},     {"move_outside_solid", 25, 180, 0, 20},
      {"move_outside_solid", 25, 180, 2, 23}, {"move_outside_solid", 5, 180, 0, 5},  // free: nothing
      {"move_outside_solid", 55, 180, 0, 55}, {"move_outside_all", 55, 0, 0, 70},
  };
  for (const Case& c : cases) {
    Place(c.startX, 0);
    Call(c.name, {Real(c.direction), Real(c.maxDistance)}, me);
    EXPECT_NEAR(me->x, c.endX, 1e-3) << c.name << " from " << c.startX << " max " << c.maxDistance;
    EXPECT_NEAR(me->y, 0, 1e-3) << c.name;
  }
  EXPECT_EQ(soft->x, 60);
}

TEST_F(MotionBuiltins, BounceReversesTheBlockedPartOfTheVelocity) {
  Make(wall, 30, -100, tall);  // a wall to the right
  const int floorSprite = kwtest::AddSprite(0, 0, 399, 9);
  Make(wall, -200, 60, floorSprite);  // a floor below
  Make(wall, 330, 60, box);           // a block off on its own
  struct Case {
    float x, y, hspeed, vspeed, eh, ev;
  } cases[] = {
      {18, 0, 3, 0, -3, 0},     // the wall: hspeed only
      {0, 48, 0, 3, 0, -3},     // the floor: vspeed only
      {18, 48, 3, 3, -3, -3},   // both
      {0, 0, 3, 3, 3, 3},       // free
      {319, 49, 2, 2, -2, -2},  // only the diagonal meets the block: both
  };
  for (const Case& c : cases) {
    Place(c.x, c.y);
    me->SetHspeed(c.hspeed);
    me->SetVspeed(c.vspeed);
    Call("move_bounce_solid", {Bool(false)}, me);
    EXPECT_FLOAT_EQ(me->hspeed, c.eh) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(me->vspeed, c.ev) << c.x << "," << c.y;
  }
  // Stuck inside: back to the previous position first.
  Place(10, 0);
  me->SetPosition(25, 0);
  me->SetHspeed(3);
  me->SetVspeed(0);
  Call("move_bounce_all", {Bool(false)}, me);
  EXPECT_EQ(me->x, 10);
  EXPECT_FLOAT_EQ(me->hspeed, 3) << "from the previous position the way is free";
}

TEST_F(MotionBuiltins, AdvancedBounceTurnsAroundTheWayOut) {
  Make(wall, 30, -100, tall);
  Place(18, 0);
  me->SetDirection(0);
  me->SetSpeed(3);
  Call("move_bounce_solid", {Bool(true)}, me);
  EXPECT_NEAR(me->direction, 180, 1e-3);
  // Nothing in the way: nothing changes.
  Place(100, 50);
  me->SetDirection(30);
  me->SetSpeed(3);
  Call("move_bounce_solid", {Bool(true)}, me);
  EXPECT_NEAR(me->direction, 30, 1e-3);
}

TEST_F(MotionBuiltins, MoveAndCollide) {
  Make(thing, 0, 0, box);  // under the caller, but not of the tested object
  CInstance* w = Make(wall, 28, -100, tall);
  auto metIds = [&](const RValue& r) {
    std::vector<int> ids;
    if ((r.kind & KIND_MASK) != VALUE_ARRAY) return std::vector<int>{-999};
    for (int i = 0; i < r.pArray->m_length; ++i) ids.push_back(r.pArray->m_pElements[i].v32);
    return ids;
  };
  // No motion: an empty array, no move.
  EXPECT_EQ(Text("move_and_collide", {Real(0), Real(0), Real(wall)}, me), "array []");
  EXPECT_EQ(me->x, 0);
  // Blocked ahead: one 45-degree try slides along the wall; the wall is reported once.
  EXPECT_EQ(metIds(Call("move_and_collide", {Real(40), Real(0), Real(wall)}, me)), std::vector<int>{w->id});
  EXPECT_NEAR(me->x, 17.0710677, 1e-3);
  EXPECT_NEAR(me->y, -7.0710677, 1e-3);
  // Started inside: nothing.
  Place(25, 0);
  EXPECT_EQ(Text("move_and_collide", {Real(10), Real(0), Real(wall)}, me), "array []");
  EXPECT_EQ(me->x, 25);
  // A maximum x move of 0 keeps x whatever dx is.
  Place(0, 0);
  Call("move_and_collide", {Real(40), Real(10), Real(wall), Real(4), Undefined(), Undefined(), Real(0), Undefined()},
       me);
  EXPECT_EQ(me->x, 0);
  EXPECT_NEAR(me->y, 10, 1e-4);
  // One iteration: one set of sideways tries, which here cannot clear the wall.
  Place(0, 0);
  EXPECT_EQ(metIds(Call("move_and_collide", {Real(30), Real(0), Real(wall), Real(1)}, me)), std::vector<int>{w->id});
  EXPECT_EQ(me->x, 0);
  // A slide direction takes its tries along it.
  Place(0, 0);
  Call("move_and_collide", {Real(20), Real(0), Real(wall), Real(1), Real(0), Real(1)}, me);
  EXPECT_NEAR(me->x, 14.1421356, 1e-3);
  EXPECT_NEAR(me->y, 14.1421356, 1e-3);
  // No one to meet: the whole way.
  Place(0, 0);
  EXPECT_EQ(Text("move_and_collide", {Real(0), Real(50), Real(TARGET_NOONE)}, me), "array []");
  EXPECT_EQ(me->y, 0);
  Call("move_and_collide", {Real(0), Real(50), Real(wall)}, me);
  EXPECT_NEAR(me->y, 50, 1e-4);
}

TEST_F(MotionBuiltins, StartingAndEndingPaths) {
  const int path = Path_Add();
  Path_Data(path)->AddPoint(100, 50, 100);
  Path_Data(path)->AddPoint(200, 50, 100);
  Place(5, 6);
  Call("path_start", {Real(path), Real(4), Real(3), Bool(true)}, me);
  CInstancePathState* ps = me->m_pPathState;
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->path_index, path);
  EXPECT_EQ(ps->path_speed, 4);
  EXPECT_EQ(ps->path_scale, 1);
  EXPECT_EQ(ps->path_endaction, 3);
  EXPECT_EQ(me->x, 100);  // absolute: moved to the start
  Place(5, 6);
  Call("path_start", {Real(path), Real(4), Real(0), Bool(false)}, me);
  EXPECT_EQ(me->x, 5);
  EXPECT_EQ(ps->path_xstart, 5);
  Call("path_end", {}, me);
  EXPECT_EQ(ps->path_index, -1);
  Call("path_start", {Real(path + 7), Real(4), Real(0), Bool(false)}, me);
  EXPECT_EQ(ps->path_index, -1);
}
}  // namespace
