// The variables of these subsystems.
#include "game/core/core.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/core/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
