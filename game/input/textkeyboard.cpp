// The keyboard text entry control: turns the physical keyboard and a click on its confirm
// button into edits and commits of one text box. Typed characters come from the engine's
// typed-text buffer and the editing keys straight from the keyboard, since the input lock
// keeps the player's game actions idle while the player types.
#include "game/input/input.h"

namespace kts {

namespace {
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyBackspace = 8;
constexpr int kKeyDelete = 46;
constexpr int kConfirmFrame = 12;  // of the key glyphs
}  // namespace

KTS_EVENT(obj_text_entry_keyboard_control, Create, 0) {
  scr_timect_reset();
  inputId = 0;
  textBox = undefined;
  available = true;
  mouseClicked = false;
  deleteNotHeldAt = current_time;
  width = 80;
  height = 50;
  scale = 0.6;
  depth = -11001;
  // Whatever was typed before the control existed never reaches the box.
  keyboard_string = "";
  scr_mouse_register_observer(80, 50, true);
}

KTS_EVENT(obj_text_entry_keyboard_control, Step, 0) {
  if (!instance_exists(textBox)) {
    instance_destroy();
    return;
  }
  scr_timect_update();
  x = drawX.of(textBox) + drawWidth.of(textBox) / 2 + width / 2 - 10;
  y = drawY.of(textBox);

  Value enter = keyboard_check_pressed(kKeyEnter);
  Value escape = keyboard_check_pressed(kKeyEscape);
  available = string_length(message.of(textBox)) > 0 || emptyStringOk.of(textBox);

  // Escape commits an empty text where the box takes one; otherwise it falls through and
  // commits what is there, as Enter does.
  if (escape) {
    Value committed = false;
    with(textBox, [&] {
      Value saved = message;
      message = "";
      committed = scr_textbox_select();
      if (!committed) message = saved;
    });
    if (committed) {
      instance_destroy();
      return;
    }
  }
  if ((enter || escape || mouseClicked) && available) {
    Value committed = false;
    with(textBox, [&] { committed = scr_textbox_select(); });
    if (committed) {
      instance_destroy();
      return;
    }
  }

  if (keyboard_string != "") {
    const Value typed = keyboard_string;
    with(textBox, [&] { scr_textbox_add_text(typed); });
    keyboard_string = "";
  }

  if (keyboard_check_pressed(kKeyLeft)) {
    with(textBox, [&] { scr_textbox_move_cursor(-1); });
  } else if (keyboard_check_pressed(kKeyRight)) {
    with(textBox, [&] { scr_textbox_move_cursor(1); });
  }

  Value backspace = keyboard_check_pressed(kKeyBackspace);
  Value del = keyboard_check_pressed(kKeyDelete);
  if (keyboard_check(kKeyBackspace) || keyboard_check(kKeyDelete)) {
    if (current_time - deleteNotHeldAt > 400 && scr_timect_repeate_every(35, 0)) {
      backspace = keyboard_check(kKeyBackspace);
      del = keyboard_check(kKeyDelete);
    }
  } else {
    deleteNotHeldAt = current_time;
  }
  if (backspace) with(textBox, [&] { scr_textbox_backspace(); });
  if (del) with(textBox, [&] { scr_textbox_delete(); });
}

KTS_EVENT(obj_text_entry_keyboard_control, Other, 11) {
  // Never cleared: it keeps trying until a commit goes through.
  if (mouse_input == inputId && available) mouseClicked = true;
}

KTS_EVENT(obj_text_entry_keyboard_control, Draw, 64) {
  if (!instance_exists(textBox)) return;
  constexpr double white = 16777215;
  Value a = alpha.of(textBox);
  Value f = 0.5;
  if (available) f = math_wave_between(0.8, 1, 1000, 0, current_time);
  draw_sprite_ext(spr_glyph_keys, kConfirmFrame, x, y, scale, scale, 0, 0, 1);
  draw_sprite_ext(spr_glyph_keys, kConfirmFrame, x, y, scale, scale, 0, white, a * f);
  // Only local ports have a cursor (and a focus flag) of their own.
  if (inputId >= 0 && inputId < array_length(mouse_focus_i) && mouse_focus_i[inputId]) {
    Value g = math_wave_between(0.2, 0.5, 1000, 0, current_time) * a;
    d3d_set_fog(true, white, 0, 0);
    draw_sprite_ext(spr_glyph_keys, kConfirmFrame, x, y, scale, scale, 0, white, g);
    d3d_set_fog(false, white, 0, 0);
  }
}

}  // namespace kts
