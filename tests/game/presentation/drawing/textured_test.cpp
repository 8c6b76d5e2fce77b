// Textured rectangles, the textured line and the sprite fills: the primitives and
// sprite draws they make, and the stretched and repeated rectangles drawn for real.
#include <gtest/gtest.h>

#include "DrawWorld.h"

namespace kwtest {
namespace {

using kts::Value;

struct Vertex {
  double x, y, u, v;
};
void ExpectVertices(const std::vector<DrawCall>& got, const std::vector<Vertex>& want, const char* what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i][0], want[i].x, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(got[i][1], want[i].y, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(got[i][2], want[i].u, 1e-9) << what << " vertex " << i;
    EXPECT_NEAR(got[i][3], want[i].v, 1e-9) << what << " vertex " << i;
  }
}

class TexturedRecord : public RecordWorld {};

TEST_F(TexturedRecord, StretchedIsOneStripOverTheRectangleWithRepeatOff) {
  kts::texture_set_repeat(true);
  Calls().clear();
  kts::scr_draw_textured_rect_stretched(777, 10, 20, 50, 40, 0x123456, 0.5);
  EXPECT_EQ(Names(), (std::vector<std::string>{"gpu_set_texrepeat", "draw_primitive_begin_texture",
                                               "draw_vertex_texture_colour", "draw_vertex_texture_colour",
                                               "draw_vertex_texture_colour", "draw_vertex_texture_colour",
                                               "draw_primitive_end"}));
  EXPECT_FALSE(RepeatOn());
  EXPECT_EQ(CallsOf("draw_primitive_begin_texture")[0].args, (std::vector<double>{5, 777}));
  const std::vector<DrawCall> v = CallsOf("draw_vertex_texture_colour");
  ExpectVertices(v, {{10, 20, 0, 0}, {50, 20, 1, 0}, {10, 40, 0, 1}, {50, 40, 1, 1}}, "stretched");
  for (const DrawCall& c : v) {
    EXPECT_EQ(c[4], 0x123456);
    EXPECT_EQ(c[5], 0.5);
  }
}

TEST_F(TexturedRecord, RepeatingCountsTilesFromTheFirstCorner) {
  const struct {
    double x1, y1, x2, y2, tw, th, U, V;
  } cases[] = {
      {0, 0, 20, 8, 8, 8, 2.5, 1},       // a partial copy at x2
      {10, 10, 42, 42, 32, 32, 1, 1},    // one tile exactly
      {20, 0, 0, 8, 8, 8, -2.5, 1},      // mirrored: U negative, still from x1
      {0, 30, 16, 0, 8, 10, 2, -3},      // mirrored vertically
  };
  for (const auto& c : cases) {
    Calls().clear();
    kts::scr_draw_textured_rect_repeating(9, c.x1, c.y1, c.x2, c.y2, c.tw, c.th, 0xFFFFFF, 1);
    ASSERT_EQ(Calls().front().name, "gpu_set_texrepeat");
    EXPECT_EQ(Calls().front()[0], 1);
    EXPECT_EQ(Calls().back().name, "gpu_set_texrepeat");
    EXPECT_FALSE(RepeatOn());
    ExpectVertices(CallsOf("draw_vertex_texture_colour"),
                   {{c.x1, c.y1, 0, 0}, {c.x2, c.y1, c.U, 0}, {c.x1, c.y2, 0, c.V}, {c.x2, c.y2, c.U, c.V}},
                   "repeating");
  }
}

TEST_F(TexturedRecord, TexturedLineBandAndPattern) {
  Sprite(40, 16, 32, 3);
  // 64 long to the right, 16 wide, v offset 0.5: copies of 16 x 32 span the band.
  kts::scr_draw_textured_rect_line(40, 2, 10, 50, 74, 50, 16, 0.5, 0xFF0000, 0x00FF00, 1, 0.25);
  EXPECT_EQ(CallsOf("draw_primitive_begin_texture")[0].args, (std::vector<double>{5, TextureOf(40, 2)}));
  const std::vector<DrawCall> v = CallsOf("draw_vertex_texture_colour");
  ExpectVertices(v, {{10, 42, 0, 0.5}, {10, 58, 0.999, 0.5}, {74, 42, 0, 2.5}, {74, 58, 0.999, 2.5}}, "line");
  EXPECT_EQ(v[0][4], 0xFF0000);
  EXPECT_EQ(v[1][5], 1);
  EXPECT_EQ(v[2][4], 0x00FF00);
  EXPECT_EQ(v[3][5], 0.25);
  EXPECT_FALSE(RepeatOn());

  // Width 10 to the right: A above the line, B below; u = 0 is the upper edge.
  Calls().clear();
  Sprite(41, 10, 10);
  kts::scr_draw_textured_rect_line(41, 0, 0, 0, 30, 0, 10, 0, 0, 0, 1, 1);
  const std::vector<DrawCall> w = CallsOf("draw_vertex_texture_colour");
  EXPECT_EQ(w[0][1], -5);
  EXPECT_EQ(w[1][1], 5);
  EXPECT_EQ(w[0][2], 0);
}

TEST_F(TexturedRecord, ALineOfNoLengthHasNoPlaceToDraw) {
  Sprite(41, 10, 10);
  kts::scr_draw_textured_rect_line(41, 0, 5, 5, 5, 5, 10, 0, 0, 0, 1, 1);
  for (const DrawCall& c : CallsOf("draw_vertex_texture_colour")) {
    EXPECT_TRUE(std::isnan(c[0]) || std::isnan(c[1]));
  }
  EXPECT_FALSE(RepeatOn());
}

TEST_F(TexturedRecord, SpriteFills) {
  Sprite(50, 10, 6, 4);
  Sprite(51, 10, 6, 1);
  const struct {
    const char* what;
    std::function<void()> draw;
    std::vector<std::vector<double>> want;  // frame, x, y of each draw
  } cases[] = {
      {"one frame", [] { kts::scr_draw_extended_sprite(51, 5, 7, false, 1, 1, 0xFFFFFF, 1); }, {{0, 5, 7}}},
      {"four frames across at xscale 2",
       [] { kts::scr_draw_extended_sprite(50, 5, 7, false, 2, 1, 0xFFFFFF, 1); },
       {{0, 5, 7}, {1, 25, 7}, {2, 45, 7}, {3, 65, 7}}},
      {"four frames down at yscale 3",
       [] { kts::scr_draw_extended_sprite(50, 5, 7, true, 1, 3, 0xFFFFFF, 1); },
       {{0, 5, 7}, {1, 5, 25}, {2, 5, 43}, {3, 5, 61}}},
      {"count 0", [] { kts::scr_draw_repeating_sprite(50, 2, 5, 7, false, 1, 1, 0xFFFFFF, 1, 0); }, {}},
      {"count within the tolerance of 3",
       [] { kts::scr_draw_repeating_sprite(50, 2, 5, 7, false, 1, 1, 0xFFFFFF, 1, 3.000005); },
       {{2, 5, 7}, {2, 15, 7}, {2, 25, 7}}},
      {"two down", [] { kts::scr_draw_repeating_sprite(50, 1, 5, 7, true, 1, 0.5, 0xFFFFFF, 1, 2); },
       {{1, 5, 7}, {1, 5, 10}}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    c.draw();
    const std::vector<DrawCall> d = CallsOf("draw_sprite_ext");
    ASSERT_EQ(d.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < d.size(); ++i) {
      EXPECT_EQ((std::vector<double>{d[i][1], d[i][2], d[i][3]}), c.want[i]) << c.what << " draw " << i;
      EXPECT_EQ(d[i][6], 0) << c.what;
    }
    EXPECT_TRUE(CallsOf("gpu_set_texrepeat").empty()) << c.what;
  }
}

// --- drawn for real ---------------------------------------------------------------------

class TexturedPixels : public PixelWorld {};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;
// 4 x 4 in quadrants: red top-left, green top-right, blue bottom-left, white bottom-right.
uint32_t Quadrants(int, int x, int y) { return y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite); }

TEST_F(TexturedPixels, StretchedAndMirrored) {
  const int s = MakeSprite(4, 4, 1, 0, 0, Quadrants);
  StartFrame();
  const Value texture = kts::sprite_get_texture(s, 0);
  kts::scr_draw_textured_rect_stretched(texture, 10, 10, 50, 30, kWhite, 1);
  // Mirrored across: x2 < x1 flips the texture.
  kts::scr_draw_textured_rect_stretched(texture, 110, 40, 70, 60, kWhite, 1);
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  const struct {
    int x, y;
    uint32_t rgb;
  } keys[] = {
      {11, 11, kRed}, {29, 19, kRed}, {31, 11, kGreen}, {49, 19, kGreen}, {11, 21, kBlue}, {49, 29, kWhite},
      {9, 11, kBack}, {51, 11, kBack}, {30, 31, kBack},
      {108, 41, kRed}, {72, 41, kGreen}, {108, 58, kBlue}, {72, 58, kWhite},
  };
  for (const auto& k : keys) EXPECT_EQ(At(f, k.x, k.y), k.rgb) << k.x << "," << k.y;
}

TEST_F(TexturedPixels, RepeatedTilesEndInAPartialCopyAndRepeatGoesOff) {
  // Left half red, right half green.
  const int s = MakeSprite(4, 4, 1, 0, 0, [](int, int x, int) { return x < 2 ? kRed : kGreen; });
  StartFrame();
  kts::gpu_set_texrepeat(true);
  // 8-pixel tiles over 20 x 16: 2.5 copies across, 2 down.
  kts::scr_draw_textured_rect_repeating(kts::sprite_get_texture(s, 0), 10, 10, 30, 26, 8, 8, kWhite, 1);
  EXPECT_FALSE(Wrapping());
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  const int xs[] = {11, 13, 14, 17, 18, 21, 22, 25, 26, 29};
  const uint32_t want[] = {kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen, kRed, kRed};
  for (int y : {11, 20, 25}) {
    for (size_t i = 0; i < std::size(xs); ++i) EXPECT_EQ(At(f, xs[i], y), want[i]) << xs[i] << "," << y;
  }
  EXPECT_EQ(At(f, 31, 11), kBack);
  EXPECT_EQ(At(f, 11, 27), kBack);
}

}  // namespace
}  // namespace kwtest
