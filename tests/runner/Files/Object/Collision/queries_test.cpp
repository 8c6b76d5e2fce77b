// Collision and proximity queries: routes through the index or the instance lists,
// the candidate filters, place tests and the proximity cores.
#include <string>
#include <vector>

#include "CollisionWorld.h"
#include "Files/Code/QXObjectBase.h"

namespace {
using colltest::AddSprite;

class GatherList : public IQueryList {
 public:
  void Add(const RValue& value) override {
    EXPECT_EQ(value.kind, (uint32_t)VALUE_PTR);
    EXPECT_EQ(value.flags, 0u);
    items.push_back(static_cast<CInstance*>(value.ptr));
  }
  std::vector<CInstance*> items;
};

class QueryTest : public colltest::CollisionTest {
 protected:
  int parent = world.AddObject("parent");
  int child = world.AddObject("child", parent);
  int grandchild = world.AddObject("grandchild", child);
  int wall = world.AddObject("wall");
  int other = world.AddObject("other");
  int sprite = AddSprite(0, 0, 9, 9);
  void SetUp() override {
    world.Object(wall)->m_flags |= OBJECTFLAG_SOLID;
    world.Link();
  }
  CInstance* Rect(QXObjectBase* self, float x1, float y1, float x2, float y2, int target, bool notMe = false,
                  IQueryList* list = nullptr) {
    return CInstance::CollisionRectangleQuery(self, x1, y1, x2, y2, target, false, notMe, list);
  }
};

TEST_F(QueryTest, TargetsMatchDescendantsIdsAndEverything) {
  CInstance* p = Make(parent, 0, 0, sprite);
  CInstance* g = Make(grandchild, 0, 0, sprite);
  CInstance* o = Make(other, 0, 0, sprite);
  struct Case {
    int target;
    std::vector<CInstance*> hits;
  } cases[] = {
      {parent, {p, g}}, {child, {g}}, {grandchild, {g}}, {other, {o}}, {g->id, {g}}, {wall, {}}, {12345, {}},
  };
  for (const Case& c : cases) {
    for (int kind = 0; kind < 4; ++kind) {
      GatherList list;
      switch (kind) {
        case 0: Rect(nullptr, 2, 2, 4, 4, c.target, false, &list); break;
        case 1: CInstance::CollisionLineQuery(nullptr, -5, 3, 30, 3, c.target, false, false, &list); break;
        case 2: CInstance::CollisionPointQuery(nullptr, 3, 3, c.target, false, false, &list); break;
        case 3: CInstance::CollisionCircleQuery(nullptr, 1, 1, 6, 6, c.target, false, false, &list); break;
      }
      std::sort(list.items.begin(), list.items.end());
      std::vector<CInstance*> expected = c.hits;
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(list.items, expected) << "target " << c.target << " query " << kind;
    }
  }
  // All instances: every one, once.
  GatherList all;
  EXPECT_EQ(Rect(nullptr, -100, -100, 100, 100, TARGET_ALL, false, &all), nullptr);
  EXPECT_EQ(all.items.size(), 3u);
  EXPECT_EQ(g_CollisionQuery.list, nullptr);
}

TEST_F(QueryTest, InactiveInstancesAreNeverReported) {
  CInstance* gone = Make(other, 0, 0, sprite);
  CInstance* asleep = Make(other, 0, 0, sprite);
  CInstance* deferred = Make(other, 0, 0, sprite);
  CInstance* awake = Make(other, 0, 0, sprite);
  gone->m_instFlags |= INSTFLAG_DESTROYED;
  asleep->SetDeactivated(true);
  deferred->m_instFlags |= INSTFLAG_DESTROY_DEFERRED;
  for (int target : {other, TARGET_ALL}) {
    GatherList list;
    Rect(nullptr, 0, 0, 5, 5, target, false, &list);
    EXPECT_EQ(list.items, std::vector<CInstance*>{awake}) << target;
    GatherList line;
    CInstance::CollisionLineQuery(nullptr, 0, 0, 5, 5, target, false, false, &line);
    EXPECT_EQ(line.items, std::vector<CInstance*>{awake}) << target;
  }
  EXPECT_EQ(Instance_Position(3, 3, other, nullptr), awake);
  EXPECT_EQ(Instance_Number(other), 1);
  EXPECT_EQ(Instance_Number(TARGET_ALL), 1);
  EXPECT_EQ(Instance_Number(gone->id), 0);
  EXPECT_EQ(Instance_Number(awake->id), 1);
}

TEST_F(QueryTest, NotMeSkipsTheCallerOnlyWhenAsked) {
  CInstance* me = Make(other, 0, 0, sprite);
  EXPECT_EQ(Rect(me, 0, 0, 5, 5, other), me);
  EXPECT_EQ(Rect(me, 0, 0, 5, 5, other, true), nullptr);
  EXPECT_EQ(Rect(me, 0, 0, 5, 5, me->id, true), nullptr);
  EXPECT_EQ(CInstance::CollisionLineQuery(me, 0, 0, 5, 5, other, false, true, nullptr), nullptr);
  EXPECT_EQ(CInstance::CollisionLineQuery(me, 0, 0, 5, 5, other, false, false, nullptr), me);
  CInstance* neighbour = Make(other, 3, 0, sprite);
  EXPECT_EQ(Rect(me, 0, 0, 5, 5, other, true), neighbour);
  // instance_place never reports its caller.
  EXPECT_EQ(CInstance::InstancePlace(me, 0, 0, other, nullptr), neighbour);
  EXPECT_EQ(CInstance::InstancePlace(me, -50, 0, other, nullptr), nullptr);
  EXPECT_EQ(me->x, 0);  // moved back after each probe
}

TEST_F(QueryTest, TheFirstAllInstancesQueryMakesEveryObjectCollidable) {
  Make(other, 0, 0, sprite);
  EXPECT_FALSE(world.Object(other)->m_flags & OBJECTFLAG_COLLIDABLE);
  EXPECT_FALSE(world.Object(parent)->m_flags & OBJECTFLAG_COLLIDABLE);
  Rect(nullptr, 0, 0, 1, 1, TARGET_ALL);
  EXPECT_TRUE(g_Instances.collisionAllInstancesMode);
  for (int o : {parent, child, grandchild, other}) EXPECT_TRUE(world.Object(o)->m_flags & OBJECTFLAG_COLLIDABLE) << o;
  // Instances made later enter the index at once.
  CInstance* later = Make(parent, 50, 50, sprite);
  EXPECT_TRUE(later->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  EXPECT_EQ(Rect(nullptr, 52, 52, 53, 53, TARGET_ALL), later);
}

TEST_F(QueryTest, AnObjectWithFewerInstancesThanTheTreeIsDeepIsWalkedDirectly) {
  for (int i = 0; i < 200; ++i) Make(wall, (float)(i % 20) * 20, (float)(i / 20) * 20, sprite);
  ASSERT_GE(Instance_GetRTree()->RootLevel(), 2);
  CInstance* lone = Make(other, 1000, 1000, sprite);
  EXPECT_EQ(Rect(nullptr, 1001, 1001, 1002, 1002, other), lone);
  EXPECT_FALSE(world.Object(other)->m_flags & OBJECTFLAG_COLLIDABLE);
  EXPECT_FALSE(lone->m_instFlags & INSTFLAG_IN_COLLISION_TREE);
  // A target with enough instances becomes collidable and joins the index.
  for (int i = 0; i < 5; ++i) Make(parent, 2000.0f + (float)i * 20, 0, sprite);
  EXPECT_NE(Rect(nullptr, 2000, 0, 2001, 1, parent), nullptr);
  EXPECT_TRUE(world.Object(parent)->m_flags & OBJECTFLAG_COLLIDABLE);
}

TEST_F(QueryTest, PlaceFreeCountsSolidsPlaceEmptyCountsEverything) {
  CInstance* me = Make(other, 100, 100, sprite);
  Make(wall, 0, 0, sprite);
  Make(parent, 50, 0, sprite);
  struct Case {
    float x, y;
    bool isFree, empty;
  } cases[] = {{5, 5, false, false}, {55, 5, true, false}, {200, 200, true, true}, {95, 95, true, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(CInstance::PlaceFree(me, c.x, c.y), c.isFree) << c.x << "," << c.y;
    EXPECT_EQ(CInstance::PlaceEmpty(me, c.x, c.y, TARGET_ALL), c.empty) << c.x << "," << c.y;
    EXPECT_EQ(CInstance::PlaceMeeting(me, c.x, c.y, TARGET_ALL), !c.empty) << c.x << "," << c.y;
    EXPECT_EQ(me->x, 100);
    EXPECT_EQ(me->y, 100);
  }
  EXPECT_FALSE(CInstance::PlaceEmpty(me, 55, 5, parent));
  EXPECT_TRUE(CInstance::PlaceEmpty(me, 55, 5, wall));
}

TEST_F(QueryTest, PlaceTestsOnAStructRaiseAnError) {
  EXPECT_EQ(colltest::ErrorOf([] {
              QXObjectBase notAnInstance(4, VALUE_UNSET);
              CInstance::PlaceMeeting(&notAnInstance, 0, 0, TARGET_ALL);
            }),
            "current self is not an instance");
  EXPECT_EQ(colltest::ErrorOf([] {
              QXObjectBase notAnInstance(4, VALUE_UNSET);
              CInstance::PlaceFree(&notAnInstance, 0, 0);
            }),
            "current self is not an instance");
}

TEST_F(QueryTest, NearestAndFurthestTiesGoToTheEarlierInstance) {
  CInstance* left = Make(other, -10, 0, sprite);
  CInstance* right = Make(other, 10, 0, sprite);
  CInstance* far1 = Make(parent, 0, 100, sprite);
  CInstance* far2 = Make(grandchild, 0, -100, sprite);
  EXPECT_EQ(Instance_Nearest(0, 0, other), left);
  EXPECT_EQ(Instance_Furthest(0, 0, other), left);
  EXPECT_EQ(Instance_Nearest(1, 0, other), right);
  EXPECT_EQ(Instance_Nearest(0, 0, TARGET_ALL), left);
  EXPECT_EQ(Instance_Furthest(0, 0, TARGET_ALL), far1);
  EXPECT_EQ(Instance_Furthest(0, 0, parent), far1);
  EXPECT_EQ(Instance_Nearest(0, -90, parent), far2);
  EXPECT_EQ(Instance_Nearest(0, 0, left->id), nullptr);
  EXPECT_EQ(Instance_Nearest(0, 0, wall), nullptr);
  left->SetDeactivated(true);
  EXPECT_EQ(Instance_Nearest(0, 0, other), right);
}

TEST_F(QueryTest, InstanceNumberFollowsPendingChangesAndActivations) {
  CInstance* changing = Make(other, 0, 0, sprite);
  Make(other, 0, 0, sprite);
  EXPECT_EQ(Instance_Number(other), 2);
  changing->ChangeObject(parent, false);
  EXPECT_EQ(Instance_Number(other), 1);
  EXPECT_EQ(Instance_Number(parent), 1);
  Instance_ApplyPendingObjectChanges();
  EXPECT_EQ(Instance_Number(other), 1);
  EXPECT_EQ(Instance_Number(parent), 1);
  // Deactivated last stage, reactivated this one: counted once.
  changing->Deactivate();
  world.Room().ApplyPendingActivations();
  EXPECT_EQ(Instance_Number(parent), 0);
  changing->Activate();
  EXPECT_EQ(Instance_Number(parent), 1);
  world.Room().ApplyPendingActivations();
  EXPECT_EQ(Instance_Number(parent), 1);
}
}  // namespace
