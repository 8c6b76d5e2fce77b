#pragma once
// Comparison of values: one routine decides by the pair of kinds and compares reals
// within the process-wide epsilon; compiled code calls the small predicates.
#include <cstdint>

#include "Files/Code/RValue.h"

// The comparison epsilon, COMPARE_EPSILON_DEFAULT at start.
constexpr double COMPARE_EPSILON_DEFAULT = 0.00001;
extern double g_fCompareEpsilon;
void math_set_epsilon(double epsilon);
double math_get_epsilon();

// -1 a before b, 0 equal, 1 a after b (or simply unequal), -2 unordered. The ordering
// flag is set for <, <=, >, >=: only then do unreadable text and arrays raise errors.
int RValue_Compare(const RValue* a, const RValue* b, double epsilon, bool ordering);

namespace compare_detail {
// Two reals: the exact difference, or NaN when the generic routine must decide.
inline bool RealDifference(const RValue* a, const RValue* b, double* d) {
  if (((a->kind | b->kind) & KIND_MASK) != VALUE_REAL) return false;
  *d = a->val - b->val;
  return *d == *d;
}
}  // namespace compare_detail

inline bool RValue_Equal(const RValue* a, const RValue* b) {
  double d;
  if (compare_detail::RealDifference(a, b, &d)) return d <= g_fCompareEpsilon && -d <= g_fCompareEpsilon;
  return RValue_Compare(a, b, g_fCompareEpsilon, false) == 0;
}
inline bool RValue_NotEqual(const RValue* a, const RValue* b) { return !RValue_Equal(a, b); }
inline bool RValue_Less(const RValue* a, const RValue* b) {
  double d;
  if (compare_detail::RealDifference(a, b, &d)) return d < 0 && -d > g_fCompareEpsilon;
  int r = RValue_Compare(a, b, g_fCompareEpsilon, true);
  return r < 0 && r != -2;
}
// a <= b is not b >= a: a comparison with a not-a-number operand reports its left
// operand as the greater, so NaN <= 0 is false while 0 >= NaN is true.
inline bool RValue_LessEqual(const RValue* a, const RValue* b) {
  double d;
  if (compare_detail::RealDifference(a, b, &d)) return !(d > 0 && d > g_fCompareEpsilon);
  int r = RValue_Compare(a, b, g_fCompareEpsilon, true);
  return r <= 0 && r != -2;
}
inline bool RValue_Greater(const RValue* a, const RValue* b) {
  double d;
  if (compare_detail::RealDifference(a, b, &d)) return d >= 0 && d > g_fCompareEpsilon;
  return RValue_Compare(a, b, g_fCompareEpsilon, true) > 0;
}
inline bool RValue_GreaterEqual(const RValue* a, const RValue* b) {
  double d;
  if (compare_detail::RealDifference(a, b, &d)) return !(d < 0 && -d > g_fCompareEpsilon);
  return RValue_Compare(a, b, g_fCompareEpsilon, true) >= 0;
}

// The right operand is an int taken as a real, or an int64 taken as an int64 value.
bool RValue_EqualInt(const RValue* a, int b);
bool RValue_LessInt(const RValue* a, int b);
bool RValue_LessEqualInt(const RValue* a, int b);
bool RValue_GreaterInt(const RValue* a, int b);
bool RValue_GreaterEqualInt(const RValue* a, int b);
bool RValue_NotEqualInt64(const RValue* a, int64_t b);
bool RValue_LessInt64(const RValue* a, int64_t b);
