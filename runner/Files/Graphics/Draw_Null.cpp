// Drawing until the draw state exists: nothing is drawn.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Draw.h"

[[gnu::weak]] void Draw_ApplyDefaultColour() {}
[[gnu::weak]] void Draw_Rectangle(float, float, float, float, uint32_t) {}
[[gnu::weak]] uint32_t Draw_GetColour() { return 0xFFFFFF; }
[[gnu::weak]] float Draw_GetAlpha() { return 1.0f; }
