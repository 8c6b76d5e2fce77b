#include "Files/Graphics/Graphics_Bitmap32.h"

#include <cstring>

#include "Files/Platform/TBitmap.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr uint32_t kAlpha = 0xFF000000u;

uint32_t* NewPixels(int width, int height) {
  return static_cast<uint32_t*>(MemAllocZero_CodeMain(size_t(width) * size_t(height) * 4));
}

// The locked rows of a platform bitmap when its block holds all of them.
const uint8_t* Rows(TBitmap* b, int* pitch) {
  uint8_t* pixels = b->Lock(0, nullptr, pitch);
  if (!pixels || b->GetWidth() <= 0 || b->GetHeight() <= 0) return nullptr;
  const int64_t used = (pixels - b->GetBlock()) + int64_t(*pitch) * b->GetHeight();
  return used <= b->GetBlockSize() ? pixels : nullptr;
}
}  // namespace

CBitmap32::CBitmap32() = default;

CBitmap32::CBitmap32(int width, int height, uint32_t fill) {
  m_width = width < 1 ? 1 : width;
  m_height = height < 1 ? 1 : height;
  m_size = m_width * m_height * 4;
  m_pixels = NewPixels(m_width, m_height);
  m_valid = true;
  const uint32_t p = kAlpha | ((fill >> 16) & 0xFF) | (fill & 0xFF00) | ((fill & 0xFF) << 16);
  for (int i = 0; i < m_width * m_height; ++i) m_pixels[i] = p;
}

CBitmap32::~CBitmap32() { Reset(); }

void CBitmap32::Reset() {
  MemFree(m_pixels);
  m_pixels = nullptr;
  m_size = 0;
  m_valid = false;
}

CBitmap32* CBitmap32::CBitmap32_FromTBitmap(TBitmap* source, bool removeBackground, bool smooth) {
  CBitmap32* b = new CBitmap32;
  if (!source) return b;
  const int format = source->GetFormat();
  if (format != 6 && format != 7) return b;  // a copy would keep the same format: nothing to convert
  int pitch = 0;
  const uint8_t* rows = Rows(source, &pitch);
  if (!rows) return b;
  const int w = source->GetWidth(), h = source->GetHeight(), step = format == 7 ? 4 : 3;
  b->m_width = w;
  b->m_height = h;
  b->m_size = w * h * 4;
  b->m_pixels = NewPixels(w, h);
  b->m_valid = true;
  for (int y = 0; y < h; ++y) {
    const uint8_t* s = rows + int64_t(y) * pitch;
    for (int x = 0; x < w; ++x, s += step)
      b->m_pixels[y * w + x] = kAlpha | s[0] | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16);
  }
  if (removeBackground) {
    b->RemoveBackground();
    if (smooth) b->Smooth();
  }
  return b;
}

CBitmap32* CBitmap32::CBitmap32_CopyTBitmap(TBitmap* source, bool removeBackground, bool smooth) {
  CBitmap32* b = new CBitmap32;
  if (!source || source->GetFormat() != 7) return b;
  int pitch = 0;
  const uint8_t* rows = Rows(source, &pitch);
  if (!rows) return b;
  const int w = source->GetWidth(), h = source->GetHeight();
  b->m_width = w;
  b->m_height = h;
  b->m_size = w * h * 4;
  b->m_pixels = NewPixels(w, h);
  b->m_valid = true;
  for (int y = 0; y < h; ++y) std::memcpy(b->m_pixels + int64_t(y) * w, rows + int64_t(y) * pitch, size_t(w) * 4);
  if (removeBackground) {
    b->RemoveBackground();
    if (smooth) b->Smooth();
  }
  return b;
}

void CBitmap32::CBitmap32_FromTBitmapOpts(TBitmap* source, bool removeBackground, bool smooth, bool keepAlpha) {
  CBitmap32* made = keepAlpha ? CBitmap32_CopyTBitmap(source, removeBackground, smooth)
                              : CBitmap32_FromTBitmap(source, removeBackground, smooth);
  Assign(made);
  delete made;
}

CBitmap32* CBitmap32::CBitmap32_Copy(const CBitmap32* other) {
  CBitmap32* b = new CBitmap32;
  if (other) b->Assign(other);
  return b;
}

CBitmap32* CBitmap32::CBitmap32_Region(const CBitmap32* s, int x, int y, int width, int height) {
  CBitmap32* b = new CBitmap32;
  if (!s || !s->m_valid || x < 0 || y < 0 || width < 1 || height < 1 || int64_t(x) + width > s->m_width ||
      int64_t(y) + height > s->m_height)
    return b;
  b->m_width = width;
  b->m_height = height;
  b->m_size = width * height * 4;
  b->m_pixels = NewPixels(width, height);
  b->m_valid = true;
  for (int r = 0; r < height; ++r)
    std::memcpy(b->m_pixels + int64_t(r) * width, s->m_pixels + int64_t(y + r) * s->m_width + x, size_t(width) * 4);
  return b;
}

void CBitmap32::Assign(const CBitmap32* other) {
  if (!other || other == this) return;
  Reset();
  m_valid = other->m_valid;
  m_width = other->m_width;
  m_height = other->m_height;
  m_size = other->m_size;
  if (other->m_pixels) {
    m_pixels = NewPixels(m_width, m_height);
    std::memcpy(m_pixels, other->m_pixels, size_t(m_width) * size_t(m_height) * 4);
  }
}

void CBitmap32::RemoveBackground() {
  if (!m_valid || m_width == 0 || m_height == 0) return;
  const int w = m_width, h = m_height;
  uint32_t* p = m_pixels;
  const uint32_t key = p[(h - 1) * w] & 0xFFFFFF;
  for (int i = 0; i < w * h; ++i)
    if ((p[i] & 0xFFFFFF) == key) p[i] &= 0xFFFFFF;
  auto opaque = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && (p[y * w + x] >> 24) != 0; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t& q = p[y * w + x];
      if (q >> 24) continue;
      const int n[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& c : n)
        if (opaque(c[0], c[1])) {
          q = p[c[1] * w + c[0]] & 0xFFFFFF;
          break;
        }
    }
}

void CBitmap32::Smooth() {
  const int w = m_width, h = m_height;
  uint32_t* p = m_pixels;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (p[y * w + x] >> 24) continue;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
          uint32_t& q = p[ny * w + nx];
          if (q > 0x1FFFFFFFu) q -= 0x20000000u;
        }
    }
}

float* CBitmap32::GetOpaqueBBox() const {
  float* box = static_cast<float*>(MemAllocZero_CodeMain(4 * sizeof(float)));
  if (!m_valid || m_width == 0 || m_height == 0) return box;
  int left = m_width - 1, top = m_height - 1, right = 0, bottom = 0;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x)
      if (m_pixels[y * m_width + x] > 0xFFFFFFu) {
        if (x < left) left = x;
        if (x > right) right = x;
        if (y < top) top = y;
        if (y > bottom) bottom = y;
      }
  box[0] = float(left);
  box[1] = float(top);
  box[2] = float(right);
  box[3] = float(bottom);
  return box;
}

void CBitmap32::CombineAlphaFrom(const CBitmap32* other) {
  if (!m_valid || !other || !other->m_valid) return;
  const int h = m_height < other->m_height ? m_height : other->m_height;
  const int w = m_width < other->m_width ? m_width : other->m_width;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t o = other->m_pixels[y * other->m_width + x];
      const uint32_t g = ((o & 0xFF) + ((o >> 8) & 0xFF) + ((o >> 16) & 0xFF)) / 3;
      uint32_t& q = m_pixels[y * m_width + x];
      const uint32_t a = q >> 24;
      q = (q & 0xFFFFFF) | ((a < g ? a : g) << 24);
    }
}

void CBitmap32::Stretch(int width, int height) {
  if (!m_valid || (width == m_width && height == m_height) || width < 1 || height < 1) return;
  uint32_t* out = NewPixels(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const int64_t sx = int64_t(x) * m_width / width, sy = int64_t(y) * m_height / height;
      if (sx < m_width && sy < m_height) out[y * width + x] = m_pixels[sy * m_width + sx];
    }
  MemFree(m_pixels);
  m_pixels = out;
  m_width = width;
  m_height = height;
  m_size = width * height * 4;
}

TBitmap* CBitmap32::ToTBitmap() const {
  if (!m_valid) return nullptr;
  TBitmap* b = TBitmap_New();
  b->SetFormat(7);
  b->SetWidth(m_width);
  b->SetHeight(m_height);
  for (int y = 0; y < m_height; ++y) {
    uint8_t* row = nullptr;
    int pitch = 0;
    b->Lock(y, &row, &pitch);
    if (row) std::memcpy(row, m_pixels + int64_t(y) * m_width, size_t(m_width) * 4);
  }
  return b;
}
