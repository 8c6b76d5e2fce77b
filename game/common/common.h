#pragma once
// What every folder of the game shares: the layer and the common variables.
#include "game/kts/kts.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/common/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
