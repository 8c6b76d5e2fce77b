// The common variables.
#include "game/common/common.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/common/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
