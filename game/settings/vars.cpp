// The variables of the options, developer options, save file and settings holders.
#include "game/settings/settings.h"

namespace kts {
#define KTS_DEFINE_VARIABLES
#include "game/kts/vars_begin.h"
#include "game/settings/vars.def"
#include "game/kts/vars_end.h"
}  // namespace kts
