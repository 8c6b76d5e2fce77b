// Textured rectangles and sprite fills. A textured area is one strip of four vertices
// however many copies of its texture it shows: the sampler's texture repeat makes the
// copies, and each script leaves repeat off when it returns.
#include "game/presentation/drawing/drawing.h"

namespace kts {

namespace {
constexpr int kTriangleStrip = 5;
}  // namespace

Value scr_draw_textured_rect_stretched(const Value& texture, const Value& x1, const Value& y1, const Value& x2,
                                       const Value& y2, const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_draw_textured_rect_stretched);
  texture_set_repeat(false);
  draw_primitive_begin_texture(kTriangleStrip, texture);
  draw_vertex_texture_colour(x1, y1, 0, 0, colour, alpha);
  draw_vertex_texture_colour(x2, y1, 1, 0, colour, alpha);
  draw_vertex_texture_colour(x1, y2, 0, 1, colour, alpha);
  draw_vertex_texture_colour(x2, y2, 1, 1, colour, alpha);
  draw_primitive_end();
  return undefined;
}
KTS_SCRIPT(scr_draw_textured_rect_stretched);

// The tiling starts at (x1, y1); a side that is not a whole number of tiles ends in a
// partial copy.
Value scr_draw_textured_rect_repeating(const Value& texture, const Value& x1, const Value& y1, const Value& x2,
                                       const Value& y2, const Value& tileWidth, const Value& tileHeight,
                                       const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_draw_textured_rect_repeating);
  Value U = (x2 - x1) / tileWidth;
  Value V = (y2 - y1) / tileHeight;
  texture_set_repeat(true);
  draw_primitive_begin_texture(kTriangleStrip, texture);
  draw_vertex_texture_colour(x1, y1, 0, 0, colour, alpha);
  draw_vertex_texture_colour(x2, y1, U, 0, colour, alpha);
  draw_vertex_texture_colour(x1, y2, 0, V, colour, alpha);
  draw_vertex_texture_colour(x2, y2, U, V, colour, alpha);
  draw_primitive_end();
  texture_set_repeat(false);
  return undefined;
}
KTS_SCRIPT(scr_draw_textured_rect_repeating);

// The frame spans the band's width and keeps its aspect ratio along the line; across
// the band u stops at 0.999 so that the far edge never samples the next copy.
Value scr_draw_textured_rect_line(const Value& sprite, const Value& frame, const Value& x1, const Value& y1,
                                  const Value& x2, const Value& y2, const Value& width, const Value& vOffset,
                                  const Value& startColour, const Value& endColour, const Value& startAlpha,
                                  const Value& endAlpha) {
  KTS_FRAME(scr_draw_textured_rect_line);
  Value dx = x2 - x1;
  Value dy = y2 - y1;
  Value L = sqrt(dx * dx + dy * dy);
  Value ox = dy / L * width / 2;
  Value oy = dx / L * width / 2;
  Value s = width / sprite_get_width(sprite);
  Value vEnd = L / (sprite_get_height(sprite) * s) + vOffset;
  texture_set_repeat(true);
  draw_primitive_begin_texture(kTriangleStrip, sprite_get_texture(sprite, frame));
  draw_vertex_texture_colour(x1 + ox, y1 - oy, 0, vOffset, startColour, startAlpha);
  draw_vertex_texture_colour(x1 - ox, y1 + oy, 0.999, vOffset, startColour, startAlpha);
  draw_vertex_texture_colour(x2 + ox, y2 - oy, 0, vEnd, endColour, endAlpha);
  draw_vertex_texture_colour(x2 - ox, y2 + oy, 0.999, vEnd, endColour, endAlpha);
  draw_primitive_end();
  texture_set_repeat(false);
  return undefined;
}
KTS_SCRIPT(scr_draw_textured_rect_line);

// All frames side by side (or one under the other), so that a sprite cut into frames
// reads as one long image.
Value scr_draw_extended_sprite(const Value& sprite, const Value& x, const Value& y, const Value& vertical,
                               const Value& xscale, const Value& yscale, const Value& colour, const Value& alpha) {
  KTS_FRAME(scr_draw_extended_sprite);
  Value n = sprite_get_number(sprite);
  Value W = xscale * sprite_get_width(sprite);
  Value H = yscale * sprite_get_height(sprite);
  for (Value i = 0; i < n; ++i) {
    if (vertical) {
      draw_sprite_ext(sprite, i, x, y + i * H, xscale, yscale, 0, colour, alpha);
    } else {
      draw_sprite_ext(sprite, i, x + i * W, y, xscale, yscale, 0, colour, alpha);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_draw_extended_sprite);

Value scr_draw_repeating_sprite(const Value& sprite, const Value& frame, const Value& x, const Value& y,
                                const Value& vertical, const Value& xscale, const Value& yscale, const Value& colour,
                                const Value& alpha, const Value& count) {
  KTS_FRAME(scr_draw_repeating_sprite);
  Value W = xscale * sprite_get_width(sprite);
  Value H = yscale * sprite_get_height(sprite);
  for (Value i = 0; i < count; ++i) {
    if (vertical) {
      draw_sprite_ext(sprite, frame, x, y + i * H, xscale, yscale, 0, colour, alpha);
    } else {
      draw_sprite_ext(sprite, frame, x + i * W, y, xscale, yscale, 0, colour, alpha);
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_draw_repeating_sprite);

}  // namespace kts
