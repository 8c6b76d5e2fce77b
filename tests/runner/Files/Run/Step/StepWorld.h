#pragma once
// The step tests' world: the mini world (objects, handlers writing a trace, a room)
// and the stand-ins of the subsystems not built yet (all answering as absent until a
// test says otherwise); the runner's reset afterwards puts back what the step keeps
// between calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/IO/Gamepad.h"
#include "Files/IO/IO.h"
#include "Files/Path/Path.h"
#include "Files/Run/Async.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
#include "Files/Support/Support_Data_Structures.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/Fakes.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace kwtest {

inline std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }
inline void Note(const std::string& line) { Trace().push_back(line); }
inline int Count(const std::string& entry) {
  int n = 0;
  for (const std::string& t : Trace()) n += t == entry;
  return n;
}

class StepWorld : public RunnerTest {
 protected:
  MiniWorld world;

  void SetUp() override {
    TimeSource_Init();
  }
};

}  // namespace kwtest
