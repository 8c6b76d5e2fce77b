#pragma once
// The world of the file group's tests: the buffer world (a temporary save area and
// program folder, an object noting asynchronous events) with the file group, the
// data-structure group, the operating-system built-ins and the clipboard and
// high-score built-ins in the table, and a job manager for the archive workers.
#include <chrono>
#include <string>
#include <thread>

#include "Files/Buffer/Buffer_Async.h"
#include "Files/Code/Function.h"
#include "Files/Function/Function_File.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Function/Vantreo_Functions.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/Run_Score.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Platform/JobManager.h"
#include "fixtures/BufferWorld.h"
#include "host/HostShell.h"

namespace filetest {

using buftest::Events;
using buftest::MapText;
using buftest::Real;

class FileWorld : public buftest::BufferWorld {
 protected:
  FileWorld() {
    Function_FreeTable();
    InitBufferFunctions();
    InitFileFunctions();
    InitDataStructureFunctions();
    OS_RegisterFunctions();
    Function_Register("clipboard_has_text", F_ClipboardHasText, 0, true);
    Function_Register("clipboard_set_text", F_ClipboardSetText, 1, true);
    Function_Register("clipboard_get_text", F_ClipboardGetText, 0, true);
    Function_Register("highscore_clear", F_HighscoreClear, 0, true);
    Function_Register("highscore_add", F_HighscoreAdd, 2, true);
    Function_Register("highscore_value", F_HighscoreValue, 1, true);
    Function_Register("highscore_name", F_HighscoreName, 1, true);
    Host_ClipboardReset();
    jobs.CreateWorkers(3);
    jobs.StartThreads();
    savedJobs = g_pJobManager;
    g_pJobManager = &jobs;
  }
  ~FileWorld() override {
    jobs.StopThreads();
    g_pJobManager = savedJobs;
  }

  std::string Save(const std::string& rel) const { return area.Save() + rel; }
  std::string Prog(const std::string& rel) const { return area.Program() + rel; }
  // The asynchronous stage, run until n events arrived (10 seconds at most).
  bool StageUntil(size_t n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Events().size() < n && std::chrono::steady_clock::now() < deadline) {
      Stage();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return Events().size() >= n;
  }
  // Frames of the asynchronous stage with nothing expected (a late event would show).
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      Stage();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  JobManager jobs;
  JobManager* savedJobs = nullptr;
};

}  // namespace filetest
