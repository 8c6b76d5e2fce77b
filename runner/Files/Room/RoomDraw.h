#pragma once
// Drawing the room: the frame's screen (Pre Draw, the room's views, Post Draw, the
// GUI) and the legacy backgrounds' scrolling. Game thread only.

void Draw_Screen();
// Advances the current room's legacy background offsets by their speeds.
void Room_ScrollBackgrounds();
// The GUI transform: the view matrix that maps GUI coordinates onto the target (a move
// to z = 16000 included) and its inverse, with the scale and offset it applies.
void BuildGUIMatrix(float view[16], float inverse[16], float* scaleX, float* scaleY, float* offsetX,
                    float* offsetY);
