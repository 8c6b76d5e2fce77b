#pragma once
// The graphics layer's frame and state services above the device. Game thread only.

// The frame: forget the render-state cache (every state is sent again), start the
// graphics frame, and end it: presenting when asked to, else only waiting for the
// vertical blank.
void Graphics_ResetRenderStateCache();
void Graphics_StartFrame();
void Graphics_Present(bool present);
// The display-reset countdown after a resize: apply the pending window size and
// position, then prepare the frame anew (device check, clear, state reset).
void Graphics_ApplyPendingWindowSize();
void Graphics_PrepareFrame();
// Game preparation: push the render states, set the window cursor by the show-cursor
// option, and linear or point texture filtering on every sampler stage.
void Graphics_PushRenderStates();
void Graphics_ApplyCursor();
void Graphics_SetTextureFiltering(bool linear);
