// The variables of the input mapping.
#include "game/input/input.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/input/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
