#pragma once
// A growable byte stream with little-endian integer, real and text records and a
// hexadecimal text form: the form in which containers are written to strings. One
// position serves reading and writing; reads stop at the size and never fail loudly
// (a read past the end gives 0, no text or a short count).
#include <cstdint>

class CStream {
 public:
  bool m_external = false;  // the memory belongs to someone else: never freed or grown
  int64_t m_size = 0;       // bytes of memory
  int64_t m_position = 0;   // after writes from 0, the length written
  uint8_t* m_pMemory = nullptr;

  // capacity zero-filled bytes (none for 0), position 0.
  explicit CStream(int64_t capacity = 0);
  ~CStream();
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  void Free();
  // Appends n bytes at the position, growing to max(2 x size, position + n); returns
  // n, or 0 when nothing was written.
  int64_t Write(const void* bytes, int64_t n);
  void WriteInteger(int32_t value);
  void WriteInt64(int64_t value);
  void WriteReal(double value);
  // The byte length (0 for a null text), then the bytes without a terminator.
  void WriteString(const char* text);

  // Copies up to n bytes from the position and advances; the number copied.
  int64_t Read(void* destination, int64_t n);
  // 0, without moving, when the value does not lie wholly before the size.
  int32_t ReadInteger();
  int64_t ReadInt64();
  double ReadReal();
  // A new memory-manager text (freed with MemFree), null for a length of 0 or less.
  // A length beyond the bytes left gives the bytes that are there.
  char* ReadString();
  // base 0: from the start, 1: from the position, 2: from the size; returns the position.
  int64_t Seek(int64_t offset, int base);
  int64_t BytesLeft() const { return m_position < m_size ? m_size - m_position : 0; }

  // The bytes before the position as upper-case hexadecimal digit pairs in a new
  // memory-manager text; null when the position is 0.
  char* ConvertToString() const;
  // Replaces the bytes with the leading run of hexadecimal digit pairs of the text
  // (either case), position 0. An empty text leaves the stream unchanged.
  void ConvertFromString(const char* text);

 private:
  bool Reserve(int64_t n);
};

// Inflates a zlib stream (RFC 1950) read from the source: a 32-bit length L at its
// position and the L bytes after it (used in place), or, for L = 0, the whole source.
// A new stream holding the inflated bytes at position 0, or null for a damaged or
// truncated stream.
CStream* ZDecompressStream(CStream* source);
