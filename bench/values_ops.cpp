// Operators, comparison and conversion of values against the same work on plain
// doubles held in a struct of the same 16 bytes, and calls of built-ins by index.
#include <benchmark/benchmark.h>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/Operators.h"
#include "Platform/MemoryManager.h"

namespace {
struct Plain16 {
  double d;
  uint32_t a, b;
};

void BM_PlainDoubleAdd(benchmark::State& state) {
  Plain16 x{1.5, 0, 0}, y{2.25, 0, 0}, r{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    r.d = x.d + y.d;
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_PlainDoubleAdd);

void BM_RealAdd(benchmark::State& state) {
  RValue x, y, r;
  RValue_InitReal(&x, 1.5);
  RValue_InitReal(&y, 2.25);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    RValue_Add(&r, &x, &y);
    benchmark::DoNotOptimize(&r);
  }
}
BENCHMARK(BM_RealAdd);

void BM_RealAddAssign(benchmark::State& state) {
  RValue x, y;
  RValue_InitReal(&x, 1.5);
  RValue_InitReal(&y, 2.25);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    RValue_AddAssign(&x, &y);
    benchmark::DoNotOptimize(&x);
  }
}
BENCHMARK(BM_RealAddAssign);

void BM_PlainDoubleLess(benchmark::State& state) {
  Plain16 x{1.5, 0, 0}, y{2.25, 0, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    bool less = x.d < y.d;
    benchmark::DoNotOptimize(less);
  }
}
BENCHMARK(BM_PlainDoubleLess);

void BM_RealLess(benchmark::State& state) {
  RValue x, y;
  RValue_InitReal(&x, 1.5);
  RValue_InitReal(&y, 2.25);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    bool less = RValue_Less(&x, &y);
    benchmark::DoNotOptimize(less);
  }
}
BENCHMARK(BM_RealLess);

void BM_RealEqual(benchmark::State& state) {
  RValue x, y;
  RValue_InitReal(&x, 1.5);
  RValue_InitReal(&y, 1.500001);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    bool equal = RValue_Equal(&x, &y);
    benchmark::DoNotOptimize(equal);
  }
}
BENCHMARK(BM_RealEqual);

void BM_PlainDoubleToInt(benchmark::State& state) {
  Plain16 x{1.5, 0, 0}, y{2.25, 0, 0};
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    int sum = (int)x.d + (int)y.d;
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_PlainDoubleToInt);

void BM_RealAsReal(benchmark::State& state) {
  RValue x, y;
  RValue_InitReal(&x, 1.5);
  RValue_InitReal(&y, 2.25);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    double sum = RValue_AsReal(&x) + RValue_AsReal(&y);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RealAsReal);

void BM_RealToInt32(benchmark::State& state) {
  RValue x, y;
  RValue_InitReal(&x, 1.5);
  RValue_InitReal(&y, 2.25);
  for (auto _ : state) {
    benchmark::DoNotOptimize(&x);
    benchmark::DoNotOptimize(&y);
    int sum = RValue_ToInt32(&x) + RValue_ToInt32(&y);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_RealToInt32);

void BM_StringConcat(benchmark::State& state) {
  MemoryManager_Init();
  RValue x, y, r;
  RValue_InitString(&x, "hello, ");
  RValue_InitString(&y, "world");
  for (auto _ : state) {
    RValue_Add(&r, &x, &y);
    benchmark::DoNotOptimize(&r);
    RValue_Free(&r);
  }
  RValue_Free(&x);
  RValue_Free(&y);
}
BENCHMARK(BM_StringConcat);

void SumArgs(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  double s = 0;
  for (int i = 0; i < argc; ++i) s += args[i].val;
  RValue_SetReal(&result, s);
}

void BM_CallByIndex(benchmark::State& state) {
  Function_FreeTable();
  Function_Register("sum_args", SumArgs, -1, false);
  int argc = (int)state.range(0);
  RValue values[8];
  RValue* args[8];
  for (int i = 0; i < 8; ++i) {
    RValue_InitReal(&values[i], i);
    args[i] = &values[i];
  }
  RValue result;
  RValue_InitUndefined(&result);
  for (auto _ : state) {
    Builtin_CallByIndex(nullptr, nullptr, &result, argc, 0, args);
    benchmark::DoNotOptimize(&result);
  }
  Function_FreeTable();
}
BENCHMARK(BM_CallByIndex)->Arg(0)->Arg(3)->Arg(8);
}  // namespace
