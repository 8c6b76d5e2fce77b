// Scripts of other subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/settings/settings.h"

namespace kts {


// The game control's: the difficulty of the run.
Value scr_difficulty() { return KTS_STUB(scr_difficulty); }

// The run map's: whether the run was started on the credits stage.
Value scr_stagefirst_credits() { return KTS_STUB(scr_stagefirst_credits); }

}  // namespace kts
