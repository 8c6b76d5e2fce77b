// The fuzz build has no graphics device: the frame draws nothing and nothing scrolls.
#include "Files/Room/RoomDraw.h"

void Draw_Screen() {}
void Room_ScrollBackgrounds() {}
void Room_SetWindowSize() {}
