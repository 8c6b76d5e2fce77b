// The render-state path of every batch flush: the render-state manager sending what
// changed to the device layer's state block, and the state manager turning dirty groups
// into device calls, on a device that only counts its calls; and a push and pop of the
// state stack. Goal: a flush with nothing dirty costs under 20 ns and makes no device
// (GL) call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Files/Graphics_API/GpuDevice.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/StateManagerM.h"

namespace {
int64_t s_calls = 0;

int32_t Count() {
  ++s_calls;
  return GPU_OK;
}
int32_t CreateDevice(GpuDeviceInfo*) { return Count(); }
void ReleaseDevice() { Count(); }
int32_t RemovedReason() { return Count(); }
int32_t Levels(int, int, uint32_t* levels) {
  *levels = 1;
  return Count();
}
int32_t SwapChain(int, int) { return Count(); }
void Void() { Count(); }
int32_t Present(int) { return Count(); }
bool Wait() { return Count() == GPU_OK; }
void Viewport(float, float, float, float, float, float) { Count(); }
void Scissor(int, int, int, int) { Count(); }
void Clear(uint32_t, const float*, float, uint8_t) { Count(); }
int32_t Blend(const GpuBlendDesc*) { return Count(); }
int32_t DepthStencil(const GpuDepthStencilDesc*, uint32_t) { return Count(); }
int32_t Rasterizer(const GpuRasterizerDesc*) { return Count(); }
int32_t Sampler(int, const GpuSamplerDesc*) { return Count(); }
void Stage(int) { Count(); }
int32_t Buffer(int, const void*, uint32_t) { return Count(); }

constexpr HostGpuDevice kCounting = {
    "counting", CreateDevice, ReleaseDevice, RemovedReason, Levels, SwapChain, Void,  Present, Wait,
    Void,       Void,         Void,          Viewport,      Scissor, Clear,    Blend, DepthStencil,
    Rasterizer, Sampler,      Stage,         Stage,         Buffer, Void,
};

// The flush of a draw with the built-in shaders: the manager's pass, then the state
// manager's.
inline void Flush() {
  g_RenderStateManager.ApplyRenderStates();
  g_StateManagerM.Flush(true);
}

void Settle() {
  Gpu_SetDevice(&kCounting);
  g_RenderStateManager.Reset();
  g_StateManagerM.MarkDirty(0x7FFF);
  Flush();
  s_calls = 0;
}

void BM_FlushWithNothingDirty(benchmark::State& state) {
  Settle();
  for (auto _ : state) {
    Flush();
    benchmark::ClobberMemory();
  }
  state.counters["device_calls_per_flush"] = double(s_calls) / double(state.iterations());
  Gpu_SetDevice(nullptr);
}
BENCHMARK(BM_FlushWithNothingDirty);

void BM_FlushAfterOneChangedState(benchmark::State& state) {
  Settle();
  uint32_t blend = 0;
  for (auto _ : state) {
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, blend);
    blend ^= 1;
    Flush();
  }
  state.counters["device_calls_per_flush"] = double(s_calls) / double(state.iterations());
  Gpu_SetDevice(nullptr);
}
BENCHMARK(BM_FlushAfterOneChangedState);

void BM_StateSetAndSetBack(benchmark::State& state) {
  Settle();
  for (auto _ : state) {
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 0);
    g_RenderStateManager.SetRenderState(RS_BLENDENABLE, 1);
    Flush();
  }
  state.counters["device_calls_per_flush"] = double(s_calls) / double(state.iterations());
  Gpu_SetDevice(nullptr);
}
BENCHMARK(BM_StateSetAndSetBack);

void BM_PushAndPop(benchmark::State& state) {
  Settle();
  for (auto _ : state) {
    g_RenderStateManager.PushStates();
    g_RenderStateManager.SetRenderState(RS_CULLMODE, 2);
    g_RenderStateManager.PopStates(false);
  }
  benchmark::DoNotOptimize(g_RenderStateManager.Depth());
  Gpu_SetDevice(nullptr);
}
BENCHMARK(BM_PushAndPop);
}  // namespace
