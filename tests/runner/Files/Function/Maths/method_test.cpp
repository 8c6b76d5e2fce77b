// Methods, kind tests, kind and constructor names, and weak references.
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/WeakRef.h"
#include "Files/Function/Function_Method.h"
#include "Files/Object/Instance.h"
#include "MathsWorld.h"

namespace {
using namespace mtest;

using Methods = MathsTest;

TEST_F(Methods, UnboundMethodsOfAnIndexAreCachedBoundOnesAreNew) {
  RValue m1 = Keep(Call("method", {Undefined(), Fn(SCRIPT_ADD)}));
  RValue m2 = Keep(Call("method", {Undefined(), Fn(SCRIPT_ADD)}));
  ASSERT_EQ(Show(m1), "method");
  EXPECT_EQ(m1.pObj, m2.pObj);
  QXObjectBase* s = NewStruct();
  RValue b1 = Keep(Call("method", {Object(s), Fn(SCRIPT_ADD)}));
  RValue b2 = Keep(Call("method", {Object(s), Fn(SCRIPT_ADD)}));
  EXPECT_NE(b1.pObj, b2.pObj);
  EXPECT_EQ(Call("method_get_self", {b1}).pObj, s);
  EXPECT_EQ(Text("method_get_self", {m1}), "undefined");
  EXPECT_EQ(Text("method_get_index", {b1}), "100002");
  EXPECT_EQ(Script_GetIndexOfMethod(&m1), SCRIPT + SCRIPT_ADD);
  EXPECT_STREQ(static_cast<CScriptRef*>(b1.pObj)->m_pStaticStruct->m_pClassName, "add");
  // Rebinding a method value keeps its script; one without a script stays as it is.
  QXObjectBase* t = NewStruct();
  RValue re = Keep(Call("method", {Object(t), m1}));
  EXPECT_EQ(Call("method_get_self", {re}).pObj, t);
  EXPECT_EQ(Text("method_call", {re, Arr({Real(2), Real(3)})}), "5");
  RValue native = Keep(Call("method", {Undefined(), Real(0)}));  // is_bool
  EXPECT_EQ(Text("method_get_index", {native}), "0");
  EXPECT_EQ(Call("method", {Object(t), native}).pObj, native.pObj);
  EXPECT_EQ(Text("method_call", {native, Arr({Bool(true)})}), "true");
  // Indices that name nothing.
  EXPECT_EQ(Text("method", {Undefined(), Real(-1)}), "undefined");
  EXPECT_EQ(Text("method", {Undefined(), Real(0x1000000 | 5000)}), "undefined");
  EXPECT_EQ(Text("method", {Undefined(), Real(SCRIPT + 99)}), "no object");
  EXPECT_EQ(Error("method", {Undefined(), Str("x")}), "method argument 2 incorrect type (string) expecting a Number (QXGI32)");
  EXPECT_EQ(Text("method_get_index", {Real(3)}), "undefined");
}

TEST_F(Methods, ContextTargetsBindInstances) {
  int thing = world.AddObject("thing");
  world.Link();
  CInstance* inst = world.Create(thing);
  RValue m = Keep(Call("method", {Real(inst->id), Fn(SCRIPT_ADD)}));
  EXPECT_EQ(Text("method_get_self", {m}), std::to_string(inst->id));
  EXPECT_EQ(Error("method", {Real(123456), Fn(SCRIPT_ADD)}), "Unable to find instance for id 123456");
  EXPECT_EQ(Text("method_get_self", {Call("method", {Real(-16), Fn(SCRIPT_ADD)})}), "undefined");
  RValue ref = Object(inst);
  EXPECT_EQ(Text("instanceof", {ref}), "'instance'");
  EXPECT_EQ(Text("is_struct", {ref}), "false");
  RValue ctor = Keep(Call("method", {Undefined(), Fn(SCRIPT_ADD)}));
  EXPECT_EQ(Text("is_instanceof", {ref, ctor}), "false");
}

TEST_F(Methods, MethodCallTakesItsArgumentsFromTheArray) {
  RValue a = Arr({Real(1), Real(2), Real(3)});
  Call("method_call", {Fn(SCRIPT_RECORD), a, Real(-1), Real(-2)});
  Call("method_call", {Fn(SCRIPT_RECORD), a, Real(1)});
  Call("method_call", {Fn(SCRIPT_RECORD), a, Real(9), Real(-2)});
  Call("method_call", {Fn(SCRIPT_RECORD), a, Real(-9)});
  EXPECT_EQ(Trace(), (std::vector<std::string>{"(3,2)", "(2,3)", "(3)", "(1,2,3)"}));
  EXPECT_EQ(Text("method_call", {Fn(SCRIPT_RECORD)}), "undefined");
  EXPECT_EQ(Error("method_call", {Fn(SCRIPT_RECORD), Real(1)}), "method_call : argument 1 must be an array");
}

TEST_F(Methods, KindTestsAndNames) {
  RValue method = Keep(Call("method", {Undefined(), Fn(SCRIPT_ADD)}));
  QXObjectBase* s = NewStruct();
  RValue st = Object(s);
  struct {
    const char* name;
    RValue v;
    const char* expected;
  } cases[] = {
      {"is_struct", method, "true"},  {"is_method", st, "false"},     {"is_method", method, "true"},
      {"is_callable", Real(SCRIPT), "true"}, {"is_callable", Real(SCRIPT + 99), "false"},
      {"is_callable", Real(0), "true"}, {"is_callable", Str("x"), "false"}, {"is_real", Real(1), "true"},
      {"is_real", Int64(1), "false"}, {"is_int64", Int64(1), "true"}, {"is_bool", Bool(false), "true"},
      {"is_string", Str(""), "true"}, {"is_array", Arr({}), "true"},   {"is_undefined", Undefined(), "true"},
      {"is_ptr", Real(1), "false"},   {"typeof", Real(1), "'number'"}, {"typeof", Int64(1), "'int64'"},
      {"typeof", st, "'struct'"},     {"typeof", method, "'method'"},  {"typeof", Str("a"), "'string'"},
      {"instanceof", Real(1), "undefined"}, {"instanceof", method, "'function'"},
  };
  for (auto& c : cases) EXPECT_EQ(Text(c.name, {c.v}), c.expected) << c.name << " " << Show(c.v);
  // Kind flags in the upper bits make a value none of the kinds.
  RValue marked = Real(1);
  RValue_SetKindMarks(&marked, 0x80000000u);
  EXPECT_EQ(Text("is_real", {marked}), "false");
  RValue unset;
  RValue_InitUnset(&unset);
  EXPECT_EQ(Error("typeof", {unset}), "typeof : argument is unset");
  EXPECT_EQ(Error("instanceof", {st, st}), "too many arguments to instanceof");
  EXPECT_EQ(Text("qxAsm", {Str("nop")}), "undefined");

  // Constructor names come from the prototype's class name.
  QXObjectBase* proto = NewStruct();
  s->m_pPrototype = proto;
  proto->m_pClassName = "kts_Script_Foo";
  EXPECT_EQ(Text("instanceof", {st}), "'Foo'");
  proto->m_pClassName = "___struct___17";
  EXPECT_EQ(Text("instanceof", {st}), "'struct'");
  proto->m_pClassName = "add";
  EXPECT_EQ(Text("is_instanceof", {st, method}), "true");
  EXPECT_EQ(Text("is_instanceof", {st, Fn(SCRIPT_ADD)}), "true");
  EXPECT_EQ(Text("is_instanceof", {st, Fn(SCRIPT_DOUBLE)}), "false");
  EXPECT_EQ(Text("is_instanceof", {Real(1), method}), "false");
  s->m_pPrototype = nullptr;
  s->m_pClassName = nullptr;
  EXPECT_EQ(Text("instanceof", {st}), "'<unknown>'");
  EXPECT_EQ(Text("instanceof", {Object(g_Globals.global)}), "'global'");
}

TEST_F(Methods, WeakReferences) {
  RValue target = Object(NewStruct());
  RValue weak = Keep(Call("weak_ref_create", {target}));
  EXPECT_EQ(Text("instanceof", {weak}), "'weakref'");
  EXPECT_EQ(Text("weak_ref_alive", {weak}), "true");
  EXPECT_EQ(Text("weak_ref_alive", {Real(5)}), "undefined");
  EXPECT_EQ(Text("weak_ref_any_alive", {Arr({weak})}), "true");
  EXPECT_EQ(Text("weak_ref_any_alive", {Arr({weak, Real(5)})}), "undefined");
  EXPECT_EQ(Text("weak_ref_any_alive", {Arr({Real(5), weak}), Real(1)}), "true");
  EXPECT_EQ(Text("weak_ref_any_alive", {Arr({weak}), Real(1)}), "undefined");
  EXPECT_EQ(Text("weak_ref_any_alive", {Arr({weak, weak}), Real(-1), Real(2)}), "true");
  EXPECT_EQ(Error("weak_ref_any_alive", {Arr({})}), "array passed to weak_ref_any_alive is invalid");
  EXPECT_EQ(Error("weak_ref_any_alive", {Real(1)}), "first argument to weak_ref_any_alive is not an array");
  EXPECT_EQ(Error("weak_ref_any_alive", {}), "incorrect number of arguments to weak_ref_any_alive");
  EXPECT_EQ(Error("weak_ref_create", {Real(1)}), "invalid argument passed to weak_ref_create");
  EXPECT_EQ(Error("weak_ref_create", {}), "incorrect number of arguments to weak_ref_create");
  EXPECT_EQ(Error("weak_ref_alive", {weak, weak}), "incorrect number of arguments to weak_ref_alive");
  // The target freed: the reference reads dead. The struct the test kept goes too.
  CWeakRef* ref = static_cast<CWeakRef*>(weak.pObj);
  GC_AddRoot(ref);
  ref->m_pTarget->ClearWeakRefs();
  EXPECT_EQ(Text("weak_ref_alive", {weak}), "false");
  EXPECT_EQ(Text("weak_ref_any_alive", {Arr({weak})}), "false");
}

}  // namespace
