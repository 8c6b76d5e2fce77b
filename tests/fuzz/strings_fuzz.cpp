// Feeds arbitrary bytes to the string built-ins as script texts: the input is split
// at its first two zero bytes into a text, a second text and bytes that give two
// numbers. Texts need not be valid UTF-8 and may end inside a sequence; no walk may
// read past the terminator. Errors are held back, as while runtime errors are muted.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_MathsTable.h"
#include "Files/Function/Function_String.h"
#include "Platform/MemoryManager.h"

namespace {
std::string Segment(const uint8_t*& p, const uint8_t* end) {
  const uint8_t* zero = (const uint8_t*)std::memchr(p, 0, (size_t)(end - p));
  const uint8_t* stop = zero ? zero : end;
  std::string s((const char*)p, (size_t)(stop - p));
  p = zero ? zero + 1 : end;
  return s;
}

int32_t Number(const uint8_t*& p, const uint8_t* end) {
  int32_t v = 0;
  for (int i = 0; i < 2 && p < end; ++i) v = (v << 8) | *p++;
  return (int32_t)(int16_t)v;  // small positions, either sign
}

struct Args {
  RValue v[4];
  Args(const std::string& a, const std::string& b, double x, double y) {
    RValue_InitString(&v[0], a.c_str());
    RValue_InitString(&v[1], b.c_str());
    RValue_InitReal(&v[2], x);
    RValue_InitReal(&v[3], y);
  }
  ~Args() {
    for (RValue& r : v) RValue_Free(&r);
  }
};

typedef void (*Builtin)(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*);
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_Error.suppressErrors = true;
  const uint8_t* p = data;
  const uint8_t* end = data + size;
  std::string text = Segment(p, end);
  std::string sub = Segment(p, end);
  int32_t a = Number(p, end), b = Number(p, end);

  // (text, number, number) and (sub, text, number) shapes.
  const Builtin onText[] = {F_StringLength, F_StringCharAt, F_StringOrdAt,  F_StringCopy,  F_StringDelete,
                            F_StringByteAt, F_StringSetByteAt, F_StringUpper, F_StringLower, F_StringDigits,
                            F_StringLettersdigits, F_StringHashToNewline, F_StringTrim, F_StringTrimEnd};
  const Builtin onPair[] = {F_StringPos, F_StringPosExt, F_StringLastPos, F_StringLastPosExt, F_StringCount,
                            F_StringInsert, F_StringStartsWith, F_StringEndsWith};
  RValue result;
  RValue_InitUndefined(&result);
  {
    Args args(text, sub, a, b);
    RValue shifted[3] = {args.v[0], args.v[2], args.v[3]};
    for (Builtin f : onText) f(result, nullptr, nullptr, 3, shifted);
    RValue pair[3] = {args.v[1], args.v[0], args.v[2]};
    for (Builtin f : onPair) f(result, nullptr, nullptr, 3, pair);
    RValue replace[3] = {args.v[0], args.v[1], args.v[1]};
    F_StringReplaceAll(result, nullptr, nullptr, 3, replace);
    F_StringReplace(result, nullptr, nullptr, 3, replace);
    RValue format[2] = {args.v[0], args.v[1]};
    F_String(result, nullptr, nullptr, 2, format);
    RValue repeat[2] = {args.v[1], args.v[2]};
    repeat[1].val = (double)(a & 15);
    F_StringRepeat(result, nullptr, nullptr, 2, repeat);
  }
  // Every helper on the raw text, cut wherever the input ends.
  UTF8_Length(text.c_str());
  UTF8_Compare(text.c_str(), sub.c_str());
  UTF8_CompareN(text.c_str(), sub.c_str(), a);
  UTF8_FindLast(text.c_str(), '/', '\\');
  for (const char* q = text.c_str(); *q; q = UTF8_Next(q)) UTF8_IsWhitespace(q);
  RValue_Free(&result);
  g_Error.suppressErrors = false;
  g_Error.errorSuppressed = false;
  return 0;
}
