// The cursor controller's step and drawing passes: which cursors exist, interface
// cursors or the battle mouse mode, the mouse buttons, and per port the mode update
// followed at once by that port's focus update and user events.
#include "game/input/input.h"

namespace kts {

KTS_EVENT(obj_mouse_display, Step, 0) {
  namespace g = global;

  const Value k = g::playerInputForKeyboard;
  Value p = 0;
  for (; p < g::playerInputs; ++p) {
    isActive[p] = g::playerInputType[p] != 3 || p == k;
  }
  for (; p < g::playerInputMax; ++p) {
    isActive[p] = false;
  }

  if (g::uiState == 0) {
    controlMode = 0;
  } else if (g::uiState == 1) {
    controlMode = 0;
    g::mouseDirKeyDisabled = false;
  } else {
    controlMode = 0;
    g::mouseDirKeyDisabled = false;
    if (instance_exists(obj_allymover_mouse) && scr_mouse_battle_enabled()) controlMode = 1;
  }

  if (room == rm_cursorless) {
    controlMode = 0;
    for (Value i = 0; i < g::playerInputs; ++i) displayMode[i] = 0;
  }

  g::mouseLC = mouse_check_button_pressed(1);
  g::mouseLH = mouse_check_button(1);
  g::mouseLR = mouse_check_button_released(1);
  g::mouseMC = mouse_check_button_pressed(3);
  g::mouseMH = mouse_check_button(3);
  g::mouseMR = mouse_check_button_released(3);
  g::mouseRC = mouse_check_button_pressed(2);
  g::mouseRH = mouse_check_button(2);
  g::mouseRR = mouse_check_button_released(2);

  for (Value i = 0; i < g::playerInputMax; ++i) {
    clicked[i] = false;
    held[i] = false;
    released[i] = false;
  }

  if (controlMode == 0) {
    scr_mouse_update_def_mouse();
    for (Value i = 0; i < g::playerInputs; ++i) {
      if (isActive[i] && !g::inputLock[i]) {
        const Value mode = displayMode[i];
        if (mode == 0) {
          scr_mouse_update_def_none(i);
        } else if (mode == 1) {
          scr_mouse_update_def_cursor(i);
        } else if (mode == 2) {
          scr_mouse_update_def_cursorsq(i);
        }
      }
      // A locked or missing cursor still loses or keeps its focus by the usual rules.
      scr_mouse_update_def_all(i);
    }
  } else if (controlMode == 1) {
    scr_mouse_update_battle();
  }

  prevUiState = g::uiState;
}

KTS_EVENT(obj_mouse_display, Step, 2) {
  for (Value p = 0; p < global::playerInputMax; ++p) arrowKeySkip[p] = false;
}

KTS_EVENT(obj_mouse_display, Draw, 0) {
  if (showHitboxes) scr_mouse_draw_hitboxes(false);
}

KTS_EVENT(obj_mouse_display, Draw, 64) {
  namespace g = global;
  if (showHitboxes) scr_mouse_draw_hitboxes(true);
  if (controlMode == 1) return;
  for (Value p = 0; p < g::playerInputs; ++p) {
    if (g::inputLock[p]) continue;
    const Value mode = displayMode[p];
    if (mode == 1) {
      scr_mouse_draw_cursor(p);
    } else if (mode == 2) {
      scr_mouse_draw_cursorsquare(p);
    }
  }
}

KTS_EVENT(obj_mouse_display, Draw, 75) {
  namespace g = global;
  if (controlMode == 1) return;
  for (Value p = 0; p < g::playerInputs; ++p) {
    const Value mode = displayMode[p];
    if (mode == 1) {
      scr_mouse_drawtop_cursor(p);
    } else if (mode == 2 && !g::inputLock[p]) {
      // Markers of squares standing on one place are set apart: the last port's keeps its
      // place, each earlier one moves a step further left.
      Value offset = 0;
      for (Value q = p + 1; q < g::playerInputs; ++q) {
        if (displayMode[q] == 2 && math_diff(g::selectGx[q], g::selectGx[p]) < 1 &&
            math_diff(g::selectGy[q], g::selectGy[p]) < 1) {
          offset = offset - 30;
        }
      }
      scr_mouse_drawtop_cursorsquare(p, offset);
    }
  }
}

}  // namespace kts
