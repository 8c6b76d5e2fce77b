#pragma once
// The one allocator of the runtime. Small blocks come from pooled size classes
// (8..512 bytes and exactly 16384 bytes); everything else from the C heap behind a
// 32-byte header with guard words. Built with KW_MEMORY_PASSTHROUGH the pools are
// never enabled, so every block is its own C heap block and the sanitizers see it.
#include <cstddef>
#include <cstdint>

// Enables the pools (once). Until it runs, every allocation takes the heap path.
// The first thread to call it is the game thread from then on. In a pass-through
// build the pools stay off.
void MemoryManager_Init();
bool MemoryManager_PoolsEnabled();
// MemoryManager_Init that enables the pools even in a pass-through build, so the
// memory manager's own tests exercise them while the rest of the program does not.
void MemoryManager_InitForTests();

void* MemoryManager_Alloc(size_t size, const char* file, int line, bool zero);
void* MemoryManager_AllocBlock(size_t size, const char* file, int line, bool zero);
void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool zero);
void* MemoryManager_Realloc(void* p, size_t size, const char* file, int line);
void* MemoryManager_ReallocAndStore(void** pp, size_t size, const char* file, int line);
void MemoryManager_Free(void* p);
void* MemoryManager_Calloc(size_t count, size_t size);
char* MemoryManager_StrDup(const char* text);
bool MemoryManager_IsValidBlock(void* p);

// Walks every pool's free list; an element that is not one of the pool's own means
// the heap was written after a free, and the process stops with a report.
void MemoryManager_CheckFreeLists();

// Statistics callback receives ("totalUsed" | "free" | "peakUsage", value).
typedef void (*MemoryStatsCallback)(void* user, const char* name, int64_t value);
void MemoryManager_ReportStats(MemoryStatsCallback cb, void* user, bool quiet);
int64_t MemoryManager_CountPoolBlocks();

// Heap-path statistics (bytes in use, live blocks, peak bytes).
struct MemoryManagerHeapStats {
  int64_t bytesInUse;
  int64_t liveBlocks;
  int64_t peakBytes;
};
MemoryManagerHeapStats MemoryManager_HeapStats();

// "MemoryManagerMutex": heap bookkeeping, statistics and string releases. Recursive:
// its holder may allocate and free (a string release frees its text under it).
void MemoryManager_Lock();
void MemoryManager_Unlock();

// Installed by the runner's start-up; called with the failure report text and 1.
typedef void (*MemoryFailureHandler)(const char* text, int value);
void MemoryManager_SetFailureHandler(MemoryFailureHandler handler);
void Memory_AllocFailureHook(const char* text, int value);
// What the hook raises the text with, on the game thread only (a script error cannot
// be thrown on a worker). Null until the runtime-error module sets it.
extern void (*g_pfnMemoryFailureRaise)(const char* text);

// Where the runtime's log lines go (stdout until the consoles exist).
typedef void (*MemoryLogFunc)(const char* text);
void MemoryManager_SetLogFunc(MemoryLogFunc fn);

// The pool of 16-byte value slots used for object members. The game thread keeps a
// private free list; other threads give slots back through their own chain.
void* ObjectSlotPool_Alloc();
void ObjectSlotPool_Free(void* slot);
// Puts a chain of freed slots, linked through their first word, in front of the game
// thread's free list (the collector's deferred slots). Game thread.
void ObjectSlotPool_FreeChain(void* head);
// The same, for a chain whose last slot and length the caller kept: no walk.
void ObjectSlotPool_FreeChainCounted(void* head, void* tail, int64_t count);
int64_t ObjectSlotPool_FreeBytes();

// The pool of 32 KiB interpreter stacks. Free answers false when the block is not
// one of the pool's own (the caller then frees it through MemoryManager_Free).
void* InterpreterStackPool_Alloc();
bool InterpreterStackPool_Free(void* block);

#define MemAlloc_CodeMain(size) MemoryManager_Alloc((size), __FILE__, __LINE__, false)
#define MemAllocZero_CodeMain(size) MemoryManager_Alloc((size), __FILE__, __LINE__, true)
#define MemRealloc_CodeMain(block, size) MemoryManager_Realloc((block), (size), __FILE__, __LINE__)
#define MemFree(block) MemoryManager_Free(block)
