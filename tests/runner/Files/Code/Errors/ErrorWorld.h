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
#include "fixtures/RunnerTest.h"

// What the intercepted exit throws.
struct ExitCalled {
  int code;
};

class ErrorWorld : public kwtest::RunnerTest {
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
    g_GCFlags.threadedSweep = false;
    GC_CreateGlobals();
    JSLanguage_Register();
    Variable_InitNames(0, 8);
    Lines().clear();
    Console_SetStandardOutput(false);
    Console_SetLogCallback([](const char* text) { Lines().emplace_back(text); });
    Runner_SetExitHandler([](int code) { throw ExitCalled{code}; });
  }
  void TearDown() override {
    Runner_SetExitHandler(nullptr);
    Console_SetLogCallback(nullptr);
    Console_SetStandardOutput(true);
    g_ProcessExitCode = 0;
  }
};
