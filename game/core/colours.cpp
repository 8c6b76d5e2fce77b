// Colours: the runner's colour value holds red in byte 0, green in byte 1 and blue in
// byte 2 (red + 256 × green + 65536 × blue).
#include <cstdint>

#include "game/core/core.h"

namespace kts {

namespace {
// A channel given to rgb: a number, cut towards zero.
uint32_t Channel(const Value& c) { return (uint32_t)Value(c.AsReal()).AsInt(); }
// Byte n of a colour value.
int64_t ChannelOf(const Value& color, int n) { return (color.AsInt64() >> (8 * n)) & 255; }
}  // namespace

// Channels are not clamped: one outside 0..255 carries into its neighbour, in 32-bit
// arithmetic.
Value rgb(const Value& red, const Value& green, const Value& blue) {
  KTS_FRAME(rgb);
  const uint32_t r = Channel(red);
  const uint32_t g = Channel(green);
  const uint32_t b = Channel(blue);
  return (int32_t)(r + 256u * g + 65536u * b);
}
KTS_SCRIPT(rgb);

Value hsv(const Value& hue, const Value& saturation, const Value& value) {
  KTS_FRAME(hsv);
  return make_colour_hsv(hue, saturation, value);
}
KTS_SCRIPT(hsv);

// Hue in degrees, lightness and saturation in percent; the lightness is HSV's value.
Value hls(const Value& hue, const Value& lightness, const Value& saturation) {
  KTS_FRAME(hls);
  return make_colour_hsv(255 * hue / 360, 255 * saturation / 100, 255 * lightness / 100);
}
KTS_SCRIPT(hls);

// The colour as the familiar 0xRRGGBB number.
Value scr_color_to_int(const Value& color) {
  KTS_FRAME(scr_color_to_int);
  const int64_t red = ChannelOf(color, 0);
  const int64_t green = ChannelOf(color, 1);
  const int64_t blue = ChannelOf(color, 2);
  return ((red * 256) + green) * 256 + blue;
}
KTS_SCRIPT(scr_color_to_int);

// A 0xRRGGBB number as a colour.
Value scr_int_to_color(const Value& n) {
  KTS_FRAME(scr_int_to_color);
  Value red = floor(n / 65536);
  Value green = floor((n % 65536) / 256);
  Value blue = floor(n % 256);
  return rgb(red, green, blue);
}
KTS_SCRIPT(scr_int_to_color);

// Channel by channel from color1 (t <= 0) to color2 (t >= 1).
Value math_color_average(const Value& color1, const Value& color2, const Value& t) {
  KTS_FRAME(math_color_average);
  Value red = math_percent_between(ChannelOf(color1, 0), ChannelOf(color2, 0), t);
  Value green = math_percent_between(ChannelOf(color1, 1), ChannelOf(color2, 1), t);
  Value blue = math_percent_between(ChannelOf(color1, 2), ChannelOf(color2, 2), t);
  return rgb(red, green, blue);
}
KTS_SCRIPT(math_color_average);

Value math_color_inverse(const Value& color) {
  KTS_FRAME(math_color_inverse);
  const int64_t red = ChannelOf(color, 0);
  const int64_t green = ChannelOf(color, 1);
  const int64_t blue = ChannelOf(color, 2);
  return rgb(255 - red, 255 - green, 255 - blue);
}
KTS_SCRIPT(math_color_inverse);

// Swings between the two colours once a period, half-way at time 0.
Value math_wave_color(const Value& color1, const Value& color2, const Value& period, const Value& time) {
  KTS_FRAME(math_wave_color);
  Value w = math_wave_between(0, 1, period, 0, time);
  return merge_color(color1, color2, w);
}
KTS_SCRIPT(math_wave_color);

// Stores the colour as highlight colour slot of the dialogue.
Value scr_change_highlight_by_color(const Value& color, const Value& slot) {
  KTS_FRAME(scr_change_highlight_by_color);
  const int64_t red = ChannelOf(color, 0);
  const int64_t green = ChannelOf(color, 1);
  const int64_t blue = ChannelOf(color, 2);
  global::dialogHighlightColor[slot] = dialog_change_highlight_calc_color(red, green, blue);
  return undefined;
}
KTS_SCRIPT(scr_change_highlight_by_color);

}  // namespace kts
