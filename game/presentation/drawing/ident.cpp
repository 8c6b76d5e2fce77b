// The player identification mark: the player's portrait and, online, a dot telling
// whose machine the player belongs to.
#include "game/presentation/drawing/drawing.h"

namespace kts {

namespace {
constexpr int kDot = 349;
}  // namespace

// The host's players get the host colour everywhere, this machine's own players (on a
// client) the other colour, and players of third machines no dot.
Value scr_draw_player_ident(const Value& x, const Value& y, const Value& player, const Value& scale,
                            const Value& alpha) {
  KTS_FRAME(scr_draw_player_ident);
  draw_sprite_ext(global::playerMiniSpr[0][player], global::playerMiniSubimg[0][player], x, y, scale, scale, 0,
                  16777215, alpha);
  if (scr_obswitch(true, false, false)) return undefined;
  Value dotX = x + 12 * scale;
  Value dotY = y + 12 * scale;
  if (scr_client_plbin_check(0, player)) {
    draw_sprite_ext(kDot, 0, dotX, dotY, 0.25 * scale, 0.25 * scale, 0, global::healthTextColor, alpha);
    return undefined;
  }
  if (scr_client_plbin_check(global::clientOwnId, player)) {
    draw_sprite_ext(kDot, 0, dotX, dotY, 0.25 * scale, 0.25 * scale, 0, global::cdpTextColor, alpha);
  }
  return undefined;
}
KTS_SCRIPT(scr_draw_player_ident);

}  // namespace kts
