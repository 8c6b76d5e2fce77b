#pragma once
// Drawing the room: the frame's screen (Pre Draw, the room's views, Post Draw, the
// GUI) and the legacy backgrounds' scrolling. Game thread only.

void Draw_Screen();
// Advances the current room's legacy background offsets by their speeds.
void Room_ScrollBackgrounds();
