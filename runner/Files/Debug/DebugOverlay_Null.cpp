// The debug overlay until it exists: nothing to draw.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Debug/DebugOverlay.h"

[[gnu::weak]] void DebugOverlay_Init() {}
[[gnu::weak]] void DebugOverlay_NewFrame() {}
[[gnu::weak]] void DebugOverlay_Render() {}
