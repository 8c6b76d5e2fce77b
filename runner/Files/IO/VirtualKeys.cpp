// The virtual keys' frame pass: on-screen rectangles that pointers turn into key and
// mouse-button states.
#include <cmath>

#include "Files/IO/IO.h"
#include "Files/Room/RoomDraw.h"
#include "Window.h"

namespace {

void SetFlags(uint8_t* down, uint8_t* pressed, uint8_t* released, int index, bool touched, bool changed) {
  if (touched && changed) pressed[index] = 1;
  if (touched && !changed) down[index] = 1;
  if (!touched && changed) released[index] = 1;
}

}  // namespace

void IO_UpdateVirtualKeys() {
  bool anyInUse = false;
  for (const VirtualKey& k : g_IO.virtualKeys) anyInUse = anyInUse || (k.flags & VIRTUALKEY_IN_USE);
  uint8_t touched[IO_VIRTUAL_KEY_COUNT] = {};
  float view[16], inverse[16], sx = 1, sy = 1, ox = 0, oy = 0;
  bool transform = false;
  for (TouchPointer& p : g_TouchPointersPrevious) {
    if (p.state >= 0) continue;
    if (anyInUse) {
      if (!transform) {
        BuildGUIMatrix(view, inverse, &sx, &sy, &ox, &oy);
        transform = true;
      }
      const float gx = inverse[0] * float(p.x) + inverse[4] * float(p.y) + inverse[12];
      const float gy = inverse[1] * float(p.x) + inverse[5] * float(p.y) + inverse[13];
      if (std::isfinite(gx) && std::isfinite(gy)) {
        const int x = int(gx), y = int(gy);
        for (const VirtualKey& k : g_IO.virtualKeys) {
          if ((k.flags & VIRTUALKEY_IN_USE) && x >= k.left && x < k.right && y >= k.top && y < k.bottom) {
            touched[k.slot] = 1;
          }
        }
      }
    }
    p.state = 0;
  }
  IOCurrentState& c = g_IO.current;
  for (const VirtualKey& k : g_IO.virtualKeys) {
    if (!(k.flags & VIRTUALKEY_IN_USE)) continue;
    const bool t = touched[k.slot] != 0;
    const bool changed = t != (g_IO.virtualKeyTouched[k.slot] != 0);
    if (k.key != 0) {
      if (k.key < uint32_t(IO_KEY_COUNT)) SetFlags(c.keyDown, c.keyPressed, c.keyReleased, int(k.key), t, changed);
    } else if (k.button >= 1 && k.button <= uint32_t(IO_BUTTON_COUNT)) {
      SetFlags(c.buttonDown, c.buttonPressed, c.buttonReleased, int(k.button) - 1, t, changed);
    }
  }
  for (int i = 0; i < IO_VIRTUAL_KEY_COUNT; ++i) g_IO.virtualKeyTouched[i] = touched[i];
}
