#pragma once
// A set of objects the collector keeps alive; one instance, the root container,
// holds every engine-owned object that scripts can see.
#include "Files/Code/QXObjectBase.h"

struct GCObjectContainerSet;

class GCObjectContainer : public QXObjectBase {
 public:
  GCObjectContainerSet* m_pSet;

  GCObjectContainer();
  ~GCObjectContainer() override;

  void Insert(QXObjectBase* obj);
  // Removes an object and shrinks the set when it has become sparse.
  void Remove(QXObjectBase* obj);
  bool Contains(QXObjectBase* obj);
  int Count();
  int Capacity();

  bool Mark(uint32_t* bitset, int bitsetSize) override;
  void Free(bool keepSmallMap) override;
  void FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) override;
};
