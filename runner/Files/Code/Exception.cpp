// Script exceptions: the handler search over interpreter frames, the try protocol
// built-ins, error objects, the unhandled-exception handler and compiled try blocks.
#include "Files/Code/Exception.h"

#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/VM.h"
#include "Files/Code/Variable.h"
#include "Platform/MemoryManager.h"


ExceptionState g_Exception;

bool ExceptionState::operator==(const ExceptionState& o) const {
  return std::memcmp(&thrown, &o.thrown, sizeof(RValue)) == 0 && thrownFlag == o.thrownFlag &&
         unwinding == o.unwinding && handlerFrame == o.handlerFrame && resumeStack == o.resumeStack &&
         resumeStack2 == o.resumeStack2 && savedWord == o.savedWord &&
         std::memcmp(&unhandledHandler, &o.unhandledHandler, sizeof(RValue)) == 0;
}

namespace {
const char* MemberText(QXObjectBase* obj, const char* name) {
  RValue v;
  Object_GetThroughPrototypes(obj, &v, name);
  return RValue_Kind(&v) == VALUE_STRING ? RefString_Text(v.pRefString) : nullptr;
}

// A throw that left the interpreter: the exception struct travels on as the
// engine-level exception, any other value as a runtime error naming it.
void LeaveInterpreter() {
  RValue thrown = g_Exception.thrown;
  RValue_InitUndefined(&g_Exception.thrown);
  g_Exception.thrownFlag = false;
  struct Release {
    RValue* v;
    ~Release() { RValue_DestroyNoThrow(v); }
  } release{&thrown};

  QXObjectBase* obj = RValue_Kind(&thrown) == VALUE_OBJECT ? thrown.pObj : nullptr;
  if (obj && obj->m_pClassName && std::strcmp(obj->m_pClassName, "QXKTSException") == 0) {
    QXKTSException e;
    RValue_Assign(&e.value, &thrown);
    throw e;
  }
  RValueHolder text;
  int rc = F_JS_ToString(text.get(), &thrown);
  const char* shown = nullptr;
  ScopedStringBuilder described;
  if (rc == JS_OK && RValue_Kind(text.get()) == VALUE_STRING) {
    shown = RefString_Text(text->pRefString);
  } else if (rc == JS_FAILED && obj) {
    // An error object without toString or valueOf (a reference error has no
    // prototype) is still reported, by its name and message.
    const char* name = MemberText(obj, "name");
    const char* message = MemberText(obj, "message");
    StringBuilder_Append(&described.sb, name ? name : "Error");
    if (message && *message) {
      StringBuilder_Append(&described.sb, ": ");
      StringBuilder_Append(&described.sb, message);
    }
    shown = StringBuilder_Text(&described.sb);
  }
  if (!shown) return;  // an exception is pending in a conversion
  const char* callstack = obj ? MemberText(obj, "callstack") : nullptr;
  if (callstack) {
    ReportRuntimeError("Unable to find a handler for exception %s\n%s\n", shown, callstack);
  } else {
    ReportRuntimeError("Unable to find a handler for exception %s\n", shown);
  }
}

bool FrameHasTryStack(VMExecFrame* f) {
  // A holder without its guard word belongs to a corrupted frame; it is noted by
  // the check and used as it is.
  return f && f->tryStack;
}
}  // namespace

void Exception_Reset() {
  RValue_Clear(&g_Exception.thrown);
  if (RValue_Kind(&g_Exception.unhandledHandler) == VALUE_OBJECT && g_Exception.unhandledHandler.pObj)
    ObjectContainer_Remove(g_Exception.unhandledHandler.pObj);
  RValue_Clear(&g_Exception.unhandledHandler);
  g_Exception = ExceptionState{};
}

// --- the search -----------------------------------------------------------------------------

void Exception_Dispatch() {
  VMExecFrame* saved = g_Call.vmFrame;
  for (VMExecFrame* f = g_Call.vmFrame; f; f = f->caller) {
    bool hasRecords = FrameHasTryStack(f) && f->tryStack->top;
    // Calls nested in the frame are left one by one until one of them has records
    // (each call keeps its own).
    while (f->nestedCalls > 0 && !hasRecords) {
      int before = f->nestedCalls;
      VM_UnwindNested(f);
      if (f->nestedCalls >= before) f->nestedCalls = before - 1;
      hasRecords = FrameHasTryStack(f) && f->tryStack->top;
    }
    g_Exception.resumeStack = f->stackTop;
    g_Exception.unwinding = true;
    // Records without a catch or a finally are passed over. The search leaves the
    // record as it is: the code at the targets unhooks it, and until it has, a
    // second throw from the block lands on the same target again.
    VMTryRecord* rec = hasRecords ? f->tryStack->top : nullptr;
    while (rec && rec->catchTarget == -1 && rec->finallyTarget == -1) rec = rec->prev;
    if (!rec) continue;
    const int32_t target = rec->catchTarget != -1 ? rec->catchTarget : rec->finallyTarget;
    f->pc = target;
    // The target is a byte offset, and comes from a script value: the word is read
    // only inside the code (the interpreter checks the target again before resuming).
    f->instruction = 0;
    if (f->code && target >= 0 && (int64_t)target + 4 <= f->codeBytes) f->instruction = f->code[target / 4];
    g_Exception.handlerFrame = f;
    g_Exception.resumeStack = f->stackBase + rec->stackPos;
    g_Exception.savedWord = rec->savedWord;
    g_Exception.resumeStack2 = f->stackBase + rec->stackDepth;
    g_Call.vmFrame = f;
    return;
  }
  g_Call.vmFrame = saved;
  g_Exception.unwinding = false;
  LeaveInterpreter();
}

void Exception_Throw(const RValue* value) {
  RValue_Assign(&g_Exception.thrown, value);
  g_Exception.thrownFlag = true;
  Exception_Dispatch();
}

void Error_Create(const char* name, QXObjectBase* prototype, RValue* out, int messageCount, const RValue* message) {
  Object_NewPlain(out);
  QXObjectBase* err = out->pObj;
  err->m_pPrototype = nullptr;
  if (prototype) err->SetPrototype(prototype);
  err->m_pClassName = "Error";
  RValueHolder text;
  if (messageCount > 0 && message) {
    RValue_Clear(text.get());
    if (F_JS_ToString(text.get(), message) != JS_OK || RValue_Kind(text.get()) != VALUE_STRING) {
      RValue_DestroyNoThrow(text.get());
      RValue_InitString(text.get(), "");
    }
  } else {
    RValue_SetStringCopy(text.get(), "");
  }
  GCRootScope root(err);
  auto define = [&](const char* member, const RValue* v, uint32_t attributes) {
    RValue* slot = err->GetOrCreateSlot(Variable_GetOrAddId(member));
    RValue_Assign(slot, v);
    slot->flags = attributes;
  };
  define("message", text.get(), 0);
  RValueHolder s;
  RValue_SetStringCopy(s.get(), name ? name : "");
  define("name", s.get(), 0);
  RValue_SetStringCopy(s.get(), "");
  define("callstack", s.get(), 0);

  QXObjectBase* ctorHolder =
      QXObjectBase_AllocPooled((uint32_t)g_Variables.instanceBuiltinCount, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  ctorHolder->SetPrototype(Init_ObjectAndFunctionPrototypes());
  RValue errValue = *out;
  errValue.flags = PROP_WRITABLE | PROP_CONFIGURABLE;
  {
    GCRootScope holderRoot(ctorHolder);
    RValue* slot = ctorHolder->GetOrCreateSlot(Variable_GetOrAddId("constructor"));
    RValue_Assign(slot, &errValue);
    slot->flags = PROP_WRITABLE | PROP_CONFIGURABLE;
  }
  RValue* slot0 = err->GetOrCreateSlot(0);
  RValue_SetObject(slot0, ctorHolder, err);
  slot0->flags = PROP_WRITABLE | PROP_CONFIGURABLE;
}

void Exception_ThrowReferenceError(const char* message) {
  RValueHolder text, error;
  RValue_SetStringCopy(text.get(), message ? message : "");
  RValue_Clear(error.get());
  Error_Create("ReferenceError", nullptr, error.get(), 1, text.get());
  Exception_Throw(error.get());
}

// --- built-ins of the try protocol -----------------------------------------------------------

void F_TryHook(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  VMExecFrame* f = g_Call.vmFrame;
  if (!FrameHasTryStack(f)) return;
  VMTryRecord* rec = (VMTryRecord*)MemAlloc_CodeMain(sizeof(VMTryRecord));
  rec->prev = f->tryStack->top;
  rec->self = f->self;
  rec->other = f->other;
  rec->stackPos = (int32_t)((uint8_t*)args - f->stackBase) + 32;
  rec->catchTarget = argc > 0 ? RValue_ToInt32(&args[0]) : -1;
  rec->finallyTarget = argc > 1 ? RValue_ToInt32(&args[1]) : -1;
  rec->savedWord = f->savedWord;
  rec->stackDepth = (int32_t)(f->stackTop - f->stackBase);
  f->tryStack->top = rec;
}

void F_TryUnhook(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  VMExecFrame* f = g_Call.vmFrame;
  if (!FrameHasTryStack(f) || !f->tryStack->top) return;
  VMTryRecord* rec = f->tryStack->top;
  f->tryStack->top = rec->prev;
  f->self = rec->self;
  f->other = rec->other;
  MemFree(rec);
}

void F_Throw(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue undef;
  RValue_InitUndefined(&undef);
  Exception_Throw(argc > 0 ? &args[0] : &undef);
}

void F_FinishCatch(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {
  g_Exception.thrownFlag = false;
  g_Exception.unwinding = false;
  g_Exception.handlerFrame = nullptr;
}

void F_FinishFinally(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  if (!g_Exception.thrownFlag) return;
  Exception_Dispatch();
  RValue_Assign(&result, &g_Exception.thrown);
}

void F_ExceptionUnhandledHandler(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RValueHolder handler;
  const RValue* arg = argc > 0 ? &args[0] : nullptr;
  uint32_t k = arg ? RValue_Kind(arg) : VALUE_UNDEFINED;
  if (k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL) {
    int32_t number = RValue_ToInt32(arg);
    if (!Method_IsValidFunctionNumber(number) || !Method_ForNumber(handler.get(), number, self, other)) {
      ReportRuntimeError("attempting to call invalid function with script index %d", number);
      return;
    }
  } else if (k == VALUE_UNDEFINED) {
    // Clearing: the new handler is undefined.
  } else if (!JS_IsCallable(arg)) {
    ReportRuntimeError("argument needs to be callable");
    return;
  } else {
    RValue_Assign(handler.get(), arg);
  }
  RValue& current = g_Exception.unhandledHandler;
  if (RValue_Kind(&current) == VALUE_OBJECT && current.pObj) ObjectContainer_Remove(current.pObj);
  if (RValue_Kind(handler.get()) == VALUE_OBJECT && handler->pObj) GC_AddRoot(handler->pObj);
  RValue_FreeIfCounted(&result);
  std::memcpy(&result, &current, sizeof(RValue));  // the previous handler moves to the result
  std::memcpy(&current, handler.get(), sizeof(RValue));
  RValue_InitUndefined(handler.get());
}

// --- compiled try blocks ---------------------------------------------------------------------

KTSTryBlock::KTSTryBlock() : m_rootDepth(GCRoots_Count()) {}

void KTSTryBlock::EnterCatch(const QXKTSException& e, RValue* catchVar, KTSFrame* frame, int catchLine) {
  int extra = GCRoots_Count() - m_rootDepth;
  if (extra > 0) GCRoots_Pop(extra);
  if (catchVar) RValue_Assign(catchVar, &e.value);
  if (frame) frame->Line(catchLine);
}

void KTS_TryCatchFinally(void* context, KTSBlockFn tryBody, KTSCatchFn catchBody, KTSBlockFn finallyBody,
                         KTSFrame* frame, int catchLine) {
  // The exception still to be thrown on after the finally body, if any.
  QXKTSException pending;
  bool hasPending = false;
  KTSTryBlock block;
  try {
    if (tryBody) tryBody(context);
  } catch (const QXKTSException& e) {
    if (catchBody) {
      RValueHolder caught;
      block.EnterCatch(e, caught.get(), frame, catchLine);
      try {
        catchBody(context, caught.get());
      } catch (const QXKTSException& inner) {
        pending = inner;
        hasPending = true;
      } catch (...) {
        if (finallyBody) finallyBody(context);
        throw;
      }
    } else {
      block.EnterCatch(e, nullptr, nullptr, 0);
      pending = e;
      hasPending = true;
    }
  } catch (...) {
    // Other exceptions pass through, after the finally body.
    if (finallyBody) finallyBody(context);
    throw;
  }
  if (finallyBody) finallyBody(context);  // an exception from here replaces the pending one
  if (hasPending) throw pending;
}
