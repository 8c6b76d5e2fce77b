// Text sprites: a text rendered once, in a language's font, into a sprite kept under a
// key in stringSpriteMap, and drawn as a picture from then on. The requests wait on the
// text-sprite loader's list until its next Draw GUI Begin renders them; until then a key
// reads as the placeholder 105 (or its previous sprite). The text is white, so the draw
// call's colour, or the fog's, gives it its colour on screen.
#include "game/text/text.h"

namespace kts {

namespace {
constexpr int kNoTextSprite = 105;
constexpr double kTenthOfTurn = 0.6283185307179586;
}  // namespace

// The language is the current one at the time of the request, not of the rendering.
Value scr_stringsprite_load(Value key, Value text, Value xscale, Value yscale, Value maxWidth, Value maxHeight,
                            Value align, Value dialog, Value language) {
  KTS_FRAME(scr_stringsprite_load);
  if (is_undefined(dialog)) dialog = false;
  if (is_undefined(language)) language = -1;
  with(obj_stringsprite_loader, [&] {
    Value entry = 0;
    entry[0] = key;
    entry[1] = text;
    entry[2] = xscale;
    entry[3] = yscale;
    entry[4] = maxWidth;
    entry[5] = maxHeight;
    entry[6] = align;
    entry[7] = dialog;
    entry[8] = language != -1 ? language : scr_lang_get();
    ds_list_add(entryList, entry);
  });
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_load);

Value scr_stringsprite_load_lang(const Value& key, const Value& scale, const Value& align) {
  KTS_FRAME(scr_stringsprite_load_lang);
  Value s = scr_lang_get_scale(scale);
  scr_stringsprite_load(key, scr_lang_string(key), s, s, 2000, 1000, align);
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_load_lang);

// Called by the loader with its work surface drawn: the rectangle at the top-left
// becomes the key's sprite, its origin at the text's anchor.
Value scr_stringspritecontroller_addspr(const Value& key, const Value& width, const Value& height,
                                        const Value& xorig, const Value& yorig) {
  KTS_FRAME(scr_stringspritecontroller_addspr);
  Value spr = sprite_create_from_surface(drawSurface, 0, 0, width, height, false, true, xorig, yorig);
  ds_map_replace(global::stringSpriteMap, key, spr);
  return undefined;
}
KTS_SCRIPT(scr_stringspritecontroller_addspr);

Value scr_stringsprite_is_loaded(const Value& key) {
  KTS_FRAME(scr_stringsprite_is_loaded);
  if (!ds_map_exists(global::stringSpriteMap, key)) return false;
  return Value(static_cast<bool>(sprite_exists(ds_map_find_value(global::stringSpriteMap, key))));
}
KTS_SCRIPT(scr_stringsprite_is_loaded);

Value scr_stringsprite_get(const Value& key) {
  KTS_FRAME(scr_stringsprite_get);
  if (scr_stringsprite_is_loaded(key)) return ds_map_find_value(global::stringSpriteMap, key);
  return kNoTextSprite;
}
KTS_SCRIPT(scr_stringsprite_get);

Value scr_stringsprite_delete(const Value& key) {
  KTS_FRAME(scr_stringsprite_delete);
  if (!scr_stringsprite_is_loaded(key)) return undefined;
  sprite_delete(ds_map_find_value(global::stringSpriteMap, key));
  ds_map_delete(global::stringSpriteMap, key);
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_delete);

Value scr_stringsprite_clear() {
  KTS_FRAME(scr_stringsprite_clear);
  Value key = ds_map_find_first(global::stringSpriteMap);
  while (!is_undefined(key)) {
    sprite_delete(ds_map_find_value(global::stringSpriteMap, key));
    key = ds_map_find_next(global::stringSpriteMap, key);
  }
  ds_map_clear(global::stringSpriteMap);
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_clear);

Value scr_stringsprite_draw(const Value& x, const Value& y, const Value& key, const Value& colour,
                            const Value& alpha) {
  KTS_FRAME(scr_stringsprite_draw);
  draw_sprite_ext(scr_stringsprite_get(key), 0, x, y, 1, 1, 0, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_draw);

// The outline is ten black copies around the text, shown only once the text is more
// than half opaque; the text itself takes the colour through the fog.
Value scr_stringsprite_draw_b(const Value& x, const Value& y, const Value& key, const Value& colour,
                              const Value& alpha, const Value& border) {
  KTS_FRAME(scr_stringsprite_draw_b);
  Value spr = scr_stringsprite_get(key);
  Value outlineAlpha = math_lerp_between(0, 1, 0.5, 0.5, alpha);
  if (border > 0) {
    Value angle = 0;
    for (Value i = 0; i < 10; ++i) {
      draw_sprite_ext(spr, 0, x + border * cos(angle), y + border * sin(angle), 1, 1, 0, 0, outlineAlpha);
      angle += kTenthOfTurn;
    }
  }
  d3d_set_fog(true, colour, 0, 0);
  draw_sprite_ext(spr, 0, x, y, 1, 1, 0, 16777215, alpha);
  d3d_set_fog(false, colour, 0, 0);
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_draw_b);

// The copies sit on a circle in screen axes: they neither turn nor grow with the text.
Value scr_stringsprite_draw_b_ext(const Value& x, const Value& y, const Value& key, const Value& colour,
                                  const Value& alpha, const Value& border, const Value& scale, const Value& angle,
                                  const Value& borderColour) {
  KTS_FRAME(scr_stringsprite_draw_b_ext);
  Value spr = scr_stringsprite_get(key);
  Value outlineAlpha = math_lerp_between(0, 1, 0.5, 0.5, alpha);
  if (border > 0) {
    d3d_set_fog(true, borderColour, 0, 0);
    Value theta = 0;
    for (Value i = 0; i < 10; ++i) {
      draw_sprite_ext(spr, 0, x + border * cos(theta), y + border * sin(theta), scale, scale, angle, 16777215,
                      outlineAlpha);
      theta += kTenthOfTurn;
    }
  }
  d3d_set_fog(true, colour, 0, 0);
  draw_sprite_ext(spr, 0, x, y, scale, scale, angle, 16777215, alpha);
  d3d_set_fog(false, colour, 0, 0);
  return undefined;
}
KTS_SCRIPT(scr_stringsprite_draw_b_ext);

}  // namespace kts
