// Scripts of later subsystems that the sprite sets call, returning undefined until their
// own issues replace them.
#include "game/presentation/presentation.h"

namespace kts {

// The run map's: "stage_title_" (or its language's variant) and the stage's number.
Value scr_stage_get_intro_file(const Value& stage) { return KTS_STUB(scr_stage_get_intro_file, stage); }

}  // namespace kts
