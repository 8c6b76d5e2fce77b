// The on-screen keyboard's key press: runs with the keyboard as self and edits its box
// through the box's own editing scripts, so the box's limit, filters and commit rules
// decide what is taken.
#include "game/input/input.h"

namespace kts {

Value scr_tikeyboard_select(const Value& square) {
  KTS_FRAME(scr_tikeyboard_select);
  if (square == 40) {
    // Off, shift for one character, caps lock, off again.
    if (isCaps) {
      isCaps = false;
      isShift = false;
    } else if (isShift) {
      isCaps = true;
      isShift = false;
    } else {
      isCaps = false;
      isShift = true;
    }
  } else if (square == 41) {
    with(textBox, [&] { scr_textbox_backspace(); });
  } else if (square == 46) {
    with(textBox, [&] { scr_textbox_move_cursor(-1); });
  } else if (square == 47) {
    with(textBox, [&] { scr_textbox_move_cursor(1); });
  } else if (square == 49) {
    Value accepted = false;
    with(textBox, [&] { accepted = scr_textbox_select(); });
    if (accepted) instance_destroy();
  } else {
    Value character = gridChar[square];
    if (isCaps || isShift) character = gridCharShift[square];
    with(textBox, [&] { scr_textbox_add_text(character); });
    isShift = false;
  }
  return undefined;
}
KTS_SCRIPT(scr_tikeyboard_select);

}  // namespace kts
