// Motion-grid route search: corner to corner across square grids with a wall that
// leaves one gap, with and without diagonals. The search labels the grid's own
// cells and reuses one queue, so after the first search nothing is allocated but
// the path's points.
#include <benchmark/benchmark.h>

#include "Files/Motion/MotionPlanning.h"
#include "Files/Path/Path.h"
#include "Platform/MemoryManager.h"

namespace {
void BM_GridPath(benchmark::State& state) {
  MemoryManager_Init();
  const int n = (int)state.range(0);
  const bool diagonal = state.range(1) != 0;
  const int grid = MPGrid_Create(0, 0, n, n, 16, 16);
  // A wall down the middle with a gap at the bottom.
  MPGrid_AddRectangle(grid, (n / 2) * 16, 0, (n / 2) * 16 + 15, (n - 2) * 16);
  const int path = Path_Add();
  const int goal = n * 16 - 8;
  int64_t points = 0;
  for (auto _ : state) {
    const bool found = MPGrid_Path(grid, path, 8, 8, goal, 8, diagonal);
    benchmark::DoNotOptimize(found);
    points += Path_Data(path)->GetNumber();
  }
  state.counters["points"] = benchmark::Counter((double)points / (double)state.iterations());
  state.SetItemsProcessed(state.iterations() * (int64_t)n * n);  // cells of the grid
  Path_FreeAll();
  MPGrid_FreeAll();
}
BENCHMARK(BM_GridPath)
    ->Args({50, 0})
    ->Args({50, 1})
    ->Args({200, 0})
    ->Args({200, 1})
    ->Unit(benchmark::kMicrosecond);
}  // namespace
