// The collector: the object table, generations and remembered sets, the owner
// stack, the write barrier, incremental marking, dispose hooks, the sweep,
// promotion and compaction.
#include "Files/Code/GC.h"

#include <climits>
#include <cstring>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/Variable.h"
#include "Files/Debug/Debugger.h"
#include "Files/Graphics/Camera.h"
#include "Files/Room/Layer.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

GCFlags g_GCFlags;

GCState g_GC;

namespace {
QXObjectBase** s_roots = nullptr;
int s_rootCount = 0;
int s_rootCapacity = 0;

constexpr int32_t kInitialTableCapacity = 1024;
constexpr int32_t kRememberedCapacity = 16;

GCObjectSet* Remembered(int g) {
  GCGeneration& gen = g_GC.generations[g];
  if (!gen.remembered) {
    gen.remembered = new GCObjectSet(kRememberedCapacity);
    gen.number = g;
  }
  return gen.remembered;
}

inline bool InBand(int32_t index) { return index >= g_GC.bandLow && index < g_GC.bandHigh; }

void PushFree(GCObjectList& t, int32_t index) {
  if (t.freeCount == t.freeCapacity) {
    t.freeCapacity = t.freeCapacity ? t.freeCapacity * 2 : 64;
    t.freeStack = (int32_t*)MemRealloc_CodeMain(t.freeStack, sizeof(int32_t) * (size_t)t.freeCapacity);
  }
  t.freeStack[t.freeCount++] = index;
}

void GrowTable(GCObjectList& t, int32_t band) {
  int32_t oldCap = t.capacity;
  int32_t newCap = (band + oldCap) * 3 / 2;
  if (newCap < oldCap + kInitialTableCapacity) newCap = oldCap + kInitialTableCapacity;
  t.entries = (QXObjectBase**)MemRealloc_CodeMain(t.entries, sizeof(QXObjectBase*) * (size_t)newCap);
  std::memset(t.entries + oldCap, 0, sizeof(QXObjectBase*) * (size_t)(newCap - oldCap));
  t.capacity = newCap;
  // Highest first, so the lowest new index is popped first.
  for (int32_t i = newCap - 1; i >= oldCap; --i) PushFree(t, i);
}

inline int32_t SearchNull(GCObjectList& t, int32_t from, int32_t to) {
  for (int32_t i = from; i < to; ++i) {
    if (!t.entries[i]) return i;
  }
  return -1;
}

void ResizeBitset() {
  int32_t words = (g_GC.table.capacity + 31) / 32;
  if (words != g_GC.bitsetWords) {
    int32_t old = g_GC.bitsetWords;
    g_GC.bitset = (uint32_t*)MemRealloc_CodeMain(g_GC.bitset, sizeof(uint32_t) * (size_t)(words ? words : 1));
    if (words > old) std::memset(g_GC.bitset + old, 0, sizeof(uint32_t) * (size_t)(words - old));
    g_GC.bitsetWords = words;
  }
  if (g_GC.markingState == 0 && words > 0) std::memset(g_GC.bitset, 0, sizeof(uint32_t) * (size_t)words);
}
}  // namespace

// --- owner stack ----------------------------------------------------------------------

void GCRoots_Push(QXObjectBase* obj) {
  if (!g_GCFlags.enabled) return;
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

// --- object table ---------------------------------------------------------------------

int32_t GCObjectList_Add(QXObjectBase* obj) {
  GCObjectList& t = g_GC.table;
  int32_t low = g_GC.bandLow, high = g_GC.bandHigh;
  int32_t band = high - low;
  if (t.liveCount >= t.capacity - band) GrowTable(t, band);

  int32_t index = -1;
  while (t.freeCount > 0) {
    int32_t i = t.freeStack[--t.freeCount];
    if ((i < low || i >= high) && !t.entries[i]) {
      index = i;
      break;
    }
  }
  if (index < 0) {
    int32_t cap = t.capacity;
    int32_t hint = t.hint < cap ? t.hint : 0;
    index = SearchNull(t, hint, low < cap ? low : cap);
    if (index < 0) {
      int32_t s = high > hint ? high : hint;
      index = SearchNull(t, s, cap);
      if (index < 0) index = SearchNull(t, 0, low < cap ? low : cap);
    }
    if (index < 0) index = SearchNull(t, high, hint < cap ? hint : cap);
  }
  t.entries[index] = obj;
  ++t.liveCount;
  t.hint = index;
  return index;
}

void GCObjectList_Remove(QXObjectBase* obj) {
  GCObjectList& t = g_GC.table;
  int32_t index = obj->m_gcIndex;
  if (index < 0 || index >= t.capacity || t.entries[index] != obj) return;
  t.entries[index] = nullptr;
  PushFree(t, index);
  if (index < t.hint) t.hint = index;
  --t.liveCount;
  obj->m_gcIndex = -1;
}

void GC_RegisterObject(QXObjectBase* obj) {
  if (!g_GCFlags.enabled) return;
  int32_t index = GCObjectList_Add(obj);
  obj->m_gcIndex = index;
  obj->m_generation = g_GCFlags.creationGeneration;
  obj->m_creationStamp = g_GC.stamp;
  g_GC.generations[obj->m_generation].Include(index);
}

void GC_ForgetObject(QXObjectBase* obj) {
  GCObjectList_Remove(obj);
  if (obj->m_flags & OBJFLAG_REMEMBERED) {
    for (int g = 0; g < GC_NUM_GENERATIONS; ++g) g_GC.generations[g].RemoveObject(obj);
  }
  if (obj->m_flags & OBJFLAG_QUEUED) {
    for (int32_t i = g_GC.markRead; i < g_GC.markCount; ++i) {
      if (g_GC.markStack[i].obj == obj) g_GC.markStack[i].obj = nullptr;
    }
  }
}

// --- generations ------------------------------------------------------------------------

void GCGeneration_Add(int generation, QXObjectBase* obj) {
  obj->m_flags |= OBJFLAG_REMEMBERED;
  Remembered(generation)->Insert(obj, obj);
}

void GCGeneration::RemoveObject(QXObjectBase* obj) {
  if (obj && remembered) remembered->Delete(obj);
}

void GCGeneration::Clear() {
  if (remembered) remembered->Reset(remembered->Capacity());
  rootCount = 0;
  lowestIndex = 0x7FFFFFFF;
  highestIndex = -1;
  baselineMarked = baselineFreed = 0;
  lastMarked = lastFreed = 0;
  freedRatio = 4096.0f;
  previousMaxAge = maxAge = 0;
  recordedGeneration = 0;
}

void GCGeneration::AddRoot(QXObjectBase* obj) {
  if (rootCount == rootCapacity) {
    rootCapacity = rootCapacity ? rootCapacity * 2 : 1;
    roots = (QXObjectBase**)MemRealloc_CodeMain(roots, sizeof(QXObjectBase*) * (size_t)rootCapacity);
  }
  roots[rootCount++] = obj;
}

void GC_RemoveObject(QXObjectBase* obj) {
  if (!obj) return;
  for (int g = 0; g <= obj->m_generation && g < GC_NUM_GENERATIONS; ++g) g_GC.generations[g].RemoveObject(obj);
}

int GC_DisposeVarId() {
  if (g_GC.disposeVarId < 0) g_GC.disposeVarId = Variable_FindIdByName("@@Dispose@@");
  return g_GC.disposeVarId;
}

// --- write barrier ----------------------------------------------------------------------

void GC_WriteBarrier(QXObjectBase* parent, QXObjectBase* child) {
  if (!g_GCFlags.enabled || !parent || !child) return;
  GCState& S = g_GC;
  bool queued = false;
  bool markable = false;
  if (S.markingState) {
    markable = InBand(child->m_gcIndex) && child->m_markStamp != S.stamp && child->m_generation <= S.targetGeneration;
    if (markable && (parent->m_markStamp == S.stamp || !InBand(parent->m_gcIndex))) {
      QXObjectBase::GCRemember(child, false);
      queued = true;
    }
  }
  if (parent->m_generation > child->m_generation) {
    GCGeneration_Add(child->m_generation, child);
    if (markable && !queued) QXObjectBase::GCRemember(child, false);
    for (int g = child->m_generation + 1; g < parent->m_generation; ++g) GCGeneration_Add(g, parent);
  }
}

// --- freeing on the game thread -----------------------------------------------------------

namespace {
// A growable list of objects for one sweep, in memory-manager blocks.
struct ObjectList {
  QXObjectBase** items = nullptr;
  int32_t count = 0;
  int32_t capacity = 0;
  void Add(QXObjectBase* obj) {
    if (count == capacity) {
      capacity = capacity ? capacity * 2 : 16;
      items = (QXObjectBase**)MemRealloc_CodeMain(items, sizeof(QXObjectBase*) * (size_t)capacity);
    }
    items[count++] = obj;
  }
  ~ObjectList() { MemFree(items); }
};

bool IsPooledKind(int kind) {
  return kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY;
}

// A plain struct's own `dispose` member, read through the get hooks of its chain, is
// called when the collector frees it.
void DisposeOnFree(QXObjectBase* obj) {
  if (obj->m_kind != OBJECT_KIND_STRUCT || obj->m_pDense || !g_GCFlags.disposeOnFree) return;
  RValue method;
  Object_GetThroughPrototypes(obj, &method, "dispose");
  GC_CallMethodNoArgs(obj, &method);
}

// Lets go of everything the object holds, then gives it back to its kind's pool or
// deletes it. With `arrays`, an array is emptied but only queued there for deletion:
// other objects of the same sweep may still hold counted references to it.
void ReleaseObject(QXObjectBase* obj, bool keepSmallMap, ObjectList* arrays) {
  obj->m_pClassName = nullptr;
  obj->m_pPrototype = nullptr;
  obj->m_flags = OBJFLAG_MEMBERS_WRITABLE;
  int kind = obj->m_kind;
  if (arrays && kind == OBJECT_KIND_ARRAY) {
    auto* array = static_cast<RefDynamicArrayOfRValue*>(obj);
    array->ClearWeakRefs();
    array->FreeSlots(keepSmallMap, nullptr);
    array->ReleaseElements();
    arrays->Add(obj);
    return;
  }
  obj->Free(keepSmallMap);
  if (IsPooledKind(kind)) ObjectPool_Push(obj);
}
}  // namespace

void GC_FreeObject(QXObjectBase* obj, bool keepSmallMap) {
  if (obj->m_kind == OBJECT_KIND_SCRIPTREF) {
    GCObjectList_Remove(obj);
    obj->ClearWeakRefs();
    delete obj;
    return;
  }
  GCObjectList_Remove(obj);
  obj->m_generation = 0;
  DisposeOnFree(obj);
  ReleaseObject(obj, keepSmallMap, nullptr);
}

// --- mark and sweep ------------------------------------------------------------------------

namespace {
void StartMark(int target) {
  GCState& S = g_GC;
  ++S.stamp;
  S.targetGeneration = target;
  S.generations[target].time = 0;
  int32_t low = INT_MAX, high = -1;
  for (int g = 0; g <= target; ++g) {
    if (S.generations[g].lowestIndex < low) low = S.generations[g].lowestIndex;
    if (S.generations[g].highestIndex > high) high = S.generations[g].highestIndex;
  }
  if (low > high) {
    S.bandLow = S.bandHigh = 0;
  } else {
    S.bandLow = low;
    S.bandHigh = high + 1;
  }
  for (int32_t i = S.markRead; i < S.markCount; ++i) {
    if (S.markStack[i].obj) S.markStack[i].obj->m_flags &= ~OBJFLAG_QUEUED;
  }
  S.markCount = S.markRead = 0;
  S.markingState = 1;
  S.markedCount = 0;
  S.oldestCollected = target;
  S.noteAge = 0;
  GCObjectSet* set = Remembered(target);
  set->ForEach([&](QXObjectBase* obj, QXObjectBase*) {
    QXObjectBase::GCRemember(obj, true);
    if (obj->m_generation == target) {
      int32_t age = (int32_t)(S.stamp - obj->m_creationStamp);
      if (age > S.noteAge) S.noteAge = age;
    }
  });
}

// Frees unmarked objects of the band; answers the freed count.
int32_t Sweep(int target, bool threaded) {
  GCState& S = g_GC;
  GCObjectList& t = S.table;
  int32_t liveAtStart = t.liveCount;
  int32_t visited = 0, freed = 0;
  int32_t low = S.bandLow, high = S.bandHigh;
  // Without the collector thread the dying objects are freed after the walk, in three
  // passes: dispose members run while every dying object is still whole; then each one
  // lets go of what it holds; method values and arrays are deleted last, since a
  // holder freed after them in table order would still release its reference to them.
  ObjectList dying, methods, arrays;
  for (int32_t w = low >> 5; w <= (high - 1) >> 5 && low < high && visited < liveAtStart; ++w) {
    uint32_t word = S.bitset[w];
    if (word == 0xFFFFFFFFu) {
      visited += 32;
      continue;
    }
    for (int b = 0; b < 32; ++b) {
      int32_t i = (w << 5) + b;
      if (i < low) continue;
      if (i >= high) break;
      if (word & (1u << b)) {
        ++visited;
        continue;
      }
      QXObjectBase* obj = t.entries[i];
      if (!obj) continue;
      ++visited;
      if (obj->m_generation <= target) {
        if (obj->m_gcIndex != i)
          Console_DebugPrintf("Entry in wrong slot - entry = %d, actual = %d\n", obj->m_gcIndex, i);
        if (obj->m_flags & OBJFLAG_REMEMBERED) {
          for (int g = 0; g < target; ++g) S.generations[g].RemoveObject(obj);
          obj->m_flags &= ~OBJFLAG_REMEMBERED;
        }
        if (!threaded) {
          dying.Add(obj);
        } else {
          obj->ClearWeakRefs();
          GCObjectList_Remove(obj);
          if (S.handOverCount == S.handOverCapacity) {
            S.handOverCapacity = S.handOverCapacity ? S.handOverCapacity * 2 : 1;
            S.handOver =
                (QXObjectBase**)MemRealloc_CodeMain(S.handOver, sizeof(QXObjectBase*) * (size_t)S.handOverCapacity);
          }
          S.handOver[S.handOverCount++] = obj;
        }
        ++freed;
      }
      if (visited >= liveAtStart) break;
    }
  }
  for (int32_t i = 0; i < dying.count; ++i) {
    QXObjectBase* obj = dying.items[i];
    GCObjectList_Remove(obj);
    if (obj->m_kind == OBJECT_KIND_SCRIPTREF) {
      obj->ClearWeakRefs();
      methods.Add(obj);
      dying.items[i] = nullptr;
    } else {
      obj->m_generation = 0;
    }
  }
  for (int32_t i = 0; i < dying.count; ++i) {
    if (dying.items[i]) DisposeOnFree(dying.items[i]);
  }
  for (int32_t i = 0; i < dying.count; ++i) {
    if (dying.items[i]) ReleaseObject(dying.items[i], false, &arrays);
  }
  for (int32_t i = 0; i < methods.count; ++i) delete methods.items[i];
  for (int32_t i = 0; i < arrays.count; ++i) delete arrays.items[i];
  return freed;
}

void PromoteAndCompact(int target) {
  GCState& S = g_GC;
  GCObjectList& t = S.table;
  int32_t first = INT_MAX, last = -1;
  for (int g = 0; g <= target; ++g) {
    GCGeneration& gen = S.generations[g];
    if (gen.lowestIndex < first) first = gen.lowestIndex;
    if (gen.highestIndex > last) last = gen.highestIndex;
    gen.lowestIndex = 0x7FFFFFFF;
    gen.highestIndex = -1;
  }
  if (last >= t.capacity) last = t.capacity - 1;
  int32_t previous = first - 1;
  for (int32_t m = first; m <= last; ++m) {
    QXObjectBase* obj = t.entries[m];
    if (!obj) continue;
    if (obj->m_generation < target - 1) ++obj->m_generation;
    int32_t pos = previous + 1;
    if (pos < m) {
      t.entries[pos] = obj;
      t.entries[m] = nullptr;
      obj->m_gcIndex = pos;
    } else {
      pos = m;
    }
    previous = pos;
    S.generations[obj->m_generation].Include(pos);
  }
  t.freeCount = 0;
  if (first <= last && previous + 1 < t.hint) t.hint = previous + 1;
}

void RecordStatistics(int target, int collectionNumber, int32_t freed, int64_t now) {
  GCState& S = g_GC;
  GCGeneration& T = S.generations[target];
  if (T.lastCollection == -1) {
    T.baselineFreed = freed;
    T.baselineMarked = S.markedCount;
    T.recordedGeneration = target;
  } else if (collectionNumber > T.lastCollection + 1) {
    T.recordedGeneration = target;
    for (int k = target + 1; k < GC_NUM_GENERATIONS; ++k) {
      if (S.generations[k].lastCollection > T.lastCollection) {
        T.baselineMarked = S.markedCount;
        T.freedRatio = S.markedCount ? (float)freed / (float)S.markedCount : 4096.0f;
        T.previousMaxAge = T.maxAge;
        T.recordedGeneration = k;
      }
    }
  }
  T.maxAge = S.noteAge;
  T.lastCollection = collectionNumber;
  T.lastMarked = S.markedCount;
  T.lastFreed = freed;
  T.time += now - S.stepStart;
}
}  // namespace

void GC_MarkAndSweep(int target, int collectionNumber, bool full) {
  GCState& S = g_GC;
  ResizeBitset();
  if (S.markingState == 0) {
    if (target > 4 || target < 0) return;
    StartMark(target);
  }
  S.stepStart = Timing_Time();
  S.stepDeadline = S.stepStart + g_GCFlags.frameBudget;
  target = S.targetGeneration;
  GCGeneration& T = S.generations[target];

  T.rootCount = 0;
  // Engine-held objects join the roots at every marking step: the camera manager's
  // and the layer scripts' instances, the debugger's watches.
  Camera_AddGCRoots(target);
  Layer_AddGCRoots(target);
  Debug_AddGCRoots(target);
  for (int32_t i = 0; i < T.rootCount; ++i) QXObjectBase::GCRemember(T.roots[i], true);

  int32_t live = S.table.liveCount;
  if (S.previousLive >= 0) {
    int32_t grown = live - S.previousLive;
    S.quota = (grown > 0 ? grown : 0) * 3.0 * 0.02 + (1.0 - 0.02) * S.quota;
  }
  S.previousLive = live;

  int32_t bits = S.bitsetWords * 32;
  int64_t processed = 0;
  int64_t nextCheck = (int64_t)S.quota;
  while (S.markRead < S.markCount) {
    GCMarkEntry e = S.markStack[S.markRead];
    if (e.forced) S.forceFlag = true;
    if (e.obj) {
      e.obj->Mark(S.bitset, bits);
      e.obj->m_flags &= ~OBJFLAG_QUEUED;
    }
    ++S.markRead;
    if (!full && ++processed >= nextCheck) {
      nextCheck = processed + S.checkInterval;
      int64_t now = Timing_Time();
      if (now > S.stepDeadline) {
        T.time += now - S.stepStart;
        return;
      }
    }
  }

  // Marking is complete.
  if (S.threadedInEffect) {
    if (!full && !GC_ThreadIdle()) return;
    GC_WaitForThread();
  }
  S.threadedInEffect = g_GCFlags.threadedSweep && GC_ThreadRunning();
  S.oldestCollected = 5;

  if (GC_DisposeVarId() >= 0) {
    bool ranHook = false;
    for (int32_t i = S.bandLow; i < S.bandHigh; ++i) {
      if (S.bitset[i >> 5] & (1u << (i & 31))) continue;
      QXObjectBase* obj = S.table.entries[i];
      if (!obj || obj->m_generation > target || (obj->m_flags & OBJFLAG_DISPOSED)) continue;
      RValue* slot = obj->GetDisposeSlot();
      if (!slot || (slot->kind & KIND_MASK) == VALUE_UNSET) continue;
      // Marked disposed first, so a hook that throws is not run again.
      obj->m_flags |= OBJFLAG_DISPOSED;
      GC_CallMethodNoArgs(obj, slot);
      ranHook = true;
    }
    if (ranHook) {
      S.markingState = 0;
      S.bandLow = S.bandHigh = 0;
      return;
    }
  }

  bool threaded = S.threadedInEffect;
  int32_t freed = Sweep(target, threaded);
  if (threaded) {
    if (S.handOverCount > 0) {
      GC_HandOverToThread();
    } else {
      S.threadWorkTime.store(0, std::memory_order_relaxed);
    }
  }

  for (int g = target - 2; g >= 0; --g) {
    GCObjectSet* from = Remembered(g);
    from->ForEach([g](QXObjectBase* obj, QXObjectBase*) { GCGeneration_Add(g + 1, obj); });
    from->Reset(from->Capacity());
  }
  if (target > 1) PromoteAndCompact(target);

  RecordStatistics(target, collectionNumber, freed, Timing_Time());
  S.markingState = 0;
  S.bandLow = S.bandHigh = 0;
  S.finished = true;
}
