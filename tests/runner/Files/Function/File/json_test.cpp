// JSON: json_decode's wrapping rules and its containers, the special texts of numbers
// JSON cannot hold, json_parse's values, and printing with cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Function/Function_Json.h"
#include "FileWorld.h"
#include "Platform/MemoryManager.h"

namespace {
using filetest::FileWorld;
using filetest::Real;

class JsonTest : public FileWorld {
 protected:
  // A map's entry as text: "real 3", "string x", "list[real 1,real 2]", "map{...}",
  // "pointer 0", "<none>".
  static std::string Entry(int map, const char* key) {
    DsMutexScope lock;
    CDS_Map* m = DsMap_Get(map);
    if (!m) return "<no map>";
    RValueHolder k;
    RValue_SetStringCopy(k.get(), key);
    CHashNode* n = m->Find(k.get());
    return n ? Value(n->value) : "<none>";
  }
  static std::string Value(const RValue& v) {
    if (RValue_KindMarks(v) & DS_MARK_LIST) {
      CDS_List* list = DsList_Find((int)v.val);
      std::string s = "list[";
      for (int i = 0; list && i < list->m_size; ++i) s += (i ? "," : "") + Value(list->m_pElements[i]);
      return s + "]";
    }
    if (RValue_KindMarks(v) & DS_MARK_MAP) return "map " + buftest::MapText((int)v.val);
    if (RValue_Kind(&v) == VALUE_PTR) return v.ptr ? "pointer set" : "pointer 0";
    return buftest::Describe(v);
  }
  int NewMap() { return DsMap_Create(); }
  void Put(int map, const char* key, const RValue& value) {
    RValueHolder k;
    RValue_SetStringCopy(k.get(), key);
    DsMap_Get(map)->Add(k.get(), &value);
  }
};

TEST_F(JsonTest, DecodeWrapsWhatIsNotAnObject) {
  struct Case {
    const char* text;
    const char* expected;  // the "default" entry, or the map's text
  } cases[] = {
      {"hello", "string hello"},
      {"  [1, 2] ", "list[real 1,real 2]"},
      {"\xEF\xBB\xBF[[3]]", "list[list[real 3]]"},
      {"{ broken }", "string { broken }"},  // an object that does not parse: the retry as text
  };
  for (const Case& c : cases) {
    const int map = (int)Call("json_decode", {Str(c.text)}).val;
    ASSERT_GE(map, 0) << c.text;
    EXPECT_EQ(Entry(map, "default"), c.expected) << c.text;
  }
  const int number = (int)Call("json_decode", {Real(3.14159)}).val;
  EXPECT_EQ(Entry(number, "default"), "string 3.14");
  // Quotes break both the text and its wrapped form.
  EXPECT_EQ(Text("json_decode", {Str("{ \"a\": \"x\" \"y\"")}), "real -1");
  EXPECT_EQ(Text("json_decode", {Str("[1 2]")}), "real -1");
}

TEST_F(JsonTest, DecodedObjectsBecomeNestedContainers) {
  const int map = (int)Call("json_decode", {Str("{\"n\":null,\"a\":[null,true,1.5,{\"k\":\"v\"}],\"i\":12345678901,"
                                                "\"b\":false,\"x\":\"@@nan$$\",\"big\":\"@i64@4000000000000001$i64$\","
                                                "\"at\":\"@i64@\"}")})
                      .val;
  EXPECT_EQ(Entry(map, "n"), "pointer 0");
  EXPECT_EQ(Entry(map, "a"), "list[undefined,real 1,real 1.5,map k=v]");
  EXPECT_EQ(Entry(map, "i"), "real 2147483647");  // json-c's 32-bit reading clamps
  EXPECT_EQ(Entry(map, "b"), "real 0");
  EXPECT_EQ(Entry(map, "x"), "real nan");
  EXPECT_EQ(Entry(map, "big"), "int64 4611686018427387905");
  EXPECT_EQ(Entry(map, "at"), "string @i64@");
  // Destroying the map destroys what it owns.
  int highest = 0, slots = 0;
  EXPECT_EQ(DsList_CountInUse(&highest, &slots), 1);
  EXPECT_EQ(DsMap_CountInUse(&highest, &slots), 2);
  DsMap_Destroy(map);
  EXPECT_EQ(DsList_CountInUse(&highest, &slots), 0);
  EXPECT_EQ(DsMap_CountInUse(&highest, &slots), 0);
}

TEST_F(JsonTest, EncodeWritesMarkedContainersAndSpecialNumbers) {
  const int map = NewMap();
  const int inner = NewMap();
  const int list = DsList_Create();
  RValue one = Real(1), nan = Real(std::nan("")), inf = Real(-INFINITY);
  DsList_AddValue(list, &one);
  Put(inner, "v", nan);
  RValue nested = Real(inner);
  RValue_SetKindMarks(&nested, DS_MARK_MAP);
  Put(map, "m", nested);
  RValue listed = Real(list);
  RValue_SetKindMarks(&listed, DS_MARK_LIST);
  Put(map, "l", listed);
  Put(map, "inf", inf);
  RValue dangling = Real(99);
  RValue_SetKindMarks(&dangling, DS_MARK_MAP);
  Put(map, "gone", dangling);
  const std::string text = Text("json_encode", {Real(map)});
  for (const char* part : {"\"m\":{\"v\":\"@@nan$$\"}", "\"l\":[1.0]", "\"inf\":\"@@-infinity$$\"", "\"gone\":null"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_EQ(Text("json_encode", {Real(12345)}), "string ");
  // The engine's entry: the spaced form, and a missing map leaves the text alone.
  char* out = nullptr;
  Json_EncodeMap(inner, &out);
  EXPECT_STREQ(out, "{ \"v\": \"@@nan$$\" }");
  Json_EncodeMap(12345, &out);
  EXPECT_STREQ(out, "{ \"v\": \"@@nan$$\" }");
  MemFree(out);
  // Filling an existing map answers -1; a failed parse too.
  EXPECT_EQ(Json_DecodeToMap("{\"w\": 2}", inner), -1);
  EXPECT_EQ(Entry(inner, "w"), "real 2");
  EXPECT_EQ(Json_DecodeToMap("nope", -1), -1);
  DsMap_Destroy(map);
}

TEST_F(JsonTest, SixtyFourBitIntegersAndNaNSurviveStringifyAndParse) {
  RValue big;
  RValue_InitInt64(&big, (int64_t(1) << 62) + 1);
  RValue exact;
  RValue_InitInt64(&exact, int64_t(1) << 40);
  RValue small;
  RValue_InitInt64(&small, 2147483646);
  EXPECT_EQ(Text("json_stringify", {big}), "string \"@i64@4000000000000001$i64$\"");
  EXPECT_EQ(Text("json_stringify", {exact}), "string 1099511627776.0");
  EXPECT_EQ(Text("json_stringify", {small}), "string 2147483646");
  EXPECT_EQ(Text("json_parse", {Str("\"@i64@4000000000000001$i64$\"")}), "int64 4611686018427387905");
  EXPECT_EQ(Text("json_parse", {Str("4611686018427387905")}), "int64 4611686018427387905");
  EXPECT_EQ(Text("json_parse", {Str("-2147483647")}), "real -2147483647");
  EXPECT_EQ(Text("json_parse", {Str("2147483648")}), "int64 2147483648");
  const std::string nanText = Text("json_stringify", {Real(std::nan(""))});
  EXPECT_EQ(nanText, "string \"@@nan$$\"");
  EXPECT_TRUE(std::isnan(Call("json_parse", {Str(nanText.substr(7).c_str())}).val));
  EXPECT_EQ(Text("json_parse", {Str("\"@@infinity$$\"")}), "real inf");
  EXPECT_EQ(Text("json_parse", {Str("null")}), "pointer");
  EXPECT_EQ(Error("json_parse", {Str("{]")}), "JSON parse error");
  EXPECT_EQ(Error("json_parse", {Real(1)}), "json_parse : expects a string argument");
  EXPECT_EQ(Error("json_stringify", {}), "json_stringify expects a parameter");
}

TEST_F(JsonTest, ParseBuildsStructsAndArrays) {
  const RValue& v = Call("json_parse", {Str("{\"name\":\"a\",\"list\":[1,\"two\",null],\"deep\":{\"n\":null}}")});
  ASSERT_EQ(RValue_Kind(&v), VALUE_OBJECT);
  QXObjectBase* s = v.pObj;
  EXPECT_STREQ(s->m_pClassName, "___struct___");
  RValue* name = s->FindMember("name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(buftest::Describe(*name), "string a");
  RValue* list = s->FindMember("list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(RValue_Kind(list), VALUE_ARRAY);
  ASSERT_EQ(RefArray_Length(list->pArray), 3);
  EXPECT_EQ(buftest::Describe(*RefArray_Element(list->pArray, 1)), "string two");
  EXPECT_EQ(RValue_Kind(RefArray_Element(list->pArray, 2)), VALUE_PTR);
  RValue* deep = s->FindMember("deep");
  ASSERT_NE(deep, nullptr);
  RValue* n = deep->pObj->FindMember("n");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(RValue_Kind(n), VALUE_PTR);
  // And back.
  RValue copy;
  RValue_CopyInit(&copy, &v);
  const std::string text = Text("json_stringify", {copy});
  for (const char* part : {"\"name\":\"a\"", "\"list\":[1.0,\"two\",null]", "\"deep\":{\"n\":null}"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  RValue_Destroy(&copy);
}

TEST_F(JsonTest, AStructHoldingItselfWritesNullThere) {
  RValueHolder holder;
  Object_NewPlain(holder.get());
  QXObjectBase* s = holder->pObj;
  s->SetMemberReal("hp", 10, PROP_DEFAULT);
  s->SetMemberObject("self", s, PROP_DEFAULT);
  RValueHolder method;
  Method_Create(method.get(), nullptr, nullptr);
  s->SetVariable(Variable_GetOrAddId("fn"), ARRAY_INDEX_NO_INDEX, method.get());  // methods are left out
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValueHolder arr;
  RValue_SetArray(arr.get(), a);
  RefArray_Resize(a, 1);
  RefArray_SetElementRaw(arr.get(), arr.get(), nullptr, 0);  // an array inside itself
  s->SetVariable(Variable_GetOrAddId("arr"), ARRAY_INDEX_NO_INDEX, arr.get());
  const std::string text = Text("json_stringify", {*holder.get()});
  for (const char* part : {"\"hp\":10.0", "\"self\":null", "\"arr\":[null]"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
  EXPECT_EQ(text.find("fn"), std::string::npos);
  // Pretty printing is json-c's.
  EXPECT_NE(Text("json_stringify", {*holder.get(), Real(1)}).find("\n"), std::string::npos);
}

TEST_F(JsonTest, ParseToValueAndDepthLimit) {
  RValueHolder out;
  EXPECT_TRUE(Json_ParseToValue(out.get(), nullptr));
  EXPECT_EQ(RValue_Kind(out.get()), VALUE_UNDEFINED);
  EXPECT_FALSE(Json_ParseToValue(out.get(), "[1"));
  EXPECT_TRUE(Json_ParseToValue(out.get(), "[[1]]"));
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  const std::string deeper = std::string(129, '[') + std::string(129, ']');
  EXPECT_TRUE(Json_ParseToValue(out.get(), deep.c_str()));
  EXPECT_FALSE(Json_ParseToValue(out.get(), deeper.c_str()));
  RValue_SetUndefined(out.get());
}

}  // namespace
