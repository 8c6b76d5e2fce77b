// CRC-32 of zero-terminated text. Hash keys of string values are built on it.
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

uint32_t CalcCRC32String(const char* text) {
  uint32_t crc = 0xFFFFFFFFu;
  if (!text) return crc;
  for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
    crc = kTable.entries[(crc ^ *p) & 0xFF] ^ (crc >> 8);
  }
  return crc;
}
