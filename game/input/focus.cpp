// The focus update of one cursor and the user events it performs on the observer in
// focus: 0 on every active step, then 1 on a click, 2 while held and 3 on release, in that
// order. A hold captures the focus: the observer pressed keeps every event until the
// release, wherever the cursor goes. Also the two defocus commands.
#include "game/input/input.h"
#include "game/settings/settings.h"

namespace kts {

Value scr_mouse_update_def_all(const Value& p) {
  KTS_FRAME(scr_mouse_update_def_all);
  namespace g = global;

  if (!isActive[p] || displayMode[p] == 0) {
    focusedObject[p] = undefined;
    focusedIndex[p] = -1;
    focusedIsGui[p] = false;
    previousX[p] = g::selectGx[p];
    previousY[p] = g::selectGy[p];
    lagX[p] = g::selectGx[p];
    lagY[p] = g::selectGy[p];
    return undefined;
  }

  const Value pl = g::inputI2P[p];

  g::selectGx[p] = math_bound(g::selectGx[p], -200, g::gameResX + 200);
  g::selectGy[p] = math_bound(g::selectGy[p], -200, g::gameResY + 200);

  // Every step, so a moving camera moves the room position under a still cursor.
  g::selectRx[p] = scr_get_g2vx(g::selectGx[p], 1);
  g::selectRy[p] = scr_get_g2vy(g::selectGy[p], 1);

  const Value clicked = kts::clicked[p];
  const Value held = kts::held[p];
  const Value released = kts::released[p];
  const Value mode = displayMode[p];

  if (previousX[p] != g::selectGx[p] || previousY[p] != g::selectGy[p] || held || released ||
      forceFindTarget[p]) {
    lastMoved[p] = current_time;

    // During a hold or release without a click of its own the focus stays where the
    // button went down.
    if (forceFindTarget[p] || clicked || (!held && !released)) {
      scr_mouse_find_target_object(p);
      forceFindTarget[p] = false;
    }

    // The target is taken here: an event that changes the cursor does not move the rest
    // of this step's events elsewhere.
    const Value target = focusedObject[p];
    if (!is_undefined(target) && instance_exists(target)) {
      const Value gx = g::selectGx[p];
      const Value gy = g::selectGy[p];
      with(target, [&] {
        mouse_player = max(0, pl);
        mouse_input = p;
        mouse_xpos = gx;
        mouse_ypos = gy;
        mouse_disp_mode = mode;
        event_user(0);
        if (clicked) {
          mouse_held_i[p] = true;
          if (pl >= 0) mouse_held_p[pl] = true;
          scr_mouseob_refresh_focusheld();
          event_user(1);
        }
        if (held) event_user(2);
        if (released) {
          mouse_held_i[p] = false;
          if (pl >= 0) mouse_held_p[pl] = false;
          scr_mouseob_refresh_focusheld();
          event_user(3);
        }
      });
      // What is under the cursor now gets the focus at the next step.
      if (released) forceFindTarget[p] = true;
    }
  }

  // A changed interface state hides and recentres every cursor but a free mouse pointer.
  if (prevUiState != g::uiState && (g::showfloorNoKeyboard || displayMode[p] != 1)) {
    sqHidden[p] = true;
    displayMode[p] = 0;
    g::selectGx[p] = g::gameResX / 2;
    g::selectGy[p] = g::gameResY / 2;
    g::selectRx[p] = scr_get_g2vx(g::selectGx[p], 1);
    g::selectRy[p] = scr_get_g2vy(g::selectGy[p], 1);
  }

  previousX[p] = g::selectGx[p];
  previousY[p] = g::selectGy[p];
  lagX[p] = math_lerp_smooth_ct(lagX[p], g::selectGx[p], 4);
  lagY[p] = math_lerp_smooth_ct(lagY[p], g::selectGy[p], 4);
  lagX[p] = math_bound(lagX[p], g::selectGx[p] - 2, g::selectGx[p] + 2);
  lagY[p] = math_bound(lagY[p], g::selectGy[p] - 2, g::selectGy[p] + 2);
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_def_all);

Value scr_mouse_defocus(const Value& p) {
  KTS_FRAME(scr_mouse_defocus);
  namespace g = global;
  // A network player's cursor is never dropped by local interface code.
  if (scr_input_check_nonlocal(p)) return undefined;
  const Value pl = g::inputI2P[p];
  with(obj_mouse_display, [&] {
    const Value target = focusedObject[p];
    if (!is_undefined(target)) {
      with(target, [&] {
        if (pl >= 0) {
          mouse_focus_p[pl] = false;
          mouse_held_p[pl] = false;
        }
        mouse_focus_i[p] = false;
        mouse_held_i[p] = false;
        scr_mouseob_refresh_focusheld();
      });
    }
    focusedObject[p] = undefined;
    focusedIndex[p] = -1;
    focusedIsGui[p] = false;
    // A free pointer keeps its mode: its next movement focuses again.
    if (displayMode[p] != 1) {
      sqHidden[p] = true;
      displayMode[p] = 0;
    }
  });
  return undefined;
}
KTS_SCRIPT(scr_mouse_defocus);

Value scr_mouse_defocus_all() {
  KTS_FRAME(scr_mouse_defocus_all);
  for (Value p = 0; p < global::playerInputs; ++p) scr_mouse_defocus(p);
  return undefined;
}
KTS_SCRIPT(scr_mouse_defocus_all);

}  // namespace kts
