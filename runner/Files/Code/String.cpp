// String records, text parsing, the text builder and the per-frame
// scratch pool.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>

#include "Files/Code/Error.h"
#include "Files/Code/RValue.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

const char* const EmptyString = "";

// --- records -------------------------------------------------------------------

RefString::RefString(const char* text) {
  m_refCount = 1;
  if (text == nullptr) {
    m_pText = nullptr;
    m_length = 0;
    return;
  }
  size_t len = std::strlen(text);
  m_pText = (char*)MemAlloc_CodeMain(len + 1);
  std::memcpy(m_pText, text, len + 1);
  m_length = (int32_t)len;
}

RefString* RefString::MakeStatic(const char* text) {
  RefString* s = new RefString(nullptr);
  s->m_pText = const_cast<char*>(text);
  s->m_length = text ? (int32_t)(std::strlen(text) | 0x80000000u) : 0;
  return s;
}

RefString* RefString::MakeN(const char* text, size_t n) {
  void* block = MemAlloc_CodeMain(sizeof(RefString) + n + 1);
  if (!block) throw std::bad_alloc();
  RefString* s = new (block) RefString(nullptr);
  s->m_pText = reinterpret_cast<char*>(s + 1);
  if (n) std::memcpy(s->m_pText, text, n);
  s->m_pText[n] = 0;
  s->m_length = (int32_t)n;
  return s;
}

void RefString::DecRef() {
  if (__atomic_sub_fetch(&m_refCount, 1, __ATOMIC_ACQ_REL) != 0) return;
  if (m_length >= 0 && m_pText && !TextInRecord()) MemFree(m_pText);
  m_pText = nullptr;
  m_length = 0;
  // Both kinds of record are blocks of the memory manager, as operator delete frees them.
  delete this;
}

const char* RefString_Text(const RefString* s) {
  return (s && s->m_pText) ? s->m_pText : EmptyString;
}

// --- text utilities ------------------------------------------------------------------

char* QXStrDup(const char* text) { return MemoryManager_StrDup(text); }

char* String_Concat(const char* a, const char* b) {
  if (!a) return QXStrDup(b);
  if (!b) return QXStrDup(a);
  size_t la = std::strlen(a), lb = std::strlen(b);
  char* out = (char*)MemAlloc_CodeMain(la + lb + 1);
  std::memcpy(out, a, la);
  std::memcpy(out + la, b, lb + 1);
  return out;
}

int StrNLen(const char* text, int n) {
  const void* z = std::memchr(text, 0, (size_t)n);
  return z ? (int)((const char*)z - text) : n;
}

// --- parsing -------------------------------------------------------------------------

bool RefString::ParseNumber(const char* text, double* out) {
  if (!text) return false;
  if (text[0] == '0' && text[1] == 'b') {
    char* end = nullptr;
    unsigned long long bits = std::strtoull(text + 2, &end, 2);
    if (end != text + 2) {
      *out = (double)(int64_t)bits;
      return true;
    }
  }
  char* end = nullptr;
  double d = std::strtod(text, &end);
  if (end != text) {
    *out = d;
    return true;
  }
  if (std::strncmp(text, "ref ", 4) == 0) {
    d = std::strtod(text + 4, &end);
    if (end != text + 4) {
      *out = d;
      return true;
    }
  }
  return false;
}

bool String_ParseBool(const char* text, bool* out) {
  double d;
  if (RefString::ParseNumber(text, &d)) {
    *out = d > 0.5;
    return true;
  }
  if (!text) return false;
  if (strcasecmp(text, "true") == 0) {
    *out = true;
    return true;
  }
  if (strcasecmp(text, "false") == 0) {
    *out = false;
    return true;
  }
  return false;
}

bool String_ToBool(const char* text, bool report, bool* failed) {
  bool b = false;
  if (String_ParseBool(text, &b)) return b;
  *failed = true;
  if (report) ReportRuntimeError("unable to convert string \"%s\" to bool", text ? text : "");
  return false;
}

double String_ToReal(const char* text, bool report, bool* failed) {
  double d = 0.0;
  if (RefString::ParseNumber(text, &d)) return d;
  *failed = true;
  if (report) ReportRuntimeError("unable to convert string \"%s\" to float", text ? text : "");
  return 0.0;
}

// Decimal, or base 2 after a leading "0b"; true when any digit was read.
static bool ParseInteger(const char* text, int64_t* out) {
  if (!text) return false;
  char* end = nullptr;
  const char* start = text;
  int base = 10;
  if (text[0] == '0' && text[1] == 'b') {
    start = text + 2;
    base = 2;
  }
  errno = 0;
  long long v = std::strtoll(start, &end, base);
  if (end == start) return false;
  *out = (int64_t)v;
  return true;
}

int64_t String_ToInt64(const char* text, bool report, bool* failed) {
  int64_t v = 0;
  if (ParseInteger(text, &v)) return v;
  *failed = true;
  if (report) ReportRuntimeError("unable to convert string \"%s\" to int64", text ? text : "");
  return 0;
}

bool String_ParseInt32(const char* text, int32_t* out) {
  int64_t v;
  if (!ParseInteger(text, &v)) return false;
  *out = (int32_t)(uint32_t)(uint64_t)v;
  return true;
}

bool String_ParseInt64(const char* text, int64_t* out) { return ParseInteger(text, out); }

// --- builder -------------------------------------------------------------------------

void StringBuilder_Reserve(StringBuilder* sb, int n) {
  if (sb->capacity - sb->length - 1 >= n) return;
  // Sizes are int: refuse a text whose growth step would overflow them (for example
  // a string repeated a billion times) instead of writing past a short block.
  int64_t needed = (int64_t)sb->length + (int64_t)n + 1;
  if (n < 0 || needed > 0x7FFFFFFF / 3) {
    ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n", (unsigned long long)needed);
    return;
  }
  int cap = (sb->capacity != 0 ? sb->capacity : n) * 3 / 2;
  if (cap < (sb->length + n) * 3 / 2) cap = (sb->length + n) * 3 / 2;
  if (cap < sb->length + n + 1) cap = sb->length + n + 1;
  char* block = (char*)MemAlloc_CodeMain((size_t)cap);
  if (sb->text) {
    std::memcpy(block, sb->text, (size_t)sb->length + 1);
    MemFree(sb->text);
  } else {
    block[0] = 0;
  }
  sb->text = block;
  sb->capacity = cap;
}

void StringBuilder_AppendN(StringBuilder* sb, const char* text, int n) {
  StringBuilder_Reserve(sb, n);
  if (sb->capacity - sb->length - 1 < n) return;  // refused while errors are suppressed
  std::memcpy(sb->text + sb->length, text, (size_t)n);
  sb->length += n;
  sb->text[sb->length] = 0;
}

void StringBuilder_Append(StringBuilder* sb, const char* text) {
  if (!text) return;
  StringBuilder_AppendN(sb, text, (int)std::strlen(text));
}

void StringBuilder_Printf(StringBuilder* sb, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (n > 0) {
    StringBuilder_Reserve(sb, n);
    if (sb->capacity - sb->length - 1 < n) {
      va_end(args);
      return;
    }
    std::vsnprintf(sb->text + sb->length, (size_t)n + 1, format, args);
    sb->length += n;
  }
  va_end(args);
}

void StringBuilder_Free(StringBuilder* sb) {
  MemFree(sb->text);
  sb->text = nullptr;
  sb->capacity = 0;
  sb->length = 0;
}

// --- scratch pool ----------------------------------------------------------------------

struct StringPoolBlock {
  StringPoolBlock* next;
};
StringPoolState g_StringPool;

void* StringPool_Reserve(int n) {
  // Keep every reservation 8-byte aligned: values are stored in the pool too.
  n = (n + 7) & ~7;
  if (g_StringPool.remaining < n) {
    g_StringPool.capacity = g_StringPool.capacity * 3 / 2;
    if (g_StringPool.capacity < n) g_StringPool.capacity = n * 3 / 2;
    StringPoolBlock* block = (StringPoolBlock*)MemAlloc_CodeMain((size_t)g_StringPool.capacity + 8);
    block->next = g_StringPool.overflow;
    g_StringPool.overflow = block;
    g_StringPool.cursor = (char*)block + 8;
    g_StringPool.remaining = g_StringPool.capacity;
  }
  char* p = g_StringPool.cursor;
  g_StringPool.cursor += n;
  g_StringPool.remaining -= n;
  return p;
}

char* StringPool_Dup(const char* text) {
  if (!text) text = "";
  size_t len = std::strlen(text);
  char* p = (char*)StringPool_Reserve((int)len + 1);
  std::memcpy(p, text, len + 1);
  return p;
}

void StringPool_FreeAll() {
  while (g_StringPool.overflow) {
    StringPoolBlock* next = g_StringPool.overflow->next;
    MemFree(g_StringPool.overflow);
    g_StringPool.overflow = next;
  }
  if (g_StringPool.capacity != g_StringPool.mainSize) {
    MemFree(g_StringPool.main);
    g_StringPool.main = g_StringPool.capacity ? (char*)MemAlloc_CodeMain((size_t)g_StringPool.capacity) : nullptr;
    g_StringPool.mainSize = g_StringPool.capacity;
  }
  g_StringPool.cursor = g_StringPool.main;
  g_StringPool.remaining = g_StringPool.mainSize;
}

void StringPool_Reset() {
  StringPool_FreeAll();
  MemFree(g_StringPool.main);
  g_StringPool = StringPoolState{};
}

int StringPool_Capacity() { return g_StringPool.capacity; }
