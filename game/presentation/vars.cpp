// The variables of this subsystem.
#include "game/presentation/presentation.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/presentation/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
