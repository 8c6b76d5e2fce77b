// Scripts of other subsystems that these call, returning undefined until their own
// issues replace them.
#include "game/input/input.h"

namespace kts {

// The interface layout registry's: lays every part out at once.
Value scr_inventory_update_now() { return KTS_STUB(scr_inventory_update_now); }

// The cursors' battle mouse mode, square click effect, drawing and hit-box overlay.
Value scr_mouse_battle_enabled() { return KTS_STUB(scr_mouse_battle_enabled); }
Value scr_mouse_update_battle() { return KTS_STUB(scr_mouse_update_battle); }
Value scr_mouseob_sq_click_effect2(const Value& p) { return KTS_STUB(scr_mouseob_sq_click_effect2, p); }
Value scr_mouse_draw_hitboxes(const Value& isGui) { return KTS_STUB(scr_mouse_draw_hitboxes, isGui); }
Value scr_mouse_draw_cursor(const Value& p) { return KTS_STUB(scr_mouse_draw_cursor, p); }
Value scr_mouse_draw_cursorsquare(const Value& p) { return KTS_STUB(scr_mouse_draw_cursorsquare, p); }
Value scr_mouse_drawtop_cursor(const Value& p) { return KTS_STUB(scr_mouse_drawtop_cursor, p); }
Value scr_mouse_drawtop_cursorsquare(const Value& p, const Value& offset) {
  return KTS_STUB(scr_mouse_drawtop_cursorsquare, p, offset);
}

}  // namespace kts
