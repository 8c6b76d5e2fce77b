#pragma once
// Binary buffers: a block of bytes with an alignment, a read/write position and a
// used size, holding typed little-endian values. This is the part the value
// serialiser needs: fixed and growing buffers with typed and raw transfers. Wrapping
// and fast buffers, file, digest and surface operations come with the buffer
// built-ins.
#include <cstdint>

#include "Files/Code/RValue.h"

enum BufferType : int32_t {
  BUFFER_FIXED = 0,
  BUFFER_GROW = 1,
  BUFFER_WRAP = 2,
  BUFFER_FAST = 3,
  BUFFER_VBUFFER = 4,
};

enum BufferDataType : int32_t {
  BUFFER_U8 = 1,
  BUFFER_S8 = 2,
  BUFFER_U16 = 3,
  BUFFER_S16 = 4,
  BUFFER_U32 = 5,
  BUFFER_S32 = 6,
  BUFFER_F16 = 7,
  BUFFER_F32 = 8,
  BUFFER_F64 = 9,
  BUFFER_BOOL = 10,
  BUFFER_STRING = 11,
  BUFFER_U64 = 12,
  BUFFER_TEXT = 13,
};

enum BufferSeekBase : int32_t {
  BUFFER_SEEK_START = 0,
  BUFFER_SEEK_RELATIVE = 1,
  BUFFER_SEEK_END = 2,
};

// What a typed read leaves in its value when it would pass the end of the buffer.
constexpr double BUFFER_READ_PAST_END = -3.0;

class IBuffer {
 public:
  void* m_pMemory = nullptr;  // the block as allocated; null for an empty buffer
  int32_t m_allocSize = 0;    // m_size + m_alignment
  uint8_t* m_pData = nullptr;  // first byte: m_pMemory rounded up to the alignment
  int32_t m_size = 0;
  int32_t m_alignment = 1;  // a power of two
  int32_t m_type = BUFFER_GROW;
  int32_t m_position = 0;
  int32_t m_usedSize = 0;   // highest end of the bytes written, at most m_size
  int32_t m_wrapOffset = 0;
  RValue m_scratch;  // value slot of WriteString and ReadString
  bool m_ownsMemory = true;
  int32_t m_refCount = 0;

  // An empty growing buffer.
  IBuffer();
  // A zero-filled buffer; the alignment is rounded up to a power of two.
  IBuffer(int size, int type, int alignment);
  virtual ~IBuffer();
  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  // Aligns the position, writes one value and moves past it: 0, -1 (unknown type)
  // or -2 (no room in a buffer that does not grow).
  virtual int Write(int type, const RValue* value);
  // Aligns the position, reads one value and moves past it: 0 or -1. A read past the
  // end leaves the real -3 in out, an unknown type the real 0.
  virtual int Read(int type, RValue* out);
  virtual int Seek(int base, int offset);
  // New size with the contents kept and new bytes zero; returns the used size.
  virtual int Resize(int newSize);
  virtual void Copy(int sourceOffset, int count, IBuffer* dest, int destOffset);

  // Byte transfer at the position without alignment; returns the bytes written.
  int WriteRaw(const void* bytes, int elementSize, int count);
  // A buffer string (the text and a zero byte); a null text is written as "\x04".
  int WriteString(const char* text);
  // The buffer string at the position as a new memory-manager text, null on failure.
  char* ReadString();

 private:
  bool AlignPosition();
  void RaiseUsed(int64_t end);
};

// Copies bytes of a block into a buffer at an offset; growing buffers grow to fit
// when allowed, others clip. Returns the offset after the last byte, or -1.
int IBuffer_CopyMemory(IBuffer* dest, const void* source, int sourceLength, int sourceOffset, int count,
                       int destOffset, bool allowGrow);
