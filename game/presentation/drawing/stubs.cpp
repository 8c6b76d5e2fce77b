// Scripts of later subsystems that the drawing helpers call, returning undefined until
// their own issues replace them.
#include "game/presentation/drawing/drawing.h"

namespace kts {


}  // namespace kts
