// The cursors' display modes: none, the mouse pointer (the keyboard's port only) and the
// cursor square that the directional actions move between hit squares, where confirm
// clicks and cancel takes the square away. Also the commands with which menus and item
// screens place, hide and reset the cursors.
#include "game/input/input.h"

namespace kts {

namespace {
// Interface states in which no cursor square is offered.
bool ui_state_without_square() {
  const Value s = global::uiState;
  return s == 2 || s == 3 || s == 4;
}
}  // namespace

Value scr_mouse_update_def_mouse() {
  KTS_FRAME(scr_mouse_update_def_mouse);
  namespace g = global;
  const Value handheld = g::config[41];

  Value s = 1;
  if (g::mouseLH || g::mouseRH) s = 1.4;
  const Value ox = x;
  const Value oy = y;
  x = math_lerp_between(x, window_mouse_get_x(), 0, s, g::percentStepCt);
  y = math_lerp_between(y, window_mouse_get_y(), 0, s, g::percentStepCt);
  if (handheld) {
    x = window_mouse_get_x();
    y = window_mouse_get_y();
  }
  g::mouseMoved = x != ox || y != oy || g::mouseLH || g::mouseRH;

  const Value k = g::playerInputForKeyboard;
  if (k == -1) return undefined;

  g::mouseGx = x * (g::gameResX / g::resolutionX);
  g::mouseGy = y * (g::gameResY / g::resolutionY);
  g::mouseRx = scr_get_g2vx(g::mouseGx, 1);
  g::mouseRy = scr_get_g2vy(g::mouseGy, 1);

  // Without handheld mode the first touch of the mouse after keyboard navigation only
  // brings the pointer back; a button counts once the cursor already was the pointer.
  if (displayMode[k] == 1 && !handheld) {
    clicked[k] |= g::mouseLC || g::mouseRC;
    held[k] |= g::mouseLH || g::mouseRH;
    released[k] |= g::mouseLR || g::mouseRR;
  }
  if (g::mouseMoved && !g::isLoading) {
    displayMode[k] = 1;
    g::selectGx[k] = g::mouseGx;
    g::selectGy[k] = g::mouseGy;
    g::selectRx[k] = scr_get_g2vx(g::selectGx[k], 1);
    g::selectRy[k] = scr_get_g2vy(g::selectGy[k], 1);
    sqRefX[k] = g::selectGx[k];
    sqRefY[k] = g::selectGy[k];
  }
  if (displayMode[k] == 1 && handheld) {
    clicked[k] |= g::mouseLC || g::mouseRC;
    held[k] |= g::mouseLH || g::mouseRH;
    released[k] |= g::mouseLR || g::mouseRR;
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_def_mouse);

Value scr_mouse_update_def_none(const Value& p) {
  KTS_FRAME(scr_mouse_update_def_none);
  clicked[p] = false;
  held[p] = false;
  released[p] = false;
  sqRefX[p] = global::selectGx[p];
  sqRefY[p] = global::selectGy[p];
  scr_mouse_update_def_handle_dirkeys(p);
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_def_none);

Value scr_mouse_update_def_cursor(const Value& p) {
  KTS_FRAME(scr_mouse_update_def_cursor);
  sqRefX[p] = global::selectGx[p];
  sqRefY[p] = global::selectGy[p];
  scr_mouse_update_def_handle_dirkeys(p);
  // In handheld mode a pointer keeps its focus only on steps with a button.
  if (global::config[41] && !is_undefined(focusedObject[p]) && !clicked[p] && !held[p] && !released[p]) {
    scr_mouse_defocus(p);
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_def_cursor);

Value scr_mouse_update_def_cursorsq(const Value& p) {
  KTS_FRAME(scr_mouse_update_def_cursorsq);
  if (ui_state_without_square()) {
    sqHidden[p] = true;
    return undefined;
  }
  if (sqHidden[p]) {
    // The first confirm only shows the square.
    if (scr_input_check_confirm_i(0, p)) sqHidden[p] = false;
  } else {
    clicked[p] |= scr_input_check_confirm_i(0, p);
    held[p] |= scr_input_check_confirm_i(2, p);
    released[p] |= scr_input_check_confirm_i(1, p);
  }
  if (!sqHidden[p] && scr_input_check_cancel_i(0, p)) {
    scr_mouse_cursorsq_erase(p);
    scr_mouse_defocus(p);
  }
  scr_mouse_update_def_handle_dirkeys(p, 5);
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_def_cursorsq);

Value scr_mouse_update_def_handle_dirkeys(const Value& p, const Value& offset) {
  KTS_FRAME(scr_mouse_update_def_handle_dirkeys);
  namespace g = global;
  if (arrowKeySkip[p]) {
    arrowKeySkip[p] = false;
    return undefined;
  }
  if (room != AdventureRoom) return undefined;
  if (g::mouseDirKeyDisabled) return undefined;

  const Value left = scr_input_check_i(3, 0, p);
  const Value right = scr_input_check_i(4, 0, p);
  const Value up = scr_input_check_i(1, 0, p);
  const Value down = scr_input_check_i(2, 0, p);
  if (!left && !right && !up && !down) return undefined;

  if (displayMode[p] != 2) {
    // The press switches a square on where the default square is, without moving off it.
    displayMode[p] = ui_state_without_square() ? 0 : 2;
    g::selectGx[p] = defaultSqCursorX;
    g::selectGy[p] = defaultSqCursorY;
    sqRefX[p] = defaultSqCursorRefX;
    sqRefY[p] = defaultSqCursorRefY;
    sqWidth[p] = defaultSqCursorW;
    sqHeight[p] = defaultSqCursorH;
    sqHidden[p] = false;
    forceFindTarget[p] = true;
    return undefined;
  }

  Value found = false;
  if (left) {
    found = scr_mousecursor_find_target_fan(p, sqRefX[p] - offset, sqRefY[p], 180, 179);
  } else if (right) {
    found = scr_mousecursor_find_target_fan(p, sqRefX[p] + offset, sqRefY[p], 0, 179);
  } else if (up) {
    found = scr_mousecursor_find_target_fan(p, sqRefX[p], sqRefY[p] - offset, 270, 179);
  } else {
    found = scr_mousecursor_find_target_fan(p, sqRefX[p], sqRefY[p] + offset, 90, 179);
  }
  if (found) {
    sqHidden[p] = false;
    displayMode[p] = 2;
    return undefined;
  }

  Value scrolled = 0;
  with(obj_inventorySystem, [&] { scrolled = scrollPos; });
  if (up && scrolled != 0) {
    // Nothing above while the content is scrolled: back to the top, cursor and all.
    g::selectGy[p] += scrolled;
    sqRefY[p] += scrolled;
    with(obj_inventorySystem, [&] {
      scrollPos = 0;
      scr_inventory_update_now();
    });
    forceFindTarget[p] = true;
    sqHidden[p] = false;
    displayMode[p] = 2;
    return undefined;
  }

  found = scr_mousecursor_find_target_closest(p, sqRefX[p], sqRefY[p]);
  sqHidden[p] = false;
  displayMode[p] = found ? 2 : 0;
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_def_handle_dirkeys);

Value scr_mouse_highlight_default() {
  KTS_FRAME(scr_mouse_highlight_default);
  namespace g = global;
  for (Value i = 0; i < g::playerInputMax; ++i) {
    // An active mouse pointer is left alone.
    if (displayMode[i] == 1 && isActive[i]) continue;
    displayMode[i] = 2;
    g::selectGx[i] = defaultSqCursorX;
    g::selectGy[i] = defaultSqCursorY;
    sqRefX[i] = defaultSqCursorRefX;
    sqRefY[i] = defaultSqCursorRefY;
    previousX[i] = defaultSqCursorX;
    previousY[i] = defaultSqCursorY;
    sqWidth[i] = defaultSqCursorW;
    sqHeight[i] = defaultSqCursorH;
    focusedObject[i] = undefined;
    const Value found = scr_mousecursor_find_target_closest(i, g::selectGx[i], g::selectGy[i]);
    sqHidden[i] = false;
    displayMode[i] = found ? 2 : 0;
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_highlight_default);

Value scr_mouse_set_default_offscreen() {
  KTS_FRAME(scr_mouse_set_default_offscreen);
  namespace g = global;
  for (Value i = 0; i < g::playerInputs; ++i) {
    if (displayMode[i] == 2) displayMode[i] = 0;
  }
  defaultSqCursorX = g::gameResX / 2;
  defaultSqCursorY = -1000;
  defaultSqCursorRefX = defaultSqCursorX;
  defaultSqCursorRefY = defaultSqCursorY;
  defaultSqCursorW = 10;
  defaultSqCursorH = 10;
  return undefined;
}
KTS_SCRIPT(scr_mouse_set_default_offscreen);

Value scr_mouse_erase_cursorsq() {
  KTS_FRAME(scr_mouse_erase_cursorsq);
  for (Value i = 0; i < global::playerInputMax; ++i) {
    if (displayMode[i] == 2) displayMode[i] = 0;
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_erase_cursorsq);

Value scr_mouse_cursorsq_erase(const Value& p) {
  KTS_FRAME(scr_mouse_cursorsq_erase);
  if (scr_input_check_nonlocal(p)) return undefined;
  with(obj_mouse_display, [&] {
    if (displayMode[p] == 2 && !sqHidden[p]) {
      sqHidden[p] = true;
      scr_mouseob_sq_click_effect2(p);
      scr_mouse_defocus(p);
    }
  });
  return undefined;
}
KTS_SCRIPT(scr_mouse_cursorsq_erase);

Value scr_mouse_reset_positions() {
  KTS_FRAME(scr_mouse_reset_positions);
  namespace g = global;
  for (Value i = 0; i < g::playerInputMax; ++i) {
    g::selectGx[i] = g::gameResX / 2;
    g::selectGy[i] = g::gameResY / 2;
    previousX[i] = g::selectGx[i];
    previousY[i] = g::selectGy[i];
    displayMode[i] = 0;
  }
  g::mouseGx = g::gameResX / 2;
  g::mouseGy = g::gameResY / 2;
  window_mouse_set(window_get_width() / 2, window_get_height() / 2);
  x = window_get_width() / 2;
  y = window_get_height() / 2;
  return undefined;
}
KTS_SCRIPT(scr_mouse_reset_positions);

}  // namespace kts
