// Game time: the milliseconds of play since the last reset, starting at 1000, with
// pauses and hit-stops cut out and game speed folded in. The time manager computes it
// once at the start of every step; everyone else reads that one value.
#include "game/core/core.h"

namespace kts {

Value scr_reset_game_time() {
  KTS_FRAME(scr_reset_game_time);
  global::totalPauseTime = 0;
  global::roomStartTime = current_time - 1000;
  global::lastRecordedTime = 0;
  global::isPaused = false;
  global::frameStopTime = 0;
  global::gameSpeedLostTime = 0;
  global::gametime = 1000;
  global::percentStepGt = 0;
  global::gameTimeSpeed = 1;
  return undefined;
}
KTS_SCRIPT(scr_reset_game_time);

// While held (paused or in a hit-stop) the clock stands at the moment the hold began.
Value calc_game_time() {
  KTS_FRAME(calc_game_time);
  Value t;
  if (scr_should_update()) {
    t = current_time - global::roomStartTime - global::totalPauseTime - global::gameSpeedLostTime;
  } else {
    t = global::lastRecordedTime - global::totalPauseTime - global::gameSpeedLostTime;
  }
  return floor(t);
}
KTS_SCRIPT(calc_game_time);

// Game time runs unless the game is paused or a hit-stop lasts; a hit-stop never set
// leaves frameStopTime at 0.
Value scr_should_update() {
  KTS_FRAME(scr_should_update);
  return !global::isPaused && global::frameStopTime < current_time;
}
KTS_SCRIPT(scr_should_update);

// A hit-stop that has run its length counts as paused time, so the clock goes on from
// where it stood.
Value scr_battle_update_framestop() {
  KTS_FRAME(scr_battle_update_framestop);
  if (global::frameStopTime != 0 && current_time >= global::frameStopTime) {
    global::totalPauseTime += (current_time - global::roomStartTime) - global::lastRecordedTime;
    global::frameStopTime = 0;
  }
  return undefined;
}
KTS_SCRIPT(scr_battle_update_framestop);

// Run on the time manager: slow motion and the game speed take their share of this
// step's advance away from the clock.
Value scr_battle_update_time() {
  KTS_FRAME(scr_battle_update_time);
  Value factor = 1;
  if (currentTime - timeMultCreated < timeMultLength) factor = timeMult;
  factor *= global::gameTimeSpeed;
  if (factor != 1) {
    Value d = currentTime - previousTime;
    global::gameSpeedLostTime += d - d * factor;
    currentTime = calc_game_time();
  }
  return undefined;
}
KTS_SCRIPT(scr_battle_update_time);

// The value fixed at the start of this step: every reader in a step sees the same one.
Value game_time() {
  KTS_FRAME(game_time);
  return global::gametime;
}
KTS_SCRIPT(game_time);

Value percent_step_gt() {
  KTS_FRAME(percent_step_gt);
  return global::percentStepGt;
}
KTS_SCRIPT(percent_step_gt);

Value percent_step_ct() {
  KTS_FRAME(percent_step_ct);
  return global::percentStepCt;
}
KTS_SCRIPT(percent_step_ct);

// Moves self's game-time timer so that it reads `elapsed` now; the next update then
// reports the moments from elapsed - 1 on.
Value scr_timegt_set(const Value& elapsed) {
  KTS_FRAME(scr_timegt_set);
  timegt_starttime = game_time() - elapsed;
  timegt_previous = elapsed - 1;
  timegt_current = elapsed - 1;
  return undefined;
}
KTS_SCRIPT(scr_timegt_set);

// --- the time manager ---------------------------------------------------------------------------

KTS_EVENT(obj_time_manager, Create, 0) {
  global::gameTimeSpeed = 1;
  global::percentStepGt = 0;
  global::percentStepCt = 0;
  previousGameTime = 0;
  // A manager made after its room started gets no Room Start before its first Begin
  // Step, which reads these: it starts measuring from its creation instead.
  currentTimeReal = current_time;
  previousTimeReal = current_time;
  currentTime = 0;
  previousTime = 0;
  timeMult = 1;
  timeMultLength = 0;
  timeMultCreated = 0;
}

// The hit-stop is closed before the running test, and the time is published only after
// the game-speed correction of this step. Both step fractions count sixtieths of a
// second (1000 / 60 ms).
KTS_EVENT(obj_time_manager, Step, 1) {
  scr_framerate_set();
  previousTimeReal = currentTimeReal;
  currentTimeReal = current_time;
  previousGameTime = game_time();
  global::percentStepCt = (currentTimeReal - previousTimeReal) / 16.666666666666668;
  scr_battle_update_framestop();
  if (scr_should_update()) {
    previousTime = currentTime;
    currentTime = calc_game_time();
    scr_battle_update_time();
  }
  global::gametime = calc_game_time();
  global::percentStepGt = (game_time() - previousGameTime) / 16.666666666666668;
}

// The first step of a room measures nothing of the room change, and slow motion ends.
KTS_EVENT(obj_time_manager, Other, 4) {
  scr_framerate_set();
  currentTimeReal = current_time;
  previousTimeReal = current_time;
  currentTime = game_time();
  previousTime = game_time();
  timeMult = 1;
  timeMultLength = 0;
  timeMultCreated = currentTime;
}

// A change of game speed never outlives its room.
KTS_EVENT(obj_time_manager, Other, 5) { global::gameTimeSpeed = 1; }

}  // namespace kts
