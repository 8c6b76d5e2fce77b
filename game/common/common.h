#pragma once
// What every folder of the game shares: the layer, the asset indices (written from
// assets/manifest) and the common variables.
#include "game/assets.h"
#include "game/kts/kts.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/common/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
