// Drawing one particle system of 10,000 built-in-shape particles a frame on a device that
// rasterises nothing: the per-particle type lookup, wiggles, colour, the quad written
// into the batch, and the blend switches between additive and normal types. Two cases:
// one normal type of one shape (no flush but those of the batch's own growth cap), and
// additive and normal types alternating in runs of 100 (a flush at each switch). The
// counters give the time a particle and the device draws a frame.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Particle/Particle.h"
#include "NullGpu.h"

namespace {
constexpr int kParticles = 10000;

struct World {
  World() {
    Graphics_ResetAll();
    Gpu_SetDevice(&nullgpu::kNull);
    GR_DisplayM_Init(640, 480, 0);
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Particle_CreateShapeTextures();
    normal = ParticleType_Create();
    ParticleType_SetShape(normal, 1);
    ParticleType_SetColour2(normal, 0x0000FF, 0x00FF00);
    ParticleType_SetOrientation(normal, 0, 360, 0, 4, false);
    ParticleType_SetSize(normal, 0.2f, 0.5f, 0, 0.05f);
    ParticleType_SetLife(normal, 1000000, 1000000);
    additive = ParticleType_Create();
    ParticleType_SetShape(additive, 8);
    ParticleType_SetBlend(additive, true);
    ParticleType_SetLife(additive, 1000000, 1000000);
    plain = ParticleSystem_Alloc(-1, true, nullptr);
    mixed = ParticleSystem_Alloc(-1, true, nullptr);
    for (int i = 0; i < kParticles; ++i) {
      const float x = float(i % 640), y = float((i * 7) % 480);
      ParticleSystem_CreateParticles(plain, x, y, normal, 1);
      ParticleSystem_CreateParticles(mixed, x, y, (i / 100) % 2 ? additive : normal, 1);
    }
  }
  int normal = -1, additive = -1, plain = -1, mixed = -1;
};

World& TheWorld() {
  static World w;
  return w;
}

void Run(benchmark::State& state, int system) {
  for (int i = 0; i < 3; ++i) {  // warm-up
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
    GR_Vertex_Flush();
    GR_Vertex_FrameEnd();
  }
  const int64_t draws = nullgpu::s_draws;
  int64_t frames = 0;
  for (auto _ : state) {
    ParticleSystem_Draw(system, 0xFFFFFF, 1);
    GR_Vertex_Flush();
    GR_Vertex_FrameEnd();
    ++frames;
  }
  state.SetItemsProcessed(state.iterations() * kParticles);
  state.counters["ns/particle"] = benchmark::Counter(double(state.iterations()) * kParticles,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["draws/frame"] = double(nullgpu::s_draws - draws) / double(frames ? frames : 1);
}

void BM_DrawShapeParticles(benchmark::State& state) { Run(state, TheWorld().plain); }
void BM_DrawAlternatingBlendParticles(benchmark::State& state) { Run(state, TheWorld().mixed); }
BENCHMARK(BM_DrawShapeParticles)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawAlternatingBlendParticles)->Unit(benchmark::kMicrosecond);
}  // namespace
