// Bounds-checked reads over the game data file image.
#include "Files/Run/GameFileReader.h"

#include <cstring>

namespace {
template <typename T>
bool ReadAt(const GameFileReader& f, uint64_t offset, T* out) {
  const uint8_t* p = f.Bytes(offset, sizeof(T));
  if (!p) return false;
  std::memcpy(out, p, sizeof(T));  // the image is little-endian and not aligned
  return true;
}
template <typename T>
bool WriteAt(const GameFileReader& f, uint64_t offset, T value) {
  uint8_t* p = f.Bytes(offset, sizeof(T));
  if (!p) return false;
  std::memcpy(p, &value, sizeof(T));
  return true;
}
}  // namespace

bool GameFileReader::U8(uint64_t offset, uint8_t* out) const { return ReadAt(*this, offset, out); }
bool GameFileReader::U16(uint64_t offset, uint16_t* out) const { return ReadAt(*this, offset, out); }
bool GameFileReader::U32(uint64_t offset, uint32_t* out) const { return ReadAt(*this, offset, out); }
bool GameFileReader::S32(uint64_t offset, int32_t* out) const { return ReadAt(*this, offset, out); }
bool GameFileReader::U64(uint64_t offset, uint64_t* out) const { return ReadAt(*this, offset, out); }
bool GameFileReader::F32(uint64_t offset, float* out) const { return ReadAt(*this, offset, out); }
bool GameFileReader::PutU16(uint64_t offset, uint16_t value) const { return WriteAt(*this, offset, value); }
bool GameFileReader::PutU32(uint64_t offset, uint32_t value) const { return WriteAt(*this, offset, value); }

bool GameFileReader::Text(uint32_t offset, const char** out) const {
  *out = nullptr;
  if (offset == 0) return true;
  if (offset >= m_size) return false;
  const void* nul = std::memchr(m_base + offset, 0, m_size - offset);
  if (!nul) return false;
  *out = (const char*)(m_base + offset);
  return true;
}

GameFileCursor::GameFileCursor(const GameFileReader& file, uint64_t start, uint64_t end) : m_file(file) {
  if (start > end || !file.Contains(start, end - start)) {
    m_ok = false;
    return;
  }
  m_pos = (uint32_t)start;
  m_end = (uint32_t)end;
}

bool GameFileCursor::Take(uint32_t n, uint32_t* at) {
  if (!m_ok || n > m_end - m_pos) {
    m_ok = false;
    return false;
  }
  *at = m_pos;
  m_pos += n;
  return true;
}

template <typename T>
T GameFileCursor::Next() {
  uint32_t at;
  T v = 0;
  if (Take(sizeof(T), &at)) ReadAt(m_file, at, &v);
  return v;
}

uint8_t GameFileCursor::U8() { return Next<uint8_t>(); }
uint16_t GameFileCursor::U16() { return Next<uint16_t>(); }
uint32_t GameFileCursor::U32() { return Next<uint32_t>(); }
uint64_t GameFileCursor::U64() { return Next<uint64_t>(); }
float GameFileCursor::F32() { return Next<float>(); }

const char* GameFileCursor::Text() {
  uint32_t offset = U32();
  if (!m_ok) return nullptr;
  const char* text = nullptr;
  if (!m_file.Text(offset, &text)) m_ok = false;
  return text;
}

void GameFileCursor::Skip(uint64_t n) {
  if (!m_ok || n > (uint64_t)(m_end - m_pos)) {
    m_ok = false;
    return;
  }
  m_pos += (uint32_t)n;
}

void GameFileCursor::Seek(uint64_t pos) {
  if (!m_ok || pos > m_end) {
    m_ok = false;
    return;
  }
  m_pos = (uint32_t)pos;
}

uint32_t GameFileCursor::Count(uint32_t recordSize) {
  uint32_t n = U32();
  if (!m_ok) return 0;
  if (recordSize != 0 && (uint64_t)n * recordSize > (uint64_t)(m_end - m_pos)) {
    m_ok = false;
    return 0;
  }
  return n;
}

uint32_t GameFile_TagFromText(const char* t) {
  return (uint32_t)(uint8_t)t[0] | ((uint32_t)(uint8_t)t[1] << 8) | ((uint32_t)(uint8_t)t[2] << 16) |
         ((uint32_t)(uint8_t)t[3] << 24);
}

void GameFile_TagText(uint32_t tag, char out[5]) {
  for (int i = 0; i < 4; ++i) {
    char c = (char)((tag >> (8 * i)) & 0xFF);
    out[i] = (c >= 0x20 && c < 0x7F) ? c : '?';
  }
  out[4] = 0;
}
