#pragma once
// Small routines several parts of the runtime share: hashing, powers of two,
// half-precision floats, path and text helpers, pointer lists.
#include <cstddef>
#include <cstdint>

uint32_t Hash_Murmur3(const void* bytes, int length, uint32_t seed);
uint32_t NextPowerOfTwo(uint32_t n);

float HalfToFloat(uint16_t h);
uint16_t FloatToHalf(float f);

// The part of a path before its last '/' or '\\' (with that separator when asked);
// an empty text when there is no separator or the part would be empty. The caller
// frees the result with MemFree.
char* Path_GetDirectory(const char* path, bool keepSeparator);
struct RValue;
// out becomes a string of the path with '\\' appended unless it already ends in a separator.
void Path_AddTrailingSlash(RValue* out, const char* path);
// The low byte of each UTF-16 code unit; the caller frees the result with MemFree.
char* Common_WideToNarrow(const uint16_t* text);

// A growable array of pointers without duplicates.
struct PointerList {
  void** items = nullptr;
  int count = 0;
  int capacity = 0;
};
int PointerList_Append(PointerList* list, void* p);
void PointerList_Free(PointerList* list);

// A growable text buffer in C library storage.
struct TextBuffer {
  char* data = nullptr;
  size_t capacity = 0;
  size_t length = 0;
};
// Makes room for n more bytes: when length + n passes the capacity, the capacity
// becomes (capacity, or n when it is 0) x 3 / 2, raised to (length + n) x 3 / 2 when
// that is still too small, and the contents move to the new storage. False, with the
// buffer unchanged, when the size cannot be had.
bool TextBuffer_Reserve(TextBuffer* buffer, size_t n);
void TextBuffer_Free(TextBuffer* buffer);
