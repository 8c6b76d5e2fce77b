// The variables of the drawing helpers.
#include "game/presentation/drawing/drawing.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/presentation/drawing/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
