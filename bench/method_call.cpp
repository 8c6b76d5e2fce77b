// Calls of method values: the compiled path must stay free of allocations.
#include <benchmark/benchmark.h>

#include "Files/Code/CallFrame.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"

namespace {
RValue* AddArgs(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  double sum = 0;
  for (int i = 0; i < argc; ++i) sum += args[i]->val;
  RValue_SetReal(result, sum);
  return result;
}

void BM_MethodCallCompiled(benchmark::State& state) {
  GC_CreateGlobals();
  RValue method;
  Method_Create(&method, AddArgs, nullptr);
  RValue a, b, result;
  RValue_InitReal(&a, 1);
  RValue_InitReal(&b, 2);
  RValue_InitUndefined(&result);
  RValue* argv[] = {&a, &b};
  for (auto _ : state) {
    Method_Call(g_Globals.global, g_Globals.global, &result, 2, &method, argv);
    benchmark::DoNotOptimize(result.val);
  }
  GC_ReleaseGlobals();
}
BENCHMARK(BM_MethodCallCompiled);

void BM_CallMethodValue(benchmark::State& state) {
  GC_CreateGlobals();
  RValue method;
  Method_Create(&method, AddArgs, nullptr);
  RValue args[2], result;
  RValue_InitReal(&args[0], 1);
  RValue_InitReal(&args[1], 2);
  RValue_InitUndefined(&result);
  for (auto _ : state) {
    CallMethodValue(g_Globals.global, g_Globals.global, &result, &method, 2, args);
    benchmark::DoNotOptimize(result.val);
  }
  GC_ReleaseGlobals();
}
BENCHMARK(BM_CallMethodValue);
}  // namespace
