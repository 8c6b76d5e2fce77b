// Shared small routines of the runtime.
#include "Platform/Utilities.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/RValue.h"
#include "Platform/MemoryManager.h"

uint32_t Hash_Murmur3(const void* bytes, int length, uint32_t seed) {
  const uint8_t* data = (const uint8_t*)bytes;
  const int blocks = length / 4;
  const uint32_t c1 = 0xCC9E2D51u, c2 = 0x1B873593u;
  uint32_t h = seed;
  for (int i = 0; i < blocks; ++i) {
    uint32_t k;
    std::memcpy(&k, data + i * 4, 4);
    k *= c1;
    k = (k << 15) | (k >> 17);
    k *= c2;
    h ^= k;
    h = (h << 13) | (h >> 19);
    h = h * 5 + 0xE6546B64u;
  }
  const uint8_t* tail = data + blocks * 4;
  uint32_t k = 0;
  switch (length & 3) {
    case 3:
      k ^= (uint32_t)tail[2] << 16;
      [[fallthrough]];
    case 2:
      k ^= (uint32_t)tail[1] << 8;
      [[fallthrough]];
    case 1:
      k ^= tail[0];
      k *= c1;
      k = (k << 15) | (k >> 17);
      k *= c2;
      h ^= k;
  }
  h ^= (uint32_t)length;
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  h ^= h >> 16;
  return h;
}

uint32_t NextPowerOfTwo(uint32_t n) {
  n -= 1;
  n |= n >> 1;
  n |= n >> 2;
  n |= n >> 4;
  n |= n >> 8;
  n |= n >> 16;
  return n + 1;
}

// Single to half precision: dropped mantissa bits round to nearest, ties away from
// zero; overflow gives infinity, tiny values become subnormals (truncated) or zero.
uint16_t FloatToHalf(float f) {
  uint32_t x;
  std::memcpy(&x, &f, 4);
  uint16_t sign = (uint16_t)((x >> 16) & 0x8000);
  uint32_t exponent = (x >> 23) & 0xFF;
  uint32_t mantissa = x & 0x7FFFFF;
  if (exponent == 0xFF) return (uint16_t)(sign | (mantissa ? 0x7E00 : 0x7C00));
  int e = (int)exponent - 127 + 15;
  if (e >= 31) return (uint16_t)(sign | 0x7C00);
  if (e <= 0) {
    int shift = 14 - e;
    if (exponent == 0 || shift > 24) return sign;
    return (uint16_t)(sign | ((mantissa | 0x800000) >> shift));
  }
  uint32_t m = mantissa >> 13;
  if ((mantissa & 0x1FFF) >= 0x1000) ++m;
  if (m == 0x400) {
    m = 0;
    ++e;
    if (e >= 31) return (uint16_t)(sign | 0x7C00);
  }
  return (uint16_t)(sign | ((uint32_t)e << 10) | m);
}

float HalfToFloat(uint16_t h) {
  uint32_t sign = (uint32_t)(h & 0x8000) << 16;
  uint32_t exponent = (h >> 10) & 0x1F;
  uint32_t mantissa = h & 0x3FF;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      int e = 127 - 15 + 1;
      while (!(mantissa & 0x400)) {
        mantissa <<= 1;
        --e;
      }
      bits = sign | ((uint32_t)e << 23) | ((mantissa & 0x3FF) << 13);
    }
  } else if (exponent == 31) {
    bits = sign | 0x7F800000 | (mantissa << 13);
  } else {
    bits = sign | ((exponent - 15 + 127) << 23) | (mantissa << 13);
  }
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

char* Path_GetDirectory(const char* path, bool keepSeparator) {
  const char* last = nullptr;
  for (const char* p = path ? path : ""; *p; ++p) {
    if (*p == '/' || *p == '\\') last = p;
  }
  size_t n = last ? (size_t)(last - path) + (keepSeparator ? 1 : 0) : 0;
  char* out = (char*)MemAlloc_CodeMain(n + 1);
  if (n) std::memcpy(out, path, n);
  out[n] = 0;
  return out;
}

void Path_AddTrailingSlash(RValue* out, const char* path) {
  size_t len = std::strlen(path);
  if (len > 0 && (path[len - 1] == '/' || path[len - 1] == '\\')) {
    RValue_SetStringCopy(out, path);
    return;
  }
  char* text = (char*)MemAlloc_CodeMain(len + 2);
  std::memcpy(text, path, len);
  text[len] = '\\';
  text[len + 1] = 0;
  RValue_SetStringCopy(out, text);
  MemFree(text);
}

char* Common_WideToNarrow(const uint16_t* text) {
  size_t n = 0;
  while (text && text[n]) ++n;
  char* out = (char*)MemAlloc_CodeMain(n + 1);
  for (size_t i = 0; i < n; ++i) out[i] = (char)(text[i] & 0xFF);
  out[n] = 0;
  return out;
}

int PointerList_Append(PointerList* list, void* p) {
  for (int i = 0; i < list->count; ++i) {
    if (list->items[i] == p) return i;
  }
  if (list->count == list->capacity) {
    list->capacity = list->capacity ? list->capacity * 2 : 1;
    list->items = (void**)MemRealloc_CodeMain(list->items, sizeof(void*) * (size_t)list->capacity);
  }
  list->items[list->count] = p;
  return list->count++;
}

void PointerList_Free(PointerList* list) {
  MemFree(list->items);
  *list = PointerList{};
}

bool TextBuffer_Reserve(TextBuffer* buffer, size_t n) {
  if (n > SIZE_MAX - buffer->length) return false;
  const size_t needed = buffer->length + n;
  if (needed <= buffer->capacity) return true;
  const size_t limit = SIZE_MAX / 3;  // x 3 / 2 must not wrap
  size_t capacity = buffer->capacity ? buffer->capacity : n;
  if (capacity > limit || needed > limit) return false;
  capacity = capacity * 3 / 2;
  if (capacity < needed) capacity = needed * 3 / 2;
  char* data = (char*)std::malloc(capacity);
  if (!data) return false;
  if (buffer->length) std::memcpy(data, buffer->data, buffer->length);
  std::free(buffer->data);
  buffer->data = data;
  buffer->capacity = capacity;
  return true;
}

void TextBuffer_Free(TextBuffer* buffer) {
  std::free(buffer->data);
  *buffer = TextBuffer{};
}
