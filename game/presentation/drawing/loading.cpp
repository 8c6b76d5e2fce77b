// The loading indicators. They run on the clock, not on game time, so they keep moving
// through a pause or a hit-stop.
#include "game/presentation/drawing/drawing.h"

namespace kts {

namespace {
constexpr int kBackingSquare = 129;
constexpr int kSquareFrame = 160;
constexpr int kSymbol = 100;  // four frames, 75 ms each
}  // namespace

Value scr_draw_loading_square(const Value& x, const Value& y) {
  KTS_FRAME(scr_draw_loading_square);
  draw_sprite_ext(kBackingSquare, 0, x, y, 3, 3, 0, 0, 0.5);
  draw_sprite_ext(kSquareFrame, 0, x, y, 3, 3, 0, 16777215, 1);
  draw_sprite_ext(kSymbol, math_loop_between(0, 4, 300, 0, current_time), x, y, 0.5, 0.5, 0, 16777215, 1);
  return undefined;
}
KTS_SCRIPT(scr_draw_loading_square);

// Each dot rests on y for most of a second and hops at most 30 pixels while its wave
// is above 0, left to right; the hop does not follow the scale.
Value scr_draw_loading_dots(const Value& x, const Value& y, const Value& scale) {
  KTS_FRAME(scr_draw_loading_dots);
  for (Value i = -1; i <= 1; ++i) {
    Value xp = x + 85 * scale * i;
    Value w = math_wave_between(-400, 30, 1000, 100 * i, current_time);
    Value yp = y - max(0, w);
    draw_sprite_ext(spr_direction_circle_4, 0, xp, yp, 0.2 * scale, 0.2 * scale, 0, 16777215, 1);
  }
  return undefined;
}
KTS_SCRIPT(scr_draw_loading_dots);

}  // namespace kts
