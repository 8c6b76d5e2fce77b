// Scripts of other subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/input/input.h"

namespace kts {

// The game state's: the per-instance timer on the real-time clock.
Value scr_timect_reset() { return KTS_STUB(scr_timect_reset); }
Value scr_timect_update() { return KTS_STUB(scr_timect_update); }
Value scr_timect_check(const Value& time) { return KTS_STUB(scr_timect_check, time); }

}  // namespace kts
