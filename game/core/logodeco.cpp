// The title logo's decoration, drawn by the press-start screen and the title menu: the
// character figures drop and fade into place with their own progress and then bob,
// and the lettering does the same with its own. The animation state is the caller's.
#include "game/core/core.h"

namespace kts {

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
