// Paths: the evaluated polyline of straight and smooth paths, positions along them,
// edits and transformations, the path table, and the PATH chunk written by the data
// file writer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/Variable.h"
#include "Files/Path/Path.h"
#include "fixtures/GameDataFixture.h"
#include "tools/gamedata/TextFormat.h"
#include "fixtures/RunnerTest.h"

namespace {

struct P {
  float x, y;
};

std::vector<P> EvaluatedPoints(const CPath& path) {
  std::vector<P> out;
  for (int i = 0; i < path.EvaluatedCount(); ++i) out.push_back({path.Evaluated()[i].x, path.Evaluated()[i].y});
  return out;
}

void Square(CPath* path, bool closed) {
  path->SetClosed(closed);
  for (P p : {P{0, 0}, P{100, 0}, P{100, 100}, P{0, 100}}) path->AddPoint(p.x, p.y, 100);
}

TEST(PathTest, StraightSquareEvaluatesToItsCornersClosedOrOpen) {
  CPath closed, open;
  Square(&closed, true);
  Square(&open, false);
  EXPECT_EQ(closed.EvaluatedCount(), 5);
  EXPECT_FLOAT_EQ(closed.GetLength(), 400);
  EXPECT_EQ(open.EvaluatedCount(), 4);
  EXPECT_FLOAT_EQ(open.GetLength(), 300);
  // The closing point is the first again, with the full length as its distance.
  const PathEvalPoint& end = closed.Evaluated()[4];
  EXPECT_EQ(end.x, 0);
  EXPECT_EQ(end.y, 0);
  EXPECT_FLOAT_EQ(end.distance, 400);
  // Positions by fraction of the length: a quarter of the closed square is a corner.
  float x, y, s;
  closed.GetPosition(0.25f, &x, &y, &s);
  EXPECT_FLOAT_EQ(x, 100);
  EXPECT_FLOAT_EQ(y, 0);
  closed.GetPosition(0.875f, &x, &y, &s);
  EXPECT_FLOAT_EQ(x, 0);
  EXPECT_FLOAT_EQ(y, 50);
}

TEST(PathTest, PositionsInterpolateAndClampAndAnEmptyPathSitsAtTheOrigin) {
  CPath line;
  line.SetClosed(false);
  line.AddPoint(0, 0, 50);
  line.AddPoint(100, 0, 150);
  struct Case {
    float t, x, y, speed;
  } cases[] = {{0.5f, 50, 0, 100}, {0, 0, 0, 50},     {1, 100, 0, 150},
               {-3, 0, 0, 50},    {7, 100, 0, 150}, {0.1f, 10, 0, 60}};
  for (const Case& c : cases) {
    float x, y, s;
    line.GetPosition(c.t, &x, &y, &s);
    EXPECT_NEAR(x, c.x, 1e-4) << c.t;
    EXPECT_NEAR(y, c.y, 1e-4) << c.t;
    EXPECT_NEAR(s, c.speed, 1e-4) << c.t;
  }
  CPath empty;
  EXPECT_EQ(empty.EvaluatedCount(), 0);
  EXPECT_EQ(empty.GetX(0.5f), 0);
  EXPECT_EQ(empty.GetY(0.5f), 0);
  EXPECT_EQ(empty.GetSpeed(0.5f), 100);
  // A single point (no length) is the position everywhere.
  CPath one;
  one.SetClosed(false);
  one.AddPoint(7, 9, 30);
  EXPECT_EQ(one.GetX(0.5f), 7);
  EXPECT_EQ(one.GetSpeed(1), 30);
  // Coinciding points: the first of the pair.
  CPath doubled;
  doubled.SetClosed(false);
  doubled.AddPoint(0, 0, 100);
  doubled.AddPoint(50, 0, 100);
  doubled.AddPoint(50, 0, 20);
  doubled.AddPoint(100, 0, 100);
  EXPECT_FLOAT_EQ(doubled.GetX(0.5f), 50);
  EXPECT_FLOAT_EQ(doubled.GetSpeed(0.5f), 20);
}

TEST(PathTest, SettersKeepKindAndPrecisionInRange) {
  CPath path;
  EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
  EXPECT_TRUE(path.GetClosed());
  EXPECT_EQ(path.GetPrecision(), 4);
  path.SetPrecision(12);
  EXPECT_EQ(path.GetPrecision(), 8);
  path.SetPrecision(-3);
  EXPECT_EQ(path.GetPrecision(), 0);
  path.SetKind(1);
  EXPECT_EQ(path.GetKind(), PATH_KIND_SMOOTH);
  path.SetKind(5);
  EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
  const PathPoint& none = path.GetPoint(3);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.speed, 1);
}

TEST(PathTest, SmoothOpenPathFollowsTheQuadraticCurveThroughItsMiddlePoint) {
  CPath path;
  path.SetClosed(false);
  path.SetKind(PATH_KIND_SMOOTH);
  path.AddPoint(0, 0, 100);
  path.AddPoint(20, 0, 100);
  path.AddPoint(20, 20, 100);
  path.SetPrecision(0);
  std::vector<P> ends = EvaluatedPoints(path);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1].x, 20);
  EXPECT_EQ(ends[1].y, 20);

  path.SetPrecision(4);
  std::vector<P> pts = EvaluatedPoints(path);
  ASSERT_GT(pts.size(), 4u);
  EXPECT_EQ(pts.front().x, 0);
  EXPECT_EQ(pts.back().y, 20);
  // The inner points lie, in order, on the curve from (10, 0) through the control
  // point (20, 0) to (20, 10): x = 10 + 20t - 10t^2, y = 10t^2.
  float previousT = -1;
  for (size_t i = 1; i + 1 < pts.size(); ++i) {
    const float t = std::sqrt(pts[i].y / 10);
    EXPECT_NEAR(pts[i].x, 10 + 20 * t - 10 * t * t, 1e-3) << i;
    EXPECT_GT(t, previousT);
    previousT = t;
    if (i >= 2) {
      EXPECT_LE(std::fabs(pts[i].x - pts[i - 1].x), 4.5f) << i;
      EXPECT_LE(std::fabs(pts[i].y - pts[i - 1].y), 4.5f) << i;
    }
  }
  // A closed smooth path ends where it starts.
  path.SetClosed(true);
  std::vector<P> loop = EvaluatedPoints(path);
  EXPECT_EQ(loop.front().x, loop.back().x);
  EXPECT_EQ(loop.front().y, loop.back().y);

  // Ten far-apart points at precision 1 give one inner point a segment: the closing
  // copy of the first point then lands exactly when the polyline has to grow.
  CPath ring;
  ring.SetKind(PATH_KIND_SMOOTH);
  ring.SetPrecision(1);
  for (int i = 0; i < 10; ++i) {
    const float a = (float)i * 0.6283185f;
    ring.AddPoint(200 * std::cos(a), 200 * std::sin(a), 100);
  }
  std::vector<P> closedRing = EvaluatedPoints(ring);
  ASSERT_EQ(closedRing.size(), 11u);
  EXPECT_EQ(closedRing.front().x, closedRing.back().x);
  EXPECT_EQ(closedRing.front().y, closedRing.back().y);
}

TEST(PathTest, EditsAndTransformationsRecomputeThePolyline) {
  CPath path;
  path.SetClosed(false);
  path.AddPoint(-10, 0, 100);
  path.AddPoint(10, 0, 100);
  path.Rotate(90);
  EXPECT_NEAR(path.GetPoint(0).x, 0, 1e-4);
  EXPECT_NEAR(path.GetPoint(0).y, 10, 1e-4);
  EXPECT_NEAR(path.GetPoint(1).x, 0, 1e-4);
  EXPECT_NEAR(path.GetPoint(1).y, -10, 1e-4);

  path.Clear();
  path.AddPoint(0, 0, 100);
  path.AddPoint(10, 20, 100);
  path.Flip();  // about the centre (5, 10)
  EXPECT_EQ(path.GetPoint(0).y, 20);
  path.Mirror();
  EXPECT_EQ(path.GetPoint(0).x, 10);
  path.Rescale(2, 3);  // centre (5, 10): x 10 -> 15, y 20 -> 40
  EXPECT_EQ(path.GetPoint(0).x, 15);
  EXPECT_EQ(path.GetPoint(0).y, 40);
  path.Shift(1, 1);
  EXPECT_EQ(path.GetPoint(1).x, -4);
  path.Reverse();
  EXPECT_EQ(path.GetPoint(0).x, -4);

  path.Clear();
  path.AddPoint(0, 0, 100);
  path.AddPoint(30, 0, 100);
  path.InsertPoint(1, 10, 0, 100);
  path.InsertPoint(9, 99, 99, 99);  // out of range: nothing
  path.ChangePoint(2, 20, 0, 100);
  EXPECT_EQ(path.GetNumber(), 3);
  EXPECT_FLOAT_EQ(path.GetLength(), 20);  // open: 0 -> 10 -> 20
  path.DeletePoint(0);
  EXPECT_EQ(path.GetPoint(0).x, 10);
  path.Append(&path);
  EXPECT_EQ(path.GetNumber(), 4);
  EXPECT_EQ(path.GetPoint(3).x, 20);
  CPath copy;
  copy.Assign(&path);
  EXPECT_EQ(copy.GetNumber(), 4);
  EXPECT_FLOAT_EQ(copy.GetLength(), path.GetLength());
  // Many insertions at the front keep every point.
  for (int i = 0; i < 40; ++i) copy.InsertPoint(0, (float)-i, 0, 100);
  EXPECT_EQ(copy.GetNumber(), 44);
  EXPECT_EQ(copy.GetPoint(0).x, -39);
  EXPECT_EQ(copy.GetPoint(43).x, 20);
}

TEST(PathTest, PointsAddedOneByOneMeasureExactlyAsAWholeRecompute) {
  // Irrational legs, so a sum taken in another order or precision would differ.
  std::vector<PathPoint> points;
  for (int i = 0; i < 60; ++i) points.push_back({(float)(i * 7 % 13) * 1.3f, (float)(i * i % 17) * 0.7f, 100.0f + i});
  for (bool closed : {false, true}) {
    SCOPED_TRACE(closed ? "closed" : "open");
    CPath built, loaded;
    built.SetClosed(closed);
    for (const PathPoint& p : points) {
      built.AddPoint(p.x, p.y, p.speed);
      loaded.Load(PATH_KIND_STRAIGHT, closed, 4, points.data(), built.GetNumber());
      ASSERT_EQ(built.EvaluatedCount(), loaded.EvaluatedCount());
      for (int i = 0; i < built.EvaluatedCount(); ++i) {
        const PathEvalPoint &a = built.Evaluated()[i], &b = loaded.Evaluated()[i];
        ASSERT_EQ(a.x, b.x);
        ASSERT_EQ(a.y, b.y);
        ASSERT_EQ(a.speed, b.speed);
        ASSERT_EQ(a.distance, b.distance) << "point " << i;
      }
      ASSERT_EQ(built.GetLength(), loaded.GetLength());
    }
  }
}

class PathTableTest : public kwtest::RunnerTest {
 protected:
  // With the script-variable names made, runtime errors are raised as exceptions.
  void SetUp() override { Variable_InitNames(0, 8); }
};

TEST_F(PathTableTest, AddDeleteAndLookUpPaths) {
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Path_Add(), i);
  EXPECT_STREQ(Path_GetName(2), "__newpath2");
  EXPECT_TRUE(Path_Data(2)->GetClosed());
  EXPECT_EQ(Path_FindByName("__newpath3"), 3);
  EXPECT_TRUE(Path_Delete(2));
  EXPECT_FALSE(Path_Delete(2));
  EXPECT_EQ(Path_Data(2), nullptr);
  EXPECT_STREQ(Path_GetName(2), "<undefined>");
  EXPECT_EQ(Path_FindByName("__newpath2"), -1);
  EXPECT_EQ(Path_Add(), 4);  // the count, not the empty slot
  EXPECT_EQ(Path_CountExisting(), 4);
  EXPECT_EQ(Path_Data(-1), nullptr);
  EXPECT_EQ(Path_Data(99), nullptr);

  Path_Data(0)->AddPoint(5, 5, 100);
  const int copy = Path_Duplicate(0);
  EXPECT_EQ(copy, 5);
  EXPECT_STREQ(Path_GetName(copy), "__newpath5");
  EXPECT_EQ(Path_Data(copy)->GetNumber(), 1);
  EXPECT_EQ(Path_Duplicate(2), -1);
  // Growth after an exact-size duplicate keeps the table whole.
  for (int i = 0; i < 20; ++i) Path_Add();
  EXPECT_EQ(Path_Count(), 26);
  EXPECT_EQ(Path_Data(copy)->GetPoint(0).x, 5);

  EXPECT_TRUE(Path_Assign(2, 0));  // an empty slot gets a new path
  EXPECT_EQ(Path_Data(2)->GetNumber(), 1);
  EXPECT_FALSE(Path_Assign(99, 0));
  EXPECT_FALSE(Path_Assign(1, 99));
  std::string message;
  try {
    Path_Assign(1, 1);
  } catch (const QXKTSException& e) {
    message = e.Message();
  }
  EXPECT_EQ(message, "ERROR: Can not assign a path to itself!");
}

// --- the PATH chunk ------------------------------------------------------------------------

class PathChunkTest : public GameFileFixture {
 protected:
  gamedata::GameData g = GameData_Minimal(17);
  std::vector<uint8_t> file;


  bool Load() {
    file = gamedata::Write(g);
    return PrePass(file) && MainPass();
  }
};

TEST_F(PathChunkTest, PathsWrittenByTheWriterReadBack) {
  gamedata::Path square;
  square.name = "square";
  square.points = {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}, {0, 100, 100}};
  gamedata::Path hole;
  hole.present = false;
  gamedata::Path curve;
  curve.name = "curve";
  curve.smooth = true;
  curve.closed = false;
  curve.precision = 0;
  curve.points = {{0, 0, 100}, {40, 0, 100}, {40, 30, 100}};
  gamedata::Path empty;
  empty.name = "empty";
  g.paths = {square, hole, curve, empty};
  Path_Add();  // replaced by the load
  ASSERT_TRUE(Load());
  EXPECT_EQ(Path_Count(), 4);
  EXPECT_EQ(Path_CountExisting(), 3);
  EXPECT_EQ(Path_Data(1), nullptr);
  EXPECT_EQ(Path_FindByName("square"), 0);
  const CPath* s = Path_Data(0);
  EXPECT_EQ(s->GetKind(), PATH_KIND_STRAIGHT);
  EXPECT_TRUE(s->GetClosed());
  EXPECT_EQ(s->GetPrecision(), 4);
  EXPECT_EQ(s->GetNumber(), 4);
  EXPECT_EQ(s->GetPoint(1).speed, 50);
  EXPECT_FLOAT_EQ(s->GetLength(), 400);
  const CPath* c = Path_Data(2);
  EXPECT_STREQ(Path_GetName(2), "curve");
  EXPECT_EQ(c->GetKind(), PATH_KIND_SMOOTH);
  EXPECT_FALSE(c->GetClosed());
  EXPECT_EQ(c->GetPrecision(), 0);
  EXPECT_EQ(c->EvaluatedCount(), 2);
  EXPECT_FLOAT_EQ(c->GetLength(), 50);
  EXPECT_EQ(Path_Data(3)->GetNumber(), 0);
  // A new path goes after the loaded ones.
  EXPECT_EQ(Path_Add(), 4);
}

TEST_F(PathChunkTest, TheTextDescriptionWritesPaths) {
  const char* text =
      "version 17\n"
      "path line open precision=2\n"
      "point 0 0\n"
      "point 30 40 25\n"
      "path -\n"
      "path \"smooth loop\" smooth\n"
      "point 1 2\n";
  std::string error;
  ASSERT_TRUE(gamedata::ParseDescription(text, &g, &error)) << error;
  ASSERT_TRUE(Load());
  const CPath* line = Path_Data(0);
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->GetClosed());
  EXPECT_EQ(line->GetPrecision(), 2);
  EXPECT_FLOAT_EQ(line->GetLength(), 50);
  EXPECT_EQ(line->GetPoint(0).speed, 100);
  EXPECT_EQ(line->GetPoint(1).speed, 25);
  EXPECT_EQ(Path_Data(1), nullptr);
  EXPECT_EQ(Path_FindByName("smooth loop"), 2);
  EXPECT_EQ(Path_Data(2)->GetKind(), PATH_KIND_SMOOTH);
  gamedata::GameData bad;
  EXPECT_FALSE(gamedata::ParseDescription("point 1 2\n", &bad, &error));
  EXPECT_FALSE(gamedata::ParseDescription("path p wobbly\n", &bad, &error));
}

TEST_F(PathChunkTest, DamagedEntriesFailTheLoadAndAddNoPath) {
  gamedata::Path a;
  a.name = "a";
  a.points = {{0, 0, 100}, {10, 0, 100}};
  g.paths = {a};
  const std::vector<uint8_t> good = gamedata::Write(g);
  uint32_t size = 0;
  const uint32_t at = gamedata::FindChunk(good, "PATH", &size);
  ASSERT_NE(at, 0u);
  const uint32_t entry = gamedata::GetU32(good, at + 4);
  struct Case {
    const char* what;
    uint32_t at, value;
  } cases[] = {
      {"more paths than offsets", at, 1000},
      {"an entry past the end", at + 4, (uint32_t)good.size() - 8},
      {"a name outside the file", entry, (uint32_t)good.size() + 4},
      {"more points than the file holds", entry + 16, 0x10000000},
      {"a negative point count", entry + 16, 0xFFFFFFFF},
      {"a precision beyond 8", entry + 12, 9},
      {"a negative precision", entry + 12, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    file = good;
    gamedata::PutU32(file, c.at, c.value);
    EXPECT_TRUE(PrePass(file));
    // The main pass starts the path table afresh; a damaged entry adds nothing to it.
    Path_Add();
    EXPECT_FALSE(MainPass());
    EXPECT_TRUE(Logged("Damaged game data file"));
    EXPECT_EQ(Path_Count(), 0);
    GameFileFixture::TearDown();
    GameFileFixture::SetUp();
  }
}

}  // namespace
