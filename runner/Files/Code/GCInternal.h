#pragma once
// Collector internals shared by the collector's own files, the object classes that
// mark or free themselves, and the collector's tests. Everything here runs on the
// game thread except the parts marked for the collector thread.
#include <atomic>
#include <cstdint>

#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Platform/HashMap.h"

// The collector's sets hash the whole address: objects are 128-byte aligned blocks, so
// the plain pointer hash ((p >> 6) x 7 + 1) would be odd for every one of them and use
// only half of a set's home entries, which turns big remembered sets into long probe
// runs. Neither set's order is visible to scripts.
inline uint32_t GC_HashObject(QXObjectBase* p) {
  return (uint32_t)(((uint64_t)(uintptr_t)p * 0x9E3779B97F4A7C15ull) >> 33);
}
typedef CHashMap<QXObjectBase*, QXObjectBase*, GC_HashObject> GCObjectSet;

constexpr int GC_NUM_GENERATIONS = 5;

// The object table: every registered object has an index in it.
struct GCObjectList {
  QXObjectBase** entries = nullptr;  // null: free entry
  int32_t capacity = 0;
  int32_t liveCount = 0;
  int32_t hint = 0;  // lowest possibly free index
  int32_t* freeStack = nullptr;
  int32_t freeCount = 0;
  int32_t freeCapacity = 0;
};

struct GCGeneration {
  GCObjectSet* remembered = nullptr;  // roots when this generation is the oldest collected
  QXObjectBase** roots = nullptr;     // engine-held roots, refilled at each marking step
  int32_t rootCount = 0;
  int32_t rootCapacity = 0;
  int32_t number = 0;
  int32_t lowestIndex = 0x7FFFFFFF;
  int32_t highestIndex = -1;
  int32_t lastCollection = -1;
  int32_t baselineMarked = 0;
  int32_t baselineFreed = 0;
  int32_t lastMarked = 0;
  int32_t lastFreed = 0;
  float freedRatio = 4096.0f;
  int32_t previousMaxAge = 0;
  int32_t maxAge = 0;
  int32_t recordedGeneration = 0;
  int64_t time = 0;

  void RemoveObject(QXObjectBase* obj);
  void Clear();
  void AddRoot(QXObjectBase* obj);
  void Include(int32_t index) {
    if (index < lowestIndex) lowestIndex = index;
    if (index > highestIndex) highestIndex = index;
  }
};

struct GCMarkEntry {
  QXObjectBase* obj;
  bool forced;
};

// What the collector thread leaves for the game thread: values whose string or
// array count must drop, slot blocks to return and arrays to delete next pass.
struct GCDeferredList {
  void* freeSlotHead = nullptr;  // slot blocks linked through their first word
  void* freeSlotTail = nullptr;
  int64_t freeSlotCount = 0;
  RValue** values = nullptr;
  uint8_t* poolSlot = nullptr;  // 1: the value lives in a slot block to give back
  int32_t count = 0;
  int32_t capacity = 0;
  RefDynamicArrayOfRValue** arrays = nullptr;
  int32_t arrayCount = 0;
  int32_t arrayCapacity = 0;
  // Dense slot arrays whose values are still queued: freed with the arrays.
  void** blocks = nullptr;
  int32_t blockCount = 0;
  int32_t blockCapacity = 0;

  void AddValue(RValue* value, bool isPoolSlot);
  void AddFreeSlot(RValue* slot);
  void AddArray(RefDynamicArrayOfRValue* array);
  void AddBlock(void* block);
};

struct GCState {
  // Collector core.
  GCObjectList table;
  uint32_t* bitset = nullptr;
  int32_t bitsetWords = 0;
  GCGeneration generations[GC_NUM_GENERATIONS];
  uint32_t stamp = 1;
  // 0 idle, 1 marking, 2 sweeping (the mark is complete), 3 promoting and compacting.
  // States 2 and 3 resume across collector steps like the mark does; no new
  // collection starts before the one in progress has finished them.
  int32_t markingState = 0;
  int32_t targetGeneration = 0;
  int32_t oldestCollected = 5;
  bool forceFlag = true;
  int32_t bandLow = 0;
  int32_t bandHigh = 0;
  GCMarkEntry* markStack = nullptr;
  int32_t markCount = 0;
  int32_t markCapacity = 0;
  int32_t markRead = 0;
  int32_t markedCount = 0;
  int32_t checkInterval = 32;
  // Objects registered since the collection in progress began: the allocation debt
  // that lengthens its steps (GC_StepBudget).
  int32_t allocatedInCycle = 0;
  int32_t debtPerBudget = 4000;
  int32_t maxBudgets = 8;
  double quota = 0.0;
  int32_t previousLive = -1;
  int64_t stepStart = 0;
  int64_t stepDeadline = 0;
  int32_t noteAge = 0;
  int32_t disposeVarId = -1;
  bool finished = false;

  // The sweep in progress: the next bitset word, objects visited and freed so far,
  // the live count it began with, whether it hands its objects to the collector
  // thread, and (without the thread) the dying objects kept for its last step.
  int32_t sweepWord = 0;
  int32_t sweepVisited = 0;
  int32_t sweepLiveAtStart = 0;
  int32_t sweepFreed = 0;
  bool sweepThreaded = false;
  QXObjectBase** dying = nullptr;
  int32_t dyingCount = 0;
  int32_t dyingCapacity = 0;
  // The promotion and compaction in progress: the next table index, the last one of
  // the range and the final position of the previous object kept.
  int32_t compactNext = 0;
  int32_t compactLast = -1;
  int32_t compactPrevious = -1;
  int32_t compactFirst = 0;

  // Scheduling.
  int32_t nextTarget = 0;
  int32_t lastCollectedGeneration = 0;
  int32_t collectionCounter = 0;
  bool threadedInEffect = true;

  // Hand-over to the collector thread. requested is written by the game thread
  // only, done by the collector thread only; each publishes the lists before it.
  QXObjectBase** handOver = nullptr;
  int32_t handOverCount = 0;
  int32_t handOverCapacity = 0;
  // What the sweep condemned since the last hand-over (game thread only): it becomes
  // the hand-over whenever the thread has finished the previous one.
  QXObjectBase** pending = nullptr;
  int32_t pendingCount = 0;
  int32_t pendingCapacity = 0;
  std::atomic<int32_t> requested{0};
  std::atomic<int32_t> done{0};
  std::atomic<int64_t> threadWorkTime{0};
  GCDeferredList deferred;
  QXObjectBase* gcFreeHead[OBJECT_KIND_COUNT] = {};
  QXObjectBase* gcFreeTail[OBJECT_KIND_COUNT] = {};
};

extern GCState g_GC;

int32_t GCObjectList_Add(QXObjectBase* obj);
void GCObjectList_Remove(QXObjectBase* obj);
void GCGeneration_Add(int generation, QXObjectBase* obj);
// One collector step of the collection in progress (or a new one up to the target):
// marking, then the sweep, then promotion and compaction, each resumed at the next
// step when the budget runs out (never when full).
void GC_MarkAndSweep(int target, int collectionNumber, bool full);
// Publishes the hand-over list to the collector thread and wakes it.
void GC_HandOverToThread();
// When the collector thread is idle: applies its deferred releases and hands it what
// the sweep condemned since the last hand-over. False while it is still busy.
bool GC_PublishPendingIfIdle();
// True when the collector thread has finished every hand-over.
inline bool GC_ThreadIdle() {
  return g_GC.done.load(std::memory_order_acquire) == g_GC.requested.load(std::memory_order_acquire);
}
// Spins until the collector thread is idle, then applies its deferred releases; what
// the sweep condemned meanwhile is handed over and waited for the same way.
void GC_WaitForThread();
// Frees one handed-over object on the collector thread.
void GC_FreeOnThread(QXObjectBase* obj);
bool GC_ThreadRunning();
// Variable id of "@@Dispose@@", looked up until it exists; -1 while it has none.
int GC_DisposeVarId();

// Per-kind free lists of pooled objects (kinds 0, 2 and 4 are reused).
void ObjectPool_Push(QXObjectBase* obj);
// Puts a chain (head..tail, linked through the pool links) in front of a kind's list.
void ObjectPool_PrependChain(int kind, QXObjectBase* head, QXObjectBase* tail);
int ObjectPool_Count(int kind);
// Registers a new object: table index, creation generation and stamp, and the
// generation's index range. Nothing while the collector is disabled.
void GC_RegisterObject(QXObjectBase* obj);
// Drops every reference the collector holds to an object deleted directly.
void GC_ForgetObject(QXObjectBase* obj);
// The generation the next automatic collection covers, after one up to t finished.
int GC_ChooseNextTarget(int t);
