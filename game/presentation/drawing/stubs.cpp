// Scripts of later subsystems that the drawing helpers call, returning undefined until
// their own issues replace them.
#include "game/presentation/drawing/drawing.h"

namespace kts {

// Game time's: the milliseconds of play of the current step.
Value game_time() { return KTS_STUB(game_time); }

}  // namespace kts
