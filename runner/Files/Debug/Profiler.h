#pragma once
// The profiler's markers, shown by the debug overlay. Game thread only.
#include <cstdint>

// Opens a marker (ARGB colour, name) and closes the one opened last.
void Profiler_BeginMarker(uint32_t colour, const char* name);
void Profiler_EndMarker();
