// CRC-32 over bytes and over zero-terminated text.
#include "Files/Function/CRC32.h"

namespace {
struct CRC32Table {
  uint32_t entries[256];
  constexpr CRC32Table() : entries() {
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
      entries[i] = c;
    }
  }
};
constexpr CRC32Table kTable;
}  // namespace

void InitCRC32Table() {}

uint32_t CalcCRC32(const void* data, int64_t length) {
  uint32_t crc = 0xFFFFFFFFu;
  if (!data) return crc;
  const unsigned char* p = (const unsigned char*)data;
  for (int64_t i = 0; i < length; ++i) crc = kTable.entries[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc;
}

uint32_t CalcCRC32String(const char* text) {
  uint32_t crc = 0xFFFFFFFFu;
  if (!text) return crc;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    crc = kTable.entries[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}
