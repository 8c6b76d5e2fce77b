// Global built-in variables read from compiled game code (current_time, room, fps)
// beside a read of an instance variable, event_inherited through a three-level parent
// chain, and struct_foreach over a struct of 64 members. The goal: a global built-in
// variable read costs no more than twice an instance variable read.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/GC.h"
#include "Files/Code/Code.h"
#include "Files/Code/Function.h"
#include "Files/Code/Variable.h"
#include "Files/Function/Function_Misc.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Files/Variable/GlobalVariables.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "RunnerMain.h"
#include "game/common/common.h"
#include "game/kts/Link.h"
#include "tools/gamedata/GameDataWriter.h"

namespace kts {
InstVar bench_hp("bench_hp");
BuiltinVar bench_fps("fps");
}  // namespace kts

namespace {
using kts::Value;

int s_inheritedIndex = -1;
int64_t s_handled = 0;

// The handlers of the chain: each counts itself and hands on to its parent's, as a
// compiled event calling event_inherited does.
void InheritingHandler(QXObjectBase* self, QXObjectBase* other) {
  KTSFrame frame("kts_Object_bench_Other_10", 1, self);
  ++s_handled;
  RValue result;
  RValue_InitUndefined(&result);
  Builtin_CallByIndex(self, other, &result, 0, s_inheritedIndex, nullptr);
}
void BaseHandler(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Object_base_Other_10", 1, self);
  ++s_handled;
}

// The game linked and loaded with the built-ins registered; one instance of the leaf
// of a base <- mid <- leaf chain is self.
struct World {
  CRoom* room = nullptr;
  CInstance* inst = nullptr;
  std::vector<uint8_t> image;

  World() {
    MemoryManager_Init();
    Variable_InitBuiltIns();
    Variable_ResetGlobals();
    kts::Link_Init();
    gamedata::GameData g;
    g.header.gameName = "bench";
    const kts::LinkNames names = kts::Link_Names();
    for (size_t code = 0; code < names.units.size(); ++code) {
      if (names.units[code].rfind("kts_Script_", 0) == 0) g.scripts.push_back({names.units[code], (uint32_t)code, true});
    }
    image = gamedata::Write(g);
    GameFile_UseImage(image.data(), (uint32_t)image.size());
    g_GameFile.link = CodeLink_Record();
    if (!GameFile_RunStage(GameFile_ReadHeader) || !GameFile_RunStage(LoadGameData) ||
        !GameFile_RunStage(Script_Prepare)) {
      std::abort();
    }
    s_inheritedIndex = Function_FindBuiltin("event_inherited");
    Object_Init();
    const int inheriting = CodeLink_Register("kts_Object_bench_inheriting", InheritingHandler);
    const int base = CodeLink_Register("kts_Object_bench_base", BaseHandler);
    int parent = -1;
    for (int level = 0; level < 3; ++level) {
      const int index = Object_Add();
      Object_FindByIndex(index)->m_parentIndex = parent;
      CEvent* handler = new CEvent();
      handler->SetCode(level == 0 ? base : inheriting);
      Object_FindByIndex(index)->AddEvent(EVENT_OTHER, EVENT_OTHER_USER0, handler);
      parent = index;
    }
    Object_LinkParents();
    CreateObjectLists();
    room = new CRoom();
    g_Room.current = room;
    inst = room->CreateInstance(0, 0, parent);
    g_Call.self = inst;
    kts::bench_hp = 5;
  }
  ~World() {
    g_Call.self = nullptr;
    delete room;
    g_Room.current = nullptr;
    FreeObjectLists();
    Script_Free();
    CodeLink_Clear();
    BenchWorld_Release();
    Function_FreeTable();
    GameFile_Free();
    GameChunks_Free();
    Variable_ReleaseGlobals();
    Variable_FreeNames();
    Variable_FreeBuiltIns();
  }
};

// --- reads: the runner's globals and an instance variable ------------------------------------

[[gnu::noinline]] void Kernel_CurrentTime(double* sink) {
  Value v = kts::current_time;
  *sink += v.v.val;
}
[[gnu::noinline]] void Kernel_Room(double* sink) {
  Value v = kts::room;
  *sink += v.v.val;
}
[[gnu::noinline]] void Kernel_Fps(double* sink) {
  Value v = kts::bench_fps;
  *sink += v.v.val;
}
[[gnu::noinline]] void Kernel_InstanceVariable(double* sink) {
  Value v = kts::bench_hp;
  *sink += v.v.val;
}

template <void (*Kernel)(double*)>
void BM_Read(benchmark::State& state) {
  World w;
  double sink = 0;
  for (auto _ : state) Kernel(&sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Read<Kernel_CurrentTime>)->Name("BM_Read_current_time");
BENCHMARK(BM_Read<Kernel_Room>)->Name("BM_Read_room");
BENCHMARK(BM_Read<Kernel_Fps>)->Name("BM_Read_fps");
BENCHMARK(BM_Read<Kernel_InstanceVariable>)->Name("BM_Read_instance_variable");

// What current_time costs beyond the clock: the monotonic clock read alone.
void BM_ClockAlone(benchmark::State& state) {
  int64_t sink = 0;
  for (auto _ : state) sink += Timing_Time();
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ClockAlone);

// --- event_inherited through the chain: leaf -> mid -> base ------------------------------------

void BM_EventInheritedChain(benchmark::State& state) {
  World w;
  s_handled = 0;
  for (auto _ : state) Perform_Event(w.inst, w.inst, EVENT_OTHER, EVENT_OTHER_USER0);
  if (s_handled != 3 * (int64_t)state.iterations()) state.SkipWithError("the chain did not run whole");
}
BENCHMARK(BM_EventInheritedChain);

// --- struct_foreach over 64 members with a built-in as the callback ----------------------------------

void BM_StructForeach64(benchmark::State& state) {
  World w;
  RValue s;
  RValue_InitUndefined(&s);
  RValue_NewStruct(&s);
  GC_AddRoot(s.pObj);
  char name[32];
  for (int i = 0; i < 64; ++i) {
    std::snprintf(name, sizeof name, "member%d", i);
    RValue v;
    RValue_InitReal(&v, i);
    s.pObj->SetVariable(Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, &v);
  }
  RValue args[2];
  RValue_InitObject(&args[0], s.pObj);
  RValue_InitReal(&args[1], Function_FindBuiltin("date_get_timezone"));
  RValue* pointers[2] = {&args[0], &args[1]};
  const int index = Function_FindBuiltin("struct_foreach");
  RValue result;
  RValue_InitUndefined(&result);
  for (auto _ : state) Builtin_CallByIndex(w.inst, w.inst, &result, 2, index, pointers);
  state.counters["members/s"] = benchmark::Counter(64.0 * (double)state.iterations(), benchmark::Counter::kIsRate);
  ObjectContainer_Remove(s.pObj);
}
BENCHMARK(BM_StructForeach64);
}  // namespace
