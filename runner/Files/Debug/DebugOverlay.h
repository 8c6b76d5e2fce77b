#pragma once
#include <cstdint>
// The debug overlay drawn over each frame. Game thread only.

// Makes the overlay's context (once, with the graphics).
void DebugOverlay_Init();
// Starts an overlay frame and zeroes the per-frame counters.
void DebugOverlay_NewFrame();
// Builds and draws the overlay.
void DebugOverlay_Render();
// Text of the overlay: drawn at (x, y) with an outline, and its width in pixels
// (at most `most` characters; -1 all).
void Debug_DrawOutlinedText(float x, float y, uint32_t colour, uint32_t outline, const char* text);
int Debug_TextWidth(const char* text, int most);
