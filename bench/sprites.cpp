// draw_sprite_ext of 10,000 sprites a frame from one texture page, called through the
// built-in table as compiled code calls it, on a device that rasterises nothing: the
// sprite lookup, frame choice, view cull, the page-entry drawer and the batch.
// Goal: under 150 ns of CPU a sprite including the built-in call, one batch of the
// single page (the batch's own growth cap splits it: the counter shows the draws), a
// frame of 10,000 sprites under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/SpriteClass.h"
#include "NullGpu.h"
#include "Platform/MemoryManager.h"

namespace {
struct World {
  World() {
    Graphics_ResetAll();
    Gpu_SetDevice(&nullgpu::kNull);
    GR_DisplayM_Init(640, 480, 0);
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Graphics_RegisterFunctions();
    Function_ResolveName("draw_sprite_ext", &index);
    std::vector<uint8_t> texels(256 * 256 * 4, 255);
    const int page = GR_Texture_Create_From_Data(256, 256, texels.data(), (int)texels.size(), 6);
    // A 16 x 16 sprite of 4 frames on the page, origin in its centre.
    CSprite* s = new CSprite();
    s->m_width = s->m_height = 16;
    s->m_xOrigin = s->m_yOrigin = 8;
    s->m_numFrames = 4;
    s->m_ppTPE = (TPE**)MemAllocZero_CodeMain(sizeof(TPE*) * 4);
    for (int f = 0; f < 4; ++f) {
      TPE* t = (TPE*)MemAllocZero_CodeMain(sizeof(TPE));
      t->x = int16_t(16 * f);
      t->w = t->h = t->cropWidth = t->cropHeight = t->fullWidth = t->fullHeight = 16;
      t->tp = int16_t(page);
      s->m_ppTPE[f] = t;
    }
    s->m_ownsTPE = true;
    s->m_numOwnedTPE = 4;
    s->ComputeCullRadius();
    sprite = Sprite_Add(s, "spr_bullet");
  }
  int index = -1;
  int sprite = -1;
};

World& TheWorld() {
  static World w;
  return w;
}

void Frame(const World& w, RValue* args, RValue** pointers, RValue* result) {
  for (int i = 0; i < 10000; ++i) {
    RValue_SetReal(&args[1], double(i & 3));
    RValue_SetReal(&args[2], double(i % 640));
    RValue_SetReal(&args[3], double((i * 7) % 480));
    RValue_SetReal(&args[6], double(i % 360));
    Builtin_CallByIndex(nullptr, nullptr, result, 9, w.index, pointers);
  }
  GR_Vertex_Flush();
  GR_Vertex_FrameEnd();
}

void BM_DrawSpriteExt(benchmark::State& state) {
  World& w = TheWorld();
  RValue args[9];
  const double values[9] = {double(w.sprite), 0, 0, 0, 1.5, 1.5, 0, 16777215, 0.8};
  for (int i = 0; i < 9; ++i) RValue_InitReal(&args[i], values[i]);
  RValue* pointers[9];
  for (int i = 0; i < 9; ++i) pointers[i] = &args[i];
  RValue result;
  RValue_InitUndefined(&result);
  for (int i = 0; i < 3; ++i) Frame(w, args, pointers, &result);  // warm-up
  const int64_t draws = nullgpu::s_draws;
  int64_t frames = 0;
  for (auto _ : state) {
    Frame(w, args, pointers, &result);
    ++frames;
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["ns/sprite"] =
      benchmark::Counter(double(state.iterations()) * 10000, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["draws/frame"] = double(nullgpu::s_draws - draws) / double(frames ? frames : 1);
}
BENCHMARK(BM_DrawSpriteExt)->Unit(benchmark::kMicrosecond);
}  // namespace
