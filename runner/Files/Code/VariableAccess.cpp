// Variable access for compiled code and the interpreter: target resolution, slot reads
// with array elements and native properties, validated and raw writes.
#include "Files/Code/VariableAccess.h"

#include <cstring>
#include <initializer_list>

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/Error.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Room/Room.h"

VariableAccessState g_VariableAccess;

namespace {
inline bool IsInstance(const QXObjectBase* o) { return o && o->m_kind == OBJECT_KIND_INSTANCE; }

// Not destroyed, deactivated or awaiting deferred destruction.
inline bool IsLive(const CInstance* inst) { return (inst->m_instFlags & INSTFLAG_INACTIVE_MASK) == 0; }

// What a lookup by id still finds: deactivated instances are found, dead ones are not.
inline bool IsFindable(const CInstance* inst) {
  return (inst->m_instFlags & (INSTFLAG_DESTROYED | INSTFLAG_DESTROY_DEFERRED)) == 0;
}

inline bool IsInstanceBuiltin(int id) { return id >= 0 && id < g_Variables.instanceBuiltinCount; }

inline bool IsNumberLike(uint32_t k) {
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL || k == VALUE_REF;
}

inline bool IsProperty(const RValue* v) {
  return RValue_Kind(v) == VALUE_OBJECT && v->pObj && v->pObj->m_kind == OBJECT_KIND_PROPERTY;
}

inline void MarkUnset(RValue* v) {
  RValue_FreeIfCounted(v);
  RValue_InitUnset(v);
}

// Sets and restores the current owner around one slot access, also when an error
// leaves the access.
struct OwnerScope {
  QXObjectBase* saved;
  explicit OwnerScope(QXObjectBase* owner) : saved(g_VariableAccess.owner) { g_VariableAccess.owner = owner; }
  ~OwnerScope() { g_VariableAccess.owner = saved; }
  OwnerScope(const OwnerScope&) = delete;
  OwnerScope& operator=(const OwnerScope&) = delete;
};

QXObjectBase* BarrierOwner() { return g_VariableAccess.owner ? g_VariableAccess.owner : g_Globals.global; }

// A new empty array without owner in the value; the owner of the holder records it.
RefDynamicArrayOfRValue* NewArrayIn(RValue* value, QXObjectBase* barrierParent) {
  RefDynamicArrayOfRValue* a = RefArray_New();
  RValue_SetArray(value, a);
  GC_WriteBarrier(barrierParent, a);
  return a;
}

bool MatchesObject(const CInstance* inst, int objectIndex) {
  CObject* o = inst->m_pObject;
  return o && (o->m_index == objectIndex || Object_IsChildOf(o, objectIndex));
}

CInstance* FirstLiveMatch(const InstanceArray& queue, int objectIndex) {
  for (int i = 0; i < queue.count; ++i) {
    CInstance* inst = queue.items[i];
    if (IsLive(inst) && MatchesObject(inst, objectIndex)) return inst;
  }
  return nullptr;
}

CInstance* FirstLiveOnList(const CObject* o) {
  for (CObjectInstanceNode* n = o->m_allInstances.first; n; n = n->next) {
    if (IsLive(n->inst)) return n->inst;
  }
  return nullptr;
}

// The first live instance of an object: its list, then the instances whose change to
// it is pending, then those waiting to be reactivated.
CInstance* FirstLiveOfObject(int objectIndex) {
  if (CObject* o = Object_FindByIndex(objectIndex)) {
    if (CInstance* inst = FirstLiveOnList(o)) return inst;
  }
  if (CInstance* inst = FirstLiveMatch(g_Instances.pendingObjectChange, objectIndex)) return inst;
  return FirstLiveMatch(g_Instances.pendingActivation, objectIndex);
}

CInstance* FirstLiveInRoom() {
  for (CInstance* inst = g_Room.current->m_active.head; inst; inst = inst->m_pRoomNext) {
    if (IsLive(inst)) return inst;
  }
  return nullptr;
}

// A free slot of the name table has no name; messages print it as a C library prints
// a null text.
const char* VariableNameForMessage(int id) {
  const char* name = Variable_GetName(nullptr, id);
  return name ? name : "(null)";
}

const char* ObjectNameOrNull(int index) {
  CObject* o = Object_FindByIndex(index);
  return o && o->m_pName ? o->m_pName : "(null)";
}

// A failed read starts from a clean record, so that its message names this read's
// fault and not one left by an earlier access.
void ClearReadFailure() {
  g_Arrays.outOfRange.set = false;
  g_VariableAccess.noInstance = false;
}

void ReportReadFailure(int target, int id, int arrayIndex) {
  if (g_Arrays.outOfRange.set) {
    ReportRuntimeError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_Arrays.outOfRange.index,
                       g_Arrays.outOfRange.length, target, id, id, arrayIndex);
  } else if (g_VariableAccess.noInstance) {
    ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target, ObjectNameOrNull(target));
  } else {
    ReportRuntimeError("Variable Get %d (%d, %d)", target, id, arrayIndex);
  }
}

// Calls a native property's getter with its bound self, or with self when none is bound.
bool ReadNativeProperty(QXObjectBase* prop, QXObjectBase* self, int arrayIndex, RValue* out) {
  QXObjectBase* bound;
  PFUNC_NativeProperty getter = NativeProperty_Resolve(prop, NATIVE_PROPERTY_GETTER, self, &bound);
  if (!getter) return false;
  MarkUnset(out);
  NativeProperty_CallGetter(getter, bound, out, arrayIndex);
  return true;
}

void OutReference(RValue* out, RValue* target) { RValue_SetSlotReference(out, target); }
}  // namespace

// --- slot reads --------------------------------------------------------------------------------

bool RefArray_ReadElement(RValue* out, RefDynamicArrayOfRValue* a, int index, QXObjectBase* self) {
  if (!a || index < 0 || index >= a->m_length) return false;
  RValue* element = &a->m_pElements[index];
  if (IsProperty(element)) return ReadNativeProperty(element->pObj, self, ARRAY_INDEX_NO_INDEX, out);
  RValue_Assign(out, element);
  return true;
}

bool RValue_GetProperty(RValue* out, RValue* slot, QXObjectBase* self, int arrayIndex, bool prepare, bool grow) {
  const bool indexed = arrayIndex != ARRAY_INDEX_NO_INDEX;
  if (indexed && (RValue_Kind(slot) != VALUE_ARRAY || !slot->pArray)) {
    if (prepare) {
      NewArrayIn(slot, BarrierOwner());
    } else if (!IsProperty(slot)) {
      if (RValue_Kind(slot) == VALUE_ARRAY) {  // an array value without storage has no elements
        g_Arrays.outOfRange = {true, arrayIndex, 0};
        RValue_FreeIfCounted(out);
        RValue_InitReal(out, 0.0);
        return false;
      }
      ReportRuntimeError("trying to index a variable which is not an array");
      return false;
    }
  }

  if (RValue_Kind(slot) == VALUE_ARRAY && slot->pArray) {
    RefDynamicArrayOfRValue* a = slot->pArray;
    RefArray_SetOwnerIfNone(a);
    if (!indexed) {
      RValue_Assign(out, slot);
      return true;
    }
    if (arrayIndex >= 0) {
      if (prepare && grow) {
        // Clone before growing: growing first would lengthen the array the other
        // holders still share.
        if (g_Arrays.copyOnWrite && a->m_pOwner != g_Call.self && a->m_refCount != 1) {
          a = RefArray_Copy(a, g_Call.self, 0, 0x7FFFFFFF);
          slot->pArray = a;
          GC_WriteBarrier(BarrierOwner(), a);
        }
        if (arrayIndex >= a->m_length) RefArray_Resize(a, arrayIndex + 1);
      }
      if (arrayIndex < a->m_length) {
        RValue* element = &a->m_pElements[arrayIndex];
        if (!prepare) return RefArray_ReadElement(out, a, arrayIndex, self);
        if (RValue_Kind(element) != VALUE_ARRAY) NewArrayIn(element, a);
        OutReference(out, element);
        return true;
      }
    }
    g_Arrays.outOfRange = {true, arrayIndex, a->m_length};
    RValue_FreeIfCounted(out);
    RValue_InitReal(out, 0.0);
    return false;
  }

  if (IsProperty(slot)) return ReadNativeProperty(slot->pObj, self, arrayIndex, out);
  RValue_Assign(out, slot);
  return true;
}

RValue* Variable_NumberSlotForUpdate(QXObjectBase* obj, int id) {
  // The kind and the id first: they rule out built-in variables without reading more
  // of the record.
  if (!obj) return nullptr;
  if (obj->m_kind == OBJECT_KIND_INSTANCE) {
    if (IsInstanceBuiltin(id)) return nullptr;
    const RollbackManagedObjectLock& lock = g_VariableAccess.rollbackLock;
    if (lock.managedSession && (static_cast<CInstance*>(obj)->m_instFlags & INSTFLAG_MANAGED)) return nullptr;
  } else if (obj->m_kind != OBJECT_KIND_STRUCT) {
    return nullptr;
  }
  if (obj->m_pDense) return nullptr;
  RValue* slot = obj->FindSlot(id);
  if (!slot) return nullptr;
  const uint32_t k = RValue_Kind(slot);
  return k == VALUE_REAL || k == VALUE_INT32 || k == VALUE_INT64 || k == VALUE_BOOL ? slot : nullptr;
}

bool Variable_GetOnInstance(QXObjectBase* obj, int id, int arrayIndex, RValue* out, bool prepare, bool grow) {
  MarkUnset(out);
  if (!obj) return false;
  if (IsInstance(obj) && IsInstanceBuiltin(id)) {
    TGetVarRoutine getter = g_Variables.builtins[id].getter;
    return getter ? getter(obj, arrayIndex, out) : false;
  }
  OwnerScope owner(obj);
  RValue* slot = obj->FindSlot(id);
  if (!slot) {
    // Inherited read: the first prototype holding the member owns the access.
    for (QXObjectBase* p = obj->m_pPrototype; p; p = p->m_pPrototype) {
      slot = p->FindSlot(id);
      if (slot) {
        g_VariableAccess.owner = p;
        break;
      }
    }
  }
  if (!slot) {
    if (!prepare) return false;
    g_VariableAccess.owner = obj;
    slot = obj->GetOrCreateSlot(id);
    NewArrayIn(slot, obj);
  }
  return RValue_GetProperty(out, slot, obj, arrayIndex, prepare, grow);
}

bool Variable_GetOnInstanceId(int target, int id, int arrayIndex, RValue* out, bool prepare, bool grow) {
  ClearReadFailure();
  QXObjectBase* obj = nullptr;
  if (target == TARGET_ALL) {
    if (!g_Room.current) return false;
    obj = FirstLiveInRoom();
  } else if (target == TARGET_GLOBAL) {
    obj = g_Globals.global;
  } else if (target == TARGET_NOONE) {
    RValue_FreeIfCounted(out);
    RValue_InitUndefined(out);
    return true;
  } else if (target >= 0 && target < INSTANCE_ID_BASE) {
    obj = FirstLiveOfObject(target);
    if (!obj) return true;
  } else if (target >= INSTANCE_ID_BASE) {
    CInstance* inst = CInstance_FindById(target);
    if (!inst || !IsFindable(inst)) return true;
    obj = inst;
  }
  if (obj && Variable_GetOnInstance(obj, id, arrayIndex, out, prepare, grow)) return true;
  ReportReadFailure(target, id, arrayIndex);
  return false;
}

QXObjectBase* Variable_FindReadTarget(int target) {
  if (target == TARGET_ALL) return g_Room.current ? FirstLiveInRoom() : nullptr;
  if (target == TARGET_GLOBAL) return g_Globals.global;
  if (target >= 0 && target < INSTANCE_ID_BASE) return FirstLiveOfObject(target);
  if (target >= INSTANCE_ID_BASE) {
    CInstance* inst = CInstance_FindById(target);
    return inst && IsFindable(inst) ? inst : nullptr;
  }
  return nullptr;
}

bool Variable_GetOnTargetChecked(const RValue* target, int id, int arrayIndex, RValue* out, bool prepare, bool grow) {
  ClearReadFailure();
  bool ok;
  int t;
  if (RValue_Kind(target) == VALUE_OBJECT) {
    t = Instance_IdOf(target->pObj);
    ok = Variable_GetOnInstance(target->pObj, id, arrayIndex, out, prepare, grow);
  } else {
    t = RValue_ToInt32(target);
    ok = Variable_GetOnInstanceId(t, id, arrayIndex, out, prepare, grow);
  }
  if (ok) return true;
  if (g_Arrays.outOfRange.set) {
    ReportRuntimeError("Variable Index [%d] out of range [%d] - %d.%d(%d,%d)", g_Arrays.outOfRange.index,
                       g_Arrays.outOfRange.length, t, id, id, arrayIndex);
  } else if (g_VariableAccess.noInstance) {
    ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", t, ObjectNameOrNull(t));
  } else {
    ReportRuntimeError("Unable to get variable %s from object %p\n", VariableNameForMessage(id),
                       (void*)g_Call.self);
  }
  return false;
}

bool Variable_GetOnTarget(const RValue* target, int id, int arrayIndex, RValue* out, QXObjectBase* self,
                          QXObjectBase* other) {
  const uint32_t k = RValue_Kind(target);
  if (k == VALUE_OBJECT) return Variable_GetOnInstance(target->pObj, id, arrayIndex, out, false, false);
  if (!IsNumberLike(k)) return false;
  int t = RValue_ToInt32(target);
  if (t == TARGET_SELF) {
    t = Instance_IdOf(self);
  } else if (t == TARGET_OTHER) {
    t = Instance_IdOf(other);
  }
  return Variable_GetChecked(t, id, arrayIndex, out);
}

bool Variable_GetGlobal(int id, int arrayIndex, RValue* out, bool prepare, bool grow) {
  if (!g_Globals.global) return false;
  MarkUnset(out);
  RValue* slot = g_Globals.global->GetOrCreateSlot(id);
  if (prepare && RValue_Kind(slot) != VALUE_ARRAY) NewArrayIn(slot, g_Globals.global);
  bool ok;
  {
    OwnerScope owner(g_Globals.global);
    ok = RValue_GetProperty(out, slot, g_Globals.global, arrayIndex, prepare, grow);
  }
  g_VariableAccess.owner = nullptr;
  if (RValue_Kind(out) == VALUE_UNSET) {
    // An unset global named like a built-in function reads as that function.
    int index = -1;
    if (Function_ResolveName(Variable_GetName(nullptr, id), &index) && index >= 0 && index < g_Functions.count &&
        Method_FromNumber(out, nullptr, index)) {
      return true;
    }
  }
  return ok;
}

bool Variable_GetOnTargetId(int target, int id, int arrayIndex, RValue* out, bool prepare, bool grow) {
  ClearReadFailure();
  QXObjectBase* obj = nullptr;
  if (target == TARGET_ALL) {
    if (!g_Room.current) return false;
    obj = FirstLiveInRoom();
    if (!obj) return false;
  } else if (target >= 0 && target < INSTANCE_ID_BASE) {
    obj = FirstLiveOfObject(target);
  } else if (target >= INSTANCE_ID_BASE) {
    CInstance* inst = CInstance_FindById(target);
    if (inst && IsFindable(inst)) obj = inst;
  }
  if (!obj) {
    g_VariableAccess.noInstance = true;
    return false;
  }
  return Variable_GetOnInstance(obj, id, arrayIndex, out, prepare, grow);
}

bool Variable_GetChecked(int target, int id, int arrayIndex, RValue* out) {
  if (Variable_GetOnTargetId(target, id, arrayIndex, out, false, false)) return true;
  ReportReadFailure(target, id, arrayIndex);
  return false;
}

// --- writes --------------------------------------------------------------------------------------

bool QXObjectBase::SetVariable(int id, int arrayIndex, RValue* value) {
  if (m_kind == OBJECT_KIND_INSTANCE) {
    CInstance* inst = static_cast<CInstance*>(this);
    const RollbackManagedObjectLock& lock = g_VariableAccess.rollbackLock;
    if (lock.managedSession && (inst->m_instFlags & INSTFLAG_MANAGED)) {
      if (lock.lockCount > 0) {
        ReportRuntimeError("Writing to variable '%s' in managed object '%s' which is read-only. %s",
                           VariableNameForMessage(id), Object_GetName(inst->object_index), lock.reason);
        return true;
      }
      if (RValue_Kind(value) == VALUE_REF) {
        CInstance* referenced = CInstance_FindById(value->v32);
        if (referenced && !(referenced->m_instFlags & INSTFLAG_MANAGED)) {
          ReportRuntimeError("Writing reference to unmanaged object '%s' to variable '%s' in managed object '%s'.",
                             Object_GetName(referenced->object_index), VariableNameForMessage(id),
                             Object_GetName(inst->object_index));
          return true;
        }
      }
    }
    if (IsInstanceBuiltin(id)) {
      const BuiltinVariableEntry& e = g_Variables.builtins[id];
      if (!e.setter) {
        ReportRuntimeError("unable to set built in variable %s\n", e.name ? e.name : "");
        return false;
      }
      return e.setter(this, arrayIndex, value);
    }
  }
  GCRootScope root(this);
  RValue* slot = FindSlot(id);
  if (!slot && m_pPrototype) {
    // A native property on the prototype takes the write, so that its setter runs.
    RValue* inherited = m_pPrototype->FindSlot(id);
    if (inherited && IsProperty(inherited)) slot = inherited;
  }
  if (!slot) slot = GetOrCreateSlot(id);
  RefArray_SetElement(slot, value, this, arrayIndex);
  return true;
}

bool Variable_SetOnInstances(int target, int id, int arrayIndex, RValue* value) {
  bool result = false;
  if (target == TARGET_ALL) {
    if (!g_Room.current) return false;
    bool any = false;
    for (CInstance* inst = g_Room.current->m_active.head; inst;) {
      CInstance* next = inst->m_pRoomNext;
      if (IsLive(inst)) {
        any = true;
        result = inst->SetVariable(id, arrayIndex, value);
      }
      inst = next;
    }
    if (!any) ReportRuntimeError("Unable to find any instance for object index '%d'", target);
    return result;
  }
  if (target >= INSTANCE_ID_BASE) {
    CInstance* inst = CInstance_FindById(target);
    if (!inst) {
      ReportRuntimeError("Unable to find any instance for object index '%d'", target);
      return false;
    }
    if (!IsFindable(inst)) return false;
    return inst->SetVariable(id, arrayIndex, value);
  }
  if (target < 0) return false;

  bool any = false;
  if (CObject* o = Object_FindByIndex(target)) {
    for (CObjectInstanceNode* n = o->m_allInstances.first; n;) {
      CInstance* inst = n->inst;
      n = n->next;
      if (IsLive(inst)) {
        any = true;
        result = inst->SetVariable(id, arrayIndex, value);
      }
    }
  }
  for (const InstanceArray* queue : {&g_Instances.pendingObjectChange, &g_Instances.pendingActivation}) {
    for (int i = 0; i < queue->count; ++i) {
      CInstance* inst = queue->items[i];
      if (IsLive(inst) && MatchesObject(inst, target)) {
        any = true;
        result = inst->SetVariable(id, arrayIndex, value);
      }
    }
  }
  if (!any) {
    ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target, ObjectNameOrNull(target));
  }
  return result;
}

bool Variable_SetOnTargetChecked(const RValue* target, int id, int arrayIndex, RValue* value) {
  const uint32_t k = RValue_Kind(target);
  if (IsNumberLike(k)) return Variable_SetOnInstances(RValue_ToInt32(target), id, arrayIndex, value);
  if (k == VALUE_OBJECT && target->pObj) return target->pObj->SetVariable(id, arrayIndex, value);
  return false;
}

bool Variable_SetOnTarget(const RValue* target, int id, int arrayIndex, RValue* value) {
  if (RValue_Kind(target) == VALUE_OBJECT) return target->pObj && target->pObj->SetVariable(id, arrayIndex, value);
  return Variable_SetOnInstancesDirect(RValue_ToInt32(target), id, arrayIndex, value);
}

namespace {
void RawWrite(CInstance* inst, int id, int arrayIndex, RValue* value) {
  GCRootScope root(inst);
  RefArray_SetElement(inst->GetOrCreateSlot(id), value, inst, arrayIndex);
}
}  // namespace

bool Variable_SetOnInstancesDirect(int target, int id, int arrayIndex, RValue* value) {
  if (target == TARGET_ALL) {
    if (!g_Room.current) return true;
    for (CInstance* inst = g_Room.current->m_active.head; inst;) {
      CInstance* next = inst->m_pRoomNext;
      if (IsLive(inst)) RawWrite(inst, id, arrayIndex, value);
      inst = next;
    }
    return true;
  }
  if (target >= INSTANCE_ID_BASE) {
    CInstance* inst = CInstance_FindById(target);
    if (inst && IsFindable(inst)) RawWrite(inst, id, arrayIndex, value);
    return true;
  }
  if (target < 0) return false;
  if (CObject* o = Object_FindByIndex(target)) {
    for (CObjectInstanceNode* n = o->m_allInstances.first; n;) {
      CInstance* inst = n->inst;
      n = n->next;
      if (IsLive(inst)) RawWrite(inst, id, arrayIndex, value);
    }
  }
  for (int i = 0; i < g_Instances.pendingObjectChange.count; ++i) {
    CInstance* inst = g_Instances.pendingObjectChange.items[i];
    if (IsLive(inst) && MatchesObject(inst, target)) RawWrite(inst, id, arrayIndex, value);
  }
  return true;
}

bool Variable_SetGlobalByIndex(int id, int arrayIndex, RValue* value) {
  if (!g_Globals.global) return false;
  GCRootScope root(g_Globals.global);
  RValue* slot = g_Globals.global->GetOrCreateSlot(id);
  const bool wasUnset = RValue_Kind(slot) == VALUE_UNSET;
  const uint32_t flags = slot->flags;
  RefArray_SetElement(slot, value, g_Globals.global, arrayIndex);
  slot->flags = wasUnset ? 7u : flags;
  return true;
}

// --- instances a target names ---------------------------------------------------------------------

CInstance* Instance_FindByObjectOrId(int target) {
  if (target >= 0 && target < INSTANCE_ID_BASE) {
    if (CObject* o = Object_FindByIndex(target)) {
      if (CInstance* candidate = FirstLiveOnList(o)) {
        if (CInstance* changed = FirstLiveMatch(g_Instances.pendingObjectChange, target)) candidate = changed;
        if (CInstance* reactivated = FirstLiveMatch(g_Instances.pendingActivation, target)) candidate = reactivated;
        return candidate;
      }
    }
  }
  if (CInstance* inst = CInstance_FindById(target)) return inst;
  ReportRuntimeError("Unable to find any instance for object index '%d' name '%s'", target, ObjectNameOrNull(target));
  return nullptr;
}

const char* Instance_DescribeTarget(QXObjectBase* self, QXObjectBase* other, int target, int) {
  QXObjectBase* obj = Instance_FirstForTarget(self, other, target);
  if (obj) {
    if (obj->m_kind == OBJECT_KIND_INSTANCE) return Object_GetName(static_cast<CInstance*>(obj)->object_index);
    if (obj->m_kind == OBJECT_KIND_ACCESSOR) return "accessor";
    if (obj->m_kind == OBJECT_KIND_SCRIPTREF) return "function";
    if (const char* name = obj->m_pClassName) {
      static const char kScriptPrefix[] = "kts_Script_";
      if (std::strncmp(name, kScriptPrefix, sizeof(kScriptPrefix) - 1) == 0) name += sizeof(kScriptPrefix) - 1;
      static const char kStructPrefix[] = "___struct___";
      if (std::strncmp(name, kStructPrefix, sizeof(kStructPrefix) - 1) == 0) return "struct";
      return name;
    }
  }
  g_VariableAccess.noInstance = true;
  return "<unknown_object>";
}

QXObjectBase* Instance_FirstForTarget(QXObjectBase* self, QXObjectBase* other, int target) {
  InstanceIterator it;
  it.Init(target, self, other);
  return it.Current();
}

int32_t Instance_IdOf(QXObjectBase* obj) { return IsInstance(obj) ? static_cast<CInstance*>(obj)->id : -1; }
