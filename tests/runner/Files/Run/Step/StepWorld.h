#pragma once
// The step tests' world: the mini world (objects, handlers writing a trace, a room),
// clean input, the stand-ins of the subsystems not built yet (all answering as absent
// until a test says otherwise), and everything the step keeps between calls put back
// afterwards.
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

namespace kwtest {

inline std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }
inline void Note(const std::string& line) { Trace().push_back(line); }
inline int Count(const std::string& entry) {
  int n = 0;
  for (const std::string& t : Trace()) n += t == entry;
  return n;
}

class StepWorld : public ::testing::Test {
 protected:
  MiniWorld world;

  void SetUp() override {
    savedModern_ = g_GameFile.modernRuntime;
    savedSpeed_ = g_GameFile.gameSpeed;
    savedNoDirectInput_ = g_Options.noDirectInput;
    g_GameFile.modernRuntime = false;
    g_Options.noDirectInput = false;
    g_DeltaTimeMicros = 0;
    Step_Reset();
    IO_Init();
    TimeSource_Init();
  }
  void TearDown() override {
    TimeSource_Free();
    Async_Clear();
    DS_FreeAll();
    g_AsyncLoadMap = -1;
    Path_FreeAll();
    Step_Reset();
    IO_Init();
    g_GameFile.modernRuntime = savedModern_;
    g_GameFile.gameSpeed = savedSpeed_;
    g_Options.noDirectInput = savedNoDirectInput_;
  }

 private:
  bool savedModern_ = false;
  float savedSpeed_ = 0;
  bool savedNoDirectInput_ = false;
};

}  // namespace kwtest
