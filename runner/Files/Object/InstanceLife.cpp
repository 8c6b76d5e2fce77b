// Instance creation, object change and destruction, with the events each performs.
// Creation is immediate; an object change re-links the per-object lists only after
// the stage, and a destroyed instance stays listed until the room's removal pass.
#include "Files/Code/Array.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Room/Room.h"
#include "Files/Run/GameFile.h"

// --- creation ------------------------------------------------------------------------------

CInstance* Instance_CreateDepth(int objectIndex, float x, float y, int depth, QXObjectBase* sequenceInstance,
                                QXObjectBase* initStruct) {
  CRoom* room = g_Room.current;
  if (!room) return nullptr;
  if (!Object_Exists(objectIndex)) {
    ReportRuntimeError("Creating instance for non-existing object: %d", objectIndex);
    return nullptr;
  }
  return Instance_FinishCreation(room->CreateInstanceAtDepth(x, y, depth, objectIndex), sequenceInstance,
                                 initStruct);
}

CInstance* Instance_FinishCreation(CInstance* inst, QXObjectBase* sequenceInstance, QXObjectBase* initStruct) {
  if (sequenceInstance) {
    inst->m_instFlags |= INSTFLAG_SEQUENCE_MADE | INSTFLAG_IN_SEQUENCE | INSTFLAG_SEQUENCE_MADE2;
    inst->m_pSequenceInstance = sequenceInstance;
    GC_WriteBarrier(inst, sequenceInstance);
  }
  Perform_Event(inst, inst, EVENT_PRE_CREATE, 0);
  Instance_CopyStructVariables(inst, initStruct);
  Perform_Event(inst, inst, EVENT_CREATE, 0);
  inst->m_instFlags |= INSTFLAG_CREATED;
  return inst;
}

namespace {
// The instance's variable write without an array index: built-in variables through
// their setters, everything else into the instance's own slot.
RValue* WriteVariable(CInstance* inst, int id, RValue* value) {
  if (id >= 0 && id < VARIABLE_BUILTIN_LIMIT) {
    if (id < g_Variables.builtinCount && g_Variables.builtins[id].setter) {
      Variable_SetBuiltInByIndex(inst, id, ARRAY_INDEX_NO_INDEX, value);
    }
    return nullptr;
  }
  RValue* slot = inst->GetVarRefForWrite(id);
  RValue_Assign(slot, value);
  return slot;
}

// A method value the init struct handed over is bound to the instance instead.
void RebindMethod(CInstance* inst, QXObjectBase* initStruct, RValue* slot) {
  if ((slot->kind & KIND_MASK) != VALUE_OBJECT || !slot->pObj || slot->pObj->m_kind != OBJECT_KIND_SCRIPTREF) return;
  CScriptRef* method = static_cast<CScriptRef*>(slot->pObj);
  if ((method->m_boundSelf.kind & KIND_MASK) != VALUE_OBJECT || method->m_boundSelf.pObj != initStruct) return;
  CScriptRef* copy = new CScriptRef(DEFAULT_SLOT_COUNT, VALUE_UNSET);
  copy->m_pByteCodeFunction = method->m_pByteCodeFunction;
  copy->m_pNativeBuiltin = method->m_pNativeBuiltin;
  copy->m_pCompiledFunction = method->m_pCompiledFunction;
  copy->m_pHasInstance = method->m_pHasInstance;
  copy->m_pConstruct = method->m_pConstruct;
  copy->m_flags |= method->m_flags & OBJFLAG_METHOD_NEGATIVE_INDEX;
  {
    GCRootScope root(copy);
    RValue_Assign(&copy->m_scope, &method->m_scope);
  }
  copy->m_pStaticStruct = method->m_pStaticStruct;
  GC_WriteBarrier(copy, copy->m_pStaticStruct);
  RValue_SetObject(&copy->m_boundSelf, inst, copy);
  RValue_SetObject(slot, copy, inst);
  RValue_SetObject(&method->m_boundSelf, inst, method);
}
}  // namespace

void Instance_CopyStructVariables(CInstance* inst, QXObjectBase* initStruct) {
  if (!inst || !initStruct) return;
  GCRootScope root(inst);
  auto copyOne = [&](int32_t id, RValue* value) {
    if ((value->kind & KIND_MASK) == VALUE_UNSET) return;
    if (RValue* slot = WriteVariable(inst, id, value)) RebindMethod(inst, initStruct, slot);
  };
  if (initStruct->m_pSlotMap) {
    initStruct->m_pSlotMap->ForEach([&](int32_t id, RValue* value) { copyOne(id, value); });
  } else if (initStruct->m_pDense) {
    for (uint32_t id = 0; id < initStruct->m_slotCount; ++id) copyOne((int32_t)id, &initStruct->m_pDense[id]);
  }
}

// --- object change ------------------------------------------------------------------------

void Instance_ChangeObject(QXObjectBase* self, int newIndex, bool performEvents) {
  if (!Object_Exists(newIndex)) {
    ReportRuntimeError("Asking to change into non-existing object: %d", newIndex);
    return;
  }
  const bool isInstance = self && self->m_kind == OBJECT_KIND_INSTANCE;
  if (isInstance && static_cast<CInstance*>(self)->object_index == newIndex) return;
  if (!isInstance) {
    ReportRuntimeError("not an instance");
    return;
  }
  static_cast<CInstance*>(self)->ChangeObject(newIndex, performEvents);
}

void CInstance::ChangeObject(int newIndex, bool performEvents) {
  if (!performEvents) {
    ChangeObjectDeferred(newIndex);
    return;
  }
  if (!(m_instFlags & INSTFLAG_DESTROY_BEGUN)) {
    Perform_Event(this, this, EVENT_DESTROY, 0);
    Perform_Event(this, this, EVENT_CLEANUP, 0);
  }
  ChangeObjectDeferred(newIndex);
  Perform_Event(this, this, EVENT_PRE_CREATE, 0);
  Perform_Event(this, this, EVENT_CREATE, 0);
}

void CInstance::ChangeObjectDeferred(int newIndex) {
  if (!InstanceArray_Contains(&g_Instances.pendingObjectChange, this)) InstanceArray_Append(&g_Instances.pendingObjectChange, this);
  m_instFlags |= INSTFLAG_CHANGE_PENDING;
  // A second change in the same stage keeps the lists of the first previous object.
  if (!m_pPreviousObject) m_pPreviousObject = m_pObject;
  object_index = newIndex;
  m_pObject = Object_FindByIndex(newIndex);
  Instance_IndexObjectChanged(this);
  CObject* obj = m_pObject;
  if (!obj) return;
  mask_index = obj->m_mask;
  if (!g_GameFile.modernRuntime) depth = (float)obj->m_depth;
  if (obj->m_flags & OBJECTFLAG_SOLID) {
    m_instFlags |= INSTFLAG_SOLID | INSTFLAG_BBOX_DIRTY;
    MarkCollisionDirty();
  } else {
    m_instFlags &= ~INSTFLAG_SOLID;
    if (!(obj->m_flags & OBJECTFLAG_COLLIDABLE) && !g_Instances.collisionAllInstancesMode) RemoveFromRTree();
  }
  m_instFlags = (obj->m_flags & OBJECTFLAG_VISIBLE) ? (m_instFlags | INSTFLAG_VISIBLE) : (m_instFlags & ~INSTFLAG_VISIBLE);
  m_instFlags = (obj->m_flags & OBJECTFLAG_PERSISTENT) ? (m_instFlags | INSTFLAG_PERSISTENT)
                                                        : (m_instFlags & ~INSTFLAG_PERSISTENT);
  SetSpriteIndex(obj->m_sprite);
  if (!g_GameFile.modernRuntime && !InstanceArray_Contains(&g_Instances.pendingDepth, this)) {
    InstanceArray_Append(&g_Instances.pendingDepth, this);
  }
  m_instFlags |= INSTFLAG_BBOX_DIRTY;
  MarkCollisionDirty();
}

void CInstance::RelinkAfterChange() {
  if (m_pPreviousObject) {
    m_pPreviousObject->RemoveInstance(this);
    m_pPreviousObject = nullptr;
  }
  if (m_pObject) m_pObject->AddInstance(this);
}

// --- destruction ---------------------------------------------------------------------------

void Instance_Destroy(QXObjectBase* self) {
  if (!self || self->m_kind != OBJECT_KIND_INSTANCE) {
    ReportRuntimeError("not an instance");
    return;
  }
  static_cast<CInstance*>(self)->Destroy();
}

void CInstance::Destroy() {
  if (m_instFlags & INSTFLAG_DESTROY_BEGUN) return;
  m_instFlags |= INSTFLAG_DESTROY_BEGUN;
  Perform_Event(this, this, EVENT_DESTROY, 0);
  Perform_Event(this, this, EVENT_CLEANUP, 0);
  Instance_MarkDestroyed(this);
  if (m_instFlags & INSTFLAG_DEACTIVATED) {
    g_Instances.deactivatedListDirty = true;
  } else {
    g_Instances.activeListDirty = true;
  }
}
