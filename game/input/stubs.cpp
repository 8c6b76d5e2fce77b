// Scripts of other subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/input/input.h"

namespace kts {

}  // namespace kts
