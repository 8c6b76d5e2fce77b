#include "Files/Platform/TBitmap.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {
void PutU32(uint8_t* b, int at, uint32_t v) { std::memcpy(b + at, &v, 4); }
void PutU16(uint8_t* b, int at, uint16_t v) { std::memcpy(b + at, &v, 2); }
uint32_t GetU32(const uint8_t* b, int at) {
  uint32_t v;
  std::memcpy(&v, b + at, 4);
  return v;
}

void WriteHeader(uint8_t* b, int width, int height) {
  PutU32(b, 8, BITMAP_HEADER_BYTES);
  PutU32(b, 12, 40);
  PutU32(b, 16, uint32_t(width));
  PutU32(b, 20, uint32_t(height));
  PutU16(b, 24, 1);
  PutU16(b, 26, 32);
  PutU32(b, 28, 0);
}
}  // namespace

int TBitmap_Pitch(int format, int width) {
  switch (format) {
    case 1:
      return width / 8;
    case 2:
      return width / 2;
    case 3:
      return width;
    case 4:
    case 5:
      return 2 * width;
    case 6:
      return 3 * width;
    default:
      return 4 * width;
  }
}

TBitmap* TBitmap_New() { return new TBitmap; }

TBitmap::~TBitmap() {
  MemFree(m_block);
  m_block = nullptr;
  ++m_changes;
}

void TBitmap::Recompute() { m_pitch = TBitmap_Pitch(m_format, m_width); }

void TBitmap::SetWidth(int width) {
  ++m_changes;
  m_width = width;
  Recompute();
}

void TBitmap::SetHeight(int height) {
  ++m_changes;
  m_height = height;
  Recompute();
}

void TBitmap::SetFormat(int format) {
  ++m_changes;
  m_format = format;
  Recompute();
}

uint8_t* TBitmap::Lock(int row, uint8_t** rowAddress, int* pitch) {
  if (!m_block) {
    const int64_t bytes = int64_t(m_pitch > 0 ? m_pitch : 0) * (m_height > 0 ? m_height : 0) + BITMAP_HEADER_BYTES;
    if (bytes > int64_t(0x7FFFFFFF)) return nullptr;
    m_block = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(bytes)));
    m_blockSize = int(bytes);
    PutU32(m_block, 8, BITMAP_HEADER_BYTES);
    m_pixels = m_block + BITMAP_HEADER_BYTES;
  }
  if (pitch) *pitch = m_pitch;
  if (rowAddress) *rowAddress = m_pixels + int64_t(row) * m_pitch;
  return m_pixels;
}

void TBitmap::CopyFrom(IBitmap* other) {
  MemFree(m_block);
  m_block = nullptr;
  m_pixels = nullptr;
  m_blockSize = 0;
  if (!other) return;
  m_width = other->GetWidth();
  m_height = other->GetHeight();
  TBitmap* o = static_cast<TBitmap*>(other);
  if (!o->m_block || o->m_blockSize < BITMAP_HEADER_BYTES) {
    ++m_changes;
    return;
  }
  m_block = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(o->m_blockSize)));
  std::memcpy(m_block, o->m_block, size_t(o->m_blockSize));
  m_blockSize = o->m_blockSize;
  uint32_t offset = GetU32(m_block, 8);
  if (offset > uint32_t(m_blockSize)) offset = BITMAP_HEADER_BYTES;
  m_pixels = m_block + offset;
  m_width = int(GetU32(m_block, 16));
  m_height = int(GetU32(m_block, 20));
  uint16_t bits;
  std::memcpy(&bits, m_block + 26, 2);
  switch (bits) {
    case 1:
      m_format = 1;
      break;
    case 4:
      m_format = 2;
      break;
    case 8:
      m_format = 3;
      break;
    case 15:
      m_format = 4;
      break;
    case 16:
      m_format = 5;
      break;
    case 24:
      m_format = 6;
      break;
    default:
      m_format = 7;
      break;
  }
  Recompute();
  ++m_changes;
}

void TBitmap::FreePixels() {
  MemFree(m_block);
  m_block = nullptr;
  m_pixels = nullptr;
  m_blockSize = 0;
  ++m_changes;
}

void TBitmap::Attach(uint8_t* block, int blockSize) {
  MemFree(m_block);
  m_block = block;
  m_blockSize = blockSize;
  uint32_t offset = blockSize >= BITMAP_HEADER_BYTES ? GetU32(block, 8) : 0;
  if (offset > uint32_t(blockSize)) offset = uint32_t(blockSize);
  m_pixels = block + offset;
  m_width = blockSize >= BITMAP_HEADER_BYTES ? int(GetU32(block, 16)) : 0;
  m_height = blockSize >= BITMAP_HEADER_BYTES ? int(GetU32(block, 20)) : 0;
  m_format = 7;
  m_pitch = 4 * m_width;
}

BitmapLoader* BitmapLoader_New(const uint32_t* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return nullptr;
  const int64_t bytes = int64_t(width) * height * 4 + BITMAP_HEADER_BYTES;
  if (bytes > int64_t(0x7FFFFFFF)) return nullptr;
  BitmapLoader* l = new BitmapLoader;
  l->m_block = static_cast<uint8_t*>(MemAllocZero_CodeMain(size_t(bytes)));
  l->m_blockSize = int(bytes);
  WriteHeader(l->m_block, width, height);
  std::memcpy(l->m_block + BITMAP_HEADER_BYTES, pixels, size_t(bytes - BITMAP_HEADER_BYTES));
  l->m_frames = 1;
  return l;
}

BitmapLoader::~BitmapLoader() { MemFree(m_block); }

IBitmap* BitmapLoader::GetFrame(int index) {
  if (index < 0 || index >= m_frames) return nullptr;
  uint8_t* copy = static_cast<uint8_t*>(MemAlloc_CodeMain(size_t(m_blockSize)));
  std::memcpy(copy, m_block, size_t(m_blockSize));
  TBitmap* b = TBitmap_New();
  b->Attach(copy, m_blockSize);
  return b;
}
