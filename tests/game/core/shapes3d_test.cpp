// The older interface's textured block, floor, wall, cone and cylinder: the primitives
// they send and the texture-repeat frame around them.
#include <cmath>

#include "Prim3DWorld.h"

namespace kwtest {
namespace {

using kts::Value;

class Shapes3D : public Prim3DWorld {};

struct N {
  double x, y, z;
};
void ExpectNormal(const Vertex3D& v, N n, const std::string& what) {
  EXPECT_NEAR(v.nx, n.x, 1e-12) << what;
  EXPECT_NEAR(v.ny, n.y, 1e-12) << what;
  EXPECT_NEAR(v.nz, n.z, 1e-12) << what;
}

TEST_F(Shapes3D, BlockIsSixFacesOfTwoTriangles) {
  kts::d3d_draw_block(0, 0, 0, 10, 20, 30, 7, 2, 3);
  ASSERT_EQ(Submitted().size(), 1u);
  const Primitive3D& p = Submitted()[0];
  EXPECT_EQ(p.kind, 4);
  EXPECT_EQ(p.texture, 7);
  ASSERT_EQ(p.v.size(), 36u);
  const N normals[] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};
  for (size_t f = 0; f < 6; ++f) {
    for (size_t k = 0; k < 6; ++k) ExpectNormal(p.v[f * 6 + k], normals[f], "face " + std::to_string(f));
    // A, B, C, C, D, A.
    EXPECT_EQ(p.v[f * 6 + 2].x, p.v[f * 6 + 3].x);
    EXPECT_EQ(p.v[f * 6 + 0].y, p.v[f * 6 + 5].y);
  }
  // The side x = x2 runs s from y2 to y1 and t up from z1: A (10, 20, 0) at (0, 0),
  // C (10, 0, 30) at (h, v), mapped into the region 0.25, 0.5 by 0.5 x 0.5.
  const Vertex3D& a = p.v[18];
  const Vertex3D& c = p.v[20];
  EXPECT_EQ((std::vector<double>{a.x, a.y, a.z, a.u, a.v}), (std::vector<double>{10, 20, 0, 0.25, 0.5}));
  EXPECT_EQ((std::vector<double>{c.x, c.y, c.z, c.u, c.v}),
            (std::vector<double>{10, 0, 30, 0.25 + 2 * 0.5, 0.5 + 3 * 0.5}));
  // The top: B is (x2, y1, z2) at (h, 0).
  EXPECT_EQ((std::vector<double>{p.v[7].x, p.v[7].y, p.v[7].z, p.v[7].u, p.v[7].v}),
            (std::vector<double>{10, 0, 30, 1.25, 0.5}));

  // Flat and mirrored blocks keep all 36 vertices and the table's normals.
  Submitted().clear();
  kts::d3d_draw_block(10, 0, 5, 0, 20, 5, 7, 1, 1);
  ASSERT_EQ(Submitted()[0].v.size(), 36u);
  ExpectNormal(Submitted()[0].v[18], {1, 0, 0}, "mirrored x2 side");
  EXPECT_EQ(Submitted()[0].v[18].x, 0);  // at x2, which is the smaller x: facing inwards
}

TEST_F(Shapes3D, EveryShapeDrawsWithRepeatOnAndPutsItBack) {
  const struct {
    const char* what;
    void (*draw)();
  } shapes[] = {
      {"block", [] { kts::d3d_draw_block(0, 0, 0, 1, 1, 1, 7, 1, 1); }},
      {"floor", [] { kts::d3d_draw_floor(0, 0, 0, 1, 1, 1, 7, 1, 1); }},
      {"wall", [] { kts::d3d_draw_wall(0, 0, 0, 1, 1, 1, 7, 1, 1); }},
      {"cone", [] { kts::d3d_draw_cone(0, 0, 0, 1, 1, 1, 7, 1, 1, true, 8); }},
      {"cylinder", [] { kts::d3d_draw_cylinder(0, 0, 0, 1, 1, 1, 7, 1, 1, true, 8); }},
  };
  for (const auto& s : shapes) {
    for (bool before : {false, true}) {
      Submitted().clear();
      kts::gpu_set_texrepeat(before);
      s.draw();
      ASSERT_FALSE(Submitted().empty()) << s.what;
      for (const Primitive3D& p : Submitted()) EXPECT_TRUE(p.repeat) << s.what;
      EXPECT_EQ((bool)Builtin("gpu_get_texrepeat"), before) << s.what;
      EXPECT_EQ(kts::global::compat_d3dPrimKind.Get().AsReal(), -1) << s.what;
    }
  }
  // A shape drawn inside an open primitive replaces it, with the begin's error line.
  kts::d3d_primitive_begin(4);
  Console().clear();
  kts::d3d_draw_wall(0, 0, 0, 1, 1, 1, 7, 1, 1);
  EXPECT_EQ(TakeDebugLines().size(), 1u);
  EXPECT_EQ(kts::global::compat_d3dPrimKind.Get().AsReal(), -1);
}

TEST_F(Shapes3D, FloorAndWallNormalsAndExtent) {
  const double r = 1 / std::sqrt(2.0);
  const struct {
    bool wall;
    double x1, y1, z1, x2, y2, z2;
    N normal;
  } cases[] = {
      {false, 0, 0, 5, 10, 3, 5, {0, 0, 1}},
      {false, 10, 0, 5, 0, 3, 5, {0, 0, -1}},
      {false, 0, 0, 0, 4, 3, 4, {-r, 0, r}},
      {true, 5, 0, 0, 5, 10, 3, {1, 0, 0}},
      {true, 0, 5, 0, 10, 5, 3, {0, -1, 0}},
  };
  for (const auto& c : cases) {
    Submitted().clear();
    const Value result = c.wall ? kts::d3d_draw_wall(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, 7, 2, 3)
                                : kts::d3d_draw_floor(c.x1, c.y1, c.z1, c.x2, c.y2, c.z2, 7, 2, 3);
    const std::string what = std::string(c.wall ? "wall " : "floor ") + std::to_string(c.x1) + "," +
                             std::to_string(c.z1) + " " + std::to_string(c.x2);
    EXPECT_TRUE(result.IsUndefined()) << what;
    ASSERT_EQ(Submitted().size(), 1u) << what;
    EXPECT_EQ(Submitted()[0].kind, 6) << what;
    ASSERT_EQ(Submitted()[0].v.size(), 4u) << what;
    for (const Vertex3D& v : Submitted()[0].v) ExpectNormal(v, c.normal, what);
  }
  // The corners and their coordinates, in fan order.
  const std::vector<Vertex3D>& floor = [&] {
    Submitted().clear();
    kts::d3d_draw_floor(0, 1, 2, 10, 11, 12, 7, 2, 3);
    return Submitted()[0].v;
  }();
  const double want[4][5] = {{0, 1, 2, 0.25, 0.5}, {0, 11, 2, 0.25, 2}, {10, 11, 12, 1.25, 2}, {10, 1, 12, 1.25, 0.5}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ((std::vector<double>{floor[i].x, floor[i].y, floor[i].z, floor[i].u, floor[i].v}),
              std::vector<double>(want[i], want[i] + 5))
        << "floor corner " << i;
  }

  // No extent: 0, nothing drawn, the repeat setting untouched.
  Prim3DLog::Get() = Prim3DLog{};
  kts::gpu_set_texrepeat(false);
  EXPECT_EQ(kts::d3d_draw_floor(3, 0, 4, 3, 10, 4, 7, 1, 1).AsReal(), 0);
  EXPECT_EQ(kts::d3d_draw_floor(0, 0, 0, 0.003, 10, 0, 7, 1, 1).AsReal(), 0);  // 0.000009 is 0
  EXPECT_EQ(kts::d3d_draw_wall(3, 4, 0, 3, 4, 10, 7, 1, 1).AsReal(), 0);
  EXPECT_TRUE(Submitted().empty());
  EXPECT_EQ(Prim3DLog::Get().begins, 0);
  EXPECT_FALSE((bool)Builtin("gpu_get_texrepeat"));
}

TEST_F(Shapes3D, ConeAndCylinderPrimitives) {
  const struct {
    const char* what;
    bool cylinder;
    Value closed, steps;
    std::vector<double> kinds;
    std::vector<size_t> counts;
  } cases[] = {
      {"cone 4 closed", false, true, 4, {5, 6}, {10, 6}},
      {"cone 4 open", false, false, 4, {5}, {10}},
      {"cone closed 2 is open", false, 2, 4, {5}, {10}},
      {"cone closed 1", false, 1, 4, {5, 6}, {10, 6}},
      {"cone steps 0", false, false, 0, {5}, {8}},
      {"cone steps 2", false, false, 2, {5}, {8}},
      {"cone steps 500", false, false, 500, {5}, {258}},
      {"cylinder 3 closed", true, true, 3, {6, 5, 6}, {5, 8, 5}},
      {"cylinder 3 open", true, false, 3, {5}, {8}},
      {"cylinder 10.5 closed", true, true, 10.5, {6, 5, 6}, {12, 22, 12}},
  };
  for (const auto& c : cases) {
    Submitted().clear();
    if (c.cylinder) {
      kts::d3d_draw_cylinder(0, 0, 0, 10, 10, 5, 7, 1, 1, c.closed, c.steps);
    } else {
      kts::d3d_draw_cone(0, 0, 0, 10, 10, 5, 7, 1, 1, c.closed, c.steps);
    }
    std::vector<double> kinds;
    std::vector<size_t> counts;
    for (const Primitive3D& p : Submitted()) {
      kinds.push_back(p.kind);
      counts.push_back(p.v.size());
      EXPECT_EQ(p.texture, 7) << c.what;
    }
    EXPECT_EQ(kinds, c.kinds) << c.what;
    EXPECT_EQ(counts, c.counts) << c.what;
  }
}

TEST_F(Shapes3D, ConeRingApexAndCaps) {
  // A ring of 4 around (5, 10) with half-extents 5 and 10, from z 0 up to the apex at 8.
  kts::d3d_draw_cone(0, 0, 0, 10, 20, 8, -1, 2, 3, true, 4);
  ASSERT_EQ(Submitted().size(), 2u);
  const std::vector<Vertex3D>& side = Submitted()[0].v;
  const double ring[5][2] = {{10, 10}, {5, 20}, {0, 10}, {5, 0}, {10, 10}};
  const double dirs[5][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 0}};
  for (size_t i = 0; i < 5; ++i) {
    const Vertex3D& apex = side[2 * i];
    const Vertex3D& rim = side[2 * i + 1];
    const std::string at = "ring point " + std::to_string(i);
    EXPECT_EQ((std::vector<double>{apex.x, apex.y, apex.z, apex.u, apex.v}),
              (std::vector<double>{5, 10, 8, 2.0 * double(i) / 4, 3}))
        << at;
    ExpectNormal(apex, {0, 0, 1}, at);
    EXPECT_NEAR(rim.x, ring[i][0], 1e-9) << at;
    EXPECT_NEAR(rim.y, ring[i][1], 1e-9) << at;
    EXPECT_EQ(rim.z, 0) << at;
    EXPECT_EQ(rim.v, 0) << at;
    ExpectNormal(rim, {dirs[i][0], dirs[i][1], 0}, at);
  }
  // The bottom cap: the centre, then ring points 4 down to 0, all at (0, 0) facing down.
  const std::vector<Vertex3D>& cap = Submitted()[1].v;
  EXPECT_EQ((std::vector<double>{cap[0].x, cap[0].y, cap[0].z}), (std::vector<double>{5, 10, 0}));
  for (size_t k = 1; k < 6; ++k) {
    EXPECT_NEAR(cap[k].x, ring[5 - k][0], 1e-9);
    EXPECT_NEAR(cap[k].y, ring[5 - k][1], 1e-9);
    ExpectNormal(cap[k], {0, 0, -1}, "cap");
    EXPECT_EQ(cap[k].u, 0);
    EXPECT_EQ(cap[k].v, 0);
  }

  // Mirrored in x: the positions follow, the side normals do not.
  Submitted().clear();
  kts::d3d_draw_cone(10, 0, 0, 0, 20, 8, -1, 1, 1, false, 4);
  EXPECT_NEAR(Submitted()[0].v[1].x, 0, 1e-9);
  ExpectNormal(Submitted()[0].v[1], {1, 0, 0}, "mirrored");
}

TEST_F(Shapes3D, CylinderCapsFaceApartAndFractionalStepsStopShort) {
  kts::d3d_draw_cylinder(-1, -1, 0, 1, 1, 4, -1, 1, 2, true, 3);
  const std::vector<Vertex3D>& top = Submitted()[0].v;
  const std::vector<Vertex3D>& bottom = Submitted()[2].v;
  // The top walks forwards at z2 with (0, v), the bottom backwards at z1 with (0, 0).
  EXPECT_EQ((std::vector<double>{top[0].z, top[0].u, top[0].v, top[0].nz}), (std::vector<double>{4, 0, 2, 1}));
  EXPECT_NEAR(top[1].x, 1, 1e-9);
  EXPECT_NEAR(top[2].y, std::sin(2 * M_PI / 3), 1e-9);
  EXPECT_NEAR(bottom[1].x, 1, 1e-9);
  EXPECT_NEAR(bottom[2].y, std::sin(4 * M_PI / 3), 1e-9);
  EXPECT_EQ(bottom[0].nz, -1);

  // 10.5 steps: the side ends at ring point 10, short of a full turn; the caps use
  // table entries 10 down to 0 for i = 10.5 ... 0.5.
  Submitted().clear();
  kts::d3d_draw_cylinder(-1, -1, 0, 1, 1, 4, -1, 1, 1, true, 10.5);
  const std::vector<Vertex3D>& side = Submitted()[1].v;
  EXPECT_NEAR(side[20].x, std::cos(10 * 2 * M_PI / 10.5), 1e-9);
  EXPECT_NEAR(side[20].u, 10 / 10.5, 1e-12);
  const std::vector<Vertex3D>& cap = Submitted()[2].v;
  EXPECT_NEAR(cap[1].x, std::cos(10 * 2 * M_PI / 10.5), 1e-9);
  EXPECT_NEAR(cap[11].x, 1, 1e-9);
}

}  // namespace
}  // namespace kwtest
