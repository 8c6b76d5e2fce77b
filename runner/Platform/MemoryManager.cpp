// The runtime's allocator. Small blocks come from pooled size classes, everything
// else from the C heap behind a 32-byte header with guard words; the object slot
// pool and the interpreter stack pool serve the runtime directly. The global
// operator new and delete are replaced at the end of this file so that every C++
// allocation of the process is counted here.
//
// Everything this file keeps is constant-initialised: operator new runs during
// static initialisation, before any constructor of ours could have.
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

void (*g_pfnMemoryFailureRaise)(const char* text) = nullptr;

namespace {

// ---------------------------------------------------------------------------
// Locks

// A critical section stand-in: spins like one with a spin count, then yields.
// Every section it guards is a handful of instructions (or one block carve), so a
// sleeping wait would cost more than it saves; and it must be usable before main.
class SpinMutex {
 public:
  constexpr explicit SpinMutex(const char* name) : m_name(name) {}
  void lock() {
    if (!m_locked.exchange(true, std::memory_order_acquire)) return;
    LockSlow();
  }
  void unlock() { m_locked.store(false, std::memory_order_release); }
  const char* Name() const { return m_name; }

 private:
  static constexpr int kSpinCount = 0x400;
  static void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
  }
  void LockSlow() {
    for (;;) {
      for (int i = 0; i < kSpinCount; ++i) {
        if (!m_locked.load(std::memory_order_relaxed) &&
            !m_locked.exchange(true, std::memory_order_acquire))
          return;
        CpuRelax();
      }
      std::this_thread::yield();
    }
  }
  std::atomic<bool> m_locked{false};
  const char* m_name;
};

// Identity of the calling thread: the address of a thread-local byte. Cheaper than
// asking the thread library, and constant-initialised.
thread_local char t_threadTag;
const void* ThreadTag() { return &t_threadTag; }

// "MemoryManagerMutex" may be taken again by its holder: string releases free their
// text while holding it.
class RecursiveSpinMutex {
 public:
  constexpr explicit RecursiveSpinMutex(const char* name) : m_lock(name) {}
  void lock() {
    const void* me = ThreadTag();
    if (m_owner.load(std::memory_order_relaxed) == me) {
      ++m_depth;
      return;
    }
    m_lock.lock();
    m_owner.store(me, std::memory_order_relaxed);
    m_depth = 1;
  }
  void unlock() {
    if (--m_depth == 0) {
      m_owner.store(nullptr, std::memory_order_relaxed);
      m_lock.unlock();
    }
  }
  bool HeldByCaller() const { return m_owner.load(std::memory_order_relaxed) == ThreadTag(); }

 private:
  SpinMutex m_lock;
  std::atomic<const void*> m_owner{nullptr};
  uint32_t m_depth = 0;
};

template <class Mutex>
class Guard {
 public:
  explicit Guard(Mutex& m) : m_mutex(m) { m_mutex.lock(); }
  ~Guard() { m_mutex.unlock(); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  Mutex& m_mutex;
};

constinit RecursiveSpinMutex g_managerMutex{"MemoryManagerMutex"};

struct alignas(64) ReallocMutex {
  SpinMutex mutex{"MemoryManagerReallocMutex"};
};
constinit ReallocMutex g_reallocMutexes[32];

SpinMutex& ReallocMutexFor(const void* p) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  return g_reallocMutexes[(((a >> 8) ^ a) * 7) & 31].mutex;
}

// Holds a pointer's realloc lock for a free or a reallocation. A realloc lock comes
// before every other lock of the memory manager, so a thread that already holds
// "MemoryManagerMutex" (a string release) goes without: taking it there could
// deadlock against a free of another pointer that hashes alike.
class ReallocLock {
 public:
  explicit ReallocLock(const void* p)
      : m_mutex(g_managerMutex.HeldByCaller() ? nullptr : &ReallocMutexFor(p)) {
    if (m_mutex) m_mutex->lock();
  }
  ~ReallocLock() { Release(); }
  void Release() {
    if (m_mutex) m_mutex->unlock();
    m_mutex = nullptr;
  }
  ReallocLock(const ReallocLock&) = delete;
  ReallocLock& operator=(const ReallocLock&) = delete;

 private:
  SpinMutex* m_mutex;
};

// ---------------------------------------------------------------------------
// Switches, hooks, log

constinit std::atomic<bool> g_poolsEnabled{false};
constinit std::atomic<const void*> g_gameThread{nullptr};
constinit std::atomic<MemoryFailureHandler> g_failureHandler{nullptr};
constinit std::atomic<MemoryLogFunc> g_logFunc{nullptr};

bool IsGameThread() { return g_gameThread.load(std::memory_order_relaxed) == ThreadTag(); }

void Log(const char* text) {
  if (MemoryLogFunc fn = g_logFunc.load(std::memory_order_acquire)) {
    fn(text);
    return;
  }
  std::fputs(text, stdout);
  std::fflush(stdout);
}

// A pointer that is neither a pool element nor an intact heap or aligned block must
// never reach the C heap's free: freeing at a guessed address turns one bad write
// into silent heap corruption far away. Stop here, where the culprit is still near.
[[noreturn, gnu::cold, gnu::noinline]] void StopOnBadFree(const void* p) {
  char line[192];
  std::snprintf(line, sizeof line,
                "MemoryManager_Free: %p is not a block of the memory manager (damaged guard "
                "words, or a pointer it never handed out); stopping\n",
                p);
  Log(line);
  std::fflush(nullptr);
  std::abort();
}

// ---------------------------------------------------------------------------
// Heap path

constexpr uintptr_t kHeaderBytes = 32;
constexpr uint32_t kGuardLow = 0xDEADC0DE;
constexpr uint32_t kGuardHigh = 0xBAADB00B;
constexpr uint32_t kAlignedMarker = 0x1234ABCD;
constexpr uint32_t kAlignedOffsetFlag = 0x80000000u;

// The 32 bytes in front of every heap-path block. sizeHigh keeps blocks of 4 GiB and
// more exact; the spare word is cleared so no stale aligned marker can sit right
// before a block.
struct HeapHeader {
  uint64_t zero;
  uint32_t size;
  uint32_t guardLow;
  uint32_t guardHigh;
  uint32_t sizeHigh;
  uint64_t spare;
};
static_assert(sizeof(HeapHeader) == kHeaderBytes);

// Guarded by g_managerMutex.
int64_t g_heapBytes = 0;
int64_t g_heapBlocks = 0;
int64_t g_heapPeak = 0;

HeapHeader ReadHeader(uintptr_t user) {
  HeapHeader h;
  std::memcpy(&h, reinterpret_cast<const void*>(user - kHeaderBytes), sizeof h);
  return h;
}
bool GuardsIntact(const HeapHeader& h) { return h.guardLow == kGuardLow && h.guardHigh == kGuardHigh; }
size_t RecordedSize(const HeapHeader& h) { return size_t(h.size) | (uint64_t(h.sizeHigh) << 32); }

void* HeapPathAlloc(size_t size, bool zero) {
  if (size > SIZE_MAX - kHeaderBytes) return nullptr;
  void* raw = zero ? std::calloc(1, size + kHeaderBytes) : std::malloc(size + kHeaderBytes);
  if (!raw) return nullptr;
  const uint64_t wide = size;
  const HeapHeader h{0, uint32_t(wide), kGuardLow, kGuardHigh, uint32_t(wide >> 32), 0};
  std::memcpy(raw, &h, sizeof h);
  {
    Guard lock(g_managerMutex);
    g_heapBytes += int64_t(size);
    g_heapBlocks += 1;
    g_heapPeak = std::max(g_heapPeak, g_heapBytes);
  }
  return static_cast<char*>(raw) + kHeaderBytes;
}

void HeapPathFree(uintptr_t user) {
  const size_t size = RecordedSize(ReadHeader(user));
  {
    Guard lock(g_managerMutex);
    g_heapBytes -= int64_t(size);
    g_heapBlocks -= 1;
  }
  // With the guards gone a second free of this pointer is caught as a bad free
  // instead of reaching the C heap twice.
  std::memset(reinterpret_cast<void*>(user - 20), 0, 8);
  std::free(reinterpret_cast<void*>(user - kHeaderBytes));
}

// ---------------------------------------------------------------------------
// Range table: the blocks of the size-class buckets, sorted by address.
//
// Every free looks a pointer up here, so lookups take no lock: the table is a
// sequence lock whose writers (new blocks, rare) hold "MemoryManagerMutex" and whose
// readers retry when a write overlapped them. Growing moves the table to a fresh
// array half as large again; the old array is kept, since a reader may still be
// bisecting it (the sum of all old arrays stays below twice the current one).

struct PoolRange {
  uintptr_t first;
  uintptr_t last;
};

constinit std::atomic<uint32_t> g_rangeSequence{0};
constinit std::atomic<PoolRange*> g_ranges{nullptr};
constinit std::atomic<size_t> g_rangeCount{0};
// Guarded by g_managerMutex.
size_t g_rangeCapacity = 0;
PoolRange* g_retiredRanges[64];
size_t g_retiredCount = 0;

// Entries are written with release and read with acquire, which orders them after
// the odd sequence number on the writer's side and before the second sequence read
// on the reader's (plain moves on x86, and visible to ThreadSanitizer, unlike fences).
uintptr_t LoadWord(const uintptr_t& word) { return __atomic_load_n(&word, __ATOMIC_ACQUIRE); }
void StoreWord(uintptr_t& word, uintptr_t value) { __atomic_store_n(&word, value, __ATOMIC_RELEASE); }

bool RangeTable_Add(uintptr_t first, size_t bytes) {
  Guard lock(g_managerMutex);
  PoolRange* table = g_ranges.load(std::memory_order_relaxed);
  const size_t count = g_rangeCount.load(std::memory_order_relaxed);
  size_t at = 0;
  while (at < count && table[at].first < first) ++at;

  if (count == g_rangeCapacity) {
    if (g_retiredCount == std::size(g_retiredRanges)) return false;
    const size_t capacity = g_rangeCapacity ? g_rangeCapacity + g_rangeCapacity / 2 : 16;
    auto* grown = static_cast<PoolRange*>(std::malloc(capacity * sizeof(PoolRange)));
    if (!grown) return false;
    // Built whole before it is published, so readers never see it half written.
    if (at) std::memcpy(grown, table, at * sizeof(PoolRange));
    grown[at] = {first, first + bytes - 1};
    if (count > at) std::memcpy(grown + at + 1, table + at, (count - at) * sizeof(PoolRange));
    const uint32_t sequence = g_rangeSequence.load(std::memory_order_relaxed);
    g_rangeSequence.store(sequence + 1, std::memory_order_relaxed);
    // Table before count: a reader that sees the new count sees an array that holds it.
    g_ranges.store(grown, std::memory_order_release);
    g_rangeCount.store(count + 1, std::memory_order_release);
    g_rangeSequence.store(sequence + 2, std::memory_order_release);
    if (table) g_retiredRanges[g_retiredCount++] = table;
    g_rangeCapacity = capacity;
    return true;
  }

  const uint32_t sequence = g_rangeSequence.load(std::memory_order_relaxed);
  g_rangeSequence.store(sequence + 1, std::memory_order_relaxed);
  for (size_t i = count; i > at; --i) {
    StoreWord(table[i].first, LoadWord(table[i - 1].first));
    StoreWord(table[i].last, LoadWord(table[i - 1].last));
  }
  StoreWord(table[at].first, first);
  StoreWord(table[at].last, first + bytes - 1);
  g_rangeCount.store(count + 1, std::memory_order_release);
  g_rangeSequence.store(sequence + 2, std::memory_order_release);
  return true;
}

// The range a thread found last. Ranges are never taken out of the table, so a range
// once found stays right: frees of neighbouring elements skip the search.
struct LastRange {
  uintptr_t first = 0;
  uintptr_t last = 0;
};
constinit thread_local LastRange t_lastRange;

// The block of the range table that holds p, or 0.
[[gnu::always_inline]] inline uintptr_t RangeTable_Find(uintptr_t p) {
  if (p - t_lastRange.first <= t_lastRange.last - t_lastRange.first && t_lastRange.last) return t_lastRange.first;
  for (;;) {
    const uint32_t sequence = g_rangeSequence.load(std::memory_order_acquire);
    size_t lo = 0, hi = g_rangeCount.load(std::memory_order_acquire);
    const PoolRange* table = g_ranges.load(std::memory_order_acquire);
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      if (LoadWord(table[mid].first) <= p)
        lo = mid + 1;
      else
        hi = mid;
    }
    const bool inside = lo && p <= LoadWord(table[lo - 1].last);
    const uintptr_t block = inside ? LoadWord(table[lo - 1].first) : 0;
    const uintptr_t last = inside ? LoadWord(table[lo - 1].last) : 0;
    if (!(sequence & 1) && g_rangeSequence.load(std::memory_order_relaxed) == sequence) {
      if (block) t_lastRange = {block, last};
      return block;
    }
  }
}

// ---------------------------------------------------------------------------
// Buckets

class CBucketBase;
void ThreadCache_Flush();

// The size classes' free lists of a thread other than the game thread: taken from
// and given back to the shared list a batch at a time, so that threads allocating at
// once meet at a bucket lock only once per batch. What a thread keeps here counts as
// handed out; it goes back to the shared lists when the thread ends.
constexpr int kCachedClasses = 8;
struct ThreadCache {
  void* lists[kCachedClasses] = {};
  uint32_t counts[kCachedClasses] = {};
  bool ended = false;
  constexpr ThreadCache() = default;
  ~ThreadCache() { ThreadCache_Flush(); }
};
constinit thread_local ThreadCache t_cache;

// One pool of equal elements carved from big blocks. A block's first word links
// the bucket's previous block, its second names the bucket.
//
// Besides the shared free list under "BucketMutex", a bucket may keep a first-level
// free list for the game thread, which makes nearly all of the runtime's small
// allocations, taken and given back without any lock (the object slot pool has
// always worked this way). It is refilled from the shared list a batch at a time
// and, for the size classes, gives half back once it holds more than its limit, so
// memory the game thread frees stays available to the other threads.
class alignas(64) CBucketBase {
 public:
  constexpr CBucketBase(uint32_t elementSize, uint32_t poolBytes, bool inRangeTable, uint32_t gameBatch,
                        uint32_t gameLimit)
      : m_elementSize(elementSize),
        m_poolBytes(poolBytes),
        m_elementsPerBlock(poolBytes / elementSize - 1),
        m_inRangeTable(inRangeTable),
        m_gameBatch(gameBatch),
        m_gameLimit(gameLimit) {}
  CBucketBase(const CBucketBase&) = delete;
  CBucketBase& operator=(const CBucketBase&) = delete;

  size_t ElementSize() const { return m_elementSize; }
  size_t ElementsPerBlock() const { return m_elementsPerBlock; }
  size_t BlockBytes() const { return size_t(m_poolBytes) + m_elementSize + 16; }
  uintptr_t FirstElement(uintptr_t block) const {
    return (block + 16 + m_elementSize - 1) & ~uintptr_t(m_elementSize - 1);
  }
  bool IsElementOf(uintptr_t block, uintptr_t p) const {
    const uintptr_t first = FirstElement(block);
    return p >= first && p < first + ElementsPerBlock() * m_elementSize &&
           (p & (m_elementSize - 1)) == 0;
  }
  // Elements on the shared list and on the game thread's list.
  int64_t FreeCount() const {
    return m_freeCount.load(std::memory_order_relaxed) + m_gameCount.load(std::memory_order_relaxed);
  }
  int64_t GameCount() const { return m_gameCount.load(std::memory_order_relaxed); }

  // Null only when no new block could be had.
  void* Take() {
    if (m_gameBatch && IsGameThread()) {
      if (void* e = m_gameList) {
        m_gameList = *static_cast<void**>(e);
        Add(m_gameCount, -1);
        return e;
      }
      return RefillGameListAndTake();
    }
    if (m_inRangeTable && m_gameBatch) return TakeThreadCached();
    return TakeShared();
  }

  // For elements already known to be this bucket's (the range table said so).
  void Give(void* e) {
    if (m_gameBatch && IsGameThread()) {
      GiveOnGameThread(e);
      return;
    }
    if (m_inRangeTable && m_gameBatch && GiveThreadCached(e)) return;
    GiveShared(e);
  }

  void GiveShared(void* e) {
    Guard lock(m_mutex);
    *static_cast<void**>(e) = m_freeList;
    m_freeList = e;
    Add(m_freeCount, 1);
    Add(m_takenCount, -1);
  }

  // Give, when the caller is known to be the game thread (size classes only).
  void GiveOnGameThread(void* e) {
    *static_cast<void**>(e) = m_gameList;
    m_gameList = e;
    Add(m_gameCount, 1);
    if (m_gameLimit && GameCount() > int64_t(m_gameLimit)) ReturnHalfOfGameList();
  }

  // The checking free of the runtime pools: false, and nothing done, for anything
  // that is not one of this bucket's elements.
  bool GiveIfOwned(void* e) {
    Guard lock(m_mutex);
    if (!OwnsLocked(reinterpret_cast<uintptr_t>(e))) return false;
    *static_cast<void**>(e) = m_freeList;
    m_freeList = e;
    Add(m_freeCount, 1);
    Add(m_takenCount, -1);
    return true;
  }

  // A size class's own list in the thread caches.
  int CacheIndex() const { return m_elementSize == 16384 ? 7 : std::countr_zero(m_elementSize) - 3; }

  // The calling thread's cached list (not the game thread's): taken lock-free.
  void* TakeThreadCached() {
    ThreadCache& c = t_cache;
    if (c.ended) return TakeShared();
    const int k = CacheIndex();
    if (void* e = c.lists[k]) {
      c.lists[k] = *static_cast<void**>(e);
      --c.counts[k];
      return e;
    }
    return RefillThreadCacheAndTake(c, k);
  }

  // False when the thread's cache is gone (its thread is ending): the shared list takes it.
  bool GiveThreadCached(void* e) {
    ThreadCache& c = t_cache;
    if (c.ended) return false;
    const int k = CacheIndex();
    *static_cast<void**>(e) = c.lists[k];
    c.lists[k] = e;
    if (++c.counts[k] > m_gameLimit) ReturnHalfOfThreadCache(c, k);
    return true;
  }

  // Gives a chain of this bucket's elements back to the shared list.
  void GiveChainShared(void* head, int64_t count) {
    if (!head) return;
    void* tail = head;
    while (*static_cast<void**>(tail)) tail = *static_cast<void**>(tail);
    Guard lock(m_mutex);
    *static_cast<void**>(tail) = m_freeList;
    m_freeList = head;
    Add(m_freeCount, count);
    Add(m_takenCount, -count);
  }

  // Puts a chain of this bucket's elements in front of the game thread's list.
  void GiveChainToGameList(void* head, void* tail, int64_t count) {
    *static_cast<void**>(tail) = m_gameList;
    m_gameList = head;
    Add(m_gameCount, count);
  }

  // A free list that leaves the bucket's elements, loops, or disagrees with its
  // count was written after a free. Returns the offending element (or the list head
  // for a count mismatch), null when the lists are sound. The game thread's list is
  // walked only on the game thread, which owns it.
  const void* FindFreeListFault() {
    Guard lock(m_mutex);
    if (const void* bad = WalkLocked(m_freeList, m_freeCount.load(std::memory_order_relaxed))) return bad;
    if (IsGameThread()) return WalkLocked(m_gameList, GameCount());
    return nullptr;
  }

 private:
  static void Add(std::atomic<int64_t>& counter, int64_t delta) {
    // One writer at a time (the lock holder, or the game thread for its own list);
    // atomic so the statistics may read it from anywhere.
    counter.store(counter.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
  }

  bool OwnsLocked(uintptr_t p) const {
    for (uintptr_t block = m_lastBlock; block; block = *reinterpret_cast<const uintptr_t*>(block)) {
      if (IsElementOf(block, p)) return true;
    }
    return false;
  }

  const void* WalkLocked(void* head, int64_t expected) const {
    int64_t walked = 0;
    for (void* e = head; e; e = *static_cast<void**>(e)) {
      if (!OwnsLocked(reinterpret_cast<uintptr_t>(e)) || ++walked > expected) return e;
    }
    return walked == expected ? nullptr : (head ? head : this);
  }

  [[gnu::noinline]] void* TakeShared() {
    for (;;) {
      {
        Guard lock(m_mutex);
        if (void* e = m_freeList) {
          m_freeList = *static_cast<void**>(e);
          Add(m_freeCount, -1);
          Add(m_takenCount, 1);
          return e;
        }
      }
      if (!AddBlock()) return nullptr;
    }
  }

  // The game thread's list is empty: move up to a batch from the shared list and
  // hand out the first.
  [[gnu::noinline]] void* RefillGameListAndTake() {
    for (;;) {
      {
        Guard lock(m_mutex);
        if (void* head = m_freeList) {
          void* tail = head;
          int64_t count = 1;
          while (count < m_gameBatch && *static_cast<void**>(tail)) {
            tail = *static_cast<void**>(tail);
            ++count;
          }
          m_freeList = *static_cast<void**>(tail);
          Add(m_freeCount, -count);
          Add(m_takenCount, count);
          *static_cast<void**>(tail) = nullptr;
          m_gameList = *static_cast<void**>(head);
          Add(m_gameCount, count - 1);
          return head;
        }
      }
      if (!AddBlock()) return nullptr;
    }
  }

  [[gnu::noinline]] void* RefillThreadCacheAndTake(ThreadCache& c, int k) {
    for (;;) {
      {
        Guard lock(m_mutex);
        if (void* head = m_freeList) {
          void* tail = head;
          int64_t count = 1;
          while (count < m_gameBatch && *static_cast<void**>(tail)) {
            tail = *static_cast<void**>(tail);
            ++count;
          }
          m_freeList = *static_cast<void**>(tail);
          Add(m_freeCount, -count);
          Add(m_takenCount, count);
          *static_cast<void**>(tail) = nullptr;
          c.lists[k] = *static_cast<void**>(head);
          c.counts[k] = uint32_t(count - 1);
          return head;
        }
      }
      if (!AddBlock()) return nullptr;
    }
  }

  // Keeps the most recently freed half, returns the rest to the shared list.
  [[gnu::noinline]] void ReturnHalfOfThreadCache(ThreadCache& c, int k) {
    const uint32_t keep = m_gameLimit / 2;
    void* lastKept = c.lists[k];
    for (uint32_t i = 1; i < keep; ++i) lastKept = *static_cast<void**>(lastKept);
    void* head = *static_cast<void**>(lastKept);
    *static_cast<void**>(lastKept) = nullptr;
    const int64_t count = int64_t(c.counts[k]) - keep;
    c.counts[k] = keep;
    GiveChainShared(head, count);
  }

  // Keeps the most recently freed half (warm in the cache), returns the rest.
  [[gnu::noinline]] void ReturnHalfOfGameList() {
    const int64_t keep = m_gameLimit / 2;
    void* lastKept = m_gameList;
    for (int64_t i = 1; i < keep; ++i) lastKept = *static_cast<void**>(lastKept);
    void* head = *static_cast<void**>(lastKept);
    void* tail = head;
    int64_t count = 1;
    while (*static_cast<void**>(tail)) {
      tail = *static_cast<void**>(tail);
      ++count;
    }
    *static_cast<void**>(lastKept) = nullptr;
    Add(m_gameCount, -count);
    Guard lock(m_mutex);
    *static_cast<void**>(tail) = m_freeList;
    m_freeList = head;
    Add(m_freeCount, count);
    Add(m_takenCount, -count);
  }

  // Carves a new block outside the bucket lock, so this lock never has
  // "MemoryManagerMutex" taken under it; two threads that find the list empty at once
  // may both carve, which only costs a block.
  [[gnu::noinline]] bool AddBlock() {
    const size_t bytes = BlockBytes();
    auto* block = static_cast<uintptr_t*>(HeapPathAlloc(bytes, false));
    if (!block) return false;
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (m_inRangeTable && !RangeTable_Add(address, bytes)) {
      HeapPathFree(address);
      return false;
    }
    block[1] = reinterpret_cast<uintptr_t>(this);
    std::memset(block + 2, 0x78, bytes - 16);
    const size_t count = ElementsPerBlock();
    const uintptr_t first = FirstElement(address);
    for (size_t i = 0; i + 1 < count; ++i)
      *reinterpret_cast<uintptr_t*>(first + i * m_elementSize) = first + (i + 1) * m_elementSize;
    void** last = reinterpret_cast<void**>(first + (count - 1) * m_elementSize);

    Guard lock(m_mutex);
    block[0] = m_lastBlock;
    m_lastBlock = address;
    *last = m_freeList;
    m_freeList = reinterpret_cast<void*>(first);
    Add(m_freeCount, int64_t(count));
    return true;
  }

  // Three cache lines: what every thread reads, the shared list under its lock, and
  // the game thread's list. A thread allocating alone then never touches a line
  // another thread writes.
  const uint32_t m_elementSize;
  const uint32_t m_poolBytes;
  const uint32_t m_elementsPerBlock;  // kept, not divided out on every free
  // The size classes are found through the range table; the two runtime pools are
  // not in it and check their own blocks on every free instead.
  const bool m_inRangeTable;
  const uint32_t m_gameBatch;  // 0: no game-thread list
  const uint32_t m_gameLimit;  // 0: the list may grow without bound
  alignas(64) SpinMutex m_mutex{"BucketMutex"};
  uintptr_t m_lastBlock = 0;
  void* m_freeList = nullptr;
  std::atomic<int64_t> m_freeCount{0};
  std::atomic<int64_t> m_takenCount{0};  // handed out of the shared list
  alignas(64) void* m_gameList = nullptr;  // game thread only
  std::atomic<int64_t> m_gameCount{0};
};

// Game-thread batches of about 16 KiB, between 2 and 64 elements.
constexpr uint32_t SizeClassBatch(uint32_t elementSize) {
  return std::clamp<uint32_t>(16384 / elementSize, 2, 64);
}

template <uint32_t kElementSize, uint32_t kPoolBytes, bool kInRangeTable,
          uint32_t kGameBatch = kInRangeTable ? SizeClassBatch(kElementSize) : 0,
          uint32_t kGameLimit = 4 * kGameBatch>
class CBucket final : public CBucketBase {
  static_assert(std::has_single_bit(kElementSize) && kElementSize >= 8);
  static_assert(kPoolBytes % kElementSize == 0 && kPoolBytes / kElementSize >= 2);
  static_assert(kGameLimit == 0 || kGameLimit >= 2);

 public:
  constexpr CBucket() : CBucketBase(kElementSize, kPoolBytes, kInRangeTable, kGameBatch, kGameLimit) {}
};

constinit CBucket<8, 0x20000, true> g_bucket8;
constinit CBucket<16, 0x40000, true> g_bucket16;
constinit CBucket<32, 0x40000, true> g_bucket32;
constinit CBucket<64, 0x80000, true> g_bucket64;
constinit CBucket<128, 0x80000, true> g_bucket128;
constinit CBucket<256, 0x100000, true> g_bucket256;
constinit CBucket<512, 0x200000, true> g_bucket512;
constinit CBucket<16384, 0x40000, true> g_bucket16384;
// The slot pool's game-thread list takes one slot at a time from the pool and keeps
// every slot the game thread frees; the stack pool has no such list.
constinit CBucket<16, 0x100000, false, 1, 0> g_slotPool;
constinit CBucket<32768, 0x100000, false> g_stackPool;

CBucketBase* const g_sizeClasses[8] = {&g_bucket8,   &g_bucket16,  &g_bucket32,  &g_bucket64,
                                       &g_bucket128, &g_bucket256, &g_bucket512, &g_bucket16384};
CBucketBase* const g_allBuckets[10] = {&g_bucket8,   &g_bucket16,  &g_bucket32,    &g_bucket64,
                                       &g_bucket128, &g_bucket256, &g_bucket512,   &g_bucket16384,
                                       &g_slotPool,  &g_stackPool};

void ThreadCache_Flush() {
  ThreadCache& c = t_cache;
  for (int k = 0; k < kCachedClasses; ++k) {
    g_sizeClasses[k]->GiveChainShared(c.lists[k], c.counts[k]);
    c.lists[k] = nullptr;
    c.counts[k] = 0;
  }
  c.ended = true;
}

// The second word of every pool block names its bucket.
CBucketBase* BucketOfBlock(uintptr_t block) {
  return reinterpret_cast<CBucketBase*>(reinterpret_cast<const uintptr_t*>(block)[1]);
}

CBucketBase* SizeClassFor(size_t size) {
  if (size <= 512) return g_sizeClasses[size <= 8 ? 0 : std::bit_width(size - 1) - 3];
  if (size == 16384) return g_sizeClasses[7];
  return nullptr;
}

// ---------------------------------------------------------------------------
// What a pointer handed to Free or Realloc is.

enum class BlockKind { Foreign, Pool, Heap, Aligned };

struct BlockInfo {
  BlockKind kind = BlockKind::Foreign;
  uintptr_t base = 0;             // what is given back: the element or the heap block
  CBucketBase* bucket = nullptr;  // owner of base when it is a pool element
  size_t usable = 0;              // bytes usable from the caller's pointer
};

// An element of a size-class block is kind Pool; any other address inside such a
// block is Foreign (and *inPoolBlock says so); outside them an intact header makes
// it Heap.
BlockInfo ClassifyPoolOrHeap(uintptr_t p, bool* inPoolBlock) {
  BlockInfo info;
  if (uintptr_t block = RangeTable_Find(p)) {
    *inPoolBlock = true;
    CBucketBase* bucket = BucketOfBlock(block);
    if (bucket->IsElementOf(block, p)) info = {BlockKind::Pool, p, bucket, bucket->ElementSize()};
    return info;
  }
  *inPoolBlock = false;
  if (p < kHeaderBytes) return info;
  const HeapHeader h = ReadHeader(p);
  if (GuardsIntact(h)) info = {BlockKind::Heap, p, nullptr, RecordedSize(h)};
  return info;
}

BlockInfo Classify(void* pointer) {
  const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
  bool inPoolBlock;
  BlockInfo info = ClassifyPoolOrHeap(p, &inPoolBlock);
  if (info.kind != BlockKind::Foreign || inPoolBlock || p < 8) return info;
  uint32_t marker[2];
  std::memcpy(marker, reinterpret_cast<const void*>(p - 8), sizeof marker);
  if (marker[0] != kAlignedMarker || !(marker[1] & kAlignedOffsetFlag)) return info;
  const uintptr_t offset = marker[1] & ~kAlignedOffsetFlag;
  if (offset < 8 || offset > p) return info;
  const BlockInfo under = ClassifyPoolOrHeap(p - offset, &inPoolBlock);
  if (under.kind == BlockKind::Foreign || offset >= under.usable) return info;
  return {BlockKind::Aligned, under.base, under.bucket, under.usable - offset};
}

void GiveBack(const BlockInfo& info) {
  if (info.bucket)
    info.bucket->Give(reinterpret_cast<void*>(info.base));
  else
    HeapPathFree(info.base);
}

// ---------------------------------------------------------------------------
// Statistics and the failure report

struct Figures {
  int64_t totalUsed;
  int64_t freeBytes;
  int64_t peak;
};

Figures GatherFigures() {
  Guard lock(g_managerMutex);
  const int64_t freeBytes = MemoryManager_CountPoolBlocks() + ObjectSlotPool_FreeBytes();
  return {g_heapBytes - freeBytes, freeBytes, g_heapPeak};
}

void PrintFigure(const char* label, int64_t value) {
  if (!value) return;
  char line[128];
  std::snprintf(line, sizeof line, "%s = %lld (0x%08llx) bytes %.2fMB\n", label, (long long)value,
                (unsigned long long)value, double(value) / 1048576.0);
  Log(line);
}

void PrintFigures(const Figures& f) {
  PrintFigure("Total memory used", f.totalUsed);
  PrintFigure("Free memory", f.freeBytes);
  PrintFigure("Peak memory used", f.peak);
}

// Called with no lock of ours held: the handler may allocate, or raise a script
// error that unwinds through the caller.
[[gnu::cold, gnu::noinline]] void ReportAllocFailure(size_t size) {
  MemoryFailureHandler handler = g_failureHandler.load(std::memory_order_acquire);
  if (!handler) return;
  PrintFigures(GatherFigures());
  char text[96];
  std::snprintf(text, sizeof text, "Memory allocation failed: Attempting to allocate %llu bytes\n",
                (unsigned long long)size);
  handler(text, 1);
}

void* ReallocImpl(void* p, size_t size, const char* file, int line, bool* freed) {
  *freed = false;
  if (!p) return MemoryManager_Alloc(size, file, line, true);
  void* result = nullptr;
  bool foreign = false;
  bool failed = false;
  {
    ReallocLock lock(p);
    const BlockInfo info = Classify(p);
    if (info.kind == BlockKind::Foreign) {
      foreign = true;
    } else if (size == 0) {
      GiveBack(info);
      *freed = true;
    } else if (size == info.usable) {
      result = p;
    } else if ((result = MemoryManager_AllocBlock(size, file, line, true))) {
      std::memcpy(result, p, std::min(size, info.usable));
      GiveBack(info);
      *freed = true;
    } else {
      failed = true;
    }
  }
  if (foreign) Log("Why are we reallocing a block that we didn't alloc?!\n");
  if (failed) ReportAllocFailure(size);
  return result;
}

// Free of anything but a pool element on the game thread.
[[gnu::noinline]] void FreeLocked(void* p) {
  {
    ReallocLock lock(p);
    const BlockInfo info = Classify(p);
    if (info.kind != BlockKind::Foreign) {
      GiveBack(info);
      return;
    }
  }
  StopOnBadFree(p);
}

void RecordGameThread() {
  const void* expected = nullptr;
  g_gameThread.compare_exchange_strong(expected, ThreadTag(), std::memory_order_relaxed);
}

}  // namespace

// ---------------------------------------------------------------------------
// Public interface

void MemoryManager_Init() {
  RecordGameThread();
#ifndef KW_MEMORY_PASSTHROUGH
  g_poolsEnabled.store(true, std::memory_order_release);
#endif
}

void MemoryManager_InitForTests() {
  RecordGameThread();
  g_poolsEnabled.store(true, std::memory_order_release);
}

bool MemoryManager_PoolsEnabled() { return g_poolsEnabled.load(std::memory_order_acquire); }

void* MemoryManager_AllocBlock(size_t size, const char* /*file*/, int /*line*/, bool zero) {
  if (g_poolsEnabled.load(std::memory_order_relaxed)) {
    if (CBucketBase* bucket = SizeClassFor(size)) {
      void* e = bucket->Take();
      if (e && zero) std::memset(e, 0, bucket->ElementSize());
      return e;
    }
  }
  return HeapPathAlloc(size, zero);
}

void* MemoryManager_Alloc(size_t size, const char* file, int line, bool zero) {
  if (size == 0) return nullptr;
  void* p = MemoryManager_AllocBlock(size, file, line, zero);
  if (!p) ReportAllocFailure(size);
  return p;
}

void* MemoryManager_AllocAligned(size_t size, size_t alignment, const char* file, int line, bool zero) {
  if (size == 0) return nullptr;
  // The back offset is kept in 31 bits.
  if (!std::has_single_bit(alignment) || alignment > (size_t(1) << 30)) return nullptr;
  if (size > SIZE_MAX - (alignment - 1)) {
    ReportAllocFailure(size);
    return nullptr;
  }
  void* block = MemoryManager_Alloc(size + alignment - 1, file, line, false);
  if (!block) return nullptr;
  const uintptr_t b = reinterpret_cast<uintptr_t>(block);
  const uintptr_t a = (b + alignment - 1) & ~uintptr_t(alignment - 1);
  if (a != b) {
    // Every block is at least 8-aligned, so the offset leaves room for the marker
    // inside the block. Clearing the words where a heap header's guards would sit
    // keeps stale bytes from passing for one.
    const uintptr_t offset = a - b;
    if (offset >= 24) std::memset(reinterpret_cast<void*>(a - 24), 0, 16);
    const uint32_t marker[2] = {kAlignedMarker, uint32_t(offset) | kAlignedOffsetFlag};
    std::memcpy(reinterpret_cast<void*>(a - 8), marker, sizeof marker);
  }
  if (zero) std::memset(reinterpret_cast<void*>(a), 0, size);
  return reinterpret_cast<void*>(a);
}

void* MemoryManager_Realloc(void* p, size_t size, const char* file, int line) {
  bool freed;
  return ReallocImpl(p, size, file, line, &freed);
}

void* MemoryManager_ReallocAndStore(void** pp, size_t size, const char* file, int line) {
  if (!pp) return nullptr;
  bool freed;
  void* result = ReallocImpl(*pp, size, file, line, &freed);
  // A failed reallocation leaves the old block allocated: keep the caller's pointer
  // to it rather than losing it.
  if (result || freed) *pp = result;
  return result;
}

void MemoryManager_Free(void* p) {
  if (!p) return;
  // The hot path: a pool element freed on the game thread goes onto that thread's
  // own list with no lock at all. Even the pointer's realloc lock is left out: it
  // only orders a free against a reallocation of the same pointer on another
  // thread, which would already be a double free.
  // Other threads give it to their own cached list the same way.
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  if (const uintptr_t block = RangeTable_Find(a)) {
    CBucketBase* bucket = BucketOfBlock(block);
    if (!bucket->IsElementOf(block, a)) StopOnBadFree(p);
    bucket->Give(p);
    return;
  }
  FreeLocked(p);
}

void* MemoryManager_Calloc(size_t count, size_t size) {
  size_t total;
  if (__builtin_mul_overflow(count, size, &total)) {
    ReportAllocFailure(SIZE_MAX);
    return nullptr;
  }
  return MemoryManager_Alloc(total, __FILE__, __LINE__, true);
}

char* MemoryManager_StrDup(const char* text) {
  if (!text) return nullptr;
  const size_t bytes = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(MemoryManager_Alloc(bytes, __FILE__, __LINE__, false));
  if (copy) std::memcpy(copy, text, bytes);
  return copy;
}

bool MemoryManager_IsValidBlock(void* p) {
  if (!p) return false;
  Guard lock(g_managerMutex);
  const BlockInfo info = Classify(p);
  return info.kind == BlockKind::Heap || (info.kind == BlockKind::Aligned && !info.bucket);
}

void MemoryManager_Lock() { g_managerMutex.lock(); }
void MemoryManager_Unlock() { g_managerMutex.unlock(); }

void MemoryManager_CheckFreeLists() {
  for (CBucketBase* bucket : g_allBuckets) {
    if (const void* bad = bucket->FindFreeListFault()) {
      char line[192];
      std::snprintf(line, sizeof line,
                    "Memory manager: heap corrupt: the free list of the %zu-byte pool holds %p, "
                    "which is not one of its free elements; stopping\n",
                    bucket->ElementSize(), bad);
      Log(line);
      std::fflush(nullptr);
      std::abort();
    }
  }
}

void MemoryManager_ReportStats(MemoryStatsCallback cb, void* user, bool quiet) {
  const Figures f = GatherFigures();
  if (cb) {
    if (f.totalUsed) cb(user, "totalUsed", f.totalUsed);
    if (f.freeBytes) cb(user, "free", f.freeBytes);
    if (f.peak) cb(user, "peakUsage", f.peak);
  }
  if (!quiet) PrintFigures(f);
}

int64_t MemoryManager_CountPoolBlocks() {
  // The size classes and the stack pool; the slot pool is counted by
  // ObjectSlotPool_FreeBytes together with the game thread's list.
  int64_t bytes = 0;
  for (CBucketBase* bucket : g_allBuckets) {
    if (bucket != &g_slotPool) bytes += bucket->FreeCount() * int64_t(bucket->ElementSize());
  }
  return bytes;
}

MemoryManagerHeapStats MemoryManager_HeapStats() {
  Guard lock(g_managerMutex);
  return {g_heapBytes, g_heapBlocks, g_heapPeak};
}

void MemoryManager_SetFailureHandler(MemoryFailureHandler handler) {
  g_failureHandler.store(handler, std::memory_order_release);
}

void Memory_AllocFailureHook(const char* text, int /*value*/) {
  if (!IsGameThread()) return;
  if (void (*raise)(const char*) = g_pfnMemoryFailureRaise) raise(text);
}

void MemoryManager_SetLogFunc(MemoryLogFunc fn) { g_logFunc.store(fn, std::memory_order_release); }

// ---------------------------------------------------------------------------
// Object slot pool and interpreter stack pool. With the pools off (a pass-through
// build) every slot and stack is its own heap block so the sanitizers see it.

void* ObjectSlotPool_Alloc() {
  if (!g_poolsEnabled.load(std::memory_order_relaxed))
    return MemoryManager_Alloc(16, __FILE__, __LINE__, false);
  void* slot = g_slotPool.Take();
  if (!slot) ReportAllocFailure(16);
  return slot;
}

void ObjectSlotPool_Free(void* slot) {
  if (!slot) return;
  if (!g_poolsEnabled.load(std::memory_order_relaxed)) {
    MemoryManager_Free(slot);
  } else if (IsGameThread()) {
    g_slotPool.Give(slot);
  } else if (!g_slotPool.GiveIfOwned(slot)) {
    // A slot handed out before the pools were on is a heap block of its own.
    MemoryManager_Free(slot);
  }
}

void ObjectSlotPool_FreeChain(void* head) {
  if (!head) return;
  if (!g_poolsEnabled.load(std::memory_order_relaxed) || !IsGameThread()) {
    while (head) {
      void* next = *static_cast<void**>(head);
      ObjectSlotPool_Free(head);
      head = next;
    }
    return;
  }
  int64_t count = 1;
  void* tail = head;
  while (*static_cast<void**>(tail)) {
    tail = *static_cast<void**>(tail);
    ++count;
  }
  g_slotPool.GiveChainToGameList(head, tail, count);
}

void ObjectSlotPool_FreeChainCounted(void* head, void* tail, int64_t count) {
  if (!head) return;
  if (!g_poolsEnabled.load(std::memory_order_relaxed) || !IsGameThread()) {
    ObjectSlotPool_FreeChain(head);
    return;
  }
  g_slotPool.GiveChainToGameList(head, tail, count);
}

int64_t ObjectSlotPool_FreeBytes() { return g_slotPool.FreeCount() * 16; }

void* InterpreterStackPool_Alloc() {
  if (!g_poolsEnabled.load(std::memory_order_relaxed))
    return MemoryManager_Alloc(32768, __FILE__, __LINE__, false);
  void* stack = g_stackPool.Take();
  if (!stack) ReportAllocFailure(32768);
  return stack;
}

bool InterpreterStackPool_Free(void* block) {
  if (!block || !g_poolsEnabled.load(std::memory_order_relaxed)) return false;
  return g_stackPool.GiveIfOwned(block);
}

// ---------------------------------------------------------------------------
// Global operator new and delete. Blocks are zeroed, as the runtime has always
// handed them out. Failure throws std::bad_alloc (after the failure report and any
// new-handler); a null from operator new would be dereferenced by the caller.

namespace {

void* NewOrThrow(size_t size) {
  if (size == 0) size = 1;  // every new-expression yields a distinct pointer
  for (;;) {
    if (void* p = MemoryManager_Alloc(size, __FILE__, __LINE__, true)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* NewAlignedOrThrow(size_t size, std::align_val_t alignment) {
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = MemoryManager_AllocAligned(size, size_t(alignment), __FILE__, __LINE__, true)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

// The no-throw forms swallow whatever the failure hook raised as well.
void* NewOrNull(size_t size) noexcept {
  try {
    return NewOrThrow(size);
  } catch (...) {
    return nullptr;
  }
}

void* NewAlignedOrNull(size_t size, std::align_val_t alignment) noexcept {
  try {
    return NewAlignedOrThrow(size, alignment);
  } catch (...) {
    return nullptr;
  }
}

}  // namespace

void* operator new(std::size_t size) { return NewOrThrow(size); }
void* operator new[](std::size_t size) { return NewOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return NewOrNull(size); }
void* operator new(std::size_t size, std::align_val_t al) { return NewAlignedOrThrow(size, al); }
void* operator new[](std::size_t size, std::align_val_t al) { return NewAlignedOrThrow(size, al); }
void* operator new(std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return NewAlignedOrNull(size, al);
}
void* operator new[](std::size_t size, std::align_val_t al, const std::nothrow_t&) noexcept {
  return NewAlignedOrNull(size, al);
}

void operator delete(void* p) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::size_t) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::size_t) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { MemoryManager_Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { MemoryManager_Free(p); }
