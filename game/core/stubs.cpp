// Scripts of later subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/core/core.h"

namespace kts {

// The online session's: whether a player belongs to a client.
Value scr_client_plbin_check(const Value& client, const Value& player) { return KTS_STUB(scr_client_plbin_check, client, player); }

// The dialogue's: the text of the colour value with these channels.
Value dialog_change_highlight_calc_color(const Value& red, const Value& green, const Value& blue) {
  return KTS_STUB(dialog_change_highlight_calc_color, red, green, blue);
}

// The trigger engine's: dropping and adding trigger receptors of self.
Value scr_triggerrecp_deregister() { return KTS_STUB(scr_triggerrecp_deregister); }
Value scr_triggerrecp_add_trigger_id(const Value& program, const Value& always) {
  return KTS_STUB(scr_triggerrecp_add_trigger_id, program, always);
}

}  // namespace kts
