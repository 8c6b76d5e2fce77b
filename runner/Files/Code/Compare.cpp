// The comparison of two values by the pair of their kinds.
#include "Files/Code/Compare.h"

#include <cmath>

#include "Files/Code/Array.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"

double g_fCompareEpsilon = COMPARE_EPSILON_DEFAULT;

void math_set_epsilon(double epsilon) { g_fCompareEpsilon = epsilon; }
double math_get_epsilon() { return g_fCompareEpsilon; }

namespace {
inline int EpsCompare(double d, double epsilon) {
  if (std::fabs(d) <= epsilon) return 0;
  return d < 0 ? -1 : 1;
}
template <typename T>
inline int Sign(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// Kinds that take part in the number, array and undefined rows of the table.
constexpr uint32_t Bit(uint32_t k) { return 1u << k; }
constexpr uint32_t kScalarOrObject =
    Bit(VALUE_REAL) | Bit(VALUE_OBJECT) | Bit(VALUE_INT32) | Bit(VALUE_INT64) | Bit(VALUE_BOOL) | Bit(VALUE_REF);
inline bool In(uint32_t kind, uint32_t set) { return kind < 32 && (Bit(kind) & set) != 0; }

// The double a real or bool holds, truncated like the processor does for int32.
inline int32_t BoolAsInt32(const RValue* v) { return Real_TruncInt32(v->val); }
inline int64_t BoolAsInt64(const RValue* v) { return Real_TruncInt64(v->val); }

// Text of a string operand: the empty text for a null record, null for a record without text.
inline const char* OperandText(const RValue* v) { return v->pRefString ? v->pRefString->m_pText : ""; }

int CompareTexts(const char* a, const char* b) {
  if (!a || !b) {
    const char* other = a ? a : b;
    return (!other || !*other) ? 0 : 1;
  }
  const unsigned char* x = (const unsigned char*)a;
  const unsigned char* y = (const unsigned char*)b;
  while (*x && *x == *y) {
    ++x;
    ++y;
  }
  return Sign<int>(*x, *y);
}

// Difference of a real and a parsed text where two infinities of one sign are equal.
inline double RealDifference(double a, double b) {
  double d = a - b;
  if (std::isnan(d) && std::isinf(a) && std::isinf(b)) d = 0;
  return d;
}

// The string rows: s is the string operand, o the other, stringFirst whether s is a.
int CompareStringWith(const RValue* s, const RValue* o, bool stringFirst, double epsilon, bool ordering) {
  const char* text = OperandText(s);
  bool failed = false;
  int r;
  switch (o->kind & KIND_MASK) {
    case VALUE_REAL: {
      double p = String_ToReal(text, ordering, &failed);
      if (failed) return 1;
      r = EpsCompare(stringFirst ? RealDifference(p, o->val) : RealDifference(o->val, p), epsilon);
      return r;
    }
    case VALUE_INT32:
    case VALUE_REF: {
      int64_t p = String_ToInt64(text, ordering, &failed);
      if (failed) return 1;
      int64_t p32 = (int32_t)(uint32_t)(uint64_t)p;
      return stringFirst ? Sign<int64_t>(p32, o->v32) : Sign<int64_t>(o->v32, p32);
    }
    case VALUE_INT64: {
      int64_t p = String_ToInt64(text, ordering, &failed);
      if (failed) return 1;
      return stringFirst ? Sign(p, o->v64) : Sign(o->v64, p);
    }
    case VALUE_BOOL: {
      bool p = String_ToBool(text, ordering, &failed);
      if (failed) return 1;
      int64_t pb = p ? 1 : 0;
      return stringFirst ? Sign<int64_t>(pb, BoolAsInt32(o)) : Sign<int64_t>(BoolAsInt32(o), pb);
    }
    default:
      return 1;
  }
}
}  // namespace

int RValue_Compare(const RValue* a, const RValue* b, double epsilon, bool ordering) {
  uint32_t ka = a->kind & KIND_MASK, kb = b->kind & KIND_MASK;

  // Numbers of every pair of numeric kinds.
  switch (ka) {
    case VALUE_REAL:
    case VALUE_BOOL:
      if (kb == VALUE_REAL || kb == VALUE_BOOL) {
        double d = a->val - b->val;
        if (std::isnan(d)) d = (std::isinf(a->val) && std::isinf(b->val)) ? 0 : 2 * epsilon;
        return EpsCompare(d, epsilon);
      }
      if (kb == VALUE_INT32 || kb == VALUE_REF) {
        if (ka == VALUE_REAL) return EpsCompare((double)((float)a->val - (float)b->v32), epsilon);
        return Sign<int64_t>(BoolAsInt32(a), b->v32);
      }
      if (kb == VALUE_INT64) {
        if (ka == VALUE_REAL) return EpsCompare(a->val - (double)b->v64, epsilon);
        return Sign(BoolAsInt64(a), b->v64);
      }
      break;
    case VALUE_INT32:
    case VALUE_REF:
      if (kb == VALUE_REAL) return EpsCompare((double)((float)a->v32 - (float)b->val), epsilon);
      if (kb == VALUE_BOOL) return Sign<int64_t>(a->v32, BoolAsInt32(b));
      if (kb == VALUE_INT64) return Sign<int64_t>(a->v32, b->v64);
      if (ka == VALUE_INT32 && kb == VALUE_INT32) return Sign(a->v32, b->v32);
      if (ka == VALUE_REF && kb == VALUE_REF) return Sign(a->v64, b->v64);
      break;
    case VALUE_INT64:
      if (kb == VALUE_REAL) return EpsCompare((double)a->v64 - b->val, epsilon);
      if (kb == VALUE_BOOL) return Sign(a->v64, BoolAsInt64(b));
      if (kb == VALUE_INT32 || kb == VALUE_REF) return Sign<int64_t>(a->v64, b->v32);
      if (kb == VALUE_INT64) return Sign(a->v64, b->v64);
      break;
    default:
      break;
  }

  if (ka == VALUE_STRING && kb == VALUE_STRING) return CompareTexts(OperandText(a), OperandText(b));
  if (ka == VALUE_STRING && In(kb, Bit(VALUE_REAL) | Bit(VALUE_INT32) | Bit(VALUE_REF) | Bit(VALUE_INT64) | Bit(VALUE_BOOL)))
    return CompareStringWith(a, b, true, epsilon, ordering);
  if (kb == VALUE_STRING && In(ka, Bit(VALUE_REAL) | Bit(VALUE_INT32) | Bit(VALUE_REF) | Bit(VALUE_INT64) | Bit(VALUE_BOOL)))
    return CompareStringWith(b, a, false, epsilon, ordering);

  if ((ka == VALUE_PTR && kb == VALUE_PTR) || (ka == VALUE_OBJECT && kb == VALUE_OBJECT)) {
    if (a->ptr == b->ptr) return 0;
    return (uintptr_t)a->ptr < (uintptr_t)b->ptr ? 1 : -1;
  }

  if (ka == VALUE_ARRAY && kb == VALUE_ARRAY) return (a->pArray && a->pArray == b->pArray) ? 0 : 1;
  if (ka == VALUE_ARRAY && kb == VALUE_UNDEFINED) return a->pArray ? 1 : 0;
  if (ka == VALUE_UNDEFINED && kb == VALUE_ARRAY) return b->pArray ? 1 : 0;
  if ((ka == VALUE_ARRAY && In(kb, kScalarOrObject)) || (kb == VALUE_ARRAY && In(ka, kScalarOrObject))) {
    if (ordering) ReportRuntimeError("Illegal array use");
    return 1;
  }

  if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED) return 0;
  if ((ka == VALUE_UNDEFINED && In(kb, kScalarOrObject)) || (kb == VALUE_UNDEFINED && In(ka, kScalarOrObject)))
    return -2;

  constexpr uint32_t kUnsetPartners = kScalarOrObject | Bit(VALUE_ARRAY);
  if ((ka == VALUE_UNSET && (kb == VALUE_UNSET || In(kb, kUnsetPartners))) || (kb == VALUE_UNSET && In(ka, kUnsetPartners))) {
    ReportRuntimeError("Cannot compare unset variables");
    return 0;
  }

  return ka == VALUE_REAL ? -1 : 1;
}

namespace {
inline int CompareWithReal(const RValue* a, double b, bool ordering) {
  RValue rb;
  RValue_InitReal(&rb, b);
  return RValue_Compare(a, &rb, g_fCompareEpsilon, ordering);
}
inline int CompareWithInt64(const RValue* a, int64_t b, bool ordering) {
  RValue rb;
  RValue_InitInt64(&rb, b);
  return RValue_Compare(a, &rb, g_fCompareEpsilon, ordering);
}
}  // namespace

bool RValue_EqualInt(const RValue* a, int b) { return CompareWithReal(a, (double)b, false) == 0; }
bool RValue_LessInt(const RValue* a, int b) {
  int r = CompareWithReal(a, (double)b, true);
  return r < 0 && r != -2;
}
bool RValue_LessEqualInt(const RValue* a, int b) {
  int r = CompareWithReal(a, (double)b, true);
  return r <= 0 && r != -2;
}
bool RValue_GreaterInt(const RValue* a, int b) { return CompareWithReal(a, (double)b, true) > 0; }
bool RValue_GreaterEqualInt(const RValue* a, int b) { return CompareWithReal(a, (double)b, true) >= 0; }
bool RValue_NotEqualInt64(const RValue* a, int64_t b) { return CompareWithInt64(a, b, false) != 0; }
bool RValue_LessInt64(const RValue* a, int64_t b) {
  int r = CompareWithInt64(a, b, true);
  return r < 0 && r != -2;
}
