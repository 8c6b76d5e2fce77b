#pragma once
// Immutable, reference-counted UTF-8 text shared by every string value holding it.
#include <cstddef>
#include <cstdint>

struct RValue;

struct RefString {
  char* m_pText;
  int32_t m_refCount;
  int32_t m_length;  // sign bit set: the record does not own the text

  explicit RefString(const char* text);  // owning copy, count 1
  static RefString* MakeStatic(const char* text);  // borrowed text, count 1
  // A record with its own copy of the n bytes (and a 0 after them) in the same block:
  // one allocation for record and text. Count 1.
  static RefString* MakeN(const char* text, size_t n);

  const char* Text() const { return m_pText ? m_pText : ""; }
  int32_t Length() const { return m_length & 0x7FFFFFFF; }
  bool OwnsText() const { return m_length >= 0; }

  void IncRef() { ++m_refCount; }
  // Drops one count; at zero frees the owned text and the record. The count drops
  // atomically, with no lock: releases on several threads need none.
  void DecRef();
  bool TextInRecord() const { return m_pText == reinterpret_cast<const char*>(this + 1); }

  static bool ParseNumber(const char* text, double* out);
};

// Text of a string value, the empty text for a null record or text.
const char* RefString_Text(const RefString* s);
// Its length in bytes (that of RefString_Text).
inline int32_t RefString_Length(const RefString* s) { return s ? s->Length() : 0; }

extern const char* const EmptyString;

char* QXStrDup(const char* text);
char* String_Concat(const char* a, const char* b);
int StrNLen(const char* text, int n);

bool String_ParseBool(const char* text, bool* out);
bool String_ToBool(const char* text, bool report, bool* failed);
double String_ToReal(const char* text, bool report, bool* failed);
int64_t String_ToInt64(const char* text, bool report, bool* failed);
bool String_ParseInt32(const char* text, int32_t* out);
bool String_ParseInt64(const char* text, int64_t* out);

// Growable text, grown by half each time it runs out.
struct StringBuilder {
  char* text = nullptr;
  int32_t capacity = 0;
  int32_t length = 0;
};
void StringBuilder_Reserve(StringBuilder* sb, int n);
void StringBuilder_Append(StringBuilder* sb, const char* text);
void StringBuilder_AppendN(StringBuilder* sb, const char* text, int n);
[[gnu::format(printf, 2, 3)]] void StringBuilder_Printf(StringBuilder* sb, const char* format, ...);
void StringBuilder_Free(StringBuilder* sb);
inline const char* StringBuilder_Text(const StringBuilder* sb) { return sb->text ? sb->text : ""; }
// A builder freed on every exit, also when an error leaves the scope.
struct ScopedStringBuilder {
  StringBuilder sb;
  ScopedStringBuilder() = default;
  ~ScopedStringBuilder() { StringBuilder_Free(&sb); }
  ScopedStringBuilder(const ScopedStringBuilder&) = delete;
  ScopedStringBuilder& operator=(const ScopedStringBuilder&) = delete;
};

// Per-frame scratch memory: valid until the next StringPool_FreeAll. The pool grows by
// overflow blocks during a frame and, at the frame's end, folds them into one main
// block of the largest capacity needed so that the next frame fits in it.
struct StringPoolBlock;
struct StringPoolState {
  char* main = nullptr;
  int mainSize = 0;
  char* cursor = nullptr;
  int remaining = 0;
  int capacity = 0;
  StringPoolBlock* overflow = nullptr;
  bool operator==(const StringPoolState&) const = default;
};
extern StringPoolState g_StringPool;
void* StringPool_Reserve(int n);
char* StringPool_Dup(const char* text);
// The frame's end: the text handed out is gone, the main block keeps its size.
void StringPool_FreeAll();
// No pool at all: the start values.
void StringPool_Reset();
int StringPool_Capacity();
