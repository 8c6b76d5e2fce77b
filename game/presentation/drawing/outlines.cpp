// Lines, outlines, boxes and the gauge.
#include "game/presentation/drawing/drawing.h"

namespace kts {

namespace {
// A 2 x 2 square with its origin at its centre: drawn at (px, py) with scales (sx, sy)
// it fills px - sx to px + sx and py - sy to py + sy.
constexpr int kBrush = 227;
// Frame 0 the gauge's body, frame 1 its frame; its origin lies 100 right of and 25
// below its top-left corner.
constexpr int kGauge = 268;
}  // namespace

// Each segment starts half a width past the pen in its own direction and ends half a
// width past its end point: the end of one fills the corner square, the next starts at
// the far edge of it, so the segments meet square and never overlap.
Value scr_draw_line_multiple(const Args& args) {
  KTS_FRAME(scr_draw_line_multiple);
  Value width = args[0];
  Value colour = args[1];
  Value px = args[2];
  Value py = args[3];
  Value h = args[4];
  for (int i = 5; i < args.count(); ++i) {
    Value L = args[i];
    Value s = abs(L) / L;
    Value e = s * width / 2;
    if (h) {
      draw_line_width_color(px + e, py, px + L + e, py, width, colour, colour);
      px += L;
    } else {
      draw_line_width_color(px, py + e, px, py + L + e, width, colour, colour);
      py += L;
    }
    h = !h;
  }
  return undefined;
}
KTS_SCRIPT_ARGS(scr_draw_line_multiple);

// The stroke is centred on the edges; the side bars overlap the top and bottom ones
// over half the width at each corner.
Value scr_draw_rectangle_width(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& colour,
                               const Value& alpha, const Value& width) {
  KTS_FRAME(scr_draw_rectangle_width);
  Value cx = (x1 + x2) / 2;
  Value cy = (y1 + y2) / 2;
  Value longer = (x2 - x1) + width;
  Value tall = y2 - y1;
  draw_sprite_ext(kBrush, 0, cx, y1, longer / 2, width / 2, 0, colour, alpha);
  draw_sprite_ext(kBrush, 0, cx, y2, longer / 2, width / 2, 0, colour, alpha);
  draw_sprite_ext(kBrush, 0, x1, cy, width / 2, tall / 2, 0, colour, alpha);
  draw_sprite_ext(kBrush, 0, x2, cy, width / 2, tall / 2, 0, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_draw_rectangle_width);

// The frame lies wholly inside the box, at the current drawing alpha.
Value scr_draw_box(const Value& centreX, const Value& centreY, const Value& boxWidth, const Value& boxHeight,
                   const Value& thickness, const Value& colour) {
  KTS_FRAME(scr_draw_box);
  Value x = centreX - boxWidth / 2;
  Value y = centreY - boxHeight / 2;
  Value t = thickness;
  draw_rectangle_color(x, y, x + t, y + boxHeight, colour, colour, colour, colour, false);
  draw_rectangle_color(x + boxWidth - t, y, x + boxWidth, y + boxHeight, colour, colour, colour, colour, false);
  draw_rectangle_color(x, y, x + boxWidth, y + t, colour, colour, colour, colour, false);
  draw_rectangle_color(x, y + boxHeight - t, x + boxWidth, y + boxHeight, colour, colour, colour, colour, false);
  return undefined;
}
KTS_SCRIPT(scr_draw_box);

// Any positive fraction shows at least the 30 pixels of the bar's left end; the
// fraction is not clamped.
Value scr_draw_percentage_bar(const Value& x, const Value& y, const Value& fraction, const Value& colour,
                              const Value& alpha) {
  KTS_FRAME(scr_draw_percentage_bar);
  draw_sprite_ext(kGauge, 1, x, y, 1, 1, 0, 0, alpha);
  draw_sprite_ext(kGauge, 0, x, y, 1, 1, 0, 0, alpha);
  if (fraction > 0) {
    draw_sprite_part_ext(kGauge, 0, 0, 0, 30 + 140 * fraction, 50, x - 100, y - 25, 1, 1, colour, alpha);
  }
  draw_sprite_ext(kGauge, 1, x, y, 1, 1, 0, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_draw_percentage_bar);

}  // namespace kts
