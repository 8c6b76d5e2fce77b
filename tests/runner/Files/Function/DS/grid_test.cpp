// ds_grid: single cells, the cell operations, regions, disks, grid regions (onto
// themselves too), queries, searches, sort, shuffle, resize and release mode.
#include <set>

#include "DSWorld.h"

namespace dstest {
namespace {

class GridTest : public DSWorld {
 protected:
  int Grid(int w, int h) { return (int)Number("ds_grid_create", {Real(w), Real(h)}); }
  // Row by row, cells separated by blanks, as numbers where they are reals.
  std::string Cells(int grid) {
    const CDS_Grid* g = DsGrid_Find(grid);
    std::string out;
    for (int y = 0; y < g->m_height; ++y) {
      if (y) out += " | ";
      for (int x = 0; x < g->m_width; ++x) {
        const RValue* c = g->Cell(x, y);
        out += (x ? " " : "") + ((c->kind & KIND_MASK) == VALUE_REAL ? std::to_string((int)c->val) : Describe(*c));
      }
    }
    return out;
  }
  // A grid whose cell (x, y) holds 10 x y + x.
  int Numbered(int w, int h) {
    const int g = Grid(w, h);
    for (int x = 0; x < w; ++x) {
      for (int y = 0; y < h; ++y) Call("ds_grid_set", {Real(g), Real(x), Real(y), Real(10 * y + x)});
    }
    return g;
  }
};

TEST_F(GridTest, CellsOutsideTheGridAreLoggedNotTouched) {
  const int g = Grid(3, 2);
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(2), Real(1)}), "real 0");
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(3), Real(0)}), "undefined");
  Call("ds_grid_set", {Real(g), Real(-1), Real(0), Real(5)});
  Call("ds_grid_add", {Real(g), Real(0), Real(2), Real(5)});
  EXPECT_EQ(Log(), (std::vector<std::string>{"Grid 0, index out of bounds writing [3,0] - size is [3,2]\n",
                                             "Grid 0, index out of bounds writing [-1,0] - size is [3,2]\n",
                                             "Grid 0, index out of bounds writing [0,2] - size is [3,2]\n"}));
  EXPECT_EQ(Cells(g), "0 0 0 | 0 0 0");
  EXPECT_EQ(Text("ds_grid_set_post", {Real(g), Real(1), Real(1), Real(4)}), "real 0");
  EXPECT_EQ(Text("ds_grid_set_pre", {Real(g), Real(1), Real(1), Real(6)}), "real 6");
  EXPECT_EQ(ErrorOf([&] { Call("ds_grid_get", {Real(9), Real(0), Real(0)}); }),
            "Data structure with index does not exist.");
}

TEST_F(GridTest, EmptyAndNegativeSizesHoldNoCells) {
  for (auto size : {std::pair<int, int>{0, 4}, {-2, 3}, {-2, -3}}) {
    const int g = Grid(size.first, size.second);
    EXPECT_EQ(Number("ds_grid_width", {Real(g)}), size.first);
    EXPECT_EQ(Number("ds_grid_height", {Real(g)}), size.second);
    Call("ds_grid_set_region", {Real(g), Real(-5), Real(-5), Real(5), Real(5), Real(1)});
    Call("ds_grid_set_disk", {Real(g), Real(0), Real(0), Real(3), Real(1)});
    Call("ds_grid_shuffle", {Real(g)});
    Call("ds_grid_sort", {Real(g), Real(0), Bool(true)});
    EXPECT_EQ(Number("ds_grid_value_exists", {Real(g), Real(-5), Real(-5), Real(5), Real(5), Real(0)}), 0);
    EXPECT_EQ(Text("ds_grid_get_max", {Real(g), Real(-5), Real(-5), Real(5), Real(5)}), "undefined");
    EXPECT_EQ(DsGrid_Find(g)->m_pCells, nullptr);
  }
  EXPECT_EQ(ErrorOf([&] { Grid(100000, 100000); }), "ds_grid_create :: size 100000 x 100000 is too large");
  const int g = Grid(2, 2);
  EXPECT_EQ(ErrorOf([&] { Call("ds_grid_resize", {Real(g), Real(1 << 20), Real(1 << 20)}); }),
            "ds_grid_resize :: size 1048576 x 1048576 is too large");
}

TEST_F(GridTest, CellOperationsByKind) {
  const int g = Grid(3, 1);
  Call("ds_grid_set", {Real(g), Real(0), Real(0), Str("cd")});
  Call("ds_grid_add", {Real(g), Real(0), Real(0), Str("ab")});
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(0), Real(0)}), "string cdab");
  Call("ds_grid_multiply", {Real(g), Real(0), Real(0), Real(3)});
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(0), Real(0)}), "string cdab");
  Call("ds_grid_add", {Real(g), Real(0), Real(0), Real(2)});
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(0), Real(0)}), "real 2");
  Call("ds_grid_set", {Real(g), Real(1), Real(0), Bool(true)});
  Call("ds_grid_add", {Real(g), Real(1), Real(0), Int32(4)});
  Call("ds_grid_multiply", {Real(g), Real(1), Real(0), Real(1.5)});
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(1), Real(0)}), "real 7.5");
  // A long text is added whole.
  const std::string long_text(3000, 'x');
  Call("ds_grid_set", {Real(g), Real(2), Real(0), Str(long_text.c_str())});
  Call("ds_grid_add", {Real(g), Real(2), Real(0), Str(long_text.c_str())});
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(2), Real(0)}).size(), 7 + 6000u);
}

TEST_F(GridTest, RegionsAndDisksClip) {
  const int a = Grid(4, 4), b = Grid(4, 4);
  Call("ds_grid_set_region", {Real(a), Real(5), Real(5), Real(2), Real(2), Real(1)});
  Call("ds_grid_set_region", {Real(b), Real(2), Real(2), Real(5), Real(5), Real(1)});
  EXPECT_EQ(Cells(a), "0 0 0 0 | 0 0 0 0 | 0 0 1 1 | 0 0 1 1");
  EXPECT_EQ(Cells(a), Cells(b));
  Call("ds_grid_add_region", {Real(a), Real(-3), Real(1), Real(1), Real(2), Real(5)});
  EXPECT_EQ(Cells(a), "0 0 0 0 | 5 5 0 0 | 5 5 1 1 | 0 0 1 1");

  const int d = Grid(3, 3);
  Call("ds_grid_set_disk", {Real(d), Real(1), Real(1), Real(1), Real(1)});
  EXPECT_EQ(Cells(d), "0 1 0 | 1 1 1 | 0 1 0");
  Call("ds_grid_add_disk", {Real(d), Real(2), Real(2), Real(1.5), Real(2)});
  EXPECT_EQ(Cells(d), "0 1 0 | 1 3 3 | 0 3 2");
  Call("ds_grid_multiply_disk", {Real(d), Real(1), Real(1), Real(-1), Real(0)});
  Call("ds_grid_set_disk", {Real(d), Real(1e300), Real(-1e300), Real(1e10), Real(9)});
  EXPECT_EQ(Cells(d), "0 1 0 | 1 3 3 | 0 3 2");
}

TEST_F(GridTest, GridRegionsOntoThemselvesReadBeforeTheyWrite) {
  struct Case {
    int x1, y1, x2, y2, xpos, ypos;
  } cases[] = {{0, 0, 3, 2, 1, 0}, {0, 0, 3, 2, -1, 0}, {0, 0, 3, 2, 0, 1}, {0, 0, 3, 2, 1, -1},
               {1, 1, 3, 2, 0, 0}, {3, 2, 0, 0, 2, 2},  {0, 0, 3, 2, -9, 0}, {0, 0, 3, 2, 2000000000, 0}};
  for (const Case& c : cases) {
    const int g = Numbered(4, 3);
    // What a copy from a snapshot of the grid gives.
    const int snapshot = Numbered(4, 3);
    const int expected = Numbered(4, 3);
    Call("ds_grid_set_grid_region", {Real(expected), Real(snapshot), Real(c.x1), Real(c.y1), Real(c.x2), Real(c.y2),
                                     Real(c.xpos), Real(c.ypos)});
    Call("ds_grid_set_grid_region",
         {Real(g), Real(g), Real(c.x1), Real(c.y1), Real(c.x2), Real(c.y2), Real(c.xpos), Real(c.ypos)});
    EXPECT_EQ(Cells(g), Cells(expected)) << c.xpos << "," << c.ypos;
  }
  const int g = Numbered(4, 3);
  Call("ds_grid_set_grid_region", {Real(g), Real(g), Real(0), Real(0), Real(3), Real(2), Real(1), Real(0)});
  EXPECT_EQ(Cells(g), "0 0 1 2 | 10 10 11 12 | 20 20 21 22");
  // Adding a grid onto itself at its own place doubles every cell.
  Call("ds_grid_add_grid_region", {Real(g), Real(g), Real(0), Real(0), Real(3), Real(2), Real(0), Real(0)});
  EXPECT_EQ(Cells(g), "0 0 2 4 | 20 20 22 24 | 40 40 42 44");
}

TEST_F(GridTest, QueriesAndSearchesScanColumnByColumn) {
  const int g = Grid(2, 2);
  Call("ds_grid_set", {Real(g), Real(0), Real(1), Real(3)});
  Call("ds_grid_set", {Real(g), Real(1), Real(0), Real(3.000000001)});
  EXPECT_EQ(Number("ds_grid_value_x", {Real(g), Real(0), Real(0), Real(1), Real(1), Real(3)}), 0);
  EXPECT_EQ(Number("ds_grid_value_y", {Real(g), Real(0), Real(0), Real(1), Real(1), Real(3)}), 1);
  EXPECT_EQ(Text("ds_grid_get_max", {Real(g), Real(0), Real(0), Real(1), Real(1)}), "real 3");
  EXPECT_EQ(Text("ds_grid_get_min", {Real(g), Real(0), Real(0), Real(1), Real(1)}), "real 0");
  EXPECT_EQ(Number("ds_grid_value_disk_exists", {Real(g), Real(0), Real(0), Real(0.5), Real(3)}), 0);
  EXPECT_EQ(Number("ds_grid_value_disk_x", {Real(g), Real(0), Real(0), Real(1), Real(3)}), 0);
  EXPECT_EQ(Number("ds_grid_value_x", {Real(g), Real(0), Real(0), Real(1), Real(1), Real(7)}), -1);

  const int m = Grid(4, 1);
  Call("ds_grid_set", {Real(m), Real(0), Real(0), Real(2)});
  Call("ds_grid_set", {Real(m), Real(1), Real(0), Str("7")});
  Call("ds_grid_set", {Real(m), Real(2), Real(0), Bool(true)});
  Call("ds_grid_set", {Real(m), Real(3), Real(0), Real(4)});
  EXPECT_EQ(Number("ds_grid_get_mean", {Real(m), Real(0), Real(0), Real(3), Real(0)}), 3);
  EXPECT_EQ(Number("ds_grid_get_sum", {Real(m), Real(0), Real(0), Real(3), Real(0)}), 14);
  EXPECT_EQ(Number("ds_grid_get_disk_sum", {Real(m), Real(1.5), Real(0), Real(2)}), 6);
  EXPECT_EQ(Number("ds_grid_get_disk_mean", {Real(m), Real(1.5), Real(0), Real(2)}), 3);
  Log().clear();
  Call("ds_grid_get_max", {Real(m), Real(0), Real(0), Real(3), Real(0)});
  Call("ds_grid_get_disk_max", {Real(m), Real(0), Real(0), Real(9)});
  EXPECT_EQ(Log(),
            (std::vector<std::string>{
                "Warning:: ds_grid_get_max called on grid with mix of strings and numerical values\n",
                "Warning:: ds_grid_get_disk_max called on grid with mix of strings and numerical values\n"}));
  Call("ds_grid_set", {Real(m), Real(1), Real(0), Undefined()});
  EXPECT_EQ(ErrorOf([&] { Call("ds_grid_get_sum", {Real(m), Real(0), Real(0), Real(3), Real(0)}); }),
            "ds_grid_get_sum argument 1 incorrect type (undefined) expecting a Number (QXGR)");
}

TEST_F(GridTest, SortShuffleResizeAndCopy) {
  const int g = Grid(2, 3);
  const double keys[] = {5, 1, 3};
  for (int y = 0; y < 3; ++y) {
    Call("ds_grid_set", {Real(g), Real(0), Real(y), Real(keys[y])});
    Call("ds_grid_set", {Real(g), Real(1), Real(y), Real(100 + y)});
  }
  Call("ds_grid_sort", {Real(g), Real(2), Bool(true)});
  EXPECT_EQ(Cells(g), "5 100 | 1 101 | 3 102");
  Call("ds_grid_sort", {Real(g), Real(0), Bool(true)});
  EXPECT_EQ(Cells(g), "1 101 | 3 102 | 5 100");
  Call("ds_grid_sort", {Real(g), Real(1), Bool(false)});
  EXPECT_EQ(Cells(g), "3 102 | 1 101 | 5 100");

  const int s = Numbered(5, 4);
  const std::string before = Cells(s);
  Random_SetSeed(11);
  Call("ds_grid_shuffle", {Real(s)});
  EXPECT_NE(Cells(s), before);
  std::multiset<double> values;
  for (int i = 0; i < 20; ++i) values.insert(DsGrid_Find(s)->m_pCells[i].val);
  std::multiset<double> expected;
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 5; ++x) expected.insert(10 * y + x);
  }
  EXPECT_EQ(values, expected);

  const int r = Numbered(3, 2);
  Call("ds_grid_resize", {Real(r), Real(2), Real(3)});
  EXPECT_EQ(Cells(r), "0 1 | 10 11 | 0 0");
  const int c = Grid(1, 1);
  Call("ds_grid_copy", {Real(c), Real(r)});
  EXPECT_EQ(Cells(c), Cells(r));
  // A copy onto itself keeps the cells (sizing first would have cleared them).
  Call("ds_grid_copy", {Real(r), Real(r)});
  EXPECT_EQ(Cells(r), "0 1 | 10 11 | 0 0");
  Call("ds_grid_clear", {Real(c), Real(4)});
  EXPECT_EQ(Cells(c), "4 4 | 4 4 | 4 4");
}

TEST_F(GridTest, ReleaseModeTakesTheAccessorsWithoutMessages) {
  const int g = Grid(1, 1);
  SetReleaseMode(true);
  EXPECT_EQ(Text("ds_grid_get", {Real(7), Real(0), Real(0)}), "undefined");
  Call("ds_grid_set", {Real(g), Real(5), Real(5), Real(1)});
  Call("ds_grid_set", {Real(g), Real(0), Real(0), Real(2)});
  EXPECT_EQ(Text("ds_grid_get", {Real(g), Real(0), Real(0)}), "real 2");
  EXPECT_EQ(Log(), (std::vector<std::string>{}));
  SetReleaseMode(false);
  EXPECT_EQ(ErrorOf([&] { Call("ds_grid_get", {Real(7), Real(0), Real(0)}); }),
            "Data structure with index does not exist.");
  DsGrid_SelectAccessors(false);
  EXPECT_EQ(Text("ds_grid_get", {Real(7), Real(0), Real(0)}), "undefined");
  DsGrid_SelectAccessors(true);
}

}  // namespace
}  // namespace dstest
