#include "Files/IO/EmbeddedImages.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Files/Graphics/Texture.h"

namespace {
constexpr int S = kEmbeddedShapeSize;
constexpr float kPi = 3.14159265f;

// Coverage of a shape at a point of the square [-1, 1] x [-1, 1] (y down), 0 to 1.
using ShapeFn = float (*)(float x, float y);

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Len(float x, float y) { return std::sqrt(x * x + y * y); }

// Smooth value noise of a few octaves, the same on every run: the cloudy shapes take
// their texture from it.
float Lattice(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 0x8DA6B343u ^ uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return float(h & 0xFFFF) / 65535.0f;
}
float Smooth(float t) { return t * t * (3 - 2 * t); }
float ValueNoise(float x, float y, uint32_t seed) {
  const int ix = int(std::floor(x)), iy = int(std::floor(y));
  const float fx = Smooth(x - float(ix)), fy = Smooth(y - float(iy));
  const float a = Lattice(ix, iy, seed), b = Lattice(ix + 1, iy, seed);
  const float c = Lattice(ix, iy + 1, seed), d = Lattice(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
float Fbm(float x, float y, uint32_t seed) {
  float sum = 0, amp = 0.5f, freq = 3.0f;
  for (int o = 0; o < 4; ++o) {
    sum += amp * ValueNoise(x * freq + 10, y * freq + 10, seed + uint32_t(o));
    amp *= 0.5f;
    freq *= 2.0f;
  }
  return sum / 0.9375f;
}

float Pixel(float x, float y) { return std::fabs(x) < 2.0f / S && std::fabs(y) < 2.0f / S ? 1.0f : 0.0f; }
float Disk(float x, float y) { return Len(x, y) < 0.9f ? 1.0f : 0.0f; }
float Square(float, float) { return 1.0f; }
float Line(float x, float y) { return std::fabs(y) < 0.08f ? Clamp01((1.0f - std::fabs(x)) * 8.0f) : 0.0f; }
float Star(float x, float y) {
  // A five-pointed star, one point up: points at radius 0.95, inner corners at 0.38.
  float vx[10], vy[10];
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 ? 0.38f : 0.95f, a = float(i) * kPi / 5;
    vx[i] = r * std::sin(a);
    vy[i] = -r * std::cos(a);
  }
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    if ((vy[i] > y) != (vy[j] > y) && x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i]) inside = !inside;
  }
  return inside ? 1.0f : 0.0f;
}
float CircleOutline(float x, float y) {
  const float r = Len(x, y);
  return r > 0.8f && r < 0.92f ? 1.0f : 0.0f;
}
float Ring(float x, float y) {
  const float d = (Len(x, y) - 0.7f) / 0.12f;
  return std::exp(-d * d);
}
float Sphere(float x, float y) { return Clamp01(1.0f - Len(x, y)); }
float Flare(float x, float y) {
  const float r = Len(x, y);
  const float glow = std::exp(-r * r * 10.0f);
  const float rays = std::max(std::exp(-std::fabs(y) * 40.0f) * (1 - std::fabs(x)),
                              std::exp(-std::fabs(x) * 40.0f) * (1 - std::fabs(y)));
  return Clamp01(glow + rays);
}
float Spark(float x, float y) {
  const float body = Clamp01(1.0f - Len(x, y));
  return Clamp01(body * (std::exp(-std::fabs(x) * 14.0f) + std::exp(-std::fabs(y) * 14.0f)) * 1.5f);
}
float Explosion(float x, float y) {
  const float n = Fbm(x, y, 11);
  return Clamp01((1.0f - Len(x, y) * 1.1f) * (0.5f + n) * 1.6f);
}
float Cloud(float x, float y) {
  const float r = Len(x, y);
  return Clamp01((1.0f - r * r) * (0.25f + 0.75f * Fbm(x, y, 23))) * 0.85f;
}
float Smoke(float x, float y) {
  const float n = Fbm(x * 1.3f, y * 1.3f, 37);
  return Clamp01((1.0f - Len(x, y)) * n * n * 2.5f);
}
float Snow(float x, float y) {
  // Six arms with a pair of side branches each, and a small centre.
  const float r = Len(x, y);
  if (r > 0.9f) return 0.0f;
  if (r < 0.12f) return 1.0f;
  float a = std::atan2(y, x);
  const float sector = kPi / 3;
  a = std::fmod(a + 6 * kPi + sector / 2, sector) - sector / 2;  // about the nearest arm
  const float along = r * std::cos(a), across = std::fabs(r * std::sin(a));
  if (across < 0.06f) return 1.0f;
  // Branches leave the arm at 0.5 of its length, 60 degrees out.
  const float bx = along - 0.5f, by = across;
  if (bx > 0 && bx < 0.25f && std::fabs(by - bx * 1.732f) < 0.06f) return 1.0f;
  return 0.0f;
}

const ShapeFn kShapes[14] = {Pixel, Disk,  Square, Line,      Star,  CircleOutline, Ring,
                             Sphere, Flare, Spark, Explosion, Cloud, Smoke,         Snow};

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }

// A "RAW " image: the kind, width, height, a zero format word, then the texels.
std::vector<uint8_t> RawImage(int w, int h, const std::vector<uint32_t>& texels) {
  std::vector<uint8_t> b(16 + texels.size() * 4);
  std::memcpy(b.data(), "RAW ", 4);
  PutU32(b, 4, uint32_t(w));
  PutU32(b, 8, uint32_t(h));
  PutU32(b, 12, 0);
  std::memcpy(b.data() + 16, texels.data(), texels.size() * 4);
  return b;
}

// A shape drawn with 4 x 4 samples a texel, white with the coverage in the alpha.
std::vector<uint8_t> ShapeImage(ShapeFn f) {
  std::vector<uint32_t> texels(size_t(S) * S);
  for (int ty = 0; ty < S; ++ty)
    for (int tx = 0; tx < S; ++tx) {
      float sum = 0;
      for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx) {
          const float x = (float(tx) + (float(sx) + 0.5f) / 4) / (S / 2) - 1;
          const float y = (float(ty) + (float(sy) + 0.5f) / 4) / (S / 2) - 1;
          sum += Clamp01(f(x, y));
        }
      const uint32_t a = uint32_t(std::lround(sum / 16 * 255));
      texels[size_t(ty) * S + tx] = a << 24 | 0xFFFFFFu;
    }
  return RawImage(S, S, texels);
}

struct Table {
  std::vector<uint8_t> block;
};

const Table& TheTable() {
  static const Table table = [] {
    std::vector<std::vector<uint8_t>> images(kEmbeddedImageCount);
    const std::vector<uint32_t> white(1, 0xFFFFFFFFu);
    for (int n = 0; n < kEmbeddedImageCount; ++n) {
      if (n >= 1 && n <= 14) {
        images[n] = ShapeImage(kShapes[n - 1]);
      } else if (n == 16) {
        // A soft round glow the particle module keeps beside its shapes.
        images[n] = ShapeImage(Sphere);
      } else {
        images[n] = RawImage(1, 1, white);
      }
    }
    Table t;
    const size_t head = 4 + 8 * size_t(kEmbeddedImageCount);
    size_t total = head;
    for (const auto& i : images) total += i.size();
    t.block.assign(total, 0);
    PutU32(t.block, 0, uint32_t(kEmbeddedImageCount));
    size_t at = head;
    for (int n = 0; n < kEmbeddedImageCount; ++n) {
      PutU32(t.block, 4 + 8 * size_t(n), uint32_t(images[n].size()));
      PutU32(t.block, 8 + 8 * size_t(n), uint32_t(at));
      std::memcpy(t.block.data() + at, images[n].data(), images[n].size());
      at += images[n].size();
    }
    return t;
  }();
  return table;
}
}  // namespace

const uint8_t* EmbeddedImage_Data(int n, int* size) {
  *size = 0;
  const std::vector<uint8_t>& b = TheTable().block;
  uint32_t count = 0;
  std::memcpy(&count, b.data(), 4);
  if (n < 0 || uint32_t(n) >= count) return nullptr;
  uint32_t length = 0, offset = 0;
  std::memcpy(&length, b.data() + 4 + 8 * size_t(n), 4);
  std::memcpy(&offset, b.data() + 8 + 8 * size_t(n), 4);
  *size = int(length);
  return b.data() + offset;
}

DeviceTexture* GetEmbeddedImage(int n) {
  int size = 0;
  const uint8_t* image = EmbeddedImage_Data(n, &size);
  if (!image) return nullptr;
  int w = 0, h = 0, bits = 0, format = 0;
  return TextureImage::Decode(image, size, false, &w, &h, &bits, &format);
}

bool IsInEmbeddedImageTable(const void* p) {
  const std::vector<uint8_t>& b = TheTable().block;
  const uint8_t* q = static_cast<const uint8_t*>(p);
  return q >= b.data() && q < b.data() + b.size();
}
