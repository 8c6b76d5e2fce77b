// Profiler markers until the debug overlay exists: nothing records them.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Debug/Profiler.h"

[[gnu::weak]] void Profiler_BeginMarker(uint32_t, const char*) {}
[[gnu::weak]] void Profiler_EndMarker() {}
