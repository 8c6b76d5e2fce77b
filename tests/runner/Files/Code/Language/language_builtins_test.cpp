// The language built-ins: construction, literals, type queries and registration.
#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/Script.h"
#include "LangWorld.h"
#include "fixtures/NativeCodeRegistry.h"

namespace {
using LanguageBuiltinsTest = LangWorld;

int g_ctorCalls = 0;
QXObjectBase* g_ctorSelf = nullptr;
double g_ctorArg = 0;

RValue* PointConstructor(QXObjectBase* self, QXObjectBase*, RValue* result, int argc, RValue** args) {
  ++g_ctorCalls;
  g_ctorSelf = self;
  g_ctorArg = argc > 0 ? RValue_AsReal(args[0]) : -1;
  self->SetMemberReal("x", g_ctorArg, PROP_DEFAULT);
  return result;
}

RValue* PlainFunction(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) {
  return PointConstructor(self, other, result, argc, args);
}

class Constructors : public LanguageBuiltinsTest {
 protected:
  void SetUp() override {
    LanguageBuiltinsTest::SetUp();
    g_ctorCalls = 0;
    registry = new kwtest::NativeCodeRegistry();
    int code = registry->Add("kts_Script_Point", PointConstructor);
    int plain = registry->Add("kts_Script_Plain", PlainFunction);
    // Bit 31 of the code index marks a constructor.
    ASSERT_TRUE(registry->LoadScripts({{"kts_Script_Point", (int32_t)(code | 0x80000000u)},
                                       {"kts_Script_Plain", plain}}));
    ASSERT_TRUE(Script_Prepare());
  }
  void TearDown() override {
    delete registry;
    LanguageBuiltinsTest::TearDown();
  }
  kwtest::NativeCodeRegistry* registry = nullptr;
};

TEST_F(Constructors, NewWithAScriptNumberMakesAndReusesTheGlobal) {
  QXObjectBase* caller = Plain();
  Held made;
  RValue number = Real(SCRIPT_ID_BASE), arg = Real(3);
  EXPECT_EQ(Raised([&] { Call("@@NewKTSObject@@", &made.v, {&number, &arg}, caller); }), "");
  ASSERT_EQ(RValue_Kind(made.v), VALUE_OBJECT);
  QXObjectBase* obj = made.v.pObj;
  EXPECT_EQ(g_ctorCalls, 1);
  EXPECT_EQ(g_ctorSelf, obj);
  EXPECT_EQ(g_ctorArg, 3.0);
  EXPECT_STREQ(obj->m_pClassName, "kts_Script_Point");
  EXPECT_EQ(obj->m_pPrototype, Script_GetByIndex(0)->m_pStaticStruct);

  RValue* global = g_Globals.global->FindSlot(Variable_GetOrAddId("Point"));
  ASSERT_NE(global, nullptr);
  ASSERT_EQ(RValue_Kind(*global), VALUE_OBJECT);
  QXObjectBase* ctor = global->pObj;

  Held second;
  Call("@@NewKTSObject@@", &second.v, {&number}, caller);
  EXPECT_EQ(g_Globals.global->FindSlot(Variable_GetOrAddId("Point"))->pObj, ctor) << "the global is reused";
  EXPECT_NE(second.v.pObj, obj);
  EXPECT_EQ(g_ctorCalls, 2);
}

TEST_F(LanguageBuiltinsTest, InstanceOfFindsThePrototypeOnTheChain) {
  QXObjectBase* fn = Function_MakeNativeObject(Struct_ToString, 0, true);
  QXObjectBase* p = Plain();
  *fn->GetOrCreateSlot(0) = ObjValue(p);
  QXObjectBase* mid = Plain();
  mid->SetPrototype(p);
  QXObjectBase* instance = Plain();
  instance->SetPrototype(mid);
  Held is;
  RValue ctorValue = ObjValue(fn), value = ObjValue(instance), unrelated = ObjValue(Plain());
  Call("@@instanceof@@", &is.v, {&ctorValue, &value});
  EXPECT_EQ(RValue_Kind(is.v), VALUE_BOOL);
  EXPECT_EQ(is.v.val, 1.0);
  Call("@@instanceof@@", &is.v, {&ctorValue, &unrelated});
  EXPECT_EQ(is.v.val, 0.0);
}

TEST_F(Constructors, NewNeedsAConstructor) {
  Held made;
  RValue plainScript = Real(SCRIPT_ID_BASE + 1);
  EXPECT_EQ(Raised([&] { Call("@@NewKTSObject@@", &made.v, {&plainScript}); }),
            "target function for 'new' must be a constructor");
  EXPECT_EQ(g_ctorCalls, 0);
  // With errors suppressed it still runs.
  g_Error.suppressErrors = true;
  Call("@@NewKTSObject@@", &made.v, {&plainScript});
  g_Error.suppressErrors = false;
  EXPECT_EQ(g_ctorCalls, 1);

  RValue text = Real(7);
  EXPECT_EQ(Raised([&] { Call("@@NewKTSObject@@", &made.v, {&text}); }),
            "Trying to construct something that isn't a function");
}

TEST_F(LanguageBuiltinsTest, NewThroughConstructHooks) {
  Held made;
  RValue ctor = ObjValue(Function_MakeNativeObject(Struct_ToString, 0, true));
  Call("@@new@@", &made.v, {&ctor});
  ASSERT_EQ(RValue_Kind(made.v), VALUE_OBJECT);
  EXPECT_EQ(made.v.pObj->m_pPrototype, g_Globals.objectPrototype);

  RValue noCtor = ObjValue(Function_MakeNativeObject(Struct_ToString, 0, false));
  EXPECT_EQ(Raised([&] { Call("@@new@@", &made.v, {&noCtor}); }),
            "Trying to construct something that does not have a constructor");
  RValue plain = ObjValue(Plain());
  EXPECT_EQ(Raised([&] { Call("@@new@@", &made.v, {&plain}); }), "Trying to construct something that isn't a function");
  RValue number = Real(1);
  EXPECT_EQ(Raised([&] { Call("@@new@@", &made.v, {&number}); }), "Trying to construct something which isn't an object");
}

TEST_F(LanguageBuiltinsTest, TypeOf) {
  Held arr, str, method, out;
  Call("@@NewKTSArray@@", &arr.v, {});
  RValue_SetStringCopy(&str.v, "s");
  method.v = ObjValue(Function_MakeNativeObject(Struct_ToString, 0, false));
  RValue null;
  RValue_InitNull(&null);
  RValue i64;
  RValue_InitInt64(&i64, 5);
  RValue b;
  RValue_InitBool(&b, false);
  RValue plain = ObjValue(Plain()), u = Undef(), unset = Unset(), r = Real(1);
  const struct {
    RValue* value;
    const char* name;
  } cases[] = {{&arr.v, "[[unknown]]"}, {&method.v, "function"}, {&null, "object"}, {&plain, "object"},
               {&str.v, "string"},      {&r, "number"},          {&i64, "number"}, {&u, "undefined"},
               {&unset, "undefined"},   {&b, "boolean"}};
  for (const auto& c : cases) {
    Call("@@typeof@@", &out.v, {c.value});
    EXPECT_EQ(TextOf(&out.v), c.name);
  }
}

TEST_F(LanguageBuiltinsTest, Literals) {
  Held arr;
  Call("@@NewKTSArray@@", &arr.v, {});
  ASSERT_EQ(RValue_Kind(arr.v), VALUE_ARRAY);
  EXPECT_EQ(RefArray_Length(arr.v.pArray), 0);
  Held s;
  RValue_SetStringCopy(&s.v, "z");
  RValue one = Real(1);
  Call("@@NewKTSArray@@", &arr.v, {&one, &s.v});
  ASSERT_EQ(RefArray_Length(arr.v.pArray), 2);
  EXPECT_EQ(RefArray_Element(arr.v.pArray, 0)->val, 1.0);
  EXPECT_EQ(TextOf(RefArray_Element(arr.v.pArray, 1)), "z");
  EXPECT_EQ(arr.v.pArray->m_refCount, 1);
  EXPECT_EQ(arr.v.pArray->m_pOwner, nullptr);

  Held obj;
  Call("@@NewObject@@", &obj.v, {});
  ASSERT_EQ(RValue_Kind(obj.v), VALUE_OBJECT);
  EXPECT_EQ(obj.v.pObj->m_pPrototype, g_Globals.objectPrototype);
  Held name;
  RValue_SetStringCopy(&name.v, "hp");
  RValue ten = Real(10);
  Call("@@NewObject@@", &obj.v, {&name.v, &ten});
  RValue got;
  Object_GetViaAccessor(obj.v.pObj, &got, "hp");
  EXPECT_EQ(got.val, 10.0);
  EXPECT_EQ(got.flags & PROP_ATTRIBUTE_MASK, PROP_DEFAULT);

  Held acc, setter, getter;
  setter.v = ObjValue(Function_MakeNativeObject(Struct_ToString, 1, false));
  getter.v = ObjValue(Function_MakeNativeObject(Struct_ToString, 0, false));
  Call("@@NewProperty@@", &acc.v, {&setter.v, &getter.v});
  ASSERT_TRUE(Property_IsAccessor(&acc.v));
  EXPECT_EQ(acc.v.pObj->FindSlot(0)->pObj, getter.v.pObj);
  EXPECT_EQ(acc.v.pObj->FindSlot(1)->pObj, setter.v.pObj);
  EXPECT_EQ(RValue_Kind(*acc.v.pObj->FindSlot(0)), VALUE_ACCESSOR);
}

TEST_F(LanguageBuiltinsTest, SelfOtherGlobalNullAndDelete) {
  QXObjectBase* self = Plain();
  QXObjectBase* other = Plain();
  Held out;
  Call("@@This@@", &out.v, {}, self, other);
  EXPECT_EQ(out.v.pObj, self);
  Call("@@Other@@", &out.v, {}, self, other);
  EXPECT_EQ(out.v.pObj, other);
  Call("@@Global@@", &out.v, {});
  EXPECT_EQ(out.v.pObj, g_Globals.global);
  Call("@@Null@@", &out.v, {});
  EXPECT_EQ(RValue_Kind(out.v), VALUE_NULL);
  Call("@@NullObject@@", &out.v, {});
  EXPECT_EQ(RValue_Kind(out.v), VALUE_OBJECT);
  EXPECT_EQ(out.v.pObj, nullptr);
  Held s;
  RValue_SetStringCopy(&s.v, "gone");
  Call("@@delete@@", &out.v, {&s.v});
  EXPECT_EQ(RValue_Kind(out.v), VALUE_UNDEFINED);
}

TEST_F(LanguageBuiltinsTest, FailRaisesTheTextUnformatted) {
  Held text, out;
  RValue_SetStringCopy(&text.v, "100% broken %s");
  for (const char* name : {"$FAIL", "$ERROR", "ERROR", "testFailed"}) {
    EXPECT_EQ(Raised([&] { Call(name, &out.v, {&text.v}); }), "100% broken %s") << name;
  }
}

TEST_F(LanguageBuiltinsTest, InstanceOfErrors) {
  Held out;
  RValue plain = ObjValue(Plain()), number = Real(1), none = ObjValue(nullptr);
  EXPECT_EQ(Raised([&] { Call("@@instanceof@@", &out.v, {&number, &plain}); }),
            "Trying to look for instances of something which isn't an object");
  EXPECT_EQ(Raised([&] { Call("@@instanceof@@", &out.v, {&plain, &plain}); }),
            "Trying to find instances of something which isn't a function (2)");
  Held bare;
  RValue_NewScriptRef(&bare.v);
  EXPECT_EQ(Raised([&] { Call("@@instanceof@@", &out.v, {&bare.v, &plain}); }),
            "Trying to find instances of something which isn't a function (1)");
  RValue fn = ObjValue(Function_MakeNativeObject(Struct_ToString, 0, false));
  EXPECT_EQ(Raised([&] { Call("@@instanceof@@", &out.v, {&fn, &plain}); }),
            "Left-hand side of instanceof is not an object");
  Call("@@instanceof@@", &out.v, {&none, &plain});
  EXPECT_EQ(out.v.val, 0.0);
}

TEST_F(LanguageBuiltinsTest, RegistrationOrder) {
  const char* names[] = {"@@NewKTSObject@@", "@@NewKTSArray@@", "@@This@@", "@@Global@@", "@@try_hook@@",
                         "@@try_unhook@@", "@@throw@@", "@@finish_catch@@", "@@finish_finally@@", "$PRINT",
                         "$FAIL", "$ERROR", "ERROR", "testFailed", "@@typeof@@", "@@new@@", "@@delete@@",
                         "exception_unhandled_handler", "@@instanceof@@", "@@Null@@", "@@NullObject@@",
                         "@@Other@@", "@@GetInstance@@", "@@GlobalScope@@", "@@NewObject@@",
                         "@@NewProperty@@", "@@CopyStatic@@"};
  ASSERT_EQ(g_Functions.count, 27);
  for (int i = 0; i < 27; ++i) EXPECT_STREQ(g_Functions.entries[i].name, names[i]);
  EXPECT_EQ(g_Functions.entries[4].argc, 2);
  EXPECT_EQ(g_Functions.entries[18].argc, 2);
}
}  // namespace
