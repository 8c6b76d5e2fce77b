// Scripts of other subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/settings/settings.h"

namespace kts {

// The compatibility layer's: an instance of an object at a position, at the object's depth.
Value instance_create(const Value& x, const Value& y, const Value& object) {
  return KTS_STUB(instance_create, x, y, object);
}

// The game control's: the difficulty of the run.
Value scr_difficulty() { return KTS_STUB(scr_difficulty); }

// The run map's: whether the run was started on the credits stage.
Value scr_stagefirst_credits() { return KTS_STUB(scr_stagefirst_credits); }

}  // namespace kts
