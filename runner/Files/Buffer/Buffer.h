#pragma once
// Binary buffers: a block of bytes with a kind, an alignment, a read/write position and
// a used size, holding typed little-endian values. Scripts reach them through the
// buffer table (Buffer_Table.h); the runner uses them as the byte store of file
// handles, packets, HTTP bodies and compressed data.
//
// No locks of their own: a buffer belongs to one thread at a time (script buffers to
// the game thread; other threads reach those under "g_pBufferMutex").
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

// Bytes of a value type; 0 for the two text types and unknown numbers.
int Buffer_SizeOf(int type);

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
  int32_t m_wrapOffset = 0;  // wrap buffers: bytes wrapped so far modulo the alignment
  RValue m_scratch;  // value slot of WriteString, ReadString and the byte reads
  bool m_ownsMemory = true;
  int32_t m_refCount = 0;  // pending users; a buffer in use is not deleted
  bool m_freePending = false;  // the table let go of it; deleted when the last user leaves

  // An empty growing buffer.
  IBuffer();
  // A zero-filled buffer; the alignment is rounded up to a power of two.
  IBuffer(int size, int type, int alignment);
  // A buffer over an existing block (freed with the buffer when owns is set).
  IBuffer(void* block, int size, int type, int alignment, bool owns);
  virtual ~IBuffer();
  IBuffer(const IBuffer&) = delete;
  IBuffer& operator=(const IBuffer&) = delete;

  // Aligns the position, writes one value and moves past it: 0, -1 (unknown type or
  // no text) or -2 (no room in a buffer that neither grows nor wraps).
  virtual int Write(int type, const RValue* value);
  // Unsigned bytes at the position without alignment or wrapping: 0, -2 (no room, a
  // growing buffer grows instead) or -4 (a type other than buffer_u8).
  virtual int WriteBlock(int type, const void* bytes, int count);
  // Aligns the position, reads one value and moves past it: 0 or -1. A read past the
  // end leaves the real -3 in out, an unknown type the real 0.
  virtual int Read(int type, RValue* out);
  virtual int Seek(int base, int offset);
  // One value at an absolute offset, no alignment, the position unmoved. A refused
  // offset leaves out as it was.
  virtual void Peek(int offset, int type, RValue* out);
  virtual void Poke(int offset, int type, const RValue* value);

  // Whole spans (Buffer_Bulk.cpp).
  virtual bool Save(const char* name, int offset, int count);
  virtual bool Load(const char* name, int sourceOffset, int count, int destOffset);
  virtual void Base64Encode(RValue* out, int offset, int count);
  virtual bool Base64Decode(const char* text, int destOffset, int count);
  virtual void MD5(RValue* out, int offset, int count);
  virtual void SHA1(RValue* out, int offset, int count);
  virtual void CRC32(RValue* out, int offset, int count);
  // New size with the contents kept and new bytes zero; returns the used size. A
  // negative size changes nothing.
  virtual int Resize(int newSize);
  virtual void Copy(int sourceOffset, int count, IBuffer* dest, int destOffset);
  virtual void Fill(int offset, int count, int type, const RValue* value, int stride, bool zeroGaps);
  virtual void GetSurface(int surface);
  virtual void SetSurface(int surface, int offset);
  // A new memory-manager block holding a zlib stream of the selected used bytes, or
  // null; the caller owns it.
  virtual void* Compress(int offset, int count, int* outSize);
  // A new block holding the inflated used part, or null; the caller owns it.
  virtual void* Decompress(int* outSize);

  // Byte transfers at the position in the manner of fwrite and fread (wrap buffers
  // continue at 0); the number of bytes moved.
  int WriteRaw(const void* bytes, int elementSize, int count);
  int ReadRaw(void* destination, int elementSize, int count);
  // A buffer string (the text and a zero byte); a null text is written as "\x04".
  int WriteString(const char* text);
  // The buffer string at the position as a new memory-manager text, null on failure.
  char* ReadString();

 protected:
  // Step 1 of every typed access: the aligned position; false when it lies outside a
  // buffer that neither grows nor wraps.
  bool AlignForAccess();
  void RaiseUsed(int64_t end);
};

class Buffer_Standard : public IBuffer {
 public:
  using IBuffer::IBuffer;
};

// One unsigned byte per call: no alignment, no growth, no wrap.
class Buffer_Fast : public IBuffer {
 public:
  using IBuffer::IBuffer;
  int Write(int type, const RValue* value) override;
  int Read(int type, RValue* out) override;
  void Peek(int offset, int type, RValue* out) override;
  void Poke(int offset, int type, const RValue* value) override;
};

// Copies count bytes (all for a negative count) of a block into a buffer at an offset:
// growing buffers grow to fit when allowed, wrapping sides continue at 0, others clip.
// Returns the offset after the last byte, or -1 when nothing could be copied.
int IBuffer_CopyMemory(IBuffer* dest, const void* source, int sourceLength, int sourceOffset, int count,
                       int destOffset, bool allowGrow, bool destWraps = false, bool sourceWraps = false);
// The same rules between two plain blocks.
int IBuffer_CopyBlock(void* dest, int destLength, const void* source, int sourceLength, int sourceOffset, int count,
                      int destOffset, bool destWraps, bool sourceWraps);
