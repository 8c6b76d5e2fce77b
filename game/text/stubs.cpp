// Scripts of other subsystems that text drawing calls, returning undefined until their
// own issues replace them.
#include "game/text/text.h"

namespace kts {

}  // namespace kts
