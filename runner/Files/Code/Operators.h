#pragma once
// Arithmetic and bit operators on values, as compiled game code calls them.
// Compound forms change the left value in place and return it; two-operand forms
// build their result in raw storage (nothing is released there) and return it.
// Two reals take an inline path; every other pair of kinds goes out of line.
#include <cstdint>

#include "Files/Code/RValue.h"

// Raises "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)"; returns only while
// errors are suppressed.
void RValue_InvalidOperands(const char* op, const RValue* left, const RValue* right);

// --- out of line: every pair of kinds -------------------------------------------
RValue* RValue_AddAssignSlow(RValue* left, const RValue* right);
RValue* RValue_SubAssignSlow(RValue* left, const RValue* right);
RValue* RValue_MulAssignSlow(RValue* left, const RValue* right);
RValue* RValue_DivAssignSlow(RValue* left, const RValue* right);
RValue* RValue_ModAssign(RValue* left, const RValue* right);
RValue* RValue_OrAssign(RValue* left, const RValue* right);
RValue* RValue_AndAssign(RValue* left, const RValue* right);
RValue* RValue_IncrementSlow(RValue* v);
RValue* RValue_DecrementSlow(RValue* v);
RValue* RValue_AddAssignIntSlow(RValue* left, int n);
RValue* RValue_AddAssignRealSlow(RValue* left, double x);
RValue* RValue_AddAssignInt64(RValue* left, int64_t n);
RValue* RValue_OrAssignInt(RValue* left, int n);
RValue* RValue_OrAssignInt64(RValue* left, int64_t n);
RValue* RValue_AndAssignInt(RValue* left, int n);

inline bool RValue_BothReal(const RValue* a, const RValue* b) { return ((a->kind | b->kind) & KIND_MASK) == VALUE_REAL; }

// --- compound operators ----------------------------------------------------------------
inline RValue* RValue_AddAssign(RValue* left, const RValue* right) {
  if (RValue_BothReal(left, right)) {
    left->val += right->val;
    return left;
  }
  return RValue_AddAssignSlow(left, right);
}
inline RValue* RValue_SubAssign(RValue* left, const RValue* right) {
  if (RValue_BothReal(left, right)) {
    left->val -= right->val;
    return left;
  }
  return RValue_SubAssignSlow(left, right);
}
inline RValue* RValue_MulAssign(RValue* left, const RValue* right) {
  if (RValue_BothReal(left, right)) {
    left->val *= right->val;
    return left;
  }
  return RValue_MulAssignSlow(left, right);
}
inline RValue* RValue_DivAssign(RValue* left, const RValue* right) {
  if (RValue_BothReal(left, right)) {
    left->val /= right->val;
    return left;
  }
  return RValue_DivAssignSlow(left, right);
}
inline RValue* RValue_Increment(RValue* v) {
  if ((v->kind & KIND_MASK) == VALUE_REAL) {
    v->val += 1.0;
    return v;
  }
  return RValue_IncrementSlow(v);
}
inline RValue* RValue_Decrement(RValue* v) {
  if ((v->kind & KIND_MASK) == VALUE_REAL) {
    v->val -= 1.0;
    return v;
  }
  return RValue_DecrementSlow(v);
}
inline RValue* RValue_AddAssignInt(RValue* left, int n) {
  if ((left->kind & KIND_MASK) == VALUE_REAL) {
    left->val += (double)n;
    return left;
  }
  return RValue_AddAssignIntSlow(left, n);
}
inline RValue* RValue_AddAssignReal(RValue* left, double x) {
  if ((left->kind & KIND_MASK) == VALUE_REAL) {
    left->val += x;
    return left;
  }
  return RValue_AddAssignRealSlow(left, x);
}

// --- two-operand forms -------------------------------------------------------------------
// Out of line: copy the left value into the result, apply the compound operator and
// release the partly built result when that raises.
RValue* RValue_AddSlow(RValue* result, const RValue* a, const RValue* b);
RValue* RValue_SubSlow(RValue* result, const RValue* a, const RValue* b);
RValue* RValue_MulSlow(RValue* result, const RValue* a, const RValue* b);
RValue* RValue_DivSlow(RValue* result, const RValue* a, const RValue* b);
RValue* RValue_Mod(RValue* result, const RValue* a, const RValue* b);
RValue* RValue_AddInt(RValue* result, const RValue* a, int n);
RValue* RValue_SubInt(RValue* result, const RValue* a, int n);
RValue* RValue_MulInt(RValue* result, const RValue* a, int n);
RValue* RValue_ModInt(RValue* result, const RValue* a, int n);
RValue* RValue_AddReal(RValue* result, const RValue* a, double x);
RValue* RValue_SubReal(RValue* result, const RValue* a, double x);
RValue* RValue_MulReal(RValue* result, const RValue* a, double x);
RValue* RValue_DivReal(RValue* result, const RValue* a, double x);
RValue* RValue_IntAdd(RValue* result, int n, const RValue* b);
RValue* RValue_IntSub(RValue* result, int n, const RValue* b);
RValue* RValue_IntMul(RValue* result, int n, const RValue* b);
RValue* RValue_RealMul(RValue* result, double x, const RValue* b);

inline RValue* RValue_Add(RValue* result, const RValue* a, const RValue* b) {
  if (RValue_BothReal(a, b)) {
    return RValue_InitRealLike(result, a->val + b->val, a);
  }
  return RValue_AddSlow(result, a, b);
}
inline RValue* RValue_Sub(RValue* result, const RValue* a, const RValue* b) {
  if (RValue_BothReal(a, b)) {
    return RValue_InitRealLike(result, a->val - b->val, a);
  }
  return RValue_SubSlow(result, a, b);
}
inline RValue* RValue_Mul(RValue* result, const RValue* a, const RValue* b) {
  if (RValue_BothReal(a, b)) {
    return RValue_InitRealLike(result, a->val * b->val, a);
  }
  return RValue_MulSlow(result, a, b);
}
inline RValue* RValue_Div(RValue* result, const RValue* a, const RValue* b) {
  if (RValue_BothReal(a, b)) {
    return RValue_InitRealLike(result, a->val / b->val, a);
  }
  return RValue_DivSlow(result, a, b);
}
