// The cursor controller's state: one cursor per local input port, the observer registry,
// the mouse as the game reads it and the default cursor square. One instance comes with
// the game's rooms and stays for the whole game; each room start fits it into the room.
#include "game/input/input.h"

namespace kts {

KTS_EVENT(obj_mouse_display, Create, 0) {
  namespace g = global;
  x = window_mouse_get_x();
  y = window_mouse_get_y();
  controlMode = 0;
  observers = ds_list_create();
  showHitboxes = false;

  g::mouseRx = x;
  g::mouseRy = y;
  g::mouseGx = x;
  g::mouseGy = y;
  g::mouseMoved = false;
  g::mouseDirKeyDisabled = true;

  // A second controller restarts every cursor: the old arrays go first.
  g::selectGx = 0;
  g::selectGy = 0;
  g::selectRx = 0;
  g::selectRy = 0;
  for (Value p = 0; p < g::playerInputMax; ++p) {
    g::selectGx[p] = -10000;
    g::selectGy[p] = -10000;
    g::selectRx[p] = -10000;
    g::selectRy[p] = -10000;

    isActive[p] = false;
    displayMode[p] = 0;
    clicked[p] = false;
    held[p] = false;
    released[p] = false;
    focusedObject[p] = undefined;
    focusedIndex[p] = -1;
    focusedIsGui[p] = false;
    forceFindTarget[p] = false;
    previousX[p] = -10000;
    previousY[p] = -10000;
    lagX[p] = -10000;
    lagY[p] = -10000;
    lastMoved[p] = -10000;
    sqRefX[p] = -10000;
    sqRefY[p] = -10000;
    sqWidth[p] = 400;
    sqHeight[p] = 400;
    sqHidden[p] = false;
    arrowKeySkip[p] = false;
  }

  prevUiState = g::uiState;

  defaultSqCursorX = g::gameResX / 2;
  defaultSqCursorY = g::gameResY / 2;
  defaultSqCursorRefX = g::gameResX / 2;
  defaultSqCursorRefY = g::gameResY / 2;
  defaultSqCursorW = 100;
  defaultSqCursorH = 100;
}

KTS_EVENT(obj_mouse_display, Other, 4) {
  namespace g = global;
  depth = -15000;
  if (room == AdventureRoom) layer = layer_get_id("MouseLayer");
  // The game draws its own pointer.
  window_set_cursor(-1);
  // Every cursor starts the room at the last mouse position; the room positions wait for
  // the first focus update to convert them.
  for (Value p = 0; p < g::playerInputMax; ++p) {
    g::selectGx[p] = g::mouseGx;
    g::selectGy[p] = g::mouseGy;
    g::selectRx[p] = -10000;
    g::selectRy[p] = -10000;
  }
}

KTS_EVENT(obj_mouse_display, CleanUp, 0) {
  ds_list_clear(observers);
  ds_list_destroy(observers);
}

}  // namespace kts
