#pragma once
// Weak references: a reference that leaves its target collectable. Scripts read the
// target through the `ref` member, which is undefined once the target is freed.
#include "Files/Code/QXObjectBase.h"

class CWeakRef : public QXObjectBase {
 public:
  QXObjectBase* m_pTarget = nullptr;

  CWeakRef();
  ~CWeakRef() override;

  // Leaves the previous target's list; the maker then appends the weak reference to
  // the new target's list with QXObjectBase::AddWeakRef.
  void SetTarget(QXObjectBase* target);
  // The target as scripts see it: null once it is freed, and already while a sweep
  // under way has found it unreachable (it must not be stored anywhere again).
  QXObjectBase* LiveTarget() const;

  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
  void ClearWeakRefs() override;
};

// The native getter behind `ref`.
void WeakRef_GetRef(QXObjectBase* target, QXObjectBase* self, RValue* result, int argc, RValue* args);
