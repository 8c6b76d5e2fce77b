// The fuzz build has no graphics device: the frame draws nothing and nothing scrolls.
#include "Files/Room/RoomDraw.h"
#include "Files/Variable/BuiltinVariables.h"

void Draw_Screen() {}
void Room_ScrollBackgrounds() {}
void Room_SetWindowSize() {}

// The published built-in values (`event_data` among them) that sequence broadcasts set.
PublishedValues g_Published;
