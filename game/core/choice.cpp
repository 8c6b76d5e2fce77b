// The game's small decisions: seeded random choices, and choices by the state of the
// game (difficulty, online role, player count). Every random script takes exactly one
// draw of the shared generator, whatever its arguments, so that seeded peers stay in
// step.
#include "game/core/core.h"

namespace kts {

// A fair yes (flag true, the default) or the opposite answer of the same draw (false).
Value math_coinflip(Value flag) {
  KTS_FRAME(math_coinflip);
  if (flag == undefined) flag = true;
  Value r = random(100);
  if (flag) return r < 50;
  return r >= 50;
}
KTS_SCRIPT(math_coinflip);

// 1 exactly when math_coinflip() would have said no.
Value math_random_sign() {
  KTS_FRAME(math_random_sign);
  Value r = random(100);
  if (r >= 50) return 1;
  return -1;
}
KTS_SCRIPT(math_random_sign);

// A real from a up to b.
Value math_random_range(const Value& a, const Value& b) {
  KTS_FRAME(math_random_range);
  Value d = b - a;
  Value r = random(d);
  return r + a;
}
KTS_SCRIPT(math_random_range);

// A whole number from a to b − 1.
Value math_random_range_int(const Value& a, const Value& b) {
  KTS_FRAME(math_random_range_int);
  Value d = b - a;
  Value r = random(d);
  return floor(r) + a;
}
KTS_SCRIPT(math_random_range_int);

// One of the arguments, each as likely; undefined when there are none (the draw is
// taken all the same).
Value math_random_switch(const Args& args) {
  KTS_FRAME(math_random_switch);
  Value n = args.count();
  Value r = random(n);
  for (int i = 0; i < args.count(); ++i) {
    if (r <= i + 1) return args[i];
  }
  return undefined;
}
KTS_SCRIPT_ARGS(math_random_switch);

// math_ranged_switch(x, value 1, threshold 1, value 2, threshold 2, ..., last value):
// the value of the first threshold that x lies below, else the last value.
Value math_ranged_switch(const Args& args) {
  KTS_FRAME(math_ranged_switch);
  if (args.count() < 3) return 0;
  Value x = args[0];
  for (int i = 1; i < args.count(); i += 2) {
    if (x < args[i + 1]) return args[i];
  }
  return args[args.count() - 1];
}
KTS_SCRIPT_ARGS(math_ranged_switch);

// An even chance each call, whatever the time: one draw below period, shifted by the
// clock.
Value math_sparkle_check(const Value& period) {
  KTS_FRAME(math_sparkle_check);
  Value r = random(period);
  return (r + current_time) % period < period / 2;
}
KTS_SCRIPT(math_sparkle_check);

// scr_diffswitch(cute, normal, hard, lunar): the value of the run's difficulty.
Value scr_diffswitch(const Args& args) {
  KTS_FRAME(scr_diffswitch);
  return args[global::saveInfo[4]];
}
KTS_SCRIPT_ARGS(scr_diffswitch);

// The value for playing offline, hosting a lobby or being a client of one.
Value scr_obswitch(const Value& offline, const Value& host, const Value& client) {
  KTS_FRAME(scr_obswitch);
  Value state = global::obState;
  if (state == 0) return offline;
  if (state == 1) return host;
  if (state == 2) return client;
  return undefined;
}
KTS_SCRIPT(scr_obswitch);

// The value for the number of players; no players or an unexpected count take the first.
Value scr_plnumswitch(const Value& one, const Value& two, const Value& three, const Value& four) {
  KTS_FRAME(scr_plnumswitch);
  Value players = global::playerNum[0];
  if (players == 0 || players == 1) return one;
  if (players == 2) return two;
  if (players == 3) return three;
  if (players == 4) return four;
  return one;
}
KTS_SCRIPT(scr_plnumswitch);

}  // namespace kts
