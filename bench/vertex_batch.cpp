// The vertex batch on a device that rasterises nothing: 10,000 textured quads a frame
// reserved, written and flushed, from one texture page and alternating between two,
// with the ring of device buffers and the batch's block grown in the warm-up only.
// Goal: one draw for the single page, under 50 ns of CPU a quad, no allocation a quad
// after the warm-up (the counters show the draws, the ring's growth, and the memory
// manager's live blocks and peak bytes, which stay where the warm-up left them).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Graphics_API/DeviceTexture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Platform/MemoryManager.h"

#include "NullGpu.h"

namespace {
using nullgpu::kNull;
using nullgpu::s_draws;

struct World {
  World() {
    Graphics_ResetAll();
    Gpu_SetDevice(&kNull);
    GR_DisplayM_Init(640, 480, 0);
    pages[0] = GR_Texture_CreateDevice(1024, 1024, 0, 0, TEXTURE_FORMAT_RGBA8);
    pages[1] = GR_Texture_CreateDevice(1024, 1024, 0, 0, TEXTURE_FORMAT_RGBA8);
  }
  DeviceTexture* pages[2];
};

World& TheWorld() {
  static World w;
  return w;
}

// One sprite's quad as the page drawer writes it: six vertices of format 24.
inline void Quad(DeviceTexture* page, float x, float y) {
  float* v = static_cast<float*>(GR_Vertex_Reserve(PRIM_TRIANGLELIST, page, VERTEX_FORMAT_TEXTURED, 6));
  const float corners[6][4] = {{x, y, 0, 0},          {x + 16, y, 1, 0},      {x + 16, y + 16, 1, 1},
                               {x + 16, y + 16, 1, 1}, {x, y + 16, 0, 1},      {x, y, 0, 0}};
  const uint32_t white = 0xFFFFFFFFu;
  for (const auto& c : corners) {
    v[0] = c[2];
    v[1] = c[3];
    std::memcpy(&v[2], &white, 4);
    v[3] = c[0];
    v[4] = c[1];
    v[5] = 0;
    v += 6;
  }
}

void Frame(World& w, bool alternate) {
  for (int i = 0; i < 10000; ++i) Quad(w.pages[alternate ? (i & 1) : 0], float(i % 640), float(i % 480));
  GR_Vertex_Flush();
  GR_Vertex_FrameEnd();
}

void RunFrames(benchmark::State& state, bool alternate) {
  World& w = TheWorld();
  for (int i = 0; i < 3; ++i) Frame(w, alternate);  // warm-up: the block and the ring grow here
  const int ring = GR_Vertex_RingBufferCount();
  const int64_t draws = s_draws;
  const int64_t blocks = MemoryManager_HeapStats().liveBlocks + MemoryManager_CountPoolBlocks();
  const int64_t peak = MemoryManager_HeapStats().peakBytes;
  int64_t frames = 0;
  for (auto _ : state) {
    Frame(w, alternate);
    ++frames;
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["ns/quad"] =
      benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["draws/frame"] = double(s_draws - draws) / double(frames ? frames : 1);
  state.counters["ring growth"] = GR_Vertex_RingBufferCount() - ring;
  state.counters["block growth"] =
      double(MemoryManager_HeapStats().liveBlocks + MemoryManager_CountPoolBlocks() - blocks);
  state.counters["peak growth"] = double(MemoryManager_HeapStats().peakBytes - peak);
}

void BM_OnePage(benchmark::State& state) { RunFrames(state, false); }
void BM_TwoPagesAlternating(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_OnePage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TwoPagesAlternating)->Unit(benchmark::kMicrosecond);
}  // namespace

