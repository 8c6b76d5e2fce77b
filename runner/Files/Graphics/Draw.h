#pragma once
// The draw state and primitive drawing. Game thread only.
#include <cstdint>

// Game preparation (modern runtime): the options chunk's default draw colour becomes
// the current one.
void Draw_ApplyDefaultColour();
// A filled rectangle in one colour (0xBBGGRR) at every corner.
void Draw_Rectangle(float x1, float y1, float x2, float y2, uint32_t colour);
// The draw colour (0xBBGGRR) and alpha (0..1) of the drawing built-ins.
uint32_t Draw_GetColour();
float Draw_GetAlpha();
