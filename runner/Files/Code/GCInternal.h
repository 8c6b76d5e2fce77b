#pragma once
// Collector internals shared by the collector's own files, the object classes that
// mark or free themselves, and the collector's tests. Everything here runs on the
// game thread except the parts marked for the collector thread.
#include <atomic>
#include <cstdint>

#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Platform/HashMap.h"

inline uint32_t GC_HashObject(QXObjectBase* p) { return HashMap_HashPointer(p); }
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
  int32_t markingState = 0;  // 0 idle, 1 marking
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
  double quota = 0.0;
  int32_t previousLive = -1;
  int64_t stepStart = 0;
  int64_t stepDeadline = 0;
  int32_t noteAge = 0;
  int32_t disposeVarId = -1;
  bool finished = false;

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
void GC_MarkAndSweep(int target, int collectionNumber, bool full);
// True when the collector thread has finished every hand-over.
// Publishes the hand-over list to the collector thread and wakes it.
void GC_HandOverToThread();
inline bool GC_ThreadIdle() {
  return g_GC.done.load(std::memory_order_acquire) == g_GC.requested.load(std::memory_order_acquire);
}
// Spins until the collector thread is idle, then applies its deferred releases.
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
