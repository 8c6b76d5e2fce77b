#pragma once
// The frame tests' world: the mini world's objects and trace, room templates made in
// memory with their instance records and creation codes, and everything the frame,
// the running rooms and the carry list keep between calls put back afterwards.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Files/Code/Code.h"
#include "Files/IO/IO.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Files/Run/RoomChange.h"
#include "Files/Run/Step.h"
#include "Files/Run/TimeSource.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RecordingGpu.h"

namespace kwtest {

inline std::vector<std::string>& Trace() { return MiniWorld::TraceLog(); }
inline void Note(const std::string& line) { Trace().push_back(line); }

// An instance record of a template: object, id and the code positions of its
// creation and pre-create code (-1 none).
struct RecordSpec {
  int object;
  int id;
  int creationCode = -1;
  int preCreateCode = -1;
};

class FrameWorld : public ::testing::Test {
 protected:
  MiniWorld world;

  void SetUp() override;
  void TearDown() override;

  // A template at the next room index; creationCode is a code table position.
  int AddRoom(const char* name, const std::vector<RecordSpec>& records, int creationCode = -1,
              bool persistent = false);
  // A compiled unit registered for the test, and its code table position.
  int AddCode(const char* name, PFUNC_KTS_EVENT fn);
  // The profiler markers, the drawing and each present of the (recording) device are
  // recorded in the trace.
  void RecordFrameServices();

 private:
  std::unique_ptr<RecordingDisplay> display_;
  bool savedModern_ = false;
  std::deque<std::string> codeNames_;  // registered names must stay put
};

}  // namespace kwtest
