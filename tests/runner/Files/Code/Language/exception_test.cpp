// Exceptions: compiled try/catch/finally, the interpreter's try protocol and
// the unhandled-exception handler.
#include <string>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/Script.h"
#include "LangWorld.h"
#include "fixtures/NativeCodeRegistry.h"

namespace {
using ExceptionTest = LangWorld;

// --- compiled try blocks ------------------------------------------------------------------

struct Trace {
  std::vector<std::string> steps;
  bool tryThrows = false, catchThrows = false, finallyThrows = false;
  std::string caught;
};

void TryBody(void* ctx) {
  Trace* t = (Trace*)ctx;
  t->steps.push_back("try");
  if (t->tryThrows) ReportRuntimeError("from try");
  t->steps.push_back("try end");
}
void CatchBody(void* ctx, RValue* e) {
  Trace* t = (Trace*)ctx;
  t->steps.push_back("catch");
  QXKTSException probe;
  RValue_Assign(&probe.value, e);
  t->caught = probe.Message();
  if (t->catchThrows) ReportRuntimeError("from catch");
}
void FinallyBody(void* ctx) {
  Trace* t = (Trace*)ctx;
  t->steps.push_back("finally");
  if (t->finallyThrows) ReportRuntimeError("from finally");
}

std::string RunTry(Trace& t, bool withCatch = true) {
  std::string escaped;
  try {
    KTS_TryCatchFinally(&t, TryBody, withCatch ? CatchBody : nullptr, FinallyBody);
  } catch (const QXKTSException& e) {
    escaped = e.Message();
  }
  return escaped;
}

TEST_F(ExceptionTest, CompiledTryCatchFinallyOrder) {
  using Steps = std::vector<std::string>;
  {
    Trace t;
    EXPECT_EQ(RunTry(t), "");
    EXPECT_EQ(t.steps, (Steps{"try", "try end", "finally"}));
  }
  {
    Trace t;
    t.tryThrows = true;
    EXPECT_EQ(RunTry(t), "");
    EXPECT_EQ(t.steps, (Steps{"try", "catch", "finally"}));
    EXPECT_EQ(t.caught, "from try");
  }
  {
    // A throwing catch still runs the finally, then its exception goes on.
    Trace t;
    t.tryThrows = t.catchThrows = true;
    EXPECT_EQ(RunTry(t), "from catch");
    EXPECT_EQ(t.steps, (Steps{"try", "catch", "finally"}));
  }
  {
    // A throwing finally replaces the exception still pending.
    Trace t;
    t.tryThrows = t.catchThrows = t.finallyThrows = true;
    EXPECT_EQ(RunTry(t), "from finally");
    EXPECT_EQ(t.steps, (Steps{"try", "catch", "finally"}));
  }
  {
    Trace t;
    t.tryThrows = true;
    EXPECT_EQ(RunTry(t, false), "from try") << "no catch: the exception passes after the finally";
    EXPECT_EQ(t.steps, (Steps{"try", "finally"}));
  }
}

TEST_F(ExceptionTest, TryBlockRestoresTheOwnerStackAndCatchLine) {
  QXObjectBase* self = Plain();
  Held caught;
  KTSFrame frame("kts_Script_test", 1, self);
  int depth = GCRoots_Count();
  {
    KTSTryBlock block;
    try {
      GCRoots_Push(self);  // left behind by code that did not unwind it
      GCRoots_Push(self);
      ReportRuntimeError("boom");
    } catch (const QXKTSException& e) {
      block.EnterCatch(e, &caught.v, &frame, 42);
    }
  }
  EXPECT_EQ(GCRoots_Count(), depth);
  EXPECT_EQ(frame.entry.line, 42);
  ASSERT_EQ(RValue_Kind(caught.v), VALUE_OBJECT);
  EXPECT_STREQ(caught.v.pObj->m_pClassName, "QXKTSException");
  // The exception struct prints through its prototype's toString.
  StringBuilder sb;
  StringBuilder_AppendValueText(&sb, &caught.v);
  std::string text = StringBuilder_Text(&sb);
  StringBuilder_Free(&sb);
  EXPECT_EQ(text.rfind("{ ", 0), 0u) << text;
  EXPECT_NE(text.find("message : \"boom\""), std::string::npos) << text;
}

// --- the interpreter's protocol over frames -------------------------------------------------

class InterpreterFrames : public ExceptionTest {
 protected:
  uint8_t stack[256] = {};
  uint32_t code[64] = {};
  VMTryStack tries{VM_TRY_STACK_GUARD, nullptr};
  VMExecFrame frame{};

  void SetUp() override {
    ExceptionTest::SetUp();
    for (int i = 0; i < 64; ++i) code[i] = 0x1000u + (uint32_t)i;
    frame.stackBase = stack;
    frame.stackTop = stack + 64;
    frame.tryStack = &tries;
    frame.code = code;
    frame.codeBytes = (int32_t)sizeof(code);
    g_Call.vmFrame = &frame;
  }
  void TearDown() override {
    while (tries.top) Call("@@try_unhook@@", nullptr, {});
    ExceptionTest::TearDown();
  }
  void Hook(double catchAt, double finallyAt) {
    Held r;
    RValue a = Real(catchAt), b = Real(finallyAt);
    Call("@@try_hook@@", &r.v, {&a, &b});
  }
  void Throw(RValue v) {
    Held r;
    Call("@@throw@@", &r.v, {&v});
  }
  static void Call(const char* name, RValue* result, std::initializer_list<RValue*> args) {
    Held scratch;
    LangWorld::Call(name, result ? result : &scratch.v, args);
  }
};

TEST_F(InterpreterFrames, ThrowFindsCatchThenFinallyThenOuterTry) {
  Hook(30, -1);  // outer try with a catch
  Hook(10, 20);  // inner try with catch and finally
  Throw(Real(5));
  EXPECT_EQ(frame.pc, 10);
  EXPECT_EQ(frame.instruction, code[10 / 4]);  // the word at byte offset 10
  EXPECT_EQ(g_Exception.handlerFrame, &frame);
  EXPECT_TRUE(g_Exception.thrownFlag);

  // The search leaves the record as it was: a second throw from the same block,
  // before its code has unhooked the record, lands on the catch again.
  frame.pc = 11;
  Throw(Real(6));
  EXPECT_EQ(frame.pc, 10);
  EXPECT_EQ(tries.top->catchTarget, 10);
  EXPECT_EQ(tries.top->finallyTarget, 20);

  // Once the catch body has unhooked the inner record, a throw from it reaches the
  // outer try.
  Call("@@try_unhook@@", nullptr, {});
  Throw(Real(7));
  EXPECT_EQ(frame.pc, 30);

  // A finally that ends with the throw still pending sends the search on to the
  // record below its own, which it unhooked on entry.
  Hook(-1, 20);
  Throw(Real(8));
  EXPECT_EQ(frame.pc, 20);
  Call("@@try_unhook@@", nullptr, {});
  Held result;
  Call("@@finish_finally@@", &result.v, {});
  EXPECT_EQ(frame.pc, 30);
  EXPECT_EQ(result.v.val, 8.0);
  Call("@@finish_catch@@", nullptr, {});
  EXPECT_FALSE(g_Exception.thrownFlag);
  EXPECT_EQ(g_Exception.handlerFrame, nullptr);

  // A finally reached without a pending throw changes nothing.
  frame.pc = 0;
  Call("@@finish_finally@@", nullptr, {});
  EXPECT_EQ(frame.pc, 0);
}

TEST_F(InterpreterFrames, FinallyOnlyTryPassesTheThrowOn) {
  Hook(40, -1);
  Hook(-1, 20);
  Throw(Real(1));
  EXPECT_EQ(frame.pc, 20);
  // The finally body unhooks its record first, as compiled code does.
  Call("@@try_unhook@@", nullptr, {});
  Call("@@finish_finally@@", nullptr, {});
  EXPECT_EQ(frame.pc, 40);
  Call("@@try_unhook@@", nullptr, {});
  EXPECT_EQ(tries.top, nullptr);
  // Every record used up: the next throw leaves the interpreter.
  Call("@@finish_catch@@", nullptr, {});
  EXPECT_EQ(Raised([&] { Throw(Real(2)); }), "Unable to find a handler for exception 2\n");
}

TEST_F(ExceptionTest, UnhandledThrowsBecomeRuntimeErrors) {
  RValue n = Real(5);
  EXPECT_EQ(Raised([&] { Exception_Throw(&n); }), "Unable to find a handler for exception 5\n");
  EXPECT_FALSE(g_Exception.unwinding);

  // A struct with a callstack member reports both texts.
  QXObjectBase* s = Plain();
  Held text, stack;
  RValue_SetStringCopy(&stack.v, "at here");
  Object_Put(s, &stack.v, "callstack", false);
  RValue sv = ObjValue(s);
  std::string message = Raised([&] { Exception_Throw(&sv); });
  EXPECT_EQ(message.rfind("Unable to find a handler for exception { callstack : \"at here\" }\nat here\n", 0), 0u)
      << message;

  // A runtime-error struct keeps its identity across the boundary.
  Held caught;
  try {
    ReportRuntimeError("original");
  } catch (const QXKTSException& e) {
    RValue_Assign(&caught.v, &e.value);
  }
  QXObjectBase* original = caught.v.pObj;
  try {
    Exception_Throw(&caught.v);
    FAIL() << "no exception";
  } catch (const QXKTSException& e) {
    EXPECT_EQ(e.value.pObj, original);
    EXPECT_STREQ(e.Message(), "original");
  }
}

TEST_F(ExceptionTest, UncaughtReferenceErrorIsReported) {
  // A reference error has no prototype, so no text of its own; it must not vanish.
  Held result;
  RValue unset = Unset(), ctor = ObjValue(Plain());
  EXPECT_EQ(Raised([&] { Call("@@instanceof@@", &result.v, {&ctor, &unset}); }),
            "Unable to find a handler for exception ReferenceError: lhs of instanceof does not exist\n\n");
  EXPECT_EQ(Raised([&] { Call("@@NewKTSObject@@", &result.v, {&unset}); }),
            "Unable to find a handler for exception ReferenceError: Trying to find a constructor which does not exist\n\n");

  Held error, message;
  RValue_SetStringCopy(&message.v, "oops");
  Error_Create("TypeError", nullptr, &error.v, 1, &message.v);
  QXObjectBase* e = error.v.pObj;
  EXPECT_STREQ(e->m_pClassName, "Error");
  EXPECT_EQ(e->m_pPrototype, nullptr);
  RValue got;
  Object_GetViaAccessor(e, &got, "message");
  EXPECT_EQ(TextOf(&got), "oops");
  EXPECT_EQ(got.flags & PROP_ATTRIBUTE_MASK, 0u);
  RValue* slot0 = e->FindSlot(0);
  ASSERT_NE(slot0, nullptr);
  RValue ctorMember;
  Object_GetViaAccessor(slot0->pObj, &ctorMember, "constructor");
  EXPECT_EQ(ctorMember.pObj, e);
}

RValue* HandlerScript(QXObjectBase*, QXObjectBase*, RValue* result, int, RValue**) { return result; }

TEST_F(ExceptionTest, UnhandledHandlerInstallAndClear) {
  kwtest::NativeCodeRegistry registry;
  int code = registry.Add("kts_Script_on_error", HandlerScript);
  ASSERT_TRUE(registry.LoadScripts({{"kts_Script_on_error", code}}));
  ASSERT_TRUE(Script_Prepare());

  Held previous;
  RValue number = Real(SCRIPT_ID_BASE);
  Call("exception_unhandled_handler", &previous.v, {&number});
  EXPECT_EQ(RValue_Kind(previous.v), VALUE_UNDEFINED);
  ASSERT_TRUE(JS_IsCallable(&g_Exception.unhandledHandler));
  EXPECT_EQ(static_cast<CScriptRef*>(g_Exception.unhandledHandler.pObj)->m_pCompiledFunction, HandlerScript);
  QXObjectBase* installed = g_Exception.unhandledHandler.pObj;

  RValue undef = Undef();
  Call("exception_unhandled_handler", &previous.v, {&undef});
  EXPECT_EQ(previous.v.pObj, installed) << "clearing returns the previous handler";
  EXPECT_EQ(RValue_Kind(g_Exception.unhandledHandler), VALUE_UNDEFINED);

  RValue bad = Real(SCRIPT_ID_BASE + 3);
  EXPECT_EQ(Raised([&] { Call("exception_unhandled_handler", &previous.v, {&bad}); }),
            "attempting to call invalid function with script index 100003");
  RValue plain = ObjValue(Plain());
  EXPECT_EQ(Raised([&] { Call("exception_unhandled_handler", &previous.v, {&plain}); }),
            "argument needs to be callable");
}
}  // namespace
