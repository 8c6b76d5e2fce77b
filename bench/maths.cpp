// The maths group's common built-ins called through the function table as compiled
// code calls them (Builtin_CallByIndex with borrowed arguments), each beside the
// plain C++ operation. Goals: a maths built-in with two real arguments within 4 times
// the bare expression; string_copy of 10 characters within 3 times std::string::substr.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Maths.h"
#include "Platform/MemoryManager.h"
#include "Platform/Random.h"

namespace {
// The table with the maths group, made once for the program.
struct Table {
  Table() {
    MemoryManager_Init();
    GC_CreateGlobals();
    InitMathFunctions();
  }
  static int Index(const char* name) {
    static Table table;
    return Function_FindBuiltin(name);
  }
};

// A call as compiled code makes it: argument pointers, the result reused.
struct Caller {
  int index;
  RValue result;
  std::vector<RValue*> pointers;
  explicit Caller(const char* name, std::vector<RValue>& args) : index(Table::Index(name)) {
    RValue_InitUndefined(&result);
    for (RValue& a : args) pointers.push_back(&a);
  }
  ~Caller() { RValue_Free(&result); }
  void Call() { Builtin_CallByIndex(nullptr, nullptr, &result, (int)pointers.size(), index, pointers.data()); }
};

RValue Real(double d) {
  RValue v;
  RValue_InitReal(&v, d);
  return v;
}
RValue Text(const char* text) {
  RValue v;
  RValue_InitString(&v, text);
  return v;
}

const char* kText = "the quick brown fox jumps over the lazy dog";

void BM_Floor_Table(benchmark::State& state) {
  std::vector<RValue> args{Real(2.75)};
  Caller c("floor", args);
  for (auto _ : state) {
    c.Call();
    benchmark::DoNotOptimize(c.result.val);
  }
}
BENCHMARK(BM_Floor_Table);

void BM_Floor_Plain(benchmark::State& state) {
  double x = 2.75;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    double r = std::floor(x);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_Floor_Plain);

void BM_PointDirection_Table(benchmark::State& state) {
  std::vector<RValue> args{Real(1), Real(2), Real(30), Real(-40)};
  Caller c("point_direction", args);
  for (auto _ : state) {
    c.Call();
    benchmark::DoNotOptimize(c.result.val);
  }
}
BENCHMARK(BM_PointDirection_Table);

void BM_PointDirection_Plain(benchmark::State& state) {
  float x1 = 1, y1 = 2, x2 = 30, y2 = -40;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x1);
    benchmark::DoNotOptimize(y2);
    float a = std::atan2(y2 - y1, x2 - x1) * 180.0f / 3.1415927f;
    double r = a <= 0 ? -a : 360.0f - a;
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_PointDirection_Plain);

void BM_RandomRange_Table(benchmark::State& state) {
  std::vector<RValue> args{Real(-5), Real(5)};
  Caller c("random_range", args);
  for (auto _ : state) {
    c.Call();
    benchmark::DoNotOptimize(c.result.val);
  }
}
BENCHMARK(BM_RandomRange_Table);

void BM_RandomRange_Plain(benchmark::State& state) {
  double a = -5, b = 5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(a);
    double r = a + Random_Next32() * (1.0 / 4294967296.0) * (b - a);
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RandomRange_Plain);

void BM_StringLength_Table(benchmark::State& state) {
  std::vector<RValue> args{Text(kText)};
  Caller c("string_length", args);
  for (auto _ : state) {
    c.Call();
    benchmark::DoNotOptimize(c.result.val);
  }
  RValue_Free(&args[0]);
}
BENCHMARK(BM_StringLength_Table);

void BM_StringLength_Plain(benchmark::State& state) {
  std::string s = kText;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    size_t n = std::strlen(s.c_str());
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_StringLength_Plain);

void BM_StringCopy10_Table(benchmark::State& state) {
  std::vector<RValue> args{Text(kText), Real(5), Real(10)};
  Caller c("string_copy", args);
  for (auto _ : state) {
    c.Call();
    benchmark::DoNotOptimize(c.result.pRefString);
  }
  RValue_Free(&args[0]);
}
BENCHMARK(BM_StringCopy10_Table);

void BM_StringCopy10_Plain(benchmark::State& state) {
  std::string s = kText;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    std::string part = s.substr(4, 10);
    benchmark::DoNotOptimize(part);
  }
}
BENCHMARK(BM_StringCopy10_Plain);

void BM_StringPos_Table(benchmark::State& state) {
  std::vector<RValue> args{Text("lazy"), Text(kText)};
  Caller c("string_pos", args);
  for (auto _ : state) {
    c.Call();
    benchmark::DoNotOptimize(c.result.val);
  }
  RValue_Free(&args[0]);
  RValue_Free(&args[1]);
}
BENCHMARK(BM_StringPos_Table);

void BM_StringPos_Plain(benchmark::State& state) {
  std::string s = kText;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s);
    size_t at = s.find("lazy");
    benchmark::DoNotOptimize(at);
  }
}
BENCHMARK(BM_StringPos_Plain);

void BM_ArrayPush_Table(benchmark::State& state) {
  RValue array;
  RValue_InitUndefined(&array);
  RefArray_ElementForWrite(&array, 0);
  std::vector<RValue> args{array, Real(1)};
  Caller c("array_push", args);
  int n = 0;
  for (auto _ : state) {
    c.Call();
    if (++n == 1024) {
      n = 0;
      RefArray_SetLength(array.pArray, 0);
    }
  }
  RValue_Free(&array);
}
BENCHMARK(BM_ArrayPush_Table);

void BM_ArrayPush_Plain(benchmark::State& state) {
  std::vector<double> v;
  int n = 0;
  for (auto _ : state) {
    v.push_back(1);
    benchmark::DoNotOptimize(v.data());
    if (++n == 1024) {
      n = 0;
      // Released like the array's storage, so that both grow from empty again.
      std::vector<double>().swap(v);
    }
  }
}
BENCHMARK(BM_ArrayPush_Plain);
}  // namespace
