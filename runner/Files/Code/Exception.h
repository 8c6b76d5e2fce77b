#pragma once
// Script exceptions on both levels: compiled code catches the engine-level
// QXKTSException in native try blocks (KTS_TryCatchFinally); inside the byte-code
// interpreter try blocks are records on each frame's try stack and a throw is a
// search for the nearest one (Exception_Dispatch). A throw that finds no record
// leaves as a QXKTSException or a runtime error.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;
struct QXKTSException;
struct KTSFrame;

// --- interpreter frames, as far as the handler search needs them -----------------------
constexpr uint32_t VM_TRY_STACK_GUARD = 0xAABBCCDD;

struct VMTryRecord {
  VMTryRecord* prev;
  QXObjectBase* self;
  QXObjectBase* other;
  int32_t stackPos;       // argument area - stack base + 32
  int32_t catchTarget;    // byte-code offsets, -1 none
  int32_t finallyTarget;
  int32_t savedWord;
  int32_t stackDepth;     // stack top - stack base at the try
};

struct VMTryStack {
  uint32_t guard;  // VM_TRY_STACK_GUARD
  VMTryRecord* top;
};

struct VMExecFrame {
  VMExecFrame* caller;
  uint8_t* stackBase;
  uint8_t* stackTop;
  VMTryStack* tryStack;
  QXObjectBase* self;
  QXObjectBase* other;
  int32_t pc;
  uint32_t instruction;
  const uint32_t* code;
  int32_t nestedCalls;
  int32_t savedWord;
  int32_t codeBytes;  // length of the code, for reading the word at a handler target
};


// --- runtime-wide state -------------------------------------------------------------------
struct ExceptionState {
  RValue thrown = {{0}, 0, VALUE_UNDEFINED};
  bool thrownFlag = false;
  bool unwinding = false;
  VMExecFrame* handlerFrame = nullptr;
  uint8_t* resumeStack = nullptr;
  uint8_t* resumeStack2 = nullptr;
  int32_t savedWord = 0;
  RValue unhandledHandler = {{0}, 0, VALUE_UNDEFINED};
  // The values compare word for word.
  bool operator==(const ExceptionState& o) const;
};
extern ExceptionState g_Exception;

// True while an interpreter exception is pending (method calls report 2 then).
inline bool Exception_Pending() { return g_Exception.unwinding; }
// Forgets the pending throw and the handler: the start values (tests, game restart).
void Exception_Reset();

// --- the search -----------------------------------------------------------------------------
void Exception_Dispatch();
void Exception_Throw(const RValue* value);
void Exception_ThrowReferenceError(const char* message);
// out (raw storage) becomes an "Error" object with members message, name, callstack.
void Error_Create(const char* name, QXObjectBase* prototype, RValue* out, int messageCount, const RValue* message);

// --- built-ins of the try protocol -----------------------------------------------------------
void F_TryHook(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_TryUnhook(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_Throw(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_FinishCatch(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_FinishFinally(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
void F_ExceptionUnhandledHandler(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);

// --- compiled try blocks ---------------------------------------------------------------------
// Kept by a compiled try block: the collector's owner-stack depth at entry, which
// the catch restores (the frames unwound in between popped their own entries).
class KTSTryBlock {
 public:
  KTSTryBlock();
  // Restores the owner stack, copies the exception value into catchVar (released
  // first) and points the function's stack-trace record at the catch's line.
  void EnterCatch(const QXKTSException& e, RValue* catchVar, KTSFrame* frame, int catchLine);

 private:
  int m_rootDepth;
};

// try { tryBody } catch (e) { catchBody } finally { finallyBody }, as compiled
// code runs it. Either of catchBody and finallyBody may be null. The finally body
// always runs last; an exception it raises replaces any pending one, otherwise a
// pending exception (uncaught, or raised by the catch body) is thrown on after it.
typedef void (*KTSBlockFn)(void* context);
typedef void (*KTSCatchFn)(void* context, RValue* exception);
void KTS_TryCatchFinally(void* context, KTSBlockFn tryBody, KTSCatchFn catchBody, KTSBlockFn finallyBody,
                         KTSFrame* frame = nullptr, int catchLine = 0);
