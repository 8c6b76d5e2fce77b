// The report of an error nobody caught: the framed report, the dialog, the log line,
// the game-installed handler and the exit code.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ErrorWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/RefString.h"
#include "Files/Script/Script.h"
#include "fixtures/NativeCodeRegistry.h"

namespace {
using ErrorReportTest = ErrorWorld;

std::string TextMember(const RValue& e, const char* name) {
  const int id = Variable_FindIdByName(name);
  const RValue* v = id < 0 ? nullptr : e.pObj->FindSlot(id);
  return v && RValue_Kind(*v) == VALUE_STRING ? RefString_Text(v->pRefString) : "<none>";
}

// A runtime error raised two frames deep, caught as the frame loop would catch it.
struct Raised {
  RValueHolder value;
  Raised() {
    try {
      KTSFrame outer("outer", 2, nullptr);
      KTSFrame inner("inner", 5, nullptr);
      ReportRuntimeError("boom");
    } catch (const QXKTSException& e) {
      RValue_Assign(value.get(), &e.value);
    }
  }
};

TEST_F(ErrorReportTest, UncaughtErrorPrintsTheFramedReportAndExitsWith1) {
  Raised raised;
  ASSERT_EQ(RValue_Kind(*raised.value.get()), VALUE_OBJECT);
  const std::string longMessage = TextMember(*raised.value.get(), "longMessage");
  ASSERT_GE(longMessage.size(), 5u);
  EXPECT_EQ(longMessage.substr(longMessage.size() - 5), "boom\n");

  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { Error_ReportUnhandledException(raised.value.get()); }), 1);
  const std::string dialog = testing::internal::GetCapturedStderr();

  const std::string report = Rule() + longMessage + Rule() + "inner (line 5)\nouter (line 2)\n";
  EXPECT_EQ(AllLines(), "ERROR!!! :: " + report + "\n");
  EXPECT_EQ(g_ProcessExitCode, 1);
  EXPECT_STREQ(Error_GetLastText(), report.c_str());
  // Every shown error ends the game.
  EXPECT_TRUE(g_Error.occurred);
  EXPECT_TRUE(g_Error.aborting);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_ABORT);
  // Without a window the scripted dialog prints the re-flowed text and aborts.
  EXPECT_NE(dialog.find(std::string(43, '_') + "\r\n" + std::string(ERROR_REPORT_RULE_WIDTH, '#') + "\r\n"),
            std::string::npos)
      << dialog;
  EXPECT_NE(dialog.find("[Abort]"), std::string::npos);
}

TEST_F(ErrorReportTest, ThrownPlainValueIsReportedByItsText) {
  RValue number;
  RValue_InitReal(&number, 42);
  testing::internal::CaptureStderr();
  EXPECT_EQ(ExitCodeOf([&] { Error_ReportUnhandledException(&number); }), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(AllLines(), "ERROR!!! :: 42\n\n");
}

TEST_F(ErrorReportTest, DialogOnlyWhenNeitherHeadlessNorNoErrors) {
  struct Case {
    bool headless, dialogs, shown;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}, {true, false, false}};
  for (const Case& c : cases) {
    // Each case shows its error as the game's first.
    Error_ResetState();
    g_Room.changeRequest = ROOM_CHANGE_NONE;
    Lines().clear();
    g_Options.headless = c.headless;
    g_Options.showErrorDialogs = c.dialogs;
    testing::internal::CaptureStderr();
    Error_Show("bad thing");
    const std::string dialog = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog.find("bad thing") != std::string::npos, c.shown) << c.headless << c.dialogs << dialog;
    // Logged, remembered and fatal either way.
    EXPECT_EQ(AllLines(), "ERROR!!! :: bad thing\n");
    EXPECT_STREQ(Error_GetLastText(), "bad thing");
    EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_ABORT);
  }
}

TEST_F(ErrorReportTest, OnceAbortingLaterErrorsAreNotShownAgain) {
  g_Options.headless = true;
  Error_Show("first");
  Error_Show("second");
  EXPECT_EQ(AllLines(), "ERROR!!! :: first\n");
  EXPECT_STREQ(Error_GetLastText(), "first");
}

TEST_F(ErrorReportTest, SuppressedErrorsAreShownWithoutTheLogLine) {
  g_Options.headless = true;
  g_Error.suppressErrors = true;
  Error_Show("quiet");
  EXPECT_TRUE(Lines().empty());
  EXPECT_STREQ(Error_GetLastText(), "quiet");
  EXPECT_TRUE(g_Error.occurred);
}

// --- the game's own handler -----------------------------------------------------------------

RValue s_handlerReturns;
RValue s_handlerGot;
bool s_handlerThrows = false;
RValue* Handler(QXObjectBase*, QXObjectBase*, RValue* result, int argc, RValue** args) {
  if (argc > 0) RValue_Assign(&s_handlerGot, args[0]);
  if (s_handlerThrows) ReportRuntimeError("handler broke");
  RValue_Assign(result, &s_handlerReturns);
  return result;
}

class HandlerTest : public ErrorWorld {
 protected:
  kwtest::NativeCodeRegistry registry;
  void SetUp() override {
    ErrorWorld::SetUp();
    RValue_InitUndefined(&s_handlerReturns);
    RValue_InitUndefined(&s_handlerGot);
    s_handlerThrows = false;
    int code = registry.Add("kts_Script_on_error", Handler);
    ASSERT_TRUE(registry.LoadScripts({{"kts_Script_on_error", code}}));
    ASSERT_TRUE(Script_Prepare());
    RValueHolder previous;
    RValue number;
    RValue_InitReal(&number, SCRIPT_ID_BASE);
    RValue* args[1] = {&number};
    Builtin_CallByIndex(nullptr, nullptr, previous.get(), 1, Function_FindBuiltin("exception_unhandled_handler"),
                        args);
  }
  void TearDown() override {
    RValue_Clear(&s_handlerReturns);
    RValue_Clear(&s_handlerGot);
    ErrorWorld::TearDown();
  }
};

TEST_F(HandlerTest, HandlerResultBecomesTheExitCode) {
  Raised raised;
  RValue_InitReal(&s_handlerReturns, 5);
  EXPECT_EQ(ExitCodeOf([&] { Error_ReportUnhandledException(raised.value.get()); }), 5);
  EXPECT_EQ(g_ProcessExitCode, 5);
  EXPECT_EQ(s_handlerGot.pObj, raised.value.get()->pObj) << "the handler gets the exception value";
  EXPECT_TRUE(Lines().empty()) << "no report when the game handles it";
  EXPECT_FALSE(g_Error.occurred);
  EXPECT_TRUE(g_Error.suppressErrors) << "errors stay suppressed for good";
}

TEST_F(HandlerTest, HandlerReturningNothingExitsWith0) {
  Raised raised;
  EXPECT_EQ(ExitCodeOf([&] { Error_ReportUnhandledException(raised.value.get()); }), 0);
}

TEST_F(HandlerTest, FailingHandlerStillEndsTheGameWithAReport) {
  Raised raised;
  s_handlerThrows = true;
  g_Options.headless = true;
  EXPECT_EQ(ExitCodeOf([&] { Error_ReportUnhandledException(raised.value.get()); }), 1);
  EXPECT_NE(AllLines().find("handler broke"), std::string::npos) << AllLines();
  EXPECT_EQ(AllLines().rfind("ERROR!!! :: " + Rule(), 0), 0u) << AllLines();
}

// --- the dialog text ---------------------------------------------------------------------------

TEST(ErrorDialogText, LineEndsAndTabsAreReflowed) {
  const std::string head = "\r\n" + std::string(43, '_') + "\r\n";
  struct Case {
    const char* text;
    const char* body;
  } cases[] = {
      {"one\r\ntwo", "one\r\ntwo"},
      // Two LF make one line end: the blank line goes.
      {"one\n\ntwo", "one\r\ntwo"},
      {"one\n\rtwo\r\n\r\nthree", "one\r\ntwo\r\n\r\nthree"},
      {"a\tb", "a       b"},
      {"last line ends\n", "last line ends\r\n"},
      {"", ""},
  };
  for (const Case& c : cases) {
    char* text = Error_FormatDialogText(c.text);
    EXPECT_EQ(text, head + c.body) << c.text;
    MemFree(text);
  }
  // A text of tabs still fits the dialog's buffer.
  std::string tabs(300, '\t');
  char* text = Error_FormatDialogText(tabs.c_str());
  EXPECT_EQ(std::strlen(text), 2 * tabs.size() + 255);
  MemFree(text);
}

// --- the real exit ---------------------------------------------------------------------------------

TEST(ErrorReportExit, UncaughtErrorEndsTheProcessWithCode1) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  RValue number;
  RValue_InitReal(&number, 7);
  EXPECT_EXIT(
      {
        g_Options.headless = true;
        Error_ReportUnhandledException(&number);
      },
      testing::ExitedWithCode(1), "");
}
}  // namespace
