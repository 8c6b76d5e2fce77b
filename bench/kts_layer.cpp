// The game-code layer against the same operations written by hand against the
// runner's C functions, in pairs: a local value add, an instance variable's and a
// struct member's read-modify-write, an element write of an instance array, a built-in variable read
// (of the instance and of the runner) and a direct script call. The goal: the layer
// adds no more than 10% over the hand-written calls. The game is linked and loaded from
// a data file made of its link names, as the game's own start does, so the handles
// carry the ids of a real load.
#include <benchmark/benchmark.h>

#include <string>

#include "BenchWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/Code.h"
#include "Files/Code/Operators.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Script/Script.h"
#include "Files/Variable/BuiltinVariables.h"
#include "game/common/common.h"
#include "game/kts/Link.h"
#include "tools/gamedata/GameDataWriter.h"

namespace kts {
InstVar bench_hp("bench_hp");
InstVar bench_arr("bench_arr");
BuiltinVar bench_clock("bench_clock");

Value bench_add(const Value& a, const Value& b) {
  KTS_FRAME(bench_add);
  return a + b;
}
KTS_SCRIPT(bench_add);
}  // namespace kts

namespace {
using kts::Value;

double s_clock = 1.0;
bool GetClock(QXObjectBase*, int, RValue* out) {
  RValue_SetReal(out, s_clock);
  return true;
}

// The same script written by hand in the shape of compiled code.
[[gnu::noinline]] RValue* HandAdd(QXObjectBase* self, QXObjectBase*, RValue* result, int, RValue** args) {
  KTSFrame frame("kts_Script_hand_add", 1, self);
  RValue_Add(result, args[0], args[1]);
  return result;
}

// One instance in a room, the game linked and loaded; self is the instance.
struct World {
  CRoom* room = nullptr;
  CInstance* inst = nullptr;
  std::vector<uint8_t> image;

  World() {
    Variable_InitBuiltIns();
    Variable_RegisterBuiltIn("bench_clock", GetClock, nullptr, false);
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
    Object_Init();
    room = new CRoom();
    g_Room.current = room;
    inst = room->CreateInstance(0, 0, -1);
    g_Call.self = inst;
    kts::bench_hp = 1e9;
    kts::bench_arr[63] = 0;
  }
  ~World() {
    g_Call.self = nullptr;
    delete room;
    g_Room.current = nullptr;
    Script_Free();
    CodeLink_Clear();
    BenchWorld_Release();
    GameFile_Free();
    GameChunks_Free();
    Variable_FreeNames();
    Variable_FreeBuiltIns();
  }
};

// Each operation is a kernel of its own, called from the timing loop, so that the pair
// can also be compared by instructions (valgrind --tool=callgrind, inclusive cost of
// the Kernel_ functions per call).
// --- a local add ---------------------------------------------------------------------------------

[[gnu::noinline]] void Kernel_LocalAdd_Layer(const Value& a, const Value& b, double* sink) {
  Value c = a + b;
  *sink += c.v.val;
}
[[gnu::noinline]] void Kernel_LocalAdd_Hand(const RValue* a, const RValue* b, double* sink) {
  RValue c;
  RValue_Add(&c, a, b);
  *sink += c.val;
  RValue_FreeIfCounted(&c);  // a local is released at the end of its scope
}

void BM_LocalAdd_Layer(benchmark::State& state) {
  Value a = 1.5, b = 2.25;
  double sink = 0;
  for (auto _ : state) Kernel_LocalAdd_Layer(a, b, &sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_LocalAdd_Layer);

void BM_LocalAdd_Hand(benchmark::State& state) {
  RValue a, b;
  RValue_InitReal(&a, 1.5);
  RValue_InitReal(&b, 2.25);
  double sink = 0;
  for (auto _ : state) Kernel_LocalAdd_Hand(&a, &b, &sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_LocalAdd_Hand);

// --- an instance variable: read, subtract, write back ---------------------------------------------

[[gnu::noinline]] void Kernel_InstanceRmw_Layer(const Value& dmg) { kts::bench_hp -= dmg; }
[[gnu::noinline]] void Kernel_InstanceRmw_Hand(int id, const RValue* dmg) {
  RValue cur;
  RValue_InitUndefined(&cur);
  Variable_GetOnInstance(g_Call.self, id, ARRAY_INDEX_NO_INDEX, &cur, false, false);
  RValue_SubAssign(&cur, dmg);
  g_Call.self->SetVariable(id, ARRAY_INDEX_NO_INDEX, &cur);
  RValue_FreeIfCounted(&cur);
}

void BM_InstanceRmw_Layer(benchmark::State& state) {
  World w;
  Value dmg = 1;
  for (auto _ : state) Kernel_InstanceRmw_Layer(dmg);
}
BENCHMARK(BM_InstanceRmw_Layer);

void BM_InstanceRmw_Hand(benchmark::State& state) {
  World w;
  RValue dmg;
  RValue_InitReal(&dmg, 1);
  for (auto _ : state) Kernel_InstanceRmw_Hand(kts::bench_hp.id, &dmg);
}
BENCHMARK(BM_InstanceRmw_Hand);

// --- a member of a plain struct: read, subtract, write back ----------------------------------------

[[gnu::noinline]] void Kernel_StructRmw_Layer(const Value& target, const Value& dmg) { kts::bench_hp.of(target) -= dmg; }
[[gnu::noinline]] void Kernel_StructRmw_Hand(QXObjectBase* target, int id, const RValue* dmg) {
  RValue cur;
  RValue_InitUndefined(&cur);
  Variable_GetOnInstance(target, id, ARRAY_INDEX_NO_INDEX, &cur, false, false);
  RValue_SubAssign(&cur, dmg);
  target->SetVariable(id, ARRAY_INDEX_NO_INDEX, &cur);
  RValue_FreeIfCounted(&cur);
}

QXObjectBase* NewStructWithHp() {
  QXObjectBase* s = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  s->SetMemberReal("bench_hp", 1e9, 0);
  return s;
}

void BM_StructRmw_Layer(benchmark::State& state) {
  World w;
  Value target;
  RValue_SetObject(&target.v, NewStructWithHp());
  Value dmg = 1;
  for (auto _ : state) Kernel_StructRmw_Layer(target, dmg);
}
BENCHMARK(BM_StructRmw_Layer);

void BM_StructRmw_Hand(benchmark::State& state) {
  World w;
  QXObjectBase* target = NewStructWithHp();
  RValue dmg;
  RValue_InitReal(&dmg, 1);
  for (auto _ : state) Kernel_StructRmw_Hand(target, kts::bench_hp.id, &dmg);
}
BENCHMARK(BM_StructRmw_Hand);

// --- an element of an instance array ----------------------------------------------------------------

[[gnu::noinline]] void Kernel_ElementWrite_Layer(int i, const Value& v) { kts::bench_arr[i] = v; }
[[gnu::noinline]] void Kernel_ElementWrite_Hand(int id, int i, const RValue* v) {
  g_Call.self->SetVariable(id, i, const_cast<RValue*>(v));
}

void BM_ElementWrite_Layer(benchmark::State& state) {
  World w;
  Value v = 3;
  int i = 0;
  for (auto _ : state) {
    Kernel_ElementWrite_Layer(i, v);
    i = (i + 1) & 63;
  }
}
BENCHMARK(BM_ElementWrite_Layer);

void BM_ElementWrite_Hand(benchmark::State& state) {
  World w;
  RValue v;
  RValue_InitReal(&v, 3);
  int i = 0;
  for (auto _ : state) {
    Kernel_ElementWrite_Hand(kts::bench_arr.id, i, &v);
    i = (i + 1) & 63;
  }
}
BENCHMARK(BM_ElementWrite_Hand);

// --- built-in variables: x of the instance, and one of the runner -----------------------------------

[[gnu::noinline]] void Kernel_BuiltinX_Layer(double* sink) {
  Value v = kts::x;
  *sink += v.v.val;
}
[[gnu::noinline]] void Kernel_BuiltinX_Hand(int id, double* sink) {
  RValue v;
  RValue_InitUndefined(&v);
  Variable_GetOnInstance(g_Call.self, id, ARRAY_INDEX_NO_INDEX, &v, false, false);
  *sink += v.val;
  RValue_FreeIfCounted(&v);
}
[[gnu::noinline]] void Kernel_BuiltinClock_Layer(double* sink) {
  Value v = kts::bench_clock;
  *sink += v.v.val;
}
[[gnu::noinline]] void Kernel_BuiltinClock_Hand(int id, double* sink) {
  RValue v;
  RValue_InitUndefined(&v);
  Variable_GetBuiltInByIndex(g_Call.self, id, ARRAY_INDEX_NO_INDEX, &v);
  *sink += v.val;
  RValue_FreeIfCounted(&v);
}

void BM_BuiltinX_Layer(benchmark::State& state) {
  World w;
  double sink = 0;
  for (auto _ : state) Kernel_BuiltinX_Layer(&sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BuiltinX_Layer);

void BM_BuiltinX_Hand(benchmark::State& state) {
  World w;
  double sink = 0;
  for (auto _ : state) Kernel_BuiltinX_Hand(kts::x.id, &sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BuiltinX_Hand);

void BM_BuiltinClock_Layer(benchmark::State& state) {
  World w;
  double sink = 0;
  for (auto _ : state) Kernel_BuiltinClock_Layer(&sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BuiltinClock_Layer);

void BM_BuiltinClock_Hand(benchmark::State& state) {
  World w;
  double sink = 0;
  for (auto _ : state) Kernel_BuiltinClock_Hand(kts::bench_clock.id, &sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_BuiltinClock_Hand);

// --- a direct script call ------------------------------------------------------------------------------

[[gnu::noinline]] void Kernel_ScriptCall_Layer(const Value& a, const Value& b, double* sink) {
  Value r = kts::bench_add(a, b);
  *sink += r.v.val;
}
[[gnu::noinline]] void Kernel_ScriptCall_Hand(RValue* a, RValue* b, double* sink) {
  RValue* args[] = {a, b};
  RValue r;
  RValue_InitUndefined(&r);
  HandAdd(g_Call.self, nullptr, &r, 2, args);
  *sink += r.val;
  RValue_FreeIfCounted(&r);
}

void BM_ScriptCall_Layer(benchmark::State& state) {
  World w;
  Value a = 1, b = 2;
  double sink = 0;
  for (auto _ : state) Kernel_ScriptCall_Layer(a, b, &sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ScriptCall_Layer);

void BM_ScriptCall_Hand(benchmark::State& state) {
  World w;
  RValue a, b;
  RValue_InitReal(&a, 1);
  RValue_InitReal(&b, 2);
  double sink = 0;
  for (auto _ : state) Kernel_ScriptCall_Hand(&a, &b, &sink);
  benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_ScriptCall_Hand);
}  // namespace

// A local real add as the compiler sees it: two reals in, plain double arithmetic out
// (see the disassembly of this function).
[[gnu::noinline]] double KtsLocalRealAdd(double x, double y) {
  Value a = x, b = y;
  Value c = a + b;
  return c.v.val;
}

