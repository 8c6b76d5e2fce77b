// The collector: the object table, generations and remembered sets, the owner
// stack, the write barrier, incremental marking, dispose hooks, the sweep,
// promotion and compaction.
#include "Files/Code/GC.h"

#include <climits>
#include <cstring>
#include <utility>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/Property.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/ScriptRef.h"
#include "Files/Code/SlotMap.h"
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
  // While a mark or a sweep is under way the band's free entries may be taken too:
  // the new object counts as marked (GC_RegisterObject), so the sweep leaves it alone
  // and the barrier queues what it comes to hold. A compaction keeps new objects out
  // of the part of its range it has not reached yet.
  if (g_GC.markingState == 1 || g_GC.markingState == 2) low = high = 0;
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
  ++g_GC.allocatedInCycle;
  if ((g_GC.markingState == 1 || g_GC.markingState == 2) && InBand(index) && index < g_GC.bitsetWords * 32) {
    obj->m_markStamp = g_GC.stamp;
    g_GC.bitset[index >> 5] |= 1u << (index & 31);
    if (g_GC.markingState == 2) ++g_GC.sweepLiveAtStart;
  }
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
  // A sweep without the collector thread keeps its dying objects until its last step.
  for (int32_t i = 0; i < g_GC.dyingCount; ++i) {
    if (g_GC.dying[i] == obj) g_GC.dying[i] = nullptr;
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
  if (S.markingState == 1) {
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
// Both cache lines of an object's header: the virtual table and the collector's fields.
inline void PrefetchObject(const QXObjectBase* obj) {
  __builtin_prefetch(obj);
  __builtin_prefetch(reinterpret_cast<const char*>(obj) + 64);
}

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
  S.allocatedInCycle = 0;
  S.markingState = 1;
  S.markedCount = 0;
  S.oldestCollected = target;
  S.noteAge = 0;
  GCObjectSet* set = Remembered(target);
  GCObjectSet::Element* elements = set->Elements();
  const int capacity = set->Capacity();
  // The set's objects are spread over memory: each is fetched a few entries ahead.
  constexpr int kAhead = 8;
  for (int i = 0; i < capacity; ++i) {
    if (i + kAhead < capacity && elements[i + kAhead].hash) PrefetchObject(elements[i + kAhead].k);
    if (!elements[i].hash) continue;
    QXObjectBase* obj = elements[i].k;
    QXObjectBase::GCRemember(obj, true);
    if (obj->m_generation == target) {
      int32_t age = (int32_t)(S.stamp - obj->m_creationStamp);
      if (age > S.noteAge) S.noteAge = age;
    }
  }
}

// The step's clock: read every `checkInterval` objects of work (the first time after
// `first`), true once past the deadline. Full collections never stop.
struct StepClock {
  bool full;
  int32_t count = 0;
  StepClock(bool isFull, int32_t first = 0x7FFFFFFF) : full(isFull) {
    if (first < g_GC.checkInterval) count = g_GC.checkInterval - (first > 0 ? first : 0);
  }
  bool Expired() {
    if (full || ++count < g_GC.checkInterval) return false;
    count = 0;
    return Timing_Time() > g_GC.stepDeadline;
  }
};

// Frees or hands over one unreachable object of the sweep.
inline void Condemn(QXObjectBase* obj, int32_t position, int target, bool threaded) {
  GCState& S = g_GC;
  if (obj->m_gcIndex != position)
    Console_DebugPrintf("Entry in wrong slot - entry = %d, actual = %d\n", obj->m_gcIndex, position);
  if (obj->m_flags & OBJFLAG_REMEMBERED) {
    for (int g = 0; g < target; ++g) S.generations[g].RemoveObject(obj);
    obj->m_flags &= ~OBJFLAG_REMEMBERED;
  }
  if (!threaded) {
    if (S.dyingCount == S.dyingCapacity) {
      S.dyingCapacity = S.dyingCapacity ? S.dyingCapacity * 2 : 16;
      S.dying = (QXObjectBase**)MemRealloc_CodeMain(S.dying, sizeof(QXObjectBase*) * (size_t)S.dyingCapacity);
    }
    S.dying[S.dyingCount++] = obj;
  } else {
    obj->ClearWeakRefs();
    GCObjectList_Remove(obj);
    if (S.pendingCount == S.pendingCapacity) {
      S.pendingCapacity = S.pendingCapacity ? S.pendingCapacity * 2 : 16;
      S.pending = (QXObjectBase**)MemRealloc_CodeMain(S.pending, sizeof(QXObjectBase*) * (size_t)S.pendingCapacity);
    }
    S.pending[S.pendingCount++] = obj;
  }
  ++S.sweepFreed;
}

// Without the collector thread the dying objects are freed after the whole walk, in
// three passes: dispose members run while every dying object is still whole; then
// each one lets go of what it holds; method values and arrays are deleted last, since
// a holder freed after them in table order would still release its reference to them.
void FreeDying() {
  GCState& S = g_GC;
  ObjectList methods, arrays;
  QXObjectBase** dying = S.dying;
  const int32_t count = S.dyingCount;
  for (int32_t i = 0; i < count; ++i) {
    QXObjectBase* obj = dying[i];
    if (!obj) continue;
    GCObjectList_Remove(obj);
    if (obj->m_kind == OBJECT_KIND_SCRIPTREF) {
      obj->ClearWeakRefs();
      methods.Add(obj);
      dying[i] = nullptr;
    } else {
      obj->m_generation = 0;
    }
  }
  for (int32_t i = 0; i < count; ++i) {
    if (dying[i]) DisposeOnFree(dying[i]);
  }
  for (int32_t i = 0; i < count; ++i) {
    if (dying[i]) ReleaseObject(dying[i], false, &arrays);
  }
  for (int32_t i = 0; i < methods.count; ++i) delete methods.items[i];
  for (int32_t i = 0; i < arrays.count; ++i) delete arrays.items[i];
  S.dyingCount = 0;
}

void BeginSweep(int target, bool threaded) {
  GCState& S = g_GC;
  S.markingState = 2;
  S.generations[target].lastFreed = 0;
  S.sweepWord = S.bandLow >> 5;
  S.sweepVisited = 0;
  S.sweepLiveAtStart = S.table.liveCount;
  S.sweepFreed = 0;
  S.sweepThreaded = threaded;
  S.dyingCount = 0;
}

// Sweeps the band from where the previous step stopped: unmarked objects of the
// collected generations are freed (or handed to the collector thread, a step's worth
// at a time). False when the step's time ran out first. The bitset of a finished mark
// stays valid while the sweep resumes: new objects take indices outside the band, and
// nothing can reach an unmarked object any more to store it (weak references read
// such an object as cleared, GC_IsCondemned).
bool SweepStep(int target, bool full) {
  GCState& S = g_GC;
  const bool threaded = S.sweepThreaded;
  GCObjectList& t = S.table;
  const int32_t low = S.bandLow, high = S.bandHigh;
  const int32_t lastWord = low < high ? (high - 1) >> 5 : -1;
  StepClock clock{full};
  // Objects of the word two ahead are fetched while this one is swept.
  auto prefetchWord = [&](int32_t w) {
    if (w > lastWord) return;
    uint32_t clear = ~S.bitset[w];
    while (clear) {
      const int32_t i = (w << 5) + __builtin_ctz(clear);
      clear &= clear - 1;
      if (i >= low && i < high && t.entries[i]) PrefetchObject(t.entries[i]);
    }
  };
  bool done = true;
  int32_t w = S.sweepWord;
  if (w <= lastWord) prefetchWord(w);
  if (w + 1 <= lastWord) prefetchWord(w + 1);
  for (; w <= lastWord && S.sweepVisited < S.sweepLiveAtStart; ++w) {
    prefetchWord(w + 2);
    const uint32_t word = S.bitset[w];
    if (word == 0xFFFFFFFFu) {
      S.sweepVisited += 32;
      continue;
    }
    // Only the band's own bits of its first and last word count.
    uint32_t mask = 0xFFFFFFFFu;
    if (w == (low >> 5)) mask &= 0xFFFFFFFFu << (low & 31);
    if (w == lastWord && ((high - 1) & 31) != 31) mask &= (1u << (((high - 1) & 31) + 1)) - 1u;
    S.sweepVisited += __builtin_popcount(word & mask);
    uint32_t clear = ~word & mask;
    // The objects looked at are the step's work; a word of them is finished before the
    // clock is asked.
    clock.count += __builtin_popcount(clear);
    while (clear) {
      const int32_t i = (w << 5) + __builtin_ctz(clear);
      clear &= clear - 1;
      QXObjectBase* obj = t.entries[i];
      if (!obj) continue;
      ++S.sweepVisited;
      if (obj->m_generation <= target) Condemn(obj, i, target, threaded);
    }
    if (clock.Expired()) {
      ++w;
      done = false;
      break;
    }
  }
  S.sweepWord = w;
  // The collector thread takes the condemned objects whenever it has finished the
  // previous lot; the sweep never waits for it.
  if (threaded) GC_PublishPendingIfIdle();
  if (!done) return false;
  if (!threaded) FreeDying();
  return true;
}

// Remembered sets move up one generation after a collection that reached two above them.
// Every object of a set already carries the remembered flag, so the smaller of the two
// sets is merged into the larger and the larger becomes generation g + 1's.
void MoveRememberedSetsUp(int target) {
  GCState& S = g_GC;
  for (int g = target - 2; g >= 0; --g) {
    GCObjectSet* from = Remembered(g);
    GCObjectSet* into = Remembered(g + 1);
    if (from->Count() > into->Count()) {
      std::swap(S.generations[g].remembered, S.generations[g + 1].remembered);
      std::swap(from, into);
    }
    from->ForEach([into](QXObjectBase* obj, QXObjectBase*) { into->Insert(obj, obj); });
    from->Reset(from->Capacity());
  }
}

// Promotion and compaction cover the index range of the collected generations as it is
// when they begin; that range becomes the band, so objects made meanwhile stay outside.
void BeginCompaction(int target) {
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
  S.markingState = 3;
  S.compactFirst = first;
  S.compactNext = first;
  S.compactLast = last;
  S.compactPrevious = first - 1;
  if (first <= last) {
    S.bandLow = first;
    S.bandHigh = last + 1;
  } else {
    S.bandLow = S.bandHigh = 0;
  }
}

// Every object of the range is promoted one generation when it is below target - 1
// and moves down to the first free entry after the previous one kept. Generations
// change while the mutator runs between steps, but only ever upwards and for every
// object of the range by the time the step that finishes comes, and no collection
// runs before then; an older-to-younger store made meanwhile is remembered by the
// barrier as usual. False when the step's time ran out first.
bool CompactStep(int target, bool full) {
  GCState& S = g_GC;
  GCObjectList& t = S.table;
  StepClock clock{full};
  int32_t previous = S.compactPrevious;
  int32_t m = S.compactNext;
  const int32_t last = S.compactLast < t.capacity ? S.compactLast : t.capacity - 1;
  bool done = true;
  for (; m <= last; ++m) {
    if (m + 16 <= last && t.entries[m + 16]) PrefetchObject(t.entries[m + 16]);
    QXObjectBase* obj = t.entries[m];
    if (!obj) continue;
    if (obj->m_generation < target - 1) ++obj->m_generation;
    // Objects made since the compaction began may sit in the entries it vacated.
    int32_t pos = previous + 1;
    while (pos < m && t.entries[pos]) ++pos;
    if (pos < m) {
      t.entries[pos] = obj;
      t.entries[m] = nullptr;
      obj->m_gcIndex = pos;
    } else {
      pos = m;
    }
    previous = pos;
    S.generations[obj->m_generation].Include(pos);
    if (clock.Expired()) {
      ++m;
      done = false;
      break;
    }
  }
  S.compactPrevious = previous;
  S.compactNext = m;
  if (!done) {
    // New objects may take the entries behind the cursor from now on.
    S.bandLow = m;
    return false;
  }
  t.freeCount = 0;
  if (S.compactFirst <= S.compactLast && previous + 1 < t.hint) t.hint = previous + 1;
  return true;
}

void RecordStatistics(int target, int collectionNumber, int32_t freed) {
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
}

// The sweep, then promotion and compaction, from wherever the previous step left them.
void ContinueCollection(int collectionNumber, bool full) {
  GCState& S = g_GC;
  const int target = S.targetGeneration;
  GCGeneration& T = S.generations[target];
  if (S.markingState == 2) {
    if (!SweepStep(target, full)) {
      T.time += Timing_Time() - S.stepStart;
      return;
    }
    if (S.sweepThreaded && S.sweepFreed == 0) S.threadWorkTime.store(0, std::memory_order_relaxed);
    MoveRememberedSetsUp(target);
    if (target > 1) BeginCompaction(target);
  }
  if (S.markingState == 3 && !CompactStep(target, full)) {
    T.time += Timing_Time() - S.stepStart;
    return;
  }
  RecordStatistics(target, collectionNumber, S.sweepFreed);
  T.time += Timing_Time() - S.stepStart;
  S.markingState = 0;
  S.bandLow = S.bandHigh = 0;
  S.finished = true;
}
}  // namespace

namespace {
// A step's time: the frame budget, lengthened while the collection in progress lags
// behind the allocation: by one budget for every kDebtPerBudget objects registered
// since it began, at most kMaxBudgets budgets. A collection that keeps pace finishes
// within a few steps and never lengthens them.
int64_t StepBudget() {
  GCState& S = g_GC;
  const int64_t budget = g_GCFlags.frameBudget;
  if (S.markingState == 0) return budget;
  int64_t budgets = 1 + S.allocatedInCycle / S.debtPerBudget;
  if (budgets > S.maxBudgets) budgets = S.maxBudgets;
  return budget * budgets;
}
}  // namespace

bool GC_IsCondemned(const QXObjectBase* obj) {
  const GCState& S = g_GC;
  if (S.markingState != 2 || !obj) return false;
  const int32_t i = obj->m_gcIndex;
  if (i < S.bandLow || i >= S.bandHigh || obj->m_generation > S.targetGeneration) return false;
  return !(S.bitset[i >> 5] & (1u << (i & 31)));
}

void GC_MarkAndSweep(int target, int collectionNumber, bool full) {
  GCState& S = g_GC;
  S.stepStart = Timing_Time();
  S.stepDeadline = S.stepStart + StepBudget();
  if (S.pendingCount > 0) GC_PublishPendingIfIdle();
  if (S.markingState >= 2) {
    ContinueCollection(collectionNumber, full);
    return;
  }
  ResizeBitset();
  if (S.markingState == 0) {
    if (target > 4 || target < 0) return;
    StartMark(target);
  }
  target = S.targetGeneration;
  GCGeneration& T = S.generations[target];

  T.rootCount = 0;
  // Engine-held objects join the roots at every marking step: the camera manager's
  // and the layer scripts' instances, the debugger's watches.
  Camera_AddGCRoots(target);
  Layer_AddGCRoots(target);
  Debug_AddGCRoots(target);
  for (int32_t i = 0; i < T.rootCount; ++i) QXObjectBase::GCRemember(T.roots[i], true);

  // The allocation rate, smoothed: how far the marking must get per step to keep up.
  int32_t live = S.table.liveCount;
  if (S.previousLive >= 0) {
    int32_t grown = live - S.previousLive;
    S.quota = (grown > 0 ? grown : 0) * 3.0 * 0.02 + (1.0 - 0.02) * S.quota;
  }
  S.previousLive = live;

  // The clock is read after the quota or checkInterval objects, whichever comes
  // first, then every checkInterval objects: the step keeps to its budget whatever the
  // quota, and the allocation debt lengthens the budget instead (StepBudget).
  int32_t bits = S.bitsetWords * 32;
  StepClock clock{full, (int32_t)S.quota};
  while (S.markRead < S.markCount) {
    // Each queued object's header, slot map and map entries are fetched a few
    // entries before it is marked.
    if (S.markRead + 8 < S.markCount && S.markStack[S.markRead + 8].obj)
      PrefetchObject(S.markStack[S.markRead + 8].obj);
    if (S.markRead + 5 < S.markCount && S.markStack[S.markRead + 5].obj && S.markStack[S.markRead + 5].obj->m_pSlotMap)
      __builtin_prefetch(S.markStack[S.markRead + 5].obj->m_pSlotMap);
    if (S.markRead + 2 < S.markCount && S.markStack[S.markRead + 2].obj && S.markStack[S.markRead + 2].obj->m_pSlotMap) {
      const char* elements = (const char*)S.markStack[S.markRead + 2].obj->m_pSlotMap->Elements();
      __builtin_prefetch(elements);
      __builtin_prefetch(elements + 64);
    }
    GCMarkEntry e = S.markStack[S.markRead];
    if (e.forced) S.forceFlag = true;
    if (e.obj) {
      e.obj->Mark(S.bitset, bits);
      e.obj->m_flags &= ~OBJFLAG_QUEUED;
      // An object with many members costs as much as many small ones.
      if (e.obj->m_pSlotMap) clock.count += e.obj->m_pSlotMap->Count() >> 3;
    }
    ++S.markRead;
    if (clock.Expired()) {
      T.time += Timing_Time() - S.stepStart;
      return;
    }
  }

  // Marking is complete. The sweep begins once the collector thread has finished
  // every earlier hand-over (a later step sweeps while it has not).
  if (S.threadedInEffect || S.pendingCount > 0) {
    if (!full && (!GC_ThreadIdle() || S.pendingCount > 0)) return;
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

  BeginSweep(target, S.threadedInEffect);
  ContinueCollection(collectionNumber, full);
}
