// Containers against the standard library: ds_map set and find with real and string
// keys (100, 1,000 and 20,000 of them, in a map of 256 buckets), ds_list append and
// index, and ds_grid region sums, each beside its std counterpart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/MemoryManager.h"

namespace {
struct Plain16 {
  double d;
  uint32_t a, b;
};

std::vector<RValue> RealKeys(int n) {
  std::vector<RValue> keys((size_t)n);
  for (int i = 0; i < n; ++i) RValue_InitReal(&keys[(size_t)i], i * 1.25 + 0.5);
  return keys;
}

std::vector<RValue> StringKeys(int n) {
  std::vector<RValue> keys((size_t)n);
  for (int i = 0; i < n; ++i) RValue_InitString(&keys[(size_t)i], ("key_" + std::to_string(i * 7919)).c_str());
  return keys;
}

void Release(std::vector<RValue>& values) {
  for (RValue& v : values) RValue_FreeIfCounted(&v);
}

// The order in which keys are looked up: every key, shuffled.
std::vector<int> Order(int n) {
  std::vector<int> order((size_t)n);
  for (int i = 0; i < n; ++i) order[(size_t)i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(42));
  return order;
}

void MapSet(benchmark::State& state, std::vector<RValue> keys) {
  MemoryManager_Init();
  const int n = (int)keys.size();
  RValue value;
  RValue_InitReal(&value, 1);
  CDS_Map* map = new CDS_Map();
  int i = 0;
  for (auto _ : state) {
    map->Set(&keys[(size_t)i], &value, nullptr);
    if (++i == n) i = 0;
  }
  delete map;
  Release(keys);
  state.SetItemsProcessed(state.iterations());
}

void MapFind(benchmark::State& state, std::vector<RValue> keys) {
  MemoryManager_Init();
  const int n = (int)keys.size();
  RValue value;
  RValue_InitReal(&value, 1);
  CDS_Map* map = new CDS_Map();
  for (const RValue& k : keys) map->Add(&k, &value);
  const std::vector<int> order = Order(n);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map->Find(&keys[(size_t)order[(size_t)i]]));
    if (++i == n) i = 0;
  }
  delete map;
  Release(keys);
  state.SetItemsProcessed(state.iterations());
}

void BM_DsMapSetReal(benchmark::State& state) { MapSet(state, RealKeys((int)state.range(0))); }
void BM_DsMapFindReal(benchmark::State& state) { MapFind(state, RealKeys((int)state.range(0))); }
void BM_DsMapSetString(benchmark::State& state) { MapSet(state, StringKeys((int)state.range(0))); }
void BM_DsMapFindString(benchmark::State& state) { MapFind(state, StringKeys((int)state.range(0))); }
BENCHMARK(BM_DsMapSetReal)->Arg(100)->Arg(1000)->Arg(20000);
BENCHMARK(BM_DsMapFindReal)->Arg(100)->Arg(1000)->Arg(20000);
BENCHMARK(BM_DsMapSetString)->Arg(100)->Arg(1000)->Arg(20000);
BENCHMARK(BM_DsMapFindString)->Arg(100)->Arg(1000)->Arg(20000);

void BM_StdMapFindReal(benchmark::State& state) {
  const int n = (int)state.range(0);
  std::unordered_map<double, double> map;
  std::vector<double> keys((size_t)n);
  for (int i = 0; i < n; ++i) map[keys[(size_t)i] = i * 1.25 + 0.5] = 1;
  const std::vector<int> order = Order(n);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[(size_t)order[(size_t)i]]));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMapFindReal)->Arg(100)->Arg(1000)->Arg(20000);

void BM_StdMapFindString(benchmark::State& state) {
  const int n = (int)state.range(0);
  std::unordered_map<std::string, double> map;
  std::vector<std::string> keys((size_t)n);
  for (int i = 0; i < n; ++i) map[keys[(size_t)i] = "key_" + std::to_string(i * 7919)] = 1;
  const std::vector<int> order = Order(n);
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(map.find(keys[(size_t)order[(size_t)i]]));
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMapFindString)->Arg(100)->Arg(1000)->Arg(20000);

void BM_StdMapSetString(benchmark::State& state) {
  const int n = (int)state.range(0);
  std::unordered_map<std::string, double> map;
  std::vector<std::string> keys((size_t)n);
  for (int i = 0; i < n; ++i) keys[(size_t)i] = "key_" + std::to_string(i * 7919);
  int i = 0;
  for (auto _ : state) {
    map[keys[(size_t)i]] = 1;
    if (++i == n) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StdMapSetString)->Arg(100)->Arg(1000)->Arg(20000);

// Appends in runs of 4096, the list emptied (storage kept) between runs.
void BM_DsListAppend(benchmark::State& state) {
  MemoryManager_Init();
  CDS_List list;
  RValue v;
  RValue_InitReal(&v, 2.5);
  int n = 0;
  for (auto _ : state) {
    list.Add(&v);
    if (++n == 4096) {
      state.PauseTiming();
      list.m_size = 0;
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DsListAppend);

void BM_VectorPushBack(benchmark::State& state) {
  std::vector<Plain16> list;
  Plain16 v{2.5, 0, 0};
  int n = 0;
  for (auto _ : state) {
    list.push_back(v);
    benchmark::DoNotOptimize(list.data());
    if (++n == 4096) {
      state.PauseTiming();
      list.clear();
      n = 0;
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorPushBack);

void BM_DsListIndex(benchmark::State& state) {
  MemoryManager_Init();
  CDS_List list;
  for (int i = 0; i < 4096; ++i) {
    RValue v;
    RValue_InitReal(&v, i);
    list.Add(&v);
  }
  int i = 0;
  double sum = 0;
  for (auto _ : state) {
    sum += list.GetItem(i)->val;
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DsListIndex);

void BM_VectorIndex(benchmark::State& state) {
  std::vector<Plain16> list(4096);
  for (int i = 0; i < 4096; ++i) list[(size_t)i].d = i;
  int i = 0;
  double sum = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(list.data());
    sum += list[(size_t)i].d;
    i = (i + 1) & 4095;
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorIndex);

// ds_grid_get_sum over a 100 x 100 region, called as compiled code calls built-ins.
void BM_DsGridRegionSum(benchmark::State& state) {
  MemoryManager_Init();
  Function_FreeTable();
  InitDataStructureFunctions();
  const int grid = DsGrid_Create(100, 100);
  for (int x = 0; x < 100; ++x) {
    for (int y = 0; y < 100; ++y) DsGrid_SetReal(grid, x, y, x + y);
  }
  int index = -1;
  Function_ResolveName("ds_grid_get_sum", &index);
  RValue args[5];
  RValue_InitReal(&args[0], grid);
  RValue_InitReal(&args[1], 0);
  RValue_InitReal(&args[2], 0);
  RValue_InitReal(&args[3], 99);
  RValue_InitReal(&args[4], 99);
  RValue* pointers[5] = {&args[0], &args[1], &args[2], &args[3], &args[4]};
  RValue result;
  RValue_InitUndefined(&result);
  for (auto _ : state) {
    Builtin_CallByIndex(nullptr, nullptr, &result, 5, index, pointers);
    benchmark::DoNotOptimize(result.val);
  }
  DS_FreeAll();
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_DsGridRegionSum);

void BM_VectorRegionSum(benchmark::State& state) {
  std::vector<Plain16> cells(10000);
  for (int x = 0; x < 100; ++x) {
    for (int y = 0; y < 100; ++y) cells[(size_t)(x + y * 100)].d = x + y;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(cells.data());
    double sum = 0;
    for (int x = 0; x < 100; ++x) {
      for (int y = 0; y < 100; ++y) sum += cells[(size_t)(x + y * 100)].d;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_VectorRegionSum);
}  // namespace
