#pragma once
// A world for the game group's built-ins: the mini world with the fake sprite table,
// the game group registered, and built-ins called by name the way compiled code
// reaches them (Function_ResolveName, then Builtin_CallByIndex with borrowed
// arguments). The data-structure group is registered too: list forms fill real lists
// and motion-planning grids convert to real grids. The console's lines are collected.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Function.h"
#include "Files/Code/RefString.h"
#include "Files/Function/Function_Game.h"
#include "Files/Motion/MotionPlanning.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Path/Path.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"
#include "fixtures/Builtins.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/Fakes.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace bitest {

using kwtest::Bool;
using kwtest::Object;
using kwtest::Real;
using kwtest::Ref;
using kwtest::Undefined;

// What a value is, for readable failures: "real 3", "ref 100001", "bool 1", ...
std::string Describe(const RValue& v);
inline std::string RefText(int id) { return "ref " + std::to_string(id); }
inline std::string RealText(double d) { return Describe(Real(d)); }

std::string ErrorOf(const std::function<void()>& fn);

class BuiltinTest : public kwtest::RunnerTest {
 protected:
  BuiltinTest();
  ~BuiltinTest() override;

  // Calls the built-in by name with self and other; the result lives until the next
  // call. Strings among the arguments are made with Str() and live as long as the test.
  const RValue& Call(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr,
                     QXObjectBase* other = nullptr);
  // Call, then Describe of the result.
  std::string Text(const char* name, std::vector<RValue> args, QXObjectBase* self = nullptr,
                   QXObjectBase* other = nullptr) {
    return Describe(Call(name, std::move(args), self, other));
  }
  RValue Str(const char* text);

  // An instance of the object at (x, y) with the sprite as its mask (-1: none).
  CInstance* Make(int object, float x, float y, int sprite = -1);

  // A new ds_list holding the items, and what a list holds.
  int NewList(std::vector<RValue> items = {});
  std::vector<std::string> ListText(int list) const;

  // Lines the consoles wrote since the test began.
  static std::vector<std::string>& Log();

  kwtest::MiniWorld world;
  RValue m_result;
  std::deque<RValue> m_strings;
};

// The motion and planning world: a solid wall, a plain thing and the mover `me` at the
// origin with a 10 x 10 mask; `tall` is a 10 x 200 mask for walls across a path.
class MoverTest : public BuiltinTest {
 protected:
  int wall = world.AddObject("wall");
  int thing = world.AddObject("thing");
  int mover = world.AddObject("mover");
  int box = kwtest::AddSprite(0, 0, 9, 9);     // 10 x 10 from the position
  int tall = kwtest::AddSprite(0, 0, 9, 199);  // 10 x 200
  CInstance* me = nullptr;
  void SetUp() override {
    world.Object(wall)->m_flags |= OBJECTFLAG_SOLID;
    world.Link();
    me = Make(mover, 0, 0, box);
  }
};

}  // namespace bitest
