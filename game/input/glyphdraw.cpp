// Drawing glyphs: the key cap or controller button bound to an action, for one port, one
// player, or a row for a set of ports or players. They draw in the caller's drawing
// context and leave the glyph font and centred alignment behind them.
#include "game/input/input.h"
#include "game/settings/settings.h"

namespace kts {

namespace {
constexpr int kButtonGlyphs = spr_glyph_buttons;  // 25 subimages
constexpr int kKeyGlyphs = spr_glyph_keys;        // 20 subimages, 0 the blank cap
constexpr int kGlyphFont = fnt_plain;
constexpr double kCentre = 1;  // horizontal centre and vertical middle alike
}  // namespace

Value scr_input_draw_sprite_controller_input(const Value& button, const Value& slot, const Value& x, const Value& y,
                                             const Value& scale, const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_input_draw_sprite_controller_input);
  Value ps4 = slot > 3;
  if (global::config[37]) ps4 = true;
  Value text = scr_input_draw_controller_string(button, ps4);
  Value subimg = scr_input_draw_controller_subimg(button, ps4);
  if (subimg == -1) return undefined;
  draw_sprite_ext(kButtonGlyphs, subimg, x, y, scale, scale, 0, colour, alpha);
  if (text != "") {
    draw_set_halign(kCentre);
    draw_set_valign(kCentre);
    draw_set_font(kGlyphFont);
    draw_text_transformed_colour(x, y, text, 0.7 * scale, 0.7 * scale, 0, colour, colour, colour, colour, alpha);
  }
  return undefined;
}
KTS_SCRIPT(scr_input_draw_sprite_controller_input);

Value scr_input_draw_sprite_keyboard_input(const Value& key, const Value& x, const Value& y, const Value& scale,
                                           const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_input_draw_sprite_keyboard_input);
  Value text = scr_input_draw_keyboard_string(key);
  Value subimg = scr_input_draw_keyboard_subimg(key);
  // Every key has a cap, an unbound one the blank cap.
  draw_sprite_ext(kKeyGlyphs, subimg, x, y, scale, scale, 0, colour, alpha);
  draw_set_halign(kCentre);
  draw_set_valign(kCentre);
  draw_set_font(kGlyphFont);
  draw_text_transformed_colour(x, y + 3 * scale, text, 0.65 * scale, 0.65 * scale, 0, colour, colour, colour, colour,
                               alpha);
  return undefined;
}
KTS_SCRIPT(scr_input_draw_sprite_keyboard_input);

Value scr_input_draw_sprite_vkey(const Value& code, const Value& port, const Value& x, const Value& y,
                                 const Value& scale, const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_input_draw_sprite_vkey);
  if (global::playerInputType[port] == 1) {
    scr_input_draw_sprite_controller_input(code, global::playerInputControllerSlot[port], x, y, scale, colour, alpha);
  } else {
    scr_input_draw_sprite_keyboard_input(code, x, y, scale, colour, alpha);
  }
  return undefined;
}
KTS_SCRIPT(scr_input_draw_sprite_vkey);

Value scr_input_draw_sprite(const Value& action, const Value& port, const Value& x, const Value& y,
                            const Value& scale, const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_input_draw_sprite);
  if (scr_input_check_nonlocal(port)) return undefined;
  Value type = global::playerInputType[port];
  Value code;
  if (type == 0) {
    code = scr_input_get_vkey(port, action);
  } else if (type == 1) {
    code = scr_input_get_ckey(port, action);
  } else {
    return undefined;
  }
  scr_input_draw_sprite_vkey(code, port, x, y, scale, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_input_draw_sprite);

Value scr_input_draw_sprite_p(const Value& action, const Value& player, const Value& x, const Value& y,
                              const Value& scale, const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_input_draw_sprite_p);
  return scr_input_draw_sprite(action, global::inputP2I[player], x, y, scale, colour, alpha);
}
KTS_SCRIPT(scr_input_draw_sprite_p);

Value scr_input_draw_sprite_all_inputs(Value action, Value x, Value y, Value scale, Value colour, Value alpha,
                                       Value mask, Value align) {
  KTS_FRAME(scr_input_draw_sprite_all_inputs);
  namespace g = global;
  // Ports showing the same glyph (same kind of device, same code) are drawn once.
  Value keys = array_create(0);
  Value ports = array_create(0);
  for (Value port = 0; port < g::playerInputs; ++port) {
    if (g::inputLock[port]) continue;
    if (port == g::playerInputForKeyboard && g::multiplayerMode && (g::showfloorNoKeyboard || g::config[41])) continue;
    if (!math_bin_check(mask, port)) continue;
    Value type = g::playerInputType[port];
    Value code;
    if (type == 0) {
      code = scr_input_get_vkey(port, action);
    } else if (type == 1) {
      code = scr_input_get_ckey(port, action);
    } else {
      continue;
    }
    Value key = scr_input_get_controller_type(port) * 10000 + code;
    bool seen = false;
    for (Value i = 0; i < array_length(keys); ++i) {
      if (keys[i] == key) seen = true;
    }
    if (seen) continue;
    keys[array_length(keys)] = key;
    ports[array_length(ports)] = port;
  }

  Value n = array_length(ports);
  Value step = 70 * scale;
  if (align == 1) x -= step * (n - 1) / 2;
  if (align == 2) step = -step;

  for (Value i = 0; i < n; ++i) {
    scr_input_draw_sprite(action, ports[i], x, y, scale, colour, alpha);
    x += step;
  }
  return x;
}
KTS_SCRIPT(scr_input_draw_sprite_all_inputs);

Value scr_input_draw_sprite_all_players(const Value& action, const Value& x, const Value& y, const Value& scale,
                                        const Value& colour, const Value& alpha, const Value& mask,
                                        const Value& align) {
  KTS_FRAME(scr_input_draw_sprite_all_players);
  namespace g = global;
  if (mask == 0) return x;
  Value portMask = 0;
  for (Value i = 0; i < g::playerNum[0]; ++i) {
    Value port = g::inputP2I[i];
    if (scr_input_check_nonlocal(port)) continue;
    if (math_bin_check(mask, i)) portMask |= power(2, port);
  }
  return scr_input_draw_sprite_all_inputs(action, x, y, scale, colour, alpha, portMask, align);
}
KTS_SCRIPT(scr_input_draw_sprite_all_players);

}  // namespace kts
