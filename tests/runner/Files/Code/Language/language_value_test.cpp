// Conversions and comparisons of the script language's rules.
#include <cmath>
#include <cstring>

#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "LangWorld.h"

namespace {
using LanguageValueTest = LangWorld;

std::string NumberText(double d) {
  char text[256];
  JS_NumberToText(d, text, sizeof(text));
  return text;
}

uint64_t Bits(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof(b));
  return b;
}

TEST(NumberTextTest, ShortestDigitsLaidOutByTheExponentRule) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {1e21, "1e+21"},
      // k = 2 digits: exponential only from n > k + 20, so this one is written out.
      {1.5e21, "1500000000000000000000"},
      {1e22, "1e+22"},
      {1.5e22, "1.5e+22"},
      {1e-7, "1e-7"},
      {1e-6, "0.000001"},
      {1.25e-7, "1.25e-7"},
      {-0.0, "0"},
      {0.0, "0"},
      {123456, "123456"},
      {0.1, "0.1"},
      {0.1 + 0.2, "0.30000000000000004"},
      {-2.5, "-2.5"},
      {1e20, "100000000000000000000"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {NAN, "NaN"},
      {INFINITY, "Infinity"},
      {-INFINITY, "-Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value), c.text) << c.value;
}

TEST_F(LanguageValueTest, ToStringOfPrimitives) {
  RValue i32;
  RValue_InitInt32(&i32, 5);
  RValue b;
  RValue_InitBool(&b, true);
  RValue null;
  RValue_InitNull(&null);
  RValue vec;
  RValue_InitWords(&vec, VALUE_VEC3, 0);
  const struct {
    RValue value;
    const char* text;
  } cases[] = {
      {i32, "5"}, {Real(1e21), "1e+21"}, {Real(-0.0), "0"}, {Undef(), "undefined"},
      {null, "null"}, {b, "true"}, {vec, "[[unknown]]"},
  };
  for (const auto& c : cases) {
    Held out;
    EXPECT_EQ(F_JS_ToString(&out.v, &c.value), JS_OK);
    EXPECT_EQ(TextOf(&out.v), c.text);
  }
}

TEST_F(LanguageValueTest, ToNumberOfText) {
  const struct {
    const char* text;
    double value;  // NaN: expect NaN
  } cases[] = {
      {" 0x1F\t", 31},     {"0x", NAN},          {"12abc", NAN},   {"", 0},         {" \n ", 0},
      {"-Infinity", -INFINITY}, {"+Infinity", INFINITY}, {"Infinity ", INFINITY}, {"  -1.5e3 ", -1500},
      {".5", 0.5},         {"5.", 5},            {"+", NAN},       {"1e", NAN},     {"abc", NAN},
      {"\xc2\xa0" "7", 7},  // a no-break space leads
  };
  for (const auto& c : cases) {
    Held s, out;
    RValue_SetStringCopy(&s.v, c.text);
    ASSERT_EQ(F_JS_ToNumber(&out.v, &s.v, false), JS_OK);
    ASSERT_EQ(RValue_Kind(out.v), VALUE_REAL) << c.text;
    if (std::isnan(c.value)) {
      EXPECT_TRUE(std::isnan(out.v.val)) << c.text;
    } else {
      EXPECT_EQ(out.v.val, c.value) << c.text;
    }
  }
  // Junk after a number gives the all-ones NaN; a text that is no number at all the quiet one.
  Held junk, bad, out;
  RValue_SetStringCopy(&junk.v, "12abc");
  F_JS_ToNumber(&out.v, &junk.v, false);
  EXPECT_EQ(Bits(out.v.val), 0x7FFFFFFFFFFFFFFFull);
  RValue_SetStringCopy(&bad.v, "abc");
  F_JS_ToNumber(&out.v, &bad.v, false);
  EXPECT_EQ(Bits(out.v.val), 0x7FF8000000000000ull);

  // Large hexadecimal numbers, and any with the int64 flag, come back as int64.
  Held big, small, out2;
  RValue_SetStringCopy(&big.v, "0x100000000");
  F_JS_ToNumber(&out2.v, &big.v, false);
  EXPECT_EQ(RValue_Kind(out2.v), VALUE_INT64);
  EXPECT_EQ(out2.v.v64, 4294967296);
  RValue_SetStringCopy(&small.v, "0x10");
  F_JS_ToNumber(&out2.v, &small.v, true);
  EXPECT_EQ(RValue_Kind(out2.v), VALUE_INT64);
  EXPECT_EQ(out2.v.v64, 16);
}

TEST_F(LanguageValueTest, Int32AndUint32) {
  const struct {
    double value, int32, uint32;
  } cases[] = {
      {2147483648.0, -2147483648.0, 2147483648.0}, {-1.5, -1, 4294967295.0}, {4294967297.0, 1, 1},
      {NAN, 0, 0}, {-INFINITY, 0, 0}, {-0.0, 0, 0}, {3.99, 3, 3},
  };
  for (const auto& c : cases) {
    RValue v = Real(c.value), out;
    ASSERT_EQ(F_JS_ToInt32(&out, &v), JS_OK);
    EXPECT_EQ(out.val, c.int32) << c.value;
    ASSERT_EQ(F_JS_ToUint32(&out, &v), JS_OK);
    EXPECT_EQ(out.val, c.uint32) << c.value;
  }
}

TEST_F(LanguageValueTest, BooleanCallableAndUnhandledKinds) {
  Held empty, text;
  RValue_SetStringCopy(&empty.v, "");
  RValue_SetStringCopy(&text.v, "0");
  EXPECT_FALSE(JS_ToBoolean(&empty.v));
  EXPECT_TRUE(JS_ToBoolean(&text.v));
  RValue nan = Real(NAN), zero = Real(0), one = Real(1), u = Undef();
  EXPECT_FALSE(JS_ToBoolean(&nan));
  EXPECT_FALSE(JS_ToBoolean(&zero));
  EXPECT_TRUE(JS_ToBoolean(&one));
  EXPECT_FALSE(JS_ToBoolean(&u));
  RValue plain = ObjValue(Plain());
  EXPECT_TRUE(JS_ToBoolean(&plain));
  EXPECT_FALSE(JS_IsCallable(&plain));
  RValue fn = ObjValue(Function_MakeNativeObject(Struct_ToString, 0, false));
  EXPECT_TRUE(JS_IsCallable(&fn));
  RValue unset = Unset();
  EXPECT_FALSE(JS_IsCallable(&unset));

  RValue vec;
  RValue_InitWords(&vec, VALUE_VEC4, 0);
  EXPECT_EQ(Raised([&] { JS_ToBoolean(&vec); }), "unhandled type (8) for JS_ToBoolean");
  EXPECT_EQ(Raised([&] { JS_IsCallable(&vec); }), "unhandled type for JS_IsCallable 8");
  RValue out;
  EXPECT_EQ(Raised([&] { F_JS_ToPrimitive(&out, &vec, JS_HINT_NUMBER); }), "unhandled type for F_JS_ToPrimitive (8)");
}

TEST_F(LanguageValueTest, EqualityAndOrdering) {
  Held one, a, ab, abc, ab2;
  RValue_SetStringCopy(&one.v, "1");
  RValue_SetStringCopy(&ab.v, "ab");
  RValue_SetStringCopy(&abc.v, "abc");
  RValue_SetStringCopy(&ab2.v, "ab");
  RValue u = Undef(), r1 = Real(1), nan = Real(NAN);
  RValue null;
  RValue_InitNull(&null);
  RValue s1 = ObjValue(Plain()), s2 = ObjValue(Plain());
  RValue t;
  RValue_InitBool(&t, true);

  auto eq = [](const RValue* x, const RValue* y) {
    RValue out;
    EXPECT_EQ(JS_AbstractEquals(&out, x, y), JS_OK);
    return out.val;
  };
  EXPECT_EQ(eq(&u, &null), 1.0);
  EXPECT_EQ(eq(&one.v, &r1), 1.0);
  EXPECT_EQ(eq(&r1, &one.v), 1.0);
  EXPECT_EQ(eq(&t, &r1), 1.0);
  EXPECT_EQ(eq(&s1, &s2), 0.0);
  EXPECT_EQ(eq(&s1, &s1), 1.0);
  EXPECT_EQ(eq(&nan, &nan), 0.0);
  EXPECT_EQ(eq(&ab.v, &ab2.v), 1.0);

  RValue pz = Real(0.0), nz = Real(-0.0);
  EXPECT_TRUE(JS_StrictEquals(&pz, &nz));
  EXPECT_TRUE(JS_SameValue(&pz, &nz));
  EXPECT_FALSE(JS_SameValue(&nan, &nan));
  EXPECT_FALSE(JS_StrictEquals(&one.v, &r1));

  auto less = [](const RValue* x, const RValue* y) {
    RValue out;
    EXPECT_EQ(JS_LessThan(&out, x, y, true), JS_OK);
    return out;
  };
  EXPECT_EQ(less(&ab.v, &abc.v).val, 1.0);
  EXPECT_EQ(less(&abc.v, &ab.v).val, 0.0);
  EXPECT_EQ(RValue_Kind(less(&nan, &r1)), VALUE_UNDEFINED);
  RValue minf = Real(-INFINITY);
  EXPECT_EQ(less(&minf, &r1).val, 1.0);
  EXPECT_EQ(less(&nz, &pz).val, 0.0);
  (void)a;
}

// valueOf members made of native built-ins.
void ValueOfReturnsStruct(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) {
  result = LangWorld::ObjValue(self);
}
void ValueOfReturnsSeven(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetReal(&result, 7); }

TEST_F(LanguageValueTest, DefaultValueOfStructs) {
  QXObjectBase* s = Plain();
  RValue value = ObjValue(s);
  RValue out;
  // A plain struct has no valueOf: a number is NaN; its text is the struct printer's.
  ASSERT_EQ(F_JS_ToNumber(&out, &value, false), JS_OK);
  EXPECT_TRUE(std::isnan(out.val));
  {
    Held text;
    ASSERT_EQ(F_JS_ToString(&text.v, &value), JS_OK);
    EXPECT_EQ(TextOf(&text.v), "{  }");
  }

  // valueOf returning a struct is no primitive: NaN again.
  RValue fn = ObjValue(Function_MakeNativeObject(ValueOfReturnsStruct, 0, false), PROP_DEFAULT);
  Object_Put(s, &fn, "valueOf", false);
  ASSERT_EQ(F_JS_ToNumber(&out, &value, false), JS_OK);
  EXPECT_TRUE(std::isnan(out.val));

  RValue seven = ObjValue(Function_MakeNativeObject(ValueOfReturnsSeven, 0, false));
  Object_Put(s, &seven, "valueOf", false);
  ASSERT_EQ(F_JS_ToNumber(&out, &value, false), JS_OK);
  EXPECT_EQ(out.val, 7.0);
  // The engine conversions go through the same rules.
  EXPECT_EQ(RValue_AsInt32(&value), 7);

  // No toString and no valueOf: no string.
  QXObjectBase* bare = Plain();
  bare->m_pPrototype = nullptr;
  RValue bareValue = ObjValue(bare);
  Held text;
  EXPECT_EQ(F_JS_ToString(&text.v, &bareValue), JS_FAILED);
}

TEST(Utf8CursorTest, DecodesAndStopsAtTheTerminator) {
  const char* text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80";
  const char* p = text;
  EXPECT_EQ(Utf8Cursor_Next(&p), 0x61u);
  EXPECT_EQ(Utf8Cursor_Next(&p), 0xE9u);
  EXPECT_EQ(Utf8Cursor_Next(&p), 0x20ACu);
  EXPECT_EQ(Utf8Cursor_Next(&p), 0x1F600u);
  EXPECT_EQ(*p, 0);
  // A sequence cut short by the end of the text never steps over the terminator.
  const char cut[] = "\xe2\x82";
  p = cut;
  Utf8Cursor_Next(&p);
  EXPECT_EQ(p, cut + 2);
  EXPECT_TRUE(IsJSWhiteSpace(0x3000));
  EXPECT_TRUE(IsJSWhiteSpace(8232));
  EXPECT_FALSE(IsJSWhiteSpace(0x200B));
  EXPECT_TRUE(IsHexDigitOf('F', 16));
  EXPECT_FALSE(IsHexDigitOf('a', 10));
  EXPECT_TRUE(IsInfiniteOrNaN(-INFINITY));
  EXPECT_FALSE(IsInfiniteOrNaN(1e308));
}
}  // namespace
