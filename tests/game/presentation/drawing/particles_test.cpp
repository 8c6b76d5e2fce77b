// Particle walls: each particle recomputed from the seed, game time and the clock, and
// a wall with a fixed seed drawn for real.
#include <gtest/gtest.h>

#include "DrawWorld.h"
#include "Files/Code/Function.h"
#include "fixtures/FrameClock.h"

namespace kwtest {
namespace {

using kts::Value;

// The arguments of a wall (the last one the seed or, for the variant, the copies).
struct Wall {
  double x1 = 100, y1 = 200, x2 = 500, y2 = 260;
  double sprite = 81, s0 = 0.7, s1 = 0.4, a0 = 1, a1 = 0.5, colour = 0x00FFFF, wobble = 6;
  bool alongX = true;
  double mean = 18000, spread = 3000, count = 5, last = 13247;
};
void DrawWall(const Wall& w, bool variant = false) {
  std::vector<Value> a = {w.x1, w.y1, w.x2, w.y2, w.sprite, w.s0, w.s1, w.a0, w.a1, w.colour, w.wobble,
                          w.alongX, w.mean, w.spread, w.count, w.last};
  std::vector<RValue*> p;
  for (Value& v : a) p.push_back(&v.v);
  const kts::Args args((int)p.size(), p.data());
  if (variant) {
    kts::scr_draw_particle_wall2(args);
  } else {
    kts::scr_draw_particle_wall(args);
  }
}

class Particles : public RecordWorld {
 protected:
  void SetUp() override {
    RecordWorld::SetUp();
    clock_.Install();
    clock_.Advance(123000);
  }
  void TearDown() override {
    clock_.Uninstall();
    RecordWorld::TearDown();
  }
  std::vector<DrawCall> Draws(const Wall& w, double gameTime, bool variant = false) {
    kts::global::gametime = gameTime;
    Calls().clear();
    DrawWall(w, variant);
    return CallsOf("draw_sprite_ext");
  }
  FrameClock clock_{16667, 0};
};

TEST_F(Particles, EachParticleFollowsItsProgress) {
  Wall w;
  kts::image_index = 0;
  const std::vector<DrawCall> d = Draws(w, 5000);
  ASSERT_EQ(d.size(), 5u);
  for (const DrawCall& c : d) {
    const double t = c[6];  // the angle is the progress in degrees
    EXPECT_GE(t, 0);
    EXPECT_LT(t, 1);
    EXPECT_EQ(c[0], 81);
    EXPECT_NEAR(c[2], 100 + 400 * t, 1e-6);
    EXPECT_GE(c[3], 200 - 6);
    EXPECT_LE(c[3], 260 + 6);
    const double scale = 0.7 + (0.4 - 0.7) * t;
    const bool twinkle = std::fabs(c[4] - scale * 0.7) < 1e-9;
    EXPECT_TRUE(twinkle || std::fabs(c[4] - scale * 0.9) < 1e-9);
    EXPECT_NEAR(c[5], scale * (twinkle ? 0.7 : 1.4), 1e-9);
    EXPECT_EQ(c[7], 0x00FFFF);
    EXPECT_NEAR(c[8], 1 + (0.5 - 1) * t, 1e-9);
  }
  // Half-way the unclamped lerp gives 0.55.
  EXPECT_NEAR(0.7 + (0.4 - 0.7) * 0.5, 0.55, 1e-12);
}

TEST_F(Particles, TheSeedFixesTheSetAndTheGeneratorAfterIt) {
  Wall w;
  const std::vector<DrawCall> a = Draws(w, 5000);
  const double after = kts::random(1).AsReal();
  const std::vector<DrawCall> b = Draws(w, 5000);
  EXPECT_EQ(kts::random(1).AsReal(), after);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].args, b[i].args);

  // More particles leave the first ones where they were.
  w.count = 8;
  const std::vector<DrawCall> c = Draws(w, 5000);
  ASSERT_EQ(c.size(), 8u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(c[i].args, a[i].args);

  // None: nothing drawn, and the generator still seeded.
  w.count = 0;
  EXPECT_TRUE(Draws(w, 5000).empty());
  const double first = kts::random(1).AsReal();
  kts::random_set_seed(13247);
  EXPECT_EQ(kts::random(1).AsReal(), first);

  // Another seed, another set.
  w.count = 5;
  w.last = 99;
  EXPECT_NE(Draws(w, 5000)[0].args, a[0].args);
}

TEST_F(Particles, MotionOverGameTime) {
  Wall w;
  w.wobble = 0;
  w.x1 = 500;
  w.x2 = 100;  // right to left
  const std::vector<DrawCall> a = Draws(w, 5000);
  const std::vector<DrawCall> b = Draws(w, 5100);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Straight lines without wobble; progress grows by 1/P per game ms and wraps to 0.
    EXPECT_EQ(a[i][3], b[i][3]);
    const double grow = b[i][6] - a[i][6];
    if (grow >= 0) {
      EXPECT_GT(grow, 100.0 / 21000 - 1e-9);
      EXPECT_LT(grow, 100.0 / 15000 + 1e-9);
      EXPECT_LT(b[i][2], a[i][2]);
    } else {
      EXPECT_LT(b[i][6], 100.0 / 15000);  // wrapped: back at the start edge
    }
  }
  // Game time standing still keeps every particle where it is, whatever the clock does
  // to the twinkle.
  clock_.Advance(100000);
  const std::vector<DrawCall> c = Draws(w, 5000);
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(c[i][2], a[i][2]);
    EXPECT_EQ(c[i][6], a[i][6]);
  }
}

TEST_F(Particles, AlongYWithTheInstancesFrame) {
  Wall w;
  w.alongX = false;
  kts::image_index = 3;
  const std::vector<DrawCall> d = Draws(w, 7777);
  ASSERT_EQ(d.size(), 5u);
  for (const DrawCall& c : d) {
    EXPECT_EQ(c[1], 3);
    EXPECT_NEAR(c[3], 200 + 60 * c[6], 1e-6);
    EXPECT_GE(c[2], 100 - 6);
    EXPECT_LE(c[2], 500 + 6);
  }
}

TEST_F(Particles, TheClusterVariantScattersSpinningCopies) {
  Wall w;
  w.count = 1;
  w.last = 3;
  w.wobble = 0;
  const std::vector<DrawCall> d = Draws(w, 5000, true);
  ASSERT_EQ(d.size(), 3u);
  const double t = (d[0][6]) / 360;
  const double px = 100 + 400 * t;
  for (const DrawCall& c : d) {
    EXPECT_EQ(c[6], d[0][6]);
    EXPECT_LE(std::fabs(c[2] - px), 200);
    EXPECT_EQ(c[4], c[5]);
    EXPECT_NEAR(c[4], 0.7 + (0.4 - 0.7) * t, 1e-9);
  }
  EXPECT_GE(t, 0);
  EXPECT_LT(t, 1);
  // Not seeded: the next call scatters anew.
  EXPECT_NE(Draws(w, 5000, true)[0].args, d[0].args);
}

// --- drawn for real ---------------------------------------------------------------------

class ParticlePixels : public PixelWorld {};

void RecordSprite(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  DrawWorldBase_Record("draw_sprite_ext", argc, args);
  RValue_SetReal(&result, 0);
}

TEST_F(ParticlePixels, AWallWithAFixedSeedDrawsTheSameParticlesEveryFrame) {
  FrameClock clock(16667, 0);
  clock.Install();
  const int s = MakeSprite(6, 6, 1, 3, 3, [](int, int, int) { return 0xFFFFFF; });
  Wall w;
  w.x1 = 10, w.y1 = 20, w.x2 = 118, w.y2 = 76;
  w.sprite = s, w.s0 = 1, w.s1 = 1, w.a0 = 1, w.a1 = 1, w.colour = 0xFFFFFF, w.wobble = 4;
  w.mean = 4000, w.spread = 1000, w.count = 6, w.last = 13247;
  kts::global::gametime = 2500;

  // Where the particles go, from the calls; then the same wall drawn.
  TRoutine real = nullptr;
  ASSERT_TRUE(Function_GetInfo(Function_FindBuiltin("draw_sprite_ext"), nullptr, &real, nullptr));
  Function_Replace("draw_sprite_ext", RecordSprite);
  DrawWall(w);
  Function_Replace("draw_sprite_ext", real);
  const std::vector<DrawCall> at = CallsOf("draw_sprite_ext");
  ASSERT_EQ(at.size(), 6u);

  StartFrame();
  DrawWall(w);
  const std::vector<uint32_t> first = Read();
  ASSERT_EQ(first.size(), size_t(W * H));
  for (const DrawCall& c : at) {
    EXPECT_EQ(At(first, int(c[2]), int(c[3])), 0xFFFFFFu) << c[2] << "," << c[3];
  }
  int lit = 0;
  for (uint32_t p : first) lit += p != kBack;
  EXPECT_GT(lit, 6 * 12);
  EXPECT_LT(lit, 6 * 50);

  StartFrame();
  DrawWall(w);
  EXPECT_EQ(Read(), first);

  w.last = 4;
  StartFrame();
  DrawWall(w);
  EXPECT_NE(Read(), first);
  clock.Uninstall();
}

}  // namespace
}  // namespace kwtest
