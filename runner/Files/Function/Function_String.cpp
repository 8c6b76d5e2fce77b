// The string built-ins, the UTF-8 helpers and the placeholder formatter. Positions
// count characters from 1, except in the byte built-ins, which count bytes from 1.
#include "Files/Function/Function_String.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Array.h"
#include "Files/Function/Function_ArrayInternal.h"
#include "Files/Function/Function_MathsTable.h"
#include "Platform/MemoryManager.h"
#include "host/HostLocale.h"

// --- UTF-8 helpers -------------------------------------------------------------------------------

const char* UTF8_Next(const char* p) {
  if (!*p) return p;
  int n = UTF8_LeadLength((unsigned char)*p);
  for (int i = 1; i < n; ++i) {
    if (!p[i]) return p + i;
  }
  return p + n;
}

uint32_t UTF8_GetChar(const char** cursor) {
  const unsigned char* p = (const unsigned char*)*cursor;
  uint32_t lead = p[0];
  if (!lead) return 0;
  int n = UTF8_LeadLength((unsigned char)lead);
  // Continuation bytes cut off by the terminator read as 0; the cursor stops there.
  uint32_t b[3] = {0, 0, 0};
  int have = 1;
  for (; have < n && p[have]; ++have) b[have - 1] = p[have];
  *cursor += have;
  switch (n) {
    case 1:
      return lead;
    case 2:
      return (lead & 0x1F) << 6 | (b[0] & 0x3F);
    case 3:
      return (lead & 0x0F) << 12 | (b[0] & 0x3F) << 6 | (b[1] & 0x3F);
    default:
      return (lead & 0x07) << 18 | (b[0] & 0x3F) << 12 | (b[1] & 0x3F) << 6 | (b[2] & 0x3F);
  }
}

uint32_t UTF8_PeekChar(const char* p) { return UTF8_GetChar(&p); }

void UTF8_PutChar(char** cursor, uint32_t code) {
  unsigned char* p = (unsigned char*)*cursor;
  if (code < 0x80) {
    *p++ = (unsigned char)code;
  } else if (code < 0x800) {
    *p++ = (unsigned char)(0xC0 | (code >> 6));
    *p++ = (unsigned char)(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    *p++ = (unsigned char)(0xE0 | (code >> 12));
    *p++ = (unsigned char)(0x80 | ((code >> 6) & 0x3F));
    *p++ = (unsigned char)(0x80 | (code & 0x3F));
  } else {
    *p++ = (unsigned char)(0xF0 | ((code >> 18) & 0x07));
    *p++ = (unsigned char)(0x80 | ((code >> 12) & 0x3F));
    *p++ = (unsigned char)(0x80 | ((code >> 6) & 0x3F));
    *p++ = (unsigned char)(0x80 | (code & 0x3F));
  }
  *cursor = (char*)p;
}

// Whole aligned words are read, which may reach past the terminator inside the last
// word (never past its page): the address sanitizer is told so.
__attribute__((no_sanitize_address)) int UTF8_Length(const char* text) {
  const unsigned char* p = (const unsigned char*)text;
  int64_t bytes = 0, continuation = 0;
  for (; ((uintptr_t)p & 7) != 0; ++p, ++bytes) {
    if (!*p) return (int)(bytes - continuation);
    continuation += (*p & 0xC0) == 0x80;
  }
  constexpr uint64_t kLow = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  for (;;) {
    uint64_t w = *(const uint64_t*)p;
    if (((w - kLow) & ~w & kHigh) != 0) break;  // a zero byte in this word
    // Bit 7 set and bit 6 clear: a continuation byte.
    continuation += __builtin_popcountll(w & ~(w << 1) & kHigh);
    bytes += 8;
    p += 8;
  }
  for (; *p; ++p, ++bytes) continuation += (*p & 0xC0) == 0x80;
  return (int)(bytes - continuation);
}

int UTF8_Compare(const char* a, const char* b) {
  for (;;) {
    uint32_t ca = UTF8_GetChar(&a), cb = UTF8_GetChar(&b);
    if (!ca) return (int)ca - (int)cb;
    if (Host_LocaleToLower(ca & 0xFFFF) != Host_LocaleToLower(cb & 0xFFFF)) return (int)ca - (int)cb;
  }
}

int UTF8_CompareN(const char* a, const char* b, int n) {
  if (n < 1) n = 1;
  for (int i = 0; i < n; ++i) {
    uint32_t ca = UTF8_GetChar(&a), cb = UTF8_GetChar(&b);
    if (ca != cb) return (int)ca - (int)cb;
    if (!ca) return 0;
  }
  return 0;
}

const char* UTF8_FindLast(const char* text, char c1, char c2) {
  const char* p = text + std::strlen(text);
  while (p > text) {
    --p;
    while (p > text && ((unsigned char)*p & 0xC0) == 0x80) --p;
    if (*p == c1 || *p == c2) return p;
  }
  return nullptr;
}

bool UTF8_IsWhitespace(const char* p) {
  uint32_t c = UTF8_PeekChar(p);
  if ((c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0x180E) return true;
  if (c >= 0x2000 && c <= 0x200D) return true;
  return c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x2060 || c == 0x3000 || c == 0xFEFF;
}

void String_FormatPlaceholders(StringBuilder* out, const char* format, const char* const* texts, int count) {
  if (!format) format = "";
  if (count <= 0) {
    StringBuilder_Append(out, format);
    return;
  }
  StringBuilder_Reserve(out, (int)std::strlen(format));
  const char* copied = format;  // text before p not yet appended
  const char* p = format;
  while (*p) {
    if (*p == '{') {
      // "{i}" exactly as the index prints: no sign, no leading zeros.
      const char* d = p + 1;
      int64_t index = 0;
      int digits = 0;
      while (*d >= '0' && *d <= '9' && digits < 10) index = index * 10 + (*d++ - '0'), ++digits;
      bool canonical = digits > 0 && !(digits > 1 && p[1] == '0');
      if (canonical && *d == '}' && index < count) {
        StringBuilder_AppendN(out, copied, (int)(p - copied));
        StringBuilder_Append(out, texts[index]);
        p = d + 1;
        copied = p;
        continue;
      }
    }
    p = UTF8_Next(p);
  }
  StringBuilder_AppendN(out, copied, (int)(p - copied));
}

double KTS_string_byte_at(const char* text, int32_t position) {
  int64_t length = (int64_t)std::strlen(text);
  if (length == 0) return 0.0;  // no byte to give
  int64_t i = (int64_t)position - 1;
  if (i < 0) i = 0;
  if (i > length - 1) i = length - 1;
  return (double)(unsigned char)text[i];
}

// --- helpers of the built-ins ------------------------------------------------------------------

namespace {
inline const char* Text(RValue* args, int i) { return QXGetArgString(args, i); }

// A new string value of n bytes of p.
void SetStringN(RValue* out, const char* p, size_t n) { RValue_SetStringN(out, p, (size_t)StrNLen(p, (int)n)); }

void SetBuilt(RValue* out, const StringBuilder* sb) { RValue_SetStringCopy(out, StringBuilder_Text(sb)); }

// Skips n characters; *ended tells whether the text ended before all were skipped.
const char* Skip(const char* p, int64_t n, bool* ended) {
  *ended = false;
  for (int64_t i = 0; i < n; ++i) {
    const unsigned char c = (unsigned char)*p;
    if (!c) {
      *ended = true;
      return p;
    }
    p = c < 0x80 ? p + 1 : UTF8_Next(p);
  }
  return p;
}

// The text of one value as QXGetArgString gives it.
inline const char* ValueText(RValue* v) { return QXGetArgString(v, 0); }

// Bytes of sub match at p, with at least its length left before the end.
// The first byte is tested inline: most character starts fail there.
inline bool MatchAt(const char* p, const char* end, const char* sub, size_t subLength) {
  if ((size_t)(end - p) < subLength) return false;
  return subLength == 0 || (*p == *sub && std::memcmp(p, sub, subLength) == 0);
}

// Holds a counted reference on a string argument while script code may run, so that
// a called function that overwrites the variable it came from cannot free the text.
struct TextKeeper {
  RefString* record = nullptr;
  explicit TextKeeper(const RValue* v) {
    if (RValue_Kind(v) == VALUE_STRING && v->pRefString) {
      record = v->pRefString;
      record->IncRef();
    }
  }
  ~TextKeeper() {
    if (record) record->DecRef();
  }
  TextKeeper(const TextKeeper&) = delete;
  TextKeeper& operator=(const TextKeeper&) = delete;
};

// A real read as a range argument: clamped first, truncated after.
inline double RangeArg(RValue* args, int argc, int i, double fallback) {
  return argc > i ? QXGetArgReal(args, i) : fallback;
}
}  // namespace

// --- string and formatting -------------------------------------------------------------------------

void F_String(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc <= 0) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  if (argc >= 2 && RValue_Kind(&args[0]) == VALUE_STRING) {
    constexpr int kInline = 16;
    const char* inlineTexts[kInline];
    const char** texts = inlineTexts;
    if (argc - 1 > kInline) texts = (const char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)(argc - 1));
    struct Free {
      const char** p;
      const char** inl;
      ~Free() {
        if (p != inl) MemFree(p);
      }
    } release{texts, inlineTexts};
    for (int i = 1; i < argc; ++i) texts[i - 1] = Text(args, i);
    ScopedStringBuilder sb;
    String_FormatPlaceholders(&sb.sb, RefString_Text(args[0].pRefString), texts, argc - 1);
    SetBuilt(&result, &sb.sb);
    return;
  }
  if (RValue_Kind(&args[0]) == VALUE_STRING) {
    RValue_Assign(&result, &args[0]);
    return;
  }
  RValue_SetStringCopy(&result, Text(args, 0));
}

void F_StringExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (RValue_Kind(&args[0]) != VALUE_STRING) {
    ReportRuntimeError("string_ext :: argument 0 is not a string");
    return;
  }
  if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
    ReportRuntimeError("string_ext :: argument 1 is not an array");
    return;
  }
  RefDynamicArrayOfRValue* a = args[1].pArray;
  int n = a ? a->m_length : 0;
  const char** texts = n ? (const char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)n) : nullptr;
  struct Free {
    const char** p;
    ~Free() { MemFree(p); }
  } release{texts};
  for (int i = 0; i < n; ++i) texts[i] = ValueText(&a->m_pElements[i]);
  ScopedStringBuilder sb;
  String_FormatPlaceholders(&sb.sb, RefString_Text(args[0].pRefString), texts, n);
  SetBuilt(&result, &sb.sb);
}

void F_StringFormat(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (RValue_Kind(&args[0]) == VALUE_STRING) {
    RValue_Assign(&result, &args[0]);
    return;
  }
  double value = QXGetArgReal(args, 0);
  int64_t total = QXGetArgInt32(args, 1);
  int64_t decimals = QXGetArgInt32(args, 2);
  if (total < 0) total = 0;
  if (decimals < 0) decimals = 0;
  int64_t width = decimals > 0 ? total + decimals + 1 : total;
  // The text is cut to the 255 characters of the formatting buffer. Bounding width and
  // precision first changes none of those characters (a double has at most 1074
  // digits after the point) and keeps the formatter's work small.
  if (width > 1500) width = 1500;
  if (decimals > 1100) decimals = 1100;
  char text[256];
  std::snprintf(text, sizeof text, "%*.*f", (int)width, (int)decimals, value);
  RValue_SetStringCopy(&result, text);
}

// --- lengths and bytes -----------------------------------------------------------------------

void F_StringLength(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, UTF8_Length(Text(args, 0)));
}

void F_StringByteLength(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, (double)std::strlen(Text(args, 0)));
}

void F_StringByteAt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  RValue_SetReal(&result, KTS_string_byte_at(text, QXGetArgInt32(args, 1)));
}

void F_StringSetByteAt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  int32_t position = QXGetArgInt32(args, 1);
  int32_t byte = QXGetArgInt32(args, 2);
  size_t length = std::strlen(text);
  if (position < 1 || (size_t)position > length) {
    ReportRuntimeError("string_set_byte_at : index beyond end of string");
    RValue_SetStringCopy(&result, text);  // what a suppressed error leaves
    return;
  }
  char local[256];
  char* copy = length < sizeof local ? local : (char*)MemAlloc_CodeMain(length + 1);
  std::memcpy(copy, text, length + 1);
  copy[position - 1] = (char)(byte & 0xFF);  // a 0 byte ends the text there
  RValue_SetStringCopy(&result, copy);
  if (copy != local) MemFree(copy);
}

// --- characters by position ---------------------------------------------------------------------

void F_StringCharAt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  int64_t position = QXGetArgInt32(args, 1);
  bool ended;
  const char* p = Skip(text, position > 1 ? position - 1 : 0, &ended);
  if (ended) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  SetStringN(&result, p, (size_t)(UTF8_Next(p) - p));
}

void F_StringOrdAt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  int64_t position = QXGetArgInt32(args, 1);
  bool ended;
  const char* p = Skip(text, position > 1 ? position - 1 : 0, &ended);
  RValue_SetReal(&result, ended ? -1.0 : (double)UTF8_PeekChar(p));
}

void F_StringCopy(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  int64_t position = QXGetArgInt32(args, 1);
  int64_t count = QXGetArgInt32(args, 2);
  bool ended;
  const char* from = Skip(text, position > 1 ? position - 1 : 0, &ended);
  if (ended) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  const char* to = Skip(from, count > 0 ? count : 0, &ended);
  // The walk stopped at the first 0, so the bytes hold none.
  RValue_SetStringN(&result, from, (size_t)(to - from));
}

void F_StringDelete(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  int64_t position = QXGetArgInt32(args, 1);
  int64_t count = QXGetArgInt32(args, 2);
  bool ended = true;
  const char* from = text;
  if (position >= 1 && count > 0) from = Skip(text, position - 1, &ended);
  if (ended) {
    RValue_SetStringCopy(&result, text);
    return;
  }
  const char* to = Skip(from, count, &ended);
  ScopedStringBuilder sb;
  StringBuilder_AppendN(&sb.sb, text, (int)(from - text));
  StringBuilder_Append(&sb.sb, to);
  SetBuilt(&result, &sb.sb);
}

void F_StringInsert(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* sub = Text(args, 0);
  const char* text = Text(args, 1);
  int64_t position = QXGetArgInt32(args, 2);
  bool ended;
  const char* at = Skip(text, position > 1 ? position - 1 : 0, &ended);
  ScopedStringBuilder sb;
  StringBuilder_AppendN(&sb.sb, text, (int)(at - text));
  StringBuilder_Append(&sb.sb, sub);
  StringBuilder_Append(&sb.sb, at);
  SetBuilt(&result, &sb.sb);
}

// --- searching -----------------------------------------------------------------------------------

namespace {
// The position (counting on from firstPosition) of the first character start at or
// after p where sub matches; 0 when none.
int64_t FindFrom(const char* p, const char* end, int64_t firstPosition, const char* sub, size_t subLength) {
  for (int64_t position = firstPosition;; ++position) {
    if ((size_t)(end - p) < subLength) return 0;
    if (MatchAt(p, end, sub, subLength)) return position;
    if (!*p) return 0;
    p = UTF8_Next(p);
  }
}

// Backward search from the character at p (whose position is given): the first
// match walking toward the start; 0 when none.
int64_t FindBackFrom(const char* text, const char* p, const char* end, int64_t position, const char* sub,
                     size_t subLength) {
  for (;;) {
    if (MatchAt(p, end, sub, subLength)) return position;
    if (p == text) return 0;
    --p;
    while (p > text && ((unsigned char)*p & 0xC0) == 0x80) --p;
    --position;
  }
}
}  // namespace

void F_StringPos(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* sub = Text(args, 0);
  const char* text = Text(args, 1);
  size_t subLength = std::strlen(sub), length = std::strlen(text);
  RValue_SetReal(&result, subLength > length ? 0.0 : (double)FindFrom(text, text + length, 1, sub, subLength));
}

void F_StringPosExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* sub = Text(args, 0);
  const char* text = Text(args, 1);
  int64_t start = QXGetArgInt32(args, 2);
  if (start < 0) {
    RValue_SetReal(&result, 0.0);
    return;
  }
  if (start == 0) start = 1;
  int64_t skipped = 0;
  const char* p = text;
  while (skipped < start - 1 && *p) p = UTF8_Next(p), ++skipped;
  size_t subLength = std::strlen(sub);
  const char* end = p + std::strlen(p);
  RValue_SetReal(&result, (double)FindFrom(p, end, skipped + 1, sub, subLength));
}

void F_StringLastPos(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* sub = Text(args, 0);
  const char* text = Text(args, 1);
  size_t subLength = std::strlen(sub), length = std::strlen(text);
  if (subLength > length || length == 0) {
    RValue_SetReal(&result, 0.0);
    return;
  }
  const char* end = text + length;
  const char* last = end - 1;
  while (last > text && ((unsigned char)*last & 0xC0) == 0x80) --last;
  RValue_SetReal(&result, (double)FindBackFrom(text, last, end, UTF8_Length(text), sub, subLength));
}

void F_StringLastPosExt(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* sub = Text(args, 0);
  const char* text = Text(args, 1);
  int64_t start = QXGetArgInt32(args, 2);
  if (start <= 0) {
    RValue_SetReal(&result, 0.0);
    return;
  }
  int64_t position = 1;
  const char* p = text;
  while (position < start && *p) p = UTF8_Next(p), ++position;
  const char* end = p + std::strlen(p);
  RValue_SetReal(&result, (double)FindBackFrom(text, p, end, position, sub, std::strlen(sub)));
}

void F_StringCount(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* sub = Text(args, 0);
  const char* text = Text(args, 1);
  size_t subLength = std::strlen(sub);
  const char* end = text + std::strlen(text);
  double count = 0;
  for (const char* p = text; *p; p = UTF8_Next(p)) count += MatchAt(p, end, sub, subLength);
  RValue_SetReal(&result, count);
}

void F_StringStartsWith(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  const char* prefix = Text(args, 1);
  size_t n = std::strlen(prefix);
  RValue_SetBool(&result, std::strlen(text) >= n && std::memcmp(text, prefix, n) == 0);
}

void F_StringEndsWith(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  const char* suffix = Text(args, 1);
  size_t n = std::strlen(suffix), length = std::strlen(text);
  RValue_SetBool(&result, length >= n && std::memcmp(text + length - n, suffix, n) == 0);
}

// --- building and filtering --------------------------------------------------------------------

void F_StringRepeat(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  int64_t n = QXGetArgInt32(args, 1);
  ScopedStringBuilder sb;
  if (n > 0) {
    int64_t length = (int64_t)std::strlen(text);
    int64_t total = length * n;
    if (total > 0x7FFFFFFF) total = 0x7FFFFFFF;  // the builder refuses it with its error
    StringBuilder_Reserve(&sb.sb, (int)total);
    if (sb.sb.capacity - 1 < total) return;  // refused while errors are suppressed
    for (int64_t i = 0; i < n; ++i) StringBuilder_AppendN(&sb.sb, text, (int)length);
  }
  SetBuilt(&result, &sb.sb);
}

namespace {
void Replace(RValue& result, RValue* args, bool all) {
  const char* text = Text(args, 0);
  const char* search = Text(args, 1);
  const char* replacement = Text(args, 2);
  size_t searchLength = std::strlen(search);
  if (searchLength == 0) {
    RValue_SetStringCopy(&result, text);
    return;
  }
  const char* end = text + std::strlen(text);
  ScopedStringBuilder sb;
  StringBuilder_Reserve(&sb.sb, (int)(end - text));
  const char* copied = text;
  const char* p = text;
  while (*p) {
    if (MatchAt(p, end, search, searchLength)) {
      StringBuilder_AppendN(&sb.sb, copied, (int)(p - copied));
      StringBuilder_Append(&sb.sb, replacement);
      p += searchLength;
      copied = p;
      if (!all) break;
      continue;
    }
    // On to the next character that begins with the search text's first byte.
    p = UTF8_Next(p);
    while (*p && *p != search[0]) p = UTF8_Next(p);
  }
  StringBuilder_Append(&sb.sb, copied);
  SetBuilt(&result, &sb.sb);
}

// Keeps the single-byte characters of the class; every multi-byte character goes.
void KeepClass(RValue& result, RValue* args, bool digits, bool letters) {
  const char* text = Text(args, 0);
  ScopedStringBuilder sb;
  StringBuilder_Reserve(&sb.sb, (int)std::strlen(text));
  for (const char* p = text; *p; p = UTF8_Next(p)) {
    char c = *p;
    bool isDigit = c >= '0' && c <= '9';
    bool isLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if ((digits && isDigit) || (letters && isLetter)) StringBuilder_AppendN(&sb.sb, p, 1);
  }
  SetBuilt(&result, &sb.sb);
}

void MapCase(RValue& result, RValue* args, bool upper) {
  const char* text = Text(args, 0);
  ScopedStringBuilder sb;
  StringBuilder_Reserve(&sb.sb, (int)std::strlen(text) + 4);
  for (const char* p = text; *p;) {
    uint32_t c = UTF8_GetChar(&p);
    if (c <= 0xFFFF) c = upper ? Host_LocaleToUpper(c) : Host_LocaleToLower(c);
    char encoded[4];
    char* e = encoded;
    UTF8_PutChar(&e, c);
    StringBuilder_AppendN(&sb.sb, encoded, (int)(e - encoded));
  }
  SetBuilt(&result, &sb.sb);
}
}  // namespace

void F_StringReplace(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Replace(result, args, false); }
void F_StringReplaceAll(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { Replace(result, args, true); }
void F_StringDigits(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { KeepClass(result, args, true, false); }
void F_StringLetters(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { KeepClass(result, args, false, true); }
void F_StringLettersdigits(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  KeepClass(result, args, true, true);
}
void F_StringLower(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { MapCase(result, args, false); }
void F_StringUpper(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { MapCase(result, args, true); }

void F_StringHashToNewline(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* text = Text(args, 0);
  ScopedStringBuilder sb;
  StringBuilder_Reserve(&sb.sb, (int)std::strlen(text) + 8);
  for (const char* p = text; *p; ++p) {
    if (*p != '#') {
      StringBuilder_AppendN(&sb.sb, p, 1);
    } else if (p > text && p[-1] == '\\') {
      // The one backslash before it goes; the '#' stays.
      --sb.sb.length;
      sb.sb.text[sb.sb.length] = 0;
      StringBuilder_AppendN(&sb.sb, "#", 1);
    } else {
      StringBuilder_AppendN(&sb.sb, "\r\n", 2);
    }
  }
  SetBuilt(&result, &sb.sb);
}

void F_StringConcat(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1) {
    ReportRuntimeError("string_concat :: needs at least 1 argument to operate on");
    return;
  }
  ScopedStringBuilder sb;
  for (int i = 0; i < argc; ++i) StringBuilder_Append(&sb.sb, Text(args, i));
  SetBuilt(&result, &sb.sb);
}

void F_StringJoin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ScopedStringBuilder sb;
  if (argc > 1) {
    const char* delimiter = Text(args, 0);
    for (int i = 1; i < argc; ++i) {
      if (i > 1) StringBuilder_Append(&sb.sb, delimiter);
      StringBuilder_Append(&sb.sb, Text(args, i));
    }
  }
  SetBuilt(&result, &sb.sb);
}

namespace {
// string_concat_ext and string_join_ext: the range rule of the array built-ins.
void BuildRange(RValue& result, RefDynamicArrayOfRValue* a, int argc, RValue* args, int first, const char* delimiter) {
  int32_t n = a ? a->m_length : 0;
  ArrayRange r = Range_Select(n, RangeArg(args, argc, first, 0.0), RangeArg(args, argc, first + 1, (double)n));
  ScopedStringBuilder sb;
  for (int32_t k = 0; k < r.count; ++k) {
    if (k > 0 && delimiter) StringBuilder_Append(&sb.sb, delimiter);
    StringBuilder_Append(&sb.sb, ValueText(&a->m_pElements[r.At(k)]));
  }
  SetBuilt(&result, &sb.sb);
}
}  // namespace

void F_StringConcatExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1 || RValue_Kind(&args[0]) != VALUE_ARRAY) {
    ReportRuntimeError("string_build_ext :: argument 0 is not an array");
    return;
  }
  BuildRange(result, args[0].pArray, argc, args, 1, nullptr);
}

void F_StringJoinExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 2) {
    RValue_SetStringCopy(&result, "");
    return;
  }
  if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
    ReportRuntimeError("string_build_ext :: argument 1 is not an array");
    return;
  }
  const char* delimiter = Text(args, 0);
  BuildRange(result, args[1].pArray, argc, args, 2, delimiter);
}

// --- trimming --------------------------------------------------------------------------------------

namespace {
// The trim list: every element a string. Empty strings never match, so that one can
// not be removed over and over.
struct TrimList {
  const char** texts = nullptr;
  size_t* lengths = nullptr;
  int count = 0;
  ~TrimList() {
    MemFree(texts);
    MemFree(lengths);
  }
};

bool ReadTrimList(RValue* args, const char* name, TrimList* list) {
  RefDynamicArrayOfRValue* a = QXGetArgArray(args, 1, false);
  if (!a) return false;
  int n = a->m_length;
  if (n > 0) {
    list->texts = (const char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)n);
    list->lengths = (size_t*)MemAlloc_CodeMain(sizeof(size_t) * (size_t)n);
  }
  for (int i = 0; i < n; ++i) {
    const RValue* e = &a->m_pElements[i];
    if (RValue_Kind(e) != VALUE_STRING) {
      ReportRuntimeError("%s :: argument1 should be an array of strings", name);
      return false;
    }
    const char* t = RefString_Text(e->pRefString);
    size_t length = std::strlen(t);
    if (length == 0) continue;
    list->texts[list->count] = t;
    list->lengths[list->count++] = length;
  }
  return true;
}

// Trims [*begin, *end) in place: from the start, then from the end.
void TrimRange(const char** begin, const char** end, bool start, bool finish, const TrimList* list) {
  const char* b = *begin;
  const char* e = *end;
  if (start) {
    if (!list) {
      while (b < e && UTF8_IsWhitespace(b)) b = UTF8_Next(b);
    } else {
      for (int i = 0; i < list->count;) {
        if ((size_t)(e - b) >= list->lengths[i] && std::memcmp(b, list->texts[i], list->lengths[i]) == 0) {
          b += list->lengths[i];
          i = 0;
        } else {
          ++i;
        }
      }
    }
  }
  if (finish) {
    if (!list) {
      // Up to the end of the last character that is not whitespace.
      const char* keep = b;
      for (const char* p = b; p < e; p = UTF8_Next(p)) {
        if (!UTF8_IsWhitespace(p)) keep = UTF8_Next(p);
      }
      e = keep < e ? keep : e;
    } else {
      for (int i = 0; i < list->count;) {
        if ((size_t)(e - b) >= list->lengths[i] && std::memcmp(e - list->lengths[i], list->texts[i], list->lengths[i]) == 0) {
          e -= list->lengths[i];
          i = 0;
        } else {
          ++i;
        }
      }
    }
  }
  *begin = b;
  *end = e;
}

void Trim(RValue& result, int argc, RValue* args, const char* countMessage, const char* name, bool start, bool finish) {
  if (argc != 1 && argc != 2) {
    ReportRuntimeError("%s", countMessage);
    return;
  }
  const char* text = Text(args, 0);
  TrimList list;
  if (argc == 2 && !ReadTrimList(args, name, &list)) return;
  const char* begin = text;
  const char* end = text + std::strlen(text);
  TrimRange(&begin, &end, start, finish, argc == 2 ? &list : nullptr);
  SetStringN(&result, begin, (size_t)(end - begin));
}
}  // namespace

void F_StringTrim(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Trim(result, argc, args, "string_trim :: function expects either 1 or 2 arguments", "string_trim", true, true);
}
void F_StringTrimStart(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Trim(result, argc, args, "string_trim_start:: function expects either 1 or 2 arguments", "string_trim_start", true,
       false);
}
void F_StringTrimEnd(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Trim(result, argc, args, "string_trim_end :: function expects either 1 or 2 arguments", "string_trim_end", false,
       true);
}

// --- splitting -------------------------------------------------------------------------------------

namespace {
struct Piece {
  const char* p;
  int32_t n;
};

// Pieces collected first, so the result array is made at its full length once.
struct Pieces {
  Piece* items = nullptr;
  int32_t count = 0, capacity = 0;
  ~Pieces() { MemFree(items); }
  void Add(const char* p, const char* end, bool removeEmpty) {
    if (removeEmpty && p == end) return;
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 8;
      items = (Piece*)MemRealloc_CodeMain(items, sizeof(Piece) * (size_t)capacity);
    }
    items[count++] = {p, (int32_t)(end - p)};
  }
};

void StorePieces(RValue& result, const Pieces& pieces) {
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), pieces.count);
  for (int32_t i = pieces.count - 1; i >= 0; --i) SetStringN(&out->m_pElements[i], pieces.items[i].p, (size_t)pieces.items[i].n);
  RValue_Assign(&result, made.get());
}

// The one-element result that holds the first argument's value itself.
void StoreWhole(RValue& result, const RValue* value) {
  RValueHolder made;
  RefDynamicArrayOfRValue* out = Array_NewOwned(made.get(), 1);
  {
    GCRootScope root(out);
    RValue_Assign(&out->m_pElements[0], value);
  }
  RValue_Assign(&result, made.get());
}

// The optional flag and maximum of the split built-ins; false when the maximum rules
// the split out.
bool SplitOptions(int argc, RValue* args, bool* removeEmpty, int64_t* maxSplits) {
  *removeEmpty = argc > 2 && QXGetArgBool(args, 2);
  *maxSplits = 2147483647;
  if (argc > 3) {
    double m = QXGetArgReal(args, 3);
    if (!(m > 0)) return false;
    *maxSplits = m > 2147483647.0 ? 2147483647 : (int64_t)m;
    if (*maxSplits <= 0) *maxSplits = 1;
  }
  return true;
}
}  // namespace

void F_StringSplit(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const char* text = Text(args, 0);
  const char* delimiter = Text(args, 1);
  bool removeEmpty;
  int64_t maxSplits;
  size_t dn = std::strlen(delimiter);
  if (!SplitOptions(argc, args, &removeEmpty, &maxSplits) || dn == 0) {
    StoreWhole(result, &args[0]);
    return;
  }
  const char* end = text + std::strlen(text);
  Pieces pieces;
  const char* from = text;
  int64_t splits = 0;
  for (const char* p = text; (size_t)(end - p) >= dn && splits < maxSplits;) {
    if (MatchAt(p, end, delimiter, dn)) {
      pieces.Add(from, p, removeEmpty);
      p += dn;
      from = p;
      ++splits;
    } else {
      p = UTF8_Next(p);
    }
  }
  pieces.Add(from, end, removeEmpty);
  StorePieces(result, pieces);
}

void F_StringSplitExt(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const char* text = Text(args, 0);
  if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
    ReportRuntimeError("string_split_ext :: argument 1 is not an array");
    Array_NewOwned(&result, 0);
    return;
  }
  bool removeEmpty;
  int64_t maxSplits;
  if (!SplitOptions(argc, args, &removeEmpty, &maxSplits)) {
    StoreWhole(result, &args[0]);
    return;
  }
  RefDynamicArrayOfRValue* list = args[1].pArray;
  int n = list ? list->m_length : 0;
  const char** delimiters = n ? (const char**)MemAlloc_CodeMain(sizeof(char*) * (size_t)n) : nullptr;
  size_t* lengths = n ? (size_t*)MemAlloc_CodeMain(sizeof(size_t) * (size_t)n) : nullptr;
  struct Free {
    const char** d;
    size_t* l;
    ~Free() {
      MemFree(d);
      MemFree(l);
    }
  } release{delimiters, lengths};
  size_t shortest = 0;
  for (int i = 0; i < n; ++i) {
    delimiters[i] = ValueText(&list->m_pElements[i]);
    lengths[i] = std::strlen(delimiters[i]);
    if (lengths[i] && (!shortest || lengths[i] < shortest)) shortest = lengths[i];
  }
  const char* end = text + std::strlen(text);
  Pieces pieces;
  const char* from = text;
  int64_t splits = 0;
  // The walk goes on while some non-empty delimiter still fits in the rest.
  for (const char* p = text; shortest && (size_t)(end - p) >= shortest && splits < maxSplits;) {
    int match = -1;
    for (int i = 0; i < n && match < 0; ++i) {
      if (lengths[i] && MatchAt(p, end, delimiters[i], lengths[i])) match = i;
    }
    if (match < 0) {
      p = UTF8_Next(p);
      continue;
    }
    pieces.Add(from, p, removeEmpty);
    p += lengths[match];
    from = p;
    ++splits;
  }
  pieces.Add(from, end, removeEmpty);
  StorePieces(result, pieces);
}

// --- string_foreach --------------------------------------------------------------------------------

void F_StringForeach(RValue&, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  TextKeeper keep(&args[0]);
  const char* text = Text(args, 0);
  RValue* fn = QXGetArgFunction(args, 1, self, other);
  if (!fn) return;
  int64_t c = UTF8_Length(text);
  double position = RangeArg(args, argc, 2, 1.0);
  double length = RangeArg(args, argc, 3, (double)c);
  if (std::isnan(position)) position = 1;
  if (std::isnan(length)) length = 0;
  double startD = position > 0 ? position - 1 : (position == 0 ? 0 : (c + position > 0 ? c + position : 0));
  if (startD > (double)c) startD = (double)c;
  int64_t start = (int64_t)startD;
  int64_t count;
  int direction = 1;
  if (length >= 0) {
    count = (int64_t)std::fmin(length, (double)(c - start));
  } else {
    direction = -1;
    count = (int64_t)std::fmin(-length, (double)(start + 1));
    if (start >= c && count > 0) {
      // One past the last character holds none: begin at the last one.
      start = c - 1;
      --count;
    }
  }
  if (count <= 0) return;
  // Character starts by a forward walk: with text that is not valid UTF-8 the walk
  // may find fewer than the count, and those past its end visit the empty text.
  int32_t* starts = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)(c + 1));
  struct Free {
    int32_t* p;
    ~Free() { MemFree(p); }
  } release{starts};
  int64_t found = 0;
  for (const char* p = text; *p && found < c; p = UTF8_Next(p)) starts[found++] = (int32_t)(p - text);
  const int32_t textLength = (int32_t)std::strlen(text);
  starts[found] = textLength;
  for (int64_t k = 0; k < count; ++k) {
    int64_t index = start + direction * k;
    RValue callArgs[2];
    RValue_InitUndefined(&callArgs[0]);
    if (index < found) {
      SetStringN(&callArgs[0], text + starts[index], (size_t)(starts[index + 1] - starts[index]));
    } else {
      RValue_SetStringCopy(&callArgs[0], "");
    }
    RValue_InitReal(&callArgs[1], (double)(index + 1));
    struct Release {
      RValue* v;
      ~Release() { RValue_DestroyNoThrow(v); }
    } releaseArg{&callArgs[0]};
    RValueHolder ignored;
    CallMethodValue(self, other, ignored.get(), fn, 2, callArgs);
  }
}
