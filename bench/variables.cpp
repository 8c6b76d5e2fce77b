// Reading and writing a script variable of an instance, as compiled code does, with
// 8, 64 and 512 members: slot hits, misses (a read that finds no member, a write that
// creates one) and the read through an instance id. Reads must allocate nothing: the
// "mallocs" counter counts every C heap allocation made during the timed loop (the
// memory manager is left without its pools here, so each of its blocks is one).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "BenchWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"
#include "Files/Variable/BuiltinVariables.h"

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer owns malloc: nothing is counted.
namespace {
long Mallocs() { return -1; }
}  // namespace
#else
namespace {
std::atomic<long> s_mallocs{0};
long Mallocs() { return s_mallocs.load(std::memory_order_relaxed); }
}  // namespace
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* malloc(size_t n) {
  s_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(n);
}
void* calloc(size_t count, size_t n) {
  s_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_calloc(count, n);
}
void* realloc(void* p, size_t n) {
  s_mallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_realloc(p, n);
}
}
#endif

namespace {
constexpr int kFreshPerInstance = 256;

// One instance in a room with `members` script variables set.
struct World {
  CRoom* room = nullptr;
  CInstance* inst = nullptr;
  std::vector<int> members;
  std::vector<int> fresh;  // ids the instance does not have
  int absent = -1;

  explicit World(int count) {
    GC_CreateGlobals();
    Object_Init();
    Variable_InitNames(0, 1024);
    Variable_InitBuiltIns();
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof(name), "member%d", i);
      members.push_back(Variable_GetOrAddId(name));
    }
    for (int i = 0; i < kFreshPerInstance; ++i) {
      std::snprintf(name, sizeof(name), "fresh%d", i);
      fresh.push_back(Variable_GetOrAddId(name));
    }
    absent = Variable_GetOrAddId("absent");
    room = new CRoom();
    g_Room.current = room;
    NewInstance();
  }
  void NewInstance() {
    if (inst) room->RemoveInstance(inst);
    inst = room->CreateInstance(0, 0, -1);
    RValue v;
    RValue_InitReal(&v, 1);
    for (int id : members) inst->SetVariable(id, ARRAY_INDEX_NO_INDEX, &v);
  }
  ~World() {
    delete room;
    g_Room.current = nullptr;
    BenchWorld_Release();
    Variable_FreeNames();
    Variable_FreeBuiltIns();
  }
};

void Report(benchmark::State& state, long before) {
  if (before >= 0) state.counters["mallocs"] = (double)(Mallocs() - before);
}

void BM_ReadHit(benchmark::State& state) {
  World w((int)state.range(0));
  const int id = w.members[w.members.size() / 2];
  RValue out;
  RValue_InitUnset(&out);
  const long before = Mallocs();
  for (auto _ : state) {
    Variable_GetOnInstance(w.inst, id, ARRAY_INDEX_NO_INDEX, &out, false, false);
    benchmark::DoNotOptimize(out.val);
  }
  Report(state, before);
}
BENCHMARK(BM_ReadHit)->Arg(8)->Arg(64)->Arg(512);

void BM_ReadMiss(benchmark::State& state) {
  World w((int)state.range(0));
  RValue out;
  RValue_InitUnset(&out);
  const long before = Mallocs();
  for (auto _ : state) {
    bool found = Variable_GetOnInstance(w.inst, w.absent, ARRAY_INDEX_NO_INDEX, &out, false, false);
    benchmark::DoNotOptimize(found);
  }
  Report(state, before);
}
BENCHMARK(BM_ReadMiss)->Arg(8)->Arg(64)->Arg(512);

void BM_ReadById(benchmark::State& state) {
  World w((int)state.range(0));
  const int id = w.members[w.members.size() / 2];
  RValue out;
  RValue_InitUnset(&out);
  const long before = Mallocs();
  for (auto _ : state) {
    Variable_GetOnInstanceId(w.inst->id, id, ARRAY_INDEX_NO_INDEX, &out, false, false);
    benchmark::DoNotOptimize(out.val);
  }
  Report(state, before);
}
BENCHMARK(BM_ReadById)->Arg(8)->Arg(64)->Arg(512);

void BM_WriteHit(benchmark::State& state) {
  World w((int)state.range(0));
  const int id = w.members[w.members.size() / 2];
  RValue v;
  RValue_InitReal(&v, 0);
  const long before = Mallocs();
  for (auto _ : state) {
    v.val += 1;
    w.inst->SetVariable(id, ARRAY_INDEX_NO_INDEX, &v);
  }
  Report(state, before);
}
BENCHMARK(BM_WriteHit)->Arg(8)->Arg(64)->Arg(512);

// Each write creates a member; every 256 writes the instance is made anew (untimed).
void BM_WriteMiss(benchmark::State& state) {
  World w((int)state.range(0));
  RValue v;
  RValue_InitReal(&v, 2);
  size_t next = 0;
  for (auto _ : state) {
    if (next == w.fresh.size()) {
      state.PauseTiming();
      w.NewInstance();
      next = 0;
      state.ResumeTiming();
    }
    w.inst->SetVariable(w.fresh[next++], ARRAY_INDEX_NO_INDEX, &v);
  }
}
BENCHMARK(BM_WriteMiss)->Arg(8)->Arg(64)->Arg(512);
}  // namespace
