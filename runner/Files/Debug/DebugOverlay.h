#pragma once
// The debug overlay drawn over each frame. Game thread only.

// Makes the overlay's context (once, with the graphics).
void DebugOverlay_Init();
// Starts an overlay frame and zeroes the per-frame counters.
void DebugOverlay_NewFrame();
// Builds and draws the overlay.
void DebugOverlay_Render();
