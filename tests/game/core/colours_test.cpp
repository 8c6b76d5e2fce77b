// Colour values (red in byte 0, green in 1, blue in 2) and the 0xRRGGBB numbers, with
// the runner's make_colour_hsv and merge_color.
#include <algorithm>
#include <cmath>

#include "UtilityWorld.h"

using kts::Args;
using kts::undefined;
using kts::Value;
using kwtest::Real;
using kwtest::Show;
namespace g = kts::global;

namespace {

class Colours : public kwtest::UtilityWorld {};

double Pack(double r, double g, double b) { return r + 256 * g + 65536 * b; }

// make_colour_hsv from its definition: hue, saturation and value 0..255, six sectors of
// 60 degrees, each channel to the nearest byte.
double Hsv(double h, double s, double v) {
  const double H = h * 360 / 255 == 360 ? 0 : h * 360 / 255, S = s / 255, V = v / 255;
  double rgb[3] = {V, V, V};
  if (S != 0) {
    const int i = (int)(H / 60);
    const double f = H / 60 - i, p = (1 - S) * V, q = (1 - f * S) * V, t = (1 - (1 - f) * S) * V;
    const double table[6][3] = {{V, t, p}, {q, V, p}, {p, V, t}, {p, q, V}, {t, p, V}, {V, p, q}};
    for (int c = 0; c < 3; ++c) rgb[c] = table[i < 5 ? i : 5][c];
  }
  double out[3];
  for (int c = 0; c < 3; ++c) out[c] = std::min(255.0, std::floor(rgb[c] * 255 + 0.5));
  return Pack(out[0], out[1], out[2]);
}

Value HighlightText(const Args& a) {
  // The dialogue's: the text of blue x 65536 + green x 256 + red.
  return kts::string(a[2] * 65536 + a[1] * 256 + a[0]);
}

TEST_F(Colours, RgbCutsAndPacksWithoutMasking) {
  struct Case {
    double r, g, b, expected;
  } cases[] = {
      {255, 0, 0, 255}, {0, 0, 255, 16711680}, {255, 255, 255, 16777215}, {18, 52, 86, 5649426},
      {10.9, 0, 0, 10}, {0, 10.9, 0, 2560}, {0, 0, -10.7, -655360},  // cut towards zero
      {256, 0, 0, 256},  // red 0 and green 1
      {-1, 0, 0, -1},
      {0, 0, 40000, 2621440000.0 - 4294967296.0},  // wraps in 32 bits
  };
  for (const Case& c : cases) {
    Value colour = kts::rgb(c.r, c.g, c.b);
    EXPECT_EQ(colour.Kind(), (uint32_t)VALUE_REAL);
    EXPECT_EQ(Real(colour), c.expected) << c.r << " " << c.g << " " << c.b;
  }
  EXPECT_EQ(Real(kts::rgb("12", 0, 0)), 12);
  EXPECT_EQ(kwtest::Raised([] { kts::rgb("red", 0, 0); }), "unable to convert string \"red\" to number");
}

TEST_F(Colours, IntConversionsSwapTheChannelOrder) {
  EXPECT_EQ(Real(kts::scr_color_to_int(kts::rgb(18, 52, 86))), 0x123456);
  EXPECT_EQ(Real(kts::scr_int_to_color(0x123456)), Pack(18, 52, 86));
  EXPECT_EQ(Real(kts::scr_color_to_int(16777215)), 0xFFFFFF);
  EXPECT_EQ(Real(kts::scr_int_to_color(0xFF0001)), Pack(255, 0, 1));
  // Channels are bytes of the whole part.
  EXPECT_EQ(Real(kts::scr_color_to_int(Pack(1, 2, 3) + 0.75)), 0x010203);
  for (double n : {0.0, 1.0, 255.0, 256.0, 65535.0, 65536.0, 8421504.0, 16777215.0}) {
    EXPECT_EQ(Real(kts::scr_color_to_int(kts::scr_int_to_color(n))), n);
  }
}

TEST_F(Colours, AverageBlendsEachChannelAndInverseFlipsThem) {
  const Value black = kts::rgb(0, 0, 0);
  const Value other = kts::rgb(255, 101, 10);
  EXPECT_EQ(Real(kts::math_color_average(black, other, 0.5)), Pack(127, 50, 5));
  EXPECT_EQ(Real(kts::math_color_average(black, other, -1)), Real(black));
  EXPECT_EQ(Real(kts::math_color_average(black, other, 2)), Real(other));
  EXPECT_EQ(Real(kts::math_color_average(other, black, 0.25)), Pack(191, 75, 7));
  EXPECT_NE(kwtest::Raised([&] { kts::math_color_average(black, other, undefined); }), "");

  EXPECT_EQ(Real(kts::math_color_inverse(kts::rgb(255, 0, 10))), Pack(0, 255, 245));
  EXPECT_EQ(Real(kts::math_color_inverse(16777215)), 0);
}

TEST_F(Colours, HsvAndHlsAskTheRunnersHsvColour) {
  EXPECT_EQ(Real(kts::hsv(10, 20, 30)), Hsv(10, 20, 30));
  // hls takes degrees and percentages to the 0..255 scale of make_colour_hsv.
  EXPECT_EQ(Real(kts::hls(360, 100, 100)), Hsv(255, 255, 255));
  EXPECT_EQ(Real(kts::hls(0, 50, 0)), Hsv(0, 0, 127.5));
  EXPECT_EQ(Real(kts::hls(90, 20, 40)), Hsv(63.75, 102, 51));
}

TEST_F(Colours, WaveColorMergesByTheWave) {
  const Value from = kts::rgb(0, 0, 0);
  const Value to = kts::rgb(200, 100, 50);
  EXPECT_EQ(Real(kts::math_wave_color(from, to, 1000, 0)), Pack(100, 50, 25));
  EXPECT_EQ(Real(kts::math_wave_color(from, to, 1000, 1000)), Pack(100, 50, 25));
  const double w = (std::sin(0.25 * 3.1415 * 2) + 1) / 2;
  // merge_color takes each channel to the nearest byte.
  const float fw = (float)w;
  EXPECT_EQ(Real(kts::math_wave_color(from, to, 1000, 250)),
            Pack(std::nearbyint(200 * fw), std::nearbyint(100 * fw), std::nearbyint(50 * fw)));
  EXPECT_EQ(kwtest::Raised([&] { kts::math_wave_color(from, to, 0, 0); }), "unable to mod by 0");
}

TEST_F(Colours, ChangeHighlightStoresTheDialoguesText) {
  kts::Stub_Install("dialog_change_highlight_calc_color", HighlightText);
  EXPECT_TRUE(kts::scr_change_highlight_by_color(kts::rgb(255, 128, 0), 2).IsUndefined());
  EXPECT_STREQ(Value(g::dialogHighlightColor[2]).Text(), "33023");
  kts::scr_change_highlight_by_color(kts::rgb(1, 2, 3), 0.7);
  EXPECT_STREQ(Value(g::dialogHighlightColor[0]).Text(), "197121");
  EXPECT_EQ(kwtest::Raised([] { kts::scr_change_highlight_by_color(255, undefined); }), "I32 argument is undefined");
}

}  // namespace
