// Script vertex buffers on a device that rasterises nothing: vertex_submit of a
// 100,000-vertex triangle list, frozen (drawn from its device copy) and unfrozen (copied
// into the batch in whole-primitive pieces each time).
// Goal: a frozen buffer submits without copying its vertices, so its time does not grow
// with the vertex count (the counters show the draws per submit).
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Files/Code/Function.h"
#include "Files/Code/RValue.h"
#include "Files/Graphics/VertexBuffer.h"
#include "Files/Graphics/VertexFormat.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"

#include "NullGpu.h"

namespace {
using nullgpu::kNull;
using nullgpu::s_draws;

constexpr int kVertices = 99999;  // whole triangles

RValue Call(const char* name, std::initializer_list<double> values) {
  RValue args[4];
  int n = 0;
  for (double v : values) RValue_InitReal(&args[n++], v);
  RValue result;
  RValue_InitUndefined(&result);
  g_Functions.entries[Function_FindBuiltin(name)].fn(result, nullptr, nullptr, n, args);
  return result;
}

struct World {
  World() {
    Graphics_ResetAll();
    Gpu_SetDevice(&kNull);
    GR_DisplayM_Init(640, 480, 0);
    Vertex_RegisterFunctions();
    VertexFormat_RegisterFunctions();
    Call("vertex_format_begin", {});
    Call("vertex_format_add_position_3d", {});
    Call("vertex_format_add_colour", {});
    Call("vertex_format_add_texcoord", {});
    const int format = int(Call("vertex_format_end", {}).val);
    for (int b = 0; b < 2; ++b) {
      buffers[b] = int(Call("vertex_create_buffer", {}).val);
      VertexBuffer_Begin(buffers[b], format);
      for (int i = 0; i < kVertices; ++i) {
        VertexBuffer_Write_Float3(buffers[b], float(i % 640), float(i % 480), 0);
        VertexBuffer_Write_Colour(buffers[b], 0xFFFFFF, 1);
        VertexBuffer_Write_Float2(buffers[b], 0, 0);
      }
      VertexBuffer_End(buffers[b]);
    }
    Call("vertex_freeze", {double(buffers[1])});
  }
  int buffers[2];
};

World& TheWorld() {
  static World w;
  return w;
}

void Submit(benchmark::State& state, bool frozen) {
  World& w = TheWorld();
  const double buffer = w.buffers[frozen ? 1 : 0];
  const int64_t draws = s_draws;
  for (auto _ : state) {
    Call("vertex_submit", {buffer, PRIM_TRIANGLELIST, -1});
    GR_Vertex_Flush();
    GR_Vertex_FrameEnd();
  }
  state.SetItemsProcessed(state.iterations() * kVertices);
  state.counters["draws/submit"] = double(s_draws - draws) / double(state.iterations() ? state.iterations() : 1);
}

void BM_SubmitUnfrozen(benchmark::State& state) { Submit(state, false); }
void BM_SubmitFrozen(benchmark::State& state) { Submit(state, true); }
BENCHMARK(BM_SubmitUnfrozen)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubmitFrozen)->Unit(benchmark::kMicrosecond);
}  // namespace
