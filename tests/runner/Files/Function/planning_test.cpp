// Motion planning through the built-ins: linear and potential steps and paths, the
// potential settings, and motion grids with their route search.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "BuiltinWorld.h"
#include "fixtures/DrawnVertices.h"
#include "fixtures/RecordingGpu.h"

namespace {
using namespace bitest;

class PlanningBuiltins : public MoverTest {
 protected:
  void Place(float x, float y, float direction = 0) {
    me->SetPosition(x, y);
    me->SetDirection(direction);
  }
  static std::vector<std::pair<float, float>> Points(int path) {
    std::vector<std::pair<float, float>> out;
    const CPath* p = Path_Data(path);
    for (int i = 0; i < p->GetNumber(); ++i) out.emplace_back(p->GetPoint(i).x, p->GetPoint(i).y);
    return out;
  }
  typedef std::vector<std::pair<float, float>> PointList;
};

TEST_F(PlanningBuiltins, PotentialSettingsAreAtLeastOne) {
  Call("mp_potential_settings", {Real(0), Real(0), Real(0), Bool(false)});
  const MPPotentialSettings& s = MPPlan_GetPotentialSettings();
  EXPECT_EQ(s.maxRotation, 1);
  EXPECT_EQ(s.rotationStep, 1);
  EXPECT_EQ(s.ahead, 1);
  EXPECT_FALSE(s.onSpot);
  Call("mp_potential_settings", {Real(45), Real(15), Real(2.5), Bool(true)});
  EXPECT_EQ(s.maxRotation, 45);
  EXPECT_EQ(s.rotationStep, 15);
  EXPECT_EQ(s.ahead, 2.5f);
  EXPECT_TRUE(s.onSpot);
}

TEST_F(PlanningBuiltins, LinearStepsMoveWhileTheWayIsFree) {
  Make(wall, 50, -100, tall);
  Make(thing, 200, -100, tall);  // not solid
  struct Case {
    const char* name;
    float x, y, gx, gy, step;
    RValue last;  // checkall or object
    double result;
    float ex, ey, direction;
  } cases[] = {
      {"mp_linear_step", 0, 300, 100, 300, 10, Bool(false), 0, 10, 300, 0},
      {"mp_linear_step", 0, 300, 0, 400, 10, Bool(false), 0, 0, 310, 270},
      {"mp_linear_step", 95, 300, 100, 300, 10, Bool(false), 1, 100, 300, 0},
      {"mp_linear_step", 7, 8, 7, 8, 10, Bool(false), 1, 7, 8, 45},  // at the goal: untouched
      {"mp_linear_step", 35, 0, 100, 0, 10, Bool(false), 0, 35, 0, 45},
      {"mp_linear_step", 35, 0, 41, 0, 10, Bool(false), 1, 35, 0, 45},  // a blocked goal within reach
      {"mp_linear_step", 185, 0, 300, 0, 10, Bool(false), 0, 195, 0, 0},
      {"mp_linear_step", 185, 0, 300, 0, 10, Bool(true), 0, 185, 0, 45},
      {"mp_linear_step_object", 185, 0, 300, 0, 10, Real(thing), 0, 185, 0, 45},
      {"mp_linear_step_object", 35, 0, 100, 0, 10, Real(thing), 0, 45, 0, 0},
  };
  for (const Case& c : cases) {
    Place(c.x, c.y, 45);
    EXPECT_EQ(Text(c.name, {Real(c.gx), Real(c.gy), Real(c.step), c.last}, me), RealText(c.result))
        << c.name << " from " << c.x << "," << c.y;
    EXPECT_NEAR(me->x, c.ex, 1e-4) << c.name << " from " << c.x << "," << c.y;
    EXPECT_NEAR(me->y, c.ey, 1e-4) << c.name << " from " << c.x << "," << c.y;
    EXPECT_NEAR(me->direction, c.direction, 1e-3) << c.name << " from " << c.x << "," << c.y;
  }
}

TEST_F(PlanningBuiltins, LinearPathsLeaveTheInstanceWhereItWas) {
  Make(wall, 50, -100, tall);
  const int path = Path_Add();
  Place(0, 300, 90);
  EXPECT_EQ(Text("mp_linear_path", {Real(path), Real(35), Real(300), Real(10), Bool(false)}, me), RealText(1));
  EXPECT_EQ(Points(path), (PointList{{0, 300}, {10, 300}, {20, 300}, {30, 300}, {35, 300}}));
  EXPECT_FALSE(Path_Data(path)->GetClosed());
  EXPECT_EQ(Path_Data(path)->GetKind(), PATH_KIND_STRAIGHT);
  EXPECT_EQ(me->x, 0);
  EXPECT_EQ(me->y, 300);
  EXPECT_NEAR(me->direction, 90, 1e-4);
  // Blocked before the goal: the route so far and 0.
  Place(25, 0);
  EXPECT_EQ(Text("mp_linear_path_object", {Real(path), Real(100), Real(0), Real(10), Real(wall)}, me), RealText(0));
  EXPECT_EQ(Points(path), (PointList{{25, 0}, {35, 0}}));
  EXPECT_EQ(me->x, 25);
  EXPECT_EQ(Text("mp_linear_path", {Real(path), Real(100), Real(0), Real(0), Bool(false)}, me), RealText(0));
  EXPECT_EQ(ErrorOf([&] {
              Call("mp_linear_path", {Real(path + 1), Real(1), Real(1), Real(1), Bool(false)}, me);
            }),
            "Trying to assign to a non-existing path.");
  g_Error.suppressErrors = true;
  EXPECT_EQ(Text("mp_potential_path", {Real(-1), Real(1), Real(1), Real(1), Real(2), Bool(false)}, me), "undefined");
  EXPECT_EQ(Text("mp_grid_path", {Real(0), Real(99), Real(1), Real(1), Real(1), Real(1), Bool(false)}), "undefined");
  g_Error.suppressErrors = false;
}

TEST_F(PlanningBuiltins, PotentialStepsTurnAtMostTheMaximumRotation) {
  // The goal lies straight down, the instance faces right: the first direction within
  // 30 degrees of its own is 330.
  Place(0, 300, 0);
  EXPECT_EQ(Text("mp_potential_step", {Real(0), Real(400), Real(5), Bool(false)}, me), RealText(0));
  EXPECT_NEAR(me->direction, 330, 1e-3);
  EXPECT_NEAR(me->x, 4.330127, 1e-3);
  EXPECT_NEAR(me->y, 302.5, 1e-3);
  // Facing the goal: straight at it; within a step: onto it.
  Place(0, 300, 270);
  Call("mp_potential_step", {Real(0), Real(400), Real(5), Bool(false)}, me);
  EXPECT_NEAR(me->y, 305, 1e-3);
  EXPECT_EQ(Text("mp_potential_step", {Real(0), Real(308), Real(5), Bool(false)}, me), RealText(1));
  EXPECT_NEAR(me->y, 308, 1e-3);
  // Walled in: it turns on the spot, or not at all without onspot.
  Make(wall, 12, -100, tall);
  Place(0, 0, 0);
  Call("mp_potential_settings", {Real(30), Real(10), Real(3), Bool(true)});
  Call("mp_potential_step_object", {Real(100), Real(0), Real(5), Real(wall)}, me);
  EXPECT_EQ(me->x, 0);
  EXPECT_NEAR(me->direction, 30, 1e-3) << "the only tries that fit the turn are blocked ahead";
  Call("mp_potential_settings", {Real(10), Real(10), Real(3), Bool(false)});
  Place(0, 0, 0);
  Call("mp_potential_step", {Real(100), Real(0), Real(5), Bool(false)}, me);
  EXPECT_EQ(me->x, 0);
  EXPECT_NEAR(me->direction, 0, 1e-3);
}

TEST_F(PlanningBuiltins, PotentialPathsGoAroundAndGiveUp) {
  const int block = kwtest::AddSprite(0, 0, 19, 19);
  Make(wall, 60, 290, block);
  const int path = Path_Add();
  Place(0, 300, 0);
  EXPECT_EQ(Text("mp_potential_path", {Real(path), Real(200), Real(300), Real(4), Real(4), Bool(false)}, me),
            RealText(1));
  const PointList points = Points(path);
  ASSERT_GE(points.size(), 3u);
  EXPECT_EQ(points.front(), std::make_pair(0.0f, 300.0f));
  EXPECT_EQ(points.back(), std::make_pair(200.0f, 300.0f));
  for (const auto& p : points) EXPECT_TRUE(CInstance::PlaceFree(me, p.first, p.second)) << p.first << "," << p.second;
  EXPECT_EQ(me->x, 0);
  EXPECT_EQ(me->y, 300);
  // Shut in a box: too long, or stalled.
  const int side = kwtest::AddSprite(0, 0, 9, 59);
  const int lid = kwtest::AddSprite(0, 0, 59, 9);
  Make(wall, 500, 480, lid);
  Make(wall, 500, 530, lid);
  Make(wall, 500, 480, side);
  Make(wall, 550, 480, side);
  Place(520, 500, 0);
  EXPECT_EQ(Text("mp_potential_path", {Real(path), Real(800), Real(500), Real(4), Real(3), Bool(false)}, me),
            RealText(0));
  EXPECT_EQ(me->x, 520);
  EXPECT_EQ(Text("mp_potential_path", {Real(path), Real(800), Real(500), Real(4), Real(0.5), Bool(false)}, me),
            RealText(0));
}

TEST_F(PlanningBuiltins, GridCellsAndRectangles) {
  const int g0 = (int)Call("mp_grid_create", {Real(100), Real(50), Real(10), Real(8), Real(10), Real(10)}).val;
  const int g1 = (int)Call("mp_grid_create", {Real(0), Real(0), Real(3), Real(3), Real(10), Real(10)}).val;
  EXPECT_EQ(g0, 0);
  EXPECT_EQ(g1, 1);
  Call("mp_grid_destroy", {Real(g0)});
  EXPECT_EQ(Text("mp_grid_get_cell", {Real(g0), Real(0), Real(0)}), RealText(-1));
  const int g = (int)Call("mp_grid_create", {Real(100), Real(50), Real(10), Real(8), Real(10), Real(10)}).val;
  EXPECT_EQ(g, 0) << "the empty slot is reused";

  auto cell = [&](int h, int v) { return Call("mp_grid_get_cell", {Real(g), Real(h), Real(v)}).val; };
  auto blocked = [&] {
    int n = 0;
    for (int h = 0; h < 10; ++h) {
      for (int v = 0; v < 8; ++v) n += cell(h, v) == -1;
    }
    return n;
  };
  Call("mp_grid_add_cell", {Real(g), Real(9), Real(7)});
  Call("mp_grid_add_cell", {Real(g), Real(10), Real(0)});  // outside: ignored
  EXPECT_EQ(cell(9, 7), -1);
  EXPECT_EQ(cell(10, 0), -1);
  EXPECT_EQ(cell(-1, 0), -1);
  EXPECT_EQ(blocked(), 1);
  Call("mp_grid_clear_cell", {Real(g), Real(9), Real(7)});
  EXPECT_EQ(cell(9, 7), 0);
  // Corners in either order; columns 0..2, rows 0..2.
  Call("mp_grid_add_rectangle", {Real(g), Real(125), Real(75), Real(105), Real(55)});
  EXPECT_EQ(blocked(), 9);
  EXPECT_EQ(cell(2, 2), -1);
  EXPECT_EQ(cell(3, 2), 0);
  Call("mp_grid_clear_rectangle", {Real(g), Real(110), Real(60), Real(110), Real(60)});
  EXPECT_EQ(cell(1, 1), 0);
  EXPECT_EQ(blocked(), 8);
  Call("mp_grid_add_rectangle", {Real(g), Real(INT_MIN), Real(INT_MIN), Real(INT_MAX), Real(INT_MAX)});
  EXPECT_EQ(blocked(), 80);
  Call("mp_grid_clear_rectangle", {Real(g), Real(1000), Real(1000), Real(2000), Real(2000)});  // beyond: nothing
  EXPECT_EQ(blocked(), 80);
  Call("mp_grid_clear_all", {Real(g)});
  EXPECT_EQ(blocked(), 0);
  // Unusable sizes make an empty grid, and a cell size of 0 counts as 1.
  const int empty = (int)Call("mp_grid_create", {Real(0), Real(0), Real(-3), Real(4), Real(0), Real(0)}).val;
  Call("mp_grid_add_rectangle", {Real(empty), Real(0), Real(0), Real(50), Real(50)});
  EXPECT_EQ(Text("mp_grid_get_cell", {Real(empty), Real(0), Real(0)}), RealText(-1));
  int existing = 0, highest = 0, slots = 0;
  MPGrid_Count(&existing, &highest, &slots);
  EXPECT_EQ(existing, 3);
  EXPECT_EQ(highest, 2);
  EXPECT_EQ(slots, 3);
}

TEST_F(PlanningBuiltins, GridRoutes) {
  const int path = Path_Add();
  const int g = (int)Call("mp_grid_create", {Real(0), Real(0), Real(10), Real(10), Real(10), Real(10)}).val;
  auto route = [&](int xs, int ys, int xg, int yg, bool diagonal) {
    return Call("mp_grid_path", {Real(g), Real(path), Real(xs), Real(ys), Real(xg), Real(yg), Bool(diagonal)}).val;
  };
  // A cell to itself: the start point, then the goal point.
  EXPECT_EQ(route(3, 4, 7, 8, false), 1);
  EXPECT_EQ(Points(path), (PointList{{3, 4}, {7, 8}}));
  // Opposite corners of a free grid with diagonals: one point per diagonal cell.
  EXPECT_EQ(route(5, 5, 95, 95, true), 1);
  PointList diagonal{{5, 5}};
  for (int i = 1; i < 9; ++i) diagonal.emplace_back(i * 10 + 5.0f, i * 10 + 5.0f);
  diagonal.emplace_back(95, 95);
  EXPECT_EQ(Points(path), diagonal);
  EXPECT_FALSE(Path_Data(path)->GetClosed());
  EXPECT_EQ(route(5, 5, 25, 5, false), 1);
  EXPECT_EQ(Points(path), (PointList{{5, 5}, {15, 5}, {25, 5}}));
  // A diagonal never cuts a blocked corner.
  Call("mp_grid_add_cell", {Real(g), Real(1), Real(0)});
  EXPECT_EQ(route(5, 5, 15, 15, true), 1);
  EXPECT_EQ(Points(path), (PointList{{5, 5}, {5, 15}, {15, 15}}));
  // Blocked or outside ends: false, the path untouched.
  EXPECT_EQ(route(15, 5, 55, 55, true), 0);
  EXPECT_EQ(route(5, 5, 105, 5, true), 0);
  EXPECT_EQ(route(-15, 5, 5, 5, true), 0);
  EXPECT_EQ(Points(path), (PointList{{5, 5}, {5, 15}, {15, 15}}));
  // A wall across the grid: no route, and the search leaves no labels behind.
  Call("mp_grid_add_rectangle", {Real(g), Real(50), Real(0), Real(59), Real(99)});
  EXPECT_EQ(route(5, 5, 95, 5, true), 0);
  for (int h = 0; h < 10; ++h) {
    for (int v = 0; v < 10; ++v) {
      const double c = Call("mp_grid_get_cell", {Real(g), Real(h), Real(v)}).val;
      EXPECT_TRUE(c == 0 || c == -1) << h << "," << v << " holds " << c;
    }
  }
  // A route longer than the search queue's first ring.
  const int big = (int)Call("mp_grid_create", {Real(0), Real(0), Real(200), Real(200), Real(1), Real(1)}).val;
  EXPECT_EQ(Call("mp_grid_path", {Real(big), Real(path), Real(0), Real(0), Real(199), Real(199), Bool(false)}).val, 1);
  EXPECT_EQ(Path_Data(path)->GetNumber(), 399);
}

TEST_F(PlanningBuiltins, GridInstancesDrawingAndDataStructureGrids) {
  const int g = (int)Call("mp_grid_create", {Real(0), Real(0), Real(10), Real(10), Real(10), Real(10)}).val;
  auto blocked = [&] {
    std::vector<std::pair<int, int>> cells;
    for (int h = 0; h < 10; ++h) {
      for (int v = 0; v < 10; ++v) {
        if (MPGrid_GetCell(g, h, v) == -1) cells.emplace_back(h, v);
      }
    }
    return cells;
  };
  // A box [10, 30) covers columns and rows 1 and 2, not 3 where it only ends.
  const int square = kwtest::AddSprite(0, 0, 19, 19);
  CInstance* a = Make(thing, 10, 10, square);
  Call("mp_grid_add_instances", {Real(g), Real(thing), Bool(false)});
  EXPECT_EQ(blocked(), (std::vector<std::pair<int, int>>{{1, 1}, {1, 2}, {2, 1}, {2, 2}}));
  a->SetDeactivated(true);
  Call("mp_grid_clear_all", {Real(g)});
  Call("mp_grid_add_instances", {Real(g), Real(TARGET_ALL), Bool(false)});
  EXPECT_EQ(blocked().size(), 1u) << "only the caller's own cell";

  // A rotated square: its box covers 4 x 4 cells, its mask misses the four corners.
  const int diamond = kwtest::AddSprite(0, 0, 19, 19, 10, 10, SPRITE_COLLISION_ROTATED_RECT);
  CInstance* d = Make(wall, 50, 50, diamond);
  d->SetImageAngle(45);
  Call("mp_grid_clear_all", {Real(g)});
  Call("mp_grid_add_instances", {Real(g), Ref(d->id), Bool(false)});
  EXPECT_EQ(blocked().size(), 16u);
  Call("mp_grid_clear_all", {Real(g)});
  Call("mp_grid_add_instances", {Real(g), Ref(d->id), Bool(true)});
  EXPECT_EQ(blocked().size(), 12u);
  EXPECT_EQ(MPGrid_GetCell(g, 3, 3), 0);
  EXPECT_EQ(MPGrid_GetCell(g, 3, 4), -1);

  // Each cell a filled rectangle (a fan of 5 corners, drawn as 3 triangles), its far
  // edges one pixel on and a hundredth past the whole number, green free, red blocked.
  kwtest::RecordingDisplay display;
  kwtest::TakeDrawnVertices(display.gpu);
  const int small = (int)Call("mp_grid_create", {Real(5), Real(6), Real(2), Real(1), Real(4), Real(3)}).val;
  Call("mp_grid_add_cell", {Real(small), Real(1), Real(0)});
  Call("mp_grid_draw", {Real(small)});
  const std::vector<kwtest::DrawnVertex> v = kwtest::TakeDrawnVertices(display.gpu);
  ASSERT_EQ(v.size(), 18u);
  std::vector<std::string> drawn;
  for (size_t r = 0; r < 2; ++r) {
    float l = 1e9f, t = 1e9f, rr = -1e9f, b = -1e9f;
    for (size_t i = 9 * r; i < 9 * r + 9; ++i) {
      l = std::min(l, v[i].x), rr = std::max(rr, v[i].x), t = std::min(t, v[i].y), b = std::max(b, v[i].y);
    }
    char text[96];
    std::snprintf(text, sizeof(text), "%g,%g-%g,%g %08X", l, t, rr, b, v[9 * r].colour);
    drawn.push_back(text);
  }
  EXPECT_EQ(drawn, (std::vector<std::string>{"5,6-10.01,10.01 FF008000", "9,6-14.01,10.01 FF0000FF"}));

  const int fits = (int)Call("ds_grid_create", {Real(2), Real(1)}).val;
  const int wider = (int)Call("ds_grid_create", {Real(3), Real(1)}).val;
  Call("ds_grid_clear", {Real(fits), Real(9)});
  Call("mp_grid_to_ds_grid", {Real(small), Real(fits)});
  EXPECT_EQ(Text("ds_grid_get", {Real(fits), Real(0), Real(0)}), RealText(0));
  EXPECT_EQ(Text("ds_grid_get", {Real(fits), Real(1), Real(0)}), RealText(-1));
  EXPECT_EQ(ErrorOf([&] {
              Call("mp_grid_to_ds_grid", {Real(small), Real(wider)});
            }),
            "Error, grid sizes do not match (mp_grid_to_ds_grid) ");
  EXPECT_EQ(ErrorOf([&] { Call("mp_grid_to_ds_grid", {Real(small), Real(6)}); }), "Invalid source or destination grid");
  EXPECT_EQ(ErrorOf([&] { Call("mp_grid_to_ds_grid", {Real(77), Real(fits)}); }), "Invalid source or destination grid");
}

// The way back: a cell is blocked where the ds_grid holds a number other than 0, or where
// the predicate answers true for (value, column, row).
void BlockTwoAndColumnOne(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, args[0].val == 2 || args[1].val == 1);
}

TEST_F(MoverTest, DsGridsBlockMotionPlanningCells) {
  const int mp = (int)Call("mp_grid_create", {Real(0), Real(0), Real(3), Real(1), Real(10), Real(10)}).val;
  const int ds = (int)Call("ds_grid_create", {Real(3), Real(1)}).val;
  Call("ds_grid_set", {Real(ds), Real(0), Real(0), Real(2)});
  Call("ds_grid_set", {Real(ds), Real(2), Real(0), Real(0.5)});
  Call("mp_grid_add_cell", {Real(mp), Real(1), Real(0)});
  Call("ds_grid_to_mp_grid", {Real(ds), Real(mp)});
  EXPECT_EQ((std::vector<int>{MPGrid_GetCell(mp, 0, 0), MPGrid_GetCell(mp, 1, 0), MPGrid_GetCell(mp, 2, 0)}),
            (std::vector<int>{-1, 0, -1}));

  Function_Register("test_block_two_and_column_one", BlockTwoAndColumnOne, 3, true);
  int predicate = -1;
  ASSERT_TRUE(Function_ResolveName("test_block_two_and_column_one", &predicate));
  Call("ds_grid_to_mp_grid", {Real(ds), Real(mp), Real(predicate)});
  EXPECT_EQ((std::vector<int>{MPGrid_GetCell(mp, 0, 0), MPGrid_GetCell(mp, 1, 0), MPGrid_GetCell(mp, 2, 0)}),
            (std::vector<int>{-1, -1, 0}));

  const int other = (int)Call("ds_grid_create", {Real(2), Real(1)}).val;
  EXPECT_EQ(ErrorOf([&] { Call("ds_grid_to_mp_grid", {Real(other), Real(mp)}); }),
            "ds_grid_to_mp_grid :: Error, grid sizes do not match");
  EXPECT_EQ(ErrorOf([&] { Call("ds_grid_to_mp_grid", {Real(ds), Real(mp + 5)}); }),
            "ds_grid_to_mp_grid :: Invalid source or destination grid");
}
}  // namespace
