#pragma once
// The shared drawing routines: textured rectangles and sprite fills, lines, outlines,
// boxes and the gauge, the player mark, the alpha-test switches, the loading
// indicators, the clock and spread wipes, the digit-sprite numbers and the particle
// walls. Every one draws at once into the current target and keeps nothing.
#include "game/core/core.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/presentation/drawing/vars.def"
#include "game/kts/vars_end.h"

// --- textured rectangles and sprite fills (textured.cpp) -----------------------------------------
Value scr_draw_textured_rect_stretched(const Value& texture, const Value& x1, const Value& y1, const Value& x2,
                                       const Value& y2, const Value& colour, const Value& alpha);
Value scr_draw_textured_rect_repeating(const Value& texture, const Value& x1, const Value& y1, const Value& x2,
                                       const Value& y2, const Value& tileWidth, const Value& tileHeight,
                                       const Value& colour, const Value& alpha);
Value scr_draw_textured_rect_line(const Value& sprite, const Value& frame, const Value& x1, const Value& y1,
                                  const Value& x2, const Value& y2, const Value& width, const Value& vOffset,
                                  const Value& startColour, const Value& endColour, const Value& startAlpha,
                                  const Value& endAlpha);
Value scr_draw_extended_sprite(const Value& sprite, const Value& x, const Value& y, const Value& vertical,
                               const Value& xscale, const Value& yscale, const Value& colour, const Value& alpha);
Value scr_draw_repeating_sprite(const Value& sprite, const Value& frame, const Value& x, const Value& y,
                                const Value& vertical, const Value& xscale, const Value& yscale, const Value& colour,
                                const Value& alpha, const Value& count);

// --- lines, outlines, boxes and the gauge (outlines.cpp) ------------------------------------------
Value scr_draw_line_multiple(const Args& args);
Value scr_draw_rectangle_width(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& colour,
                               const Value& alpha, const Value& width);
Value scr_draw_box(const Value& centreX, const Value& centreY, const Value& boxWidth, const Value& boxHeight,
                   const Value& thickness, const Value& colour);
Value scr_draw_percentage_bar(const Value& x, const Value& y, const Value& fraction, const Value& colour,
                              const Value& alpha);

// --- the player identification mark (ident.cpp) --------------------------------------------------
Value scr_draw_player_ident(const Value& x, const Value& y, const Value& player, const Value& scale,
                            const Value& alpha);

// --- alpha-test switches (alphatest.cpp) ---------------------------------------------------------
Value draw_set_alpha_test(const Value& enable);
Value draw_set_alpha_test_ref_value(const Value& reference);

// --- loading indicators (loading.cpp) --------------------------------------------------------------
Value scr_draw_loading_square(const Value& x, const Value& y);
Value scr_draw_loading_dots(const Value& x, const Value& y, const Value& scale);

// --- clock and spread wipes (wipes.cpp) -----------------------------------------------------------
Value draw_texture_cooldown(const Value& x, const Value& y, const Value& h, const Value& f, const Value& rotation,
                            const Value& colour, const Value& alpha, const Value& texture);
Value draw_rectangle_cooldown(const Value& x1, const Value& y1, const Value& x2, const Value& y2, const Value& f,
                              const Value& colour, const Value& alpha);
Value draw_rectangle_cooldown2(const Value& x1, const Value& y1, const Value& x2, const Value& y2,
                               const Value& fractionA, const Value& fractionB, const Value& colour,
                               const Value& alpha);
Value draw_texture_spread(const Value& x, const Value& y, const Value& direction, const Value& spread,
                          const Value& h, const Value& colour, const Value& alpha, const Value& sprite);

// --- numbers and times in the digit sprite (bubbles.cpp) ------------------------------------------
Value scr_draw_bubble_number(const Value& x, const Value& y, const Value& number, const Value& scale,
                             const Value& colour, const Value& alpha);
Value scr_draw_bubble_number_lg(const Value& x, const Value& y, const Value& number, const Value& scale,
                                const Value& colour, const Value& alpha);
Value scr_draw_bubble_number_time(const Value& x, const Value& y, const Value& time, const Value& scale,
                                  const Value& colour, const Value& alpha);
Value scr_draw_bubble_number_notime(const Value& x, const Value& y, const Value& scale, const Value& colour,
                                    const Value& alpha);

// --- particle walls (particles.cpp) ----------------------------------------------------------------
Value scr_draw_particle_wall(const Args& args);
Value scr_draw_particle_wall2(const Args& args);

// --- scripts of later subsystems, stubbed until they land (stubs.cpp) ---------------------------
}  // namespace kts
