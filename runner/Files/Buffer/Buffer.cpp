// Binary buffers: typed little-endian values at an aligned position.
#include "Files/Buffer/Buffer.h"

#include <cstring>

#include "Files/Buffer/BufferInternal.h"
#include "Files/Buffer/Buffer_Table.h"
#include "Files/Code/ArgGetters.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"
#include "Platform/Utilities.h"

namespace {
int EffectiveAlignment(int requested) {
  int a = 1;
  while (a < requested && a < (1 << 30)) a <<= 1;
  return a;
}

uint8_t* AlignUp(void* p, int alignment) {
  uintptr_t u = (uintptr_t)p;
  return (uint8_t*)((u + (uintptr_t)alignment - 1) & ~((uintptr_t)alignment - 1));
}

inline void StoreLE(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = (uint8_t)(v >> (8 * i));
}

// The value of n stored bytes as the value-type table reads it back.
inline void DecodeValue(int type, uint64_t raw, RValue* out) {
  switch (type) {
    case BUFFER_U8:
    case BUFFER_U16:
    case BUFFER_BOOL:
      RValue_SetInt32(out, (int32_t)raw);
      break;
    case BUFFER_S8:
      RValue_SetInt32(out, (int8_t)raw);
      break;
    case BUFFER_S16:
      RValue_SetInt32(out, (int16_t)raw);
      break;
    case BUFFER_U32:
      RValue_SetInt64(out, (int64_t)(uint32_t)raw);
      break;
    case BUFFER_S32:
      RValue_SetInt32(out, (int32_t)(uint32_t)raw);
      break;
    case BUFFER_F16:
      RValue_SetReal(out, HalfToFloat((uint16_t)raw));
      break;
    case BUFFER_F32: {
      uint32_t u = (uint32_t)raw;
      float f;
      std::memcpy(&f, &u, 4);
      RValue_SetReal(out, f);
      break;
    }
    case BUFFER_F64: {
      double d;
      std::memcpy(&d, &raw, 8);
      RValue_SetReal(out, d);
      break;
    }
    case BUFFER_U64:
      RValue_SetInt64(out, (int64_t)raw);
      break;
    default:
      RValue_SetReal(out, 0.0);
      break;
  }
}

// A text value of the buffer from `from` to the first zero byte or the end, and the
// length taken.
int ReadText(const uint8_t* data, int size, int from, RValue* out) {
  const int room = size - from;
  const void* zero = room > 0 ? std::memchr(data + from, 0, (size_t)room) : nullptr;
  const int len = room <= 0 ? 0 : zero ? (int)((const uint8_t*)zero - (data + from)) : room;
  char small[256];
  char* text = len < (int)sizeof small ? small : (char*)MemAlloc_CodeMain((size_t)len + 1);
  std::memcpy(text, data + from, (size_t)len);
  text[len] = 0;
  struct Release {
    char* p;
    char* small;
    ~Release() {
      if (p != small) MemFree(p);
    }
  } release{text, small};
  RValue_SetStringCopy(out, text);
  return len;
}
}  // namespace

int Buffer_SizeOf(int type) {
  static const int8_t kSizes[14] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0};
  return type >= 0 && type < 14 ? kSizes[type] : 0;
}

int Buffer_EncodeValue(int type, const RValue* value, uint8_t* bytes, const uint8_t** text) {
  *text = nullptr;
  const int n = Buffer_SizeOf(type);
  switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_S16:
    case BUFFER_S32:
      StoreLE(bytes, (uint32_t)QXGetArgInt32(value, 0), n);
      return n;
    case BUFFER_U16:
    case BUFFER_U32:
      StoreLE(bytes, QXGetArgUInt32(value, 0), n);
      return n;
    case BUFFER_F16:
      StoreLE(bytes, FloatToHalf(QXGetArgFloat(value, 0)), 2);
      return 2;
    case BUFFER_F32: {
      float f = QXGetArgFloat(value, 0);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      StoreLE(bytes, u, 4);
      return 4;
    }
    case BUFFER_F64: {
      double d = QXGetArgReal(value, 0);
      uint64_t u;
      std::memcpy(&u, &d, 8);
      StoreLE(bytes, u, 8);
      return 8;
    }
    case BUFFER_BOOL:
      bytes[0] = QXGetArgBool(value, 0) ? 1 : 0;
      return 1;
    case BUFFER_U64:
      StoreLE(bytes, (uint64_t)RValue_ToInt64(value), 8);
      return 8;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
      const char* s = QXGetArgString(value, 0);
      if (!s) return -1;
      *text = (const uint8_t*)s;
      const size_t len = std::strlen(s) + (type == BUFFER_STRING ? 1 : 0);
      return len > (size_t)INT32_MAX ? -1 : (int)len;
    }
    default:
      return -1;
  }
}

// --- construction ------------------------------------------------------------------------------

IBuffer::IBuffer() { RValue_InitReal(&m_scratch, 0.0); }

IBuffer::IBuffer(int size, int type, int alignment) {
  RValue_InitReal(&m_scratch, 0.0);
  if (size < 0) size = 0;
  m_alignment = EffectiveAlignment(alignment);
  m_type = type;
  m_size = size;
  m_allocSize = size + m_alignment;
  m_pMemory = MemAllocZero_CodeMain((size_t)size + (size_t)m_alignment);
  m_pData = AlignUp(m_pMemory, m_alignment);
}

IBuffer::IBuffer(void* block, int size, int type, int alignment, bool owns) {
  RValue_InitReal(&m_scratch, 0.0);
  m_alignment = EffectiveAlignment(alignment);
  m_type = type;
  m_size = size < 0 ? 0 : size;
  m_allocSize = m_size + m_alignment;
  m_pMemory = block;
  m_pData = (uint8_t*)block;
  m_ownsMemory = owns;
}

IBuffer::~IBuffer() {
  RValue_DestroyNoThrow(&m_scratch);
  if (m_ownsMemory) MemFree(m_pMemory);
}

// --- typed values ------------------------------------------------------------------------------

bool IBuffer::AlignForAccess() {
  const int64_t mask = m_alignment - 1;
  int64_t p = (((int64_t)m_position + m_wrapOffset + mask) & ~mask) - m_wrapOffset;
  if (p >= m_size) {
    if (m_type == BUFFER_WRAP) {
      if (m_size <= 0) return false;
      while (p >= m_size) {
        m_wrapOffset = (int32_t)((m_wrapOffset + (int64_t)m_size) % m_alignment);
        p -= m_size;
      }
    } else if (m_type != BUFFER_GROW || p > INT32_MAX) {
      if (p <= INT32_MAX) m_position = (int32_t)p;
      return false;
    }
  }
  m_position = (int32_t)p;
  return true;
}

void IBuffer::RaiseUsed(int64_t end) {
  if (end > m_usedSize) m_usedSize = (int32_t)(end < m_size ? end : m_size);
}

namespace {
// The bits of a fixed-size value when the script value is a real, as the argument
// getters convert it: the common case of packet fields, done inline. False for other
// kinds and for the text types.
inline bool EncodeRealFast(int type, const RValue* value, uint64_t* bits) {
  if ((value->kind & KIND_MASK) != VALUE_REAL) return false;
  const double d = value->val;
  switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_S16:
    case BUFFER_S32:
      *bits = (uint32_t)(uint64_t)Real_TruncInt64(d);
      return true;
    case BUFFER_U16:
    case BUFFER_U32:
      *bits = d < 0 ? (uint32_t)Real_TruncInt32(d) : (uint32_t)(uint64_t)Real_TruncInt64(d);
      return true;
    case BUFFER_F32: {
      const float f = (float)d;
      uint32_t u;
      std::memcpy(&u, &f, 4);
      *bits = u;
      return true;
    }
    case BUFFER_F64:
      std::memcpy(bits, &d, 8);
      return true;
    case BUFFER_BOOL:
      *bits = d > 0.5 ? 1 : 0;
      return true;
    default:
      return false;
  }
}

// Little-endian stores and loads of 1, 2, 4 or 8 bytes (this platform is little-endian).
inline void StoreFixed(uint8_t* p, uint64_t bits, int n) {
  switch (n) {
    case 1:
      *p = (uint8_t)bits;
      break;
    case 2: {
      const uint16_t v = (uint16_t)bits;
      std::memcpy(p, &v, 2);
      break;
    }
    case 4: {
      const uint32_t v = (uint32_t)bits;
      std::memcpy(p, &v, 4);
      break;
    }
    default:
      std::memcpy(p, &bits, 8);
      break;
  }
}
inline uint64_t LoadFixed(const uint8_t* p, int n) {
  switch (n) {
    case 1:
      return *p;
    case 2: {
      uint16_t v;
      std::memcpy(&v, p, 2);
      return v;
    }
    case 4: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: {
      uint64_t v;
      std::memcpy(&v, p, 8);
      return v;
    }
  }
}
}  // namespace

namespace {
// The common case of a typed write: an aligned position with room, a real into a
// fixed-size type, in a buffer that neither wraps nor is of the fast kind. False when
// the full path must run (nothing changed).
inline bool WriteFast(IBuffer* b, int type, const RValue* value) {
  uint64_t bits;
  if (b->m_type == BUFFER_WRAP || b->m_type == BUFFER_FAST ||
      ((b->m_position + b->m_wrapOffset) & (b->m_alignment - 1)) != 0 || !EncodeRealFast(type, value, &bits)) {
    return false;
  }
  const int n = Buffer_SizeOf(type);
  if (b->m_position < 0 || b->m_position > b->m_size - n) return false;
  StoreFixed(b->m_pData + b->m_position, bits, n);
  b->m_position += n;
  if (b->m_position > b->m_usedSize) b->m_usedSize = b->m_position;
  return true;
}

// The same for reads of fixed-size types.
inline bool ReadFast(IBuffer* b, int type, RValue* out) {
  if (b->m_type == BUFFER_WRAP || b->m_type == BUFFER_FAST ||
      ((b->m_position + b->m_wrapOffset) & (b->m_alignment - 1)) != 0) {
    return false;
  }
  const int n = Buffer_SizeOf(type);
  if (n <= 0 || b->m_position < 0 || b->m_position > b->m_size - n) return false;
  const uint64_t raw = LoadFixed(b->m_pData + b->m_position, n);
  b->m_position += n;
  DecodeValue(type, raw, out);
  return true;
}
}  // namespace

int Buffer_Write(int index, int type, const RValue* value) {
  IBuffer* b = Buffer_GetInline(index);
  if (!b) {
    ReportRuntimeError("Illegal Buffer Index %d", index);
    return -1;
  }
  return WriteFast(b, type, value) ? 0 : b->Write(type, value);
}

int Buffer_Read(int index, int type, RValue* out) {
  IBuffer* b = Buffer_GetInline(index);
  if (!b) {
    RValue_SetReal(out, 0.0);
    ReportRuntimeError("Illegal Buffer Index %d", index);
    return -1;
  }
  if (ReadFast(b, type, out)) return 0;
  const int result = b->Read(type, out);
  if (result != 0 && (out->kind & KIND_MASK) == VALUE_REAL && out->val == BUFFER_READ_PAST_END) {
    RValue_SetReal(out, 0.0);
    ReportRuntimeError("Attempting to read from outside the buffer, returning 0");
  }
  return result;
}

int IBuffer::Write(int type, const RValue* value) {
  if (WriteFast(this, type, value)) return 0;
  if (!AlignForAccess()) return -2;
  if (type < BUFFER_U8 || type > BUFFER_TEXT) return -1;
  uint8_t bytes[8];
  const uint8_t* text;
  const int n = Buffer_EncodeValue(type, value, bytes, &text);
  if (n < 0) return -1;
  const uint8_t* src = text ? text : bytes;
  const int64_t end = (int64_t)m_position + n;
  if (m_type == BUFFER_WRAP) {
    if (type == BUFFER_U8 || type == BUFFER_S8) {
      // One-byte integers leave the position at the end until the next aligned access.
      m_pData[m_position] = src[0];
      m_position += 1;
    } else {
      for (int i = 0; i < n; ++i) {
        m_pData[m_position++] = src[i];
        if (m_position == m_size) {
          m_position = 0;
          m_wrapOffset = (int32_t)((m_wrapOffset + (int64_t)m_size) % m_alignment);
        }
      }
    }
    RaiseUsed(m_position);
    return 0;
  }
  if (end > m_size) {
    if (m_type != BUFFER_GROW || end > INT32_MAX) return -2;
    int64_t newSize = m_size ? m_size : 4;
    while (newSize < end) newSize *= 2;
    if (newSize > INT32_MAX - 1024) newSize = end;
    Resize((int)newSize);
    if (m_size < end) return -2;
  }
  if (n > 0) std::memcpy(m_pData + m_position, src, (size_t)n);
  m_position = (int32_t)end;
  RaiseUsed(end);
  return 0;
}

int IBuffer::WriteBlock(int type, const void* bytes, int count) {
  if (type != BUFFER_U8) return -4;
  if (count <= 0 || !bytes) return 0;
  const int64_t p = m_position > 0 ? m_position : 0;
  const int64_t end = p + count;
  if (end > m_size) {
    if (m_type != BUFFER_GROW || end > INT32_MAX) return -2;
    int64_t grown = (int64_t)m_size * 2;
    if (grown < end) grown = end;
    if (grown > INT32_MAX - 1024) grown = end;
    Resize((int)grown);
    if (m_size < end) return -2;
  }
  std::memmove(m_pData + p, bytes, (size_t)count);
  m_position = (int32_t)end;
  RaiseUsed(end);
  return 0;
}

int IBuffer::Read(int type, RValue* out) {
  if (ReadFast(this, type, out)) return 0;
  RValue_SetReal(out, 0.0);
  if (!AlignForAccess() || (m_type != BUFFER_WRAP && m_position >= m_size)) {
    RValue_SetReal(out, BUFFER_READ_PAST_END);
    return -1;
  }
  if (type == BUFFER_STRING || type == BUFFER_TEXT) {
    const int len = ReadText(m_pData, m_size, m_position, out);
    m_position += len + 1;
    return 0;
  }
  const int n = Buffer_SizeOf(type);
  if (m_type != BUFFER_WRAP && (int64_t)m_position + n > m_size) {
    RValue_SetReal(out, BUFFER_READ_PAST_END);
    return -1;
  }
  if (n == 0) return -1;
  uint64_t raw;
  if (m_type != BUFFER_WRAP) {
    raw = LoadFixed(m_pData + m_position, n);
    m_position += n;
  } else {
    raw = 0;
    for (int i = 0; i < n; ++i) {
      raw |= (uint64_t)m_pData[m_position++] << (8 * i);
      if (m_position >= m_size) {
        m_position = 0;
        m_wrapOffset = (int32_t)((m_wrapOffset + (int64_t)m_size) % m_alignment);
      }
    }
  }
  DecodeValue(type, raw, out);
  return 0;
}

int IBuffer::Seek(int base, int offset) {
  switch (base) {
    case BUFFER_SEEK_START:
      m_position = offset > 0 ? offset : 0;
      m_wrapOffset = 0;
      break;
    case BUFFER_SEEK_RELATIVE: {
      int64_t p = (int64_t)m_position + offset;
      if (m_type == BUFFER_WRAP && m_size > 0) {
        while (p < 0) {
          m_wrapOffset = (int32_t)((m_alignment + m_wrapOffset - (m_size % m_alignment)) % m_alignment);
          p += m_size;
        }
        while (p >= m_size) {
          m_wrapOffset = (int32_t)((m_wrapOffset + (int64_t)m_size) % m_alignment);
          p -= m_size;
        }
      } else {
        if (p < 0) p = 0;
        if (p > INT32_MAX) p = INT32_MAX;
      }
      m_position = (int32_t)p;
      break;
    }
    case BUFFER_SEEK_END: {
      int back = offset > 0 ? offset : 0;
      if (back > m_size) back = m_size;
      m_position = m_size - back;
      m_wrapOffset = 0;
      break;
    }
    default:
      break;
  }
  return m_position;
}

void IBuffer::Peek(int offset, int type, RValue* out) {
  if (offset < 0) return;
  const int n = Buffer_SizeOf(type);
  const bool wrap = m_type == BUFFER_WRAP;
  if (wrap) {
    if (m_size <= 0) return;
    offset %= m_size;
  } else if (offset > m_size - n) {
    return;
  }
  if (type == BUFFER_STRING || type == BUFFER_TEXT) {
    ReadText(m_pData, m_size, offset, out);
    return;
  }
  uint64_t raw = 0;
  for (int i = 0, p = offset; i < n; ++i) {
    raw |= (uint64_t)m_pData[p++] << (8 * i);
    if (p >= m_size) p = 0;
  }
  DecodeValue(type, raw, out);
}

void IBuffer::Poke(int offset, int type, const RValue* value) {
  if (offset < 0 || type < BUFFER_U8 || type > BUFFER_TEXT) return;
  uint8_t bytes[8];
  const uint8_t* text;
  const int n = Buffer_EncodeValue(type, value, bytes, &text);
  if (n < 0) return;
  const uint8_t* src = text ? text : bytes;
  if (m_type == BUFFER_WRAP) {
    if (m_size <= 0) return;
    offset %= m_size;
  } else if (n == 1 ? offset >= m_size : offset > m_size - n) {
    return;
  }
  RaiseUsed((int64_t)offset + n);
  for (int i = 0, p = offset; i < n; ++i) {
    m_pData[p++] = src[i];
    if (p >= m_size) p = 0;
  }
}

int IBuffer::Resize(int newSize) {
  if (newSize < 0 || (int64_t)newSize + m_alignment > INT32_MAX) return m_usedSize;
  const int allocSize = newSize + m_alignment;
  void* memory = MemAlloc_CodeMain((size_t)allocSize);
  uint8_t* data = AlignUp(memory, m_alignment);
  const int keep = m_size < newSize ? m_size : newSize;
  if (keep > 0) std::memcpy(data, m_pData, (size_t)keep);
  std::memset(data + keep, 0, (size_t)(newSize - keep));
  if (m_ownsMemory) MemFree(m_pMemory);
  m_pMemory = memory;
  m_pData = data;
  m_ownsMemory = true;
  m_size = newSize;
  m_allocSize = allocSize;
  if (m_position >= newSize) {
    m_position = 0;
    m_wrapOffset = 0;
  }
  const int used = m_usedSize > m_position ? m_usedSize : m_position;
  m_usedSize = used < newSize ? used : newSize;
  return m_usedSize;
}

// --- raw transfers -----------------------------------------------------------------------------

int IBuffer::WriteRaw(const void* bytes, int elementSize, int count) {
  if (!bytes) return 0;
  int64_t n = (int64_t)elementSize * count;
  if (n <= 0) {
    RaiseUsed(m_position);
    return 0;
  }
  const uint8_t* src = (const uint8_t*)bytes;
  if (m_type == BUFFER_WRAP) {
    if (m_size <= 0 || n > INT32_MAX) return 0;
    int64_t p = m_position % m_size;
    if (p < 0) p += m_size;
    int64_t left = n;
    while (left > 0) {
      const int64_t piece = left < m_size - p ? left : m_size - p;
      std::memmove(m_pData + p, src, (size_t)piece);
      src += piece;
      left -= piece;
      p += piece;
      RaiseUsed(p);
      if (p >= m_size) p = 0;
    }
    m_position = (int32_t)p;
    return (int)n;
  }
  const int64_t p = m_position > 0 ? m_position : 0;
  if (m_type == BUFFER_GROW) {
    if (p + n > INT32_MAX - 1024) return 0;
    if (m_size < p + n) Resize((int)(p + n));
  } else {
    if (m_size <= 0 || p >= m_size) return 0;
    if (n > m_size - p) n = m_size - p;
  }
  std::memmove(m_pData + p, src, (size_t)n);
  m_position = (int32_t)(p + n);
  RaiseUsed(m_position);
  return (int)n;
}

int IBuffer::ReadRaw(void* destination, int elementSize, int count) {
  int64_t n = (int64_t)elementSize * count;
  if (!destination || n <= 0) return 0;
  uint8_t* dst = (uint8_t*)destination;
  if (m_type == BUFFER_WRAP) {
    if (m_size <= 0 || n > INT32_MAX) return 0;
    int64_t p = m_position % m_size;
    if (p < 0) p += m_size;
    int64_t left = n;
    while (left > 0) {
      const int64_t piece = left < m_size - p ? left : m_size - p;
      std::memcpy(dst, m_pData + p, (size_t)piece);
      dst += piece;
      left -= piece;
      p += piece;
      if (p >= m_size) p = 0;
    }
    m_position = (int32_t)p;
    return (int)n;
  }
  const int64_t p = m_position > 0 ? m_position : 0;
  if (p >= m_size) return 0;
  if (n > m_size - p) n = m_size - p;
  std::memcpy(dst, m_pData + p, (size_t)n);
  m_position = (int32_t)(p + n);
  return (int)n;
}

int IBuffer::WriteString(const char* text) {
  RValue_SetStringCopy(&m_scratch, text ? text : "\x04");
  const int result = Write(BUFFER_STRING, &m_scratch);
  RValue_SetReal(&m_scratch, 0.0);
  return result;
}

char* IBuffer::ReadString() {
  char* copy = nullptr;
  if (Read(BUFFER_STRING, &m_scratch) == 0) copy = QXStrDup(RefString_Text(m_scratch.pRefString));
  RValue_SetReal(&m_scratch, 0.0);
  return copy;
}

// --- the fast kind -----------------------------------------------------------------------------

int Buffer_Fast::Write(int type, const RValue* value) {
  if (type != BUFFER_U8) return -4;
  if (m_position < 0 || m_position >= m_size) return -2;
  m_pData[m_position] = (uint8_t)QXGetArgInt32(value, 0);
  if (m_position >= m_usedSize) m_usedSize = m_position + 1;
  ++m_position;
  return 0;
}

int Buffer_Fast::Read(int type, RValue* out) {
  RValue_SetReal(out, 0.0);
  if (type != BUFFER_U8) return -4;
  if (m_position < 0 || m_position >= m_size) return -2;
  RValue_SetReal(out, m_pData[m_position++]);
  return 0;
}

void Buffer_Fast::Peek(int offset, int type, RValue* out) {
  RValue_SetReal(out, 0.0);
  if (type == BUFFER_U8 && offset >= 0 && offset < m_size) RValue_SetReal(out, m_pData[offset]);
}

void Buffer_Fast::Poke(int offset, int type, const RValue* value) {
  if (type != BUFFER_U8 || offset < 0 || offset >= m_size) return;
  m_pData[offset] = (uint8_t)QXGetArgInt32(value, 0);
  if (m_usedSize <= offset) m_usedSize = offset + 1;
}
