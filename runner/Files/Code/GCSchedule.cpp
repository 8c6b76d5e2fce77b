// Collection scheduling (which generations each collection covers), the collector
// thread that frees what a sweep handed over, and the deferred releases it leaves
// for the game thread.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/GCInternal.h"
#include "Files/Code/MethodCall.h"
#include "Files/Code/ObjectContainer.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"

namespace {
// The collector steps taken, which the statistics report as the frame of the last
// collection.
int64_t s_collectorSteps = 0;
int64_t s_lastCollectionStep = 0;
void FinishCollectionInProgress();
}  // namespace

void GC_RequestCollection(int generation) {
  g_GCFlags.collectRequested = true;
  g_GCFlags.requestedGeneration = generation;
}
double (*g_pGCGameSpeed)() = nullptr;

namespace {
ThreadRecord* s_gcThread = nullptr;
// The collector thread's pause between passes ends early when a sweep hands it work
// or the thread is asked to stop: the objects handed over are freed at once instead
// of after the pause.
std::mutex s_wakeMutex;
std::condition_variable s_wake;

bool ThreadHasWork() {
  return g_GC.done.load(std::memory_order_acquire) < g_GC.requested.load(std::memory_order_acquire);
}

void WakeThread() {
  { std::lock_guard<std::mutex> lock(s_wakeMutex); }
  s_wake.notify_one();
}

void PauseThread(ThreadRecord* record, int64_t micros) {
  std::unique_lock<std::mutex> lock(s_wakeMutex);
  s_wake.wait_for(lock, std::chrono::microseconds(micros),
                  [record] { return record->StopRequested() || ThreadHasWork(); });
}

template <typename T>
void Append(T*& items, int32_t& count, int32_t& capacity, T item) {
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 1;
    items = (T*)MemRealloc_CodeMain(items, sizeof(T) * (size_t)capacity);
  }
  items[count++] = item;
}

// Rebuilds a sparse remembered set at a smaller power-of-two capacity.
void ShrinkRemembered(GCGeneration& gen) {
  GCObjectSet* set = gen.remembered;
  if (!set) return;
  int cap = set->Capacity();
  int count = set->Count();
  if (cap <= 16 || count * 16 >= cap) return;
  int want = (int)((float)count * 1.6666666f);
  if (want < 16) want = 16;
  int newCap = 1;
  while (newCap < want) newCap <<= 1;
  if (newCap <= cap) set->Rebuild(newCap);
}

void DeleteDeferredArrays() {
  GCDeferredList& d = g_GC.deferred;
  for (int32_t i = d.arrayCount - 1; i >= 0; --i) {
    if (!d.arrays[i]) {
      Console_DebugPrintf("NULL array found in free list\n");
      continue;
    }
    delete d.arrays[i];
  }
  d.arrayCount = 0;
  for (int32_t i = 0; i < d.blockCount; ++i) MemFree(d.blocks[i]);
  d.blockCount = 0;
}

int GC_ThreadMain(ThreadRecord* record) {
  GCState& S = g_GC;
  bool firstPass = true;
  bool sleptBefore = false;
  double sleep = 0.0;
  int64_t previousStart = 0;
  while (!record->StopRequested()) {
    int64_t now = Timing_Time();
    bool pending = S.done.load(std::memory_order_acquire) < S.requested.load(std::memory_order_acquire);
    bool haveDeadline = false;
    int64_t deadline = 0;
    if (!firstPass) {
      double speed = g_pGCGameSpeed ? g_pGCGameSpeed() : 60.0;
      // Any speed the game set, infinity and NaN included, converts within range.
      int fps = speed >= 1 ? (speed < 1000000 ? (int)speed : 1000000) : 1;
      int64_t f = 1000000 / (fps > 1 ? fps : 1);
      int64_t e = pending ? now - previousStart : f;
      int64_t span = f < e ? f : e;
      if (span > 40000) span = 40000;
      deadline = now + span;
      haveDeadline = true;
    }
    if (pending) {
      DeleteDeferredArrays();
      for (int32_t i = 0; i < S.handOverCount; ++i) {
        if (S.handOver[i]) GC_FreeOnThread(S.handOver[i]);
      }
      S.done.fetch_add(1, std::memory_order_release);
    }
    if (haveDeadline) {
      int64_t after = Timing_Time();
      S.threadWorkTime.store(after - now, std::memory_order_relaxed);
      double remaining = (double)(deadline - after);
      if (!sleptBefore) {
        sleep = 0.0;
        sleptBefore = true;
      } else {
        double x = remaining * 0.7;
        if (sleep > x) {
          sleep = x;
        } else {
          sleep += (remaining - sleep) * 0.02;
        }
      }
      if (sleep < 0.0) sleep = 0.0;
      PauseThread(record, (int64_t)sleep);
    }
    previousStart = now;
    firstPass = false;
  }
  return 0;
}
}  // namespace

// --- deferred-release list (filled on the collector thread) -------------------------------

void GCDeferredList::AddValue(RValue* value, bool isPoolSlot) {
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 1;
    values = (RValue**)MemRealloc_CodeMain(values, sizeof(RValue*) * (size_t)capacity);
    poolSlot = (uint8_t*)MemRealloc_CodeMain(poolSlot, (size_t)capacity);
  }
  values[count] = value;
  poolSlot[count] = isPoolSlot ? 1 : 0;
  ++count;
}

void GCDeferredList::AddFreeSlot(RValue* slot) {
  *(void**)slot = nullptr;
  if (freeSlotTail) {
    *(void**)freeSlotTail = slot;
  } else {
    freeSlotHead = slot;
  }
  freeSlotTail = slot;
  ++freeSlotCount;
}

void GCDeferredList::AddArray(RefDynamicArrayOfRValue* array) { Append(arrays, arrayCount, arrayCapacity, array); }
void GCDeferredList::AddBlock(void* block) { Append(blocks, blockCount, blockCapacity, block); }

void GC_FreeOnThread(QXObjectBase* obj) {
  GCState& S = g_GC;
  int kind = obj->m_kind;
  if (kind == OBJECT_KIND_STRUCT || kind == OBJECT_KIND_ACCESSOR || kind == OBJECT_KIND_PROPERTY) {
    obj->FreeFromGCThread(true, &S.deferred);
    obj->m_pPoolPrev = nullptr;
    obj->m_pPoolNext = S.gcFreeHead[kind];
    if (S.gcFreeHead[kind]) {
      S.gcFreeHead[kind]->m_pPoolPrev = obj;
    } else {
      S.gcFreeTail[kind] = obj;
    }
    S.gcFreeHead[kind] = obj;
  } else {
    obj->FreeFromGCThread(false, &S.deferred);
  }
}

void GC_ApplyDeferredReleases() {
  GCState& S = g_GC;
  GCDeferredList& d = S.deferred;
  for (int kind = 0; kind < OBJECT_KIND_COUNT; ++kind) {
    if (!S.gcFreeHead[kind]) continue;
    ObjectPool_PrependChain(kind, S.gcFreeHead[kind], S.gcFreeTail[kind]);
    S.gcFreeHead[kind] = S.gcFreeTail[kind] = nullptr;
  }
  for (int32_t i = d.count - 1; i >= 0; --i) {
    RValue* v = d.values[i];
    switch (v->kind & KIND_MASK) {
      case VALUE_ARRAY:
        if (v->pArray) RefArray_DecRef(v->pArray);
        break;
      case VALUE_STRING:
        if (v->pRefString) v->pRefString->DecRef();
        break;
      default:
        Console_DebugPrintf("Invalid rval found in decref list\n");
        break;
    }
    RValue_InitUnset(v);
    if (d.poolSlot[i]) d.AddFreeSlot(v);
  }
  if (d.freeSlotHead) ObjectSlotPool_FreeChainCounted(d.freeSlotHead, d.freeSlotTail, d.freeSlotCount);
  S.handOverCount = 0;
  d.freeSlotHead = d.freeSlotTail = nullptr;
  d.freeSlotCount = 0;
  d.count = 0;
}

bool GC_ThreadRunning() { return s_gcThread != nullptr; }

void GC_WaitForThread() {
  if (!g_GC.threadedInEffect && g_GC.pendingCount == 0) return;
  for (;;) {
    while (!GC_ThreadIdle()) std::this_thread::yield();
    GC_ApplyDeferredReleases();
    if (g_GC.pendingCount == 0 || !GC_PublishPendingIfIdle()) break;
  }
}

bool GC_PublishPendingIfIdle() {
  GCState& S = g_GC;
  if (!GC_ThreadIdle()) return false;
  if (S.pendingCount == 0) return true;
  GC_ApplyDeferredReleases();
  std::swap(S.handOver, S.pending);
  std::swap(S.handOverCapacity, S.pendingCapacity);
  S.handOverCount = S.pendingCount;
  S.pendingCount = 0;
  GC_HandOverToThread();
  return true;
}

void GC_HandOverToThread() {
  g_GC.requested.fetch_add(1, std::memory_order_release);
  WakeThread();
}

void GC_StartThread() {
  if (s_gcThread) return;
  s_gcThread = new ThreadRecord();
  if (!Thread_Start(s_gcThread, GC_ThreadMain, nullptr, "GC Thread", THREAD_PRIORITY_NORMAL)) {
    delete s_gcThread;
    s_gcThread = nullptr;
  }
}

void GC_StopThread() {
  if (!s_gcThread) return;
  // A sweep under way hands its objects to the thread: it finishes while there is one.
  FinishCollectionInProgress();
  GC_WaitForThread();
  s_gcThread->RequestStop();
  WakeThread();
  Thread_Join(s_gcThread);
  delete s_gcThread;
  s_gcThread = nullptr;
  // The releases pointing into these arrays were applied by the wait above.
  DeleteDeferredArrays();
}

// --- scheduling --------------------------------------------------------------------------

namespace {
void EndCollection(int target) {
  GCState& S = g_GC;
  S.lastCollectedGeneration = target;
  s_lastCollectionStep = s_collectorSteps;
  S.nextTarget = GC_ChooseNextTarget(target);
  ++S.collectionCounter;
}

// Completes the sweep, promotion and compaction of the collection in progress at once.
void FinishCollectionInProgress() {
  GCState& S = g_GC;
  if (S.markingState < 2) return;
  const int target = S.targetGeneration;
  GC_MarkAndSweep(target, S.collectionCounter, true);
  EndCollection(target);
}
}  // namespace

void GC_Collect(int g) {
  GCState& S = g_GC;
  S.finished = false;
  if (g < 0) ++s_collectorSteps;
  if (!g_GCFlags.enabled) return;
  if (!g_GCFlags.autoCollect && !g_GCFlags.collectRequested) return;
  bool full = false;
  if (g_GCFlags.collectRequested && g < 0 && g_GCFlags.requestedGeneration >= 0) g = g_GCFlags.requestedGeneration;
  if (g_GCFlags.collectRequested || g >= 0) {
    if (S.markingState == 1) {
      S.markingState = 0;
      S.bandLow = S.bandHigh = 0;
      S.oldestCollected = 5;
    } else if (S.markingState >= 2) {
      // A sweep under way cannot be abandoned: it finishes first.
      FinishCollectionInProgress();
    }
    full = true;
  }
  g_GCFlags.collectRequested = false;
  g_GCFlags.requestedGeneration = -1;

  int target;
  if (S.markingState == 0) {
    target = g >= 0 ? g : S.nextTarget;
    if (target > 4) target = 4;
    S.nextTarget = target;
    for (int k = 0; k < target; ++k) ShrinkRemembered(S.generations[k]);
  } else {
    target = S.targetGeneration;
  }
  GC_MarkAndSweep(target, S.collectionCounter, full);
  if (S.markingState) return;
  EndCollection(target);
}

int GC_ChooseNextTarget(int t) {
  GCState& S = g_GC;
  GCGeneration& G = S.generations[t];
  int next = 0;
  if (G.baselineMarked == 0) {
    next = 0;
  } else if (G.lastMarked <= 200 && G.time <= 500) {
    next = 0;
  } else {
    bool escalate = false;
    int32_t d = G.baselineMarked - G.baselineFreed;
    if (d > 0 && (double)(G.lastMarked - G.lastFreed) / (double)d > 2.0) {
      escalate = true;
    } else if (t < 3 && G.lastMarked > 0 && G.freedRatio == 0.0f) {
      escalate = true;
    } else {
      if (t < 3 && G.lastMarked > 0 && G.freedRatio > 0.0f) {
        float r = (float)G.lastFreed / (float)G.lastMarked;
        escalate = r < 4.0f && r / G.freedRatio < 0.5f;
      }
      G.freedRatio *= 1.1f;
      if (!escalate && (t == 1 || t == 2) && S.generations[t - 1].time > 0 &&
          (double)G.time / (double)S.generations[t - 1].time > 2.0)
        escalate = true;
    }
    if (escalate) {
      next = t + 1;
      if (next >= 4) {
        next = 3;
        S.generations[3].baselineMarked = S.generations[3].lastMarked;
      }
    }
  }
  return next;
}

void GC_CollectAll() {
  if (!g_GCFlags.enabled || g_GCFlags.headless) return;
  bool saved = g_GCFlags.autoCollect;
  g_GCFlags.autoCollect = true;
  GC_Collect(4);
  GC_WaitForThread();
  g_GCFlags.autoCollect = saved;
}

void GC_ReleaseGlobals() {
  if (!g_GCFlags.enabled) return;
  GC_WaitForThread();
  if (g_Globals.global) {
    for (int g = 0; g <= g_Globals.global->m_generation && g < GC_NUM_GENERATIONS; ++g)
      g_GC.generations[g].RemoveObject(g_Globals.global);
  }
  Method_ForgetUnboundCache();
  g_Globals = GlobalObjects{};
}

void GC_ReleaseAll() {
  GC_ReleaseGlobals();
  if (!g_GCFlags.enabled) return;
  FinishCollectionInProgress();
  for (GCGeneration& g : g_GC.generations) {
    if (g.remembered) g.remembered->Reset(g.remembered->Capacity());
  }
}

void GC_Reset() {
  if (!g_GCFlags.enabled) return;
  FinishCollectionInProgress();
  GC_WaitForThread();
  g_GC.nextTarget = 0;
  g_GC.collectionCounter = 0;
  g_GCFlags.requestedGeneration = -1;
  s_collectorSteps = 0;
  s_lastCollectionStep = 0;
  for (int g = 0; g < GC_NUM_GENERATIONS; ++g) g_GC.generations[g].Clear();
  // Variable names may be rebuilt after a reset: look the dispose name up again.
  g_GC.disposeVarId = -1;
}

void GC_CreateGlobals() {
  int32_t saved = g_GCFlags.creationGeneration;
  g_GCFlags.creationGeneration = 4;
  g_Globals.global = QXObjectBase_AllocPooled(DEFAULT_SLOT_COUNT, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
  if (g_Globals.global->m_gcIndex >= 0) GCGeneration_Add(4, g_Globals.global);
  GCObjectContainer* root = new GCObjectContainer();
  g_Globals.rootContainer = root;
  g_Globals.global->SetMemberObject("ObjectContainer", root, 0);
  g_GCFlags.creationGeneration = saved;
}

void GC_CountByGeneration(int32_t counts[5]) {
  for (int g = 0; g < GC_NUM_GENERATIONS; ++g) counts[g] = 0;
  const GCObjectList& table = g_GC.table;
  for (int32_t i = 0; i < table.capacity; ++i) {
    const QXObjectBase* obj = table.entries[i];
    if (!obj) continue;
    const int32_t g = obj->m_generation;
    if (g >= 0 && g < GC_NUM_GENERATIONS) ++counts[g];
  }
}

void GC_GetStats(GCStats* out) {
  GCState& S = g_GC;
  out->liveObjects = S.table.liveCount;
  out->tableCapacity = S.table.capacity;
  out->collectionCounter = S.collectionCounter;
  out->lastCollectedGeneration = S.lastCollectedGeneration;
  out->nextTarget = S.nextTarget;
  out->marking = S.markingState != 0 ? 1 : 0;  // its sweep and compaction included
  out->finished = S.finished;
  out->threadWorkMicros = S.threadWorkTime.load(std::memory_order_relaxed);
  out->lastCollectionFrame = s_lastCollectionStep;
  for (int g = 0; g < GC_NUM_GENERATIONS; ++g) {
    const GCGeneration& gen = S.generations[g];
    GCGenerationStats& o = out->generations[g];
    o.lowestIndex = gen.lowestIndex;
    o.highestIndex = gen.highestIndex;
    o.lastCollection = gen.lastCollection;
    o.lastMarked = gen.lastMarked;
    o.lastFreed = gen.lastFreed;
    o.rememberedCount = gen.remembered ? gen.remembered->Count() : 0;
    o.timeMicros = gen.time;
  }
}
