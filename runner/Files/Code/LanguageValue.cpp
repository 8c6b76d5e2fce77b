// Conversions and comparisons of the script language's own rules.
#include "Files/Code/LanguageValue.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/VariableAccess.h"

namespace {
inline bool IsNumberLike(uint32_t k) { return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_REF; }

inline bool IsPrimitive(uint32_t k) {
  return IsNumberLike(k) || k == VALUE_STRING || k == VALUE_UNDEFINED || k == VALUE_NULL || k == VALUE_BOOL;
}

// The numeric value of a number-like or bool value.
double NumberOf(const RValue* v) {
  switch (RValue_Kind(v)) {
    case VALUE_INT32:
    case VALUE_REF:
      return (double)v->v32;
    case VALUE_INT64:
      return (double)v->v64;
    default:
      return v->val;
  }
}

double BitsToDouble(uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof(d));
  return d;
}
const double kNaN = BitsToDouble(0x7FF8000000000000ull);
// The NaN of text with something other than white space after its number.
const double kTrailingNaN = BitsToDouble(0x7FFFFFFFFFFFFFFFull);

const char* SkipWhiteSpace(const char* p) {
  while (*p) {
    const char* next = p;
    if (!IsJSWhiteSpace(Utf8Cursor_Next(&next))) break;
    p = next;
  }
  return p;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// The number a text reads as; out (raw storage) becomes a real or, for large
// hexadecimal numbers, an int64.
void TextToNumber(RValue* out, const char* text, bool wantInt64) {
  const char* p = SkipWhiteSpace(text);
  if (!*p) {
    RValue_InitReal(out, 0.0);
    return;
  }
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    p += 2;
    uint64_t acc = 0;
    int digits = 0;
    for (; IsHexDigitOf(*p, 16); ++p, ++digits) acc = acc * 16 + (uint64_t)HexValue(*p);
    if (digits == 0) {
      RValue_InitReal(out, kNaN);
      return;
    }
    if (*SkipWhiteSpace(p)) {
      RValue_InitReal(out, kTrailingNaN);
    } else if (wantInt64 || acc > (uint64_t)INT32_MAX) {
      RValue_InitInt64(out, (int64_t)acc);
    } else {
      RValue_InitReal(out, (double)acc);
    }
    return;
  }
  double d;
  if (std::strncmp(p, "+Infinity", 9) == 0) {
    d = INFINITY;
    p += 9;
  } else if (std::strncmp(p, "-Infinity", 9) == 0) {
    d = -INFINITY;
    p += 9;
  } else if (std::strncmp(p, "Infinity", 8) == 0) {
    d = INFINITY;
    p += 8;
  } else if (*p == '+' || *p == '-' || *p == '.' || IsDigit(*p)) {
    const char* q = p;
    if (*q == '+' || *q == '-') ++q;
    int digits = 0;
    for (; IsDigit(*q); ++q) ++digits;
    if (*q == '.') {
      ++q;
      for (; IsDigit(*q); ++q) ++digits;
    }
    if (digits == 0) {
      RValue_InitReal(out, kNaN);
      return;
    }
    if (*q == 'e' || *q == 'E') {
      const char* e = q + 1;
      if (*e == '+' || *e == '-') ++e;
      if (IsDigit(*e)) {
        while (IsDigit(*e)) ++e;
        q = e;
      }
    }
    // strtod reads exactly the span checked above: no hexadecimal or "inf" forms.
    std::string span(p, (size_t)(q - p));
    d = std::strtod(span.c_str(), nullptr);
    p = q;
  } else {
    RValue_InitReal(out, kNaN);
    return;
  }
  RValue_InitReal(out, *SkipWhiteSpace(p) ? kTrailingNaN : d);
}

// Reads a member for the default value; 0 with a primitive in out, 2 when an
// exception is pending, -1 when the member gave nothing.
int TryConversionMember(QXObjectBase* obj, RValue* out, const char* name) {
  RValue prop;
  Object_GetThroughPrototypes(obj, &prop, name);
  RValueHolder resolved;
  const RValue* callee = &prop;
  if (Property_IsAccessor(&prop)) {
    Accessor_CallGetter(obj, resolved.get(), &prop);
    callee = resolved.get();
  }
  if (!JS_IsCallable(callee)) return -1;
  RValueHolder result;
  if (CScriptRef::Call(obj, obj, result.get(), static_cast<CScriptRef*>(callee->pObj), 0, nullptr) == 2)
    return JS_EXCEPTION;
  if (!IsPrimitive(RValue_Kind(result.get()))) return -1;
  RValue_CopyInit(out, result.get());
  return JS_OK;
}

// Compares two strings by code points; -1, 0 or 1.
int CompareCodePoints(const char* a, const char* b) {
  while (*a && *b) {
    uint32_t ca = Utf8Cursor_Next(&a), cb = Utf8Cursor_Next(&b);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (!*a && !*b) return 0;
  return *a ? 1 : -1;
}
}  // namespace

// --- predicates ---------------------------------------------------------------------------

bool IsJSWhiteSpace(uint32_t c) {
  if ((c >= 9 && c <= 13) || c == 32 || c == 160 || c == 8232) return true;
  if (c <= 160) return false;
  // Space, line and paragraph separators.
  return c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool IsInfiniteOrNaN(double d) {
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull;
}

bool IsHexDigitOf(int c, int count) {
  static const char lower[] = "0123456789abcdef";
  static const char upper[] = "0123456789ABCDEF";
  if (count > 16) count = 16;
  for (int i = 0; i < count; ++i) {
    if (c == lower[i] || c == upper[i]) return true;
  }
  return false;
}

uint32_t Utf8Cursor_Next(const char** cursor) {
  const unsigned char* p = (const unsigned char*)*cursor;
  uint32_t c = *p++;
  int more = 0;
  if (c >= 0xF0) {
    c &= 0x07;
    more = 3;
  } else if (c >= 0xE0) {
    c &= 0x0F;
    more = 2;
  } else if (c >= 0xC0) {
    c &= 0x1F;
    more = 1;
  }
  // A sequence cut short by the end of the text stops there: the terminator is
  // never stepped over.
  for (; more > 0 && *p; --more) c = (c << 6) | (*p++ & 0x3F);
  *cursor = (const char*)p;
  return c;
}

// --- number text --------------------------------------------------------------------------

void JS_NumberToText(double d, char* out, int size) {
  if (size <= 0) return;
  if (std::isnan(d)) {
    std::snprintf(out, (size_t)size, "NaN");
    return;
  }
  if (std::isinf(d)) {
    std::snprintf(out, (size_t)size, "%s", d < 0 ? "-Infinity" : "Infinity");
    return;
  }
  if (d == 0) {
    std::snprintf(out, (size_t)size, "0");
    return;
  }
  // Shortest digits that read back as the same double, as d.ddde±x.
  char sci[64];
  auto r = std::to_chars(sci, sci + sizeof(sci) - 1, std::fabs(d), std::chars_format::scientific);
  *r.ptr = 0;
  char digits[40];
  int k = 0;
  const char* p = sci;
  for (; *p && *p != 'e'; ++p) {
    if (*p != '.' && k < (int)sizeof(digits) - 1) digits[k++] = *p;
  }
  digits[k] = 0;
  int n = std::atoi(p + 1) + 1;  // value = 0.d1d2...dk x 10^n
  // At most 17 digits and 20 padding zeros (or 6 leading ones) fit easily.
  char text[96];
  int t = 0;
  auto put = [&](char c) {
    if (t < (int)sizeof(text) - 1) text[t++] = c;
  };
  auto puts = [&](const char* str, int len) {
    for (int i = 0; i < len; ++i) put(str[i]);
  };
  if (d < 0) put('-');
  if (n <= -6 || n > k + 20) {
    put(digits[0]);
    if (k > 1) {
      put('.');
      puts(digits + 1, k - 1);
    }
    char exp[16];
    int e = n - 1;
    int len = std::snprintf(exp, sizeof(exp), "e%c%d", e < 0 ? '-' : '+', e < 0 ? -e : e);
    puts(exp, len);
  } else if (n <= 0) {
    put('0');
    put('.');
    for (int i = 0; i < -n; ++i) put('0');
    puts(digits, k);
  } else if (n >= k) {
    puts(digits, k);
    for (int i = 0; i < n - k; ++i) put('0');
  } else {
    puts(digits, n);
    put('.');
    puts(digits + n, k - n);
  }
  text[t] = 0;
  std::snprintf(out, (size_t)size, "%s", text);
}

// --- conversions --------------------------------------------------------------------------

int F_JS_ToPrimitive(RValue* out, const RValue* value, int hint) {
  uint32_t k = RValue_Kind(value);
  if (IsPrimitive(k)) {
    RValue_CopyInit(out, value);
    return JS_OK;
  }
  if (k == VALUE_OBJECT) {
    QXObjectBase* obj = value->pObj;
    if (!obj) {
      RValue_InitNull(out);
      return JS_OK;
    }
    int order = JS_HINT_NUMBER;
    if (hint == JS_HINT_STRING) {
      order = JS_HINT_STRING;
    } else if (hint != 0 && hint != 7 && hint != 10 && obj->m_pClassName &&
               std::strcmp(obj->m_pClassName, "Date") == 0) {
      order = JS_HINT_STRING;
    }
    return ObjectDefaultValue(obj, out, order);
  }
  RValue_InitUndefined(out);
  ReportRuntimeError("unhandled type for F_JS_ToPrimitive (%d)", (int)k);
  return JS_FAILED;
}

int ObjectDefaultValue(QXObjectBase* obj, RValue* out, int hint) {
  RValue_InitUndefined(out);
  if (hint == JS_HINT_STRING) {
    int rc = TryConversionMember(obj, out, "toString");
    if (rc >= 0) return rc;
    rc = TryConversionMember(obj, out, "valueOf");
    if (rc >= 0) return rc;
    return JS_FAILED;
  }
  int rc = TryConversionMember(obj, out, "valueOf");
  if (rc >= 0) return rc;
  RValue_InitReal(out, kNaN);
  return JS_OK;
}

int F_JS_ToNumber(RValue* out, const RValue* value, bool wantInt64) {
  switch (RValue_Kind(value)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      RValue_InitReal(out, value->val);
      return JS_OK;
    case VALUE_INT32:
    case VALUE_REF:
      RValue_InitReal(out, (double)value->v32);
      return JS_OK;
    case VALUE_INT64:
      RValue_InitReal(out, (double)value->v64);
      return JS_OK;
    case VALUE_NULL:
      RValue_InitReal(out, 0.0);
      return JS_OK;
    case VALUE_UNDEFINED:
      RValue_InitReal(out, kNaN);
      return JS_OK;
    case VALUE_STRING:
      TextToNumber(out, RefString_Text(value->pRefString), wantInt64);
      return JS_OK;
    case VALUE_OBJECT: {
      QXObjectBase* obj = value->pObj;
      if (obj && obj->m_kind == OBJECT_KIND_INSTANCE) {
        RValue_InitReal(out, (double)Instance_IdOf(obj));
        return JS_OK;
      }
      RValueHolder prim;
      int rc = F_JS_ToPrimitive(prim.get(), value, JS_HINT_NUMBER);
      if (rc != JS_OK) return rc;
      return F_JS_ToNumber(out, prim.get(), wantInt64);
    }
    default:
      return JS_OK;
  }
}

int F_JS_ToString(RValue* out, const RValue* value) {
  RValue_InitUnset(out);
  uint32_t k = RValue_Kind(value);
  switch (k) {
    case VALUE_STRING:
      RValue_CopyInit(out, value);
      return JS_OK;
    case VALUE_UNDEFINED:
      RValue_InitString(out, "undefined");
      return JS_OK;
    case VALUE_NULL:
      RValue_InitString(out, "null");
      return JS_OK;
    case VALUE_BOOL:
      RValue_InitString(out, value->val != 0.0 ? "true" : "false");
      return JS_OK;
    case VALUE_OBJECT: {
      RValueHolder prim;
      int rc = F_JS_ToPrimitive(prim.get(), value, JS_HINT_STRING);
      if (rc != JS_OK) return rc;
      return F_JS_ToString(out, prim.get());
    }
    default:
      break;
  }
  if (IsNumberLike(k)) {
    char text[256];
    JS_NumberToText(NumberOf(value), text, sizeof(text));
    RValue_InitString(out, text);
  } else {
    RValue_InitString(out, "[[unknown]]");
  }
  return JS_OK;
}

namespace {
// The number conversion truncated toward zero, modulo 2^32; NaN and the infinities give 0.
int ToLow32Bits(const RValue* value, uint32_t* bits) {
  RValueHolder n;
  int rc = F_JS_ToNumber(n.get(), value, false);
  if (rc != JS_OK) return rc;
  double d = NumberOf(n.get());
  *bits = IsInfiniteOrNaN(d) ? 0u : (uint32_t)(uint64_t)Real_TruncInt64(d);
  return JS_OK;
}
}  // namespace

int F_JS_ToInt32(RValue* out, const RValue* value) {
  uint32_t bits;
  int rc = ToLow32Bits(value, &bits);
  if (rc == JS_OK) RValue_InitReal(out, (double)(int32_t)bits);
  return rc;
}

int F_JS_ToUint32(RValue* out, const RValue* value) {
  uint32_t bits;
  int rc = ToLow32Bits(value, &bits);
  if (rc == JS_OK) RValue_InitReal(out, (double)bits);
  return rc;
}

bool JS_ToBoolean(const RValue* value) {
  uint32_t k = RValue_Kind(value);
  switch (k) {
    case VALUE_REAL:
      return !(value->val == 0 || std::isnan(value->val));
    case VALUE_INT32:
    case VALUE_REF:
      return value->v32 != 0;
    case VALUE_INT64:
      return value->v64 != 0;
    case VALUE_STRING:
      return RefString_Text(value->pRefString)[0] != 0;
    case VALUE_OBJECT:
      return true;
    case VALUE_BOOL:
      return value->val != 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return false;
    default:
      ReportRuntimeError("unhandled type (%d) for JS_ToBoolean", (int)k);
      return false;
  }
}

bool JS_IsCallable(const RValue* value) {
  uint32_t k = RValue_Kind(value);
  if (k == VALUE_OBJECT) return value->pObj && value->pObj->IsScriptRef();
  if (IsPrimitive(k) || k == VALUE_UNSET) return false;
  ReportRuntimeError("unhandled type for JS_IsCallable %d", (int)k);
  return false;
}

// --- comparisons --------------------------------------------------------------------------

bool JS_SameValue(const RValue* a, const RValue* b) {
  uint32_t ka = RValue_Kind(a), kb = RValue_Kind(b);
  if (ka != kb) return false;
  if (IsNumberLike(ka)) {
    double x = NumberOf(a), y = NumberOf(b);
    return x == y;  // NaN never equals; +0 == -0
  }
  switch (ka) {
    case VALUE_BOOL:
      return a->val == b->val;
    case VALUE_STRING:
      return std::strcmp(RefString_Text(a->pRefString), RefString_Text(b->pRefString)) == 0;
    case VALUE_OBJECT:
      return a->pObj == b->pObj;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    default:
      return false;
  }
}

bool JS_StrictEquals(const RValue* a, const RValue* b) {
  uint32_t ka = RValue_Kind(a), kb = RValue_Kind(b);
  bool numericA = IsNumberLike(ka) || ka == VALUE_BOOL, numericB = IsNumberLike(kb) || kb == VALUE_BOOL;
  if (numericA && numericB) return NumberOf(a) == NumberOf(b);
  if (ka != kb) return false;
  switch (ka) {
    case VALUE_STRING:
      return std::strcmp(RefString_Text(a->pRefString), RefString_Text(b->pRefString)) == 0;
    case VALUE_UNDEFINED:
    case VALUE_NULL:
      return true;
    case VALUE_OBJECT:
      return a->pObj == b->pObj;
    default:
      return false;
  }
}

int JS_AbstractEquals(RValue* out, const RValue* a, const RValue* b) {
  RValueHolder left, right;
  RValue_Assign(left.get(), a);
  RValue_Assign(right.get(), b);
  // Each round converts one operand; a few rounds always reach a decision.
  for (int round = 0; round < 8; ++round) {
    RValue* l = left.get();
    RValue* r = right.get();
    uint32_t kl = RValue_Kind(l), kr = RValue_Kind(r);
    if (kl == kr) {
      RValue_InitReal(out, JS_StrictEquals(l, r) ? 1.0 : 0.0);
      return JS_OK;
    }
    if ((kl == VALUE_UNDEFINED && kr == VALUE_NULL) || (kl == VALUE_NULL && kr == VALUE_UNDEFINED)) {
      RValue_InitReal(out, 1.0);
      return JS_OK;
    }
    RValue* convert = nullptr;
    bool isLeft = false;
    bool toNumber = true;
    if ((kl == VALUE_REAL && kr == VALUE_STRING) || (kl == VALUE_STRING && kr == VALUE_REAL)) {
      isLeft = kl == VALUE_STRING;
    } else if (kl == VALUE_BOOL || kr == VALUE_BOOL) {
      isLeft = kl == VALUE_BOOL;
    } else if ((kl == VALUE_STRING || kl == VALUE_REAL) && kr == VALUE_OBJECT) {
      isLeft = false;
      toNumber = false;
    } else if (kl == VALUE_OBJECT && (kr == VALUE_STRING || kr == VALUE_REAL)) {
      isLeft = true;
      toNumber = false;
    } else {
      RValue_InitReal(out, 0.0);
      return JS_OK;
    }
    convert = isLeft ? l : r;
    RValueHolder converted;
    int rc;
    if (toNumber) {
      rc = F_JS_ToNumber(converted.get(), convert, false);
      if (rc == JS_FAILED)
        ReportRuntimeError(isLeft ? "Failed to convert left-hand-side of == to a number."
                                  : "Failed to convert right-hand-side of == to a number.");
    } else {
      rc = F_JS_ToPrimitive(converted.get(), convert, JS_HINT_NUMBER);
      if (rc == JS_FAILED && isLeft) {
        RValue_Clear(converted.get());
        rc = F_JS_ToPrimitive(converted.get(), convert, JS_HINT_NUMBER);
      }
      if (rc == JS_FAILED)
        ReportRuntimeError(isLeft ? "Failed to convert left-hand-side of == to a primitive."
                                  : "Failed to convert right-hand-side of == to a primitive.");
    }
    if (rc != JS_OK) return rc;
    RValue_Assign(convert, converted.get());
  }
  RValue_InitReal(out, 0.0);
  return JS_OK;
}

int JS_LessThan(RValue* out, const RValue* a, const RValue* b, bool leftFirst) {
  RValueHolder pa, pb;
  int rc;
  if (leftFirst) {
    rc = F_JS_ToPrimitive(pa.get(), a, JS_HINT_NUMBER);
    if (rc == JS_OK) rc = F_JS_ToPrimitive(pb.get(), b, JS_HINT_NUMBER);
  } else {
    rc = F_JS_ToPrimitive(pb.get(), b, JS_HINT_NUMBER);
    if (rc == JS_OK) rc = F_JS_ToPrimitive(pa.get(), a, JS_HINT_NUMBER);
  }
  if (rc == JS_EXCEPTION) return rc;
  if (rc != JS_OK) {
    ReportRuntimeError("Comparison failed to convert left argument to primitive value.");
    return JS_FAILED;
  }
  if (RValue_Kind(pa.get()) == VALUE_STRING && RValue_Kind(pb.get()) == VALUE_STRING) {
    const char* sa = RefString_Text(pa->pRefString);
    const char* sb = RefString_Text(pb->pRefString);
    size_t la = std::strlen(sa), lb = std::strlen(sb);
    bool less;
    if (lb <= la && std::strncmp(sa, sb, lb) == 0) {
      less = false;  // b is a prefix of a
    } else if (la < lb && std::strncmp(sa, sb, la) == 0) {
      less = true;
    } else {
      less = CompareCodePoints(sa, sb) < 0;
    }
    RValue_InitReal(out, less ? 1.0 : 0.0);
    return JS_OK;
  }
  RValueHolder na, nb;
  rc = F_JS_ToNumber(na.get(), pa.get(), false);
  if (rc == JS_OK) rc = F_JS_ToNumber(nb.get(), pb.get(), false);
  if (rc != JS_OK) return rc;
  double x = NumberOf(na.get()), y = NumberOf(nb.get());
  if (std::isnan(x) || std::isnan(y)) {
    RValue_InitUndefined(out);
    return JS_OK;
  }
  RValue_InitReal(out, x < y ? 1.0 : 0.0);
  return JS_OK;
}

int JS_ObjectToNumber(RValue* out, const RValue* object, bool wantInt64) {
  RValue_InitUndefined(out);
  return F_JS_ToNumber(out, object, wantInt64);
}
