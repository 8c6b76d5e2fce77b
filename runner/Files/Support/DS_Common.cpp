// What the six container kinds share: the handle tables, the "DsMutex", the collector
// proxy, stored-value copies, the nested destroy cascade, sorting, the shutdown pass
// and the statistics.
#include <cstring>
#include <vector>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Compare.h"
#include "Files/Code/Conversion.h"
#include "Files/Code/GC.h"
#include "Files/Support/DS_Internal.h"
#include "Files/Support/Support_Stream.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

double g_DsPrecision = DS_DEFAULT_PRECISION;
DsTable g_DsTables[7] = {};

namespace {
Mutex* DsMutex() {
  // Made on first use; the first use may come from any thread.
  static Mutex* mutex = [] {
    Mutex* m = new Mutex();
    Mutex_InitNamed(m, "DsMutex");
    return m;
  }();
  return mutex;
}

inline bool IsLockedKind(int kind) { return kind == DS_KIND_MAP || kind == DS_KIND_LIST; }
}  // namespace

void DsMutex_Lock() { Mutex_Lock(DsMutex()); }
void DsMutex_Unlock() { Mutex_Unlock(DsMutex()); }

// --- handle tables ----------------------------------------------------------------------------

namespace {
// The lowest free slot of a table, the table grown by 16 slots when none is free.
int FreeSlot(DsTable& t) {
  // The slots below the mark are all taken: a document that makes thousands of
  // containers in a row must not look through all of them for each one.
  for (int i = t.lowestFree; i < t.count; ++i) {
    if (!t.slots[i]) {
      t.lowestFree = i + 1;
      return i;
    }
  }
  if (t.count >= t.capacity) {
    const int capacity = t.count + 16;
    t.slots = (void**)MemRealloc_CodeMain(t.slots, sizeof(void*) * (size_t)capacity);
    std::memset(t.slots + t.count, 0, sizeof(void*) * (size_t)(capacity - t.count));
    t.capacity = capacity;
  }
  t.lowestFree = t.count + 1;
  return t.count++;
}
}  // namespace

int DsTable_Insert(int kind, void* container) {
  const bool locked = IsLockedKind(kind);
  if (locked) DsMutex_Lock();
  const int handle = FreeSlot(g_DsTables[kind]);
  g_DsTables[kind].slots[handle] = container;
  if (locked) DsMutex_Unlock();
  return handle;
}

void DsTable_Release(int kind, int handle) {
  DsTable& t = g_DsTables[kind];
  if (handle < 0 || handle >= t.count) return;
  t.slots[handle] = nullptr;
  if (handle < t.lowestFree) t.lowestFree = handle;
}

void* DsTable_Find(int kind, int handle) {
  // Map and list tables grow under the lock from any thread; their slots are read under
  // it too, so a reader never sees a slot array that is being moved.
  if (IsLockedKind(kind)) {
    DsMutexScope lock;
    const DsTable& t = g_DsTables[kind];
    return (handle >= 0 && handle < t.count) ? t.slots[handle] : nullptr;
  }
  const DsTable& t = g_DsTables[kind];
  return (handle >= 0 && handle < t.count) ? t.slots[handle] : nullptr;
}

int DsTable_CountInUse(int kind, int* highest, int* slots) {
  const bool locked = IsLockedKind(kind);
  if (locked) DsMutex_Lock();
  const DsTable& t = g_DsTables[kind];
  int n = 0, top = -1;
  for (int i = 0; i < t.count; ++i) {
    if (t.slots[i]) {
      ++n;
      top = i;
    }
  }
  if (highest) *highest = top;
  if (slots) *slots = t.count;
  if (locked) DsMutex_Unlock();
  return n;
}

namespace {
// The slot is the caller's to fill, or it goes out again: it still counts as free.
int PeekFreeSlot(DsTable& t) {
  const int i = FreeSlot(t);
  if (i < t.lowestFree) t.lowestFree = i;
  return i;
}
}  // namespace

int DsMap_FindFreeIndex() {
  DsMutexScope lock;
  return PeekFreeSlot(g_DsTables[DS_KIND_MAP]);
}
int DsList_FindFreeIndex() { return PeekFreeSlot(g_DsTables[DS_KIND_LIST]); }

static void** TableOf(int kind, int* count) {
  if (count) *count = g_DsTables[kind].count;
  return g_DsTables[kind].slots;
}
void** DsGrid_GetTable(int* count) { return TableOf(DS_KIND_GRID, count); }
void** DsPriority_GetTable(int* count) { return TableOf(DS_KIND_PRIORITY, count); }
void** DsQueue_GetTable(int* count) { return TableOf(DS_KIND_QUEUE, count); }
void** DsStack_GetTable(int* count) { return TableOf(DS_KIND_STACK, count); }

int DsMap_CountInUse(int* highest, int* slots) { return DsTable_CountInUse(DS_KIND_MAP, highest, slots); }
int DsList_CountInUse(int* highest, int* slots) { return DsTable_CountInUse(DS_KIND_LIST, highest, slots); }
int DsGrid_CountInUse(int* highest, int* slots) { return DsTable_CountInUse(DS_KIND_GRID, highest, slots); }
int DsPriority_CountInUse(int* highest, int* slots) { return DsTable_CountInUse(DS_KIND_PRIORITY, highest, slots); }
int DsQueue_CountInUse(int* highest, int* slots) { return DsTable_CountInUse(DS_KIND_QUEUE, highest, slots); }
int DsStack_CountInUse(int* highest, int* slots) { return DsTable_CountInUse(DS_KIND_STACK, highest, slots); }

void Debug_WriteDataStructureCounts(IBuffer* buffer) {
  if (!buffer) return;
  static const int kOrder[6] = {DS_KIND_LIST, DS_KIND_STACK, DS_KIND_MAP, DS_KIND_QUEUE, DS_KIND_PRIORITY, DS_KIND_GRID};
  for (int kind : kOrder) {
    RValue count;
    RValue_InitReal(&count, (double)(uint32_t)g_DsTables[kind].count);
    buffer->Write(BUFFER_U32, &count);
  }
}

// --- the collector proxy ----------------------------------------------------------------------

DS_GCProxy::DS_GCProxy(int32_t dsKind, void* container)
    : QXObjectBase(0, VALUE_UNSET), m_dsKind(dsKind), m_pContainer(container) {
  m_pClassName = "DS_GCProxy";
  RegisterWithCollector(OBJECT_KIND_CONTAINER);
}

namespace {
void MarkValues(const RValue* values, int64_t count, QXObjectBase* parent) {
  for (int64_t i = 0; i < count; ++i) RValue_GCMarkFrom(&values[i], parent);
}
}  // namespace

bool DS_GCProxy::Mark(uint32_t* bitset, int bitsetSize) {
  if (!QXObjectBase::Mark(bitset, bitsetSize)) return false;
  switch (m_dsKind) {
    case DS_KIND_MAP: {
      // Other threads may add to maps and lists while the game thread marks.
      DsMutexScope lock;
      const CDS_Map* map = static_cast<const CDS_Map*>(m_pContainer);
      for (const CHashNode* n = map->FindFirst(); n; n = map->FindNext(n)) {
        RValue_GCMarkFrom(&n->key, this);
        RValue_GCMarkFrom(&n->value, this);
      }
      break;
    }
    case DS_KIND_LIST: {
      DsMutexScope lock;
      const CDS_List* list = static_cast<const CDS_List*>(m_pContainer);
      MarkValues(list->m_pElements, list->m_size, this);
      break;
    }
    case DS_KIND_STACK: {
      const CDS_Stack* stack = static_cast<const CDS_Stack*>(m_pContainer);
      MarkValues(stack->m_pSlots, stack->m_count, this);
      break;
    }
    case DS_KIND_QUEUE: {
      const CDS_Queue* queue = static_cast<const CDS_Queue*>(m_pContainer);
      if (queue->m_head < queue->m_tail) MarkValues(queue->m_pSlots + queue->m_head, queue->Size(), this);
      break;
    }
    case DS_KIND_GRID: {
      const CDS_Grid* grid = static_cast<const CDS_Grid*>(m_pContainer);
      MarkValues(grid->m_pCells, grid->CellCount(), this);
      break;
    }
    case DS_KIND_PRIORITY: {
      const CDS_Priority* queue = static_cast<const CDS_Priority*>(m_pContainer);
      MarkValues(queue->m_pValues, queue->m_count, this);
      MarkValues(queue->m_pPriorities, queue->m_count, this);
      break;
    }
    default:
      break;
  }
  return true;
}

void DS_GCProxy::Free(bool keepSmallMap) {
  ClearWeakRefs();
  FreeSlots(keepSmallMap, nullptr);
  delete this;
}

void DS_GCProxy::FreeFromGCThread(bool keepSmallMap, GCDeferredList* deferred) {
  FreeSlots(keepSmallMap, deferred);
  delete this;
}

DS_GCProxy* DS_EnsureProxy(DS_GCProxy** proxy, int32_t kind, void* container) {
  if (*proxy) return *proxy;
  // Without a root container nothing would keep the proxy alive while its container
  // lives; no collection can find the values then either.
  if (!g_Globals.rootContainer) return nullptr;
  DS_GCProxy* p = new DS_GCProxy(kind, container);
  GC_AddRoot(p);
  *proxy = p;
  return p;
}

void DS_ReleaseProxy(DS_GCProxy** proxy) {
  DS_GCProxy* p = *proxy;
  if (!p) return;
  *proxy = nullptr;
  p->m_dsKind = DS_KIND_NONE;
  p->m_pContainer = nullptr;
  ObjectContainer_Remove(p);
  // A proxy the collector never registered (collection switched off) is never freed
  // by it.
  if (p->m_gcIndex < 0) p->Free(false);
}

void DS_Assign(RValue* dst, const RValue* src, DS_GCProxy** proxy, int32_t kind, void* container) {
  if (DS_IsCollectable(src)) {
    GCRootScope root(DS_EnsureProxy(proxy, kind, container));
    RValue_Assign(dst, src);
    return;
  }
  RValue_Assign(dst, src);
}

void DS_CopyInit(RValue* dst, const RValue* src, DS_GCProxy** proxy, int32_t kind, void* container) {
  if (DS_IsCollectable(src)) {
    GCRootScope root(DS_EnsureProxy(proxy, kind, container));
    RValue_CopyInit(dst, src);
    return;
  }
  RValue_CopyInit(dst, src);
}

// --- the nested destroy cascade ---------------------------------------------------------------

void DS_DestroyMarked(const RValue* value) {
  const uint32_t marks = RValue_KindMarks(*value);
  if (!(marks & (DS_MARK_MAP | DS_MARK_LIST))) return;
  // Only a number names a container: a marked text converted here could raise an
  // error in the middle of a clear.
  RValue plain = *value;
  RValue_SetKindMarks(&plain, 0);
  if (!RValue_IsNumber(plain)) return;
  const int handle = RValue_ToInt32(&plain);
  if (marks & DS_MARK_MAP) {
    CDS_Map* map = DsMap_Get(handle);
    if (map && map->m_stamp == 0) DsMap_Destroy(handle);
    return;
  }
  CDS_List* list = DsList_Find(handle);
  if (list && list->m_stamp == 0) DsList_Destroy(handle);
}

// --- comparison and sorting -------------------------------------------------------------------

int DS_Compare(const RValue* a, const RValue* b) { return RValue_Compare(a, b, g_DsPrecision, false); }

void DS_SortPositions(int32_t* order, int32_t n, DS_Before before, const void* context) {
  if (n < 2) return;
  std::vector<int32_t> scratch((size_t)n);
  int32_t* from = order;
  int32_t* to = scratch.data();
  for (int32_t width = 1; width < n; width *= 2) {
    for (int32_t lo = 0; lo < n; lo += 2 * width) {
      const int32_t mid = lo + width < n ? lo + width : n;
      const int32_t hi = lo + 2 * width < n ? lo + 2 * width : n;
      int32_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) to[k++] = before(context, from[j], from[i]) ? from[j++] : from[i++];
      while (i < mid) to[k++] = from[i++];
      while (j < hi) to[k++] = from[j++];
    }
    int32_t* t = from;
    from = to;
    to = t;
  }
  if (from != order) std::memcpy(order, from, sizeof(int32_t) * (size_t)n);
}

void DS_Permute(RValue* elements, const int32_t* order, int32_t n) {
  if (n < 2) return;
  std::vector<RValue> moved((size_t)n);
  for (int32_t k = 0; k < n; ++k) moved[(size_t)k] = elements[order[k]];
  std::memcpy(elements, moved.data(), sizeof(RValue) * (size_t)n);
}

// --- value storage ----------------------------------------------------------------------------

RValue* DS_AllocValues(int64_t n) {
  if (n <= 0) return nullptr;
  // All-zero bytes are the real 0.
  return (RValue*)MemAllocZero_CodeMain(sizeof(RValue) * (size_t)n);
}

RValue* DS_ReallocValues(RValue* values, int64_t oldCount, int64_t newCount) {
  RValue* grown = (RValue*)MemRealloc_CodeMain(values, sizeof(RValue) * (size_t)newCount);
  if (newCount > oldCount) std::memset(grown + oldCount, 0, sizeof(RValue) * (size_t)(newCount - oldCount));
  return grown;
}

void DS_FreeValues(RValue* values, int64_t count) {
  if (!values) return;
  for (int64_t i = 0; i < count; ++i) RValue_FreeIfCounted(&values[i]);
  MemFree(values);
}

char* DS_StreamText(CStream* stream) { return stream->ConvertToString(); }

int DsLayoutOf(int version, bool legacy) { return legacy ? DS_LAYOUT_LEGACY : version % 10; }
