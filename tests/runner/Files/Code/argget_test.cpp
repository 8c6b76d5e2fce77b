#include <gtest/gtest.h>

#include "fixtures/NativeCodeRegistry.h"

#include <climits>
#include <cmath>
#include <limits>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "ops_test_support.h"
#include "fixtures/RunnerTest.h"

using namespace opstest;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Getters name the built-in being called.
class ArgGetTest : public kwtest::RunnerTest {
 protected:
  BuiltinFunctionEntry entry{"draw_thing", nullptr, -1};
  void SetUp() override { g_Call.builtin = &entry; }
};

// The getter's result as text, or the error it raised; the argument is the third one.
template <typename F>
std::string Get(const Operand& s, F getter) {
  RValue args[3];
  RValue_InitUndefined(&args[0]);
  RValue_InitUndefined(&args[1]);
  Build(s, &args[2]);
  std::string out;
  std::string err = Raised([&] { out = getter(args); });
  RValue_Clear(&args[2]);
  return err.empty() ? out : err;
}

std::string Num(double d) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.17g", d);
  return text;
}

auto kReal = [](const RValue* a) { return Num(QXGetArgReal(a, 2)); };
auto kFloat = [](const RValue* a) { return Num(QXGetArgFloat(a, 2)); };
auto kInt32 = [](const RValue* a) { return std::to_string(QXGetArgInt32(a, 2)); };
auto kUInt32 = [](const RValue* a) { return std::to_string(QXGetArgUInt32(a, 2)); };
auto kInt64 = [](const RValue* a) { return std::to_string(QXGetArgInt64(a, 2)); };
}  // namespace

TEST_F(ArgGetTest, NumberGettersAcceptNumbersAndNumberText) {
  struct Case {
    Operand value;
    const char *real, *flt, *i32, *u32, *i64;
  } cases[] = {
      {R(2.5), "2.5", "2.5", "2", "2", "2"},
      {B(1), "1", "1", "1", "1", "1"},
      {I32(-3), "-3", "-3", "-3", "4294967293", "-3"},
      {I64((int64_t(1) << 40) + 5), "1099511627781", "1099511627776", "5", "5", "1099511627781"},
      {Ref(9), "9", "9", "9", "9", "9"},
      {R(4294967301.0), "4294967301", "4294967296", "5", "5", "4294967301"},
      {R(-1.0), "-1", "-1", "-1", "4294967295", "-1"},
      {R(-1e12), "-1000000000000", "-999999995904", "727379968", "2147483648", "-1000000000000"},
      {R(kNaN), "nan", "nan", "0", "0", "-9223372036854775808"},
      {S("12"), "12", "12", "12", "12", "12"},
      {S("3.5e2"), "350", "350", "350", "350", "350"},
      {S("0x10"), "16", "16", "16", "16", "16"},
      {S("0x100000000"), "4294967296", "4294967296", "0", "0", "4294967296"},
      {S("12 "), "12", "12", "12", "12", "12"},
      // The language's white space, beyond the C library's: no-break space, em space.
      {S("12\xC2\xA0"), "12", "12", "12", "12", "12"},
      {S("0x1F\xE2\x80\x83"), "31", "31", "31", "31", "31"},
      {S("12abc"), "nan", "nan", "0", "0", "-9223372036854775808"},
      {S("-4"), "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGR)", "-4",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGI32)",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGU32)",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number"},
      {S("abc"), "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGR)",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGF)",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGI32)",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number (QXGU32)",
       "ERR draw_thing argument 3 incorrect type (string) expecting a Number"},
      {U(), "ERR draw_thing argument 3 incorrect type (undefined) expecting a Number (QXGR)",
       "ERR draw_thing argument 3 incorrect type (undefined) expecting a Number (QXGF)",
       "ERR draw_thing argument 3 incorrect type (undefined) expecting a Number (QXGI32)",
       "ERR draw_thing argument 3 incorrect type (undefined) expecting a Number (QXGU32)",
       "ERR draw_thing argument 3 incorrect type (undefined) expecting a Number"},
      {P(nullptr), "ERR draw_thing argument 3 incorrect type (ptr) expecting a Number (QXGR)",
       "ERR draw_thing argument 3 incorrect type (ptr) expecting a Number (QXGF)",
       "ERR draw_thing argument 3 incorrect type (ptr) expecting a Number (QXGI32)",
       "ERR draw_thing argument 3 incorrect type (ptr) expecting a Number (QXGU32)",
       "ERR draw_thing argument 3 incorrect type (ptr) expecting a Number"},
  };
  for (const Case& c : cases) {
    Held v(c.value);
    SCOPED_TRACE(Describe(v.v));
    EXPECT_EQ(Get(c.value, kReal), c.real);
    EXPECT_EQ(Get(c.value, kFloat), c.flt);
    EXPECT_EQ(Get(c.value, kInt32), c.i32);
    EXPECT_EQ(Get(c.value, kUInt32), c.u32);
    EXPECT_EQ(Get(c.value, kInt64), c.i64);
  }
}

namespace {
int NumberHook(RValue* out, const RValue*, bool wantInt64) {
  if (wantInt64) {
    RValue_InitInt64(out, 77);
  } else {
    RValue_InitReal(out, 6.5);
  }
  return 0;
}
}  // namespace

TEST_F(ArgGetTest, ObjectsAreConvertedToNumbers) {
  QXObjectBase obj{0, VALUE_UNSET};
  PFN_ObjectToNumber saved = g_pfnObjectToNumber;
  g_pfnObjectToNumber = nullptr;  // no language conversion: objects are no numbers
  EXPECT_EQ(Get(Obj(&obj), kReal), "ERR draw_thing argument 3 incorrect type (struct) expecting a Number (QXGR)");
  g_pfnObjectToNumber = NumberHook;
  EXPECT_EQ(Get(Obj(&obj), kReal), "6.5");
  EXPECT_EQ(Get(Obj(&obj), kInt32), "6");
  EXPECT_EQ(Get(Obj(&obj), kInt64), "77");
  g_pfnObjectToNumber = saved;
}

TEST_F(ArgGetTest, BoolNumberOrPointerAndPointer) {
  int marker;
  auto boolean = [](const RValue* a) { return std::to_string(QXGetArgBool(a, 2)); };
  auto numOrPtr = [](const RValue* a) { return std::to_string(QXGetArgNumberOrPointer(a, 2)); };
  auto pointer = [](const RValue* a) { return std::to_string((uintptr_t)QXGetArgPointer(a, 2)); };
  struct Case {
    std::function<std::string(const RValue*)> getter;
    Operand value;
    std::string expected;
  } cases[] = {
      {boolean, R(0.6), "1"},
      {boolean, R(0.5), "0"},
      {boolean, B(kNaN), "1"},
      {boolean, P(&marker), "1"},
      {boolean, Obj(nullptr), "0"},
      {boolean, I32(0), "0"},
      {boolean, I64(2), "1"},
      {boolean, U(), "0"},
      {boolean, S("true"), "ERR draw_thing argument 3 incorrect type (string) expecting a Boolean (QXGB)"},
      {boolean, Arr(nullptr), "ERR draw_thing argument 3 incorrect type (array) expecting a Boolean (QXGB)"},
      {numOrPtr, R(3.9), "3"},
      {numOrPtr, P(&marker), std::to_string((int64_t)(intptr_t)&marker)},
      {numOrPtr, I32(-2), "-2"},
      {numOrPtr, B(1), "ERR draw_thing argument 3 incorrect type (bool) expecting a Number or Pointer"},
      {numOrPtr, S("1"), "ERR draw_thing argument 3 incorrect type (string) expecting a Number or Pointer"},
      {pointer, P(&marker), std::to_string((uintptr_t)&marker)},
      {pointer, R(1), "ERR draw_thing argument 3 incorrect type (number) expecting a Pointer"},
  };
  for (const Case& c : cases) {
    Held v(c.value);
    EXPECT_EQ(Get(c.value, c.getter), c.expected) << Describe(v.v);
  }
}

TEST_F(ArgGetTest, StringGetterGivesTextForms) {
  auto text = [](const RValue* a) { return std::string(QXGetArgString(a, 2)); };
  RefDynamicArrayOfRValue* arr = RefArray_New();
  RefArray_Resize(arr, 2);
  RValue_SetStringCopy(&arr->m_pElements[1], "x");
  struct Case {
    Operand value;
    std::string expected;
  } cases[] = {
      {R(3), "3"},
      {R(2.5), "2.50"},
      {S("abc"), "abc"},
      {S(nullptr), ""},
      {U(), "undefined"},
      {B(1), "1"},
      {I64(-7), "-7"},
      {Arr(arr), "[ 0,\"x\" ]"},
      {Kind(VALUE_VEC3), "ERR draw_thing argument 3 incorrect type (vec3) expecting a String (QXGS)"},
      {Unset(), "ERR draw_thing argument 3 incorrect type (unknown) expecting a String (QXGS)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.value, text), c.expected);

  // The text form outlives the builder: it sits in the scratch pool until the frame ends.
  RValue big;
  RValue_InitReal(&big, 123456789.25);
  const char* first = QXGetArgString(&big, 0);
  for (int i = 0; i < 100; ++i) QXGetArgString(&big, 0);
  EXPECT_STREQ(first, "123456789.25");
  delete arr;
}

TEST_F(ArgGetTest, StructAndArrayGetters) {
  QXObjectBase plain{0, VALUE_UNSET}, instance{0, VALUE_UNSET}, method{0, VALUE_UNSET};
  instance.m_kind = OBJECT_KIND_INSTANCE;
  method.m_kind = OBJECT_KIND_SCRIPTREF;
  auto structOf = [](const RValue* a) { return std::to_string((uintptr_t)QXGetArgStruct(a, 2)); };
  EXPECT_EQ(Get(Obj(&plain), structOf), std::to_string((uintptr_t)&plain));
  EXPECT_EQ(Get(Obj(&method), structOf), std::to_string((uintptr_t)&method));
  EXPECT_EQ(Get(Obj(&instance), structOf), "ERR draw_thing argument 3 incorrect type (struct) needs to be a struct");
  EXPECT_EQ(Get(Obj(nullptr), structOf), "ERR draw_thing argument 3 incorrect type (struct) needs to be a struct");
  EXPECT_EQ(Get(R(1), structOf), "ERR draw_thing argument 3 incorrect type (number) needs to be a struct");

  RefDynamicArrayOfRValue* arr = RefArray_New();
  arr->m_arrayFlags = ARRAY_FLAG_IMMUTABLE;
  auto anyArray = [](const RValue* a) { return std::to_string((uintptr_t)QXGetArgArray(a, 2, false)); };
  auto mutableArray = [](const RValue* a) { return std::to_string((uintptr_t)QXGetArgArray(a, 2, true)); };
  EXPECT_EQ(Get(Arr(arr), anyArray), std::to_string((uintptr_t)arr));
  // These two messages count arguments from 0.
  EXPECT_EQ(Get(Arr(arr), mutableArray), "ERR draw_thing :: argument 2 cannot be an immutable array");
  EXPECT_EQ(Get(R(1), anyArray), "ERR draw_thing :: argument 2 is not an array");
  delete arr;
}

namespace {
int g_methodCalls = 0;
double g_methodNumber = 0;
void FakeMethodBuiltin(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  ++g_methodCalls;
  EXPECT_EQ(argc, 2);
  EXPECT_EQ(RValue_Kind(args[0]), VALUE_UNDEFINED);
  EXPECT_EQ(RValue_Kind(args[1]), VALUE_REAL);
  g_methodNumber = args[1].val;
  RValue_SetStringCopy(&result, "a method");
}
void Noop(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}
RValue* AnyScript(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }
}  // namespace

TEST_F(ArgGetTest, FunctionGetterAndIsFunction) {
  Function_FreeTable();
  Function_Register("noop", Noop, 0, false);
  Function_Register("method", FakeMethodBuiltin, 2, false);
  QXObjectBase method{0, VALUE_UNSET}, plain{0, VALUE_UNSET};
  method.m_kind = OBJECT_KIND_SCRIPTREF;

  struct Case {
    Operand value;
    bool isFunction;
  } cases[] = {
      {R(0), true},       {R(1.9), true},   {I64(1), true},   {B(1), true},     {R(2), false},
      {R(-1), false},     {I32(100002), true}, {I32(100001), false}, {Obj(&method), true},
      {Obj(&plain), false}, {Obj(nullptr), false}, {S("0"), false}, {U(), false},
  };
  {
    // Scripts 0 and 2 exist, 1 is a hole.
    kwtest::NativeCodeRegistry registry;
    const int code = registry.Add("kts_Script_any", AnyScript);
    ASSERT_TRUE(registry.LoadScripts({{"first", code}, {nullptr, 0}, {"third", code}}));
    for (const Case& c : cases) {
      Held v(c.value);
      EXPECT_EQ(RValue_IsFunction(&v.v), c.isFunction) << Describe(v.v);
    }
  }
  Held script(I32(100002));
  EXPECT_FALSE(RValue_IsFunction(&script.v));  // the table is gone

  RValue args[2];
  Build(U(), &args[0]);
  Build(Obj(&method), &args[1]);
  EXPECT_EQ(QXGetArgFunction(args, 1, nullptr, nullptr), &args[1]);

  // A number becomes a method value made by the "method" built-in, held in scratch memory.
  Build(R(0), &args[1]);
  g_methodCalls = 0;
  RValue* made = QXGetArgFunction(args, 1, nullptr, nullptr);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(g_methodCalls, 1);
  EXPECT_EQ(g_methodNumber, 0.0);
  EXPECT_EQ(Describe(*made), "string a method");
  EXPECT_EQ(g_Call.builtin, &entry);  // restored after the inner call
  RValue_Clear(made);

  Build(R(5), &args[1]);
  EXPECT_EQ(Raised([&] { QXGetArgFunction(args, 1, nullptr, nullptr); }),
            "ERR draw_thing :: argument 1 is neither a method or a function");
  Function_FreeTable();
}

TEST_F(ArgGetTest, SuppressedErrorsGiveTheFallbackResults) {
  SuppressErrors suppress;
  RValue arg;
  Build(U(), &arg);
  EXPECT_EQ(QXGetArgReal(&arg, 0), 0.0);
  EXPECT_EQ(QXGetArgInt32(&arg, 0), 0);
  EXPECT_EQ(QXGetArgNumberOrPointer(&arg, 0), -1);
  EXPECT_EQ(QXGetArgPointer(&arg, 0), nullptr);
  EXPECT_EQ(QXGetArgStruct(&arg, 0), nullptr);
  EXPECT_EQ(QXGetArgArray(&arg, 0, false), nullptr);
  EXPECT_EQ(QXGetArgFunction(&arg, 0, nullptr, nullptr), nullptr);
  Build(Kind(VALUE_NULL), &arg);
  EXPECT_STREQ(QXGetArgString(&arg, 0), "");
  EXPECT_FALSE(QXGetArgBool(&arg, 0));
  EXPECT_TRUE(g_Error.errorSuppressed);
}
