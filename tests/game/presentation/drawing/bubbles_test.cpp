// Numbers and times in the digit sprite: which frames go where, and the glyphs drawn
// for real from a digit sprite whose frames are each one colour.
#include <gtest/gtest.h>

#include "DrawWorld.h"

namespace kwtest {
namespace {

using kts::Value;

// Frame and x of each glyph drawn.
std::vector<std::pair<double, double>> Glyphs(const std::vector<DrawCall>& calls) {
  std::vector<std::pair<double, double>> out;
  for (const DrawCall& c : calls) {
    if (c.name == "draw_sprite_ext") out.emplace_back(c[1], c[2]);
  }
  return out;
}

class Bubbles : public RecordWorld {};

TEST_F(Bubbles, OneOrTwoDigitsCentred) {
  const struct {
    double number, scale;
    std::vector<std::pair<double, double>> glyphs;
  } cases[] = {
      {7.9, 1, {{7, 100}}},
      {10, 1, {{1, 85}, {0, 115}}},
      {10, 2, {{1, 70}, {0, 130}}},
      {150, 1, {{9, 85}, {9, 115}}},
      {-3, 1, {{0, 100}}},
      {9.99999, 1, {{9, 100}}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    kts::scr_draw_bubble_number(100, 50, c.number, c.scale, 16777215, 0.5);
    EXPECT_EQ(Glyphs(Calls()), c.glyphs) << c.number;
    for (const DrawCall& d : Calls()) {
      EXPECT_EQ(d[0], 272);
      EXPECT_EQ((std::vector<double>{d[3], d[4], d[5], d[6], d[7], d[8]}),
                (std::vector<double>{50, c.scale, c.scale, 0, 16777215, 0.5}));
    }
  }
}

TEST_F(Bubbles, LargeNumbersWriteRightwardsInFixedCells) {
  const double x0 = 100 - 5;
  const struct {
    double number, scale;
    std::vector<std::pair<double, double>> glyphs;
  } cases[] = {
      {0, 1, {{0, x0 + 7.5}}},
      {105, 1, {{1, x0 + 6}, {0, x0 + 12 + 7.5}, {5, x0 + 27 + 7.5}}},
      {1010, 1, {{1, x0 + 6}, {0, x0 + 19.5}, {1, x0 + 33}, {0, x0 + 46.5}}},
      // The cells keep their size at scale 0.4.
      {105, 0.4, {{1, x0 + 6}, {0, x0 + 12 + 7.5}, {5, x0 + 27 + 7.5}}},
      {2000000, 1, {{9, x0 + 7.5}, {9, x0 + 22.5}, {9, x0 + 37.5}, {9, x0 + 52.5}, {9, x0 + 67.5}, {9, x0 + 82.5}}},
      {-40, 1, {{0, x0 + 7.5}}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    kts::scr_draw_bubble_number_lg(100, 50, c.number, c.scale, 4210752, 1);
    EXPECT_EQ(Glyphs(Calls()), c.glyphs) << c.number << " at " << c.scale;
    for (const DrawCall& d : Calls()) EXPECT_EQ(d[4], c.scale);
  }
}

TEST_F(Bubbles, TimesAndTheEmptyTime) {
  const struct {
    double ms;
    std::vector<double> frames;
  } cases[] = {
      {0, {0, 11, 0, 0, 11, 0, 0}},
      {999, {0, 11, 0, 0, 11, 0, 0}},
      {59999, {0, 11, 0, 0, 11, 5, 9}},
      {3725000, {1, 11, 0, 2, 11, 0, 5}},
      {35999000, {9, 11, 5, 9, 11, 5, 9}},
      {36000000, {9, 11, 5, 9, 11, 5, 9}},
      {1e15, {9, 11, 5, 9, 11, 5, 9}},
      {-5, {0, 11, 0, 0, 11, 0, 0}},
  };
  for (const auto& c : cases) {
    Calls().clear();
    kts::scr_draw_bubble_number_time(100, 50, c.ms, 0.4, 16777215, 1);
    std::vector<double> frames;
    for (const auto& gl : Glyphs(Calls())) frames.push_back(gl.first);
    EXPECT_EQ(frames, c.frames) << c.ms;
  }
  // 1:02:05 in cells of 12, 12, 15, 15, 12, 15, 15 from x - 5.
  Calls().clear();
  kts::scr_draw_bubble_number_time(100, 50, 3725000, 0.4, 16777215, 1);
  std::vector<double> xs;
  for (const auto& gl : Glyphs(Calls())) xs.push_back(gl.second);
  EXPECT_EQ(xs, (std::vector<double>{101, 113, 126.5, 141.5, 155, 168.5, 183.5}));

  Calls().clear();
  kts::scr_draw_bubble_number_notime(100, 50, 0.4, 16777215, 1);
  const std::vector<std::pair<double, double>> dashes = {{12, 101}, {11, 113}, {12, 125}, {12, 137},
                                                         {11, 149}, {12, 161}, {12, 173}};
  EXPECT_EQ(Glyphs(Calls()), dashes);
}

// --- drawn for real ---------------------------------------------------------------------

class BubblePixels : public PixelWorld {};

uint32_t FrameColour(int frame) {
  return uint32_t((frame * 19 + 40) & 0xFF) << 16 | uint32_t((frame * 53 + 20) & 0xFF) << 8 | uint32_t(0x80 + frame);
}

TEST_F(BubblePixels, GlyphsLandInTheirCells) {
  // The digit sprite: 13 frames of 6 x 8, each one colour, origin at the centre.
  ASSERT_EQ(MakeSprite(6, 8, 13, 3, 4, [](int f, int, int) { return FrameColour(f); }, 272), 272);
  StartFrame();
  kts::scr_draw_bubble_number_lg(10, 20, 105, 1, 0xFFFFFF, 1);   // cells from 5: 5-17, 17-32, 32-47
  kts::scr_draw_bubble_number(80, 20, 42, 1, 0xFFFFFF, 1);       // 4 at 65, 2 at 95
  kts::scr_draw_bubble_number_time(10, 60, 3725000, 1, 0xFFFFFF, 1);
  kts::scr_draw_bubble_number_notime(10, 85, 1, 0xFFFFFF, 1);
  const std::vector<uint32_t> f = Read();
  ASSERT_EQ(f.size(), size_t(W * H));
  const struct {
    int x, y, frame;  // frame -1: the background
  } keys[] = {
      {11, 20, 1},  {7, 20, -1},   {24, 20, 0},  {39, 20, 5},  {43, 20, -1},
      {65, 20, 4},  {95, 20, 2},   {80, 20, -1},
      // 1:02:05 from x 5: centres 11, 23, 36.5, 51.5, 65, 78.5, 93.5.
      {11, 60, 1},  {23, 60, 11},  {36, 60, 0},  {51, 60, 2},  {65, 60, 11}, {78, 60, 0}, {93, 60, 5},
      {11, 85, 12}, {23, 85, 11},  {35, 85, 12}, {83, 85, 12}, {87, 85, -1},
  };
  for (const auto& k : keys) {
    EXPECT_EQ(At(f, k.x, k.y), k.frame < 0 ? kBack : FrameColour(k.frame)) << k.x << "," << k.y;
  }
}

}  // namespace
}  // namespace kwtest
