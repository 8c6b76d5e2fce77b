// Calling method values and function numbers.
#include <string>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/Script.h"
#include "LangWorld.h"
#include "fixtures/NativeCodeRegistry.h"

namespace {
using MethodCallTest = LangWorld;

struct Seen {
  QXObjectBase* self = nullptr;
  QXObjectBase* other = nullptr;
  std::vector<double> args;
  int calls = 0;
};
Seen g_seen;

RValue* RecordingScript(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args) {
  g_seen.self = self;
  g_seen.other = other;
  ++g_seen.calls;
  for (int i = 0; i < argc; ++i) g_seen.args.push_back(RValue_AsReal(args[i]));
  RValue_SetReal(result, 100 + argc);
  return result;
}

void RecordingBuiltin(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  g_seen.self = self;
  g_seen.other = other;
  ++g_seen.calls;
  for (int i = 0; i < argc; ++i) g_seen.args.push_back(RValue_AsReal(&args[i]));
  RValue_SetReal(&result, 200 + argc);
}

class MethodCallScripts : public MethodCallTest {
 protected:
  void SetUp() override {
    MethodCallTest::SetUp();
    g_seen = Seen();
    registry = new kwtest::NativeCodeRegistry();
    int code = registry->Add("kts_Script_record", RecordingScript);
    // Script 1 is a hole.
    ASSERT_TRUE(registry->LoadScripts({{"kts_Script_record", code}, {nullptr, 0}}));
    ASSERT_TRUE(Script_Prepare());
    Function_Register("recording_builtin", RecordingBuiltin, -1, false);
  }
  void TearDown() override {
    delete registry;
    MethodCallTest::TearDown();
  }
  kwtest::NativeCodeRegistry* registry = nullptr;
};

TEST_F(MethodCallScripts, BoundMethodRunsWithItsStruct) {
  QXObjectBase* bound = Plain();
  QXObjectBase* caller = Plain();
  QXObjectBase* other = Plain();
  Held method, result;
  Method_Create(&method.v, RecordingScript, bound);
  RValue a = Real(1), b = Real(2);
  RValue* argv[] = {&a, &b};
  Method_Call(caller, other, &result.v, 2, &method.v, argv);
  EXPECT_EQ(g_seen.self, bound);
  EXPECT_EQ(g_seen.other, other);
  EXPECT_EQ(g_seen.args, (std::vector<double>{1, 2}));
  EXPECT_EQ(result.v.val, 102.0);

  // A bound built-in method, called with the value-array shape.
  g_seen = Seen();
  Held builtin;
  ASSERT_TRUE(Method_FromNumber(&builtin.v, bound, Function_FindBuiltin("recording_builtin")));
  RValue args[] = {Real(7)};
  EXPECT_EQ(CallMethodValue(caller, other, &result.v, &builtin.v, 1, args), 0);
  EXPECT_EQ(g_seen.self, bound);
  EXPECT_EQ(result.v.val, 201.0);
}

TEST_F(MethodCallScripts, FunctionNumbersCallScriptsAndBuiltins) {
  QXObjectBase* caller = Plain();
  Held result;
  RValue script = Real(SCRIPT_ID_BASE + 0);
  RValue a = Real(5);
  RValue* argv[] = {&a};
  Method_Call(caller, caller, &result.v, 1, &script, argv);
  EXPECT_EQ(g_seen.self, caller) << "an unbound script method runs with the caller's self";
  EXPECT_EQ(g_seen.args, std::vector<double>{5});
  EXPECT_EQ(result.v.val, 101.0);

  g_seen = Seen();
  RValue builtin;
  RValue_InitInt32(&builtin, Function_FindBuiltin("recording_builtin"));
  Method_Call(caller, nullptr, &result.v, 1, &builtin, argv);
  EXPECT_EQ(g_seen.self, caller);
  EXPECT_EQ(g_seen.args, std::vector<double>{5});
  EXPECT_EQ(result.v.val, 201.0);

  for (double bad : {double(SCRIPT_ID_BASE + 1), double(SCRIPT_ID_BASE + 9), -1.0, double(g_Functions.count)}) {
    RValue n = Real(bad);
    EXPECT_EQ(Raised([&] { Method_Call(caller, caller, &result.v, 0, &n, nullptr); }),
              "attempting to call invalid function with script index " + std::to_string((int)bad));
  }
  RValue text;
  RValue_InitUndefined(&text);
  EXPECT_EQ(Raised([&] { Method_Call(caller, caller, &result.v, 0, &text, nullptr); }),
            "argument is not a method, unable to call");
  RValue plain = ObjValue(Plain());
  EXPECT_EQ(Raised([&] { Method_Call(caller, caller, &result.v, 0, &plain, nullptr); }),
            "argument is not a method, unable to call");

  // With errors suppressed the call returns and leaves the result as it was.
  RValue_SetReal(&result.v, 3);
  g_Error.suppressErrors = true;
  RValue n = Real(SCRIPT_ID_BASE + 1);
  Method_Call(caller, caller, &result.v, 0, &n, nullptr);
  g_Error.suppressErrors = false;
  EXPECT_EQ(result.v.val, 3.0);
}

TEST_F(MethodCallTest, CallMethodValueGuards) {
  Held result;
  RValue_SetReal(&result.v, 9);
  RValue number = Real(0);
  EXPECT_EQ(CallMethodValue(nullptr, nullptr, &result.v, &number, 0, nullptr), 1);
  RValue none = ObjValue(nullptr);
  EXPECT_EQ(CallMethodValueSelf(nullptr, &result.v, &none, 0, nullptr), 1);
  // A method object with no callee does nothing and reports 0.
  Held empty;
  RValue_NewScriptRef(&empty.v);
  EXPECT_EQ(CallMethodValue(nullptr, nullptr, &result.v, &empty.v, 0, nullptr), 0);
  EXPECT_EQ(result.v.val, 9.0);
}

TEST_F(MethodCallScripts, ByteCodeFunctionWithoutByteCodeRunsNothing) {
  Held method, result;
  RValue_NewScriptRef(&method.v);
  static_cast<CScriptRef*>(method.v.pObj)->m_pByteCodeFunction = Script_GetByIndex(0);
  EXPECT_EQ(Raised([&] { CallMethodValue(nullptr, nullptr, &result.v, &method.v, 0, nullptr); }), "");
  EXPECT_EQ(g_seen.calls, 0);
}

TEST_F(MethodCallScripts, MethodsPrintTheirNames) {
  Held method;
  ASSERT_TRUE(Method_FromNumber(&method.v, nullptr, SCRIPT_ID_BASE));
  StringBuilder sb;
  StringBuilder_AppendValueText(&sb, &method.v);
  EXPECT_STREQ(StringBuilder_Text(&sb), "function record");
  StringBuilder_Free(&sb);
  EXPECT_FALSE(Method_FromNumber(&method.v, nullptr, SCRIPT_ID_BASE + 1));
}
}  // namespace
