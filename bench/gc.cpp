// Collector pauses, the write barrier and idle job workers.
//
// Incremental steps: N live structs stay reachable while every frame makes A new
// ones (two members each) of which 1 in 10 is kept (replacing an older survivor)
// and the rest are dropped; each iteration is one frame's GC_Collect(-1), timed
// alone. Each step keeps to the frame budget, lengthened while the collection lags
// behind the allocation. The median and 99th percentile of those pauses (wall time,
// and the game thread's CPU time) are reported as counters (microseconds), with
// the objects still registered at the end against the reachable ones and the
// process's peak resident memory (run one size alone for its own peak). gc.lua runs
// the same workload under lua5.4 for its peak memory.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "host/HostClock.h"
#include "host/HostThread.h"

namespace {
QXObjectBase* NewStruct() {
  return QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
}

// A world of `live` reachable structs, each with two members, held in chunks by
// holder structs that the global struct keeps.
struct World {
  std::vector<QXObjectBase*> holders;
  int perHolder = 1000;
  unsigned next = 0;

  explicit World(int live) {
    MemoryManager_Init();
    g_GCFlags.threadedSweep = true;
    GC_CreateGlobals();
    GC_StartThread();
    int n = (live + perHolder - 1) / perHolder;
    for (int h = 0; h < n; ++h) {
      QXObjectBase* holder = NewStruct();
      char name[24];
      std::snprintf(name, sizeof(name), "holder%d", h);
      g_Globals.global->SetMemberObject(name, holder, 0);
      holders.push_back(holder);
      for (int i = 0; i < perHolder; ++i) holder->SetMemberObject(Name(i), MakeObject(i), 0);
    }
    for (int i = 0; i < 8; ++i) GC_Collect(-1);  // settle generations
  }
  ~World() {
    GC_ReleaseGlobals();
    GC_CollectAll();
    GC_CollectAll();
    GC_StopThread();
    GC_Reset();
    ObjectPool_FreeAll();
  }
  static const char* Name(int i) {
    static std::vector<std::string> names;
    char text[16];
    while ((int)names.size() <= i) {
      std::snprintf(text, sizeof(text), "m%d", (int)names.size());
      names.emplace_back(text);
    }
    return names[i].c_str();
  }
  static QXObjectBase* MakeObject(int i) {
    QXObjectBase* o = NewStruct();
    o->SetMemberReal("x", i, 0);
    o->SetMemberReal("y", -i, 0);
    return o;
  }
  // One frame of the game's allocation.
  void Allocate(int count) {
    for (int i = 0; i < count; ++i) {
      QXObjectBase* o = MakeObject(i);
      if (i % 10 == 0) {
        next = next * 1664525u + 1013904223u;
        QXObjectBase* holder = holders[(next >> 8) % holders.size()];
        holder->SetMemberObject(Name((int)((next >> 4) % (unsigned)perHolder)), o, 0);
      }
    }
  }
};

// The process's peak resident memory so far.
double PeakRssMb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  double kb = 0;
  while (std::fgets(line, sizeof line, f)) {
    if (std::sscanf(line, "VmHWM: %lf", &kb) == 1) break;
  }
  std::fclose(f);
  return kb / 1024.0;
}

void ReportPauses(benchmark::State& state, std::vector<double>& pauses) {
  if (pauses.empty()) return;
  std::sort(pauses.begin(), pauses.end());
  state.counters["median_us"] = pauses[pauses.size() / 2];
  state.counters["p99_us"] = pauses[std::min(pauses.size() - 1, pauses.size() * 99 / 100)];
  state.counters["max_us"] = pauses.back();
}

// The calling thread's CPU time: on a loaded machine a step's wall time also counts
// the time other processes held the core.
double ThreadCpuMicroseconds() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

void BM_IncrementalStep(benchmark::State& state) {
  World world((int)state.range(0));
  int perFrame = (int)state.range(1);
  std::vector<double> pauses, cpu;
  for (auto _ : state) {
    world.Allocate(perFrame);
    const double c0 = ThreadCpuMicroseconds();
    int64_t t0 = Host_MonotonicMicroseconds();
    GC_Collect(-1);
    int64_t t1 = Host_MonotonicMicroseconds();
    cpu.push_back(ThreadCpuMicroseconds() - c0);
    state.SetIterationTime((double)(t1 - t0) * 1e-6);
    pauses.push_back((double)(t1 - t0));
  }
  ReportPauses(state, pauses);
  std::sort(cpu.begin(), cpu.end());
  if (!cpu.empty()) {
    state.counters["median_cpu_us"] = cpu[cpu.size() / 2];
    state.counters["p99_cpu_us"] = cpu[std::min(cpu.size() - 1, cpu.size() * 99 / 100)];
  }
  state.counters["live"] = g_GC.table.liveCount;
  state.counters["collections"] = g_GC.collectionCounter;
  // Reachable: the live structs, their holders, the global struct and its container.
  const double reachable = (double)state.range(0) + (double)world.holders.size() + 2;
  state.counters["registered_over_reachable"] = (double)g_GC.table.liveCount / reachable;
  state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_IncrementalStep)
    ->Args({10000, 200})
    ->Args({10000, 1000})
    ->Args({100000, 200})
    ->Args({100000, 1000})
    ->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

// The same workload under Lua 5.4: its peak resident memory, and its mean frame
// (allocation and collection together, which Lua cannot tell apart).
void BM_IncrementalStepLua(benchmark::State& state) {
  const std::string command = "lua5.4 " KW_BENCH_DIR "/gc.lua " + std::to_string(state.range(0)) + " " +
                              std::to_string(state.range(1)) + " 2000 2>/dev/null";
  for (auto _ : state) {
    FILE* p = popen(command.c_str(), "r");
    double peakKb = 0, frameUs = 0;
    const int got = p ? std::fscanf(p, "%lf %lf", &peakKb, &frameUs) : 0;
    if (p) pclose(p);
    if (got != 2) {
      state.SkipWithError("lua5.4 not found (scripts/bench installs it)");
      return;
    }
    state.SetIterationTime(frameUs * 1e-6);
    state.counters["peak_rss_mb"] = peakKb / 1024.0;
    state.counters["frame_us"] = frameUs;
  }
}
BENCHMARK(BM_IncrementalStepLua)->Args({100000, 1000})->Iterations(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_FullCollection(benchmark::State& state) {
  World world((int)state.range(0));
  std::vector<double> pauses;
  for (auto _ : state) {
    world.Allocate(2000);
    int64_t t0 = Host_MonotonicMicroseconds();
    GC_CollectAll();
    int64_t t1 = Host_MonotonicMicroseconds();
    state.SetIterationTime((double)(t1 - t0) * 1e-6);
    pauses.push_back((double)(t1 - t0));
  }
  ReportPauses(state, pauses);
}
BENCHMARK(BM_FullCollection)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);

// The barrier's cost when nothing needs recording (same generation), when an
// old object keeps storing the same young one, and while a mark is in progress.
void BM_WriteBarrier(benchmark::State& state) {
  World world(1000);
  QXObjectBase* parent = NewStruct();
  QXObjectBase* child = NewStruct();
  if (state.range(0) == 1) parent = g_Globals.global;
  bool marking = state.range(0) == 2;
  if (marking) {
    g_GCFlags.frameBudget = 0;
    for (int i = 0; i < 100 && !g_GC.markingState; ++i) {
      world.Allocate(100);
      GC_Collect(-1);
    }
  }
  for (auto _ : state) {
    GC_WriteBarrier(parent, child);
    benchmark::DoNotOptimize(child);
  }
  g_GCFlags.frameBudget = 100;
  state.SetLabel(state.range(0) == 0 ? "same generation" : state.range(0) == 1 ? "old to young" : "during a mark");
}
BENCHMARK(BM_WriteBarrier)->Arg(0)->Arg(1)->Arg(2);

// Process CPU time while every job worker idles for one second, as a percentage of
// one core.
void BM_IdleJobWorkers(benchmark::State& state) {
  for (auto _ : state) {
    JobManager jm;
    jm.CreateWorkers();
    jm.StartThreads();
    Host_SleepMicroseconds(100000);
    timespec c0, c1;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c0);
    int64_t w0 = Host_MonotonicMicroseconds();
    Host_SleepMicroseconds(1000000);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &c1);
    int64_t w1 = Host_MonotonicMicroseconds();
    double cpu = (double)(c1.tv_sec - c0.tv_sec) * 1e6 + (double)(c1.tv_nsec - c0.tv_nsec) / 1e3;
    state.counters["workers"] = jm.WorkerCount();
    state.counters["cpu_percent_of_one_core"] = 100.0 * cpu / (double)(w1 - w0);
    state.counters["cpu_percent_per_worker"] = 100.0 * cpu / (double)(w1 - w0) / jm.WorkerCount();
    jm.StopThreads();
  }
}
BENCHMARK(BM_IdleJobWorkers)->Iterations(1)->Unit(benchmark::kMillisecond);
}  // namespace
