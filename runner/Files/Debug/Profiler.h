#pragma once
// The profiler's markers, shown by the debug overlay. Game thread only.
#include <cstdint>

// Opens a marker (ARGB colour, name) and closes the one opened last.
void Profiler_BeginMarker(uint32_t colour, const char* name);
void Profiler_EndMarker();

// True while the current frame is being profiled: instrumented places test it before
// opening or closing a section.
extern bool g_Profiling;
// Section kinds: 0 built-in function (its table position), 1 code unit (its code
// index), 6 engine section.
void Profiler_PushSection(uint32_t kind, uint32_t id);
void Profiler_PopSection();
// While the debugger holds the game nothing is measured.
void Profiler_SetSuspended(bool on);
