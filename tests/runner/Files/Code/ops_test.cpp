#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "Files/Code/Operators.h"
#include "ops_test_support.h"

using namespace opstest;

namespace {
using Compound = RValue* (*)(RValue*, const RValue*);

struct CompoundCase {
  const char* op;
  Compound fn;
  Operand left, right;
  const char* expected;  // Describe() of the left value afterwards, or "ERR message"
};

RValue* AddA(RValue* l, const RValue* r) { return RValue_AddAssign(l, r); }
RValue* SubA(RValue* l, const RValue* r) { return RValue_SubAssign(l, r); }
RValue* MulA(RValue* l, const RValue* r) { return RValue_MulAssign(l, r); }
RValue* DivA(RValue* l, const RValue* r) { return RValue_DivAssign(l, r); }

std::string RunCompound(Compound fn, const Operand& left, const Operand& right) {
  Held l(left), r(right);
  std::string err = Raised([&] { fn(&l.v, &r.v); });
  return err.empty() ? Describe(l.v) : err;
}

int g_marker;
}  // namespace

TEST(OpsTest, CompoundOperatorsFollowTheKindTables) {
  void* p = &g_marker;
  const CompoundCase cases[] = {
      {"+=", AddA, R(1), R(2), "real 3"},
      {"+=", AddA, B(1), R(1), "bool 2"},
      {"+=", AddA, R(1), S("2.5"), "real 3.5"},
      {"+=", AddA, S("ab"), S("cd"), "string abcd"},
      {"+=", AddA, S("ab"), R(1), "ERR unable to add a number to string"},
      {"+=", AddA, S("ab"), I32(1), "ERR unable to add a number to string"},
      {"+=", AddA, I32(2), R(0.5), "real 2.5"},
      {"+=", AddA, I32(-2), I64(5), "int64 3"},
      {"+=", AddA, I32(INT_MAX), I32(1), "int32 -2147483648"},
      {"+=", AddA, I32(2), S("5"), "int32 7"},
      {"+=", AddA, I32(2), U(), "ERR I32 argument is undefined"},
      {"+=", AddA, I64(2), R(0.5), "real 2.5"},
      {"+=", AddA, I64(INT64_MAX), I32(1), "int64 -9223372036854775808"},
      {"+=", AddA, U(), R(1), "ERR invalid type for += lhs=undefined (type=5), rhs=1 (type=0)"},
      {"+=", AddA, P(nullptr), R(1.5), "ERR invalid type for += lhs=null (type=3), rhs=1.50 (type=0)"},
      {"-=", SubA, R(5), B(1), "real 4"},
      {"-=", SubA, S("5"), R(2), "real 3"},
      {"-=", SubA, S("x"), R(2), "ERR unable to convert string \"x\" to number"},
      {"-=", SubA, I32(5), R(0.5), "real 4.5"},
      {"-=", SubA, I32(5), I64(7), "int64 -2"},
      {"-=", SubA, I32(INT_MIN), I32(1), "int32 2147483647"},
      {"-=", SubA, I64(5), S("7"), "int64 -2"},
      {"-=", SubA, Ref(1), R(1), "ERR invalid type for -= lhs=ref 1 (type=15), rhs=1 (type=0)"},
      {"*=", MulA, R(3), S("ab"), "string ababab"},
      {"*=", MulA, R(0), S("ab"), "string "},
      {"*=", MulA, R(-2), S("ab"), "string "},
      {"*=", MulA, I32(2), S("xy"), "string xyxy"},
      {"*=", MulA, I64(2), S("xy"), "string xyxy"},
      {"*=", MulA, B(1), S("xy"), "string xy"},
      {"*=", MulA, S("ab"), R(3), "ERR invalid type for *= lhs=ab (type=1), rhs=3 (type=0)"},
      {"*=", MulA, B(1), R(3), "bool 3"},
      {"*=", MulA, I32(3), I32(4), "int32 12"},
      {"*=", MulA, I32(0x10000), I32(0x10000), "int32 0"},
      {"*=", MulA, I32(3), I64(4), "int64 12"},
      {"*=", MulA, I32(3), R(0.5), "real 1.5"},
      {"*=", MulA, I64(3), I32(-4), "int64 -12"},
      {"*=", MulA, I64(3), R(0.5), "real 1.5"},
      {"/=", DivA, R(7), R(2), "real 3.5"},
      {"/=", DivA, R(1), R(0), "real inf"},
      {"/=", DivA, R(7), I32(2), "real 3.5"},
      {"/=", DivA, R(1), P(p), "ERR"},  // the pointer text differs per run: checked by prefix below
      {"/=", DivA, S("9"), R(2), "real 4.5"},
      {"/=", DivA, I32(7), I32(2), "int32 3"},
      {"/=", DivA, I32(-7), I32(2), "int32 -3"},
      {"/=", DivA, I32(7), I32(0), "ERR divide by zero"},
      {"/=", DivA, I32(INT_MIN), I32(-1), "int32 -2147483648"},
      {"/=", DivA, I32(7), I64(-2), "int64 -3"},
      {"/=", DivA, I32(7), I64(0), "ERR divide by zero"},
      {"/=", DivA, I32(7), R(2), "real 3.5"},
      {"/=", DivA, I64(7), I32(0), "ERR divide by zero"},
      {"/=", DivA, I64(INT64_MIN), I64(-1), "int64 -9223372036854775808"},
      {"/=", DivA, I64(7), R(2), "real 3.5"},
      {"/=", DivA, I64(7), P(nullptr), "ERR invalid type for /= lhs=7 (type=10), rhs=null (type=3)"},
      {"%=", RValue_ModAssign, R(7.5), R(2), "real 1.5"},
      {"%=", RValue_ModAssign, R(-7.5), R(2), "real -1.5"},
      {"%=", RValue_ModAssign, R(7), R(0), "ERR unable to mod by 0"},
      {"%=", RValue_ModAssign, B(1), R(2), "bool 1"},
      {"%=", RValue_ModAssign, R(7), P(nullptr), "ERR invalid type for %= lhs=7 (type=0), rhs=null (type=3)"},
      {"%=", RValue_ModAssign, S("7"), R(4), "real 3"},
      {"%=", RValue_ModAssign, S("7"), S("0"), "ERR unable to mod by 0"},
      {"%=", RValue_ModAssign, I32(7), I32(3), "int32 1"},
      {"%=", RValue_ModAssign, I32(-7), I32(3), "int32 -1"},
      {"%=", RValue_ModAssign, I32(7), I32(0), "ERR unable to mod by 0"},
      {"%=", RValue_ModAssign, I32(INT_MIN), I32(-1), "int32 0"},
      {"%=", RValue_ModAssign, I32(7), I64(4), "int64 3"},
      {"%=", RValue_ModAssign, I32(7), I64(0), "ERR unable to mod by 0"},
      {"%=", RValue_ModAssign, I32(7), R(2.5), "real 2"},
      {"%=", RValue_ModAssign, I32(7), R(0), "ERR unable to mod by 0"},
      {"%=", RValue_ModAssign, I32(7), P(nullptr), "ERR invalid type for %= lhs=7 (type=7), rhs=null (type=3)"},
      {"%=", RValue_ModAssign, I64(INT64_MIN), I64(-1), "int64 0"},
      {"%=", RValue_ModAssign, I64(9), I32(0), "ERR unable to mod by 0"},
      {"%=", RValue_ModAssign, I64(9), R(4), "real 1"},
      {"%=", RValue_ModAssign, U(), R(4), "ERR invalid type for %= lhs=undefined (type=5), rhs=4 (type=0)"},
      {"|=", RValue_OrAssign, R(5.7), R(2), "real 7"},
      {"|=", RValue_OrAssign, B(1), I32(2), "real 3"},
      {"|=", RValue_OrAssign, I32(5), R(2), "int32 7"},
      {"|=", RValue_OrAssign, I64(1), I64(int64_t(1) << 40), "int64 1099511627777"},
      {"|=", RValue_OrAssign, S("1"), R(2), "ERR invalid type for |= lhs=1 (type=1), rhs=2 (type=0)"},
      {"&=", RValue_AndAssign, R(-1), R(6), "real 6"},
      {"&=", RValue_AndAssign, I64(6), I32(3), "int64 2"},
      {"&=", RValue_AndAssign, I32(6), S("3"), "int32 2"},
      {"&=", RValue_AndAssign, U(), I32(3), "ERR invalid type for &= lhs=undefined (type=5), rhs=3 (type=7)"},
  };
  for (const CompoundCase& c : cases) {
    std::string got = RunCompound(c.fn, c.left, c.right);
    if (std::string(c.expected) == "ERR") {
      EXPECT_EQ(got.rfind("ERR invalid type for /= lhs=1 (type=0), rhs=0x", 0), 0u) << got;
      continue;
    }
    Held l(c.left), r(c.right);
    EXPECT_EQ(got, c.expected) << Describe(l.v) << " " << c.op << " " << Describe(r.v);
  }
}

TEST(OpsTest, IncrementAndDecrement) {
  struct Case {
    Operand operand;
    const char* inc;
    const char* dec;
  } cases[] = {
      {R(1.5), "real 2.5", "real 0.5"},
      {B(1), "real 2", "bool 0"},
      {S("4"), "real 5", "real 3"},
      {I32(INT_MAX), "int32 -2147483648", "int32 2147483646"},
      {I64(0), "int64 1", "int64 -1"},
      {U(), "ERR invalid type for ++ lhs=undefined (type=5), rhs=undefined (type=5)",
       "ERR invalid type for -- lhs=undefined (type=5), rhs=undefined (type=5)"},
  };
  for (const Case& c : cases) {
    Held a(c.operand), b(c.operand);
    std::string inc = Raised([&] { RValue_Increment(&a.v); });
    std::string dec = Raised([&] { RValue_Decrement(&b.v); });
    EXPECT_EQ(inc.empty() ? Describe(a.v) : inc, c.inc);
    EXPECT_EQ(dec.empty() ? Describe(b.v) : dec, c.dec);
  }
}

TEST(OpsTest, ConstantRightOperands) {
  struct Case {
    std::function<void(RValue*)> op;
    Operand left;
    const char* expected;
  } cases[] = {
      {[](RValue* v) { RValue_AddAssignInt(v, 2); }, R(1), "real 3"},
      {[](RValue* v) { RValue_AddAssignInt(v, 2); }, B(1), "bool 3"},
      {[](RValue* v) { RValue_AddAssignInt(v, 2); }, S("a"), "ERR unable to add a number to string"},
      {[](RValue* v) { RValue_AddAssignInt(v, 2); }, I32(INT_MAX), "int32 -2147483647"},
      {[](RValue* v) { RValue_AddAssignInt(v, -2); }, I64(1), "int64 -1"},
      {[](RValue* v) { RValue_AddAssignInt(v, 2); }, U(), "ERR invalid type for += lhs=undefined (type=5), rhs=2 (type=0)"},
      {[](RValue* v) { RValue_AddAssignReal(v, 0.5); }, I32(1), "real 1.5"},
      {[](RValue* v) { RValue_AddAssignReal(v, 0.5); }, I64(1), "real 1.5"},
      {[](RValue* v) { RValue_AddAssignReal(v, 0.5); }, S("a"), "ERR unable to add a number to string"},
      {[](RValue* v) { RValue_AddAssignReal(v, 0.5); }, U(), "ERR invalid type for += lhs=undefined (type=5), rhs=0.50 (type=0)"},
      {[](RValue* v) { RValue_AddAssignInt64(v, (int64_t(1) << 32) + 1); }, I32(1), "int32 2"},
      {[](RValue* v) { RValue_AddAssignInt64(v, (int64_t(1) << 32) + 1); }, I64(1), "int64 4294967298"},
      {[](RValue* v) { RValue_AddAssignInt64(v, 5); }, R(0.5), "real 5.5"},
      {[](RValue* v) { RValue_AddAssignInt64(v, 5); }, U(), "ERR invalid type for += lhs=undefined (type=5), rhs=5 (type=10)"},
      {[](RValue* v) { RValue_OrAssignInt(v, 1); }, R(4.9), "real 5"},
      {[](RValue* v) { RValue_OrAssignInt(v, 1); }, B(0), "real 1"},
      {[](RValue* v) { RValue_OrAssignInt(v, 1); }, S("4"), "ERR invalid type for |= lhs=4 (type=1), rhs=1 (type=0)"},
      {[](RValue* v) { RValue_AndAssignInt(v, 3); }, I64(7), "int64 3"},
      {[](RValue* v) { RValue_AndAssignInt(v, -1); }, I64(int64_t(1) << 40), "int64 1099511627776"},
      {[](RValue* v) { RValue_OrAssignInt64(v, 0x100000002); }, I32(1), "int32 3"},
      {[](RValue* v) { RValue_OrAssignInt64(v, 0x100000002); }, R(1), "real 4294967299"},
      {[](RValue* v) { RValue_OrAssignInt64(v, 2); }, U(), "ERR invalid type for |= lhs=undefined (type=5), rhs=2 (type=10)"},
  };
  for (const Case& c : cases) {
    Held l(c.left);
    std::string err = Raised([&] { c.op(&l.v); });
    EXPECT_EQ(err.empty() ? Describe(l.v) : err, c.expected);
  }
}

TEST(OpsTest, TwoOperandFormsBuildANewResult) {
  struct Case {
    std::function<void(RValue*, const RValue*, const RValue*)> op;
    Operand a, b;
    const char* expected;
  } cases[] = {
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Add(r, a, b); }, R(1), R(2), "real 3"},
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Add(r, a, b); }, S("ab"), S("c"), "string abc"},
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Add(r, a, b); }, S("ab"), R(1),
       "ERR unable to add a number to string"},
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Sub(r, a, b); }, I32(1), I32(3), "int32 -2"},
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Mul(r, a, b); }, I32(3), S("ab"), "string ababab"},
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Div(r, a, b); }, I32(7), I32(0), "ERR divide by zero"},
      {[](RValue* r, const RValue* a, const RValue* b) { RValue_Mod(r, a, b); }, R(7), R(4), "real 3"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_AddInt(r, a, 2); }, I32(1), U(), "int32 3"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_SubInt(r, a, 2); }, I32(1), U(), "real -1"},  // the int goes in as a real
      {[](RValue* r, const RValue* a, const RValue*) { RValue_MulInt(r, a, 2); }, I32(3), U(), "real 6"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_ModInt(r, a, 0); }, I32(3), U(), "ERR unable to mod by 0"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_AddReal(r, a, 0.5); }, I64(1), U(), "real 1.5"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_SubReal(r, a, 0.5); }, S("2"), U(), "real 1.5"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_MulReal(r, a, 2); }, R(1.5), U(), "real 3"},
      {[](RValue* r, const RValue* a, const RValue*) { RValue_DivReal(r, a, 4); }, I32(2), U(), "real 0.5"},
      {[](RValue* r, const RValue*, const RValue* b) { RValue_IntAdd(r, 1, b); }, U(), I64(2), "real 3"},
      {[](RValue* r, const RValue*, const RValue* b) { RValue_IntAdd(r, 1, b); }, U(), S("x"),
       "ERR unable to convert string \"x\" to number"},
      {[](RValue* r, const RValue*, const RValue* b) { RValue_IntSub(r, 1, b); }, U(), I32(3), "real -2"},
      {[](RValue* r, const RValue*, const RValue* b) { RValue_IntMul(r, 3, b); }, U(), S("ab"), "string ababab"},
      {[](RValue* r, const RValue*, const RValue* b) { RValue_RealMul(r, 2.0, b); }, U(), S("ab"), "string abab"},
  };
  for (const Case& c : cases) {
    Held a(c.a), b(c.b);
    RValue result;
    std::string err = Raised([&] { c.op(&result, &a.v, &b.v); });
    if (err.empty()) {
      EXPECT_EQ(Describe(result), c.expected);
      RValue_Clear(&result);
    } else {
      EXPECT_EQ(err, c.expected);
      // The partly built result was released: it holds no reference any more.
      EXPECT_EQ(RValue_Kind(result), VALUE_UNDEFINED);
    }
    // The operands are untouched.
    Held a2(c.a);
    EXPECT_EQ(Describe(a.v), Describe(a2.v));
  }
}

TEST(OpsTest, StringOperandsMayAliasAndKeepOtherHoldersIntact) {
  Held s(S("ab"));
  RValue_AddAssign(&s.v, &s.v);
  EXPECT_EQ(Describe(s.v), "string abab");

  Held a(S("x")), shared;
  RValue_CopyInit(&shared.v, &a.v);
  RValue_AddAssign(&a.v, &a.v);  // a gets a new record; the shared one stays
  EXPECT_EQ(Describe(a.v), "string xx");
  EXPECT_EQ(Describe(shared.v), "string x");
  EXPECT_EQ(shared.v.pRefString->m_refCount, 1);
}

TEST(OpsTest, SuppressedErrorsLeaveTheLeftValueAsItWas) {
  SuppressErrors suppress;
  struct Case {
    Compound fn;
    Operand left, right;
    const char* expected;
  } cases[] = {
      {AddA, S("ab"), R(1), "string ab"},
      {MulA, R(2), U(), "real 2"},             // the conversion of undefined fails
      {AddA, I32(5), S("x"), "int32 5"},
      {DivA, I32(7), I32(0), "int32 7"},
      {RValue_ModAssign, R(7), R(0), "real 7"},
      {RValue_ModAssign, I64(7), I64(0), "int64 7"},
      {RValue_OrAssign, I32(1), U(), "int32 1"},
      {SubA, S("x"), R(1), "string x"},
      {AddA, U(), R(1), "kind 5"},
  };
  for (const Case& c : cases) {
    g_Error.errorSuppressed = false;
    EXPECT_EQ(RunCompound(c.fn, c.left, c.right), c.expected);
    EXPECT_TRUE(g_Error.errorSuppressed) << c.expected;
  }
}

TEST(OpsTest, HugeStringRepeatFailsCleanly) {
  // A repeat whose text would overflow the builder's sizes raises instead of
  // writing past a short block; the left value is left as it was.
  RValue left, right;
  RValue_InitReal(&left, 1e9);
  RValue_InitString(&right, "ab");
  try {
    RValue_MulAssign(&left, &right);
    ADD_FAILURE() << "no error raised";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), "Memory allocation failed: Attempting to allocate 2000000001 bytes\n");
  }
  RValue_FreeIfCounted(&left);
  RValue_Free(&right);
}
