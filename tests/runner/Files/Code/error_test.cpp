#include <gtest/gtest.h>

#include "Files/Code/GC.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Event.h"
#include "Files/Run/RoomChange.h"
#include "Platform/MemoryManager.h"
#include "fixtures/RunnerTest.h"

namespace {
// The exception structs are collector objects; here the test makes and frees them.
int LiveObjects() {
  GCStats stats;
  GC_GetStats(&stats);
  return stats.liveObjects;
}

const char* RoomName() { return "rm_first"; }
const char* ObjectName(int index) {
  static char text[32];
  std::snprintf(text, sizeof(text), "obj_%d", index);
  return text;
}
const char* TimeLineName(int index) {
  static char text[32];
  std::snprintf(text, sizeof(text), "tl_%d", index);
  return text;
}
const char* EventName(int type, int subtype) {
  static char text[32];
  std::snprintf(text, sizeof(text), "event_%d_%d", type, subtype);
  return text;
}
const char* ShaderName() { return "sh_glow"; }

// What a caught exception held, read before its objects are freed.
struct Caught {
  bool thrown = false;
  std::string message, longMessage, script, className, prototypeClass;
  double line = -1;
  std::vector<std::string> stack;
};

std::string Text(const RValue* v) {
  return v && RValue_Kind(*v) == VALUE_STRING ? RefString_Text(v->pRefString) : "<not a string>";
}

struct Frame {
  const char* name;
  int line;
};

// Raises inside the given frames (outermost first) and reads the exception.
Caught RaiseIn(const std::vector<Frame>& frames, const std::function<void()>& raise) {
  Caught c;
  StackTraceEntry* saved = g_Call.stackTrace;
  std::vector<StackTraceEntry> entries(frames.size());
  for (size_t i = 0; i < frames.size(); ++i) StackTrace_Push(&entries[i], frames[i].name, frames[i].line);
  try {
    raise();
  } catch (const QXKTSException& e) {
    c.thrown = true;
    c.message = e.Message();
    c.longMessage = Text(e.Member("longMessage"));
    c.script = Text(e.Member("script"));
    const RValue* line = e.Member("line");
    if (line && RValue_Kind(*line) == VALUE_REAL) c.line = line->val;
    const RValue* stack = e.Member("stacktrace");
    if (stack && RValue_Kind(*stack) == VALUE_ARRAY) {
      for (int i = 0; i < RefArray_Length(stack->pArray); ++i) c.stack.push_back(Text(RefArray_Element(stack->pArray, i)));
    }
    if (RValue_Kind(e.value) == VALUE_OBJECT) {
      c.className = e.value.pObj->m_pClassName ? e.value.pObj->m_pClassName : "";
      QXObjectBase* proto = e.value.pObj->m_pPrototype;
      c.prototypeClass = proto && proto->m_pClassName ? proto->m_pClassName : "";
    }
  }
  g_Call.stackTrace = saved;
  return c;
}

class ErrorTest : public kwtest::RunnerTest {
 protected:
  void SetUp() override { Variable_InitNames(0, 8); }
  static void InstallLookups() { g_ErrorContextLookups = {RoomName, ObjectName, TimeLineName, EventName, ShaderName}; }
};
}  // namespace

TEST_F(ErrorTest, ExceptionStructByEventContextAndStack) {
  struct Case {
    const char* what;
    bool lookups;
    int type, subtype, object;
    bool fragment;
    std::vector<Frame> frames;  // outermost first
    const char* longMessage;
    const char* script;
    std::vector<std::string> stack;  // innermost first
  };
  const std::vector<Case> cases = {
      {"object event",
       true, 3, 2, 7, false,
       {{"kts_Object_obj_player_Step_0", -1}, {"kts_Script_scr_fire", 4}},
       "ERROR in\naction number 1\nof event_3_2\nfor object obj_7:\n\n\nboom\n",
       "kts_Script_scr_fire",
       {"kts_Script_scr_fire (line 4)", "kts_Object_obj_player_Step_0"}},
      {"time-line moment",
       true, EVENT_CONTEXT_TIMELINE, 12, 4, false,
       {{"kts_Timeline_tl_intro_12", 0}},
       "ERROR in\naction number 1\nat time step12\nof time line tl_4:\n\n\nboom\n",
       "kts_Timeline_tl_intro_12",
       {"kts_Timeline_tl_intro_12 (line 0)"}},
      {"room creation code",
       true, EVENT_CONTEXT_ROOM_CREATION, 0, 0, false,
       {{"kts_RoomCC_rm_first_Create", 9}},
       "FATAL ERROR in Room Creation Code for room rm_first\n\n\nboom\n\n",
       "kts_RoomCC_rm_first_Create",
       {"kts_RoomCC_rm_first_Create (line 9)"}},
      {"vertex shader",
       true, EVENT_CONTEXT_SHADER, 0, 0, false,
       {},
       "FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n",
       "unknown",
       {}},
      {"fragment shader",
       true, EVENT_CONTEXT_SHADER, 0, 0, true,
       {},
       "FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_glow\n\n\nboom\n\n",
       "unknown",
       {}},
      {"before the object table exists: the event is named, the object not yet",
       false, EVENT_ALARM, 2, 3, false,
       {},
       "ERROR in\naction number 1\nof Alarm Event for alarm 2\nfor object <undefined>:\n\n\nboom\n",
       "unknown",
       {}},
  };
  for (const Case& c : cases) {
    if (c.lookups) InstallLookups();
    g_Error.eventType = c.type;
    g_Error.eventSubtype = c.subtype;
    g_Error.eventObjectIndex = c.object;
    g_Error.shaderFragmentStage = c.fragment;
    Caught e = RaiseIn(c.frames, [] { ReportRuntimeError("%s", "boom"); });
    ASSERT_TRUE(e.thrown) << c.what;
    EXPECT_EQ(e.message, "boom") << c.what;
    EXPECT_EQ(e.longMessage, c.longMessage) << c.what;
    EXPECT_EQ(e.script, c.script) << c.what;
    EXPECT_EQ(e.line, 0.0) << c.what;  // native code has no source lines
    EXPECT_EQ(e.stack, c.stack) << c.what;
    EXPECT_EQ(e.className, "QXKTSException") << c.what;
    EXPECT_EQ(e.prototypeClass, "[[QXKTSException]]") << c.what;
    Error_ResetContextLookups();
  }
  EXPECT_EQ(g_Call.stackTrace, nullptr);
  EXPECT_FALSE(g_Error.aborting);  // thrown errors are not shown here
}

TEST_F(ErrorTest, MessagesAreCutTo1023CharactersAndTextIsTakenLiterally) {
  const std::string longText(2000, 'a');
  Caught e = RaiseIn({}, [&] { ReportRuntimeError("%s", longText.c_str()); });
  ASSERT_TRUE(e.thrown);
  EXPECT_EQ(e.message, std::string(1023, 'a'));
  EXPECT_NE(e.longMessage.find(std::string(1023, 'a') + "\n"), std::string::npos);
  EXPECT_EQ(e.longMessage.find(std::string(1024, 'a')), std::string::npos);

  e = RaiseIn({}, [&] { ReportRuntimeErrorText(longText.c_str()); });
  EXPECT_EQ(e.message, std::string(1023, 'a'));
  e = RaiseIn({}, [] { ReportRuntimeErrorText("100% of %d stays"); });
  EXPECT_EQ(e.message, "100% of %d stays");
}

TEST_F(ErrorTest, SuppressedErrorsOnlySetTheMarker) {
  g_Error.suppressErrors = true;
  Error_SetLastText("earlier");
  const int liveBefore = LiveObjects();
  for (int form = 0; form < 2; ++form) {
    g_Error.errorSuppressed = false;
    Caught e = RaiseIn({{"kts_Script_quiet", 2}}, [form] {
      if (form == 0) ReportRuntimeError("quiet %d", 1);
      if (form == 1) ReportRuntimeErrorText("quiet");
    });
    EXPECT_FALSE(e.thrown);
    EXPECT_TRUE(g_Error.errorSuppressed);
  }
  EXPECT_EQ(LiveObjects(), liveBefore);  // no exception struct was made
  EXPECT_STREQ(Error_GetLastText(), "earlier");
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_NONE);
  EXPECT_FALSE(g_Error.occurred);
}

TEST_F(ErrorTest, BeforeTheNameMapExistsTheErrorIsShownAndEndsTheGame) {
  Variable_FreeNames();
  InstallLookups();
  g_Error.eventType = 0;
  g_Error.eventObjectIndex = 2;
  const std::string expected = "ERROR in\naction number 1\nof event_0_0\nfor object obj_2:\n\n\nearly 5\n";

  const int liveBefore = LiveObjects();
  testing::internal::CaptureStdout();
  Caught e = RaiseIn({{"kts_Script_boot", 1}}, [] { ReportRuntimeError("early %d", 5); });
  Caught later = RaiseIn({}, [] { ReportRuntimeError("later"); });
  const std::string out = testing::internal::GetCapturedStdout();

  EXPECT_FALSE(e.thrown);
  EXPECT_FALSE(later.thrown);
  EXPECT_EQ(out, "ERROR!!! :: " + expected + "\n");  // the later error is not shown again
  EXPECT_EQ(Error_GetLastText(), expected);
  EXPECT_TRUE(g_Error.occurred);
  EXPECT_TRUE(g_Error.aborting);
  EXPECT_EQ(g_Room.changeRequest, ROOM_CHANGE_ABORT);
  EXPECT_EQ(LiveObjects(), liveBefore);
}

TEST_F(ErrorTest, MessageReadsEitherPayload) {
  QXKTSException plain;
  RValue_SetStringCopy(&plain.value, "as text");
  EXPECT_STREQ(plain.Message(), "as text");
  EXPECT_EQ(plain.Member("message"), nullptr);

  QXKTSException made;
  char** stack = (char**)MemAlloc_CodeMain(sizeof(char*));
  stack[0] = QXStrDup("kts_Script_a (line 1)");
  QXKTSException::Create(&made.value, "as member", "long", "kts_Script_a", 0, stack, 1);
  ASSERT_EQ(RValue_Kind(made.value), VALUE_OBJECT);
  EXPECT_STREQ(made.Message(), "as member");
  QXKTSException copy = made;
  EXPECT_STREQ(copy.Message(), "as member");

  QXKTSException empty;
  EXPECT_STREQ(empty.Message(), "");
}
