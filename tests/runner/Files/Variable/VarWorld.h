#pragma once
// A mini world with the built-in variable table filled: three objects (enemy, its
// child boss, and empty, which never gets instances), script variable ids, and
// helpers to read, write and catch runtime errors.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Variable/BuiltinVariables.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

class VarWorld : public kwtest::RunnerTest {
 protected:
  kwtest::MiniWorld world;
  int enemy = world.AddObject("enemy");
  int boss = world.AddObject("boss", enemy);
  int empty = world.AddObject("empty");
  int hp = -1, arr = -1, missing = -1;

  void SetUp() override {
    world.Link();
    Variable_InitBuiltIns();
    hp = Variable_GetOrAddId("hp");
    arr = Variable_GetOrAddId("arr");
    missing = Variable_GetOrAddId("missing");
  }

  CInstance* Make(int object, float x = 0, float y = 0) { return world.Create(object, x, y); }

  static int Builtin(const char* name) {
    int id = Variable_FindBuiltInIndex(name);
    EXPECT_GE(id, 0) << name;
    return id;
  }
  static RValue Real(double d) {
    RValue v;
    RValue_InitReal(&v, d);
    return v;
  }
  static RValue ObjValue(QXObjectBase* obj) {
    RValue v;
    RValue_InitObject(&v, obj);
    return v;
  }
  // An instance reference as `id` gives it.
  static RValue Ref(int32_t id) {
    RValue v;
    RValue_InitInstanceRef(&v, id);
    return v;
  }
  // Writes through the validated write, as compiled code does.
  static void Set(QXObjectBase* obj, int id, double value, int index = ARRAY_INDEX_NO_INDEX) {
    RValue v = Real(value);
    obj->SetVariable(id, index, &v);
  }
  static void Set(QXObjectBase* obj, const char* builtin, double value, int index = ARRAY_INDEX_NO_INDEX) {
    Set(obj, Builtin(builtin), value, index);
  }
  // Reads a real (NaN when the read fails or gives something else).
  static double Get(QXObjectBase* obj, int id, int index = ARRAY_INDEX_NO_INDEX) {
    RValueHolder out;
    if (!Variable_GetOnInstance(obj, id, index, out.get(), false, false)) return -99999;
    return RValue_Kind(out.v) == VALUE_REAL ? out->val : -88888;
  }
  static double Get(QXObjectBase* obj, const char* builtin, int index = ARRAY_INDEX_NO_INDEX) {
    return Get(obj, Builtin(builtin), index);
  }

  // How a read result prints in the tables.
  static std::string Show(const RValue& v) {
    switch (RValue_Kind(v)) {
      case VALUE_REAL: {
        char text[32];
        std::snprintf(text, sizeof(text), "%g", v.val);
        return text;
      }
      case VALUE_UNDEFINED: return "undefined";
      case VALUE_UNSET: return "unset";
      case VALUE_REF: return "ref " + std::to_string(v.v32);
      case VALUE_STRING: return std::string("\"") + RefString_Text(v.pRefString) + "\"";
      default: return "kind " + std::to_string(RValue_Kind(v));
    }
  }

  // The message of the runtime error fn raises; "" when none.
  template <typename F>
  static std::string Raised(F fn) {
    return kwtest::RaisedMessage(fn);
  }

  [[gnu::format(printf, 1, 2)]] static std::string Fmt(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
  }
};
