#pragma once
// Script utilities, data sheets, save files, configuration and the game's start-up:
// the scripts of these subsystems and their variables.
#include "game/common/common.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/core/vars.def"
#include "game/kts/vars_end.h"

// --- interpolation and percentages (interpolation.cpp) ------------------------------------------
Value math_percent_between(const Value& a, const Value& b, const Value& t);
Value math_percent_between_unbound(const Value& a, const Value& b, const Value& t);
Value math_percent_get(const Value& a, const Value& b, const Value& x);
Value math_percent_get_bound(const Value& a, const Value& b, const Value& x);
Value math_lerp_between(const Value& from, const Value& to, const Value& start, const Value& duration,
                        const Value& now);
Value math_lerp_between_unbound(const Value& from, const Value& to, const Value& start, const Value& duration,
                                const Value& now);
Value math_lerp_smooth_gt(Value current, Value target, Value steps, Value threshold = undefined);
Value math_lerp_smooth_ct(Value current, Value target, Value steps, Value snap = undefined);
Value math_bounce_lerp(const Value& from, const Value& to, const Value& start, const Value& end, const Value& now);
Value math_fit_within(const Value& size, const Value& room);

// --- easing curves, waves and fades (easing.cpp) -------------------------------------------------
Value math_fade_in_and_out(const Value& fadeIn, const Value& fadeOut, const Value& start, const Value& duration,
                           const Value& now);
Value math_wave_between(const Value& a, const Value& b, const Value& period, const Value& start, const Value& now);
Value math_loop_between(const Value& a, const Value& b, const Value& period, const Value& start, const Value& now);
Value math_parabola(const Value& edge, const Value& peak, const Value& width, const Value& clamp, const Value& x);
Value math_smooth_in_out(const Value& t);

// --- periodic timing and rate scaling (timing.cpp) -----------------------------------------------
Value math_check_interval(const Value& low, const Value& high, const Value& x);
Value math_repeat_each_interval(const Value& interval, const Value& previous, const Value& current);
Value math_repeat_interval_times(const Value& interval, const Value& previous, const Value& current);
Value math_inc_per_frame(const Value& amount);
Value math_inc_per_second(const Value& amount);
Value math_increment_loop(const Value& minimum, const Value& maximum, const Value& step, const Value& value);

// --- number utilities (numbers.cpp) ----------------------------------------------------------------
Value math_bound(const Value& x, const Value& a, const Value& b);
Value math_bound_rad(Value angle);
Value math_contained_exclusive(const Value& x, const Value& low, const Value& high);
Value math_mirror(const Value& x, const Value& centre);
Value math_modulo(const Value& x, const Value& m);
Value math_round_mult(const Value& x, const Value& m);
Value math_diff(const Value& a, const Value& b);
Value math_deg_to_rad(const Value& degrees);
Value math_rad_to_deg(const Value& radians);

// --- random choice and context switches (choice.cpp) ---------------------------------------------
Value math_coinflip(Value flag = undefined);
Value math_random_sign();
Value math_random_range(const Value& a, const Value& b);
Value math_random_range_int(const Value& a, const Value& b);
Value math_random_switch(const Args& args);
Value math_ranged_switch(const Args& args);
Value math_sparkle_check(const Value& period);
Value scr_diffswitch(const Args& args);
Value scr_obswitch(const Value& offline = undefined, const Value& host = undefined, const Value& client = undefined);
Value scr_plnumswitch(const Value& one = undefined, const Value& two = undefined, const Value& three = undefined,
                      const Value& four = undefined);

// --- player bit sets (bitsets.cpp) -----------------------------------------------------------------
Value math_make_binary(const Args& args);
Value math_bin_check(const Value& mask, const Value& index);
Value math_bin_count(Value mask);
Value math_bin_to_ind(const Value& mask);

// --- geometry (geometry.cpp) -------------------------------------------------------------------------
Value math_point_within_rect(const Value& px, const Value& py, const Value& x1, const Value& y1, const Value& x2,
                             const Value& y2, const Value& x3, const Value& y3, const Value& x4, const Value& y4);

// --- colours (colours.cpp) ---------------------------------------------------------------------------
Value rgb(const Value& red, const Value& green, const Value& blue);
Value hsv(const Value& hue, const Value& saturation, const Value& value);
Value hls(const Value& hue, const Value& lightness, const Value& saturation);
Value scr_color_to_int(const Value& color);
Value scr_int_to_color(const Value& n);
Value math_color_average(const Value& color1, const Value& color2, const Value& t);
Value math_color_inverse(const Value& color);
Value math_wave_color(const Value& color1, const Value& color2, const Value& period, const Value& time);
Value scr_change_highlight_by_color(const Value& color, const Value& slot);

// --- arrays and small utilities (arrays.cpp) ---------------------------------------------------------
Value subarray_2d_simple(const Value& array, const Value& firstColumn, const Value& firstRow);
Value subarray_2d(Value array, Value x1, Value y1, Value x2, Value y2);
Value math_array_shuffled(const Value& n);
Value boolstr(const Value& value);
Value scr_nothing();

// --- the trinket table -------------------------------------------------------------------------
Value scrdt_trinket(const Value& t);

// --- scripts of later subsystems, stubbed until they land (stubs.cpp) ---------------------------
Value scr_client_plbin_check(const Value& client, const Value& player);
Value dialog_change_highlight_calc_color(const Value& red, const Value& green, const Value& blue);
Value scr_triggerrecp_deregister();
Value scr_triggerrecp_add_trigger_id(const Value& program, const Value& always);
}  // namespace kts
