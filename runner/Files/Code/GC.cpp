// The collector's owner stack and write barrier.
#include "Files/Code/GC.h"

#include "Files/Code/QXObjectBase.h"
#include "Platform/MemoryManager.h"

bool g_GCEnabled = true;

namespace {
QXObjectBase** s_roots = nullptr;
int s_rootCount = 0;
int s_rootCapacity = 0;
}  // namespace

void GCRoots_Push(QXObjectBase* obj) {
  if (!g_GCEnabled) return;
  if (s_rootCount == s_rootCapacity) {
    s_rootCapacity = s_rootCapacity ? s_rootCapacity * 2 : 1;
    s_roots = (QXObjectBase**)MemRealloc_CodeMain(s_roots, sizeof(QXObjectBase*) * (size_t)s_rootCapacity);
  }
  s_roots[s_rootCount++] = obj;
}

void GCRoots_Pop(int n) {
  s_rootCount -= n;
  if (s_rootCount < 0) s_rootCount = 0;
}

QXObjectBase* GCRoots_Top() { return s_rootCount > 0 ? s_roots[s_rootCount - 1] : nullptr; }
int GCRoots_Count() { return s_rootCount; }

void GC_WriteBarrier(QXObjectBase*, QXObjectBase*) {}
