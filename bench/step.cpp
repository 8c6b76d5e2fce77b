// A whole game step over rooms of 10,000 and 100,000 instances, of which a fixed
// 1,000 handle Begin Step, Step, End Step and an alarm. The event stages should cost
// what the handling instances cost; the stages that touch every instance (previous
// positions and animation, motion) grow with the room. Also the motion stage alone,
// and path following.
#include <benchmark/benchmark.h>

#include "BenchWorld.h"
#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
#include "Platform/MemoryManager.h"

namespace {
int64_t s_handled = 0;
void Handler(QXObjectBase*, QXObjectBase*) { ++s_handled; }
// Keeps the alarm going off every step.
void AlarmHandler(QXObjectBase* self, QXObjectBase*) {
  ++s_handled;
  static_cast<CInstance*>(self)->alarm[0] = 1;
}

// 100 objects, the first 10 handling the step events and Alarm 0 with 100 instances
// each; the other 90 share the rest of the room. Every instance moves.
struct World {
  CRoom* room;
  explicit World(int instances) {
    MemoryManager_Init();
    GC_CreateGlobals();
    Object_Init();
    TimeSource_Init();
    const int code = CodeLink_Register("kts_Object_bench_Step", Handler);
    const int alarm = CodeLink_Register("kts_Object_bench_Alarm", AlarmHandler);
    for (int i = 0; i < 100; ++i) {
      const int index = Object_Add();
      if (i >= 10) continue;
      CObject* obj = Object_FindByIndex(index);
      for (int subtype : {EVENT_STEP_NORMAL, EVENT_STEP_BEGIN, EVENT_STEP_END}) {
        CEvent* handler = new CEvent();
        handler->SetCode(code);
        obj->AddEvent(EVENT_STEP, subtype, handler);
      }
      CEvent* handler = new CEvent();
      handler->SetCode(alarm);
      obj->AddEvent(EVENT_ALARM, 0, handler);
    }
    Object_LinkParents();
    CreateObjectLists();
    room = new CRoom();
    room->m_width = room->m_height = 100000;
    g_Room.current = room;
    const int others = (instances - 1000) / 90;
    for (int k = 0; k < (others > 100 ? others : 100); ++k) {
      for (int i = 0; i < 100; ++i) {
        if (k >= (i < 10 ? 100 : others)) continue;
        CInstance* inst = room->CreateInstance((float)k, (float)i, i);
        inst->SetSpeed(1);
        inst->SetDirection((float)(k % 360));
        inst->alarm[0] = 1;
      }
    }
  }
  ~World() {
    delete room;
    g_Room.current = nullptr;
    TimeSource_Free();
    Path_FreeAll();
    FreeObjectLists();
    BenchWorld_Release();
    CodeLink_Clear();
  }
};

void BM_RunStep(benchmark::State& state) {
  World world((int)state.range(0));
  s_handled = 0;
  for (auto _ : state) Run_Step();
  state.counters["handled_per_step"] = (double)s_handled / (double)state.iterations();
  state.counters["instances"] = (double)world.room->m_active.count;
}
BENCHMARK(BM_RunStep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// The event stages alone (Begin Step, alarms, Step, End Step): these walk only the
// handling instances.
void BM_EventStages(benchmark::State& state) {
  World world((int)state.range(0));
  for (auto _ : state) {
    Step_PerformStepEvent(EVENT_STEP_BEGIN);
    Step_Alarms();
    Step_PerformStepEvent(EVENT_STEP_NORMAL);
    Step_PerformStepEvent(EVENT_STEP_END);
  }
  state.counters["instances"] = (double)world.room->m_active.count;
}
BENCHMARK(BM_EventStages)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MotionStage(benchmark::State& state) {
  World world((int)state.range(0));
  for (auto _ : state) Step_Motion();
}
BENCHMARK(BM_MotionStage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_PreviousPositionsAndAnimation(benchmark::State& state) {
  World world((int)state.range(0));
  for (auto _ : state) Step_PreviousPositionsAndAnimation();
}
BENCHMARK(BM_PreviousPositionsAndAnimation)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Every instance follows a smooth closed path of 64 control points.
void BM_MotionStageFollowingPaths(benchmark::State& state) {
  World world(10000);
  const int path = Path_Add();
  CPath* p = Path_Data(path);
  p->SetKind(PATH_KIND_SMOOTH);
  for (int i = 0; i < 64; ++i) p->AddPoint((float)(i * 37 % 500), (float)(i * 91 % 400), 100);
  for (CInstance* inst = world.room->m_active.head; inst; inst = inst->m_pRoomNext) {
    inst->StartPath(path, 3, 1, 0, true, 1);
  }
  state.counters["evaluated_points"] = (double)p->EvaluatedCount();
  for (auto _ : state) Step_Motion();
}
BENCHMARK(BM_MotionStageFollowingPaths)->Unit(benchmark::kMicrosecond);
}  // namespace
