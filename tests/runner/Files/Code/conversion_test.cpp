#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "Files/Code/Conversion.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Function/CRC32.h"
#include "Platform/MemoryManager.h"
#include "ops_test_support.h"

using namespace opstest;

namespace {
const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string Text(const RValue* v) {
  StringBuilder sb;
  std::string err = Raised([&] { StringBuilder_AppendValueText(&sb, v); });
  std::string out = err.empty() ? StringBuilder_Text(&sb) : err;
  StringBuilder_Free(&sb);
  return out;
}
std::string Text(const Operand& s) {
  Held v(s);
  return Text(&v.v);
}

template <typename F>
std::string Result(const Operand& s, F convert) {
  Held v(s);
  std::string out;
  std::string err = Raised([&] { out = std::to_string(convert(&v.v)); });
  return err.empty() ? out : err;
}

// Builds an array value from element specs; the caller deletes the array.
RefDynamicArrayOfRValue* MakeArray(std::initializer_list<Operand> elements) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RefArray_Resize(a, (int)elements.size());
  int i = 0;
  for (const Operand& s : elements) Build(s, &a->m_pElements[i++]);
  return a;
}

// A stand-in for the property protocol: objects answer toString and valueOf from
// these tables.
QXObjectBase* g_textObject = nullptr;
const char* g_textOfObject = nullptr;
void ObjectToString(QXObjectBase* obj, RValue* result) {
  if (obj != g_textObject) {
    RValue_SetReal(result, 42);  // toString gave no string: nothing printed
    return;
  }
  if (g_textOfObject) {
    RValue_SetStringCopy(result, g_textOfObject);
    return;
  }
  // A struct printer that prints the struct itself as its only member.
  StringBuilder sb;
  StringBuilder_Append(&sb, "{ me : ");
  RValue self;
  RValue_InitObject(&self, obj);
  StringBuilder_AppendValueText(&sb, &self);
  StringBuilder_Append(&sb, " }");
  RValue_SetStringCopy(result, StringBuilder_Text(&sb));
  StringBuilder_Free(&sb);
}
int ObjectToNumber(RValue* out, const RValue*, bool wantInt64) {
  if (wantInt64) {
    RValue_InitInt64(out, 1234567890123);
  } else {
    RValue_InitReal(out, 7.9);
  }
  return 0;
}
struct HookScope {
  PFN_ObjectToString savedToString = g_pfnObjectToString;
  PFN_ObjectToNumber savedToNumber = g_pfnObjectToNumber;
  HookScope() {
    g_pfnObjectToString = ObjectToString;
    g_pfnObjectToNumber = ObjectToNumber;
  }
  ~HookScope() {
    g_pfnObjectToString = savedToString;
    g_pfnObjectToNumber = savedToNumber;
    g_textObject = nullptr;
    g_textOfObject = nullptr;
  }
};
}  // namespace

TEST(ConversionTest, ValueTextOfScalars) {
  int marker = 0;
  char pointerText[32];
  std::snprintf(pointerText, sizeof(pointerText), "%p", (void*)&marker);
  struct Case {
    Operand value;
    std::string text;
  } cases[] = {
      {R(5), "5"},
      {R(5.5), "5.50"},
      {R(1.0 / 3), "0.33"},
      {R(-0.004), "-0.00"},
      {R(-0.0), "0"},
      {R(1e20), "100000000000000000000.00"},
      {R(-9.2233720368547758e18), "-9223372036854775808"},
      {R(kInf), "inf"},
      {R(-kInf), "-inf"},
      {R(kNaN), "NaN"},
      {S("a\"b"), "a\"b"},
      {I32(-3), "-3"},
      {I64(INT64_MIN), "-9223372036854775808"},
      {B(1), "1"},
      {B(0), "0"},
      {B(kNaN), "1"},
      {U(), "undefined"},
      {P(nullptr), "null"},
      {P(&marker), pointerText},
      {Ref(7), "ref 7"},
      {Obj(nullptr), "null"},
      {Kind(VALUE_VEC3), ""},
      {Kind(VALUE_ITERATOR), ""},
      {Unset(), "ERR STRING argument is unset"},
  };
  for (const Case& c : cases) {
    Held v(c.value);
    EXPECT_EQ(Text(c.value), c.text) << Describe(v.v);
  }
}

TEST(ConversionTest, ValueTextOfArraysQuotesStringsAndStopsAtRecursion) {
  RefDynamicArrayOfRValue* inner = MakeArray({S("y")});
  RefDynamicArrayOfRValue* outer = MakeArray({S("a"), R(1), Arr(inner), Arr(nullptr)});
  RefDynamicArrayOfRValue* empty = MakeArray({});
  Held o(Arr(outer)), e(Arr(empty));
  EXPECT_EQ(Text(&o.v), "[ \"a\",1,[ \"y\" ],\"Warning: recursive array found\" ]");
  EXPECT_EQ(Text(&e.v), "[  ]");
  // Quoting ends with the array: a string printed afterwards is bare.
  EXPECT_EQ(Text(S("z")), "z");

  // An array holding itself prints its inner occurrence as a warning.
  RefDynamicArrayOfRValue* self = MakeArray({R(1), U()});
  Held s(Arr(self));
  RValue_Assign(&self->m_pElements[1], &s.v);
  EXPECT_EQ(Text(&s.v), "[ 1,\"Warning: recursive array found\" ]");
  // Shared, not recursive: the same array twice side by side prints twice.
  RefDynamicArrayOfRValue* twice = MakeArray({Arr(inner), Arr(inner)});
  Held t(Arr(twice));
  EXPECT_EQ(Text(&t.v), "[ [ \"y\" ],[ \"y\" ] ]");

  // An error inside an array leaves the guard clean for the next print.
  RefDynamicArrayOfRValue* bad = MakeArray({R(1), Unset()});
  Held b(Arr(bad));
  EXPECT_EQ(Text(&b.v), "ERR STRING argument is unset");
  EXPECT_EQ(Text(&o.v), "[ \"a\",1,[ \"y\" ],\"Warning: recursive array found\" ]");

  RValue_SetReal(&self->m_pElements[1], 0);
  for (Held* h : {&o, &e, &s, &t, &b}) RValue_Clear(&h->v);
  for (auto* a : {outer, twice, empty, self, bad, inner}) delete a;  // holders first
}

TEST(ConversionTest, ObjectsPrintThroughTheirToString) {
  HookScope hooks;
  QXObjectBase a{0, VALUE_UNSET}, b{0, VALUE_UNSET};
  Held va(Obj(&a)), vb(Obj(&b));
  // Without the hook installed objects print nothing.
  g_pfnObjectToString = nullptr;
  EXPECT_EQ(Text(&va.v), "");
  g_pfnObjectToString = ObjectToString;

  g_textObject = &a;
  g_textOfObject = "hello";
  EXPECT_EQ(Text(&va.v), "hello");
  EXPECT_EQ(Text(&vb.v), "");  // toString gave a number
  g_textOfObject = nullptr;
  EXPECT_EQ(Text(&va.v), "{ me : \"Warning: recursive struct found\" }");
}

TEST(ConversionTest, KindNames) {
  QXObjectBase method{0, VALUE_UNSET}, plain{0, VALUE_UNSET};
  method.m_kind = OBJECT_KIND_SCRIPTREF;
  const char* names[] = {"number", "string", "array", "ptr",   "vec3", "undefined", "struct",   "int32",
                         "vec4",   "vec44",  "int64", "accessor", "null", "bool",      "iterator", "ref"};
  for (uint32_t k = 0; k < 16; ++k) {
    RValue v;
    RValue_InitWords(&v, k | 0x12000000u, 0);  // the high byte is not part of the kind
    EXPECT_STREQ(RValue_KindName(&v), names[k]);
  }
  Held m(Obj(&method)), p(Obj(&plain)), unset(Unset());
  EXPECT_STREQ(RValue_KindName(&m.v), "method");
  EXPECT_STREQ(RValue_KindName(&p.v), "struct");
  EXPECT_STREQ(RValue_KindName(&unset.v), "unknown");
}

TEST(ConversionTest, NumberConversionsByKind) {
  auto i32 = [](const RValue* v) { return RValue_ToInt32(v); };
  auto i64 = [](const RValue* v) { return RValue_ToInt64(v); };
  auto real = [](const RValue* v) { return RValue_ToReal(v); };
  auto boolean = [](const RValue* v) { return (int)RValue_ToBool(v); };
  auto ptr = [](const RValue* v) { return (long long)RValue_ToPointer(v); };
  int marker;
  struct Case {
    std::function<std::string(const Operand&)> convert;
    Operand value;
    std::string expected;
  } cases[] = {
      {[&](const Operand& s) { return Result(s, i32); }, S("0b11"), "3"},
      {[&](const Operand& s) { return Result(s, i32); }, S("12.7"), "12"},
      {[&](const Operand& s) { return Result(s, i32); }, R(12.7), "12"},
      {[&](const Operand& s) { return Result(s, i32); }, R(-12.7), "-12"},
      {[&](const Operand& s) { return Result(s, i32); }, R(kNaN), "-2147483648"},
      {[&](const Operand& s) { return Result(s, i32); }, R(3e9), "-2147483648"},
      {[&](const Operand& s) { return Result(s, i32); }, R(-1e300), "-2147483648"},
      {[&](const Operand& s) { return Result(s, i32); }, I64((int64_t(1) << 32) + 5), "5"},
      {[&](const Operand& s) { return Result(s, i32); }, S(nullptr), "0"},
      {[&](const Operand& s) { return Result(s, i32); }, S("abc"), "ERR unable to convert string \"abc\" to integer"},
      {[&](const Operand& s) { return Result(s, i32); }, U(), "ERR I32 argument is undefined"},
      {[&](const Operand& s) { return Result(s, i32); }, Arr(nullptr), "ERR I32 argument is array"},
      {[&](const Operand& s) { return Result(s, i32); }, Unset(), "ERR I32 argument is unset"},
      {[&](const Operand& s) { return Result(s, i32); }, Kind(VALUE_VEC4), "ERR I32 argument incorrect type 8"},
      {[&](const Operand& s) { return Result(s, i64); }, R(kNaN), "0"},
      {[&](const Operand& s) { return Result(s, i64); }, R(kInf), "9223372036854775807"},
      {[&](const Operand& s) { return Result(s, i64); }, R(-kInf), "-9223372036854775808"},
      {[&](const Operand& s) { return Result(s, i64); }, R(1e19), "-9223372036854775808"},
      {[&](const Operand& s) { return Result(s, i64); }, R(-12.7), "-12"},
      {[&](const Operand& s) { return Result(s, i64); }, I32(-5), "-5"},
      {[&](const Operand& s) { return Result(s, i64); }, S("x"), "ERR unable to convert string \"x\" to int64"},
      {[&](const Operand& s) { return Result(s, i64); }, Arr(nullptr), "ERR INT64 argument is array"},
      {[&](const Operand& s) { return Result(s, i64); }, U(), "ERR I64 argument is undefined"},
      {[&](const Operand& s) { return Result(s, real); }, S("0x1F"), "31.000000"},
      {[&](const Operand& s) { return Result(s, real); }, S(nullptr), "0.000000"},
      {[&](const Operand& s) { return Result(s, real); }, Ref(4), "4.000000"},
      {[&](const Operand& s) { return Result(s, real); }, S("abc"), "ERR unable to convert string \"abc\" to number"},
      {[&](const Operand& s) { return Result(s, real); }, U(), "ERR REAL argument incorrect type undefined"},
      {[&](const Operand& s) { return Result(s, real); }, Unset(), "ERR REAL argument is unset"},
      {[&](const Operand& s) { return Result(s, real); }, Obj(nullptr), "ERR REAL argument incorrect type struct"},
      {[&](const Operand& s) { return Result(s, boolean); }, U(), "0"},
      {[&](const Operand& s) { return Result(s, boolean); }, S("TRUE"), "1"},
      {[&](const Operand& s) { return Result(s, boolean); }, S("0.5"), "0"},
      {[&](const Operand& s) { return Result(s, boolean); }, S("x"), "ERR unable to convert string \"x\" to bool"},
      {[&](const Operand& s) { return Result(s, boolean); }, R(0.6), "1"},
      {[&](const Operand& s) { return Result(s, boolean); }, I64(-1), "0"},
      {[&](const Operand& s) { return Result(s, boolean); }, P(&marker), "1"},
      {[&](const Operand& s) { return Result(s, boolean); }, Arr(nullptr), "ERR bool argument is array"},
      {[&](const Operand& s) { return Result(s, boolean); }, Unset(), "ERR bool argument is unset"},
      {[&](const Operand& s) { return Result(s, ptr); }, S("0x1F"), "31"},
      {[&](const Operand& s) { return Result(s, ptr); }, S("ff"), "255"},
      {[&](const Operand& s) { return Result(s, ptr); }, R(12.9), "12"},
      {[&](const Operand& s) { return Result(s, ptr); }, R(1e30), "-9223372036854775808"},
      {[&](const Operand& s) { return Result(s, ptr); }, I32(-1), "-1"},
      {[&](const Operand& s) { return Result(s, ptr); }, U(), "ERR PTR argument is undefined"},
      {[&](const Operand& s) { return Result(s, ptr); }, Unset(), "ERR PTR argument is unset"},
      {[&](const Operand& s) { return Result(s, ptr); }, Kind(VALUE_NULL), "ERR PTR argument incorrect type 12"},
  };
  for (const Case& c : cases) {
    Held v(c.value);
    EXPECT_EQ(c.convert(c.value), c.expected) << Describe(v.v);
  }
}

TEST(ConversionTest, ObjectsConvertThroughTheLanguageHook) {
  QXObjectBase obj{0, VALUE_UNSET};
  Held v(Obj(&obj));
  HookScope hooks;
  g_pfnObjectToNumber = nullptr;  // no language conversion: objects are no numbers
  EXPECT_EQ(Raised([&] { RValue_ToInt32(&v.v); }), "ERR I32 argument incorrect type 6");
  g_pfnObjectToNumber = ObjectToNumber;
  EXPECT_DOUBLE_EQ(RValue_ToReal(&v.v), 7.9);
  EXPECT_EQ(RValue_ToInt32(&v.v), 7);
  EXPECT_EQ(RValue_ToInt64(&v.v), 1234567890123);
  EXPECT_TRUE(RValue_ToBool(&v.v));
}

TEST(ConversionTest, SuppressedConversionsReturnZero) {
  SuppressErrors suppress;
  Held u(U()), s(S("abc"));
  EXPECT_EQ(RValue_ToReal(&u.v), 0.0);
  EXPECT_EQ(RValue_ToInt32(&s.v), 0);
  EXPECT_EQ(RValue_ToPointer(&u.v), 0);
  EXPECT_TRUE(g_Error.errorSuppressed);
}

TEST(ConversionTest, HashKeys) {
  RefDynamicArrayOfRValue* a = MakeArray({R(1)});
  Held arr(Arr(a)), noText(S(nullptr)), real(R(12.9)), str(S("123456789")), undef(U()), b(B(1)), i(I32(-2)),
      unset(Unset());
  Held nullRecord(U());
  RValue_InitStringRecord(&nullRecord.v, nullptr);  // a string value without a record
  EXPECT_EQ(RValue_ToHash(&real.v), 12u);
  EXPECT_EQ(RValue_ToHash(&str.v), 0x340BC6D9u);  // the complement of the standard check value
  EXPECT_EQ(RValue_ToHash(&noText.v), 0xFFFFFFFFu);
  EXPECT_EQ(RValue_ToHash(&nullRecord.v), 0u);
  EXPECT_EQ(RValue_ToHash(&arr.v), (uint32_t)(uintptr_t)a->m_pElements);
  EXPECT_EQ(RValue_ToHash(&undef.v), 1u);
  EXPECT_EQ(RValue_ToHash(&b.v), 0u);  // low half of the double 1.0
  EXPECT_EQ(RValue_ToHash(&i.v), 0xFFFFFFFEu);
  EXPECT_EQ(Raised([&] { RValue_ToHash(&unset.v); }), "ERR HASH argument is unset");
  RValue_Clear(&arr.v);
  delete a;
}

TEST(ConversionTest, CRC32OfText) {
  EXPECT_EQ(CalcCRC32String(nullptr), 0xFFFFFFFFu);
  EXPECT_EQ(CalcCRC32String(""), 0xFFFFFFFFu);
  EXPECT_EQ(CalcCRC32String("a"), ~0xE8B7BE43u);
  EXPECT_EQ(CalcCRC32String("The quick brown fox jumps over the lazy dog"), ~0x414FA339u);
}

namespace {
const char* MethodName(QXObjectBase* m) { return m->m_pClassName; }
}  // namespace

TEST(ConversionTest, MethodText) {
  QXObjectBase m{0, VALUE_UNSET};
  Held out;
  Method_ToText(&out.v, &m);
  EXPECT_EQ(Describe(out.v), "string function");
  PFN_MethodName saved = g_pfnMethodName;
  g_pfnMethodName = MethodName;
  m.m_pClassName = "spawn_enemy";
  Method_ToText(&out.v, &m);
  EXPECT_EQ(Describe(out.v), "string function spawn_enemy");
  g_pfnMethodName = saved;
}

TEST(ConversionTest, AppendTextGrowsToTwiceOrWhatIsNeeded) {
  char* start = (char*)MemAlloc_CodeMain(4);
  int capacity = 4;
  char* pos = start;
  AppendText_Grow(&pos, &start, &capacity, "ab");
  EXPECT_EQ(capacity, 4);
  AppendText_Grow(&pos, &start, &capacity, "cdefgh");  // needs 9: more than twice 4
  EXPECT_EQ(capacity, 9);
  AppendText_Grow(&pos, &start, &capacity, "i");  // needs 10: twice 9 wins
  EXPECT_EQ(capacity, 18);
  EXPECT_STREQ(start, "abcdefghi");
  EXPECT_EQ(pos - start, 9);
  Held v(R(2.5));
  RValue_AppendText(&pos, &start, &capacity, &v.v);
  EXPECT_STREQ(start, "abcdefghi2.50");
  EXPECT_EQ(pos - start, 13);
  MemFree(start);

  // An empty buffer is made on first use.
  start = nullptr;
  pos = nullptr;
  capacity = 0;
  Held u(U());
  RValue_AppendText(&pos, &start, &capacity, &u.v);
  EXPECT_STREQ(start, "undefined");
  MemFree(start);
}
