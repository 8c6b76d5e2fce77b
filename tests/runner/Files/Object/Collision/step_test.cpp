// The collision step: pairs found through the index, each handler once per step, and
// static overlapping pairs found again every step.
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "CollisionWorld.h"

namespace {
using colltest::AddSprite;
using kwtest::MiniWorld;

int Count(const std::string& entry) {
  const auto& log = MiniWorld::TraceLog();
  return (int)std::count(log.begin(), log.end(), entry);
}

class StepTest : public colltest::CollisionTest {
 public:
  CInstance* MakeB(float x, float y) { return Make(b, x, y, sprite); }

 protected:
  int a = world.AddObject("a");
  int b = world.AddObject("b");
  int bystander = world.AddObject("bystander");
  int sprite = AddSprite(0, 0, 9, 9);
  std::string aHits, bHits;
  void SetUp() override {
    aHits = "a:4." + std::to_string(b) + "@a";
    bHits = "b:4." + std::to_string(a) + "@b";
  }
  void Step() {
    MiniWorld::TraceLog().clear();
    Step_Collisions();
  }
};

TEST_F(StepTest, AStaticOverlappingPairFiresEveryStepEachHandlerOnce) {
  world.Handle(a, EVENT_COLLISION, b);
  world.Handle(b, EVENT_COLLISION, a);
  world.Link();
  Make(a, 0, 0, sprite);
  Make(b, 5, 5, sprite);
  Make(bystander, 3, 3, sprite);
  for (int step = 0; step < 4; ++step) {
    Step();
    EXPECT_EQ(Count(aHits), 1) << step;
    EXPECT_EQ(Count(bHits), 1) << step;
    EXPECT_EQ(MiniWorld::TraceLog().size(), 2u) << step;
    EXPECT_EQ(g_SpatialIndex.collisionEventCount, 1) << step;
  }
}

TEST_F(StepTest, OneSidedHandlersAndPairsThatStopTouching) {
  world.Handle(a, EVENT_COLLISION, b);
  world.Link();
  CInstance* first = Make(a, 0, 0, sprite);
  CInstance* second = Make(b, 5, 0, sprite);
  CInstance* third = Make(b, 8, 0, sprite);
  Step();
  EXPECT_EQ(Count(aHits), 2);  // one event per partner
  EXPECT_EQ(MiniWorld::TraceLog().size(), 2u);
  // Edge to edge in float mode: candidates for the index, but no collision.
  second->SetPosition(10, 0);
  third->SetPosition(40, 0);
  Step();
  EXPECT_TRUE(MiniWorld::TraceLog().empty());
  Step();
  EXPECT_TRUE(MiniWorld::TraceLog().empty());
  // Inactive instances take no part.
  third->SetPosition(2, 2);
  third->SetDeactivated(true);
  Step();
  EXPECT_TRUE(MiniWorld::TraceLog().empty());
  first->SetPosition(1, 0);
  second->m_instFlags |= INSTFLAG_DESTROYED;
  Step();
  EXPECT_TRUE(MiniWorld::TraceLog().empty());
}

TEST_F(StepTest, SolidPairsGoBackToWhereTheyWere) {
  world.Handle(a, EVENT_COLLISION, b);
  world.Object(b)->m_flags |= OBJECTFLAG_SOLID;
  world.Link();
  Make(b, 0, 0, sprite);
  CInstance* mover = Make(a, 30, 0, sprite);
  mover->xprevious = 30;
  mover->SetPosition(5, 0);
  Step();
  EXPECT_EQ(Count(aHits), 1);
  EXPECT_EQ(mover->x, 30);
  Step();
  EXPECT_TRUE(MiniWorld::TraceLog().empty());
}

TEST_F(StepTest, InstancesMadeByAHandlerJoinTheNextStep) {
  static StepTest* s_test;
  s_test = this;
  world.Handle(a, EVENT_COLLISION, b, [](QXObjectBase* self, QXObjectBase* other) {
    MiniWorld::Trace(self, other);
    if (MiniWorld::TraceLog().size() == 1) s_test->MakeB(2, 2);
  });
  world.Link();
  Make(a, 0, 0, sprite);
  Make(b, 5, 0, sprite);
  Step();
  EXPECT_EQ(Count(aHits), 1);
  Step();
  EXPECT_EQ(Count(aHits), 2);
}

// The pairs a search of the whole tree finds: each instance on the check list, in list
// order, against every instance not checked before it whose object has a Collision
// event with it, either way round, those partners in the order of their ids.
struct WholeSearch {
  CInstance* self;
  std::set<CInstance*>* checked;
  std::vector<std::pair<CInstance*, CInstance*>>* pairs;
};

bool CollectPartner(CInstance* u, void* c) {
  WholeSearch* s = static_cast<WholeSearch*>(c);
  CInstance* d = s->self;
  if (u == d || s->checked->count(u) || !u->m_pObject || !d->m_pObject) return true;
  if (d->m_pObject->HasEvent(EVENT_COLLISION, u->object_index) || u->m_pObject->HasEvent(EVENT_COLLISION, d->object_index)) {
    s->pairs->emplace_back(d, u);
  }
  return true;
}

std::vector<std::pair<CInstance*, CInstance*>> PairsOfAWholeSearch() {
  Instance_FlushRefreshList();
  std::vector<std::pair<CInstance*, CInstance*>> pairs;
  std::set<CInstance*> checked;
  for (CInstance* d = Instance_CollisionCheckListHead(); d; d = Instance_CollisionCheckListNext(d)) {
    if (!d->IsActive()) continue;
    const InstanceBox b = d->BBox();
    WholeSearch s{d, &checked, &pairs};
    const size_t first = pairs.size();
    Instance_SearchIndex(Instance_GetRTree(), RTreeRect{{b.left, b.top}, {b.right, b.bottom}}, CollectPartner, &s);
    std::sort(pairs.begin() + (long)first, pairs.end(),
              [](const auto& p, const auto& q) { return p.second->id < q.second->id; });
    checked.insert(d);
  }
  return pairs;
}

// Instances that touch several partners of several objects among many that collide
// with nothing near them: the step finds the pairs a whole search finds, in the same
// order, step after step as instances move, leave, change object and gain handlers.
TEST_F(StepTest, PairsComeInCheckListOrderAndEachInstancesPartnersInIdOrder) {
  const int c = world.AddObject("c");
  const int loner = world.AddObject("loner");
  const int nobody = world.AddObject("nobody");
  world.Handle(a, EVENT_COLLISION, b);
  world.Handle(a, EVENT_COLLISION, c);
  world.Handle(b, EVENT_COLLISION, a);
  world.Handle(c, EVENT_COLLISION, c);
  world.Handle(loner, EVENT_COLLISION, nobody);  // in the tree, partner of no one here
  world.Link();
  std::mt19937 rng(5);
  auto coord = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<CInstance*> all;
  const int objects[] = {a, b, c, loner, loner, loner};
  for (int i = 0; i < 400; ++i) {
    const int object = objects[rng() % 6];
    // The loners mostly keep to their own side, so whole subtrees hold only them.
    const float x0 = object == loner && rng() % 4 != 0 ? 200 : 0;
    all.push_back(Make(object, coord(x0, x0 + 200), coord(0, 200), sprite));
  }
  size_t totalPairs = 0, sharedSeekers = 0;
  for (int step = 0; step < 12; ++step) {
    for (CInstance* inst : all) {
      if (rng() % 3 == 0) inst->SetPosition(inst->x + coord(-8, 8), inst->y + coord(-8, 8));
    }
    if (step == 4) all[7]->SetDeactivated(true);
    if (step == 6) {
      // A loner touching an instance of a turns into b without moving; the instance
      // of a looks first, so only its search can find the new pair.
      CInstance *changed = nullptr, *seeker = nullptr;
      for (CInstance* l : all) {
        for (CInstance* i : all) {
          if (l->object_index == loner && i->object_index == a && l->Collision_Instance(i, false)) {
            changed = l;
            seeker = i;
          }
        }
      }
      ASSERT_TRUE(changed);
      changed->SetObjectIndex(b, true);
      changed->MarkCollisionDirty();
      Instance_FlushRefreshList();
      seeker->SetPosition(seeker->x + 0.25f, seeker->y);
    }
    // A handler added while the game runs: the loners become partners of a.
    if (step == 9) world.Handle(loner, EVENT_COLLISION, a);
    const auto expected = PairsOfAWholeSearch();
    Step();
    std::vector<std::pair<CInstance*, CInstance*>> found;
    for (int i = 0; i < g_SpatialIndex.pairs.count; ++i) {
      found.emplace_back(g_SpatialIndex.pairs.items[i].inst, g_SpatialIndex.pairs.items[i].other);
    }
    ASSERT_EQ(found, expected) << step;
    totalPairs += found.size();
    for (size_t i = 1; i < found.size(); ++i) sharedSeekers += found[i].first == found[i - 1].first;
  }
  EXPECT_GT(totalPairs, 100u);
  EXPECT_GT(sharedSeekers, 20u);  // many instances with several partners in one step
}
}  // namespace
