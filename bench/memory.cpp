// Pooled allocation against the C heap, side by side: one allocate-and-free pair,
// and a batch of 256 blocks taken then given back (free lists deeper than one).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Platform/MemoryManager.h"

namespace {

// The runner enables the pools at start-up; so does this program, before any
// benchmark runs (a pass-through build leaves them off and measures the heap path).
const bool g_poolsOn = [] {
  MemoryManager_Init();
  return MemoryManager_PoolsEnabled();
}();

void Label(benchmark::State& state) {
  state.SetLabel(g_poolsOn ? "pools on" : "pools OFF (pass-through build)");
}

void BM_Pool_AllocFree(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  for (auto _ : state) {
    void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
    benchmark::DoNotOptimize(p);
    MemoryManager_Free(p);
  }
  Label(state);
}

void BM_Malloc_AllocFree(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

constexpr int kBatch = 256;

void BM_Pool_Batch(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& p : blocks) p = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
    benchmark::DoNotOptimize(blocks);
    for (void* p : blocks) MemoryManager_Free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
  Label(state);
}

void BM_Malloc_Batch(benchmark::State& state) {
  const size_t size = size_t(state.range(0));
  void* blocks[kBatch];
  for (auto _ : state) {
    for (void*& p : blocks) p = std::malloc(size);
    benchmark::DoNotOptimize(blocks);
    for (void* p : blocks) std::free(p);
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_ObjectSlot_AllocFree(benchmark::State& state) {
  for (auto _ : state) {
    void* p = ObjectSlotPool_Alloc();
    benchmark::DoNotOptimize(p);
    ObjectSlotPool_Free(p);
  }
  Label(state);
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size : {8, 24, 64, 200, 512}) b->Arg(size);
}

}  // namespace

BENCHMARK(BM_Pool_AllocFree)->Apply(Sizes);
BENCHMARK(BM_Malloc_AllocFree)->Apply(Sizes);
BENCHMARK(BM_Pool_Batch)->Apply(Sizes);
BENCHMARK(BM_Malloc_Batch)->Apply(Sizes);
BENCHMARK(BM_Pool_AllocFree)->Apply(Sizes)->Threads(2);
BENCHMARK(BM_Malloc_AllocFree)->Apply(Sizes)->Threads(2);
BENCHMARK(BM_ObjectSlot_AllocFree);
