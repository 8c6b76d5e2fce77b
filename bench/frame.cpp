// The frame around the step: what a frame costs when the game does nothing (the
// frame loop, input, an empty step, the per-frame collection), switching between two
// rooms of 1,000 and 10,000 instances (room end, then start: instances made from the
// records with their Pre-Create and Create, the old room's instances freed), and how
// fast the idle time before a frame deletes pooled objects.
#include <benchmark/benchmark.h>

#include "Files/Code/Code.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Files/Run/TimeSource.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

namespace {
int64_t s_created = 0;
void Created(QXObjectBase*, QXObjectBase*) { ++s_created; }

// One object with a Create event and two room templates of n instances each.
struct World {
  explicit World(int n) {
    MemoryManager_Init();
    Timing_Init();
    GC_CreateGlobals();
    Object_Init();
    TimeSource_Init();
    FrameLoop_Reset();
    FrameBody_Reset();
    g_GameFile.modernRuntime = true;
    const int object = Object_Add();
    CEvent* handler = new CEvent();
    handler->SetCode(CodeLink_Register("kts_Object_bench_Create", Created));
    Object_FindByIndex(object)->AddEvent(EVENT_CREATE, 0, handler);
    Object_LinkParents();
    CreateObjectLists();
    for (int r = 0; r < 2; ++r) {
      CRoom* room = new CRoom();
      room->m_pInstanceRecords = (RoomInstanceRecord*)MemAlloc_CodeMain(sizeof(RoomInstanceRecord) * (size_t)(n + 1));
      room->m_ownsRecords = true;
      for (int i = 0; i < n; ++i) {
        RoomInstanceRecord& rec = room->m_pInstanceRecords[room->m_instanceRecordCount++];
        rec = RoomInstanceRecord{};
        rec.x = (float)(i % 1000);
        rec.y = (float)(i / 1000);
        rec.objectIndex = object;
        rec.id = 100001 + r * n + i;
      }
      Room_Add(room);
    }
    g_Room.lastInstanceId = 100001 + 2 * n;
    const int32_t order[] = {0, 1};
    Room_SetOrder(order, 2);
  }
  ~World() {
    RunRoom_FreeAll();
    Room_DeleteAll();
    Room_SetOrder(nullptr, 0);
    TimeSource_Free();
    RTree_Free();
    FreeObjectLists();
    Object_Init();
    Instance_ResetGlobals();
    Instance_ForgetPrototype();
    GC_ReleaseGlobals();
    GC_CollectAll();
    GC_Reset();
    ObjectPool_FreeAll();
    CodeLink_Clear();
    BufferMutex_Free();
  }
};

void BM_FrameWithoutGameWork(benchmark::State& state) {
  World world(0);
  g_FrameLoop.running = true;
  FrameTimer_SetSpeed(&g_FrameLoop.timer, 0);  // not paced: no wait
  StartGame();
  for (auto _ : state) Run_Frame();
  g_FrameLoop.running = false;
  EndGame();
}
BENCHMARK(BM_FrameWithoutGameWork);

void BM_RoomSwitch(benchmark::State& state) {
  World world((int)state.range(0));
  g_FrameLoop.running = true;
  StartGame();
  int next = 1;
  for (auto _ : state) {
    SwitchRoom(next);
    next ^= 1;
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  EndGame();
  g_FrameLoop.running = false;
}
BENCHMARK(BM_RoomSwitch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PoolTrim(benchmark::State& state) {
  MemoryManager_Init();
  const int n = 10000;
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < n; ++i) ObjectPool_Push(new QXObjectBase(0, VALUE_UNSET));
    state.ResumeTiming();
    benchmark::DoNotOptimize(ObjectPool_TrimWithinBudget(1000000));
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PoolTrim)->Unit(benchmark::kMicrosecond);
}  // namespace
