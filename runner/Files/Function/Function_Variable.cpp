// Variable and struct reflection: the globals, the variables of an instance or struct
// by name or by hash, the static struct of a constructor or function, and deep copies
// of values.
//
// A name resolves among the built-in variable names first, then among the script
// variable names; readers never add a name, writers do.
#include <cstring>
#include <vector>

#include "Files/Code/ArgGetters.h"
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/Property.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/Variable.h"
#include "Files/Code/VariableAccess.h"
#include "Files/Function/Function_MiscTable.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Script/Script.h"
#include "Platform/HashMap.h"

namespace {
inline bool IsInstance(const QXObjectBase* obj) { return obj && obj->m_kind == OBJECT_KIND_INSTANCE; }

// The id of a name without adding it; -1 for an unknown name.
int FindId(const char* name) {
  if (!name) return -1;
  const int id = Variable_FindBuiltInIndex(name);
  return id >= 0 ? id : Variable_FindIdByName(name);
}
inline bool IsBuiltin(int id) { return id >= 0 && id < VARIABLE_SCRIPT_BASE; }
inline bool IsInstanceBuiltin(int id) { return id >= 0 && id < g_Variables.instanceBuiltinCount; }

// Names beginning with "@@" are the runtime's own members.
bool RefuseInternalName(const char* name) {
  if (name && name[0] == '@' && name[1] == '@') {
    ReportRuntimeError("illegal to use internal names (names that start with @@)");
    return true;
  }
  return false;
}

// The result of a read: the value, or undefined when it is not set.
void SetResult(RValue& result, const RValue* value) {
  if (RValue_Kind(value) == VALUE_UNSET) {
    RValue_SetUndefined(&result);
  } else {
    RValue_Assign(&result, value);
  }
}

// An object value is its own target; anything else is an instance target number
// resolved to its first active instance.
QXObjectBase* ResolveTarget(RValue* args, int i, QXObjectBase* self, QXObjectBase* other) {
  if (RValue_Kind(&args[i]) == VALUE_OBJECT) return args[i].pObj;
  InstanceIterator it;
  it.Init(QXGetArgInt32(args, i), self, other);
  for (QXObjectBase* obj = it.Current(); obj; it.Next(), obj = it.Current()) {
    if (!IsInstance(obj) || static_cast<CInstance*>(obj)->IsActive()) return obj;
  }
  return nullptr;
}

// Reads the variable on the target: built-in getters on instances, else the own slot,
// then the prototype chain. False when nothing set is there.
bool ReadOn(QXObjectBase* obj, int id, RValue* out) {
  if (!obj || id < 0) return false;
  return Variable_GetOnInstance(obj, id, ARRAY_INDEX_NO_INDEX, out, false, false) && RValue_Kind(out) != VALUE_UNSET;
}

bool ExistsOn(QXObjectBase* obj, int id) {
  if (IsInstance(obj)) {
    RValueHolder value;
    return ReadOn(obj, id, value.get());
  }
  for (QXObjectBase* o = obj; o; o = o->m_pPrototype) {
    const RValue* slot = o->FindSlot(id);
    if (slot && RValue_Kind(slot) != VALUE_UNSET) return true;
  }
  return false;
}

// The name a slot-map entry prints with; null for an id without a known name.
const char* EntryName(int id) {
  const char* name = Variable_GetName(nullptr, id);
  if (!name || (name[0] == '<' && name[1] == 'u')) return nullptr;
  return name;
}

// The ids of the object's slot map in map order, taken when it is made: the walks
// over it see the names the object had then, whatever their callbacks change. Structs
// of up to 64 members need no allocation.
class SlotIds {
 public:
  explicit SlotIds(QXObjectBase* obj) {
    if (!obj || !obj->m_pSlotMap) return;
    const int n = obj->m_pSlotMap->Count();
    if (n > kInline) m_heap.reserve((size_t)n);
    obj->m_pSlotMap->ForEach([&](int32_t id, RValue*) {
      if (n > kInline) {
        m_heap.push_back(id);
      } else {
        m_inline[m_count] = id;
      }
      ++m_count;
    });
  }
  const int* begin() const { return m_heap.empty() ? m_inline : m_heap.data(); }
  const int* end() const { return begin() + m_count; }

 private:
  static constexpr int kInline = 64;
  int m_inline[kInline];
  std::vector<int> m_heap;
  int m_count = 0;
};

// --- variable_clone ----------------------------------------------------------------------------
// The depth that the recursion may reach whatever a script asks for: far beyond any
// real value, well inside the thread's stack.
constexpr int kCloneDepthLimit = 1024;

class Cloner {
 public:
  void Copy(RValue* out, const RValue* v, int depth) {
    const uint32_t kind = RValue_Kind(v);
    if (kind == VALUE_UNSET) {
      ReportRuntimeError("STRING argument is unset");
      return;
    }
    if (depth <= 0) {
      RValue_Assign(out, v);
      return;
    }
    if (kind == VALUE_ARRAY && v->pArray) {
      CopyArray(out, v->pArray, depth);
    } else if (kind == VALUE_OBJECT && v->pObj && TakesStructPath(v->pObj)) {
      CopyStruct(out, v->pObj, depth);
    } else {
      RValue_Assign(out, v);
    }
  }

 private:
  // Structs, and method values and instances as plain structs of their variables.
  static bool TakesStructPath(const QXObjectBase* obj) {
    return obj->m_kind == OBJECT_KIND_STRUCT || obj->m_kind == OBJECT_KIND_INSTANCE ||
           obj->m_kind == OBJECT_KIND_SCRIPTREF;
  }

  QXObjectBase* Seen(const void* source) {
    QXObjectBase** found = m_seen.Find(source);
    return found ? *found : nullptr;
  }

  void CopyArray(RValue* out, RefDynamicArrayOfRValue* source, int depth) {
    if (QXObjectBase* copy = Seen(source)) {
      RValue_SetArray(out, static_cast<RefDynamicArrayOfRValue*>(copy));
      RefArray_IncRef(static_cast<RefDynamicArrayOfRValue*>(copy));
      return;
    }
    RefDynamicArrayOfRValue* copy = RefArray_New();
    copy->m_pOwner = g_Call.self;
    RValue_SetArray(out, copy);
    m_seen.Insert(source, copy);
    // Values copied in while the copy is the owner stack's top record it as their holder.
    GCRootScope root(copy);
    const int n = source->m_length;
    RefArray_Resize(copy, n);
    for (int i = n - 1; i >= 0; --i) {
      // The source may be shorter by now only if the copy ran script code; it never does.
      RValueHolder element;
      Copy(element.get(), &source->m_pElements[i], depth - 1);
      RValue_Assign(RefArray_Element(copy, i), element.get());
    }
  }

  void CopyStruct(RValue* out, QXObjectBase* source, int depth) {
    if (QXObjectBase* copy = Seen(source)) {
      RValue_SetObject(out, copy);
      return;
    }
    RValue_FreeIfCounted(out);
    Object_NewPlain(out);
    QXObjectBase* copy = out->pObj;
    copy->m_pPrototype = nullptr;
    if (source->m_pPrototype) copy->SetPrototype(source->m_pPrototype);
    copy->m_pClassName = source->m_pClassName;
    m_seen.Insert(source, copy);
    GCRootScope root(copy);
    for (int id : SlotIds(source)) {
      const RValue* slot = source->FindSlot(id);
      if (!slot || RValue_Kind(slot) == VALUE_UNSET) continue;
      RValueHolder value;
      if (RValue_Kind(slot) == VALUE_OBJECT && slot->pObj && slot->pObj->m_kind == OBJECT_KIND_SCRIPTREF) {
        CScriptRef* method = static_cast<CScriptRef*>(slot->pObj);
        if (RValue_Kind(&method->m_boundSelf) == VALUE_OBJECT && method->m_boundSelf.pObj == source) {
          Rebind(value.get(), method, copy);
        } else {
          RValue_Assign(value.get(), slot);
        }
      } else {
        Copy(value.get(), slot, depth - 1);
      }
      RValue* target = copy->GetOrCreateSlot(id);
      RValue_Assign(target, value.get());
      target->flags = slot->flags;
    }
  }

  // A method bound to the source becomes the same function bound to the copy.
  static void Rebind(RValue* out, CScriptRef* method, QXObjectBase* self) {
    RValue_NewScriptRef(out);
    CScriptRef* m = static_cast<CScriptRef*>(out->pObj);
    m->m_pClassName = method->m_pClassName;
    m->m_pPrototype = method->m_pPrototype;
    m->m_getHook = method->m_getHook;
    m->m_putHook = method->m_putHook;
    m->m_deleteHook = method->m_deleteHook;
    m->m_flags = method->m_flags;
    m->m_pByteCodeFunction = method->m_pByteCodeFunction;
    m->m_pNativeBuiltin = method->m_pNativeBuiltin;
    m->m_pCompiledFunction = method->m_pCompiledFunction;
    m->m_pHasInstance = method->m_pHasInstance;
    m->m_pConstruct = method->m_pConstruct;
    RValue_Assign(&m->m_scope, &method->m_scope);
    if (RValue_Kind(&m->m_scope) == VALUE_OBJECT && m->m_scope.pObj) GC_WriteBarrier(m, m->m_scope.pObj);
    m->m_pStaticStruct = method->m_pStaticStruct;
    if (m->m_pStaticStruct) GC_WriteBarrier(m, m->m_pStaticStruct);
    if (m->m_pPrototype) GC_WriteBarrier(m, m->m_pPrototype);
    RValue_InitObject(&m->m_boundSelf, self);
    GC_WriteBarrier(m, self);
  }

  // Source array or struct -> its copy: shared references stay shared, cycles close.
  CHashMap<const void*, QXObjectBase*, HashMap_HashPointer> m_seen{64};
};
}  // namespace

// --- the globals --------------------------------------------------------------------------------

void F_VariableGlobalExists(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int id = FindId(QXGetArgString(args, 0));
  bool exists = false;
  if (id >= 0 && g_Globals.global) {
    RValueHolder value;
    if (IsBuiltin(id)) {
      exists = !IsInstanceBuiltin(id) && Variable_GetBuiltInByIndex(g_Globals.global, id, ARRAY_INDEX_NO_INDEX, value.get()) &&
               RValue_Kind(value.get()) != VALUE_UNSET;
    } else {
      const RValue* slot = g_Globals.global->FindSlot(id);
      exists = slot && RValue_Kind(slot) != VALUE_UNSET;
    }
  }
  RValue_SetBool(&result, exists);
}

void F_VariableGlobalGet(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const int id = FindId(QXGetArgString(args, 0));
  RValue_SetUndefined(&result);
  if (id < 0 || !g_Globals.global || IsInstanceBuiltin(id)) return;
  if (IsBuiltin(id)) {
    RValueHolder value;
    if (Variable_GetBuiltInByIndex(g_Globals.global, id, ARRAY_INDEX_NO_INDEX, value.get())) SetResult(result, value.get());
    return;
  }
  if (const RValue* slot = g_Globals.global->FindSlot(id)) SetResult(result, slot);
}

void F_VariableGlobalSet(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  const char* name = QXGetArgString(args, 0);
  if (!g_Globals.global) return;
  const int builtin = Variable_FindBuiltInIndex(name);
  if (builtin < 0) {
    Variable_SetGlobalByIndex(Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, &args[1]);
  } else if (!IsInstanceBuiltin(builtin)) {
    if (!g_Variables.builtins[builtin].setter) {
      ReportRuntimeError("unable to set built in variable %s\n", g_Variables.builtins[builtin].name);
      return;
    }
    Variable_SetBuiltInByIndex(g_Globals.global, builtin, ARRAY_INDEX_NO_INDEX, &args[1]);
  }
}

// --- by name on a target --------------------------------------------------------------------------

void F_VariableInstanceExists(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const int id = FindId(QXGetArgString(args, 1));
  bool exists = false;
  if (id >= 0) {
    if (RValue_Kind(&args[0]) == VALUE_OBJECT) {
      exists = args[0].pObj && ExistsOn(args[0].pObj, id);
    } else {
      // Every instance the target names counts, not only the first.
      InstanceIterator it;
      it.Init(QXGetArgInt32(args, 0), self, other);
      for (QXObjectBase* obj = it.Current(); obj && !exists; it.Next(), obj = it.Current()) {
        if (IsInstance(obj) && !static_cast<CInstance*>(obj)->IsActive()) continue;
        exists = ExistsOn(obj, id);
      }
    }
  }
  RValue_SetBool(&result, exists);
}

void F_VariableInstanceGet(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  const int id = FindId(QXGetArgString(args, 1));
  RValueHolder value;
  if (ReadOn(target, id, value.get())) {
    SetResult(result, value.get());
  } else {
    RValue_SetUndefined(&result);
  }
}

void F_VariableInstanceSet(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const char* name = QXGetArgString(args, 1);
  if (RefuseInternalName(name)) return;
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  if (!target) return;
  target->SetVariable(Variable_GetOrAddId(name), ARRAY_INDEX_NO_INDEX, &args[2]);
}

namespace {
// The assignment of compiled code whose value is used: script variables of structs
// and instances go straight into their slot; built-ins and the globals take the
// checked setter. old receives the value replaced (unset when there was none).
void SetForExpression(RValue* args, QXObjectBase* self, QXObjectBase* other, RValue* old) {
  const char* name = QXGetArgString(args, 1);
  if (RefuseInternalName(name)) return;
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  if (!target) return;
  const int id = Variable_GetOrAddId(name);
  if (!IsBuiltin(id) && target != g_Globals.global) {
    GCRootScope root(target);
    RValue* slot = target->GetOrCreateSlot(id);
    if (old) RValue_Assign(old, slot);
    RefArray_SetElement(slot, &args[2], target, ARRAY_INDEX_NO_INDEX);
    return;
  }
  if (old) ReadOn(target, id, old);
  target->SetVariable(id, ARRAY_INDEX_NO_INDEX, &args[2]);
}
}  // namespace

void F_VariableStructSetPre(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  SetForExpression(args, self, other, nullptr);
  RValue_Assign(&result, &args[2]);
}

void F_VariableStructSetPost(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  RValueHolder old;
  RValue_InitUnset(old.get());
  SetForExpression(args, self, other, old.get());
  RValue_Assign(&result, old.get());
}

void F_VariableInstanceGetNames(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  RefDynamicArrayOfRValue* names = RefArray_New();
  names->m_pOwner = g_Call.self;
  RValue_SetArray(&result, names);
  int n = 0;
  for (int id : SlotIds(target)) {
    const char* name = EntryName(id);
    if (!name) continue;
    RefArray_Resize(names, n + 1);
    RValue_SetStringCopy(RefArray_Element(names, n++), name);
  }
}

void F_VariableInstanceNamesCount(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  RValue_SetReal(&result, !target ? -1 : (target->m_pSlotMap ? target->m_pSlotMap->Count() : 0));
}

void F_VariableStructRemove(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  const char* name = QXGetArgString(args, 1);
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  const int id = FindId(name);
  if (!target || id < 0) return;
  if (!target->RemoveSlot(id) && IsBuiltin(id)) {
    // A built-in name on a struct may have been stored under a script id.
    const int scriptId = Variable_FindIdByName(name);
    if (scriptId >= 0) target->RemoveSlot(scriptId);
  }
}

// --- by hash ------------------------------------------------------------------------------------------

void F_VariableGetHash(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  RValue_SetReal(&result, Variable_GetOrAddId(QXGetArgString(args, 0)));
}

void F_StructGetFromHash(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  RValueHolder value;
  if (ReadOn(target, QXGetArgInt32(args, 1), value.get())) {
    SetResult(result, value.get());
  } else {
    RValue_SetUndefined(&result);
  }
}

void F_StructSetFromHash(RValue&, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  QXObjectBase* target = ResolveTarget(args, 0, self, other);
  const int id = QXGetArgInt32(args, 1);
  if (target && id >= 0) target->SetVariable(id, ARRAY_INDEX_NO_INDEX, &args[2]);
}

// --- walking, statics and copies -----------------------------------------------------------------------

void F_StructForeach(RValue& result, QXObjectBase* self, QXObjectBase* other, int, RValue* args) {
  if (RValue_Kind(&args[0]) != VALUE_OBJECT || !args[0].pObj) {
    ReportRuntimeError("struct_foreach :: argument 0 should be of type struct");
    return;
  }
  QXObjectBase* target = args[0].pObj;
  RValueHolder keep;  // the struct stays alive while callbacks run
  RValue_Assign(keep.get(), &args[0]);
  RValueHolder callee;
  if (RValue* fn = QXGetArgFunction(args, 1, self, other)) RValue_Assign(callee.get(), fn);
  if (RValue_Kind(callee.get()) == VALUE_UNDEFINED) return;
  // The callback may add or remove members: the walk goes over the names the struct
  // had when it began, and passes over those removed meanwhile.
  const SlotIds ids(target);
  for (int id : ids) {
    const RValue* slot = target->FindSlot(id);
    if (!slot) continue;
    RValueHolder name, value, callResult;
    const char* text = Variable_GetName(nullptr, id);
    RValue_SetStringCopy(name.get(), text ? text : "");
    RValue_Assign(value.get(), slot);
    RValue* callArgs[2] = {name.get(), value.get()};
    Method_Call(self, other, callResult.get(), 2, callee.get(), callArgs);
  }
  RValue_SetUndefined(&result);
}

void F_StaticGet(RValue& result, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  QXObjectBase* statics = nullptr;
  if (RValue_Kind(&args[0]) == VALUE_OBJECT) {
    if (args[0].pObj && !IsInstance(args[0].pObj)) statics = args[0].pObj->m_pPrototype;
  } else {
    statics = Script_GetStaticStruct(QXGetArgInt32(args, 0));
  }
  if (statics) {
    RValue_SetObject(&result, statics);
  } else {
    RValue_SetUndefined(&result);
  }
}

void F_StaticSet(RValue&, QXObjectBase*, QXObjectBase*, int, RValue* args) {
  QXObjectBase* target = QXGetArgStruct(args, 0);
  QXObjectBase* statics = QXGetArgStruct(args, 1);
  if (target && statics) target->SetPrototype(statics);
}

void F_VariableClone(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  if (argc < 1) {
    RValue_SetUndefined(&result);
    return;
  }
  int depth = argc > 1 ? QXGetArgInt32(args, 1) : 128;
  if (depth < 0) depth = 0;
  if (depth > kCloneDepthLimit) depth = kCloneDepthLimit;
  Cloner cloner;
  RValueHolder copy;
  cloner.Copy(copy.get(), &args[0], depth);
  RValue_Assign(&result, copy.get());
}
