#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "Files/Code/Compare.h"
#include "Files/Code/QXObjectBase.h"
#include "ops_test_support.h"

using namespace opstest;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Compare(const Operand& a, const Operand& b, bool ordering) {
  Held x(a), y(b);
  int r = 0;
  std::string err = Raised([&] { r = RValue_Compare(&x.v, &y.v, math_get_epsilon(), ordering); });
  return err.empty() ? std::to_string(r) : err;
}
}  // namespace

TEST(CompareTest, KindPairsFollowTheTable) {
  QXObjectBase objects[2] = {{0, VALUE_UNSET}, {0, VALUE_UNSET}};
  QXObjectBase* lo = &objects[0];
  QXObjectBase* hi = &objects[1];
  RefDynamicArrayOfRValue* arr = RefArray_New();
  struct Case {
    Operand a, b;
    bool ordering;
    const char* expected;
  } cases[] = {
      {R(0.1 + 0.2), R(0.3), false, "0"},
      {R(1), R(1.00002), false, "-1"},
      {R(1), R(1.000005), false, "0"},
      {R(kNaN), R(kNaN), false, "1"},
      {R(kInf), R(kInf), false, "0"},
      {R(-kInf), R(kInf), true, "-1"},
      {B(1), R(1), false, "0"},
      {R(2.5), I32(2), true, "1"},
      {R(16777217), I32(16777216), false, "0"},  // single precision on this pair
      {I32(2), R(2.5), true, "-1"},
      {Ref(3), R(3), false, "0"},
      {I64(3), R(3.000001), false, "0"},
      {R(3), I64(4), true, "-1"},
      {B(1), I32(1), false, "0"},
      {B(1), I64(2), true, "-1"},
      {I32(2), B(1), true, "1"},
      {I32(INT_MIN), I32(1), true, "-1"},
      {I32(INT_MIN), I64(INT64_MAX), true, "-1"},
      {I64(INT64_MIN), I64(INT64_MAX), true, "-1"},
      {Ref(5), Ref(5), false, "0"},
      {I32(1), Ref(1), false, "1"},  // no rule for this pair
      {S("a"), S("b"), true, "-1"},
      {S("\xC3"), S("a"), true, "1"},  // bytes compare unsigned
      {S("ab"), S("ab"), false, "0"},
      {S(nullptr), S(""), false, "0"},
      {S(nullptr), S("a"), true, "1"},
      {S("a"), S(nullptr), true, "1"},
      {S("10"), R(9), true, "1"},
      {S("abc"), R(1), false, "1"},
      {S("abc"), R(1), true, "ERR unable to convert string \"abc\" to float"},
      {R(1), S("abc"), true, "ERR unable to convert string \"abc\" to float"},
      {S("inf"), R(kInf), false, "0"},
      {S("5"), I32(5), false, "0"},
      {S("7"), I32(8), true, "-1"},  // ordering with the string on the left
      {S("9"), I32(8), true, "1"},
      {I32(6), S("0b101"), true, "1"},
      {S("7"), I64(8), true, "-1"},
      {S("x"), I64(8), true, "ERR unable to convert string \"x\" to int64"},
      {S("true"), B(1), false, "0"},
      {B(0), S("1"), true, "-1"},
      {S("x"), U(), true, "1"},
      {P(lo), P(lo), false, "0"},
      {P(lo), P(hi), true, "1"},
      {P(hi), P(lo), true, "-1"},
      {Obj(lo), Obj(lo), false, "0"},
      {Obj(lo), Obj(hi), false, "1"},
      {Arr(arr), Arr(arr), false, "0"},
      {Arr(nullptr), Arr(nullptr), false, "1"},
      {Arr(nullptr), U(), false, "0"},
      {U(), Arr(arr), false, "1"},
      {Arr(arr), R(1), false, "1"},
      {Arr(arr), R(1), true, "ERR Illegal array use"},
      {Obj(lo), Arr(arr), true, "ERR Illegal array use"},
      {Arr(arr), S("a"), true, "1"},
      {U(), U(), false, "0"},
      {U(), R(0), true, "-2"},
      {Obj(lo), U(), false, "-2"},
      {Unset(), R(1), false, "ERR Cannot compare unset variables"},
      {Arr(arr), Unset(), false, "ERR Cannot compare unset variables"},
      {Unset(), Unset(), false, "ERR Cannot compare unset variables"},
      {Unset(), S("a"), false, "1"},
      {R(1), P(nullptr), false, "-1"},
      {R(1), Kind(VALUE_VEC3), false, "-1"},
      {Kind(VALUE_NULL), R(1), false, "1"},
  };
  for (const Case& c : cases) {
    Held a(c.a), b(c.b);
    EXPECT_EQ(Compare(c.a, c.b, c.ordering), c.expected)
        << Describe(a.v) << " vs " << Describe(b.v) << (c.ordering ? " ordered" : "");
  }
  delete arr;
}

TEST(CompareTest, SuppressedErrorsGiveTheTableResult) {
  SuppressErrors suppress;
  RefDynamicArrayOfRValue* arr = RefArray_New();
  EXPECT_EQ(Compare(Arr(arr), R(1), true), "1");
  EXPECT_EQ(Compare(Unset(), R(1), true), "0");
  EXPECT_EQ(Compare(S("abc"), R(1), true), "1");
  EXPECT_TRUE(g_Error.errorSuppressed);
  delete arr;
}

TEST(CompareTest, PredicatesMapResultsAndTreatUnorderedAsFalse) {
  Held undef(U()), zero(R(0)), one(I32(1)), nan(R(kNaN));
  EXPECT_FALSE(RValue_Equal(&undef.v, &zero.v));
  EXPECT_FALSE(RValue_Less(&undef.v, &zero.v));
  EXPECT_FALSE(RValue_Greater(&undef.v, &zero.v));
  EXPECT_FALSE(RValue_GreaterEqual(&undef.v, &zero.v));
  EXPECT_TRUE(RValue_NotEqual(&undef.v, &zero.v));
  EXPECT_FALSE(RValue_LessInt(&undef.v, 0));
  EXPECT_FALSE(RValue_LessEqualInt(&undef.v, 0));
  EXPECT_FALSE(RValue_GreaterEqualInt(&undef.v, 0));
  EXPECT_TRUE(RValue_LessEqualInt(&one.v, 1));
  EXPECT_TRUE(RValue_EqualInt(&one.v, 1));
  EXPECT_TRUE(RValue_GreaterInt(&one.v, 0));
  EXPECT_FALSE(RValue_NotEqualInt64(&one.v, 1));
  EXPECT_TRUE(RValue_LessInt64(&one.v, 2));
  EXPECT_FALSE(RValue_Equal(&nan.v, &nan.v));
  EXPECT_TRUE(RValue_NotEqual(&nan.v, &nan.v));
}

TEST(CompareTest, InlineRealPathsAgreeWithTheGeneralRoutine) {
  const double values[] = {0.0, -0.0, 1.0, 1.0 + 1e-6, 1.0 - 1e-6, 1.00002, 0.99998, -3.5, 1e300, -1e300,
                           kInf, -kInf, kNaN, 1e-5, -1e-5, 2e-5};
  for (double eps : {0.00001, 0.0, 0.5}) {
    math_set_epsilon(eps);
    for (double x : values) {
      for (double y : values) {
        Held a(R(x)), b(R(y));
        int ordered = RValue_Compare(&a.v, &b.v, eps, true);
        int plain = RValue_Compare(&a.v, &b.v, eps, false);
        SCOPED_TRACE(testing::Message() << x << " vs " << y << " eps " << eps);
        EXPECT_EQ(RValue_Equal(&a.v, &b.v), plain == 0);
        EXPECT_EQ(RValue_NotEqual(&a.v, &b.v), plain != 0);
        EXPECT_EQ(RValue_Less(&a.v, &b.v), ordered < 0 && ordered != -2);
        EXPECT_EQ(RValue_Greater(&a.v, &b.v), ordered > 0);
        EXPECT_EQ(RValue_GreaterEqual(&a.v, &b.v), ordered >= 0);
      }
    }
  }
  math_set_epsilon(0.00001);
}

TEST(CompareTest, EpsilonIsProcessWide) {
  EXPECT_DOUBLE_EQ(math_get_epsilon(), 0.00001);
  Held a(R(1)), b(R(1.4));
  EXPECT_FALSE(RValue_Equal(&a.v, &b.v));
  math_set_epsilon(0.5);
  EXPECT_TRUE(RValue_Equal(&a.v, &b.v));
  EXPECT_TRUE(RValue_EqualInt(&b.v, 1));
  math_set_epsilon(0.00001);
}
