// Per-event object lists and collision pairs.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "Files/Object/ObjectLists.h"
#include "Files/Run/GameFile.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

using kwtest::MiniWorld;

namespace {
std::vector<int> List(int type, int subtype) {
  const int n = ObjectList_Count(type, subtype);
  return n ? std::vector<int>(ObjectList_Items(type, subtype), ObjectList_Items(type, subtype) + n) : std::vector<int>{};
}

class ListsTest : public kwtest::RunnerTest {
 protected:
  MiniWorld world;
};

TEST_F(ListsTest, EachEventListsTheObjectsThatHandleItInheritedOnesIncluded) {
  int parent = world.AddObject("parent");
  int loner = world.AddObject("loner");
  int child = world.AddObject("child", parent);
  world.Handle(parent, EVENT_STEP, 0);
  world.Handle(loner, EVENT_STEP, 0);
  world.Handle(child, EVENT_ALARM, 12);
  world.Handle(loner, EVENT_STEP, 16);
  world.Handle(loner, EVENT_DRAW, 77);
  world.Handle(loner, EVENT_DRAW, 78);
  world.Handle(loner, EVENT_KEYBOARD, 129);
  world.Handle(loner, EVENT_CLEANUP, 0);
  world.Handle(loner, EVENT_COLLISION, parent);
  world.Link();
  EXPECT_EQ(List(EVENT_STEP, 0), (std::vector<int>{parent, loner, child}));
  EXPECT_EQ(List(EVENT_ALARM, 12), std::vector<int>{child});
  EXPECT_EQ(List(EVENT_STEP, 16), std::vector<int>{loner});
  EXPECT_EQ(List(EVENT_DRAW, 77), std::vector<int>{loner});
  EXPECT_TRUE(List(EVENT_DRAW, 78).empty());
  EXPECT_TRUE(List(EVENT_KEYBOARD, 129).empty());
  EXPECT_TRUE(List(EVENT_CLEANUP, 0).empty());
  EXPECT_TRUE(List(EVENT_COLLISION, parent).empty());

  // The child's instances receive the inherited Step once, as instances of their own
  // object: a stage walks each listed object's own instances.
  CInstance* ic = world.Create(child);
  world.Create(parent);
  MiniWorld::TraceLog().clear();
  for (int object : List(EVENT_STEP, 0)) {
    for (CObjectInstanceNode* n = world.Object(object)->m_instances.first; n; n = n->next) {
      Perform_Event(n->inst, n->inst, EVENT_STEP, 0);
    }
  }
  EXPECT_EQ(MiniWorld::TraceLog(), (std::vector<std::string>{"parent:3.0@parent", "parent:3.0@child"}));
  EXPECT_EQ(ic->object_index, child);

  // A rebuild starts the lists again.
  Object_SetParent(loner, child);
  EXPECT_EQ(List(EVENT_ALARM, 12), (std::vector<int>{loner, child}));
}

TEST_F(ListsTest, TheCollisionPairOfTwoObjectsIsStoredOnce) {
  for (int i = 0; i < 8; ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "o%d", i);
    world.AddObject(name);
  }
  world.Handle(3, EVENT_COLLISION, 7);
  world.Handle(7, EVENT_COLLISION, 3);
  world.Handle(5, EVENT_COLLISION, 42);  // names no object
  g_GameFile.featureMask = 1ull << 57;
  world.Link();
  EXPECT_EQ(CollisionPairs_Count(), 1);
  EXPECT_TRUE(CollisionPairs_Contains(3, 7));
  EXPECT_TRUE(CollisionPairs_Contains(7, 3));
  EXPECT_EQ(CollisionPair_Key(3, 7), (7ull << 32) | 3);
  EXPECT_TRUE(world.Object(3)->m_flags & OBJECTFLAG_COLLISION_PAIR);
  EXPECT_TRUE(world.Object(7)->m_flags & OBJECTFLAG_COLLISION_PAIR);
  EXPECT_TRUE(world.Object(5)->m_flags & OBJECTFLAG_COLLISION_PAIR);
  EXPECT_FALSE(world.Object(0)->m_flags & OBJECTFLAG_COLLISION_PAIR);

  // Without the option, a managed object or physics the objects are marked but no
  // pairs are kept.
  g_GameFile.featureMask = 0;
  CreateObjectLists();
  EXPECT_EQ(CollisionPairs_Count(), 0);
  world.Object(0)->m_physics.enabled = true;
  CreateObjectLists();
  EXPECT_EQ(CollisionPairs_Count(), 1);
}

TEST_F(ListsTest, InstancesOfAChildOfACollidingObjectBecomeCollidable) {
  int shooter = world.AddObject("shooter");
  int target = world.AddObject("target");
  int child = world.AddObject("child", target);
  world.Handle(shooter, EVENT_COLLISION, target);
  world.Link();
  EXPECT_FALSE(world.Object(child)->m_flags & OBJECTFLAG_COLLIDABLE);
  kwtest::InstallSprites();
  world.Object(child)->m_sprite = kwtest::AddSprite(0, 0, 9, 9);
  CInstance* inst = world.Create(child);
  EXPECT_TRUE(world.Object(child)->m_flags & OBJECTFLAG_COLLIDABLE);
  EXPECT_TRUE(inst->m_instFlags & INSTFLAG_IN_COLLISION_TREE);  // the room put it into the index
  inst->RemoveFromRTree();
  kwtest::UninstallSprites();
}
}  // namespace
