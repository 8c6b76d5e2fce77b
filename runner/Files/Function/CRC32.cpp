// CRC-32 over bytes and over zero-terminated text. Eight tables let the register take
// eight bytes a step (string-keyed map lookups hash every key they are given); the
// result is the one the byte-at-a-time form gives.
#include "Files/Function/CRC32.h"

#include <cstring>

namespace {
struct CRC32Tables {
  uint32_t t[8][256];
  constexpr CRC32Tables() : t() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
      t[0][i] = c;
    }
    for (int k = 1; k < 8; ++k) {
      for (uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    }
  }
};
constexpr CRC32Tables kTables;

inline uint32_t Load32(const unsigned char* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint32_t Update(uint32_t crc, const unsigned char* p, size_t n) {
  const auto& t = kTables.t;
  for (; n >= 8; n -= 8, p += 8) {
    const uint32_t lo = crc ^ Load32(p), hi = Load32(p + 4);
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][hi & 0xFF] ^
          t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
  }
  for (; n > 0; --n, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return crc;
}
}  // namespace

void InitCRC32Table() {}

uint32_t CalcCRC32(const void* data, int64_t length) {
  if (!data || length <= 0) return 0xFFFFFFFFu;
  return Update(0xFFFFFFFFu, (const unsigned char*)data, (size_t)length);
}

uint32_t CalcCRC32String(const char* text) {
  if (!text) return 0xFFFFFFFFu;
  return Update(0xFFFFFFFFu, (const unsigned char*)text, std::strlen(text));
}

uint32_t CalcCRC32Continue(uint32_t crc, const void* data, int64_t length) {
  if (!data || length <= 0) return crc;
  return Update(crc, (const unsigned char*)data, (size_t)length);
}
