// Objects: inheritance of handlers, collision expansion, the table, parent changes,
// instance iteration, and the OBJT chunk written by the data file writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/Variable.h"
#include "Files/Object/ObjectLists.h"
#include "fixtures/GameDataFixture.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "tools/gamedata/TextFormat.h"
#include "fixtures/RunnerTest.h"

using kwtest::MiniWorld;

namespace {
std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }

std::string CaughtMessage(void (*fn)()) { return kwtest::RaisedMessage(fn); }

class ObjectTest : public kwtest::RunnerTest {
 protected:
  MiniWorld world;
};

TEST_F(ObjectTest, TheNearestAncestorsHandlerRunsWithItsOwnerAsEventObject) {
  int a = world.AddObject("A");
  int b = world.AddObject("B", a);
  int c = world.AddObject("C", b);
  world.Handle(a, EVENT_STEP, 0);
  world.Handle(b, EVENT_STEP, 0);
  world.Handle(a, EVENT_ALARM, 3);
  world.Link();
  CInstance* ic = world.Create(c);
  CInstance* ia = world.Create(a);
  Perform_Event(ic, ic, EVENT_STEP, 0);
  Perform_Event(ic, ic, EVENT_ALARM, 3);
  Perform_Event(ia, ia, EVENT_STEP, 0);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"B:3.0@C", "A:2.3@C", "A:3.0@A"}));
  EXPECT_EQ(world.Object(c)->FindOwnEvent(EVENT_STEP, 0), nullptr);
  EXPECT_EQ(world.Object(c)->FindEvent(EVENT_STEP, 0), world.Object(b)->FindOwnEvent(EVENT_STEP, 0));
  // The instance is listed by its object and by every ancestor.
  EXPECT_EQ(world.Object(a)->m_allInstances.count, 2);
  EXPECT_EQ(world.Object(b)->m_allInstances.count, 1);
  EXPECT_EQ(world.Object(c)->m_instances.count, 1);
  EXPECT_TRUE(Object_IsChildOf(world.Object(c), a));
  EXPECT_FALSE(Object_IsChildOf(world.Object(a), a));
}

TEST_F(ObjectTest, CollisionEventsReachTheOtherObjectsDescendants) {
  int a = world.AddObject("A");
  int b = world.AddObject("B");
  int b1 = world.AddObject("B1", b);
  int b2 = world.AddObject("B2", b);
  int b21 = world.AddObject("B21", b2);
  int child = world.AddObject("childOfA", a);
  world.Handle(a, EVENT_COLLISION, b);
  world.Handle(a, EVENT_COLLISION, b2);
  world.Link();
  CObject* oa = world.Object(a);
  CEvent* withB = oa->FindOwnEvent(EVENT_COLLISION, b);
  CEvent* withB2 = oa->FindOwnEvent(EVENT_COLLISION, b2);
  EXPECT_EQ(oa->FindEvent(EVENT_COLLISION, b1), withB);
  EXPECT_EQ(oa->FindEvent(EVENT_COLLISION, b2), withB2);
  EXPECT_EQ(oa->FindEvent(EVENT_COLLISION, b21), withB2);
  // A child of A inherits the collisions, expanded ones included.
  EXPECT_EQ(world.Object(child)->FindEvent(EVENT_COLLISION, b1), withB);
  EXPECT_EQ(world.Object(child)->FindEvent(EVENT_COLLISION, b21), withB2);
}

TEST_F(ObjectTest, TableLookupsAndAddingObjects) {
  int a = world.AddObject("A");
  world.AddObject("B");
  EXPECT_EQ(Object_FindByName("B"), 1);
  EXPECT_EQ(Object_FindByName("nobody"), -1);
  EXPECT_STREQ(Object_GetName(7), "<undefined>");
  EXPECT_STREQ(Object_GetName(-1), "<undefined>");
  EXPECT_STREQ(Object_GetName(Object_Add()), "__QXInternalObject__2");
  EXPECT_TRUE(Object_Delete(a));
  EXPECT_TRUE(Object_Delete(a));
  EXPECT_FALSE(Object_Exists(a));
  EXPECT_EQ(Object_Add(), 3);  // the count is the next index, deletions or not
}

TEST_F(ObjectTest, DeletingAnObjectLeavesNoPointerToIt) {
  int a = world.AddObject("A");
  int b = world.AddObject("B", a);
  world.Handle(a, EVENT_STEP, 0);
  world.Link();
  CInstance* ia = world.Create(a);
  CInstance* ib = world.Create(b);
  Object_Delete(a);
  CObject* ob = world.Object(b);
  EXPECT_EQ(ob->m_pParent, nullptr);
  EXPECT_EQ(ob->FindEvent(EVENT_STEP, 0), nullptr);
  EXPECT_EQ(ia->m_pObject, nullptr);
  Perform_Event(ib, ib, EVENT_STEP, 0);
  Perform_Event(ia, ia, EVENT_STEP, 0);
  EXPECT_TRUE(Trace().empty());
  ib->Destroy();
  world.Room().RemoveDeadInstances();
  EXPECT_EQ(ob->m_allInstances.count, 0);
}

TEST_F(ObjectTest, SetParentRefusesLoopsAndUnknownParents) {
  static int s_a, s_c;
  s_a = world.AddObject("A");
  int b = world.AddObject("B", s_a);
  s_c = world.AddObject("C", b);
  int other = world.AddObject("Other");
  world.Handle(s_a, EVENT_ALARM, 0);
  world.Handle(other, EVENT_STEP, 0);
  world.Link();
  CEvent* inherited = world.Object(s_c)->FindEvent(EVENT_ALARM, 0);
  ASSERT_NE(inherited, nullptr);

  EXPECT_EQ(CaughtMessage([] { Object_SetParent(s_a, s_c); }), "Creating a cycle in the parent relation.");
  EXPECT_EQ(world.Object(s_a)->m_parentIndex, -1);
  EXPECT_EQ(CaughtMessage([] { Object_SetParent(s_c, 99); }), "Setting a non-existing parent.");
  EXPECT_EQ(world.Object(s_c)->m_parentIndex, b);
  EXPECT_EQ(world.Object(s_c)->FindEvent(EVENT_ALARM, 0), inherited);

  // A change re-inherits, rebuilds the lists and moves the instances between the
  // ancestors' lists.
  CInstance* ic = world.Create(s_c);
  ASSERT_EQ(ObjectList_Count(EVENT_STEP, 0), 1);
  Object_SetParent(s_c, other);
  EXPECT_EQ(world.Object(s_c)->m_pParent, world.Object(other));
  EXPECT_EQ(world.Object(s_c)->FindEvent(EVENT_ALARM, 0), nullptr);
  ASSERT_EQ(ObjectList_Count(EVENT_STEP, 0), 2);
  EXPECT_EQ(ObjectList_Items(EVENT_STEP, 0)[0], s_c);
  EXPECT_EQ(world.Object(s_a)->m_allInstances.count, 0);
  EXPECT_EQ(world.Object(other)->m_allInstances.first->inst, ic);
  Object_SetParent(s_c, s_a);
  EXPECT_EQ(ObjectList_Count(EVENT_ALARM, 0), 3);  // A, B and C
  Object_SetParent(s_c, -1);
  EXPECT_EQ(world.Object(s_a)->m_allInstances.count, 0);
  EXPECT_EQ(world.Object(s_c)->m_allInstances.count, 1);
}

// The instances of an object list, in list order.
std::vector<CInstance*> Listed(const CObjectInstanceList& list) {
  std::vector<CInstance*> out;
  for (CObjectInstanceNode* n = list.first; n; n = n->next) out.push_back(n->inst);
  return out;
}

TEST_F(ObjectTest, LeavingTheListsKeepsTheOrderOfTheOthers) {
  int a = world.AddObject("A");
  int b = world.AddObject("B", a);
  world.Link();
  std::vector<CInstance*> made;
  for (int i = 0; i < 6; ++i) made.push_back(world.Create(i % 2 ? b : a));
  // First, middle and last of A's own list, and one of B's, leave.
  for (int i : {0, 3, 4}) made[(size_t)i]->Destroy();
  world.Room().RemoveDeadInstances();
  EXPECT_EQ(Listed(world.Object(a)->m_instances), (std::vector<CInstance*>{made[2]}));
  EXPECT_EQ(Listed(world.Object(b)->m_instances), (std::vector<CInstance*>{made[1], made[5]}));
  EXPECT_EQ(Listed(world.Object(a)->m_allInstances), (std::vector<CInstance*>{made[1], made[2], made[5]}));
  EXPECT_EQ(world.Object(a)->m_allInstances.count, 3);
  // A change of object moves the instance to the end of the new object's list.
  made[1]->ChangeObjectDeferred(a);
  Instance_ApplyPendingObjectChanges();
  EXPECT_EQ(Listed(world.Object(a)->m_instances), (std::vector<CInstance*>{made[2], made[1]}));
  EXPECT_EQ(Listed(world.Object(a)->m_allInstances), (std::vector<CInstance*>{made[2], made[5], made[1]}));
  EXPECT_EQ(Listed(world.Object(b)->m_allInstances), (std::vector<CInstance*>{made[5]}));
}

// Every record of a list stands at its own place in the list's lookahead, in list
// order, also after the lookahead was closed up.
template <typename Node, typename Next, typename Slot>
void ExpectLookaheadInOrder(const WalkLookahead& lookahead, Node* first, Next next, Slot slot, const char* what) {
  int32_t previous = -1;
  int n = 0;
  for (Node* node = first; node; node = next(node), ++n) {
    const WalkLookahead::Entry* e = lookahead.Ahead(slot(node), 0);
    ASSERT_NE(e, nullptr) << what << " #" << n;
    EXPECT_EQ(e->record, node) << what << " #" << n;
    EXPECT_GT(slot(node), previous) << what << " #" << n;
    previous = slot(node);
  }
}

TEST_F(ObjectTest, TheListsLookaheadFollowsAppendsRemovalsAndClosingUp) {
  int a = world.AddObject("A");
  int b = world.AddObject("B", a);
  world.Link();
  std::vector<CInstance*> live;
  // Rounds of creation and removal of most instances: the lookaheads fill with holes
  // and are closed up on later appends.
  for (int round = 0; round < 6; ++round) {
    for (int i = 0; i < 40; ++i) live.push_back(world.Create(i % 3 ? a : b));
    std::vector<CInstance*> kept;
    for (size_t i = 0; i < live.size(); ++i) {
      if (i % 4 == 0) {
        kept.push_back(live[i]);
      } else {
        live[i]->Destroy();
      }
    }
    world.Room().RemoveDeadInstances();
    live = kept;
    const CRoomInstanceList& active = world.Room().m_active;
    ExpectLookaheadInOrder(active.lookahead, active.head, [](CInstance* i) { return i->m_pRoomNext; },
                           [](CInstance* i) { return i->m_roomSlot; }, "room");
    for (int o : {a, b}) {
      for (const CObjectInstanceList* list : {&world.Object(o)->m_instances, &world.Object(o)->m_allInstances}) {
        ExpectLookaheadInOrder(list->lookahead, list->first, [](CObjectInstanceNode* n) { return n->next; },
                               [](CObjectInstanceNode* n) { return n->slot; }, "object");
        for (CObjectInstanceNode* n = list->first; n; n = n->next) {
          EXPECT_EQ(list->lookahead.Ahead(n->slot, 0)->extra, n->inst);
        }
      }
    }
  }
  EXPECT_EQ(world.Room().m_active.count, (int)live.size());
}

TEST_F(ObjectTest, AnInstanceOfADeletedObjectsChildLeavesTheGrandparentsList) {
  int a = world.AddObject("A");
  int b = world.AddObject("B", a);
  int c = world.AddObject("C", b);
  world.Link();
  CInstance* keep = world.Create(a);
  CInstance* ic = world.Create(c);
  // C loses its parent with B, but A's list still holds its instance until it goes.
  Object_Delete(b);
  ic->Destroy();
  world.Room().RemoveDeadInstances();
  EXPECT_EQ(Listed(world.Object(a)->m_allInstances), (std::vector<CInstance*>{keep}));
}

TEST_F(ObjectTest, TheRemovalPassTakesOnlyTheDestroyedOfItsRoom) {
  int a = world.AddObject("A");
  world.Link();
  CInstance* i1 = world.Create(a);
  CInstance* i2 = world.Create(a);
  CInstance* i3 = world.Create(a);
  i3->Destroy();
  i1->Destroy();
  // Another room's pass leaves them for this room's.
  CRoom other;
  other.RemoveDeadInstances();
  EXPECT_EQ(world.Room().m_active.count, 3);
  world.Room().RemoveDeadInstances();
  EXPECT_EQ(world.Room().m_active.head, i2);
  EXPECT_EQ(world.Room().m_active.count, 1);
  EXPECT_EQ(g_Instances.destroyedCount, 0);
  EXPECT_EQ(g_Instances.pendingRemoval.count, 0);
  // A destroyed instance that leaves the room another way leaves the pending list too.
  CInstance* i4 = world.Create(a);
  i4->Destroy();
  world.Room().RemoveInstance(i4);
  EXPECT_EQ(g_Instances.pendingRemoval.count, 0);
  world.Room().RemoveDeadInstances();
  EXPECT_EQ(world.Room().m_active.count, 1);
}

TEST_F(ObjectTest, IteratingATargetWalksInstancesPendingChangesAndDeactivatedOnes) {
  int a = world.AddObject("A");
  int child = world.AddObject("childOfA", a);
  int b = world.AddObject("B");
  world.Link();
  CInstance* i1 = world.Create(a);
  CInstance* i2 = world.Create(child);
  CInstance* i3 = world.Create(b);
  auto walk = [](int target, QXObjectBase* self, bool deactivated) {
    std::vector<QXObjectBase*> seen;
    InstanceIterator it;
    for (it.Init(target, self, nullptr, deactivated); it.Current(); it.Next()) seen.push_back(it.Current());
    return seen;
  };
  using V = std::vector<QXObjectBase*>;
  EXPECT_EQ(walk(a, nullptr, false), (V{i1, i2}));
  EXPECT_EQ(walk(TARGET_ALL, nullptr, false), (V{i1, i2, i3}));
  EXPECT_EQ(walk(TARGET_SELF, i3, false), (V{i3}));
  EXPECT_EQ(walk(i2->id, nullptr, false), (V{i2}));
  EXPECT_EQ(walk(999999, nullptr, false), V{});
  EXPECT_EQ(walk(77, nullptr, false), V{});

  // Changed into B this stage: still listed by A, and found for B in the pending phase.
  i1->ChangeObject(b, false);
  EXPECT_EQ(walk(a, nullptr, false), (V{i1, i2}));
  EXPECT_EQ(walk(b, nullptr, false), (V{i3, i1}));
  Instance_ApplyPendingObjectChanges();
  EXPECT_EQ(walk(a, nullptr, false), (V{i2}));
  EXPECT_EQ(walk(b, nullptr, false), (V{i3, i1}));

  // Deactivated instances stay in the object lists; the deactivated phase lists the
  // room's deactivated ones only when asked.
  i2->Deactivate();
  world.Room().ApplyPendingActivations();
  EXPECT_EQ(walk(a, nullptr, true), (V{i2, i2}));
  EXPECT_EQ(walk(a, nullptr, false), (V{i2}));
}

// --- the OBJT chunk ------------------------------------------------------------------------

void Handler0(QXObjectBase*, QXObjectBase*) {}
void Handler1(QXObjectBase*, QXObjectBase*) {}

class ObjtTest : public GameFileFixture {
 protected:
  kwtest::NativeCodeRegistry code;
  gamedata::GameData g = GameData_Minimal(17);
  std::vector<uint8_t> file;

  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
  static gamedata::Object Obj(const char* name, int parent = -1) {
    gamedata::Object o;
    o.name = name;
    o.parent = parent;
    return o;
  }
};

TEST_F(ObjtTest, ObjectsWrittenByTheWriterReadBackAtEveryLayout) {
  for (int version : {5, 8, 17}) {
    SCOPED_TRACE(version);
    CodeLink_Clear();
    int h0 = code.Add("kts_Object_A_Step", Handler0);
    int h1 = code.Add("kts_Object_B_Alarm", Handler1);
    g = GameData_Minimal(version);
    gamedata::Object a = Obj("A");
    a.sprite = (int32_t)0x80000005;  // bit 31 alone is dropped
    a.solid = true;
    a.visible = false;
    a.depth = -7;
    a.mask = 3;
    a.physics = true;
    a.shape = 2;
    a.density = 0.25f;
    a.friction = 0.75f;
    a.kinematic = true;
    a.points = {{1, 2}, {3, 4}, {5, 6}};
    a.events = {{EVENT_STEP, 0, h0}, {EVENT_COLLISION, 2, h0}};
    gamedata::Object hole;
    hole.present = false;
    gamedata::Object b = Obj("B", 0);
    b.persistent = true;
    b.managed = true;
    b.events = {{EVENT_ALARM, 4, h1}, {EVENT_OTHER, 10, h1, 0}};
    g.objects = {a, b, hole};
    ASSERT_TRUE(Load());

    EXPECT_EQ(g_Objects.count, 4);
    EXPECT_EQ(g_Objects.internalIndex, 3);
    EXPECT_STREQ(Object_GetName(3), "__QXInternalObject__3");
    EXPECT_FALSE(Object_Exists(2));
    EXPECT_EQ(Object_Add(), 4);
    CObject* oa = Object_FindByIndex(0);
    CObject* ob = Object_FindByIndex(1);
    ASSERT_TRUE(oa && ob);
    EXPECT_STREQ(oa->m_pName, "A");
    EXPECT_EQ(oa->m_sprite, 5);
    EXPECT_EQ(oa->m_flags & 0xFF, OBJECTFLAG_SOLID | OBJECTFLAG_MAY_COLLIDE | OBJECTFLAG_COLLISIONS_EXPANDED);
    EXPECT_EQ(ob->m_flags & (OBJECTFLAG_PERSISTENT | OBJECTFLAG_MANAGED | OBJECTFLAG_VISIBLE),
              OBJECTFLAG_PERSISTENT | OBJECTFLAG_MANAGED | OBJECTFLAG_VISIBLE);
    EXPECT_TRUE(g_Objects.anyManaged);
    EXPECT_EQ(oa->m_depth, -7);
    EXPECT_EQ(oa->m_mask, 3);
    EXPECT_EQ(ob->m_pParent, oa);
    EXPECT_EQ(oa->m_physics.enabled, version >= 6);
    EXPECT_EQ(oa->m_physics.pointCount, version >= 6 ? 3 : 0);
    if (version >= 6) {
      EXPECT_EQ(oa->m_physics.points[5], 6.0f);
      EXPECT_EQ(oa->m_physics.density, 0.25f);
      EXPECT_EQ(oa->m_physics.friction, version >= 9 ? 0.75f : 0.2f);
      EXPECT_EQ(oa->m_physics.kinematic, version >= 9);
    }
    CEvent* step = oa->FindOwnEvent(EVENT_STEP, 0);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->m_pCode->m_pFunction, CodeLink_Get(h0));
    EXPECT_EQ(ob->FindEvent(EVENT_STEP, 0), step);  // inherited
    EXPECT_EQ(ob->FindOwnEvent(EVENT_ALARM, 4)->m_pCode->m_pFunction, CodeLink_Get(h1));
    CEvent* empty = ob->FindOwnEvent(EVENT_OTHER, 10);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_pCode, nullptr);
    EXPECT_TRUE(Logged("Collision Event time(microsecs)="));
    Object_Init();
    GameFileFixture::TearDown();
    GameFileFixture::SetUp();
  }
}

TEST_F(ObjtTest, AParentChainThatLoopsFailsTheLoad) {
  for (auto parents : std::vector<std::vector<int>>{{0}, {2, 0, 1}, {-1, 2, 1}}) {
    g.objects.clear();
    for (size_t i = 0; i < parents.size(); ++i) {
      char name[32];
      std::snprintf(name, sizeof(name), "O%d", (int)i);
      g.objects.push_back(Obj(name, parents[i]));
      g.objects.back().events = {{EVENT_COLLISION, 0, 0}};
    }
    EXPECT_FALSE(Load());
    EXPECT_EQ(g_GameFile.exitCode, 1);
    EXPECT_TRUE(Logged("Damaged game data file: the parent chain of object")) << parents.size();
    Object_Init();
    GameFileFixture::TearDown();
    GameFileFixture::SetUp();
  }
}

TEST_F(ObjtTest, DamagedEntriesFailTheLoadWithoutReadingOutsideTheFile) {
  gamedata::Object a = Obj("A");
  a.events = {{EVENT_STEP, 0, 0}};
  g.objects = {a};
  const std::vector<uint8_t> good = gamedata::Write(g);
  uint32_t size = 0;
  const uint32_t at = gamedata::FindChunk(good, "OBJT", &size);
  ASSERT_NE(at, 0u);
  const uint32_t entry = gamedata::GetU32(good, at + 4);
  // Offsets of: the entry, the physics point count, the event type count, the first
  // handler list and its first handler entry.
  const uint32_t pointCount = entry + 68;
  const uint32_t types = entry + 84;
  const uint32_t list = gamedata::GetU32(good, types + 4 + 4 * EVENT_STEP);
  const uint32_t handler = gamedata::GetU32(good, list + 4);
  struct Case {
    uint32_t at, value;
  } cases[] = {
      {at, 1000},                           // more objects than offsets
      {at + 4, (uint32_t)good.size() - 8},  // the entry runs past the end
      {entry, (uint32_t)good.size() + 4},   // the name lies outside the file
      {pointCount, 0x10000000},             // more points than the file holds
      {pointCount, 0xFFFFFFFF},             // a negative point count
      {types, 0x40000000},                  // more event types than offsets
      {list, 0x7FFFFFFF},                   // more handlers than offsets
      {handler + 4, 5000},                  // more actions than offsets
      {handler + 8, (uint32_t)good.size() - 4},  // the action record runs past the end
  };
  for (const Case& c : cases) {
    file = good;
    gamedata::PutU32(file, c.at, c.value);
    EXPECT_TRUE(PrePass(file));
    EXPECT_FALSE(MainPass()) << c.at - at << " " << c.value;
    EXPECT_TRUE(Logged("Damaged game data file")) << c.at - at << " " << c.value;
    Object_Init();
    GameFileFixture::TearDown();
    GameFileFixture::SetUp();
  }
}

TEST_F(ObjtTest, TheTextDescriptionWritesObjectsAndTheirHandlers) {
  const char* text =
      "version 17\n"
      "object Wall solid depth=10 sprite=2\n"
      "event 3 2 0\n"
      "object -\n"
      "object Brick parent=0 invisible persistent\n"
      "event 4 0 0\n";
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &g, &error)) << error;
  ASSERT_TRUE(Load());
  EXPECT_EQ(Object_FindByName("Brick"), 2);
  CObject* brick = Object_FindByIndex(2);
  EXPECT_EQ(brick->m_parentIndex, 0);
  EXPECT_EQ(brick->m_flags & (OBJECTFLAG_VISIBLE | OBJECTFLAG_PERSISTENT), OBJECTFLAG_PERSISTENT);
  EXPECT_NE(brick->FindEvent(EVENT_STEP, EVENT_STEP_END), nullptr);
  EXPECT_NE(brick->FindOwnEvent(EVENT_COLLISION, 0), nullptr);
  EXPECT_EQ(Object_FindByIndex(0)->m_depth, 10);
  gamedata::GameData bad;
  EXPECT_FALSE(gamedata::ParseDescription("event 3 0 0\n", &bad, &error));
  EXPECT_FALSE(gamedata::ParseDescription("object X wobbly\n", &bad, &error));
}
}  // namespace
