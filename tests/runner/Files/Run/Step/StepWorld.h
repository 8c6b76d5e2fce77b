#pragma once
// The step tests' world: the mini world (objects, handlers writing a trace, a room),
// clean input, no services wired, and everything the step keeps between calls put
// back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Support/Support_Data_Structures.h"
#include "Files/IO/IO.h"
#include "Files/Path/Path.h"
#include "Files/Run/Async.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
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
    g_StepServices = StepServices{};
    g_SpriteServices = SpriteServices{};
    g_DeltaTimeMicros = 0;
    Step_Reset();
    IO_Init();
    TimeSource_Init();
  }
  void TearDown() override {
    TimeSource_Free();
    Async_Clear();
    g_pfnAsyncDestroyMap = DsMap_Destroy;
    DS_FreeAll();
    g_AsyncLoadMap = -1;
    Path_FreeAll();
    Step_Reset();
    IO_Init();
    g_StepServices = StepServices{};
    g_SpriteServices = SpriteServices{};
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
