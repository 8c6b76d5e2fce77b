// The per-frame input snapshot and the window procedure's key and character
// handlers: a fixed amount of copying per frame, no allocation.
#include <benchmark/benchmark.h>

#include "Files/IO/IO.h"
#include "Window.h"

static void BM_InputFrameIdle(benchmark::State& state) {
  IO_Init();
  for (auto _ : state) {
    IO_Update();
    benchmark::DoNotOptimize(g_IO.current.keyDown[0]);
  }
}
BENCHMARK(BM_InputFrameIdle);

// A busy frame: a few keys, typed characters, a click and a wheel notch.
static void BM_InputFrameBusy(benchmark::State& state) {
  IO_Init();
  for (auto _ : state) {
    Window_OnKeyDown('W', 0, false, false, false);
    Window_OnKeyDown(17, 4, false, true, false);
    for (uint32_t c = 'a'; c < 'a' + 8; ++c) Window_OnChar(c);
    Window_OnMouseMove(100, 200);
    Window_OnMouseDown(1, 100, 200);
    Window_OnMouseWheel(120, 0);
    Window_OnMouseUp(1, 100, 200);
    Window_OnKeyUp(17, 0, true);
    Window_OnKeyUp('W', 0, false);
    for (int i = 0; i < 8; ++i) Window_OnChar(8);
    IO_Update();
    benchmark::DoNotOptimize(g_IO.current.keyPressed['W']);
  }
}
BENCHMARK(BM_InputFrameBusy);
