// Decoding a 2048 x 2048 texture page stored as PNG, qoif and qoz2, beside libpng's own
// simplified decode of the same PNG in the same run. Goal: qoif at least three times
// faster than PNG. The page is gradients with noisy blocks, so neither format sees a
// flat image.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdint>
#include <vector>

#include "Files/Graphics/Texture.h"
#include "Platform/MemoryManager.h"
#include "tools/gamedata/ImageWriter.h"

namespace {
constexpr int kSide = 2048;

const std::vector<uint8_t>& Page() {
  static std::vector<uint8_t> texels = [] {
    std::vector<uint8_t> t(size_t(kSide) * kSide * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        uint8_t* p = &t[(size_t(y) * kSide + x) * 4];
        seed = seed * 1664525u + 1013904223u;
        const bool noisy = ((x >> 6) + (y >> 6)) % 5 == 0;
        p[0] = uint8_t(x >> 3);
        p[1] = uint8_t(y >> 3);
        p[2] = noisy ? uint8_t(seed >> 24) : uint8_t((x + y) >> 4);
        p[3] = ((x >> 7) & 1) ? 255 : uint8_t(128 + (seed >> 28));
      }
    return t;
  }();
  return texels;
}
const std::vector<uint8_t>& Png() {
  static std::vector<uint8_t> b = gamedata::EncodePNG(kSide, kSide, Page());
  return b;
}
const std::vector<uint8_t>& Qoif() {
  static std::vector<uint8_t> b = gamedata::EncodeQOIF(kSide, kSide, Page());
  return b;
}
const std::vector<uint8_t>& Qoz2() {
  static std::vector<uint8_t> b = gamedata::EncodeQOZ2(kSide, kSide, Page());
  return b;
}

void Report(benchmark::State& state, size_t stored) {
  state.counters["stored_bytes"] = double(stored);
  state.SetBytesProcessed(int64_t(state.iterations()) * kSide * kSide * 4);
}

void BM_DecodePNG(benchmark::State& state) {
  const auto& b = Png();
  for (auto _ : state) {
    int w, h;
    uint8_t* t = ReadPNG(b.data(), int(b.size()), &w, &h);
    benchmark::DoNotOptimize(t);
    MemFree(t);
  }
  Report(state, b.size());
}

void BM_DecodeLibpngSimplified(benchmark::State& state) {
  const auto& b = Png();
  std::vector<uint8_t> out(size_t(kSide) * kSide * 4);
  for (auto _ : state) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    png_image_begin_read_from_memory(&image, b.data(), b.size());
    image.format = PNG_FORMAT_RGBA;
    png_image_finish_read(&image, nullptr, out.data(), 0, nullptr);
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, b.size());
}

void BM_DecodeQOIF(benchmark::State& state) {
  const auto& b = Qoif();
  for (auto _ : state) {
    int w, h;
    uint8_t* t = TextureImage::DecodeQOI(b.data(), int(b.size()), &w, &h);
    benchmark::DoNotOptimize(t);
    MemFree(t);
  }
  Report(state, b.size());
}

void BM_DecodeQOZ2(benchmark::State& state) {
  const auto& b = Qoz2();
  for (auto _ : state) {
    int w, h;
    uint8_t* t = TextureImage::DecodeQOI(b.data(), int(b.size()), &w, &h);
    benchmark::DoNotOptimize(t);
    MemFree(t);
  }
  Report(state, b.size());
}
}  // namespace

BENCHMARK(BM_DecodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeLibpngSimplified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeQOIF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeQOZ2)->Unit(benchmark::kMillisecond);
