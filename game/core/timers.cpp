// Two stopwatches any instance can carry: one on game time (it stands still in pauses
// and hit-stops) and one on the clock (it never stops). Reset when a phase begins,
// updated once a step, then asked whether a moment of the phase came round in the
// step between the previous reading and the current one.
#include "game/core/core.h"

namespace kts {

// --- game time ------------------------------------------------------------------------------

Value scr_timegt_reset() {
  KTS_FRAME(scr_timegt_reset);
  timegt_starttime = game_time();
  timegt_previous = -1;
  timegt_current = -1;
  return undefined;
}
KTS_SCRIPT(scr_timegt_reset);

Value scr_timegt_update() {
  KTS_FRAME(scr_timegt_update);
  timegt_previous = timegt_current;
  timegt_current = game_time() - timegt_starttime;
  return undefined;
}
KTS_SCRIPT(scr_timegt_update);

// The step holds its start and not its end: over steps that join, each moment is
// reported once.
Value scr_timegt_check(const Value& t) {
  KTS_FRAME(scr_timegt_check);
  return timegt_previous <= t && t < timegt_current;
}
KTS_SCRIPT(scr_timegt_check);

Value scr_timegt_after(const Value& t) {
  KTS_FRAME(scr_timegt_after);
  return timegt_current > t;
}
KTS_SCRIPT(scr_timegt_after);

// Whether a moment first + k * period came round: the remainder wrapped in this step.
Value scr_timegt_repeate_every(const Value& period, const Value& first) {
  KTS_FRAME(scr_timegt_repeate_every);
  if (timegt_current < first) return false;
  Value a = (timegt_previous - first + period) % floor(period);
  Value b = (timegt_current - first + period) % floor(period);
  return a > b;
}
KTS_SCRIPT(scr_timegt_repeate_every);

Value scr_timegt_get() {
  KTS_FRAME(scr_timegt_get);
  return timegt_current;
}
KTS_SCRIPT(scr_timegt_get);

Value scr_timegt_diff() {
  KTS_FRAME(scr_timegt_diff);
  return timegt_current - timegt_previous;
}
KTS_SCRIPT(scr_timegt_diff);

// The step's length in sixtieths of a second, for per-frame motion.
Value scr_timegt_percent_step() {
  KTS_FRAME(scr_timegt_percent_step);
  return (timegt_current - timegt_previous) / 16.666666666666668;
}
KTS_SCRIPT(scr_timegt_percent_step);

// --- clock time ---------------------------------------------------------------------------

Value scr_timect_reset() {
  KTS_FRAME(scr_timect_reset);
  timect_starttime = current_time;
  timect_previous = -1;
  timect_current = -1;
  return undefined;
}
KTS_SCRIPT(scr_timect_reset);

Value scr_timect_update() {
  KTS_FRAME(scr_timect_update);
  timect_previous = timect_current;
  timect_current = current_time - timect_starttime;
  return undefined;
}
KTS_SCRIPT(scr_timect_update);

Value scr_timect_check(const Value& t) {
  KTS_FRAME(scr_timect_check);
  return timect_previous <= t && t < timect_current;
}
KTS_SCRIPT(scr_timect_check);

Value scr_timect_after(const Value& t) {
  KTS_FRAME(scr_timect_after);
  return timect_current > t;
}
KTS_SCRIPT(scr_timect_after);

Value scr_timect_repeate_every(const Value& period, const Value& first) {
  KTS_FRAME(scr_timect_repeate_every);
  if (timect_current < first) return false;
  Value a = (timect_previous - first + period) % floor(period);
  Value b = (timect_current - first + period) % floor(period);
  return a > b;
}
KTS_SCRIPT(scr_timect_repeate_every);

Value scr_timect_get() {
  KTS_FRAME(scr_timect_get);
  return timect_current;
}
KTS_SCRIPT(scr_timect_get);

// Moves self's clock timer so that it reads t now; the next update's step runs from
// t - 1, so t itself is reported there.
Value scr_timect_set(const Value& t) {
  KTS_FRAME(scr_timect_set);
  timect_starttime = current_time - t;
  timect_previous = t - 1;
  timect_current = t - 1;
  return undefined;
}
KTS_SCRIPT(scr_timect_set);

Value scr_timect_percent_step() {
  KTS_FRAME(scr_timect_percent_step);
  return (timect_current - timect_previous) / 16.666666666666668;
}
KTS_SCRIPT(scr_timect_percent_step);

}  // namespace kts
