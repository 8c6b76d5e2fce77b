// Every utility script is also a global variable of its name once the global-script
// binders have run: a method value of the script bound to the global struct.
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/MethodCall.h"
#include "UtilityWorld.h"

using kts::Value;
using kwtest::Real;
using kwtest::Show;

namespace {

class Binding : public kwtest::UtilityWorld {
 protected:
  // The global variable named like the script, as variable_global_get reads it.
  static Value Global(const char* name) {
    Value text(name);
    RValue* args[] = {&text.v};
    Value v;
    Builtin_CallByIndex(nullptr, nullptr, &v.v, 1, Function_FindBuiltin("variable_global_get"), args);
    return v;
  }
};

const char* const kScripts[] = {
    "math_percent_between", "math_percent_between_unbound", "math_percent_get", "math_percent_get_bound",
    "math_lerp_between", "math_lerp_between_unbound", "math_lerp_smooth_gt", "math_lerp_smooth_ct",
    "math_bounce_lerp", "math_fit_within", "math_fade_in_and_out", "math_wave_between", "math_loop_between",
    "math_parabola", "math_smooth_in_out", "math_check_interval", "math_repeat_each_interval",
    "math_repeat_interval_times", "math_inc_per_frame", "math_inc_per_second", "math_increment_loop", "math_bound",
    "math_bound_rad", "math_contained_exclusive", "math_mirror", "math_modulo", "math_round_mult", "math_diff",
    "math_deg_to_rad", "math_rad_to_deg", "math_coinflip", "math_random_sign", "math_random_range",
    "math_random_range_int", "math_random_switch", "math_ranged_switch", "math_sparkle_check", "scr_diffswitch",
    "scr_obswitch", "scr_plnumswitch", "math_make_binary", "math_bin_check", "math_bin_count", "math_bin_to_ind",
    "math_point_within_rect", "rgb", "hsv", "hls", "scr_color_to_int", "scr_int_to_color", "math_color_average",
    "math_color_inverse", "math_wave_color", "scr_change_highlight_by_color", "subarray_2d_simple", "subarray_2d",
    "math_array_shuffled", "boolstr", "scr_nothing",
};

TEST_F(Binding, EveryUtilityIsAGlobalMethodOfItsName) {
  for (const char* name : kScripts) {
    Value m = Global(name);
    ASSERT_EQ(m.Kind(), (uint32_t)VALUE_OBJECT) << name;
    EXPECT_STREQ(Method_GetName(m.v.pObj), name);
  }
}

TEST_F(Binding, CallsThroughTheMethodsPadAndPassTheirArguments) {
  EXPECT_EQ(Real(Global("math_diff")(3, 10)), 7);
  EXPECT_EQ(Real(Global("rgb")(0, 0, 255)), 16711680);
  EXPECT_EQ(Real(Global("math_random_switch")(7)), 7);
  EXPECT_EQ(Real(Global("math_ranged_switch")(5, 100, 3, 200, 10, 300)), 200);
  EXPECT_EQ(Real(Global("math_make_binary")(true, false, true)), 5);
  EXPECT_TRUE(Global("scr_nothing")().IsUndefined());
  // Arguments not given read undefined: the default threshold, the coin's default side.
  kts::global::percentStepGt = 1;
  EXPECT_EQ(Real(Global("math_lerp_smooth_gt")(0, 100, 10)), 10);
  EXPECT_EQ(Global("math_coinflip")().Kind(), (uint32_t)VALUE_BOOL);
  EXPECT_EQ(Show(Global("math_point_within_rect")(5, 5, 0, 0, 0, 10, 10, 0, 10, 10)), "1");
}

}  // namespace
