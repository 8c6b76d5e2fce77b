#pragma once
// A world for the miscellaneous and time-source groups: the mini world (collector,
// objects with parents and handlers, instances, a room) with those groups registered,
// built-ins called by name the way compiled code reaches them (Function_ResolveName,
// then Builtin_CallByIndex with borrowed arguments), a few compiled scripts for
// callbacks, and the consoles' lines collected.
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

namespace misc {

using kwtest::Bool;
using kwtest::Object;
using kwtest::Real;
using kwtest::Undefined;

// What a value is, compactly: 3, 2.5, 'text', true, undefined, int64 5, [1, 'a'],
// {a: 1} (members in slot-map order), method, ptr.
std::string Show(const RValue& v);
std::string ErrorOf(const std::function<void()>& fn);

// The scripts every test has (function id = SCRIPT + index).
enum Script {
  SCRIPT_RECORD,  // appends "name=value" (or "(arg0,arg1,...)") to Trace(); returns undefined
  SCRIPT_MEDDLE,  // records like SCRIPT_RECORD, and removes member "b" / adds member "z" of Meddled()
  SCRIPT_WHOAMI,  // returns self's member "name"
  SCRIPT_COUNT_
};
constexpr int SCRIPT = 100000;

class MiscTest : public kwtest::RunnerTest {
 public:
  static std::vector<std::string>& Trace();
  static std::vector<std::string>& Lines();  // every console line since the test began
  static QXObjectBase*& Meddled();

  // Calls a built-in by name as compiled code does; the result lives until the next call.
  static const RValue& Call(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr,
                            QXObjectBase* other = nullptr);

 protected:
  MiscTest();
  ~MiscTest() override;

  std::string Text(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr) {
    return Show(Call(name, std::move(args), self));
  }
  std::string Error(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr) {
    return ErrorOf([&] { Call(name, std::move(args), self); });
  }
  RValue Str(const char* text);
  RValue Arr(std::initializer_list<RValue> items);
  // A value kept alive by the test (a counted copy).
  RValue Keep(const RValue& v);
  // A new struct with the members, kept alive by the test.
  QXObjectBase* NewStruct(std::initializer_list<std::pair<const char*, RValue>> members = {});
  RValue Fn(Script s) { return Real(SCRIPT + s); }

  kwtest::MiniWorld world;
  std::deque<RValue> m_kept;
};

}  // namespace misc
