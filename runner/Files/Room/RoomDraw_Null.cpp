// Room drawing until it exists: the frame's default drawing (the window cleared to the
// room's colour); nothing scrolls.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Room/RoomDraw.h"

#include "Files/Run/FrameBody.h"

[[gnu::weak]] void Draw_Screen() { Frame_DefaultDrawScreen(); }
[[gnu::weak]] void Room_ScrollBackgrounds() {}
