// Binary buffers: typed little-endian values at an aligned position.
#include "Files/Buffer/Buffer.h"

#include "Platform/Utilities.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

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

int TypeSize(int type) {
  switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_BOOL:
      return 1;
    case BUFFER_U16:
    case BUFFER_S16:
    case BUFFER_F16:
      return 2;
    case BUFFER_U32:
    case BUFFER_S32:
    case BUFFER_F32:
      return 4;
    case BUFFER_F64:
    case BUFFER_U64:
      return 8;
    default:
      return 0;
  }
}


void StoreLE(uint8_t* p, uint64_t v, int n) {
  for (int i = 0; i < n; ++i) p[i] = (uint8_t)(v >> (8 * i));
}
uint64_t LoadLE(const uint8_t* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v |= (uint64_t)p[i] << (8 * i);
  return v;
}
}  // namespace

IBuffer::IBuffer() { RValue_InitReal(&m_scratch, 0.0); }

IBuffer::IBuffer(int size, int type, int alignment) {
  RValue_InitReal(&m_scratch, 0.0);
  if (size < 0) size = 0;
  m_alignment = EffectiveAlignment(alignment);
  m_type = type;
  m_size = size;
  m_allocSize = size + m_alignment;
  m_pMemory = MemAllocZero_CodeMain((size_t)m_allocSize);
  m_pData = AlignUp(m_pMemory, m_alignment);
}

IBuffer::~IBuffer() {
  RValue_DestroyNoThrow(&m_scratch);
  if (m_ownsMemory) MemFree(m_pMemory);
}

bool IBuffer::AlignPosition() {
  int64_t mask = m_alignment - 1;
  int64_t p = ((int64_t)m_position + m_wrapOffset + mask) & ~mask;
  p -= m_wrapOffset;
  if (p > INT32_MAX) return false;
  m_position = (int32_t)p;
  return m_position < m_size || m_type == BUFFER_GROW;
}

void IBuffer::RaiseUsed(int64_t end) {
  if (end > m_usedSize) m_usedSize = (int32_t)(end < m_size ? end : m_size);
}

int IBuffer::Write(int type, const RValue* value) {
  if (!AlignPosition()) return -2;
  if (type < BUFFER_U8 || type > BUFFER_TEXT) return -1;
  uint8_t bytes[8];
  const uint8_t* src = bytes;
  int n = TypeSize(type);
  switch (type) {
    case BUFFER_U8:
    case BUFFER_S8:
    case BUFFER_S16:
    case BUFFER_S32:
      StoreLE(bytes, (uint32_t)QXGetArgInt32(value, 0), n);
      break;
    case BUFFER_U16:
    case BUFFER_U32:
      StoreLE(bytes, QXGetArgUInt32(value, 0), n);
      break;
    case BUFFER_F16:
      StoreLE(bytes, FloatToHalf(QXGetArgFloat(value, 0)), 2);
      break;
    case BUFFER_F32: {
      float f = QXGetArgFloat(value, 0);
      uint32_t u;
      std::memcpy(&u, &f, 4);
      StoreLE(bytes, u, 4);
      break;
    }
    case BUFFER_F64: {
      double d = QXGetArgReal(value, 0);
      uint64_t u;
      std::memcpy(&u, &d, 8);
      StoreLE(bytes, u, 8);
      break;
    }
    case BUFFER_BOOL:
      bytes[0] = QXGetArgBool(value, 0) ? 1 : 0;
      break;
    case BUFFER_U64:
      StoreLE(bytes, (uint64_t)RValue_ToInt64(value), 8);
      break;
    case BUFFER_STRING:
    case BUFFER_TEXT: {
      const char* text = QXGetArgString(value, 0);
      src = (const uint8_t*)text;
      n = (int)std::strlen(text) + (type == BUFFER_STRING ? 1 : 0);
      break;
    }
  }
  int64_t end = (int64_t)m_position + n;
  if (end > m_size) {
    if (m_type != BUFFER_GROW) return -2;
    if (end > INT32_MAX) return -2;
    int64_t newSize = m_size ? m_size : 4;
    while (newSize < end) newSize *= 2;
    if (newSize > INT32_MAX) newSize = end;
    Resize((int)newSize);
  }
  if (n > 0) std::memcpy(m_pData + m_position, src, (size_t)n);
  m_position = (int32_t)end;
  RaiseUsed(end);
  return 0;
}

int IBuffer::Read(int type, RValue* out) {
  RValue_SetReal(out, 0.0);
  if (!AlignPosition() || m_position >= m_size) {
    RValue_SetReal(out, BUFFER_READ_PAST_END);
    return -1;
  }
  if (type == BUFFER_STRING || type == BUFFER_TEXT) {
    const uint8_t* start = m_pData + m_position;
    int room = m_size - m_position;
    const void* zero = std::memchr(start, 0, (size_t)room);
    int len = zero ? (int)((const uint8_t*)zero - start) : room;
    char* text = (char*)MemAlloc_CodeMain((size_t)len + 1);
    std::memcpy(text, start, (size_t)len);
    text[len] = 0;
    struct Free {
      char* p;
      ~Free() { MemFree(p); }
    } free{text};
    RValue_SetStringCopy(out, text);
    m_position += len + 1;
    return 0;
  }
  int n = TypeSize(type);
  if (n == 0) return -1;
  if ((int64_t)m_position + n > m_size) {
    RValue_SetReal(out, BUFFER_READ_PAST_END);
    return -1;
  }
  uint64_t raw = LoadLE(m_pData + m_position, n);
  m_position += n;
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
      RValue_SetInt64(out, (int64_t)raw);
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
  }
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
      if (p < 0) p = 0;
      if (p > INT32_MAX) p = INT32_MAX;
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

int IBuffer::Resize(int newSize) {
  if (newSize < 0) newSize = 0;
  int allocSize = newSize + m_alignment;
  void* memory = MemAlloc_CodeMain((size_t)allocSize);
  uint8_t* data = AlignUp(memory, m_alignment);
  int keep = m_size < newSize ? m_size : newSize;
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
  int used = m_usedSize > m_position ? m_usedSize : m_position;
  m_usedSize = used < newSize ? used : newSize;
  return m_usedSize;
}

void IBuffer::Copy(int sourceOffset, int count, IBuffer* dest, int destOffset) {
  if (!dest) return;
  int from = sourceOffset < m_usedSize ? sourceOffset : m_usedSize;
  int avail = m_usedSize - from;
  if ((count < avail ? count : avail) == 0) return;
  IBuffer_CopyMemory(dest, m_pData, m_size, sourceOffset, count, destOffset,
                     dest->m_type == BUFFER_GROW || dest->m_size == 0);
}

int IBuffer::WriteRaw(const void* bytes, int elementSize, int count) {
  if (!bytes) return 0;
  int64_t n = (int64_t)elementSize * count;
  int64_t p = m_position > 0 ? m_position : 0;
  if (n <= 0) {
    RaiseUsed(m_position);
    return 0;
  }
  if (p + n > INT32_MAX) return 0;
  if (m_type == BUFFER_GROW) {
    if (m_size < p + n) Resize((int)(p + n));
  } else {
    if (m_size <= 0 || p >= m_size) return 0;
    if (n > m_size - p) n = m_size - p;
  }
  std::memcpy(m_pData + p, bytes, (size_t)n);
  m_position = (int32_t)(p + n);
  RaiseUsed(m_position);
  return (int)n;
}

int IBuffer::WriteString(const char* text) {
  RValue_SetStringCopy(&m_scratch, text ? text : "\x04");
  int result = Write(BUFFER_STRING, &m_scratch);
  RValue_SetReal(&m_scratch, 0.0);
  return result;
}

char* IBuffer::ReadString() {
  char* copy = nullptr;
  if (Read(BUFFER_STRING, &m_scratch) == 0) copy = QXStrDup(RefString_Text(m_scratch.pRefString));
  RValue_SetReal(&m_scratch, 0.0);
  return copy;
}

int IBuffer_CopyMemory(IBuffer* dest, const void* source, int sourceLength, int sourceOffset, int count,
                       int destOffset, bool allowGrow) {
  if (!dest || !source || sourceLength <= 0) return -1;
  const uint8_t* src = (const uint8_t*)source;
  // A copy within one buffer must find its source again after the buffer grows.
  uintptr_t base = (uintptr_t)dest->m_pData;
  bool inside = dest->m_pData && (uintptr_t)src >= base && (uintptr_t)src < base + (uintptr_t)dest->m_size;
  uintptr_t insideOffset = (uintptr_t)src - base;
  if (count < 0) count = sourceLength;
  if (sourceOffset < 0) sourceOffset = 0;
  if (sourceOffset > sourceLength - 1) sourceOffset = sourceLength - 1;
  if (count > sourceLength - sourceOffset) count = sourceLength - sourceOffset;
  int64_t p = destOffset > 0 ? destOffset : 0;
  if (allowGrow && dest->m_type == BUFFER_GROW) {
    if (p + count > INT32_MAX) return -1;
    if (dest->m_size < p + count) dest->Resize((int)(p + count));
  } else {
    if (dest->m_size <= 0 || p >= dest->m_size) return -1;
    if (count > dest->m_size - p) count = (int)(dest->m_size - p);
  }
  if (inside) src = dest->m_pData + insideOffset;
  if (count > 0) std::memmove(dest->m_pData + p, src + sourceOffset, (size_t)count);
  p += count;
  if (p > dest->m_usedSize) dest->m_usedSize = (int32_t)(p < dest->m_size ? p : dest->m_size);
  return (int)p;
}
