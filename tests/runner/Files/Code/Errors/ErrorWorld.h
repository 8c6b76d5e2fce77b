#pragma once
// A world for the error report: collector globals, the language built-ins, a script
// name map (so runtime errors are thrown), the release console captured, the exit
// intercepted and the error display state put back after each test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Language.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RValue.h"
#include "Files/Code/Variable.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"

// What the intercepted exit throws.
struct ExitCalled {
  int code;
};

class ErrorWorld : public ::testing::Test {
 public:
  static std::vector<std::string>& Lines() {
    static std::vector<std::string> lines;
    return lines;
  }
  static std::string AllLines() {
    std::string all;
    for (const std::string& l : Lines()) all += l;
    return all;
  }
  static std::string Rule() { return std::string(ERROR_REPORT_RULE_WIDTH, '#') + "\n"; }

  // The exit code the report ended with; -1 when it did not end the process.
  template <typename F>
  static int ExitCodeOf(F fn) {
    try {
      fn();
    } catch (const ExitCalled& e) {
      return e.code;
    }
    return -1;
  }

 protected:
  void SetUp() override {
    g_GCEnabled = true;
    g_GCHeadless = false;
    g_GCThreadedSweep = false;
    g_GCCreationGeneration = 0;
    GC_CreateGlobals();
    Function_FreeTable();
    JSLanguage_Register();
    Variable_InitNames(0, 8);
    Lines().clear();
    Console_SetStandardOutput(false);
    Console_SetLogCallback([](const char* text) { Lines().emplace_back(text); });
    Runner_SetExitHandler([](int code) { throw ExitCalled{code}; });
    ResetDisplay();
  }
  void TearDown() override {
    Runner_SetExitHandler(nullptr);
    Console_SetLogCallback(nullptr);
    Console_SetStandardOutput(true);
    ResetDisplay();
    g_fSuppressErrors = false;
    Exception_Reset();
    Function_FreeTable();
    GC_ReleaseGlobals();
    for (int i = 0; i < 3 && g_GC.table.liveCount > 0; ++i) GC_CollectAll();
    GC_StopThread();
    GC_Reset();
    ObjectPool_FreeAll();
    Variable_FreeNames();
  }
  static void ResetDisplay() {
    g_fErrorAborting = false;
    g_fErrorOccurred = false;
    g_RoomChangeRequest = ROOM_CHANGE_NONE;
    g_ProcessExitCode = 0;
    g_Options.headless = false;
    g_Options.showErrorDialogs = true;
    Error_SetLastText(nullptr);
  }
};
