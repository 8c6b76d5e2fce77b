// Byte streams and their hexadecimal text form.
#include "Files/Support/Support_Stream.h"

#include <cstring>

#include <zlib.h>

#include "Files/Code/Console.h"

#include "Platform/MemoryManager.h"

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

CStream::CStream(int64_t capacity) {
  if (capacity > 0) {
    m_pMemory = (uint8_t*)MemAllocZero_CodeMain((size_t)capacity);
    m_size = capacity;
  }
}

CStream::~CStream() { Free(); }

void CStream::Free() {
  if (!m_external) MemFree(m_pMemory);
  m_pMemory = nullptr;
  m_size = 0;
}

bool CStream::Reserve(int64_t n) {
  if (m_size - m_position >= n) return true;
  if (m_external) return false;
  int64_t grown = m_size * 2;
  if (grown < m_position + n) grown = m_position + n;
  uint8_t* memory = (uint8_t*)MemRealloc_CodeMain(m_pMemory, (size_t)grown);
  if (!memory) return false;
  std::memset(memory + m_size, 0, (size_t)(grown - m_size));
  m_pMemory = memory;
  m_size = grown;
  return true;
}

int64_t CStream::Write(const void* bytes, int64_t n) {
  if (n <= 0 || !bytes || m_position < 0 || !Reserve(n)) return 0;
  std::memcpy(m_pMemory + m_position, bytes, (size_t)n);
  m_position += n;
  return n;
}

void CStream::WriteInteger(int32_t value) {
  uint8_t b[4];
  for (int i = 0; i < 4; ++i) b[i] = (uint8_t)((uint32_t)value >> (8 * i));
  Write(b, 4);
}

void CStream::WriteInt64(int64_t value) {
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = (uint8_t)((uint64_t)value >> (8 * i));
  Write(b, 8);
}

void CStream::WriteReal(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, 8);
  WriteInt64((int64_t)bits);
}

void CStream::WriteString(const char* text) {
  const int64_t n = text ? (int64_t)std::strlen(text) : 0;
  WriteInteger((int32_t)n);
  Write(text, n);
}

int64_t CStream::Read(void* destination, int64_t n) {
  int64_t left = BytesLeft();
  if (!destination || n <= 0 || left <= 0) return 0;
  if (n > left) n = left;
  std::memcpy(destination, m_pMemory + m_position, (size_t)n);
  m_position += n;
  return n;
}

int32_t CStream::ReadInteger() {
  if (m_position < 0 || BytesLeft() < 4) return 0;
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= (uint32_t)m_pMemory[m_position + i] << (8 * i);
  m_position += 4;
  return (int32_t)v;
}

int64_t CStream::ReadInt64() {
  if (m_position < 0 || BytesLeft() < 8) return 0;
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v |= (uint64_t)m_pMemory[m_position + i] << (8 * i);
  m_position += 8;
  return (int64_t)v;
}

double CStream::ReadReal() {
  const uint64_t bits = (uint64_t)ReadInt64();
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

char* CStream::ReadString() {
  int32_t length;
  if (BytesLeft() >= 4) {
    length = ReadInteger();
  } else {
    // A length cut short: the bytes that are there, little-endian.
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    length = (int32_t)((uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24);
  }
  if (length <= 0) return nullptr;
  // The block holds what is there, not what the length claims: a damaged length must
  // not become a huge allocation.
  int64_t n = BytesLeft();
  if (n > length) n = length;
  char* text = (char*)MemAllocZero_CodeMain((size_t)n + 1);
  Read(text, n);
  return text;
}

int64_t CStream::Seek(int64_t offset, int base) {
  switch (base) {
    case 0:
      m_position = offset;
      break;
    case 1:
      m_position += offset;
      break;
    case 2:
      m_position = m_size + offset;
      break;
    default:
      break;
  }
  return m_position;
}

char* CStream::ConvertToString() const {
  int64_t n = m_position < m_size ? m_position : m_size;
  if (n <= 0) return nullptr;
  static const char kDigits[] = "0123456789ABCDEF";
  char* text = (char*)MemAlloc_CodeMain((size_t)n * 2 + 1);
  for (int64_t i = 0; i < n; ++i) {
    text[2 * i] = kDigits[m_pMemory[i] >> 4];
    text[2 * i + 1] = kDigits[m_pMemory[i] & 15];
  }
  text[2 * n] = 0;
  return text;
}

void CStream::ConvertFromString(const char* text) {
  if (!text || !*text) return;
  int64_t pairs = 0;
  while (HexValue(text[2 * pairs]) >= 0 && HexValue(text[2 * pairs + 1]) >= 0) ++pairs;
  Free();
  m_external = false;
  m_position = 0;
  if (pairs == 0) return;
  m_pMemory = (uint8_t*)MemAlloc_CodeMain((size_t)pairs);
  m_size = pairs;
  for (int64_t i = 0; i < pairs; ++i) {
    m_pMemory[i] = (uint8_t)(HexValue(text[2 * i]) << 4 | HexValue(text[2 * i + 1]));
  }
}

namespace {
// The inflater takes its memory from the memory manager, zeroed.
voidpf ZAlloc(voidpf, uInt items, uInt size) { return MemAllocZero_CodeMain((size_t)items * size); }
void ZFree(voidpf, voidpf block) { MemFree(block); }
// Inflated data beyond this is refused: a stream's size is one signed 32-bit number on
// the way out, and a small damaged input must not claim the memory of the machine.
constexpr int64_t MAX_INFLATED = 0x40000000;
}  // namespace

CStream* ZDecompressStream(CStream* source) {
  if (!source) return nullptr;
  int32_t length = 0;
  if (source->m_position >= 0 && source->m_position < source->m_size) length = source->ReadInteger();
  const uint8_t* input;
  int64_t inputSize;
  CStream copy;
  if (length > 0) {
    inputSize = length < source->BytesLeft() ? length : source->BytesLeft();
    input = source->m_pMemory + source->m_position;
    source->m_position += inputSize;
  } else {
    copy.Write(source->m_pMemory, source->m_size);
    input = copy.m_pMemory;
    inputSize = copy.m_position;
    source->m_position = source->m_size;
  }
  Console_DebugPrintf("ZDecompressStream %d\n", length);
  z_stream z;
  std::memset(&z, 0, sizeof z);
  z.zalloc = ZAlloc;
  z.zfree = ZFree;
  if (inflateInit(&z) != Z_OK) return nullptr;
  CStream* out = new CStream();
  uint8_t area[16384];
  int status = Z_OK;
  int64_t fed = 0;
  bool ok = false;
  while (status == Z_OK) {
    if (z.avail_in == 0) {
      if (fed >= inputSize) break;
      const int64_t piece = inputSize - fed < 16384 ? inputSize - fed : 16384;
      z.next_in = const_cast<Bytef*>(input + fed);
      z.avail_in = (uInt)piece;
      fed += piece;
    }
    z.next_out = area;
    z.avail_out = sizeof area;
    status = inflate(&z, Z_NO_FLUSH);
    if (status == Z_NEED_DICT || status == Z_DATA_ERROR || status == Z_MEM_ERROR || status == Z_STREAM_ERROR) break;
    if (status == Z_BUF_ERROR) status = Z_OK;  // no progress this round: more input is needed
    const int64_t produced = (int64_t)(sizeof area - z.avail_out);
    if (out->m_position + produced > MAX_INFLATED) break;
    out->Write(area, produced);
    if (status == Z_STREAM_END) ok = true;
  }
  inflateEnd(&z);
  if (!ok) {
    delete out;
    return nullptr;
  }
  Console_DebugPrintf("Done ZDecompressStream\n");
  out->m_position = 0;
  return out;
}
