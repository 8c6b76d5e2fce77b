#pragma once
// The buffer tests' world: a temporary save area and program folder, the mini world
// with an object whose asynchronous Save/Load (72) and HTTP (62) handlers note the
// async_load map they see, and the buffer and HTTP built-ins called by name the way
// compiled code reaches them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/RValue.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/SaveArea.h"

namespace buftest {

RValue Real(double d);
// What a value is: "real 3", "string abc", "int64 5", "undefined", ...
std::string Describe(const RValue& v);
// The entries of a ds_map, sorted by key: "id=3 status=1 url=http://..."; "<none>"
// for a missing map.
std::string MapText(int map);
// What the handlers noted, one line per event: "72 id=0 status=1 error=0".
std::vector<std::string>& Events();

class BufferWorld : public ::testing::Test {
 protected:
  BufferWorld();
  ~BufferWorld() override;

  // Calls a built-in by name; the result lives until the next call.
  const RValue& Call(const char* name, std::vector<RValue> args);
  std::string Text(const char* name, std::vector<RValue> args) { return Describe(Call(name, std::move(args))); }
  // A string argument that lives as long as the test.
  RValue Str(const char* text);
  // The message the call raises, "" when none.
  std::string Error(const char* name, std::vector<RValue> args);
  // The asynchronous stage of one step.
  void Stage();
  // Console lines since the test began.
  static std::vector<std::string>& Log();
  bool Logged(const std::string& part) const;

  kwtest::SaveArea area;
  kwtest::MiniWorld world;

 private:
  RValue m_result;
  std::vector<RValue> m_strings;
};

}  // namespace buftest
