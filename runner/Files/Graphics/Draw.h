#pragma once
// The draw state and primitive drawing. Game thread only.
#include <cstdint>

// Game preparation (modern runtime): the options chunk's default draw colour becomes
// the current one.
void Draw_ApplyDefaultColour();
// A filled rectangle in one colour (0xBBGGRR) at every corner.
void Draw_Rectangle(float x1, float y1, float x2, float y2, uint32_t colour);
