// The clock wipes and the spread wipe: their thresholds, the fans they emit, and the
// wipes drawn for real.
#include <gtest/gtest.h>

#include "DrawWorld.h"

namespace kwtest {
namespace {

using kts::Value;

struct V {
  double x, y, u, v;
};
void ExpectFan(const std::vector<DrawCall>& got, const std::vector<V>& want, const std::string& what, bool uv = true) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i].x, 1e-6) << what << " vertex " << i;
    EXPECT_NEAR(got[i][1], want[i].y, 1e-6) << what << " vertex " << i;
    if (!uv) continue;
    EXPECT_NEAR(got[i][2], want[i].u, 1e-6) << what << " vertex " << i;
    EXPECT_NEAR(got[i][3], want[i].v, 1e-6) << what << " vertex " << i;
  }
}

class Wipes : public RecordWorld {};

TEST_F(Wipes, ThresholdsOfTheOneFractionWipes) {
  const struct {
    double f;
    double result;  // NaN: no value
    size_t vertices;
  } cases[] = {
      {1, 1, 0},         {1.5, 1, 0},       {0.999995, 1, 0},  // all cleared
      {0, 0, 4},         {-0.5, 0, 4},      {0.000005, 0, 4},  // nothing cleared
      {0.1, NAN, 7},     {0.125, NAN, 7},   {0.2, NAN, 6},     {0.375, NAN, 6},
      {0.5, NAN, 5},     {0.875004, NAN, 4}, {0.9, NAN, 3},
  };
  for (const auto& c : cases) {
    Calls().clear();
    const Value r = kts::draw_texture_cooldown(40, 40, 20, c.f, 0, 0xFFFFFF, 1, 9);
    if (std::isnan(c.result)) {
      EXPECT_TRUE(r.IsUndefined()) << c.f;
    } else {
      EXPECT_EQ(r.AsReal(), c.result) << c.f;
    }
    EXPECT_EQ(CallsOf("draw_vertex_texture_colour").size(), c.vertices) << c.f;
    EXPECT_EQ(CallsOf("draw_primitive_end").size(), c.vertices ? 1u : 0u) << c.f;

    Calls().clear();
    const Value q = kts::draw_rectangle_cooldown(0, 0, 200, 100, c.f, 0xFF, 0.25);
    if (std::isnan(c.result)) {
      EXPECT_TRUE(q.IsUndefined()) << c.f;
      EXPECT_EQ(CallsOf("draw_vertex_colour").size(), c.vertices) << c.f;
    } else {
      EXPECT_EQ(q.AsReal(), c.result) << c.f;
    }
    if (c.result == 0) {
      // The whole rectangle, and the drawing alpha left at 1.
      EXPECT_EQ(Names(), (std::vector<std::string>{"draw_set_alpha", "draw_rectangle_colour", "draw_set_alpha"}));
      EXPECT_EQ(Calls()[0].args, (std::vector<double>{0.25}));
      EXPECT_EQ(Calls()[1].args, (std::vector<double>{0, 0, 200, 100, 0xFF, 0xFF, 0xFF, 0xFF, 0}));
      EXPECT_EQ(Calls()[2].args, (std::vector<double>{1}));
    }
  }
}

TEST_F(Wipes, TextureFans) {
  Calls().clear();
  kts::draw_texture_cooldown(40, 40, 20, 0, 0, 0xFFFFFF, 1, 9);
  EXPECT_EQ(CallsOf("draw_primitive_begin_texture")[0].args, (std::vector<double>{6, 9}));
  ExpectFan(CallsOf("draw_vertex_texture_colour"), {{20, 20, 0, 0}, {20, 60, 0, 1}, {60, 60, 1, 1}, {60, 20, 1, 0}},
            "whole");

  Calls().clear();
  kts::draw_texture_cooldown(40, 40, 20, 0.25, 0, 0xFFFFFF, 1, 9);
  ExpectFan(CallsOf("draw_vertex_texture_colour"),
            {{40, 40, 0.5, 0.5}, {40, 20, 0.5, 0}, {20, 20, 0, 0}, {20, 60, 0, 1}, {60, 60, 1, 1}, {60, 40, 1, 0.5}},
            "a quarter");

  // A corner fraction: the corner and the edge point coincide.
  Calls().clear();
  kts::draw_texture_cooldown(40, 40, 20, 0.625, 0, 0xFFFFFF, 1, 9);
  ExpectFan(CallsOf("draw_vertex_texture_colour"),
            {{40, 40, 0.5, 0.5}, {40, 20, 0.5, 0}, {20, 20, 0, 0}, {20, 60, 0, 1}, {20, 60, 0, 1}}, "a corner");

  // Turned by 90: 12 o'clock is the middle of the left edge, and the texture turns too.
  Calls().clear();
  kts::draw_texture_cooldown(40, 40, 20, 0.25, 90, 0xFFFFFF, 1, 9);
  ExpectFan(CallsOf("draw_vertex_texture_colour"),
            {{40, 40, 0.5, 0.5}, {20, 40, 0.5, 0}, {20, 60, 0, 0}, {60, 60, 0, 1}, {60, 20, 1, 1}, {40, 20, 1, 0.5}},
            "turned");
}

TEST_F(Wipes, RectangleFans) {
  // On 200 x 100, f = 0.125 reaches the top-right corner, not the point at 45 degrees.
  kts::draw_rectangle_cooldown(0, 0, 200, 100, 0.125, 0xFF, 1);
  EXPECT_EQ(CallsOf("draw_primitive_begin")[0].args, (std::vector<double>{6}));
  ExpectFan(CallsOf("draw_vertex_colour"),
            {{100, 50}, {100, 0}, {0, 0}, {0, 100}, {200, 100}, {200, 0}, {200, 0}}, "rectangle", false);

  const struct {
    double a, b;
    std::vector<V> fan;
  } cases[] = {
      {0, 0.25, {{100, 0}, {100, 50}, {200, 50}, {200, 0}}},
      {0.25, 0, {{100, 0}, {100, 50}, {200, 50}, {200, 0}}},
      {0.3, 0.3, {{200, 64.0}, {100, 50}, {200, 64.0}}},
      {0, 0.75, {{100, 0}, {100, 50}, {0, 50}, {0, 100}, {200, 100}, {200, 0}}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    EXPECT_TRUE(kts::draw_rectangle_cooldown2(0, 0, 200, 100, c.a, c.b, 0xFF, 1).IsUndefined());
    std::vector<DrawCall> got = CallsOf("draw_vertex_colour");
    std::vector<V> want = c.fan;
    if (c.a == c.b) {
      // The edge point at 0.3 lies on the right edge; its height is the script's.
      ASSERT_EQ(got.size(), 3u);
      want[0].y = want[2].y = got[0][1];
      EXPECT_EQ(got[0][1], got[2][1]);
    }
    ExpectFan(got, want, "cooldown2 " + std::to_string(c.a) + " " + std::to_string(c.b), false);
  }
}

TEST_F(Wipes, SpreadSectors) {
  const double h = 10, D = h * 1.4142135;
  // Direction 90, spread 90: the sector opens upwards, P1 top-left and P2 top-right.
  kts::draw_texture_spread(50, 50, 90, 90, h, 0xFFFFFF, 1, 33);
  EXPECT_EQ(CallsOf("draw_primitive_begin_texture")[0].args, (std::vector<double>{6, TextureOf(33, 0)}));
  ExpectFan(CallsOf("draw_vertex_texture_colour"),
            {{50, 50, 0.5, 0.5}, {40, 40, 0, 0}, {60, 40, 1, 0}, {60, 40, 1, 0}}, "upwards");

  const struct {
    double spread;
    double result;  // NaN: no value
    size_t vertices;
  } cases[] = {{0, 1, 0},   {-3, 1, 0},  {0.000005, 1, 0}, {45, NAN, 3},  {90, NAN, 4},  {180, NAN, 5},
               {270, NAN, 6}, {359, NAN, 6}, {360, 0, 4}, {400, 0, 4}, {359.999995, 0, 4}};
  for (const auto& c : cases) {
    Calls().clear();
    const Value r = kts::draw_texture_spread(50, 50, 0, c.spread, h, 0xFFFFFF, 1, 33);
    if (std::isnan(c.result)) {
      EXPECT_TRUE(r.IsUndefined()) << c.spread;
    } else {
      EXPECT_EQ(r.AsReal(), c.result) << c.spread;
    }
    EXPECT_EQ(CallsOf("draw_vertex_texture_colour").size(), c.vertices) << c.spread;
  }

  // Spread 45 at direction 22.5: from P1 to the middle of edge P1-P2, texture (0.5, 0).
  Calls().clear();
  kts::draw_texture_spread(50, 50, 22.5, 45, h, 0xFFFFFF, 1, 33);
  const std::vector<DrawCall> v = CallsOf("draw_vertex_texture_colour");
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[1][0], 50 - D, 1e-6);
  EXPECT_NEAR(v[1][1], 50, 1e-6);
  EXPECT_NEAR(v[2][0], 50 - D / 2, 1e-6);
  EXPECT_NEAR(v[2][1], 50 - D / 2, 1e-6);
  EXPECT_NEAR(v[2][2], 0.5, 1e-9);
  EXPECT_NEAR(v[2][3], 0, 1e-9);

  // The whole square carries the texture transposed: P2 at (0, 1), P4 at (1, 0).
  Calls().clear();
  kts::draw_texture_spread(50, 50, 225, 360, h, 0xFFFFFF, 1, 33);
  ExpectFan(CallsOf("draw_vertex_texture_colour"), {{40, 40, 0, 0}, {60, 40, 0, 1}, {60, 60, 1, 1}, {40, 60, 1, 0}},
            "whole");

  // 359: every corner, and the closing point just short of P1 on edge P4-P1.
  Calls().clear();
  kts::draw_texture_spread(50, 50, 224.5, 359, h, 0xFFFFFF, 1, 33);
  const std::vector<DrawCall> w = CallsOf("draw_vertex_texture_colour");
  ASSERT_EQ(w.size(), 6u);
  EXPECT_NEAR(w[5][0], 40, 0.4);
  EXPECT_NEAR(w[5][1], 40, 0.4);
  EXPECT_GT(w[5][3], 0);
  EXPECT_LT(w[5][3], 0.05);
}

// --- drawn for real ---------------------------------------------------------------------

class WipePixels : public PixelWorld {};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

TEST_F(WipePixels, ClockWipesClearClockwiseFromTwelve) {
  const int solid = MakeSprite(4, 4, 1, 0, 0, [](int, int, int) { return kWhite; });
  // Which quarters of the square stay drawn: top-left, top-right, bottom-left, bottom-right.
  const struct {
    double f, rotation;
    bool tl, tr, bl, br;
  } cases[] = {
      {0, 0, true, true, true, true},      {0.25, 0, true, false, true, true},
      {0.5, 0, true, false, true, false},  {0.75, 0, true, false, false, false},
      {1, 0, false, false, false, false},  {0.25, 90, false, true, true, true},
      {0.5, 90, false, false, true, true},
  };
  for (const auto& c : cases) {
    StartFrame();
    kts::draw_texture_cooldown(40, 40, 20, c.f, c.rotation, kWhite, 1, kts::sprite_get_texture(solid, 0));
    const std::vector<uint32_t> f = Read();
    ASSERT_EQ(f.size(), size_t(W * H));
    const std::string what = std::to_string(c.f) + " at " + std::to_string(c.rotation);
    EXPECT_EQ(At(f, 30, 30), c.tl ? kWhite : kBack) << what;
    EXPECT_EQ(At(f, 50, 30), c.tr ? kWhite : kBack) << what;
    EXPECT_EQ(At(f, 30, 50), c.bl ? kWhite : kBack) << what;
    EXPECT_EQ(At(f, 50, 50), c.br ? kWhite : kBack) << what;
    EXPECT_EQ(At(f, 18, 40), kBack) << what;
  }
}

TEST_F(WipePixels, TheTextureTurnsWithTheSquare) {
  const int s = MakeSprite(4, 4, 1, 0, 0, [](int, int x, int y) {
    return y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
  });
  StartFrame();
  kts::draw_texture_cooldown(40, 40, 20, 0, 0, kWhite, 1, kts::sprite_get_texture(s, 0));
  kts::draw_texture_cooldown(100, 40, 20, 0, 90, kWhite, 1, kts::sprite_get_texture(s, 0));
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  EXPECT_EQ(At(f, 30, 30), kRed);
  EXPECT_EQ(At(f, 50, 30), kGreen);
  EXPECT_EQ(At(f, 30, 50), kBlue);
  EXPECT_EQ(At(f, 50, 50), kWhite);
  // A quarter turn counter-clockwise: the top-left texels now lie bottom-left.
  EXPECT_EQ(At(f, 90, 50), kRed);
  EXPECT_EQ(At(f, 90, 30), kGreen);
  EXPECT_EQ(At(f, 110, 30), kWhite);
  EXPECT_EQ(At(f, 110, 50), kBlue);
}

TEST_F(WipePixels, AWedgeWiderThanHalfATurnCoversTheCentreTriangleTwice) {
  StartFrame();
  kts::draw_rectangle_cooldown2(20, 20, 60, 60, 0, 0.75, kWhite, 0.5);
  // A narrow wedge covers its quarter once.
  kts::draw_rectangle_cooldown2(80, 20, 120, 60, 0.5, 0.25, kWhite, 0.5);
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  auto grey = [&](int x, int y) { return int(At(f, x, y) & 0xFF); };
  EXPECT_NEAR(grey(50, 50), 128, 3);  // in the wedge
  EXPECT_NEAR(grey(50, 25), 128, 3);
  EXPECT_NEAR(grey(36, 36), 191, 3);  // the centre's triangle, twice
  EXPECT_EQ(grey(25, 25), 0);         // the rest of the top-left quarter
  EXPECT_NEAR(grey(110, 50), 128, 3);
  EXPECT_EQ(grey(90, 50), 0);
  EXPECT_EQ(grey(110, 30), 0);
}

}  // namespace
}  // namespace kwtest
