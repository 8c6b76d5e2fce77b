#pragma once
// The gpu_* built-ins over the render-state manager (blending, depth, culling, fog,
// alpha test, colour mask, the sampler states of the 8 stages, the state stack and the
// state map) and the two flushes. They keep no state of their own. Game thread only.
#include <cstdint>

// draw_texture_flush and draw_flush, in that order.
void GpuState_RegisterFlushes();
// The gpu_* setters, getters, stack and map built-ins in their fixed order.
void GpuState_RegisterFunctions();

// (alpha << 24) | the colour's low 24 bits.
uint32_t Colour_WithAlpha(uint32_t colour, uint32_t alpha);
// f clamped to 0..1, times 255, truncated.
int Colour_UnitToByte(float f);
// Per channel a x (1 - t) + b x t, rounded to even; the alpha byte is 0.
uint32_t Colour_Merge_2(uint32_t a, uint32_t b, float t);
