#pragma once
// A world for the maths group's built-ins: the mini world (collector, objects,
// instances, compiled-code registry) with only the maths group registered, built-ins
// called by name the way compiled code reaches them (Function_ResolveName, then
// Builtin_CallByIndex with borrowed arguments), and a few compiled scripts that the
// higher-order built-ins call. Values the test makes live as long as the test.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "fixtures/Builtins.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace mtest {

using kwtest::Bool;
using kwtest::Int64;
using kwtest::Object;
using kwtest::Real;
using kwtest::Undefined;

// What a value is, compactly: 3, 2.5, 'text', true, undefined, int64 5, [1, 'a'],
// struct, method, ptr.
std::string Show(const RValue& v);
std::string ErrorOf(const std::function<void()>& fn);

// The scripts every test has (function id = SCRIPT + index).
enum Script {
  SCRIPT_RECORD,    // appends "(arg0,arg1,...)" to the trace; returns undefined
  SCRIPT_IS_EVEN,   // arg0 mod 2 == 0
  SCRIPT_ADD,       // arg0 + arg1
  SCRIPT_DOUBLE,    // arg0 * 2
  SCRIPT_DESC,      // arg1 - arg0 (a descending comparison)
  SCRIPT_LIAR,      // -1 whatever it is given
  SCRIPT_MEDDLE,    // pops the array in Meddled() and records the call; returns true
  SCRIPT_COUNT_
};
constexpr int SCRIPT = 100000;

class MathsTest : public kwtest::RunnerTest {
 public:
  static std::vector<std::string>& Trace();
  // The array SCRIPT_MEDDLE pops.
  static RValue& Meddled();

 protected:
  MathsTest();
  ~MathsTest() override;

  // The result lives until the next call.
  const RValue& Call(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr,
                     QXObjectBase* other = nullptr);
  std::string Text(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr) {
    return Show(Call(name, std::move(args), self));
  }
  std::string Error(const char* name, std::vector<RValue> args) {
    return ErrorOf([&] { Call(name, std::move(args)); });
  }
  // A string or an array held by the test.
  RValue Str(const char* text);
  RValue Arr(std::initializer_list<RValue> items);
  // A value kept alive by the test (a copy of v, counted).
  RValue Keep(const RValue& v);
  // A method value for a script.
  RValue Fn(Script s) { return Real(SCRIPT + s); }
  QXObjectBase* NewStruct();

  kwtest::MiniWorld world;
  RValue m_result;
  std::deque<RValue> m_kept;
};

}  // namespace mtest
