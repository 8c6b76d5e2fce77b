// Text drawing per glyph once the glyphs are cached: 1,000 lines of 40 characters a
// frame in a run-time font (DejaVu Sans through FreeType) and in the built-in font (a
// page-entry font, drawn as data-file fonts are), on a device that rasterises nothing;
// and breaking a 10,000-character text into wrapped lines.
// Goal: under 60 ns of CPU a glyph once cached, and no glyph rasterised twice (the
// "moved" counter: glyphs whose cache cell changed during the timed frames).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Run/FrameBody.h"
#include "NullGpu.h"

namespace {
constexpr int kLines = 1000;
const char* const kLine = "The quick brown fox jumps over the lazy ";  // 40 characters

struct World {
  World() {
    Graphics_ResetAll();
    Gpu_SetDevice(&nullgpu::kNull);
    GR_DisplayM_Init(640, 480, 0);
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Font_InitFreeType();
    runTime = Font_Add("DejaVuSans", 12, false, false, 32, 127);
    if (runTime < 0) std::fprintf(stderr, "fonts: DejaVuSans.ttf not found (fonts-dejavu-core)\n");
  }
  int runTime = -1;
};

World& TheWorld() {
  static World w;
  return w;
}

void Frame() {
  for (int i = 0; i < kLines; ++i) GR_Draw_Text(float(i % 200), float((i * 13) % 460), kLine, -1, -1);
  GR_Vertex_Flush();
  GR_Vertex_FrameEnd();
  ++g_FrameBody.frameNumber;
}

// The cache places of the line's glyphs.
std::vector<int> Places(CFontKW* f) {
  std::vector<int> places;
  for (const char* p = kLine; *p; ++p) {
    const FontGlyph* g = f->FindGlyph(uint8_t(*p));
    places.push_back(g ? (g->x << 16) | (g->y & 0xFFFF) : -1);
  }
  return places;
}

void DrawLines(benchmark::State& state, int font) {
  Font_SetCurrent(font);
  CFontKW* f = Font_ResolveCurrent();
  Frame();  // warm-up: every glyph cached
  const std::vector<int> before = Places(f);
  for (auto _ : state) Frame();
  const std::vector<int> after = Places(f);
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) moved += before[i] != after[i];
  state.SetItemsProcessed(state.iterations() * kLines * 40);
  state.counters["ns_per_glyph"] = benchmark::Counter(double(state.iterations()) * kLines * 40,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["moved"] = moved;
}

void BM_DrawTextRunTimeFont(benchmark::State& state) {
  if (TheWorld().runTime < 0) {
    state.SkipWithError("no DejaVu Sans");
    return;
  }
  DrawLines(state, TheWorld().runTime);
}
BENCHMARK(BM_DrawTextRunTimeFont)->Unit(benchmark::kMillisecond);

void BM_DrawTextPageFont(benchmark::State& state) {
  TheWorld();
  DrawLines(state, -1);  // the built-in font
}
BENCHMARK(BM_DrawTextPageFont)->Unit(benchmark::kMillisecond);

void BM_BreakLines10000(benchmark::State& state) {
  World& w = TheWorld();
  Font_SetCurrent(w.runTime);
  CFontKW* f = Font_ResolveCurrent();
  std::string text;
  while (text.size() < 10000) text += kLine;
  text.resize(10000);
  TextLines lines;
  for (auto _ : state) {
    Text_BuildLinesWrapped(f, text.c_str(), 300, &lines);
    benchmark::DoNotOptimize(lines.Count());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
  state.counters["lines"] = double(lines.Count());
}
BENCHMARK(BM_BreakLines10000)->Unit(benchmark::kMicrosecond);

}  // namespace
