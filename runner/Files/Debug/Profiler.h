#pragma once
// The profiler: where frame time goes, as a call tree of timed sections (built-in
// functions, code units, named engine sections). The debugger switches it on and
// fetches the tree; "-profiledump" makes it write a text report at an interval and at
// exit. Its own bookkeeping time is taken out of every figure. Game thread only.
#include <cstdint>

class IBuffer;

// Opens a marker (ARGB colour, name) and closes the one opened last (debug overlay).
void Profiler_BeginMarker(uint32_t colour, const char* name);
void Profiler_EndMarker();

// True while the current frame is being profiled: instrumented places test it before
// opening or closing a section.
extern bool g_Profiling;

// Section kinds.
constexpr uint32_t PROFILE_BUILTIN = 0;  // id: position in the built-in table
constexpr uint32_t PROFILE_CODE = 1;     // id: code index
constexpr uint32_t PROFILE_ENGINE = 6;   // id: one of the engine sections below
enum ProfileEngineSection : uint32_t {
  PROFILE_HANDLE_COLLISION = 0,
  PROFILE_HANDLE_STEP = 4,
  PROFILE_DRAW_ROOM = 12,
  PROFILE_DRAW_THE_ROOM = 13,
  PROFILE_PROCESS_MESSAGES = 18,
  PROFILE_DO_A_STEP = 21,
  PROFILE_TICK_DEBUGGER = 24,
  PROFILE_ENGINE_SECTION_COUNT = 27,
};
// The name of an engine section; null outside the table.
const char* Profiler_EngineSectionName(uint32_t id);

struct ProfileNode {
  uint32_t key;  // kind << 28 | id
  uint64_t calls;
  uint64_t time;  // µs, net of the profiler's own time
  int32_t firstChild;
  int32_t nextSibling;
  int32_t frameTime;
};

struct ProfileStackEntry {
  uint32_t kind, id, node;
  int64_t start;
};

struct ProfilerState {
  int64_t overhead = 0;
  int64_t publishedOverhead = 0;  // the previous frame's, for the frame pacing
  ProfileStackEntry* stack = nullptr;
  int stackCount = 0, stackCapacity = 0;
  ProfileNode* nodes = nullptr;
  int nodeCount = 0, nodeCapacity = 0;
  bool initialised = false, enabled = false, suspended = false, inFrame = false;
  bool sampling = false, dumping = false;
  char* dumpPath = nullptr;
  int dumpInterval = 0;  // seconds
  int64_t lastDump = -1;
  int64_t frames = 0;
  int64_t frameStart = 0, elapsedTotal = 0;
  int64_t netFrameTotal = 0, stepStart = 0, stepTotal = 0, lastStepTime = 0;
  int currentNode = 0;
  uint32_t* samples = nullptr;
  int sampleCount = 0, sampleCapacity = 0;
  int dumpsWritten = 0;  // reports written (periodic and at exit)
  bool operator==(const ProfilerState&) const = default;
};
extern ProfilerState g_Profiler;

// Sets the profiler up; a dump path (null: none) switches it on and makes it write a
// report every interval seconds (0: only at exit). A path without a folder part goes
// into the save area.
void Profiler_Init(const char* dumpPath, int dumpIntervalSeconds);
void Profiler_BeginFrame();
void Profiler_EndFrame();
void Profiler_PushSection(uint32_t kind, uint32_t id);
void Profiler_PopSection();
// The "DoAStep" section around the frame body, which also measures the step time.
void Profiler_BeginStep();
void Profiler_EndStep();
void Profiler_SetEnabled(bool on);
// While the debugger holds the game nothing is measured.
void Profiler_SetSuspended(bool on);
// The debugger's fetch: the tree and totals since the last fetch, which start anew.
void Profiler_WriteToBuffer(IBuffer* buffer);
// Writes the report file; false when it could not be opened.
bool Profiler_Dump();
void Profiler_DumpAtExit();
// Everything freed and the start values back.
void Profiler_Free();
// The profiler's own time in the previous profiled frame (µs).
int64_t Profiler_PublishedOverhead();
