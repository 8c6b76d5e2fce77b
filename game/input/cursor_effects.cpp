// The square click effect: where a cursor square is taken away, two boxes start at the
// square's size and grow outwards while they fade, in the colour of the cursor's player.
// The item screens' close button flashes with the same pair, so both look alike.
#include "game/input/input.h"

namespace kts {

namespace {
constexpr int kBurstBox = 129;    // 50 by 50, centred
constexpr int kBurstFrame = 160;  // its frame, the same size
constexpr double kBurstWhite = 16777215;

// The two effect instances of one burst, centred on (cx, cy) for a square of w by h.
void square_click_burst(const Value& p, const Value& cx, const Value& cy, const Value& w, const Value& h) {
  const Value pl = global::inputI2P[p];
  const Value colour = pl >= 0 ? Value(global::playerColor[0][pl]) : Value(kBurstWhite);

  const Value e1 = scr_effect_play(eff_fade_ext, cx, cy, 200);
  // Without an effect to dress (no spawner to make one) there is no burst.
  if (is_undefined(e1)) return;
  isGui.of(e1) = true;
  sprite.of(e1) = kBurstBox;
  subimage.of(e1) = 0;
  scaleXStart.of(e1) = w / 50;
  scaleYStart.of(e1) = h / 50;
  scaleXEnd.of(e1) = (w + 150) / 50;
  scaleYEnd.of(e1) = (h + 150) / 50;
  startAlpha.of(e1) = 0.4;
  color.of(e1) = colour;

  const Value e2 = scr_effect_play(eff_fade_ext, cx, cy, 200);
  if (is_undefined(e2)) return;
  isGui.of(e2) = true;
  sprite.of(e2) = kBurstFrame;
  subimage.of(e2) = 0;
  scaleXStart.of(e2) = w / 50;
  scaleYStart.of(e2) = h / 50;
  scaleXEnd.of(e2) = (w + 150) / 50;
  scaleYEnd.of(e2) = (h + 150) / 50;
  color.of(e2) = colour;
}
}  // namespace

Value scr_mouseob_sq_click_effect2(const Value& p) {
  KTS_FRAME(scr_mouseob_sq_click_effect2);
  if (p < 0) return undefined;
  square_click_burst(p, global::selectGx[p], global::selectGy[p], sqWidth[p], sqHeight[p]);
  return undefined;
}
KTS_SCRIPT(scr_mouseob_sq_click_effect2);

Value scr_mouseob_sq_click_effect(const Value& p, const Value& j) {
  KTS_FRAME(scr_mouseob_sq_click_effect);
  if (p < 0) return undefined;
  // The square as it was laid out, without the scroll.
  square_click_burst(p, x + mousesq_x[j], y + mousesq_y[j], mousesq_w[j], mousesq_h[j]);
  return undefined;
}
KTS_SCRIPT(scr_mouseob_sq_click_effect);

}  // namespace kts
