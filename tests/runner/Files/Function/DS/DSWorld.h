#pragma once
// A world for the container built-ins: the collector's globals (so containers make
// their proxies), the data-structure group registered, built-ins called by name the way
// compiled code reaches them, the console's lines collected, and every container and
// collected object gone at the end.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/Random.h"
#include "fixtures/Builtins.h"
#include "fixtures/Raised.h"
#include "fixtures/RunnerTest.h"

namespace dstest {

using kwtest::Bool;
using kwtest::Int32;
using kwtest::Int64;
using kwtest::Real;
using kwtest::Undefined;

// What a value is, for readable failures: "real 3", "string ab", "undefined",
// "array [real 1, real 2]", "int64 3", ...; a marked value shows its marks.
std::string Describe(const RValue& v);

inline std::string ErrorOf(const std::function<void()>& fn) { return kwtest::RaisedMessage(fn, "(no error)"); }

class DSWorld : public kwtest::RunnerTest {
 protected:
  DSWorld();
  ~DSWorld() override;

  // Calls the built-in by name; the result lives until the next call. Strings among the
  // arguments are made with Str() and live as long as the test.
  const RValue& Call(const char* name, std::vector<RValue> args);
  std::string Text(const char* name, std::vector<RValue> args) { return Describe(Call(name, std::move(args))); }
  double Number(const char* name, std::vector<RValue> args);
  RValue Str(const char* text);
  // A new container through its create built-in.
  int New(const char* createBuiltin) { return (int)Number(createBuiltin, {}); }
  // The string result of a write built-in.
  std::string Written(const char* writeBuiltin, int handle);

  // Lines the consoles wrote since the test began.
  static std::vector<std::string>& Log();

  RValue m_result;
  std::deque<RValue> m_strings;
};

}  // namespace dstest
