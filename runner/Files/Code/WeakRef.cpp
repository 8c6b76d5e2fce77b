// Weak references.
#include "Files/Code/WeakRef.h"

#include "Files/Code/Array.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/GC.h"

CWeakRef::CWeakRef() : QXObjectBase(DEFAULT_SLOT_COUNT, VALUE_UNSET) {
  RegisterWithCollector(OBJECT_KIND_WEAKREF);
  m_flags |= OBJFLAG_MEMBERS_WRITABLE;
  m_getHook = g_pDefaultGetHook;
  m_putHook = g_pDefaultPutHook;
  m_deleteHook = g_pDefaultDeleteHook;
  m_pClassName = "WeakRef";
  QXObjectBase* ref = Property_Create(this, WeakRef_GetRef, nullptr);
  SetMemberObject("ref", ref, 0);
}

CWeakRef::~CWeakRef() {}

namespace {
// Removes the weak reference from its target's list: the last entry fills its place.
void Detach(CWeakRef* ref) {
  QXObjectBase* target = ref->m_pTarget;
  if (!target) return;
  for (uint32_t i = 0; i < target->m_numWeakRefs; ++i) {
    if (target->m_pWeakRefs[i] == ref) {
      target->m_pWeakRefs[i] = target->m_pWeakRefs[target->m_numWeakRefs - 1];
      --target->m_numWeakRefs;
      break;
    }
  }
}
}  // namespace

void CWeakRef::SetTarget(QXObjectBase* target) {
  if (m_pTarget && m_pTarget != target) Detach(this);
  m_pTarget = target;
}

QXObjectBase* CWeakRef::LiveTarget() const {
  return m_pTarget && !GC_IsCondemned(m_pTarget) ? m_pTarget : nullptr;
}

void CWeakRef::ClearWeakRefs() {
  Detach(this);
  m_pTarget = nullptr;
  QXObjectBase::ClearWeakRefs();
}

void CWeakRef::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void CWeakRef::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

void WeakRef_GetRef(QXObjectBase* target, QXObjectBase*, RValue* result, int argc, RValue* args) {
  bool noIndex = argc < 1 || ((args[0].kind & KIND_MASK) == VALUE_INT64 ? args[0].v64 == ARRAY_INDEX_NO_INDEX
                                                                         : RValue_AsInt64(&args[0]) == ARRAY_INDEX_NO_INDEX);
  if (!noIndex) {
    ReportRuntimeError("trying to index a property which is not an array");
    return;
  }
  CWeakRef* ref = static_cast<CWeakRef*>(target);
  QXObjectBase* live = ref && ref->m_kind == OBJECT_KIND_WEAKREF ? ref->LiveTarget() : nullptr;
  if (live) {
    RValue_InitObject(result, live);
  } else {
    RValue_InitUndefined(result);
  }
}
