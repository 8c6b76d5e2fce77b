// Methods, kind tests, kind and constructor names, and weak references.
#include <cstring>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/LanguageValue.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Code/WeakRef.h"
#include "Files/Function/Function_MathsTable.h"
#include "Files/Function/Function_Method.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Script/Script.h"
#include "Platform/MemoryManager.h"

namespace {
// The target that binds nothing when no instance answers it.
constexpr int32_t kNoBindTarget = -16;
constexpr uint32_t kFunctionIndexMask = 0x00FFFFFF;
constexpr uint32_t kFunctionIndexFlag = 0x01000000;

CScriptRef* AsMethod(const RValue* v) {
  if (RValue_Kind(v) != VALUE_OBJECT || !v->pObj || v->pObj->m_kind != OBJECT_KIND_SCRIPTREF) return nullptr;
  return static_cast<CScriptRef*>(v->pObj);
}

// The script record a method calls: the one it stores, else the one of its compiled function.
CScript* ScriptOfMethod(const CScriptRef* m) {
  if (m->m_pByteCodeFunction) return m->m_pByteCodeFunction;
  if (m->m_pCompiledFunction) return Script_FindByFunction(m->m_pCompiledFunction);
  return nullptr;
}

// The script record of a function index that names no built-in.
CScript* ScriptOfIndex(int32_t index) {
  if (index < SCRIPT_ID_BASE) return Script_FindById(index);
  return Script_GetByIndex(index - SCRIPT_ID_BASE);
}

// The static struct of a script: the record's, else its code object's, else a new one
// named after the script; whichever it is, both keep it.
QXObjectBase* StaticStructOf(CScript* script) {
  QXObjectBase* st = script->m_pStaticStruct;
  if (!st && script->m_pCode) st = script->m_pCode->m_pStaticStruct;
  if (!st) {
    st = Method_NewStaticStruct();
    st->m_pClassName = script->m_pName;
  }
  script->m_pStaticStruct = st;
  if (script->m_pCode) script->m_pCode->m_pStaticStruct = st;
  return st;
}

void Bind(CScriptRef* m, QXObjectBase* context) {
  if (!context) return;
  RValue_InitObject(&m->m_boundSelf, context);
  GC_WriteBarrier(m, context);
}

// A new method value over a script record, bound to context when given.
void MakeScriptMethod(RValue* out, CScript* script, QXObjectBase* context) {
  CScriptRef* m = new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET);
  RValue_SetObject(out, m);
  m->m_pClassName = "method";
  if (script->m_pCode && !script->m_pFunction) {
    m->m_pByteCodeFunction = script;
  } else if (script->m_pFunction) {
    m->m_pCompiledFunction = reinterpret_cast<PFUNC_KTS>(script->m_pFunction->function);
  }
  if (script->m_index < 0) m->m_flags |= OBJFLAG_METHOD_NEGATIVE_INDEX;
  m->m_pStaticStruct = StaticStructOf(script);
  GC_WriteBarrier(m, m->m_pStaticStruct);
  Bind(m, context);
}

// The context argument of `method`: false (after the error) when a target names no
// instance; *context null for an unbound method.
bool ResolveContext(const RValue* arg, QXObjectBase* self, QXObjectBase* other, QXObjectBase** context) {
  *context = nullptr;
  switch (RValue_Kind(arg)) {
    case VALUE_UNDEFINED:
      return true;
    case VALUE_OBJECT:
      *context = arg->pObj;
      return true;
    default: {
      int32_t target = QXGetArgInt32(arg, 0);
      *context = Instance_FirstForTarget(self, other, target);
      if (*context || target == kNoBindTarget) return true;
      ReportRuntimeError("Unable to find instance for id %d", target);
      return false;
    }
  }
}

// The name a constructor argument of is_instanceof stands for; null for none.
const char* ConstructorName(const RValue* ctor) {
  if (RValue_Kind(ctor) == VALUE_OBJECT) {
    CScriptRef* m = AsMethod(ctor);
    CScript* script = m ? ScriptOfMethod(m) : nullptr;
    return script ? script->m_pName : nullptr;
  }
  int32_t index = QXGetArgInt32(ctor, 0);
  if (index == -1) return nullptr;
  if ((int64_t)((uint32_t)index & kFunctionIndexMask) < g_Functions.count)
    return g_Functions.entries[(uint32_t)index & kFunctionIndexMask].name;
  if ((uint32_t)index & kFunctionIndexFlag) return nullptr;
  CScript* script = ScriptOfIndex(index);
  return script ? script->m_pName : nullptr;
}

inline bool NameIs(const char* a, const char* b) { return a && b && std::strcmp(a, b) == 0; }
}  // namespace

int Script_GetIndexOfMethod(const RValue* method) {
  CScriptRef* m = AsMethod(method);
  if (!m) return -1;
  for (int i = Script_Count() - 1; i >= 0; --i) {
    CScript* s = Script_GetByIndex(i);
    if (!s) continue;
    if (m->m_pByteCodeFunction == s) return i + SCRIPT_ID_BASE;
    if (m->m_pCompiledFunction && s->m_pFunction &&
        reinterpret_cast<PFUNC_KTS>(s->m_pFunction->function) == m->m_pCompiledFunction)
      return i + SCRIPT_ID_BASE;
  }
  if (m->m_pNativeBuiltin) {
    for (int i = g_Functions.count - 1; i >= 0; --i) {
      if (g_Functions.entries[i].fn == m->m_pNativeBuiltin) return i;
    }
  }
  return -1;
}

// --- kind tests ----------------------------------------------------------------------------------
// The full kind word: a value with flags in the kind's upper bits is none of these.

void F_IsBool(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, args[0].kind == VALUE_BOOL); }
void F_IsReal(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, args[0].kind == VALUE_REAL); }
void F_IsString(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, args[0].kind == VALUE_STRING);
}
void F_IsArray(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, args[0].kind == VALUE_ARRAY); }
void F_IsUndefined(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, args[0].kind == VALUE_UNDEFINED);
}
void F_IsInt32(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, args[0].kind == VALUE_INT32); }
void F_IsInt64(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, args[0].kind == VALUE_INT64); }
void F_IsPtr(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) { RValue_SetBool(&result, args[0].kind == VALUE_PTR); }

void F_IsStruct(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const RValue* v = &args[0];
  RValue_SetBool(&result, v->kind == VALUE_OBJECT && v->pObj && v->pObj->m_kind != OBJECT_KIND_INSTANCE);
}

void F_IsMethod(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, args[0].kind == VALUE_OBJECT && JS_IsCallable(&args[0]));
}

void F_IsCallable(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, RValue_IsFunction(&args[0]));
}

void F_QxAsm(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) { QXGetArgString(args, 0); }

// --- names ---------------------------------------------------------------------------------------

void F_Typeof(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (RValue_Kind(&args[0]) == VALUE_UNSET) {
    ReportRuntimeError("typeof : argument is unset");
    return;
  }
  RValue_SetStaticString(&result, RValue_KindName(&args[0]));
}

void F_Instanceof(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 1) {
    ReportRuntimeError("too many arguments to instanceof");
    return;
  }
  if (RValue_Kind(&args[0]) != VALUE_OBJECT || !args[0].pObj) return;
  QXObjectBase* obj = args[0].pObj;
  const char* name = nullptr;
  switch (obj->m_kind) {
    case OBJECT_KIND_INSTANCE:
      name = "instance";
      break;
    case OBJECT_KIND_ACCESSOR:
      name = "accessor";
      break;
    case OBJECT_KIND_SCRIPTREF:
      name = "function";
      break;
    case OBJECT_KIND_WEAKREF:
      name = "weakref";
      break;
    case OBJECT_KIND_STRUCT:
      name = obj->m_pPrototype ? obj->m_pPrototype->m_pClassName : obj->m_pClassName;
      if (!name) {
        name = obj == g_Globals.global ? "global" : "<unknown>";
      } else if (std::strncmp(name, "kts_Script_", 11) == 0) {
        name += 11;
      } else if (std::strncmp(name, "___struct___", 12) == 0) {
        name = "struct";
      }
      break;
    default:
      return;
  }
  RValue_SetStringCopy(&result, name);
}

void F_IsInstanceof(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetBool(&result, false);
  const char* name = ConstructorName(&args[1]);
  if (!name || RValue_Kind(&args[0]) != VALUE_OBJECT || !args[0].pObj) return;
  QXObjectBase* obj = args[0].pObj;
  bool is = false;
  switch (obj->m_kind) {
    case OBJECT_KIND_STRUCT:
      for (QXObjectBase* p = obj->m_pPrototype; p && !is; p = p->m_pPrototype) is = NameIs(p->m_pClassName, name);
      break;
    case OBJECT_KIND_INSTANCE:
      is = NameIs(Object_GetName(static_cast<CInstance*>(obj)->object_index), name);
      break;
    case OBJECT_KIND_ACCESSOR:
      is = NameIs("accessor", name);
      break;
    case OBJECT_KIND_SCRIPTREF:
      is = NameIs("function", name);
      break;
    case OBJECT_KIND_WEAKREF:
      is = NameIs("weakref", name);
      break;
    default:
      break;
  }
  RValue_SetBool(&result, is);
}

// --- methods ---------------------------------------------------------------------------------------

void F_Method(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  QXObjectBase* context;
  if (!ResolveContext(&args[0], self, other, &context)) return;
  const RValue* fn = &args[1];

  if (RValue_Kind(fn) == VALUE_OBJECT) {
    CScriptRef* m = AsMethod(fn);
    if (!m) return;
    CScript* script = ScriptOfMethod(m);
    if (!script) {
      RValue_Assign(&result, fn);
      return;
    }
    MakeScriptMethod(&result, script, context);
    return;
  }

  int32_t index = QXGetArgInt32(args, 1);
  if (!context) {
    if (QXObjectBase* cached = Method_FindCachedUnbound(index)) {
      RValue_SetObject(&result, cached);
      return;
    }
  }
  if (index == -1) return;
  uint32_t low = (uint32_t)index & kFunctionIndexMask;
  if ((int64_t)low < g_Functions.count) {
    const BuiltinFunctionEntry& e = g_Functions.entries[low];
    QXObjectBase* native = Function_MakeNativeObject(e.fn, e.argc, false);
    RValue_SetObject(&result, native);
    Bind(static_cast<CScriptRef*>(native), context);
    return;
  }
  if ((uint32_t)index & kFunctionIndexFlag) return;
  CScript* script = ScriptOfIndex(index);
  if (!script) {
    RValue_SetObject(&result, nullptr);
    return;
  }
  MakeScriptMethod(&result, script, context);
  if (!context) Method_CacheUnbound(index, result.pObj);
}

void F_MethodGetIndex(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (!JS_IsCallable(&args[0])) return;
  RValue_SetReal(&result, Script_GetIndexOfMethod(&args[0]));
}

void F_MethodGetSelf(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  if (!JS_IsCallable(&args[0])) return;
  CScriptRef* m = AsMethod(&args[0]);
  if (!m || RValue_Kind(&m->m_boundSelf) != VALUE_OBJECT || !m->m_boundSelf.pObj) return;
  QXObjectBase* bound = m->m_boundSelf.pObj;
  if (bound->m_kind == OBJECT_KIND_INSTANCE) {
    RValue_SetReal(&result, static_cast<CInstance*>(bound)->id);
  } else {
    RValue_SetObject(&result, bound);
  }
}

void F_MethodCall(RValue& result, QXObjectBase* self, QXObjectBase* other, int argc, RValue* args) {
  if (argc < 2) return;
  if (RValue_Kind(&args[1]) != VALUE_ARRAY) {
    ReportRuntimeError("method_call : argument 1 must be an array");
    return;
  }
  RefDynamicArrayOfRValue* a = args[1].pArray;
  int64_t L = a ? a->m_length : 0;
  int64_t offset = argc > 2 ? QXGetArgInt32(args, 2) : 0;
  int64_t count = argc > 3 ? QXGetArgInt32(args, 3) : L;
  if (offset < 0) offset += L;
  if (offset < 0) offset = 0;  // below -L: from the first element
  if (offset > L) offset = L;
  int64_t first = offset, n;
  int direction = 1;
  if (count >= 0) {
    n = count < L - offset ? count : L - offset;
  } else {
    direction = -1;
    n = -count < offset + 1 ? -count : offset + 1;
    if (first >= L) {
      // The length itself holds no element: start at the last one.
      first = L - 1;
      --n;
    }
  }
  if (n < 0) n = 0;
  // Counted copies: the called function may change the array.
  RValue* values = n ? (RValue*)MemAllocZero_CodeMain(sizeof(RValue) * (size_t)n) : nullptr;
  RValue** pointers = n ? (RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)n) : nullptr;
  struct Release {
    RValue* values;
    RValue** pointers;
    int64_t n;
    ~Release() {
      for (int64_t i = 0; i < n; ++i) RValue_DestroyNoThrow(&values[i]);
      MemFree(values);
      MemFree(pointers);
    }
  } release{values, pointers, 0};
  for (int64_t k = 0; k < n; ++k) {
    RValue_CopyInit(&values[k], &a->m_pElements[first + direction * k]);
    pointers[k] = &values[k];
    release.n = k + 1;
  }
  RValueHolder callee;
  RValue_Assign(callee.get(), &args[0]);
  Method_Call(self, other, &result, (int)n, callee.get(), pointers);
}

// --- weak references --------------------------------------------------------------------------

void F_WeakRefCreate(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 1) {
    ReportRuntimeError("incorrect number of arguments to weak_ref_create");
    return;
  }
  if (RValue_Kind(&args[0]) != VALUE_OBJECT || !args[0].pObj) {
    ReportRuntimeError("invalid argument passed to weak_ref_create");
    return;
  }
  QXObjectBase* target = args[0].pObj;
  CWeakRef* ref = new CWeakRef();
  ref->SetTarget(target);
  target->AddWeakRef(ref);
  RValue_SetObject(&result, ref);
}

namespace {
// 1 alive, 0 dead, -1 not a weak reference.
int WeakRefState(const RValue* v) {
  if (RValue_Kind(v) != VALUE_OBJECT || !v->pObj || v->pObj->m_kind != OBJECT_KIND_WEAKREF) return -1;
  return static_cast<CWeakRef*>(v->pObj)->LiveTarget() ? 1 : 0;
}
}  // namespace

void F_WeakRefAlive(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc != 1) {
    ReportRuntimeError("incorrect number of arguments to weak_ref_alive");
    return;
  }
  int state = WeakRefState(&args[0]);
  if (state >= 0) RValue_SetBool(&result, state == 1);
}

void F_WeakRefAnyAlive(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1 || argc > 3) {
    ReportRuntimeError("incorrect number of arguments to weak_ref_any_alive");
    return;
  }
  if (RValue_Kind(&args[0]) != VALUE_ARRAY) {
    ReportRuntimeError("first argument to weak_ref_any_alive is not an array");
    return;
  }
  RefDynamicArrayOfRValue* a = args[0].pArray;
  if (!a || !a->m_pElements) {
    ReportRuntimeError("array passed to weak_ref_any_alive is invalid");
    return;
  }
  int64_t L = a->m_length;
  int64_t offset = argc > 1 ? QXGetArgInt32(args, 1) : 0;
  int64_t count = argc > 2 ? QXGetArgInt32(args, 2) : L;
  int64_t start = offset > 0 ? offset : 0;
  if (start >= L) return;
  int64_t n = count + offset < L ? count + (offset < 0 ? offset : 0) : L - start;
  if (n > L - start) n = L - start;
  if (n <= 0) return;
  bool any = false;
  for (int64_t k = 0; k < n; ++k) {
    int state = WeakRefState(&a->m_pElements[start + k]);
    if (state < 0) return;  // anything but a weak reference: undefined for good
    any = any || state == 1;
  }
  RValue_SetBool(&result, any);
}
