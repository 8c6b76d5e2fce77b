// Shapes of motion and visibility over time: fades, waves, loops, parabolas, smooth steps.
#include "game/core/core.h"

namespace kts {

// The visibility of a thing with a lifetime: rising over the fade-in time from its start,
// falling over the fade-out time to the end of its duration.
Value math_fade_in_and_out(const Value& fadeIn, const Value& fadeOut, const Value& start, const Value& duration,
                           const Value& now) {
  KTS_FRAME(math_fade_in_and_out);
  Value elapsed = now - start;
  Value result = 1;

  Value fade;
  if (fadeIn <= 0) {
    fade = 1;
  } else {
    fade = math_lerp_between(0, 1, 0, fadeIn, elapsed);
  }
  result *= fade;

  if (fadeOut <= 0) {
    fade = 1;
  } else {
    fade = math_lerp_between(1, 0, duration - fadeOut, fadeOut, elapsed);
  }
  result *= fade;
  return result;
}
KTS_SCRIPT(math_fade_in_and_out);

// Swings between a and b once a period: the midpoint at start, rising. The angle uses
// 3.1415, so the wave steps a hair at each wrap; everything on screen was tuned with it.
Value math_wave_between(const Value& a, const Value& b, const Value& period, const Value& start, const Value& now) {
  KTS_FRAME(math_wave_between);
  Value p = (((now - start) + period) % period) / period;
  Value angle = (p * 3.1415) * 2;
  Value s = sin(angle) + 1;
  return a + ((b - a) * s) / 2;
}
KTS_SCRIPT(math_wave_between);

// A ramp from a towards b, starting over every period counted from start.
Value math_loop_between(const Value& a, const Value& b, const Value& period, const Value& start, const Value& now) {
  KTS_FRAME(math_loop_between);
  Value m = start % period;
  Value p = (((now - m) + period) % period) / period;
  return a + (b - a) * p;
}
KTS_SCRIPT(math_loop_between);

// edge at x = 0 and x = width, peak half-way; kept between the two when clamp is set.
Value math_parabola(const Value& edge, const Value& peak, const Value& width, const Value& clamp, const Value& x) {
  KTS_FRAME(math_parabola);
  Value h = width / 2;
  Value d = edge - peak;
  Value u = (x - h) / h;
  Value r = (u * u) * d + peak;
  if (clamp) r = math_bound(r, edge, peak);
  return r;
}
KTS_SCRIPT(math_parabola);

// The smooth step 3t² − 2t³; not clamped outside [0, 1].
Value math_smooth_in_out(const Value& t) {
  KTS_FRAME(math_smooth_in_out);
  return (3 * t) * t - ((2 * t) * t) * t;
}
KTS_SCRIPT(math_smooth_in_out);

}  // namespace kts
