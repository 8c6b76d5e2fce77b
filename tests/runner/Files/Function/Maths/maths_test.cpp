// The group's table, the scalar maths, conversions, numeric tests, character codes
// and the epsilon, each reached by name through the function table.
#include <cmath>
#include <cstring>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_Maths.h"
#include "MathsWorld.h"
#include "RunnerMain.h"

namespace {
using namespace mtest;

TEST(MathsTable, RegistersTheWholeGroupInOrderAfterTheGameGroup) {
  Function_FreeTable();
  InitKTSFunctions();
  const int base = Function_FindBuiltin("is_bool");
  EXPECT_EQ(base, 101) << "right after the game group";
  struct Entry {
    int offset;
    const char* name;
    int argc;
  } spots[] = {
      {0, "is_bool", 1},          {12, "method", 2},           {15, "method_call", -1},
      {23, "array_length_1d", 1}, {30, "array_get_2D", 2},     {31, "array_set_2D", 3},
      {69, "@@array_set_owner@@", 1}, {70, "random", 1},       {77, "randomise", 0},
      {117, "string", -1},        {148, "string_trim_start", 1}, {162, "lengthdir_x", 2},
      {167, "dot_product_normalized", 4}, {170, "dot_product_3d_normalized", 6},
      {173, "angle_difference", 1},       {176, "weak_ref_any_alive", -1},
  };
  for (const Entry& e : spots) {
    const char* name = nullptr;
    int argc = 0;
    ASSERT_TRUE(Function_GetInfo(base + e.offset, &name, nullptr, &argc)) << e.name;
    EXPECT_STREQ(name, e.name) << "position " << e.offset;
    EXPECT_EQ(argc, e.argc) << e.name;
  }
  const char* after = nullptr;
  ASSERT_TRUE(Function_GetInfo(base + 177, &after, nullptr, nullptr));
  EXPECT_STRNE(after, "weak_ref_any_alive");
  // Aliases share their function.
  for (auto [a, b] : {std::pair{"array_length", "array_length_1d"}, {"randomize", "randomise"},
                      {"dot_product_normalised", "dot_product_normalized"},
                      {"dot_product_3d_normalised", "dot_product_3d_normalized"}}) {
    TRoutine fa = nullptr, fb = nullptr;
    Function_GetInfo(Function_FindBuiltin(a), nullptr, &fa, nullptr);
    Function_GetInfo(Function_FindBuiltin(b), nullptr, &fb, nullptr);
    EXPECT_EQ(fa, fb) << b;
  }
  Function_FreeTable();
}

using Maths = MathsTest;

TEST_F(Maths, RoundsHalvesToEvenThroughA64BitInteger) {
  struct {
    double x;
    const char* expected;
  } cases[] = {{2.5, "2"},        {3.5, "4"},  {-2.5, "-2"}, {0.5, "0"},  {1.5, "2"}, {-0.5, "0"},
               {2.4999, "2"},     {1e19, "0"}, {-1e19, "0"}, {9223372036854775808.0, "0"},
               {-9223372036854775808.0, "-9.22337204e+18"}, {INFINITY, "inf"}, {-INFINITY, "-inf"}};
  for (const auto& c : cases) EXPECT_EQ(Text("round", {Real(c.x)}), c.expected) << c.x;
  EXPECT_TRUE(std::isnan(Call("round", {Real(NAN)}).val));
}

TEST_F(Maths, OneArgumentFunctions) {
  struct {
    const char* name;
    double x;
    const char* expected;
  } cases[] = {
      {"abs", -3, "3"},          {"floor", -1.5, "-2"},     {"ceil", 1.2, "2"},       {"frac", -2.25, "-0.25"},
      {"frac", -1.75, "-0.75"},  {"sign", -0.0, "0"},       {"sign", NAN, "-1"},      {"sign", -4, "-1"},
      {"sign", 0.1, "1"},        {"sqr", -3, "9"},          {"sqrt", 16, "4"},        {"ln", 0, "-inf"},
      {"log2", 8, "3"},          {"log10", 1000, "3"},      {"exp", 0, "1"},          {"degtorad", 180, "3.14159265"},
      {"radtodeg", M_PI, "180"}, {"darctan", 1, "45"},      {"dcos", 60, "0.5"},      {"arccos", 1, "0"},
      {"darcsin", 0.5, "30"},    {"darccos", -1, "180"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(c.name, {Real(c.x)}), c.expected) << c.name << " " << c.x;
  // No exact-angle special cases.
  EXPECT_DOUBLE_EQ(Call("dsin", {Real(180)}).val, std::sin(180 * M_PI / 180));
  EXPECT_NE(Call("dsin", {Real(180)}).val, 0.0);
  EXPECT_TRUE(std::isnan(Call("ln", {Real(-1)}).val));
}

TEST_F(Maths, DomainErrors) {
  EXPECT_EQ(Error("sqrt", {Real(-1)}), "Cannot apply sqrt to negative number.");
  EXPECT_EQ(Error("sqrt", {Real(NAN)}), "Cannot apply sqrt to NaN");
  // 1.000001 lies within the epsilon of 1, read in single precision.
  EXPECT_DOUBLE_EQ(Call("arcsin", {Real(1.000001)}).val, M_PI / 2);
  EXPECT_EQ(Error("arcsin", {Real(1.1)}), "Error in function arcsin().");
  EXPECT_EQ(Error("darcsin", {Real(-1.1)}), "Error in function arcsin().");
  EXPECT_EQ(Error("arccos", {Real(1.1)}), "Error in function arccos().");
  EXPECT_EQ(Error("darccos", {Real(2)}), "Error in function arccos().");
  // A wrong kind is the argument reader's error, naming the built-in.
  EXPECT_EQ(Error("floor", {Str("abc")}), "floor argument 1 incorrect type (string) expecting a Number (QXGR)");
}

TEST_F(Maths, SeveralArguments) {
  EXPECT_EQ(Text("clamp", {Real(5), Real(10), Real(0)}), "0");
  EXPECT_EQ(Text("clamp", {Real(-5), Real(0), Real(10)}), "0");
  EXPECT_EQ(Text("lerp", {Real(2), Real(4), Real(0.5)}), "3");
  EXPECT_EQ(Text("power", {Real(2), Real(10)}), "1024");
  EXPECT_EQ(Text("logn", {Real(2), Real(8)}), "3");
  EXPECT_EQ(Text("arctan2", {Real(1), Real(0)}), "1.57079633");
  EXPECT_EQ(Text("darctan2", {Real(-1), Real(0)}), "-90");
  EXPECT_EQ(Text("dot_product", {Real(1), Real(2), Real(3), Real(4)}), "11");
  EXPECT_EQ(Text("dot_product_3d", {Real(1), Real(2), Real(3), Real(4), Real(5), Real(6)}), "32");
  EXPECT_EQ(Text("dot_product_normalised", {Real(2), Real(0), Real(0), Real(3)}), "0");
  EXPECT_EQ(Text("dot_product_3d_normalized", {Real(0), Real(0), Real(2), Real(0), Real(0), Real(5)}), "1");
  EXPECT_TRUE(std::isnan(Call("dot_product_normalised", {Real(0), Real(0), Real(1), Real(1)}).val));
  EXPECT_TRUE(std::isinf(Call("power", {Real(0), Real(-1)}).val));
}

TEST_F(Maths, PlaneGeometryInSinglePrecision) {
  struct {
    float x2, y2, expected;
  } directions[] = {{0, 0, 0}, {0, 5, 270}, {0, -1, 90}, {1, 0, 0}, {-1, 0, 180}, {1, 1, 315}, {1, -1, 45}};
  for (const auto& d : directions) {
    EXPECT_EQ(Call("point_direction", {Real(0), Real(0), Real(d.x2), Real(d.y2)}).val, d.expected) << d.x2 << "," << d.y2;
  }
  // lengthdir snaps products within 0.0001 of a whole number, to +0 not -0.
  const RValue& x = Call("lengthdir_x", {Real(10), Real(90)});
  EXPECT_EQ(x.val, 0.0);
  EXPECT_FALSE(std::signbit(x.val));
  EXPECT_EQ(Call("lengthdir_y", {Real(10), Real(90)}).val, -10.0);
  EXPECT_EQ(Call("lengthdir_x", {Real(2.99999), Real(0)}).val, (double)2.99999f);
  float len = 7.5f, dir = 33.3f;
  EXPECT_EQ(Call("lengthdir_y", {Real(len), Real(dir)}).val,
            (double)-(len * std::sin(dir * 3.1415927f / 180.0f)));
  // Arguments are read as floats: 0.1 arrives as 0.1f.
  EXPECT_EQ(Call("point_distance", {Real(0), Real(0), Real(0.1), Real(0)}).val, (double)0.1f);
  EXPECT_EQ(Call("point_distance_3d", {Real(1), Real(2), Real(3), Real(3), Real(4), Real(4)}).val, 3.0);
  struct {
    double a, b, expected;
  } angles[] = {{10, 350, 20}, {350, 10, -20}, {0, 180, -180}, {180, 0, -180}, {-720, 90, -90}};
  for (const auto& c : angles) EXPECT_EQ(Call("angle_difference", {Real(c.a), Real(c.b)}).val, c.expected) << c.a << "," << c.b;
  // The typed entry points compute the same.
  EXPECT_EQ(KTS_point_direction(0, 0, 1, 1), 315.0f);
  EXPECT_EQ(KTS_lengthdir_x(10, 90), 0.0f);
  EXPECT_EQ(KTS_lengthdir_y(10, 90), -10.0f);
}

TEST_F(Maths, VariadicStatistics) {
  EXPECT_EQ(Text("median", {Real(1), Real(2), Real(3), Real(4)}), "3");
  EXPECT_EQ(Text("median", {Real(5), Real(1), Real(3)}), "3");
  EXPECT_EQ(Text("median", {}), "0");
  EXPECT_EQ(Text("mean", {}), "0");
  EXPECT_EQ(Text("mean", {Real(1), Real(2), Real(6)}), "3");
  EXPECT_EQ(Text("max", {}), "0");
  EXPECT_EQ(Text("min", {}), "0");
  // The winner is the argument itself, its kind kept; ties keep the earliest.
  EXPECT_EQ(Text("max", {Str("7"), Real(3)}), "'7'");
  EXPECT_EQ(Text("max", {Int64(2), Real(2)}), "int64 2");
  EXPECT_EQ(Text("min", {Real(4), Real(-1), Real(-1)}), "-1");
  // A NaN first is never replaced; a later one never wins.
  EXPECT_TRUE(std::isnan(Call("max", {Real(NAN), Real(5)}).val));
  EXPECT_EQ(Text("max", {Real(1), Real(NAN), Real(2)}), "2");
  // NaNs gather at the top of the median's order.
  EXPECT_EQ(Text("median", {Real(NAN), Real(1), Real(2)}), "2");
  std::vector<RValue> many;
  for (int i = 99; i >= 0; --i) many.push_back(Real(i));
  EXPECT_EQ(Text("median", many), "50");
  RValue a = Real(1), b = Str("9"), c = Real(3);
  RValue* argv[] = {&a, &b, &c};
  RValue out;
  RValue_InitUndefined(&out);
  EXPECT_EQ(Show(*KTS_max(&out, 3, argv)), "'9'");
  EXPECT_EQ(Show(*KTS_min(&out, 3, argv)), "1");
  RValue_Free(&out);
}

TEST_F(Maths, ConversionsAndNumericTests) {
  EXPECT_EQ(Text("real", {Str("12.5")}), "12.5");
  EXPECT_EQ(Text("real", {Bool(true)}), "1");
  EXPECT_NE(Error("real", {Str("abc")}), "(no error)");
  EXPECT_EQ(Text("bool", {Str("true")}), "true");
  EXPECT_EQ(Text("bool", {Real(0.4)}), "false");
  EXPECT_EQ(Text("int64", {Real(2.9)}), "int64 2");
  EXPECT_EQ(Text("ptr", {Real(16)}), "ptr");
  EXPECT_EQ(Call("ptr", {Real(16)}).ptr, (void*)16);

  struct {
    RValue v;
    const char* nan;
    const char* numeric;
  } cases[] = {
      {Str("abc"), "true", "false"}, {Str("12"), "false", "false"}, {Str(""), "true", "false"},
      {Undefined(), "true", "false"}, {Real(NAN), "true", "true"},  {Real(5), "false", "true"},
      {Int64(3), "false", "true"},    {Bool(true), "false", "true"}, {Arr({}), "true", "false"},
  };
  for (auto& c : cases) {
    EXPECT_EQ(Text("is_nan", {c.v}), c.nan) << Show(c.v);
    EXPECT_EQ(Text("is_numeric", {c.v}), c.numeric) << Show(c.v);
  }
  // A kind the reader cannot convert reads as 0 with its error held back, and the
  // suppressed-error flag is as it was.
  g_Error.errorSuppressed = false;
  RValue p;
  RValue_InitPointer(&p, nullptr);
  EXPECT_EQ(Text("is_nan", {p}), "false");
  EXPECT_EQ(Text("is_infinity", {Str("abc")}), "false");
  EXPECT_FALSE(g_Error.errorSuppressed);
  EXPECT_FALSE(g_Error.suppressErrors);
  EXPECT_EQ(Text("is_infinity", {Real(-INFINITY)}), "true");
  EXPECT_EQ(Text("is_infinity", {Real(1e308)}), "false");
}

TEST_F(Maths, CharacterCodes) {
  auto bytes = [&](const RValue& v) {
    std::string s;
    for (const char* p = RefString_Text(v.pRefString); *p; ++p) {
      char b[4];
      std::snprintf(b, sizeof b, "%02X", (unsigned char)*p);
      s += b;
    }
    return s;
  };
  EXPECT_EQ(bytes(Call("chr", {Real(0x41)})), "41");
  EXPECT_EQ(bytes(Call("chr", {Real(0xE9)})), "C3A9");
  EXPECT_EQ(bytes(Call("chr", {Real(0x20AC)})), "E282AC");
  EXPECT_EQ(bytes(Call("chr", {Real(0x1F600)})), "F09F9880");
  EXPECT_EQ(bytes(Call("chr", {Real(-1)})), "F7BFBFBF") << "negative codes are taken as unsigned";
  EXPECT_EQ(bytes(Call("chr", {Real(0)})), "");
  EXPECT_EQ(bytes(Call("ansi_char", {Real(0x1C1)})), "C1");
  EXPECT_EQ(bytes(Call("ansi_char", {Real(0)})), "");
  EXPECT_EQ(Text("ord", {Str("\xE2\x82\xAC!")}), "8364");
  EXPECT_EQ(Text("ord", {Real(5)}), "53") << "a number is its text";
  EXPECT_EQ(Text("ord", {Str("")}), "0");
  EXPECT_EQ(Text("ord", {Str("\xE2")}), "8192") << "a cut sequence reads its missing bytes as 0";
}

TEST_F(Maths, EpsilonAcceptsOnlyZeroUpToOne) {
  EXPECT_EQ(Text("math_get_epsilon", {}), "1e-05");
  EXPECT_EQ(Text("math_set_epsilon", {Real(0)}), "undefined");
  EXPECT_EQ(Call("math_get_epsilon", {}).val, 1e-11);
  for (double ignored : {1.0, -0.5, 7.0, (double)NAN}) {
    Call("math_set_epsilon", {Real(ignored)});
    EXPECT_EQ(Call("math_get_epsilon", {}).val, 1e-11) << ignored;
  }
  Call("math_set_epsilon", {Real(0.25)});
  EXPECT_EQ(g_fCompareEpsilon, 0.25);
  // The epsilon widens the arcsin domain.
  EXPECT_DOUBLE_EQ(Call("arcsin", {Real(1.2)}).val, M_PI / 2);
}

TEST_F(Maths, TypedEntryPoints) {
  EXPECT_EQ(KTS_abs(-2.5), 2.5);
  EXPECT_EQ(KTS_cos(0), 1.0);
  EXPECT_EQ(KTS_degtorad(90), M_PI / 2);
  EXPECT_EQ(Math_Sign(NAN), -1.0);
  EXPECT_EQ(Math_Sign(-0.0), 0.0);
}

}  // namespace
