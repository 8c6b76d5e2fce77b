#pragma once
// A world for the language layer: global struct and root container, the language
// built-ins registered, and a teardown that collects every object the test made
// and checks that the collector let go of all of them.
#include <gtest/gtest.h>

#include <string>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Language.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

class LangWorld : public kwtest::RunnerTest {
 public:
  void SetUp() override {
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
    JSLanguage_Register();
  }

  // Values the test holds; released at the end of the test.
  struct Held {
    RValue v;
    Held() { RValue_InitUndefined(&v); }
    ~Held() { RValue_DestroyNoThrow(&v); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    RValue* operator&() { return &v; }
  };

  static RValue Real(double d) { RValue v; RValue_InitReal(&v, d); return v; }
  static RValue Undef() { RValue v; RValue_InitUndefined(&v); return v; }
  static RValue Unset() { RValue v; RValue_InitUnset(&v); return v; }
  static RValue ObjValue(QXObjectBase* o, uint32_t flags = 0) {
    RValue v;
    RValue_InitObject(&v, o);
    v.flags = flags;
    return v;
  }
  // A plain struct (Object_NewPlain).
  static QXObjectBase* Plain() {
    RValue v;
    Object_NewPlain(&v);
    return v.pObj;
  }
  static std::string TextOf(const RValue* v) {
    return (v->kind & KIND_MASK) == VALUE_STRING ? RefString_Text(v->pRefString) : "<kind " + std::to_string(v->kind & KIND_MASK) + ">";
  }
  // Calls a built-in by name with borrowed arguments.
  static void Call(const char* name, RValue* result, std::initializer_list<RValue*> args, QXObjectBase* self = nullptr,
                   QXObjectBase* other = nullptr) {
    int index = Function_FindBuiltin(name);
    ASSERT_GE(index, 0) << name;
    RValue* argv[8];
    int n = 0;
    for (RValue* a : args) argv[n++] = a;
    Builtin_CallByIndex(self, other, result, n, index, argv);
  }
  // The message of the runtime error fn raises, "" when none.
  template <typename F>
  static std::string Raised(F fn) {
    return kwtest::RaisedMessage(fn);
  }
};
