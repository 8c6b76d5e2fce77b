// Copy and release of values of the common kinds, against a plain 16-byte struct.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/RValue.h"
#include "Platform/MemoryManager.h"

namespace {
struct Plain16 {
  double d;
  uint32_t a, b;
};

void BM_PlainStructCopy(benchmark::State& state) {
  Plain16 src{1.5, 0, 0}, dst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&src);
    dst = src;
    benchmark::DoNotOptimize(&dst);
  }
}
BENCHMARK(BM_PlainStructCopy);

void CopyAndFree(benchmark::State& state, RValue* src) {
  RValue dst;
  for (auto _ : state) {
    benchmark::DoNotOptimize(src);
    RValue_CopyInit(&dst, src);
    benchmark::DoNotOptimize(&dst);
    RValue_FreeIfCounted(&dst);
  }
}

void BM_RealCopyFree(benchmark::State& state) {
  RValue v;
  RValue_InitReal(&v, 1.5);
  CopyAndFree(state, &v);
}
BENCHMARK(BM_RealCopyFree);

void BM_StringCopyFree(benchmark::State& state) {
  MemoryManager_Init();
  RValue v;
  RValue_InitString(&v, "some text");
  CopyAndFree(state, &v);
  RValue_Free(&v);
}
BENCHMARK(BM_StringCopyFree);

void BM_ArrayCopyFree(benchmark::State& state) {
  MemoryManager_Init();
  RValue v;
  RValue_InitUndefined(&v);
  RefArray_ElementForWrite(&v, 3);
  CopyAndFree(state, &v);
  RefDynamicArrayOfRValue* a = v.pArray;
  RValue_Clear(&v);
  delete a;
}
BENCHMARK(BM_ArrayCopyFree);
}  // namespace
