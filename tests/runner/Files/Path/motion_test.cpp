// Motion: friction and gravity, following a path with each end action through the
// step's motion stage, starting paths, and the movement cores that need no
// collision tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Path/Path.h"
#include "Files/Run/Step.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

using kwtest::MiniWorld;

namespace {
std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }

class MotionTest : public kwtest::RunnerTest {
 protected:
  MiniWorld world;
  int mover = -1;
  CInstance* inst = nullptr;

  void SetUp() override {
    mover = world.AddObject("mover");
    world.Handle(mover, EVENT_OTHER, 8);  // end of path
    world.Link();
    inst = world.Create(mover, 10, 20);
  }

  // An open path along x from 0 to `length`, every point at speed 100.
  static int Line(float length, bool closed = false) {
    const int index = Path_Add();
    CPath* p = Path_Data(index);
    p->SetClosed(closed);
    p->AddPoint(0, 0, 100);
    p->AddPoint(length, 0, 100);
    return index;
  }
  int EndEvents() const {
    int n = 0;
    for (const std::string& t : Trace()) n += t == "mover:7.8@mover";
    return n;
  }
};

TEST_F(MotionTest, FrictionSlowsTheSpeedToZeroWithoutTurning) {
  struct Case {
    float speed, friction;
    std::vector<float> speeds;
  } cases[] = {
      {3, 1, {2, 1, 0, 0}},
      {0.5f, 1, {0, 0}},
      {-3, 1, {-2, -1, 0}},
      {2, -1, {3, 4}},  // negative friction speeds up
      {0, 1, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    inst->SetDirection(0);
    inst->SetSpeed(c.speed);
    inst->friction = c.friction;
    for (float expected : c.speeds) {
      inst->ApplyFrictionGravity();
      EXPECT_FLOAT_EQ(inst->speed, expected);
      EXPECT_FLOAT_EQ(inst->hspeed, expected);
      EXPECT_EQ(inst->vspeed, 0);
    }
  }
}

TEST_F(MotionTest, GravityAddsToTheVelocityAndTheMotionStageMoves) {
  inst->gravity = 1;
  inst->gravity_direction = 270;
  for (int step = 1; step <= 3; ++step) {
    Step_Motion();
    EXPECT_FLOAT_EQ(inst->vspeed, (float)step);
    EXPECT_NEAR(inst->hspeed, 0, 1e-5);
    EXPECT_FLOAT_EQ(inst->speed, (float)step);
    EXPECT_FLOAT_EQ(inst->direction, 270);
  }
  EXPECT_FLOAT_EQ(inst->y, 20 + 1 + 2 + 3);
  EXPECT_NEAR(inst->x, 10, 1e-4);
}

TEST_F(MotionTest, FollowingAPathAdvancesBySpeedOverLengthAndKeepsOnlyADirection) {
  const int path = Line(100);
  inst->StartPath(path, 4, 1, 0, true, 0);
  const CInstancePathState* ps = inst->m_pPathState;
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->path_xstart, 10);
  EXPECT_EQ(ps->path_ystart, 20);
  Step_Motion();
  EXPECT_FLOAT_EQ(ps->path_position, 0.04f);
  EXPECT_FLOAT_EQ(inst->x, 14);
  EXPECT_FLOAT_EQ(inst->y, 20);
  EXPECT_EQ(inst->speed, 0);
  EXPECT_EQ(inst->direction, 0);
  // Scale 2 halves the fraction per step but doubles the distance on the ground; an
  // orientation of 90 turns the path upwards.
  inst->StartPath(path, 4, 2, 90, true, 0);
  Step_Motion();
  EXPECT_FLOAT_EQ(ps->path_position, 0.02f);
  EXPECT_NEAR(inst->x, 14, 1e-4);
  EXPECT_FLOAT_EQ(inst->y, 16);
  EXPECT_FLOAT_EQ(inst->direction, 90);
  // A point speed of 50% halves the advance.
  Path_Data(path)->ChangePoint(0, 0, 0, 50);
  Path_Data(path)->ChangePoint(1, 100, 0, 50);
  inst->StartPath(path, 4, 1, 0, true, 0);
  Step_Motion();
  EXPECT_FLOAT_EQ(ps->path_position, 0.02f);
}

TEST_F(MotionTest, EachEndActionAtTheEndOfAnOpenPath) {
  struct Case {
    int action;
    int index;        // path_index afterwards
    float position;   // path_position afterwards
    float speed;      // path_speed afterwards
    float xstart;     // origin afterwards
    float x;          // instance x afterwards
  } cases[] = {
      {0, 0, 1, 25, 10, 110},   // stop at the end (index checked separately)
      {1, 0, 0, 25, 10, 10},    // back to the start
      {2, 0, 0, 25, 110, 110},  // the origin moves on by the path's extent
      {3, 0, 1, -25, 10, 110},  // turn round
      {7, 0, 1, 25, 10, 110},   // unknown: stop at the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    Path_FreeAll();
    Trace().clear();
    const int path = Line(100);
    inst->SetPosition(10, 20);
    inst->StartPath(path, 25, 1, 0, true, c.action);
    for (int i = 0; i < 3; ++i) Step_Motion();
    EXPECT_EQ(EndEvents(), 0);
    Step_Motion();
    const CInstancePathState* ps = inst->m_pPathState;
    EXPECT_EQ(EndEvents(), 1);
    EXPECT_EQ(ps->path_index, c.action == 0 || c.action == 7 ? -1 : path);
    EXPECT_FLOAT_EQ(ps->path_position, c.position);
    EXPECT_FLOAT_EQ(ps->path_speed, c.speed);
    EXPECT_FLOAT_EQ(ps->path_xstart, c.xstart);
    EXPECT_FLOAT_EQ(inst->x, c.x);
    EXPECT_FLOAT_EQ(inst->y, 20);
  }
}

TEST_F(MotionTest, ContinuingShiftsTheOriginEachLapAndReversingWalksBack) {
  const int line = Line(100);
  inst->StartPath(line, 50, 1, 0, true, 2);
  for (int i = 0; i < 6; ++i) Step_Motion();
  EXPECT_FLOAT_EQ(inst->m_pPathState->path_xstart, 10 + 300);
  EXPECT_FLOAT_EQ(inst->x, 310);
  EXPECT_EQ(EndEvents(), 3);

  // Reverse on a closed square run forwards: at the end the speed turns negative and
  // the instance walks the square back, then forwards again.
  const int square = Path_Add();
  CPath* sq = Path_Data(square);
  sq->AddPoint(0, 0, 100);
  sq->AddPoint(100, 0, 100);
  sq->AddPoint(100, 100, 100);
  sq->AddPoint(0, 100, 100);
  inst->SetPosition(0, 0);
  inst->StartPath(square, 100, 1, 0, false, 3);
  std::vector<std::pair<float, float>> seen;
  for (int i = 0; i < 8; ++i) {
    Step_Motion();
    seen.emplace_back(inst->x, inst->y);
  }
  const std::vector<std::pair<float, float>> expected = {{100, 0}, {100, 100}, {0, 100}, {0, 0},
                                                         {0, 100}, {100, 100}, {100, 0}, {0, 0}};
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NEAR(seen[i].first, expected[i].first, 1e-3) << i;
    EXPECT_NEAR(seen[i].second, expected[i].second, 1e-3) << i;
  }
  EXPECT_FLOAT_EQ(inst->m_pPathState->path_speed, 100);
}

TEST_F(MotionTest, StartingAPath) {
  const int path = Path_Add();
  CPath* p = Path_Data(path);
  p->SetClosed(false);
  p->AddPoint(50, 60, 100);
  p->AddPoint(150, 60, 100);
  // Absolute: the instance goes to the start end and follows the path where it lies.
  inst->StartPath(path, 10, 1, 0, false, 0);
  const CInstancePathState* ps = inst->m_pPathState;
  EXPECT_EQ(inst->x, 50);
  EXPECT_EQ(inst->y, 60);
  EXPECT_EQ(ps->path_xstart, 50);
  EXPECT_EQ(ps->path_position, 0);
  Step_Motion();
  EXPECT_FLOAT_EQ(inst->x, 60);
  // A negative speed starts at the far end.
  inst->StartPath(path, -10, 1, 0, false, 0);
  EXPECT_EQ(inst->x, 150);
  EXPECT_EQ(ps->path_position, 1);
  EXPECT_EQ(ps->path_positionprevious, 1);
  Step_Motion();
  EXPECT_FLOAT_EQ(inst->x, 140);
  // A negative scale, a path without length, a missing path and path_end all stop it.
  inst->StartPath(path, 10, -1, 0, true, 0);
  EXPECT_EQ(ps->path_index, -1);
  const int point = Path_Add();
  Path_Data(point)->AddPoint(5, 5, 100);
  inst->StartPath(point, 10, 1, 0, true, 0);
  EXPECT_EQ(ps->path_index, -1);
  inst->StartPath(99, 10, 1, 0, true, 0);
  EXPECT_EQ(ps->path_index, -1);
  inst->StartPath(path, 10, 1, 0, true, 0);
  inst->StartPath(-1, 0, 1, 0, false, 0);
  EXPECT_EQ(ps->path_index, -1);
  const float x = inst->x;
  Step_Motion();
  EXPECT_EQ(inst->x, x);
  // A scale of 0 with speed 0 leaves the follower standing where the origin is.
  inst->StartPath(path, 0, 0, 0, true, 1);
  Step_Motion();
  EXPECT_FALSE(std::isnan(inst->x));
  EXPECT_FALSE(std::isnan(ps->path_position));
}

// An end-of-path handler that makes a new instance following a path it ends at once.
int s_spawnObject = -1;
int s_fastPath = -1;
void SpawnFollower(QXObjectBase* self, QXObjectBase* other) {
  MiniWorld::Trace(self, other);
  if (static_cast<CInstance*>(self)->object_index == s_spawnObject) return;
  CInstance* made = Instance_CreateDepth(s_spawnObject, 0, 0, 0, nullptr, nullptr);
  made->StartPath(s_fastPath, 1000, 1, 0, true, 1);
}

TEST(MotionStageTest, AnInstanceMadeDuringMotionGetsNoEndOfPathEventThatStep) {
  MiniWorld world;
  struct FreePaths {
    ~FreePaths() { Path_FreeAll(); }
  } freePaths;
  const int a = world.AddObject("a");
  const int b = world.AddObject("b");
  world.Handle(a, EVENT_OTHER, 8, SpawnFollower);
  world.Handle(b, EVENT_OTHER, 8, SpawnFollower);
  world.Link();
  s_spawnObject = b;
  s_fastPath = Path_Add();
  Path_Data(s_fastPath)->SetClosed(false);
  Path_Data(s_fastPath)->AddPoint(0, 0, 100);
  Path_Data(s_fastPath)->AddPoint(10, 0, 100);
  CInstance* first = world.Create(a);
  first->StartPath(s_fastPath, 1000, 1, 0, true, 0);
  Step_Motion();
  // a ended its path and made b, which reached its own end in the same stage.
  EXPECT_EQ(world.Room().m_active.count, 2);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"a:7.8@a"}));
  CInstance* made = world.Room().m_active.tail;
  EXPECT_FLOAT_EQ(made->m_pPathState->path_position, 0);  // restarted: it was followed
  Step_Motion();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"a:7.8@a", "b:7.8@b"}));
}

TEST_F(MotionTest, MovingTowardsAPoint) {
  inst->SetPosition(0, 0);
  inst->MoveTowardsPoint(30, -40, 5);
  EXPECT_FLOAT_EQ(inst->hspeed, 3);
  EXPECT_FLOAT_EQ(inst->vspeed, -4);
  EXPECT_FLOAT_EQ(inst->speed, 5);
  EXPECT_NEAR(inst->direction, 53.130102f, 1e-3);
  inst->MoveTowardsPoint(0, 10, 2);
  EXPECT_FLOAT_EQ(inst->vspeed, 2);
  EXPECT_FLOAT_EQ(inst->direction, 270);
}

TEST_F(MotionTest, SnappingRoundsHalvesToEvenMultiples) {
  struct Case {
    float x, y;
    double h, v;
    float ex, ey;
  } cases[] = {
      {23, 40, 16, 16, 16, 32}, {24, 40, 16, 16, 32, 32}, {1.5f, 2.5f, 1, 1, 2, 2},
      {23, 41, 0, 10, 23, 40},  {-23, 7, 16, -1, -16, 7},
  };
  for (const Case& c : cases) {
    inst->SetPosition(c.x, c.y);
    inst->MoveSnap(c.h, c.v);
    EXPECT_EQ(inst->x, c.ex) << c.x << "," << c.y;
    EXPECT_EQ(inst->y, c.ey) << c.x << "," << c.y;
  }
  Instance_MoveSnap(inst, 5, 5);
  EXPECT_EQ(inst->x, -15);
  std::string message;
  try {
    Instance_MoveSnap(g_Globals.global, 5, 5);
  } catch (const QXKTSException& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "current self is not an instance");
}
}  // namespace
