// The variables of localisation and text.
#include "game/text/text.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/text/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
