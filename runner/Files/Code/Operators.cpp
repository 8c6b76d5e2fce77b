// Operators on values of every pair of kinds: the paths the inline real-real forms
// of Operators.h hand over to.
#include "Files/Code/Operators.h"

#include <cmath>
#include <cstring>

#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

namespace {
// An operator whose conversion raised while errors were suppressed leaves its left
// value as it was; this tells it so without disturbing the caller's view of the flag.
struct SuppressedWatch {
  bool saved;
  SuppressedWatch() : saved(g_Error.errorSuppressed) { g_Error.errorSuppressed = false; }
  ~SuppressedWatch() { g_Error.errorSuppressed = g_Error.errorSuppressed || saved; }
  bool Raised() const { return g_Error.errorSuppressed; }
  SuppressedWatch(const SuppressedWatch&) = delete;
  SuppressedWatch& operator=(const SuppressedWatch&) = delete;
};

inline double RealOf(const RValue* v) { return RValue_Kind(v) == VALUE_REAL ? v->val : RValue_ToReal(v); }

inline int32_t Add32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }
inline int32_t Sub32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }
inline int32_t Mul32(int32_t a, int32_t b) { return (int32_t)((uint32_t)a * (uint32_t)b); }
inline int64_t Add64(int64_t a, int64_t b) { return (int64_t)((uint64_t)a + (uint64_t)b); }
inline int64_t Sub64(int64_t a, int64_t b) { return (int64_t)((uint64_t)a - (uint64_t)b); }
inline int64_t Mul64(int64_t a, int64_t b) { return (int64_t)((uint64_t)a * (uint64_t)b); }
// The one quotient and remainder that do not fit (most negative / -1) wrap to the
// most negative value and 0, as two's complement arithmetic gives them.
inline int32_t Div32(int32_t a, int32_t b) { return (b == -1) ? Sub32(0, a) : a / b; }
inline int64_t Div64(int64_t a, int64_t b) { return (b == -1) ? Sub64(0, a) : a / b; }
inline int32_t Mod32(int32_t a, int32_t b) { return (b == -1) ? 0 : a % b; }
inline int64_t Mod64(int64_t a, int64_t b) { return (b == -1) ? 0 : a % b; }

// Stores kinds that carry no counted reference; the flags word is kept.
inline void StoreReal(RValue* v, double d) { RValue_SetReal(v, d); }
inline void StoreInt32(RValue* v, int32_t i) { RValue_SetInt32(v, i); }
inline void StoreInt64(RValue* v, int64_t i) { RValue_SetInt64(v, i); }

void Concatenate(RValue* left, const RValue* right) {
  const char* a = RefString_Text(left->pRefString);
  const char* b = RefString_Text(right->pRefString);
  // Records know their length: texts need not be measured.
  const size_t la = (size_t)RefString_Length(left->pRefString), lb = (size_t)RefString_Length(right->pRefString);
  char* text = (char*)MemAlloc_CodeMain(la + lb + 1);
  std::memcpy(text, a, la);
  std::memcpy(text + la, b, lb + 1);
  // The left value may be the right one too: it is released only now.
  RValue_SetOwnedText(left, text, (int)(la + lb));
}

void Repeat(RValue* left, const RValue* right) {
  int32_t count = RValue_ToInt32(left);
  const char* text = RefString_Text(right->pRefString);
  int len = (int)std::strlen(text);
  StringBuilder sb;
  // Check the whole size first so that a huge count fails before any work is done.
  if (count > 0 && (int64_t)count * len > 0x7FFFFFFF / 3) {
    ReportRuntimeError("Memory allocation failed: Attempting to allocate %llu bytes\n",
                       (unsigned long long)((int64_t)count * len + 1));
    count = 0;
  }
  for (int32_t i = 0; i < count; ++i) {
    StringBuilder_Reserve(&sb, len + 1);
    StringBuilder_AppendN(&sb, text, len);
  }
  if (!sb.text) {
    sb.text = (char*)MemAlloc_CodeMain(1);
    sb.text[0] = 0;
  }
  RValue_SetOwnedText(left, sb.text, sb.length);
}

RValue RealValue(double d) {
  RValue v;
  RValue_InitReal(&v, d);
  return v;
}
RValue Int64Value(int64_t i) {
  RValue v;
  RValue_InitInt64(&v, i);
  return v;
}
}  // namespace

void RValue_InvalidOperands(const char* op, const RValue* left, const RValue* right) {
  ScopedStringBuilder lhs, rhs;
  StringBuilder_AppendValueText(&lhs.sb, left);
  StringBuilder_AppendValueText(&rhs.sb, right);
  ReportRuntimeError("invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)", op, StringBuilder_Text(&lhs.sb),
                     (int)RValue_Kind(left), StringBuilder_Text(&rhs.sb), (int)RValue_Kind(right));
}

// --- compound operators -------------------------------------------------------------

RValue* RValue_AddAssignSlow(RValue* left, const RValue* right) {
  SuppressedWatch watch;
  uint32_t rk = RValue_Kind(right);
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      double x = RealOf(right);
      if (!watch.Raised()) left->val += x;
      break;
    }
    case VALUE_STRING:
      if (rk == VALUE_STRING) {
        Concatenate(left, right);
      } else {
        ReportRuntimeError("unable to add a number to string");
      }
      break;
    case VALUE_INT32:
      if (rk == VALUE_REAL) {
        StoreReal(left, (double)left->v32 + right->val);
      } else if (rk == VALUE_INT64) {
        StoreInt64(left, Add64(left->v32, right->v64));
      } else {
        int32_t x = RValue_ToInt32(right);
        if (!watch.Raised()) left->v32 = Add32(left->v32, x);
      }
      break;
    case VALUE_INT64:
      if (rk == VALUE_REAL) {
        StoreReal(left, (double)left->v64 + right->val);
      } else {
        int64_t x = RValue_ToInt64(right);
        if (!watch.Raised()) left->v64 = Add64(left->v64, x);
      }
      break;
    default:
      RValue_InvalidOperands("+=", left, right);
      break;
  }
  return left;
}

RValue* RValue_SubAssignSlow(RValue* left, const RValue* right) {
  SuppressedWatch watch;
  uint32_t rk = RValue_Kind(right);
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      double x = RealOf(right);
      if (!watch.Raised()) left->val -= x;
      break;
    }
    case VALUE_STRING: {
      double a = RealOf(left);
      double b = RealOf(right);
      if (!watch.Raised()) StoreReal(left, a - b);
      break;
    }
    case VALUE_INT32:
      if (rk == VALUE_REAL) {
        StoreReal(left, (double)left->v32 - right->val);
      } else if (rk == VALUE_INT64) {
        StoreInt64(left, Sub64(left->v32, right->v64));
      } else {
        int32_t x = RValue_ToInt32(right);
        if (!watch.Raised()) left->v32 = Sub32(left->v32, x);
      }
      break;
    case VALUE_INT64:
      if (rk == VALUE_REAL) {
        StoreReal(left, (double)left->v64 - right->val);
      } else {
        int64_t x = RValue_ToInt64(right);
        if (!watch.Raised()) left->v64 = Sub64(left->v64, x);
      }
      break;
    default:
      RValue_InvalidOperands("-=", left, right);
      break;
  }
  return left;
}

RValue* RValue_MulAssignSlow(RValue* left, const RValue* right) {
  SuppressedWatch watch;
  uint32_t lk = RValue_Kind(left), rk = RValue_Kind(right);
  if (rk == VALUE_STRING && (lk == VALUE_REAL || lk == VALUE_INT32 || lk == VALUE_INT64 || lk == VALUE_BOOL)) {
    Repeat(left, right);
    return left;
  }
  switch (lk) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      double x = RealOf(right);
      if (!watch.Raised()) left->val *= x;
      break;
    }
    case VALUE_INT32:
      if (rk == VALUE_INT32) {
        left->v32 = Mul32(left->v32, right->v32);
      } else if (rk == VALUE_INT64) {
        StoreInt64(left, Mul64(left->v32, right->v64));
      } else {
        double x = RealOf(right);
        if (!watch.Raised()) StoreReal(left, (double)left->v32 * x);
      }
      break;
    case VALUE_INT64:
      if (rk == VALUE_INT32 || rk == VALUE_INT64) {
        left->v64 = Mul64(left->v64, rk == VALUE_INT32 ? (int64_t)right->v32 : right->v64);
      } else {
        double x = RealOf(right);
        if (!watch.Raised()) StoreReal(left, (double)left->v64 * x);
      }
      break;
    default:
      RValue_InvalidOperands("*=", left, right);
      break;
  }
  return left;
}

RValue* RValue_DivAssignSlow(RValue* left, const RValue* right) {
  SuppressedWatch watch;
  uint32_t rk = RValue_Kind(right);
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      if (rk == VALUE_PTR) {
        RValue_InvalidOperands("/=", left, right);
        break;
      }
      double x = RealOf(right);
      if (!watch.Raised()) left->val /= x;
      break;
    }
    case VALUE_STRING: {
      double a = RealOf(left);
      double b = RealOf(right);
      if (!watch.Raised()) StoreReal(left, a / b);
      break;
    }
    case VALUE_INT32:
      if (rk == VALUE_INT32) {
        if (right->v32 == 0) {
          ReportRuntimeError("divide by zero");
        } else {
          left->v32 = Div32(left->v32, right->v32);
        }
      } else if (rk == VALUE_INT64) {
        if (right->v64 == 0) {
          ReportRuntimeError("divide by zero");
        } else {
          StoreInt64(left, Div64(left->v32, right->v64));
        }
      } else {
        double x = RealOf(right);
        if (!watch.Raised()) StoreReal(left, (double)left->v32 / x);
      }
      break;
    case VALUE_INT64:
      if (rk == VALUE_PTR) {
        RValue_InvalidOperands("/=", left, right);
      } else if (rk == VALUE_INT32 || rk == VALUE_INT64) {
        int64_t d = (rk == VALUE_INT32) ? (int64_t)right->v32 : right->v64;
        if (d == 0) {
          ReportRuntimeError("divide by zero");
        } else {
          left->v64 = Div64(left->v64, d);
        }
      } else {
        double x = RealOf(right);
        if (!watch.Raised()) StoreReal(left, (double)left->v64 / x);
      }
      break;
    default:
      RValue_InvalidOperands("/=", left, right);
      break;
  }
  return left;
}

namespace {
// fmod by a real divisor, which must not be 0; false when it was refused.
bool RealRemainder(double a, double b, double* out) {
  if (b == 0.0) {
    ReportRuntimeError("unable to mod by 0");
    return false;
  }
  *out = std::fmod(a, b);
  return true;
}
}  // namespace

RValue* RValue_ModAssign(RValue* left, const RValue* right) {
  SuppressedWatch watch;
  uint32_t rk = RValue_Kind(right);
  double r;
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      if (rk == VALUE_PTR) {
        RValue_InvalidOperands("%=", left, right);
        break;
      }
      double x = RealOf(right);
      if (!watch.Raised() && RealRemainder(left->val, x, &r)) left->val = r;
      break;
    }
    case VALUE_STRING: {
      double a = RealOf(left);
      double b = RealOf(right);
      if (!watch.Raised() && RealRemainder(a, b, &r)) StoreReal(left, r);
      break;
    }
    case VALUE_INT32:
      if (rk == VALUE_INT32) {
        if (right->v32 == 0) {
          ReportRuntimeError("unable to mod by 0");
        } else {
          left->v32 = Mod32(left->v32, right->v32);
        }
      } else if (rk == VALUE_INT64) {
        if (right->v64 == 0) {
          ReportRuntimeError("unable to mod by 0");
        } else {
          StoreInt64(left, Mod64(left->v32, right->v64));
        }
      } else if (rk == VALUE_PTR) {
        RValue_InvalidOperands("%=", left, right);
      } else {
        double x = RealOf(right);
        if (!watch.Raised() && RealRemainder((double)left->v32, x, &r)) StoreReal(left, r);
      }
      break;
    case VALUE_INT64:
      if (rk == VALUE_INT32 || rk == VALUE_INT64) {
        int64_t d = (rk == VALUE_INT32) ? (int64_t)right->v32 : right->v64;
        if (d == 0) {
          ReportRuntimeError("unable to mod by 0");
        } else {
          left->v64 = Mod64(left->v64, d);
        }
      } else if (rk == VALUE_PTR) {
        RValue_InvalidOperands("%=", left, right);
      } else {
        double x = RealOf(right);
        if (!watch.Raised() && RealRemainder((double)left->v64, x, &r)) StoreReal(left, r);
      }
      break;
    default:
      RValue_InvalidOperands("%=", left, right);
      break;
  }
  return left;
}

namespace {
enum BitOp { BIT_OR, BIT_AND };
inline int64_t Apply64(BitOp op, int64_t a, int64_t b) { return op == BIT_OR ? (a | b) : (a & b); }
inline int32_t Apply32(BitOp op, int32_t a, int32_t b) { return op == BIT_OR ? (a | b) : (a & b); }

RValue* BitAssign(BitOp op, RValue* left, const RValue* right) {
  SuppressedWatch watch;
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL: {
      int64_t x = RValue_ToInt64(right);
      if (!watch.Raised()) StoreReal(left, (double)Apply64(op, Real_TruncInt64(left->val), x));
      break;
    }
    case VALUE_INT32: {
      int32_t x = RValue_ToInt32(right);
      if (!watch.Raised()) left->v32 = Apply32(op, left->v32, x);
      break;
    }
    case VALUE_INT64: {
      int64_t x = RValue_ToInt64(right);
      if (!watch.Raised()) left->v64 = Apply64(op, left->v64, x);
      break;
    }
    default:
      RValue_InvalidOperands(op == BIT_OR ? "|=" : "&=", left, right);
      break;
  }
  return left;
}

RValue* BitAssignConstant(BitOp op, RValue* left, int64_t n, bool shownAsInt64) {
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      StoreReal(left, (double)Apply64(op, Real_TruncInt64(left->val), n));
      break;
    case VALUE_INT32:
      left->v32 = Apply32(op, left->v32, (int32_t)n);
      break;
    case VALUE_INT64:
      left->v64 = Apply64(op, left->v64, n);
      break;
    default: {
      RValue right = shownAsInt64 ? Int64Value(n) : RealValue((double)n);
      RValue_InvalidOperands(op == BIT_OR ? "|=" : "&=", left, &right);
      break;
    }
  }
  return left;
}
}  // namespace

RValue* RValue_OrAssign(RValue* left, const RValue* right) { return BitAssign(BIT_OR, left, right); }
RValue* RValue_AndAssign(RValue* left, const RValue* right) { return BitAssign(BIT_AND, left, right); }
RValue* RValue_OrAssignInt(RValue* left, int n) { return BitAssignConstant(BIT_OR, left, n, false); }
RValue* RValue_AndAssignInt(RValue* left, int n) { return BitAssignConstant(BIT_AND, left, n, false); }
RValue* RValue_OrAssignInt64(RValue* left, int64_t n) { return BitAssignConstant(BIT_OR, left, n, true); }

RValue* RValue_IncrementSlow(RValue* v) {
  SuppressedWatch watch;
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      StoreReal(v, v->val + 1.0);
      break;
    case VALUE_STRING: {
      double d = RealOf(v);
      if (!watch.Raised()) StoreReal(v, d + 1.0);
      break;
    }
    case VALUE_INT32:
      v->v32 = Add32(v->v32, 1);
      break;
    case VALUE_INT64:
      v->v64 = Add64(v->v64, 1);
      break;
    default:
      RValue_InvalidOperands("++", v, v);
      break;
  }
  return v;
}

RValue* RValue_DecrementSlow(RValue* v) {
  SuppressedWatch watch;
  switch (RValue_Kind(v)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      // A bool stays a bool here, unlike ++.
      v->val -= 1.0;
      break;
    case VALUE_STRING: {
      double d = RealOf(v);
      if (!watch.Raised()) StoreReal(v, d - 1.0);
      break;
    }
    case VALUE_INT32:
      v->v32 = Sub32(v->v32, 1);
      break;
    case VALUE_INT64:
      v->v64 = Sub64(v->v64, 1);
      break;
    default:
      RValue_InvalidOperands("--", v, v);
      break;
  }
  return v;
}

RValue* RValue_AddAssignIntSlow(RValue* left, int n) {
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      left->val += (double)n;
      break;
    case VALUE_STRING:
      ReportRuntimeError("unable to add a number to string");
      break;
    case VALUE_INT32:
      left->v32 = Add32(left->v32, n);
      break;
    case VALUE_INT64:
      left->v64 = Add64(left->v64, n);
      break;
    default: {
      RValue right = RealValue((double)n);
      RValue_InvalidOperands("+=", left, &right);
      break;
    }
  }
  return left;
}

RValue* RValue_AddAssignRealSlow(RValue* left, double x) {
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      left->val += x;
      break;
    case VALUE_STRING:
      ReportRuntimeError("unable to add a number to string");
      break;
    case VALUE_INT32:
      StoreReal(left, (double)left->v32 + x);
      break;
    case VALUE_INT64:
      StoreReal(left, (double)left->v64 + x);
      break;
    default: {
      RValue right = RealValue(x);
      RValue_InvalidOperands("+=", left, &right);
      break;
    }
  }
  return left;
}

RValue* RValue_AddAssignInt64(RValue* left, int64_t n) {
  switch (RValue_Kind(left)) {
    case VALUE_REAL:
    case VALUE_BOOL:
      left->val += (double)n;
      break;
    case VALUE_STRING:
      ReportRuntimeError("unable to add a number to string");
      break;
    case VALUE_INT32:
      left->v32 = Add32(left->v32, (int32_t)n);
      break;
    case VALUE_INT64:
      left->v64 = Add64(left->v64, n);
      break;
    default: {
      RValue right = Int64Value(n);
      RValue_InvalidOperands("+=", left, &right);
      break;
    }
  }
  return left;
}

// --- two-operand forms ----------------------------------------------------------------

namespace {
typedef RValue* (*CompoundOp)(RValue* left, const RValue* right);

// Applies the compound operator to a freshly built result; an error releases the
// result before passing on.
RValue* ApplyOrRelease(RValue* result, const RValue* b, CompoundOp op) {
  try {
    op(result, b);
  } catch (...) {
    RValue_Clear(result);
    throw;
  }
  return result;
}

// The result starts as a copy of the left value.
RValue* Binary(RValue* result, const RValue* a, const RValue* b, CompoundOp op) {
  RValue_CopyInit(result, a);
  return ApplyOrRelease(result, b, op);
}

RValue* BinaryFromReal(RValue* result, double x, const RValue* b, CompoundOp op) {
  RValue_InitReal(result, x);
  return ApplyOrRelease(result, b, op);
}

RValue* AddAssignIntOp(RValue* left, const RValue* n) { return RValue_AddAssignInt(left, n->v32); }
RValue* AddAssignRealOp(RValue* left, const RValue* x) { return RValue_AddAssignReal(left, x->val); }
}  // namespace

RValue* RValue_AddSlow(RValue* result, const RValue* a, const RValue* b) { return Binary(result, a, b, RValue_AddAssignSlow); }
RValue* RValue_SubSlow(RValue* result, const RValue* a, const RValue* b) { return Binary(result, a, b, RValue_SubAssignSlow); }
RValue* RValue_MulSlow(RValue* result, const RValue* a, const RValue* b) { return Binary(result, a, b, RValue_MulAssignSlow); }
RValue* RValue_DivSlow(RValue* result, const RValue* a, const RValue* b) { return Binary(result, a, b, RValue_DivAssignSlow); }
RValue* RValue_Mod(RValue* result, const RValue* a, const RValue* b) { return Binary(result, a, b, RValue_ModAssign); }

RValue* RValue_AddInt(RValue* result, const RValue* a, int n) {
  RValue b;
  RValue_InitInt32(&b, n);
  return Binary(result, a, &b, AddAssignIntOp);
}
RValue* RValue_AddReal(RValue* result, const RValue* a, double x) {
  RValue b = RealValue(x);
  return Binary(result, a, &b, AddAssignRealOp);
}
RValue* RValue_SubInt(RValue* result, const RValue* a, int n) {
  RValue b = RealValue((double)n);
  return Binary(result, a, &b, RValue_SubAssignSlow);
}
RValue* RValue_MulInt(RValue* result, const RValue* a, int n) {
  RValue b = RealValue((double)n);
  return Binary(result, a, &b, RValue_MulAssignSlow);
}
RValue* RValue_ModInt(RValue* result, const RValue* a, int n) {
  RValue b = RealValue((double)n);
  return Binary(result, a, &b, RValue_ModAssign);
}
RValue* RValue_SubReal(RValue* result, const RValue* a, double x) {
  RValue b = RealValue(x);
  return Binary(result, a, &b, RValue_SubAssignSlow);
}
RValue* RValue_MulReal(RValue* result, const RValue* a, double x) {
  RValue b = RealValue(x);
  return Binary(result, a, &b, RValue_MulAssignSlow);
}
RValue* RValue_DivReal(RValue* result, const RValue* a, double x) {
  RValue b = RealValue(x);
  return Binary(result, a, &b, RValue_DivAssignSlow);
}

RValue* RValue_IntAdd(RValue* result, int n, const RValue* b) { return BinaryFromReal(result, (double)n, b, RValue_AddAssignSlow); }
RValue* RValue_IntSub(RValue* result, int n, const RValue* b) { return BinaryFromReal(result, (double)n, b, RValue_SubAssignSlow); }
RValue* RValue_IntMul(RValue* result, int n, const RValue* b) { return BinaryFromReal(result, (double)n, b, RValue_MulAssignSlow); }
RValue* RValue_RealMul(RValue* result, double x, const RValue* b) { return BinaryFromReal(result, x, b, RValue_MulAssignSlow); }
