// The byte-code interpreter on a loop of 10 million iterations of arithmetic and a
// variable write (x = x + i * 2; i = i + 1 over locals), beside the same loop in
// Lua 5.4 (the lua5.4 program, run in the same process's benchmark run). Goal: within
// 2 times Lua 5.4. Counter "lua_s": Lua's own time for its loop.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/RValue.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"

namespace {
constexpr uint32_t kX = 100001, kI = 100002;
constexpr uint32_t Ref(uint32_t id) { return id | (1u << 29) | (1u << 31); }

std::vector<uint32_t> LoopCode(int32_t iterations) {
  std::vector<uint32_t> w;
  auto pushi = [&](int v) { w.push_back(0x840F0000u | ((uint32_t)v & 0xFFFF)); };
  auto toVar = [&] { w.push_back(0x07520000u); };
  auto store = [&](uint32_t id) { w.push_back(0x4555FFF9u); w.push_back(Ref(id)); };
  auto load = [&](uint32_t id) { w.push_back(0xC1050000u); w.push_back(Ref(id)); };
  pushi(0); toVar(); store(kX);
  pushi(0); toVar(); store(kI);
  const size_t loop = w.size();
  load(kI);
  w.push_back(0xC0020000u);
  w.push_back((uint32_t)iterations);
  toVar();
  w.push_back(0x15550100u);  // set.v.v <
  const size_t exitBranch = w.size();
  w.push_back(0xB8000000u);  // bf done (patched)
  load(kX); load(kI); pushi(2); toVar();
  w.push_back(0x08550000u);  // mul.v.v
  w.push_back(0x0C550000u);  // add.v.v
  store(kX);
  load(kI); pushi(1); toVar();
  w.push_back(0x0C550000u);
  store(kI);
  w.push_back(0xB6000000u | ((uint32_t)((int32_t)loop - (int32_t)w.size()) & 0x7FFFFF));
  const size_t done = w.size();
  w[exitBranch] |= (uint32_t)(done - exitBranch) & 0x7FFFFF;
  load(kX);
  w.push_back(0x9C050000u);  // ret.v
  return w;
}

void BM_InterpreterLoop(benchmark::State& state) {
  GC_CreateGlobals();
  Variable_InitNames(0, 16);
  std::vector<uint32_t> words = LoopCode(state.range(0));
  CCode code(-1, 0);
  code.m_pVM = new VMBuffer();
  code.m_pVM->m_pBuffer = reinterpret_cast<uint8_t*>(words.data());
  code.m_pVM->m_size = (int32_t)(words.size() * 4);
  code.m_numLocals = 4;
  code.m_pName = "bench_loop";
  // The check is made on every run inside the loop: DoNotOptimize on a double that is
  // read after the loop ("+m,r" operand) lets GCC drop the store, and the value read
  // afterwards was a stale stack slot.
  const double expected = (double)state.range(0) * (double)(state.range(0) - 1);
  bool right = true;
  for (auto _ : state) {
    RValue result;
    RValue_InitUndefined(&result);
    try {
      VM_ExecCode(&code, nullptr, nullptr, &result, nullptr, 0, nullptr);
    } catch (const QXKTSException& e) {
      state.SkipWithError(e.Message());
      return;
    }
    right = right && RValue_Kind(result) == VALUE_REAL && result.val == expected;
    benchmark::ClobberMemory();
  }
  if (!right) {
    state.SkipWithError("the loop computed the wrong sum");
    return;
  }
  state.counters["iterations"] = 1e7;
}
BENCHMARK(BM_InterpreterLoop)->Arg(1000)->Arg(10000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Lua54Loop(benchmark::State& state) {
  const char* command =
      "lua5.4 -e 'local t = os.clock() local x, i = 0, 0 "
      "while i < 10000000 do x = x + i * 2 i = i + 1 end "
      "io.write(os.clock() - t, \" \", x)' 2>/dev/null";
  double seconds = 0, sum = 0;
  for (auto _ : state) {
    FILE* p = popen(command, "r");
    if (!p || std::fscanf(p, "%lf %lf", &seconds, &sum) != 2) {
      if (p) pclose(p);
      state.SkipWithError("lua5.4 is not installed (scripts/bench installs it)");
      return;
    }
    pclose(p);
    state.SetIterationTime(seconds);
  }
  state.counters["lua_s"] = seconds;
}
BENCHMARK(BM_Lua54Loop)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}  // namespace
