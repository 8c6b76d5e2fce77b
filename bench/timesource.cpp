// The time-source step pass: N started sources under the game root, each step
// handing them the step's time and checking them. "idle": periods far away, so the
// pass only counts; "firing": every source fires every step (a callback that does
// nothing), so the pass includes N callback calls.
#include <benchmark/benchmark.h>

#include "Files/Code/CallFrame.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Run/TimeSource.h"
#include "Platform/MemoryManager.h"

namespace {
RValue* Nothing(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }

struct Sources {
  explicit Sources(int n, double period) {
    MemoryManager_Init();
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
    RValue callback;
    Method_Create(&callback, Nothing, nullptr);
    g_Globals.global->SetMemberObject("callback", callback.pObj, 0);
    for (int i = 0; i < n; ++i) {
      int id = TimeSource_Create(TIMESOURCE_ID_GAME, period, TIMESOURCE_UNITS_STEPS, &callback, nullptr, -1,
                                 TIMESOURCE_EXPIRY_FRESH);
      TimeSource_Start(id);
    }
  }
  ~Sources() {
    TimeSource_Free();
    GC_ReleaseGlobals();
    GC_CollectAll();
    GC_Reset();
    ObjectPool_FreeAll();
  }
};

void StepPass(benchmark::State& state, double period) {
  Sources sources((int)state.range(0), period);
  for (auto _ : state) Step_TimeSources(16667);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_TimeSourceStep_Idle(benchmark::State& state) { StepPass(state, 1e9); }
void BM_TimeSourceStep_Firing(benchmark::State& state) { StepPass(state, 1); }
}  // namespace

BENCHMARK(BM_TimeSourceStep_Idle)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_TimeSourceStep_Firing)->Arg(10)->Arg(100)->Arg(1000);
