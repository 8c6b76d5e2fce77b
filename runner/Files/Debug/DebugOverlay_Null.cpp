// The debug overlay until it exists: nothing to draw.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Debug/DebugOverlay.h"

[[gnu::weak]] void DebugOverlay_Init() {}
[[gnu::weak]] void DebugOverlay_NewFrame() {}
[[gnu::weak]] void DebugOverlay_Render() {}
[[gnu::weak]] void Debug_DrawOutlinedText(float, float, uint32_t, uint32_t, const char*) {}
[[gnu::weak]] int Debug_TextWidth(const char* text, int most) {
  int n = 0;
  while (text && text[n] && (most < 0 || n < most)) ++n;
  return n * 8;
}
