// The title logo's decoration, drawn by the press-start screen and the title menu: the
// character figures drop and fade into place with their own progress and then bob,
// and the lettering does the same with its own. The animation state is the caller's.
#include "game/core/core.h"

namespace kts {

// Five pieces, each placed by its offset from the logo's origin; the offsets are those of
// the artwork at seven times the size.
Value scr_logodeco_init() {
  KTS_FRAME(scr_logodeco_init);
  logoPercent = 0;
  numSprites = 5;
  sprSc = 1;
  for (Value i = 0; i < 10; ++i) {
    spr[i] = 0;
    sprX[i] = 0;
    sprY[i] = 0;
    sprP[i] = 0;
  }
  Value d = 7;
  spr[0] = 3;
  sprX[0] = -1100 / d;
  sprY[0] = -1300 / d;
  spr[1] = 0;
  sprX[1] = 140 / d;
  sprY[1] = -450 / d;
  spr[2] = 1;
  sprX[2] = -1050 / d;
  sprY[2] = 300 / d;
  spr[3] = 2;
  sprX[3] = 1100 / d;
  sprY[3] = 560 / d;
  spr[4] = 4;
  sprX[4] = 0;
  sprY[4] = 1600 / d;
  return undefined;
}
KTS_SCRIPT(scr_logodeco_init);

// Piece i starts easing in `interval` ms after piece i - 1, the first at `start`; the
// lettering follows the last piece after the same interval.
Value scr_logodeco_update(const Value& start, const Value& interval) {
  KTS_FRAME(scr_logodeco_update);
  Value i = 0;
  for (i = 0; i < numSprites; ++i) {
    if (current_time > start + i * interval) sprP[i] = math_lerp_smooth_ct(sprP[i], 1, 20, 0.002);
  }
  if (current_time > start + i * interval) logoPercent = math_lerp_smooth_ct(logoPercent, 1, 20, 0.002);
  return undefined;
}
KTS_SCRIPT(scr_logodeco_update);

// x and y are the logo's origin in GUI pixels, alpha the overall opacity. The figures
// go first, so that the lettering lies over them; the bob depends only on the clock
// and the figure's index, so two callers in one frame show the same bob.
Value scr_logodeco_draw(const Value& x, const Value& y, const Value& alpha) {
  KTS_FRAME(scr_logodeco_draw);
  Value figures = scr_loadsprite_get("logo_char");
  for (Value i = 0; i < numSprites; ++i) {
    Value p = sprP[i];
    Value bob = math_wave_between(-4, 4, 12222, i * 7777, current_time);
    draw_sprite_ext(figures, spr[i], x + sprX[i] * sprSc, y + sprY[i] * sprSc + bob - (1 - p) * 100, sprSc, sprSc, 0,
                    16777215, alpha * p);
  }
  draw_sprite_ext(scr_loadsprite_get("logo_title"), 0, x + 270, y + 380 - (1 - logoPercent) * 100, 1, 1, 0, 16777215,
                  alpha * logoPercent);
  return undefined;
}
KTS_SCRIPT(scr_logodeco_draw);

}  // namespace kts
