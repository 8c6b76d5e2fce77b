// The battle mouse mode: in battle the mouse steers a character instead of pointing at
// the interface. Each step the mouse is read as its motion away from the window centre,
// published for the battle side and put back on the centre, and every cursor waits at
// the middle of the screen with nothing in focus and no button state.
#include "game/input/input.h"

namespace kts {

Value scr_mouse_battle_enabled() {
  KTS_FRAME(scr_mouse_battle_enabled);
  // The mouse-movement option: settings 1 and 3 let the mouse steer.
  if (global::config[16] == 1) return true;
  if (global::config[16] == 3) return true;
  return false;
}
KTS_SCRIPT(scr_mouse_battle_enabled);

Value scr_mouse_update_battle() {
  KTS_FRAME(scr_mouse_update_battle);
  namespace g = global;
  x = window_mouse_get_x();
  y = window_mouse_get_y();
  g::mouseMoved = !(x == floor(g::resolutionX / 2) && y == floor(g::resolutionY / 2));
  g::mouseGx = x * (g::gameResX / g::resolutionX);
  g::mouseGy = y * (g::gameResY / g::resolutionY);
  g::mouseRx = scr_get_g2vx(g::mouseGx, 1);
  g::mouseRy = scr_get_g2vy(g::mouseGy, 1);
  // The exact halves: the window truncates them to the very pixel the test above takes
  // for the centre, so a mouse left alone reads as still.
  window_mouse_set(g::resolutionX / 2, g::resolutionY / 2);

  for (Value i = 0; i < g::playerInputs; ++i) {
    clicked[i] = false;
    held[i] = false;
    released[i] = false;
  }
  for (Value i = 0; i < g::playerInputs; ++i) {
    // The observer let go of is told so, or it would go on showing a focus and a hold
    // that no cursor has any more.
    const Value target = focusedObject[i];
    if (!is_undefined(target)) {
      const Value pl = g::inputI2P[i];
      with(target, [&] {
        if (pl >= 0) {
          mouse_focus_p[pl] = false;
          mouse_held_p[pl] = false;
        }
        mouse_focus_i[i] = false;
        mouse_held_i[i] = false;
        scr_mouseob_refresh_focusheld();
      });
    }
    g::selectGx[i] = g::gameResX / 2;
    g::selectGy[i] = g::gameResY / 2;
    previousX[i] = -10000;
    previousY[i] = -10000;
    lagX[i] = -10000;
    lagY[i] = -10000;
    lastMoved[i] = -10000;
    focusedObject[i] = undefined;
    focusedIndex[i] = -1;
    focusedIsGui[i] = false;
    forceFindTarget[i] = false;
  }
  return undefined;
}
KTS_SCRIPT(scr_mouse_update_battle);

}  // namespace kts
