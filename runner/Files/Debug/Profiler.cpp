#include "Files/Debug/Profiler.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/Variable.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/GameFile.h"
#include "Platform/Timing.h"

ProfilerState g_Profiler;
bool g_Profiling = false;

namespace {

const char* const kEngineSections[PROFILE_ENGINE_SECTION_COUNT] = {
    "HandleCollision", "Collision_Instance", "Compute_BoundingBox", "PreciseCollision", "HandleStep",
    "HandleInstanceMovement", "PhysicsWorldUpdate", "UpdateActiveLists", "HandleAlarm", "HandleMouse",
    "HandleOther", "ParticleSystem_UpdateAll", "DrawRoom", "DrawTheRoom", "GraphicsFlush", "SpriteDraw",
    "SpriteDrawSimple", "SoundTick", "ProcessMessages", "Mainloop_Process", "RoomSpeedSync", "DoAStep",
    "RoundTrip", "ProfileCode", "TickDebugger", "Start_Frame", "End_Frame"};

const char* const kPlatforms[] = {"Win32", "MacOSX", "PSP", "iOS", "Android", "Symbian", "Linux",
                                  "WindowsPhone", "Tizen", "Windows8Native", "WiiU", "3DS", "PSVita",
                                  "BB10", "PS4", "XboxOne", "PS3", "Xbox360", "Windows UWP"};

constexpr uint32_t Key(uint32_t kind, uint32_t id) { return kind << 28 | (id & 0x0FFFFFFFu); }
constexpr uint32_t KeyCode(uint32_t key) { return (key & 0x0FFFFFFFu) + (key >> 28) * 100000u; }

void NewRoot() {
  ProfilerState& P = g_Profiler;
  if (!P.nodes) {
    P.nodeCapacity = 128;
    P.nodes = (ProfileNode*)std::malloc(sizeof(ProfileNode) * (size_t)P.nodeCapacity);
  }
  P.nodes[0] = ProfileNode{0, 0, 0, -1, -1, 0};
  P.nodeCount = 1;
  P.currentNode = 0;
  P.stackCount = 0;
}

int AddNode(uint32_t key) {
  ProfilerState& P = g_Profiler;
  if (P.nodeCount >= P.nodeCapacity - 1) {
    P.nodeCapacity *= 2;
    P.nodes = (ProfileNode*)std::realloc(P.nodes, sizeof(ProfileNode) * (size_t)P.nodeCapacity);
  }
  const int n = P.nodeCount++;
  P.nodes[n] = ProfileNode{key, 0, 0, -1, -1, 0};
  return n;
}

void WriteU32(IBuffer* b, uint32_t v) {
  uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  b->WriteRaw(bytes, 1, 4);
}
void WriteF32(IBuffer* b, float f) {
  uint32_t v;
  std::memcpy(&v, &f, 4);
  WriteU32(b, v);
}

void Line(std::FILE* f, const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  std::fputs(line, f);
  std::fputs("\n", f);
}

const char* PlatformName() {
  RValue v;
  const int index = Variable_FindBuiltInIndex("os_type");
  if (index < 0 || !Variable_GetBuiltInByIndex(nullptr, index, INT32_MIN, &v)) return "?";
  const double d = v.val;
  if (!(d >= 0) || d > 18) return "?";
  return kPlatforms[(int)d];
}

const char* CodeName(int codeIndex) {
  for (CCode* c = Code_FirstLive(); c; c = c->m_pNext) {
    if (c->m_codeIndex == codeIndex && c->m_pName) return c->m_pName;
  }
  const CodeLinkEntry* link = CodeLink_Get(codeIndex);
  return link && link->name ? link->name : nullptr;
}

}  // namespace

const char* Profiler_EngineSectionName(uint32_t id) {
  return id < PROFILE_ENGINE_SECTION_COUNT ? kEngineSections[id] : nullptr;
}

void Profiler_Init(const char* dumpPath, int dumpIntervalSeconds) {
  Profiler_Free();
  ProfilerState& P = g_Profiler;
  P.initialised = true;
  P.dumping = dumpPath && *dumpPath;
  P.sampling = !P.dumping && !g_GameFile.modernRuntime;
  P.stackCapacity = 10;
  P.stack = (ProfileStackEntry*)std::malloc(sizeof(ProfileStackEntry) * (size_t)P.stackCapacity);
  NewRoot();
  g_Profiling = false;
  if (P.sampling) {
    P.sampleCapacity = 32768;
    P.samples = (uint32_t*)std::malloc(sizeof(uint32_t) * (size_t)P.sampleCapacity);
  }
  if (P.dumping) {
    P.enabled = true;
    P.dumpInterval = dumpIntervalSeconds;
    if (!std::strchr(dumpPath, '/') && !std::strchr(dumpPath, '\\')) {
      char mapped[1024];
      LoadSave_SaveAreaPath(mapped, sizeof mapped, dumpPath);
      P.dumpPath = strdup(mapped);
    } else {
      P.dumpPath = strdup(dumpPath);
    }
  }
}

void Profiler_BeginFrame() {
  ProfilerState& P = g_Profiler;
  if (!P.enabled || P.suspended || !P.initialised) {
    g_Profiling = false;
    P.frameStart = 0;
    return;
  }
  g_Profiling = true;
  P.inFrame = true;
  P.publishedOverhead = P.overhead;
  P.overhead = 0;
  P.stackCount = 0;
  P.currentNode = 0;
  const int64_t now = Timing_Time();
  if (P.frameStart != 0) P.elapsedTotal += now - P.frameStart;
  P.frameStart = now;
}

void Profiler_PushSection(uint32_t kind, uint32_t id) {
  ProfilerState& P = g_Profiler;
  if (!P.nodes || !P.stack) return;
  const int64_t t0 = Timing_Time();
  const uint32_t key = Key(kind, id);
  int last = -1;
  int node = P.nodes[P.currentNode].firstChild;
  while (node >= 0 && P.nodes[node].key != key) {
    last = node;
    node = P.nodes[node].nextSibling;
  }
  if (node < 0) {
    node = AddNode(key);
    if (last >= 0) {
      P.nodes[last].nextSibling = node;
    } else {
      P.nodes[P.currentNode].firstChild = node;
    }
  }
  if (P.stackCount == P.stackCapacity) {
    P.stackCapacity += 10;
    P.stack = (ProfileStackEntry*)std::realloc(P.stack, sizeof(ProfileStackEntry) * (size_t)P.stackCapacity);
  }
  P.currentNode = node;
  P.stack[P.stackCount++] = ProfileStackEntry{kind, id, (uint32_t)node, t0 - P.overhead};
  P.overhead += Timing_Time() - t0;
}

void Profiler_PopSection() {
  ProfilerState& P = g_Profiler;
  // A pop without its push (profiling switched on inside a section) has nothing to close.
  if (P.stackCount == 0) return;
  const int64_t t = Timing_Time();
  const ProfileStackEntry top = P.stack[--P.stackCount];
  ProfileNode& n = P.nodes[top.node];
  const int64_t d = t - P.overhead - top.start;
  n.calls += 1;
  n.time += (uint64_t)std::max<int64_t>(d, 0);
  n.frameTime += (int32_t)std::max<int64_t>(d, 0);
  P.currentNode = P.stackCount > 0 ? (int)P.stack[P.stackCount - 1].node : 0;
}

void Profiler_BeginStep() {
  ProfilerState& P = g_Profiler;
  P.stepStart = Timing_Time() - P.overhead;
  P.lastStepTime = 0;
  Profiler_PushSection(PROFILE_ENGINE, PROFILE_DO_A_STEP);
}

void Profiler_EndStep() {
  ProfilerState& P = g_Profiler;
  Profiler_PopSection();
  const int64_t d = Timing_Time() - (P.overhead + P.stepStart);
  P.stepTotal += d;
  P.lastStepTime = d;
}

void Profiler_EndFrame() {
  ProfilerState& P = g_Profiler;
  P.inFrame = false;
  if (!g_Profiling) return;
  P.frames += 1;
  const int64_t now = Timing_Time();
  P.netFrameTotal += now - P.overhead - P.frameStart;
  if (P.sampling && P.samples) {
    const int64_t need = (int64_t)P.sampleCount + 3 + 3 * (int64_t)P.nodeCount;
    if (need > P.sampleCapacity) {
      while (P.sampleCapacity < need) P.sampleCapacity *= 2;
      P.samples = (uint32_t*)std::realloc(P.samples, sizeof(uint32_t) * (size_t)P.sampleCapacity);
    }
    P.samples[P.sampleCount++] = (uint32_t)(now - P.overhead - P.frameStart);
    P.samples[P.sampleCount++] = (uint32_t)P.lastStepTime;
    P.samples[P.sampleCount++] = (uint32_t)P.nodeCount;
    if (P.nodeCount > 1) {
      for (int i = 0; i < P.nodeCount; ++i) {
        ProfileNode& n = P.nodes[i];
        P.samples[P.sampleCount++] = KeyCode(n.key);
        P.samples[P.sampleCount++] = (uint32_t)n.frameTime;
        n.frameTime = 0;
        P.samples[P.sampleCount++] = (uint32_t)n.nextSibling << 16 | ((uint32_t)n.firstChild & 0xFFFFu);
      }
    }
  }
  if (P.dumping && P.dumpInterval > 0) {
    if (P.lastDump < 0) {
      P.lastDump = now;
    } else if (now - P.lastDump > (int64_t)P.dumpInterval * 1000000) {
      Profiler_Dump();
      P.lastDump = now;
    }
  }
}

void Profiler_SetEnabled(bool on) {
  g_Profiler.enabled = on;
  if (!on) g_Profiling = false;
}

void Profiler_SetSuspended(bool on) {
  g_Profiler.suspended = on;
  if (on) g_Profiling = false;
}

void Profiler_WriteToBuffer(IBuffer* buffer) {
  ProfilerState& P = g_Profiler;
  if (P.inFrame || P.frames <= 0 || !P.nodes) {
    WriteU32(buffer, 0);
    return;
  }
  WriteU32(buffer, (uint32_t)P.frames);
  WriteF32(buffer, (float)((double)P.netFrameTotal / 1000.0));
  WriteF32(buffer, (float)((double)P.stepTotal / 1000.0));
  WriteF32(buffer, (float)((double)P.elapsedTotal / 1000.0));
  WriteU32(buffer, (uint32_t)P.nodeCount);
  if (P.nodeCount > 1) {
    for (int i = 0; i < P.nodeCount; ++i) {
      const ProfileNode& n = P.nodes[i];
      WriteU32(buffer, KeyCode(n.key));
      WriteU32(buffer, (uint32_t)n.calls);
      WriteU32(buffer, (uint32_t)n.time);
      WriteU32(buffer, (uint32_t)n.firstChild);
      WriteU32(buffer, (uint32_t)n.nextSibling);
    }
  }
  if (P.sampling && P.samples) {
    WriteU32(buffer, 1);
    buffer->WriteRaw(P.samples, 4, P.sampleCount);
    P.sampleCount = 0;
  } else {
    WriteU32(buffer, 0);
  }
  P.frames = 0;
  P.netFrameTotal = P.stepTotal = P.elapsedTotal = 0;
  NewRoot();
}

bool Profiler_Dump() {
  ProfilerState& P = g_Profiler;
  if (!P.dumpPath || !P.nodes) return false;
  Console_DebugPrintf("Dumping profile data to %s\n", P.dumpPath);
  std::FILE* f = std::fopen(P.dumpPath, "w");
  if (!f) {
    Console_ReleasePrintf("...FAILED to open file\n");
    return false;
  }
  struct Row {
    uint32_t key;
    uint64_t calls, time;
  };
  std::vector<Row> rows;
  for (int i = 1; i < P.nodeCount; ++i) {
    const ProfileNode& n = P.nodes[i];
    auto it = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.key == n.key; });
    if (it == rows.end()) {
      rows.push_back(Row{n.key, n.calls, n.time});
    } else {
      it->calls += n.calls;
      it->time += n.time;
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.time > b.time; });
  // A report written before any frame was profiled shows zero averages, not NaN.
  const double frames = P.frames > 0 ? (double)P.frames : 1.0;
  const char* game = g_GameFile.fileName ? g_GameFile.fileName : (g_GameFile.name ? g_GameFile.name : "");
  Line(f, "%s (%s)\n", game, PlatformName());
  Line(f, "%-30s %d", "Frame Count:", (int)P.frames);
  Line(f, "%-30s %d", "Frame total ms:", (int)(P.netFrameTotal / 1000));
  Line(f, "%-30s %.2f", "Average frame time(ms):", ((double)P.netFrameTotal / 1000) / frames);
  Line(f, "%-30s %.2f", "Average step time(ms):", ((double)P.stepTotal / 1000) / frames);
  Line(f, "");
  Line(f, "%-50s %-12s %-12s %s", "CALL", "MS/FRAME", "MS/CALL", "CALLS/FRAME");
  for (const Row& r : rows) {
    const uint32_t kind = r.key >> 28, id = r.key & 0x0FFFFFFFu;
    char name[300];
    const char* text = "<?>";
    if (kind == PROFILE_ENGINE && Profiler_EngineSectionName(id)) {
      std::snprintf(name, sizeof name, "[%s]", Profiler_EngineSectionName(id));
      text = name;
    } else if (kind == PROFILE_CODE) {
      const char* n = CodeName((int)id);
      if (n) text = n;
    } else if (kind == PROFILE_BUILTIN) {
      const char* n = nullptr;
      TRoutine fn = nullptr;
      int argc = 0;
      if (Function_GetInfo((int)id, &n, &fn, &argc) && n) text = n;
    }
    Line(f, "%-50s %-12.3f %-12.3f %.3f", text, (double)r.time / frames * 0.001,
         r.calls ? (double)r.time / (double)r.calls * 0.001 : 0.0, (double)r.calls / frames);
  }
  std::fclose(f);
  ++P.dumpsWritten;
  return true;
}

void Profiler_DumpAtExit() {
  if (g_Profiler.initialised && g_Profiler.dumping && g_Profiler.dumpPath) Profiler_Dump();
}

void Profiler_Free() {
  ProfilerState& P = g_Profiler;
  std::free(P.stack);
  std::free(P.nodes);
  std::free(P.samples);
  std::free(P.dumpPath);
  P = ProfilerState{};
  g_Profiling = false;
}

int64_t Profiler_PublishedOverhead() { return g_Profiler.publishedOverhead; }
