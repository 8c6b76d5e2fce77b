#pragma once
// Garbage collector interface used by the value model: the owner stack, the write
// barrier and object registration.
#include <cstdint>

class QXObjectBase;
struct RValue;
struct RefDynamicArrayOfRValue;

// The collector's switches. The runner's reset puts them back to these values; its
// generations and statistics live on in the collector's own state (GCInternal.h).
struct GCFlags {
  // Off only in tools and tests that run values without a collector.
  bool enabled = true;
  // Automatic per-frame collection (gc_enable); when off, GC_Collect runs only on request.
  bool autoCollect = true;
  // One-shot request of a full collection (gc_collect), up to the generation requested
  // with it (-1: up to the next target).
  bool collectRequested = false;
  int32_t requestedGeneration = -1;
  // Free swept objects on the collector thread ("MultithreadGCOn"/"MultithreadGCOff").
  bool threadedSweep = true;
  // Marking time per step of an incremental collection, microseconds (gc_target_frame_time).
  int64_t frameBudget = 100;
  // Whether freeing a plain struct calls its `dispose` method.
  bool disposeOnFree = true;
  // Generation given to new objects; the game-data loader raises it to 4 while loading.
  int32_t creationGeneration = 0;
  // Set by the runner when started with "-headless": GC_CollectAll then does nothing.
  bool headless = false;
  // Set by the runner while its main loop runs; dispose hooks are found only then.
  bool mainLoopRunning = false;
  bool operator==(const GCFlags&) const = default;
};
extern GCFlags g_GCFlags;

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

// --- collector controls --------------------------------------------------------------
// gc_collect: a full collection up to the generation at the next collector step, even
// while automatic collection is off.
void GC_RequestCollection(int generation);
// Game speed in frames per second, read by the collector thread to pace itself.
// Null: 60. Set by the frame loop once it exists; must be safe to call from any thread.
extern double (*g_pGCGameSpeed)();

// --- collections ------------------------------------------------------------------------
// -1: the per-frame incremental collection; 0..4: a full collection up to that generation.
void GC_Collect(int generation);
// A full collection of every generation, waiting for the collector thread.
void GC_CollectAll();
void GC_StartThread();
// Stops the collector thread (shutdown and tests) after it has finished its work.
void GC_StopThread();
// Game-thread pass over what the collector thread left.
void GC_ApplyDeferredReleases();
void GC_ReleaseGlobals();
// GC_ReleaseGlobals, and every object the generations remember stops counting as held
// (a global struct made twice stays in the oldest one's set): the next full collection
// frees every object. The runner's reset.
void GC_ReleaseAll();
void GC_Reset();

// Makes the global struct and the root container it holds, both in the oldest
// generation, and records the global struct in that generation's remembered set.
void GC_CreateGlobals();

// --- object registration and freeing ---------------------------------------------------
// Keeps an engine-held object alive until ObjectContainer_Remove.
void GC_AddRoot(QXObjectBase* obj);
void ObjectContainer_Remove(QXObjectBase* obj);
// Offers a value's object, array or accessor to the marker.
void RValue_GCMarkFrom(const RValue* value, QXObjectBase* parent);
// True while a sweep in progress has found the object unreachable but not freed it
// yet: a weak reference to it reads as cleared.
bool GC_IsCondemned(const QXObjectBase* obj);
// Removes an object from the remembered sets of generations 0 to its own.
void GC_RemoveObject(QXObjectBase* obj);
// Frees one unreachable object on the game thread.
void GC_FreeObject(QXObjectBase* obj, bool keepSmallMap);

// --- statistics ---------------------------------------------------------------------
struct GCGenerationStats {
  int32_t lowestIndex, highestIndex;
  int32_t lastCollection;
  int32_t lastMarked, lastFreed;
  int32_t rememberedCount;
  int64_t timeMicros;
};
struct GCStats {
  int32_t liveObjects;
  int32_t tableCapacity;
  int32_t collectionCounter;
  int32_t lastCollectedGeneration;
  int32_t nextTarget;
  int32_t marking;  // 1 while an incremental collection is in progress (mark, sweep or compaction)
  bool finished;    // the latest marking step finished its collection's mark
  int64_t threadWorkMicros;
  int64_t lastCollectionFrame;  // the collector step (one per frame) of the last collection
  GCGenerationStats generations[5];
};
void GC_GetStats(GCStats* out);
// Live collected objects in each generation 0 to 4, by a walk over the object table.
void GC_CountByGeneration(int32_t counts[5]);
