// The start-up chain: each start-up room holds one object whose alarms, counted in
// steps, do that room's work and then ask for the next room (0 -> 3 -> 1 -> 2).
#include "game/core/core.h"
#include "game/settings/settings.h"

namespace kts {

// --- the splash (the first room) ------------------------------------------------------------------
KTS_EVENT(obj_splash_next, Create, 0) { alarm[0] = 2; }

KTS_EVENT(obj_splash_next, Alarm, 0) { room_goto(3); }

// --- the global initialiser (room 3) -----------------------------------------------------------------
KTS_EVENT(obj_global_var_init, Create, 0) {
  alarm[0] = 2;
  alarm[1] = 4;
  show_debug_message(string_hash_to_newline("#"));
  scr_init_dev_options();
}

KTS_EVENT(obj_global_var_init, Alarm, 1) {
  room_goto(1);
  show_debug_message(string_hash_to_newline("#----"));
}

// --- the data loader (room 1) -------------------------------------------------------------------------
KTS_EVENT(obj_dataLoader, Create, 0) {
  alarm[0] = 2;
  alarm[1] = 4;
}

KTS_EVENT(obj_dataLoader, Alarm, 1) { room_goto(2); }

}  // namespace kts
