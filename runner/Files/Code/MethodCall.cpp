// Calling method values and function numbers.
#include "Files/Code/MethodCall.h"

#include "Files/Code/Code.h"
#include "Files/Code/VM.h"
#include "Files/Script/Script.h"

#include <cstring>

#include "Files/Code/Code.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Exception.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Script/Script.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kInlineArgs = 16;

CScriptRef* AsMethod(const RValue* v) {
  if (RValue_Kind(v) != VALUE_OBJECT || !v->pObj || v->pObj->m_kind != OBJECT_KIND_SCRIPTREF) return nullptr;
  return static_cast<CScriptRef*>(v->pObj);
}

// A pointer per argument, on the stack for the usual handful.
struct PointerArray {
  RValue* inlinePointers[kInlineArgs];
  RValue** p = inlinePointers;
  PointerArray(int argc, RValue* args) {
    if (argc > kInlineArgs) p = (RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)argc);
    for (int i = 0; i < argc; ++i) p[i] = &args[i];
  }
  ~PointerArray() {
    if (p != inlinePointers) MemFree(p);
  }
  PointerArray(const PointerArray&) = delete;
  PointerArray& operator=(const PointerArray&) = delete;
};

// Counted copies of the caller's arguments, released and left undefined afterwards.
struct ValueCopies {
  RValue inlineValues[kInlineArgs];
  RValue* v = inlineValues;
  int n;
  ValueCopies(int argc, RValue** args) : n(argc) {
    if (argc > kInlineArgs) v = (RValue*)MemAllocZero_CodeMain(sizeof(RValue) * (size_t)argc);
    for (int i = 0; i < argc; ++i) RValue_CopyInit(&v[i], args[i]);
  }
  ~ValueCopies() {
    for (int i = 0; i < n; ++i) RValue_Clear(&v[i]);
    if (v != inlineValues) MemFree(v);
  }
  ValueCopies(const ValueCopies&) = delete;
  ValueCopies& operator=(const ValueCopies&) = delete;
};
}  // namespace

int CScriptRef::Call(QXObjectBase* self, QXObjectBase* other, RValue* result, CScriptRef* method, int argc,
                     RValue* args) {
  if (!method) return 0;
  if (RValue_Kind(&method->m_boundSelf) == VALUE_OBJECT && method->m_boundSelf.pObj) self = method->m_boundSelf.pObj;
  if (method->m_pByteCodeFunction) {
    CCode* code = method->m_pByteCodeFunction->m_pCode;
    if (code && code->m_pVM) {
      GCRootScope root(self);
      VM_ExecCode(code, self, other, result, nullptr, argc, args);
    }
  } else if (method->m_pNativeBuiltin) {
    GCRootScope root(self);
    method->m_pNativeBuiltin(*result, self, other, argc, args);
  } else if (method->m_pCompiledFunction) {
    GCRootScope root(self);
    PointerArray pointers(argc, args);
    method->m_pCompiledFunction(self, other, result, argc, pointers.p);
  }
  return Exception_Pending() ? 2 : 0;
}

int CallMethodValue(QXObjectBase* self, QXObjectBase* other, RValue* result, const RValue* value, int argc,
                    RValue* args) {
  CScriptRef* m = AsMethod(value);
  if (!m) return 1;
  return CScriptRef::Call(self, other, result, m, argc, args);
}

int CallMethodValueSelf(QXObjectBase* self, RValue* result, const RValue* value, int argc, RValue* args) {
  return CallMethodValue(self, self, result, value, argc, args);
}

bool Method_IsValidFunctionNumber(int number) {
  if (number < 0) return false;
  if (number < g_Functions.count) return true;
  return number >= FUNCTION_INDEX_SCRIPT_BASE && Script_Exists(number);
}

namespace {
CScriptRef* NewMethod(RValue* out, QXObjectBase* boundStruct) {
  CScriptRef* m = new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET);
  if (boundStruct) RValue_InitObject(&m->m_boundSelf, boundStruct, m);
  RValue_SetObject(out, m);
  return m;
}
}  // namespace

bool Method_FromNumber(RValue* out, QXObjectBase* boundStruct, int number) {
  if (number < 0) return false;
  if (number < g_Functions.count) {
    NewMethod(out, boundStruct)->m_pNativeBuiltin = g_Functions.entries[number].fn;
    return true;
  }
  if (number < FUNCTION_INDEX_SCRIPT_BASE) return false;
  CScript* script = Script_GetByIndex(number - FUNCTION_INDEX_SCRIPT_BASE);
  if (!script) return false;
  // Made from the record itself: several records may share one compiled function.
  CScriptRef* m = NewMethod(out, boundStruct);
  if (script->m_pFunction) m->m_pCompiledFunction = reinterpret_cast<PFUNC_KTS>(script->m_pFunction->function);
  Method_LinkScript(m, script);
  return true;
}

bool Method_ForNumber(RValue* out, int number, QXObjectBase* self, QXObjectBase* other) {
  int index = Function_FindBuiltin("method");
  if (index < 0) return Method_FromNumber(out, nullptr, number);
  RValue args[2];
  RValue_InitUndefined(&args[0]);
  RValue_InitReal(&args[1], (double)number);
  RValue* argv[2] = {&args[0], &args[1]};
  Builtin_CallByIndex(self, other, out, 2, index, argv);
  return RValue_Kind(out) == VALUE_OBJECT && out->pObj;
}

namespace {
uint32_t HashNumber(int32_t n) { return HashMap_HashInt(n); }
using UnboundCache = CHashMap<int32_t, QXObjectBase*, HashNumber>;
UnboundCache* s_unboundCache = nullptr;
}  // namespace

QXObjectBase* Method_FindCachedUnbound(int number) {
  if (!s_unboundCache) return nullptr;
  QXObjectBase** found = s_unboundCache->Find(number);
  return found ? *found : nullptr;
}

void Method_CacheUnbound(int number, QXObjectBase* method) {
  if (!s_unboundCache) s_unboundCache = new UnboundCache(16);
  s_unboundCache->Insert(number, method);
  GC_AddRoot(method);
}

void Method_ForgetUnboundCache() {
  // The methods themselves go with the root container that kept them.
  delete s_unboundCache;
  s_unboundCache = nullptr;
}

const char* Method_GetName(QXObjectBase* method) {
  if (!method || method->m_kind != OBJECT_KIND_SCRIPTREF) return nullptr;
  CScriptRef* m = static_cast<CScriptRef*>(method);
  const char* name = nullptr;
  if (m->m_pCompiledFunction) {
    if (CScript* s = Script_FindByFunction(m->m_pCompiledFunction)) name = s->m_pName;
  } else if (m->m_pByteCodeFunction) {
    name = m->m_pByteCodeFunction->m_pName;
  } else if (m->m_pNativeBuiltin) {
    for (int i = 0; i < g_Functions.count && !name; ++i) {
      if (g_Functions.entries[i].fn == m->m_pNativeBuiltin) name = g_Functions.entries[i].name;
    }
  }
  if (name && std::strncmp(name, "kts_Script_", 11) == 0) name += 11;
  return name;
}

void Object_CallToString(QXObjectBase* object, RValue* result) {
  RValue method;
  Object_GetThroughPrototypes(object, &method, "toString");
  if (!AsMethod(&method)) return;
  CallMethodValue(object, object, result, &method, 0, nullptr);
}

void Method_Call(QXObjectBase* self, QXObjectBase* other, RValue* result, int argc, const RValue* callee,
                 RValue** args) {
  RValueHolder made;
  switch (RValue_Kind(callee)) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
    case VALUE_BOOL: {
      int32_t number = RValue_ToInt32(callee);
      if (!Method_IsValidFunctionNumber(number) || !Method_ForNumber(made.get(), number, self, other)) {
        ReportRuntimeError("attempting to call invalid function with script index %d", number);
        return;
      }
      callee = made.get();
      break;
    }
    case VALUE_OBJECT:
      break;
    default:
      ReportRuntimeError("argument is not a method, unable to call");
      return;
  }
  CScriptRef* m = AsMethod(callee);
  if (!m) {
    ReportRuntimeError("argument is not a method, unable to call");
    return;
  }
  RValue_Clear(result);
  if (m->m_pCompiledFunction) {
    QXObjectBase* callSelf =
        (RValue_Kind(&m->m_boundSelf) == VALUE_OBJECT && m->m_boundSelf.pObj) ? m->m_boundSelf.pObj : self;
    m->m_pCompiledFunction(callSelf, other, result, argc, args);
    return;
  }
  ValueCopies copies(argc, args);
  CScriptRef::Call(self, other, result, m, argc, copies.v);
}
