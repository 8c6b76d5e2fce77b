// The built-ins behind language constructs and their registration.
#include "Files/Code/Language.h"

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Script/Script.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kInlineArgs = 16;

inline bool IsNumberKind(uint32_t k) { return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL; }

CScriptRef* AsMethod(const RValue* v) {
  if (RValue_Kind(v) != VALUE_OBJECT || !v->pObj || !v->pObj->IsScriptRef()) return nullptr;
  return static_cast<CScriptRef*>(v->pObj);
}

// Pointers to the arguments after the first, as Method_Call takes them.
struct RestPointers {
  RValue* inlinePointers[kInlineArgs];
  RValue** p = inlinePointers;
  int count;
  RestPointers(int argc, RValue* args) : count(argc > 1 ? argc - 1 : 0) {
    if (count > kInlineArgs) p = (RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)count);
    for (int i = 0; i < count; ++i) p[i] = &args[i + 1];
  }
  ~RestPointers() {
    if (p != inlinePointers) MemFree(p);
  }
  RestPointers(const RestPointers&) = delete;
  RestPointers& operator=(const RestPointers&) = delete;
};

// The global variable holding a script's constructor; made on first use.
RValue* ScriptConstructorGlobal(int number, QXObjectBase* self, QXObjectBase* other) {
  if (!g_Globals.global) return nullptr;
  int id = Variable_GetOrAddId(Script_GetName(number));
  RValue* slot = g_Globals.global->GetOrCreateSlot(id);
  uint32_t k = RValue_Kind(slot);
  if (k == VALUE_UNSET || k == VALUE_UNDEFINED) {
    RValueHolder method;
    if (Method_ForNumber(method.get(), number, self, other)) {
      GCRootScope root(g_Globals.global);
      RValue_Assign(slot, method.get());
    }
  }
  return slot;
}

void TypeOfName(RValue& result, const char* name) { RValue_SetStringCopy(&result, name); }
}  // namespace

void F_NewKTSObject(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  RValue_FreeIfCounted(&result);
  Object_NewPlain(&result);
  QXObjectBase* obj = result.pObj;

  const RValue* ctor = nullptr;
  uint32_t k = argc > 0 ? RValue_Kind(&args[0]) : VALUE_UNSET;
  if (k == VALUE_OBJECT) {
    ctor = &args[0];
  } else if (k == VALUE_UNSET) {
    Exception_ThrowReferenceError("Trying to find a constructor which does not exist");
  } else if (IsNumberKind(k)) {
    int number = RValue_ToInt32(&args[0]);
    if (number >= FUNCTION_INDEX_SCRIPT_BASE && Script_Exists(number)) ctor = ScriptConstructorGlobal(number, self, other);
  }

  CScriptRef* m = ctor ? AsMethod(ctor) : nullptr;
  if (!m) {
    ReportRuntimeError("Trying to construct something that isn't a function");
    return;
  }
  if (m->m_pStaticStruct) obj->SetPrototype(m->m_pStaticStruct);
  GCRootScope root(obj);
  m->m_boundSelf.pObj = obj;
  if (RValue_Kind(&m->m_boundSelf) == VALUE_OBJECT) GC_WriteBarrier(m, obj);
  if (m->m_pCompiledFunction) {
    if (CScript* script = Script_FindByFunction(m->m_pCompiledFunction)) {
      obj->m_pClassName = script->m_pName;
      if (obj->m_pPrototype) obj->m_pPrototype->m_pClassName = script->m_pName;
    }
  }
  if (!(m->m_flags & OBJFLAG_METHOD_NEGATIVE_INDEX)) ReportRuntimeError("target function for 'new' must be a constructor");
  RestPointers rest(argc, args);
  RValueHolder scratch;
  // The constructor value is copied: the call may overwrite the global it came from.
  RValueHolder callee;
  RValue_Assign(callee.get(), ctor);
  Method_Call(obj, self, scratch.get(), rest.count, callee.get(), rest.p);
}

void F_NewKTSArray(RValue& result, QXObjectBase* self, QXObjectBase*, int argc, RValue* args) {
  struct SelfScope {
    QXObjectBase* saved = g_Call.self;
    SelfScope() { g_Call.self = nullptr; }
    ~SelfScope() { g_Call.self = saved; }
  } noOwner;
  GCRootScope root(self);
  RefDynamicArrayOfRValue* a = RefArray_New();
  if (argc > 0) {
    RefArray_Resize(a, argc);
    GCRootScope arrayRoot(a);
    for (int i = argc - 1; i >= 0; --i) RValue_Assign(RefArray_Element(a, i), &args[i]);
  }
  RValue_SetArray(&result, a);
}

void F_This(RValue& result, QXObjectBase* self, QXObjectBase*, int, RValue*) { RValue_SetObject(&result, self); }
void F_Other(RValue& result, QXObjectBase*, QXObjectBase* other, int, RValue*) { RValue_SetObject(&result, other); }
void F_Global(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetObject(&result, g_Globals.global); }
void F_GlobalScope(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetObject(&result, g_Globals.globalScope);
}
void F_NullObject(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetObject(&result, nullptr); }

void F_Null(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue*) { RValue_SetNull(&result); }

void F_Print(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1) return;
  const char* text = QXGetArgString(args, 0);
  g_pDebugConsole->Output("%s", text ? text : "");
}

void F_Fail(RValue&, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  const char* text = argc > 0 ? QXGetArgString(args, 0) : "";
  ReportRuntimeErrorText(text ? text : "");
}

void F_TypeOf(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  uint32_t k = argc > 0 ? RValue_Kind(&args[0]) : VALUE_UNDEFINED;
  switch (k) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_REF:
      return TypeOfName(result, "number");
    case VALUE_STRING:
      return TypeOfName(result, "string");
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
      return TypeOfName(result, "undefined");
    case VALUE_OBJECT:
      return TypeOfName(result, AsMethod(&args[0]) ? "function" : "object");
    case VALUE_NULL:
      return TypeOfName(result, "object");
    case VALUE_BOOL:
      return TypeOfName(result, "boolean");
    default:
      return TypeOfName(result, "[[unknown]]");
  }
}

void F_New(RValue& result, QXObjectBase*, QXObjectBase* other, int argc, RValue* args) {
  uint32_t k = argc > 0 ? RValue_Kind(&args[0]) : VALUE_UNSET;
  if (k != VALUE_OBJECT) {
    if (k == VALUE_UNSET) {
      Exception_ThrowReferenceError("Trying to find a constructor which does not exist");
    } else {
      ReportRuntimeError("Trying to construct something which isn't an object");
    }
    return;
  }
  CScriptRef* m = AsMethod(&args[0]);
  if (!m) {
    ReportRuntimeError("Trying to construct something that isn't a function");
    return;
  }
  if (!m->m_pConstruct) {
    ReportRuntimeError("Trying to construct something that does not have a constructor");
    return;
  }
  GCRootScope root(m);
  m->m_pConstruct(result, m, other, argc - 1, args + 1);
}

void F_Delete(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  // Arguments are borrowed from the caller, who still releases its own value:
  // releasing the copy here as well would drop a count twice.
  if (argc > 0) RValue_InitUndefined(&args[0]);
  RValue_SetUndefined(&result);
}

void F_InstanceOf(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue unset;
  RValue_InitUnset(&unset);
  const RValue* ctor = argc > 0 ? &args[0] : &unset;
  RValue* value = argc > 1 ? &args[1] : &unset;
  if (RValue_Kind(value) == VALUE_UNSET) {
    Exception_ThrowReferenceError("lhs of instanceof does not exist");
    return;
  }
  if (RValue_Kind(ctor) == VALUE_UNSET) {
    Exception_ThrowReferenceError("rhs of instanceof does not exist");
    return;
  }
  RValue_SetBool(&result, false);
  if (RValue_Kind(ctor) != VALUE_OBJECT) {
    ReportRuntimeError("Trying to look for instances of something which isn't an object");
    return;
  }
  if (!ctor->pObj) return;
  CScriptRef* m = AsMethod(ctor);
  if (!m) {
    ReportRuntimeError("Trying to find instances of something which isn't a function (2)");
    return;
  }
  if (!m->m_pHasInstance) {
    ReportRuntimeError("Trying to find instances of something which isn't a function (1)");
    return;
  }
  int r = m->m_pHasInstance(m, value);
  if (r == 2) {
    ReportRuntimeError("Left-hand side of instanceof is not an object");
    return;
  }
  RValue_SetBool(&result, r == 1);
}

void F_GetInstance(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  QXObjectBase* found = nullptr;
  if (argc > 0) found = Instance_FirstForTarget(self, other, RValue_ToInt32(&args[0]));
  RValue_SetObject(&result, found);
}

void F_NewObject(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  RValue_FreeIfCounted(&result);
  Object_NewPlain(&result);
  QXObjectBase* obj = result.pObj;
  GCRootScope root(obj);
  for (int i = 0; i + 1 < argc; i += 2) {
    if (RValue_Kind(&args[i]) != VALUE_STRING) continue;
    RValue* slot = obj->GetOrCreateSlot(Variable_GetOrAddId(RefString_Text(args[i].pRefString)));
    RValue_Assign(slot, &args[i + 1]);
    slot->flags = PROP_DEFAULT;
  }
}

void F_NewProperty(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  QXObjectBase* acc = QXObjectBase_AllocPooled(2, VALUE_UNSET, OBJECT_KIND_ACCESSOR, false);
  // Slot 0 the getter (second argument), slot 1 the setter (first).
  for (int slotIndex = 0; slotIndex < 2; ++slotIndex) {
    int argIndex = slotIndex == 0 ? 1 : 0;
    RValue* slot = acc->GetOrCreateSlot(slotIndex);
    const bool given = argIndex < argc && RValue_Kind(&args[argIndex]) == VALUE_OBJECT;
    RValue_InitAccessor(slot, given ? args[argIndex].pObj : nullptr, acc);
  }
  RValue_SetObject(&result, acc);
}

void F_CopyStatic(RValue&, QXObjectBase* self, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1 || !self) return;
  int number = RValue_ToInt32(&args[0]);
  int index = number >= FUNCTION_INDEX_SCRIPT_BASE ? number - FUNCTION_INDEX_SCRIPT_BASE : number;
  CScript* script = Script_GetByIndex(index);
  if (!script) return;
  QXObjectBase* parentStatic = script->m_pStaticStruct;
  if (parentStatic && self->m_pPrototype && self->m_pPrototype != parentStatic) {
    self->m_pPrototype->SetPrototype(parentStatic);
  }
}

void JSLanguage_Register() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int argc;
  };
  static const Entry kEntries[] = {
      {"@@NewKTSObject@@", F_NewKTSObject, 0},
      {"@@NewKTSArray@@", F_NewKTSArray, 0},
      {"@@This@@", F_This, 0},
      {"@@Global@@", F_Global, 0},
      {"@@try_hook@@", F_TryHook, 2},
      {"@@try_unhook@@", F_TryUnhook, 0},
      {"@@throw@@", F_Throw, 1},
      {"@@finish_catch@@", F_FinishCatch, 0},
      {"@@finish_finally@@", F_FinishFinally, 0},
      {"$PRINT", F_Print, 1},
      {"$FAIL", F_Fail, 1},
      {"$ERROR", F_Fail, 1},
      {"ERROR", F_Fail, 1},
      {"testFailed", F_Fail, 1},
      {"@@typeof@@", F_TypeOf, 1},
      {"@@new@@", F_New, 1},
      {"@@delete@@", F_Delete, 1},
      {"exception_unhandled_handler", F_ExceptionUnhandledHandler, 1},
      {"@@instanceof@@", F_InstanceOf, 2},
      {"@@Null@@", F_Null, 0},
      {"@@NullObject@@", F_NullObject, 0},
      {"@@Other@@", F_Other, 0},
      {"@@GetInstance@@", F_GetInstance, 1},
      {"@@GlobalScope@@", F_GlobalScope, 0},
      {"@@NewObject@@", F_NewObject, 0},
      {"@@NewProperty@@", F_NewProperty, 0},
      {"@@CopyStatic@@", F_CopyStatic, 1},
  };
  for (const Entry& e : kEntries) Function_Register(e.name, e.fn, e.argc, true);
}
