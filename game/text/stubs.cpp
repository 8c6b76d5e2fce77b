// Scripts of other subsystems that text drawing calls, returning undefined until their
// own issues replace them.
#include "game/text/text.h"

namespace kts {

// The script utilities': sets the text alignment from a keypad code.
Value scr_align(const Value& align) { return KTS_STUB(scr_align, align); }

}  // namespace kts
