// Text on a device that rasterises nothing: 1,000 lines of 40 characters a frame in a
// font whose glyphs lie on a texture page (as the game data file's fonts do), plainly,
// through the draw_text built-in, in corner colours and scaled; and breaking a text of
// 10,000 characters into wrapped lines.
// Goal: under 60 ns of CPU a glyph once cached (this font has nothing to cache).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Draw.h"
#include "Files/Graphics/GraphicsText.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/Sprite/SpriteClass.h"
#include "NullGpu.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kLines = 1000, kColumns = 40;

struct World {
  World() {
    Graphics_ResetAll();
    Gpu_SetDevice(&nullgpu::kNull);
    GR_DisplayM_Init(640, 480, 0);
    Graphics_SetView2D(0, 0, 640, 480, 0);
    Graphics_RegisterFunctions();
    Function_ResolveName("draw_text", &drawText);
    // A sprite font only to take a slot of the font table; a page font replaces it.
    CSprite* s = new CSprite();
    s->m_numFrames = 1;
    const int slot = Font_AddSpriteExt(Sprite_Add(s, "spr_slot"), "a", false, 0);
    std::vector<uint8_t> texels(256 * 256 * 4, 255);
    const int page = GR_Texture_Create_From_Data(256, 256, texels.data(), int(texels.size()), 6);
    // The printable ASCII characters, 8 x 12 cells on a 256 x 256 page, advancing 7, with
    // a kerning pair on every letter after 'A'.
    CFontKW* f = new CFontKW();
    f->m_pTPE = new TPE{0, 0, 256, 256, 0, 0, 256, 256, 256, 256, int16_t(page)};
    f->m_ownsTPE = true;
    const int n = 95;
    const size_t record = sizeof(FontGlyph) + 4;
    uint8_t* block = new uint8_t[n * record]();
    f->m_ownedGlyphs = reinterpret_cast<FontGlyph*>(block);
    f->m_glyphs = new const FontGlyph*[n];
    for (int i = 0; i < n; ++i) {
      FontGlyph* g = reinterpret_cast<FontGlyph*>(block + i * record);
      *g = FontGlyph{uint16_t(32 + i), int16_t(1 + (i % 28) * 9), int16_t(1 + (i / 28) * 13), 7, 12, 7, 0, 1};
      int16_t* pair = reinterpret_cast<int16_t*>(g + 1);
      pair[0] = 'A';
      pair[1] = -1;
      f->m_glyphs[i] = g;
    }
    f->m_glyphCount = n;
    f->m_lineHeight = 12;
    delete g_Fonts.fonts[slot];
    g_Fonts.fonts[slot] = f;
    Font_SetCurrent(slot);
    for (int l = 0; l < kLines; ++l) {
      std::string line;
      for (int c = 0; c < kColumns; ++c) line += char(c % 9 == 8 ? ' ' : 'A' + (l + c) % 58);
      lines.push_back(line);
    }
  }
  int drawText = -1;
  std::vector<std::string> lines;
};

World& TheWorld() {
  static World w;
  return w;
}

void EndFrame(benchmark::State& state) {
  GR_Vertex_Flush();
  GR_Vertex_FrameEnd();
  state.counters["ns_per_glyph"] =
      benchmark::Counter(double(kLines * kColumns), benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_DrawTextLines(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int l = 0; l < kLines; ++l) GR_Draw_Text(10, float(l % 40) * 12, w.lines[size_t(l)].c_str(), -1, -1);
    EndFrame(state);
  }
}
BENCHMARK(BM_DrawTextLines)->Unit(benchmark::kMillisecond);

// As compiled code calls it: the built-in with the text as a string value.
void BM_DrawTextBuiltin(benchmark::State& state) {
  World& w = TheWorld();
  std::vector<RValue> texts(static_cast<size_t>(kLines));
  for (int l = 0; l < kLines; ++l) RValue_InitString(&texts[size_t(l)], w.lines[size_t(l)].c_str());
  RValue args[3];
  RValue_InitReal(&args[0], 10);
  RValue_InitReal(&args[1], 0);
  RValue* pointers[3] = {&args[0], &args[1], &args[2]};
  RValue result;
  RValue_InitUndefined(&result);
  for (auto _ : state) {
    for (int l = 0; l < kLines; ++l) {
      RValue_SetReal(&args[1], double(l % 40) * 12);
      args[2] = texts[size_t(l)];
      Builtin_CallByIndex(nullptr, nullptr, &result, 3, w.drawText, pointers);
    }
    EndFrame(state);
  }
  for (RValue& t : texts) RValue_DestroyNoThrow(&t);
}
BENCHMARK(BM_DrawTextBuiltin)->Unit(benchmark::kMillisecond);

void BM_DrawTextColour(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int l = 0; l < kLines; ++l) {
      GR_Draw_Text_Colour(10, float(l % 40) * 12, w.lines[size_t(l)].c_str(), -1, -1, 0xFF, 0xFF00, 0xFF0000,
                          0xFFFFFF, 1);
    }
    EndFrame(state);
  }
}
BENCHMARK(BM_DrawTextColour)->Unit(benchmark::kMillisecond);

void BM_DrawTextTransformed(benchmark::State& state) {
  World& w = TheWorld();
  for (auto _ : state) {
    for (int l = 0; l < kLines; ++l) {
      GR_Draw_Text_Transformed(10, float(l % 40) * 12, w.lines[size_t(l)].c_str(), -1, -1, 1.5f, 1.5f, 30);
    }
    EndFrame(state);
  }
}
BENCHMARK(BM_DrawTextTransformed)->Unit(benchmark::kMillisecond);

// Breaking 10,000 characters of words into lines 300 pixels wide.
void BM_LineBreaking(benchmark::State& state) {
  World& w = TheWorld();
  std::string text;
  while (text.size() < 10000) text += w.lines[text.size() / kColumns % kLines];
  text.resize(10000);
  CFontKW* font = Font_ResolveCurrent();
  TextLines lines;
  for (auto _ : state) {
    Text_BuildLinesWrapped(font, text.c_str(), 300, &lines);
    benchmark::DoNotOptimize(lines.starts.data());
  }
  state.counters["lines"] = double(lines.Count());
  state.counters["ns_per_char"] =
      benchmark::Counter(10000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineBreaking)->Unit(benchmark::kMicrosecond);
}  // namespace
