// Room coordinates of the mouse until views map the window into the room: the window
// position itself, as in a room drawn without views at its own size.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/IO/IO.h"

[[gnu::weak]] float IO_Mouse_X(int device) {
  return device >= 0 && device < IO_DEVICE_COUNT ? (float)g_IO.current.x[device] : 0.0f;
}
[[gnu::weak]] float IO_Mouse_Y(int device) {
  return device >= 0 && device < IO_DEVICE_COUNT ? (float)g_IO.current.y[device] : 0.0f;
}
