#pragma once
// Garbage collector interface used by the value model: the owner stack, the write
// barrier and object registration.
#include <cstdint>

class QXObjectBase;
struct RValue;

extern bool g_GCEnabled;

// Owner stack: the top is the parent the write barrier uses when a value is copied
// without a known owner. It is not scanned by the marker.
void GCRoots_Push(QXObjectBase* obj);
void GCRoots_Pop(int n = 1);
QXObjectBase* GCRoots_Top();
int GCRoots_Count();

// Records that parent now holds child.
void GC_WriteBarrier(QXObjectBase* parent, QXObjectBase* child);

// Scoped push/pop of the owner stack for code that writes into an object.
struct GCRootScope {
  explicit GCRootScope(QXObjectBase* obj) { GCRoots_Push(obj); }
  ~GCRootScope() { GCRoots_Pop(1); }
  GCRootScope(const GCRootScope&) = delete;
  GCRootScope& operator=(const GCRootScope&) = delete;
};
