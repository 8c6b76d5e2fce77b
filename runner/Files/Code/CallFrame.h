#pragma once
// The calling discipline shared by compiled game functions and the runtime:
// stack-trace records, the current self, calls of built-ins by table index and
// argument packs.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

// Built-in function shape: result, self, other, argument count, contiguous arguments.
typedef void (*TRoutine)(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
// Compiled script and global-script functions.
typedef RValue* (*PFUNC_KTS)(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, RValue** args);
// Compiled event functions.
typedef void (*PFUNC_KTS_EVENT)(QXObjectBase* self, QXObjectBase* other);

struct StackTraceEntry {
  StackTraceEntry* next;
  const char* name;
  int32_t line;
};

struct BuiltinFunctionEntry;
struct VMExecFrame;

// The running call: what every call saves, sets and puts back.
struct CallContext {
  QXObjectBase* self = nullptr;
  BuiltinFunctionEntry* builtin = nullptr;  // the built-in being called
  StackTraceEntry* stackTrace = nullptr;    // the innermost stack-trace record
  VMExecFrame* vmFrame = nullptr;           // the running interpreter frame
  // The argument area that the argument built-in variables read; a script called by
  // index sees its own arguments there while it runs.
  RValue* arguments = nullptr;
  int argumentCount = 0;
  bool operator==(const CallContext&) const = default;
};
extern CallContext g_Call;
inline void CallContext_Reset() { g_Call = CallContext{}; }

inline QXObjectBase* Script_SaveSelf() { return g_Call.self; }
inline void Script_RestoreSelf(QXObjectBase* self) { g_Call.self = self; }
inline void StackTrace_Push(StackTraceEntry* e, const char* name, int line) {
  e->name = name;
  e->line = line;
  e->next = g_Call.stackTrace;
  g_Call.stackTrace = e;
}
inline void StackTrace_Pop(StackTraceEntry* e) { g_Call.stackTrace = e->next; }

// The frame every compiled function opens: it pushes the stack-trace record and
// makes self current, and undoes both on every exit, also when an exception passes.
// Locals declared after it are released before it closes.
struct KTSFrame {
  StackTraceEntry entry;
  QXObjectBase* savedSelf;
  KTSFrame(const char* name, int line, QXObjectBase* self) : savedSelf(Script_SaveSelf()) {
    StackTrace_Push(&entry, name, line);
    g_Call.self = self;
  }
  ~KTSFrame() {
    StackTrace_Pop(&entry);
    Script_RestoreSelf(savedSelf);
  }
  KTSFrame(const KTSFrame&) = delete;
  KTSFrame& operator=(const KTSFrame&) = delete;
  void Line(int line) { entry.line = line; }
};

// Calls the built-in at a table position. Arguments are borrowed: copied byte for
// byte, no references taken. The result is preset to undefined.
void Builtin_CallByIndex(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, int index,
                         RValue** args);

// The built-in that does nothing, and the names registered on it on this platform.
void F_NoOp(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args);
extern const char* const g_NoOpBuiltinNames[];
extern const int g_NoOpBuiltinCount;

struct ArgPack {
  int32_t size;
  RValue** list;  // size pointers followed by the size values they point to
};
void ArgPack_Init(ArgPack* pack, int givenCount, int declaredCount, RValue** args);
void ArgPack_Free(ArgPack* pack);

// Scoped pack for a compiled function that reads its arguments by position.
struct ArgPackScope {
  ArgPack pack;
  ArgPackScope(int givenCount, int declaredCount, RValue** args) { ArgPack_Init(&pack, givenCount, declaredCount, args); }
  ~ArgPackScope() { ArgPack_Free(&pack); }
  ArgPackScope(const ArgPackScope&) = delete;
  ArgPackScope& operator=(const ArgPackScope&) = delete;
  RValue** list() { return pack.list; }
};

// --- object-making operations ---------------------------------------------------------
// Native property accessor (the same type as QXObjectBase.h's and Array.h's).
typedef void (*PFUNC_NativeProperty)(QXObjectBase* target, QXObjectBase* self, RValue* result, int argc,
                                     RValue* args);

// Stores a new method value (bound to self when given) in result, without releasing
// what result held.
void Method_Create(RValue* result, PFUNC_KTS fn, QXObjectBase* boundSelf);
// Stores a new pooled struct / method object in value, without releasing the old value.
void RValue_NewStruct(RValue* value);
void RValue_NewScriptRef(RValue* value);
// A "[[Method]]" struct with the "Object" prototype, kept alive as a collector root.
QXObjectBase* Method_NewStaticStruct();
// A native property (object kind 4): slot 0 bound self, slot 1 getter, slot 2 setter.
constexpr int NATIVE_PROPERTY_GETTER = 1;
constexpr int NATIVE_PROPERTY_SETTER = 2;
QXObjectBase* Property_Create(QXObjectBase* boundSelf, PFUNC_NativeProperty getter, PFUNC_NativeProperty setter);
// The getter or setter (by slot) of a native property and, in *bound, the self it
// runs with: the bound self, or self when none is bound. Null after "Unable to get
// property" / "Unable to set property" or the null-self error when either is missing.
PFUNC_NativeProperty NativeProperty_Resolve(QXObjectBase* prop, int routineSlot, QXObjectBase* self,
                                            QXObjectBase** bound);
// Calls a resolved getter with the array index; an array or object result gets the
// write barrier of the owner stack's top.
void NativeProperty_CallGetter(PFUNC_NativeProperty getter, QXObjectBase* bound, RValue* out, int arrayIndex);
// The locals object of a function run by the byte-code interpreter.
QXObjectBase* Locals_Create(uint32_t slotCount);
