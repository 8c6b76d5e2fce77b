// An error that leaves an event handler reaches the unhandled-error report through
// the dispatch, also a reference error, which has no text of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ErrorWorld.h"
#include "Files/Code/Console.h"
#include "Files/Code/Language.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {
std::vector<std::string> s_lines;

class UncaughtDispatchTest : public kwtest::RunnerTest {
 protected:
  kwtest::MiniWorld world;
  void SetUp() override {
    s_lines.clear();
    Console_SetStandardOutput(false);
    Console_SetLogCallback([](const char* text) { s_lines.emplace_back(text); });
    Runner_SetExitHandler([](int code) { throw ExitCalled{code}; });
    g_Options.headless = true;
  }
  void TearDown() override {
    Runner_SetExitHandler(nullptr);
    Console_SetLogCallback(nullptr);
    Console_SetStandardOutput(true);
  }
  // Performs the handler's event on a new instance; the exit code the report ended
  // with, -1 when the dispatch returned.
  int Dispatch(PFUNC_KTS_EVENT handler) {
    int object = world.AddObject("thrower");
    world.Handle(object, EVENT_OTHER, EVENT_OTHER_USER0, handler);
    world.Link();
    CInstance* inst = world.Create(object);
    s_lines.clear();
    try {
      Perform_Event(inst, inst, EVENT_OTHER, EVENT_OTHER_USER0);
    } catch (const ExitCalled& e) {
      return e.code;
    }
    return -1;
  }
  std::string Log() const {
    std::string all;
    for (const std::string& l : s_lines) all += l;
    return all;
  }
};

void InstanceOfUnset(QXObjectBase* self, QXObjectBase* other) {
  KTSFrame frame("kts_Object_thrower_7_10", 3, self);
  RValue ctor, unset, result;
  RValue_InitUndefined(&ctor);
  RValue_InitUnset(&unset);
  RValue_InitUndefined(&result);
  RValue args[2] = {ctor, unset};
  F_InstanceOf(result, self, other, 2, args);
}

void RuntimeError(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("kts_Object_thrower_7_10", 8, self);
  ReportRuntimeError("plain failure");
}

TEST_F(UncaughtDispatchTest, UncaughtReferenceErrorIsReportedAndEndsTheProcess) {
  EXPECT_EQ(Dispatch(InstanceOfUnset), 1);
  const std::string log = Log();
  const std::string rule(ERROR_REPORT_RULE_WIDTH, '#');
  EXPECT_EQ(log.rfind("ERROR!!! :: " + rule + "\n", 0), 0u) << log;
  EXPECT_NE(log.find("Unable to find a handler for exception ReferenceError: lhs of instanceof does not exist"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(rule + "\nkts_Object_thrower_7_10 (line 3)\n"), std::string::npos) << log;
  EXPECT_EQ(g_ProcessExitCode, 1);
}

TEST_F(UncaughtDispatchTest, UncaughtRuntimeErrorNamesTheEvent) {
  EXPECT_EQ(Dispatch(RuntimeError), 1);
  EXPECT_NE(Log().find("for object thrower:\n\n\nplain failure\n"), std::string::npos) << Log();
  EXPECT_EQ(g_Events.dispatchDepth, 0);
}
}  // namespace
