// Text drawn at one point in the plain or fancy style: in the current language's font,
// scale and vertical offset, or in the English font and parameters whatever the
// language, with or without a black outline. Colour and alpha go straight to the
// built-in, so the draw colour and alpha in force are never touched; the font and the
// alignment chosen stay set.
#include "game/text/text.h"

namespace kts {

// Only the middle alignments (keypad 4 to 6) are moved by the style's offset.
static bool aligned_middle(const Value& align) { return align == 4 || align == 5 || align == 6; }

// Ten black copies on a circle of radius border around (x, y), in screen axes whatever
// the text's angle; nothing when border is 0 or less.
static void draw_outline(const Value& x, const Value& y, const Value& text, const Value& xs, const Value& ys,
                         const Value& angle, const Value& alpha, const Value& border) {
  if (!(border > 0)) return;
  Value theta = 0;
  for (Value i = 0; i < 10; ++i) {
    draw_text_transformed_color(x + border * cos(theta), y + border * sin(theta), text, xs, ys, angle, 0, 0, 0, 0,
                                alpha);
    theta += 0.6283185307179586;
  }
}

Value scr_lang_draw_string(const Value& x, const Value& y, const Value& text, const Value& xscale,
                           const Value& yscale, const Value& angle, const Value& colour, const Value& alpha,
                           const Value& align) {
  KTS_FRAME(scr_lang_draw_string);
  scr_lang_set_font();
  Value xs = scr_lang_get_scale(xscale);
  Value ys = scr_lang_get_scale(yscale);
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset(ys);
  scr_align(align);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string);

Value scr_lang_draw_string_fancy(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                 const Value& yscale, const Value& angle, const Value& colour, const Value& alpha,
                                 const Value& align) {
  KTS_FRAME(scr_lang_draw_string_fancy);
  scr_lang_set_font_fancy();
  Value xs = scr_lang_get_scale_fancy(xscale);
  Value ys = scr_lang_get_scale_fancy(yscale);
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset_fancy(ys);
  scr_align(align);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_fancy);

Value scr_lang_draw_string_english(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                   const Value& yscale, const Value& angle, const Value& colour, const Value& alpha,
                                   const Value& align) {
  KTS_FRAME(scr_lang_draw_string_english);
  draw_set_font(3);
  scr_align(align);
  draw_text_transformed_color(x, y, text, xscale, yscale, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_english);

Value scr_lang_draw_string_english_fancy(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                         const Value& yscale, const Value& angle, const Value& colour,
                                         const Value& alpha, const Value& align) {
  KTS_FRAME(scr_lang_draw_string_english_fancy);
  draw_set_font(2);
  scr_align(align);
  draw_text_transformed_color(x, y, text, xscale, yscale, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_english_fancy);

// The outline shows only once the text is more than half opaque.
Value scr_lang_draw_string_border(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                  const Value& yscale, const Value& angle, const Value& colour, const Value& alpha,
                                  const Value& align, const Value& border) {
  KTS_FRAME(scr_lang_draw_string_border);
  scr_lang_set_font();
  Value outlineAlpha = math_lerp_between(0, 1, 0.5, 0.5, alpha);
  Value xs = scr_lang_get_scale(xscale);
  Value ys = scr_lang_get_scale(yscale);
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset(ys);
  scr_align(align);
  draw_outline(x, y + offset, text, xs, ys, angle, outlineAlpha, border);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_border);

Value scr_lang_draw_string_english_border(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                          const Value& yscale, const Value& angle, const Value& colour,
                                          const Value& alpha, const Value& align, const Value& border) {
  KTS_FRAME(scr_lang_draw_string_english_border);
  draw_set_font(3);
  Value outlineAlpha = math_lerp_between(0, 1, 0.5, 0.5, alpha);
  Value xs = scr_lang_get_scale_ext(0, xscale);
  Value ys = scr_lang_get_scale_ext(0, yscale);
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset_ext(0, ys);
  scr_align(align);
  draw_outline(x, y + offset, text, xs, ys, angle, outlineAlpha, border);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_english_border);

// Texts written in Latin letters (player names): Japanese shows them in the English font
// and parameters, every other language in its own.
Value scr_lang_draw_string_enjp(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                const Value& yscale, const Value& angle, const Value& colour, const Value& alpha,
                                const Value& align) {
  KTS_FRAME(scr_lang_draw_string_enjp);
  Value L = scr_lang_get();
  scr_lang_set_font();
  if (L == 1) {
    draw_set_font(3);
    L = 0;
  }
  Value xs = scr_lang_get_scale_ext(L, xscale);
  Value ys = scr_lang_get_scale_ext(L, yscale);
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset_ext(L, ys);
  scr_align(align);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_enjp);

Value scr_lang_draw_string_enjp_fancy(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                      const Value& yscale, const Value& angle, const Value& colour,
                                      const Value& alpha, const Value& align) {
  KTS_FRAME(scr_lang_draw_string_enjp_fancy);
  Value L = scr_lang_get();
  scr_lang_set_font_fancy();
  if (L == 1) {
    draw_set_font(2);
    L = 0;
  }
  Value xs = scr_lang_get_scale_fancy_ext(L, xscale);
  Value ys = scr_lang_get_scale_fancy_ext(L, yscale);
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset_fancy_ext(L, ys);
  scr_align(align);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_enjp_fancy);

// Item texts use the item font at the requested scale, except in a full-width language
// other than Japanese, which draws its own font smaller.
Value scr_lang_draw_string_item(const Value& x, const Value& y, const Value& text, const Value& xscale,
                                const Value& yscale, const Value& angle, const Value& colour, const Value& alpha,
                                const Value& align) {
  KTS_FRAME(scr_lang_draw_string_item);
  Value L = scr_lang_get();
  Value xs = xscale * 0.4;
  Value ys = yscale * 0.4;
  if (scr_lang_fw_switch(true, false) || L == 1) {
    draw_set_font(0);
    L = 0;
    xs = xscale;
    ys = yscale;
  } else {
    scr_lang_set_font();
  }
  Value offset = 0;
  if (aligned_middle(align)) offset = scr_lang_get_offset_ext(L, ys);
  scr_align(align);
  draw_text_transformed_color(x, y + offset, text, xs, ys, angle, colour, colour, colour, colour, alpha);
  return undefined;
}
KTS_SCRIPT(scr_lang_draw_string_item);

}  // namespace kts
