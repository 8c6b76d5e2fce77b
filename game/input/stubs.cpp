// Scripts of other subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/input/input.h"

namespace kts {

// The interface layout registry's: lays every part out at once.
Value scr_inventory_update_now() { return KTS_STUB(scr_inventory_update_now); }

// The effect spawner's: an effect instance on the effect layer.
Value scr_effect_play(const Value& object, const Value& x, const Value& y, const Value& lifetime) {
  return KTS_STUB(scr_effect_play, object, x, y, lifetime);
}

}  // namespace kts
