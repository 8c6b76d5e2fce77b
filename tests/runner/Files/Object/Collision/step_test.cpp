// The collision step: pairs found through the index, each handler once per step, and
// static overlapping pairs found again every step.
#include <algorithm>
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
}  // namespace
