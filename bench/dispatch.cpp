// Event dispatch: one Perform_Event, and a Step stage that walks the per-event object
// lists over rooms of 10,000 and more instances of which a fixed number handle Step.
// The stage's cost should follow the handling instances, not the room's size.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "BenchWorld.h"
#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"

namespace {
int64_t s_handled = 0;
void StepHandler(QXObjectBase*, QXObjectBase*) { ++s_handled; }

// `objects` objects, the first `handling` of which have a Step handler, with
// `perHandling` instances each for those and `perOther` for the others.
struct World {
  CRoom* room;
  World(int objects, int handling, int perHandling, int perOther) {
    MemoryManager_Init();
    GC_CreateGlobals();
    Object_Init();
    const int code = CodeLink_Register("kts_Object_bench_Step", StepHandler);
    for (int i = 0; i < objects; ++i) {
      int index = Object_Add();
      if (i < handling) {
        CEvent* handler = new CEvent();
        handler->SetCode(code);
        Object_FindByIndex(index)->AddEvent(EVENT_STEP, EVENT_STEP_NORMAL, handler);
      }
    }
    Object_LinkParents();
    CreateObjectLists();
    room = new CRoom();
    g_Room.current = room;
    // Interleaved, as a game creates them: handling instances are spread over the room.
    const int rounds = perHandling > perOther ? perHandling : perOther;
    for (int k = 0; k < rounds; ++k) {
      for (int i = 0; i < objects; ++i) {
        if (k < (i < handling ? perHandling : perOther)) room->CreateInstance((float)k, (float)i, i);
      }
    }
  }
  ~World() {
    delete room;
    g_Room.current = nullptr;
    FreeObjectLists();
    BenchWorld_Release();
    CodeLink_Clear();
  }
};

// The Step stage: the objects listed for Step, each one's own instances oldest first,
// skipping inactive instances and those made during the walk.
void StepStage() {
  const int64_t threshold = g_Instances.stageCounter++;
  const int count = ObjectList_Count(EVENT_STEP, EVENT_STEP_NORMAL);
  const int* items = ObjectList_Items(EVENT_STEP, EVENT_STEP_NORMAL);
  for (int i = 0; i < count; ++i) {
    CObject* obj = Object_FindByIndex(items[i]);
    if (!obj) continue;
    for (CObjectInstanceNode* n = obj->m_instances.first; n;) {
      CInstance* inst = n->inst;
      n = n->next;
      if (inst->IsActive() && inst->m_creationStep <= threshold) Perform_Event(inst, inst, EVENT_STEP, 0);
    }
  }
}

void BM_PerformEvent(benchmark::State& state) {
  World world(1, 1, 1, 0);
  CInstance* inst = world.room->m_active.head;
  s_handled = 0;
  for (auto _ : state) Perform_Event(inst, inst, EVENT_STEP, 0);
  benchmark::DoNotOptimize(s_handled);
}
BENCHMARK(BM_PerformEvent);

// A dispatch for an event the object does not handle: the two lookups alone.
void BM_PerformEventUnhandled(benchmark::State& state) {
  World world(1, 1, 1, 0);
  CInstance* inst = world.room->m_active.head;
  for (auto _ : state) Perform_Event(inst, inst, EVENT_DRAW, 0);
}
BENCHMARK(BM_PerformEventUnhandled);

// Args: instances in the room, of which 1,000 (100 of each of ten objects out of 100)
// handle Step.
World* MakeRoom(int instances) { return new World(100, 10, 100, (instances - 1000) / 90); }

void BM_StepStage(benchmark::State& state) {
  World* room = MakeRoom((int)state.range(0));
  World& world = *room;
  s_handled = 0;
  for (auto _ : state) StepStage();
  state.counters["handled_per_stage"] = (double)s_handled / (double)state.iterations();
  state.counters["instances"] = (double)world.room->m_active.count;
  delete room;
}
BENCHMARK(BM_StepStage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// For comparison: the same stage walking every instance of the room.
void BM_StepStageWalkingEveryInstance(benchmark::State& state) {
  World* world = MakeRoom((int)state.range(0));
  for (auto _ : state) {
    for (CInstance* inst = world->room->m_active.head; inst; inst = inst->m_pRoomNext) {
      Perform_Event(inst, inst, EVENT_STEP, 0);
    }
  }
  delete world;
}
BENCHMARK(BM_StepStageWalkingEveryInstance)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
}  // namespace
