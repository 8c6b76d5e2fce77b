#pragma once
// Input mapping: the game actions and their bindings with the key-configuration file, and
// the checks every other object asks about input through.
#include "game/core/core.h"

namespace kts {
#include "game/kts/vars_begin.h"
#include "game/input/vars.def"
#include "game/kts/vars_end.h"

// --- the actions, their defaults and the key-configuration file (bindings.cpp) -----------------
Value scr_input_init();
Value scr_input_read_save();
Value scr_input_read_save_line(const Value& section, const Value& slot, const Value& kind);
Value scr_input_save();
Value scr_input_restore_defaults(const Value& slot);
Value scr_input_get_vkey(const Value& port, const Value& action);
Value scr_input_get_ckey(const Value& port, const Value& action);

// --- the checks (checks.cpp) -----------------------------------------------------------------------
Value scr_input_check(const Value& action, const Value& mode);
Value scr_input_check_i(const Value& action, const Value& mode, const Value& port);
Value scr_input_check_p(const Value& action, const Value& mode, const Value& player);
Value scr_input_check_iil(const Value& action, const Value& mode, const Value& port);
Value scr_input_check_nonlocal(const Value& port);
Value scr_input_check_axis_value_i(const Value& axis, const Value& port);
Value scr_input_check_axis_value_iil(const Value& axis, const Value& port);
Value scr_input_check_axis_value_p(const Value& axis, const Value& player);
Value scr_input_check_confirm(const Value& mode);
Value scr_input_check_confirm_i(const Value& mode, const Value& port);
Value scr_input_check_confirm_iil(const Value& mode, const Value& port);
Value scr_input_check_confirm_p(const Value& mode, const Value& player);
Value scr_input_check_cancel(const Value& mode);
Value scr_input_check_cancel_i(const Value& mode, const Value& port);
Value scr_input_check_cancel_iil(const Value& mode, const Value& port);
Value scr_input_check_cancel_p(const Value& mode, const Value& player);

// --- input ports and player assignment (ports.cpp) -------------------------------------------------
Value scr_input_setup_ports_single();
Value scr_input_setup_ports_mult();
Value scr_input_controller_reset_all();
Value scr_input_assign_slot_keyboard();
Value scr_input_assign_slot_controller(const Value& slot);
Value scr_input_controller_no_new_players();
Value scr_input_disconnect_unassigned();
Value scr_input_disconnect_disabled();
Value scr_input_check_disconnected(const Value& port);
Value scr_input_get_controller_type(const Value& port);

// --- the per-step sampling pass (sampling.cpp) -----------------------------------------------------
Value scr_input_controller_update_all();
Value scr_input_controller_update_single(const Value& p, const Value& a);
Value scr_input_controller_update_cs_dir(const Value& p);
Value scr_input_controller_any(const Value& s);

// --- controller rumble (vibration.cpp) -------------------------------------------------------------
Value scr_input_vibrate_input(const Value& port, const Value& l, const Value& r, const Value& t);

// --- the pictures and texts of glyphs (glyphs.cpp) -------------------------------------------------
Value scr_input_draw_controller_subimg(const Value& button, const Value& ps4);
Value scr_input_draw_controller_string(const Value& button, const Value& ps4);
Value scr_input_draw_keyboard_subimg(const Value& key);
Value scr_input_draw_keyboard_string(const Value& key);

// --- drawing glyphs (glyphdraw.cpp) -------------------------------------------------------------
Value scr_input_draw_sprite_controller_input(const Value& button, const Value& slot, const Value& x, const Value& y,
                                             const Value& scale, const Value& colour, const Value& alpha);
Value scr_input_draw_sprite_keyboard_input(const Value& key, const Value& x, const Value& y, const Value& scale,
                                           const Value& colour, const Value& alpha);
Value scr_input_draw_sprite_vkey(const Value& code, const Value& port, const Value& x, const Value& y,
                                 const Value& scale, const Value& colour, const Value& alpha);
Value scr_input_draw_sprite(const Value& action, const Value& port, const Value& x, const Value& y,
                            const Value& scale, const Value& colour, const Value& alpha);
Value scr_input_draw_sprite_p(const Value& action, const Value& player, const Value& x, const Value& y,
                              const Value& scale, const Value& colour, const Value& alpha);
Value scr_input_draw_sprite_all_inputs(Value action, Value x, Value y, Value scale, Value colour, Value alpha,
                                       Value mask, Value align);
Value scr_input_draw_sprite_all_players(const Value& action, const Value& x, const Value& y, const Value& scale,
                                        const Value& colour, const Value& alpha, const Value& mask,
                                        const Value& align);

// --- scripts of other subsystems (stubs.cpp, and the settings' stubs) -------------------------------
Value instance_create(const Value& x, const Value& y, const Value& object);

// --- the observer registry and hit squares (observers.cpp) -----------------------------------------
Value scr_mouse_register_observer(const Value& width, const Value& height, const Value& isGui);
Value scr_mouse_register_observer_fs();
Value scr_mouseob_reset_sq();
Value scr_mouseob_add_sq(const Value& ui, const Value& x, const Value& y, const Value& w, const Value& h);
Value scr_mouseob_add_sq_def(Value ui, Value grow = undefined);
Value scr_mouseob_set_sq_offset(const Value& dx, const Value& dy);
Value scr_mouseob_set_sq_input(const Value& p);
Value scr_mouseob_set_default_sq(const Value& j);
Value scr_mouseob_set_default_sq_center();
Value scr_mouseob_set_default_xpyp(const Value& x, const Value& y, const Value& w, const Value& h);
Value scr_mouseob_set_default_offscreen();
Value scr_mouseob_force_target_sq(const Value& p, const Value& j);
Value scr_mouseob_refresh_focusheld();

// --- the focus update, the user events and defocus (focus.cpp) -------------------------------------
Value scr_mouse_update_def_all(const Value& p);
Value scr_mouse_defocus(const Value& p);
Value scr_mouse_defocus_all();

// --- the square searches and the pointer hit test (targets.cpp) ------------------------------------
Value scr_mousecursor_find_target_fan(const Value& p, const Value& px, const Value& py, const Value& dir,
                                      const Value& fan);
Value scr_mousecursor_find_target_closest(const Value& p, const Value& px, const Value& py);
Value scr_mouse_find_target_object(const Value& p);

// --- the display modes, directional navigation and cursor commands (cursor_modes.cpp) -------------
Value scr_mouse_update_def_mouse();
Value scr_mouse_update_def_none(const Value& p);
Value scr_mouse_update_def_cursor(const Value& p);
Value scr_mouse_update_def_cursorsq(const Value& p);
Value scr_mouse_update_def_handle_dirkeys(const Value& p, const Value& offset = undefined);
Value scr_mouse_highlight_default();
Value scr_mouse_set_default_offscreen();
Value scr_mouse_erase_cursorsq();
Value scr_mouse_cursorsq_erase(const Value& p);
Value scr_mouse_reset_positions();

// --- the battle mouse mode (cursor_battle.cpp) ----------------------------------------------------
Value scr_mouse_battle_enabled();
Value scr_mouse_update_battle();

// --- the square click effect (cursor_effects.cpp) ------------------------------------------------
Value scr_mouseob_sq_click_effect2(const Value& p);
Value scr_mouseob_sq_click_effect(const Value& p, const Value& j);

// --- drawing the cursors (cursor_draw.cpp) ---------------------------------------------------------
Value scr_mouse_draw_cursorsquare(const Value& i);
Value scr_mouse_drawtop_cursorsquare(const Value& i, const Value& offset);
Value scr_mouse_draw_cursor(const Value& i);
Value scr_mouse_drawtop_cursor(const Value& i);
Value scr_mouse_draw_dialog(const Value& i);
Value scr_mouse_drawtop_dialog(const Value& k);
Value scr_mouse_draw_itemline(const Value& p, const Value& i, const Value& finished);

// --- the hit-box overlay (hitboxes.cpp) ------------------------------------------------------------
Value scr_mouse_draw_hitboxes(const Value& isGui);

// --- the text entry box and its editing scripts (textbox.cpp) -----------------------------------
Value scr_textbox_add_text(const Value& text);
Value scr_textbox_move_cursor(const Value& n);
Value scr_textbox_backspace();
Value scr_textbox_delete();
Value scr_textbox_select();
Value scr_textbox_refresh_drawmessage();

// --- the hand-offs (texthandoff.cpp) -------------------------------------------------------------
// Whether the per-port arrays hold this port: the box trusts its creator's port no further.
bool text_entry_port_ok(const Value& port);

// --- the on-screen keyboard's key press (tikeyboard.cpp) -------------------------------------------
Value scr_tikeyboard_select(const Value& square);

// --- scripts of other subsystems the cursors call (stubs.cpp) --------------------------------------
Value scr_inventory_update_now();
Value scr_effect_play(const Value& object, const Value& x, const Value& y, const Value& lifetime);
}  // namespace kts
