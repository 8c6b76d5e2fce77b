// The memory manager's allocation paths: size classes, the heap header, aligned
// blocks, reallocation, statistics, the failure report and operator new.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <thread>

#include "Platform/MemoryManager.h"

namespace {

void* Alloc(size_t size, bool zero = false) { return MemoryManager_Alloc(size, __FILE__, __LINE__, zero); }
void* Realloc(void* p, size_t size) { return MemoryManager_Realloc(p, size, __FILE__, __LINE__); }

// Large enough that size + 32 overflows: fails without asking the C heap, which
// under AddressSanitizer would stop the process instead of returning null.
constexpr size_t kHugeSize = SIZE_MAX - 8;

struct HeaderWords {
  uint64_t zero;
  uint32_t size, guardLow, guardHigh;
};
HeaderWords HeaderOf(const void* p) {
  HeaderWords h;
  std::memcpy(&h, static_cast<const char*>(p) - 32, sizeof h);
  return h;
}
uint32_t WordBefore(const void* p, int back) {
  uint32_t w;
  std::memcpy(&w, static_cast<const char*>(p) - back, sizeof w);
  return w;
}

bool AllBytesAre(const void* p, size_t n, unsigned char value) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i] != value) return false;
  return true;
}

// Collects log lines; the buffer is reserved up front so that capturing allocates
// nothing while a test compares statistics.
std::string g_log;
void CaptureLog(const char* text) { g_log += text; }
struct LogCapture {
  LogCapture() {
    g_log.clear();
    g_log.reserve(4096);
    MemoryManager_SetLogFunc(CaptureLog);
  }
  ~LogCapture() { MemoryManager_SetLogFunc(nullptr); }
};

char g_handlerText[256];
int g_handlerValue;
int g_handlerCalls;
void CaptureFailure(const char* text, int value) {
  std::snprintf(g_handlerText, sizeof g_handlerText, "%s", text);
  g_handlerValue = value;
  ++g_handlerCalls;
}
struct HandlerCapture {
  HandlerCapture() {
    g_handlerText[0] = 0;
    g_handlerValue = 0;
    g_handlerCalls = 0;
    MemoryManager_SetFailureHandler(CaptureFailure);
  }
  ~HandlerCapture() { MemoryManager_SetFailureHandler(nullptr); }
};

struct Figures {
  int64_t totalUsed = 0, freeBytes = 0, peak = 0;
};
void CollectFigure(void* user, const char* name, int64_t value) {
  auto* f = static_cast<Figures*>(user);
  if (!std::strcmp(name, "totalUsed")) f->totalUsed = value;
  if (!std::strcmp(name, "free")) f->freeBytes = value;
  if (!std::strcmp(name, "peakUsage")) f->peak = value;
}

// The report lines as the runtime has always printed them; zero figures are left out.
std::string ReportLines(const Figures& f) {
  std::string out;
  const struct {
    const char* label;
    int64_t value;
  } lines[] = {{"Total memory used", f.totalUsed}, {"Free memory", f.freeBytes}, {"Peak memory used", f.peak}};
  for (const auto& l : lines) {
    if (!l.value) continue;
    char line[128];
    std::snprintf(line, sizeof line, "%s = %lld (0x%08llx) bytes %.2fMB\n", l.label, (long long)l.value,
                  (unsigned long long)l.value, l.value / 1048576.0);
    out += line;
  }
  return out;
}

TEST(MemoryManagerSizeClass, SmallestClassThatHoldsTheSizeElseHeap) {
  ASSERT_TRUE(MemoryManager_PoolsEnabled());
  struct Case {
    size_t size;
    size_t element;  // 0: the heap path
  } const cases[] = {{1, 8},     {8, 8},     {9, 16},    {16, 16},   {17, 32},    {32, 32},
                     {33, 64},   {64, 64},   {65, 128},  {128, 128}, {129, 256},  {256, 256},
                     {257, 512}, {512, 512}, {513, 0},   {4096, 0},  {16383, 0},  {16384, 16384},
                     {16385, 0}, {100000, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    void* p = Alloc(c.size);
    ASSERT_NE(p, nullptr);
    if (c.element) {
      EXPECT_FALSE(MemoryManager_IsValidBlock(p));
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.element, 0u);
      // Realloc treats the element size as the block's size: asking for exactly
      // that keeps the block.
      EXPECT_EQ(Realloc(p, c.element), p);
    } else {
      EXPECT_TRUE(MemoryManager_IsValidBlock(p));
      EXPECT_EQ(HeaderOf(p).size, c.size);
    }
    MemoryManager_Free(p);
  }
  EXPECT_EQ(Alloc(0), nullptr);
  MemoryManager_Free(nullptr);
}

TEST(MemoryManagerHeap, HeaderLayoutAndStatistics) {
  const MemoryManagerHeapStats before = MemoryManager_HeapStats();
  void* p = Alloc(1000, true);
  const MemoryManagerHeapStats during = MemoryManager_HeapStats();
  ASSERT_NE(p, nullptr);
  const HeaderWords h = HeaderOf(p);
  EXPECT_EQ(h.zero, 0u);
  EXPECT_EQ(h.size, 1000u);
  EXPECT_EQ(h.guardLow, 0xDEADC0DEu);
  EXPECT_EQ(h.guardHigh, 0xBAADB00Bu);
  EXPECT_TRUE(AllBytesAre(p, 1000, 0));
  EXPECT_EQ(during.bytesInUse, before.bytesInUse + 1000);
  EXPECT_EQ(during.liveBlocks, before.liveBlocks + 1);
  MemoryManager_Free(p);
  const MemoryManagerHeapStats after = MemoryManager_HeapStats();
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
  EXPECT_EQ(after.liveBlocks, before.liveBlocks);
}

TEST(MemoryManagerHeap, PeakKeepsTheHighestTotal) {
  // Larger than anything the suite held before, so it sets the peak.
  const size_t big = size_t(64) << 20;
  const MemoryManagerHeapStats before = MemoryManager_HeapStats();
  void* p = Alloc(big);
  ASSERT_NE(p, nullptr);
  const MemoryManagerHeapStats during = MemoryManager_HeapStats();
  MemoryManager_Free(p);
  const MemoryManagerHeapStats after = MemoryManager_HeapStats();
  EXPECT_EQ(during.peakBytes, before.bytesInUse + int64_t(big));
  EXPECT_EQ(after.peakBytes, during.peakBytes);
  EXPECT_EQ(after.bytesInUse, before.bytesInUse);
}

TEST(MemoryManagerValidBlock, OnlyIntactHeapAndAlignedHeapBlocks) {
  alignas(16) static unsigned char foreign[128];
  void* pooled = Alloc(40);
  void* heap = Alloc(2000);
  void* aligned = MemoryManager_AllocAligned(700, 4096, __FILE__, __LINE__, false);
  EXPECT_FALSE(MemoryManager_IsValidBlock(nullptr));
  EXPECT_FALSE(MemoryManager_IsValidBlock(pooled));
  EXPECT_FALSE(MemoryManager_IsValidBlock(foreign + 64));
  EXPECT_TRUE(MemoryManager_IsValidBlock(heap));
  EXPECT_TRUE(MemoryManager_IsValidBlock(aligned));

  auto* guard = static_cast<unsigned char*>(heap) - 20;
  *guard ^= 0xFF;
  EXPECT_FALSE(MemoryManager_IsValidBlock(heap));
  *guard ^= 0xFF;

  MemoryManager_Free(aligned);
  MemoryManager_Free(heap);
  MemoryManager_Free(pooled);
}

TEST(MemoryManagerAligned, AlignedAddressMarkerAndRelease) {
  EXPECT_EQ(MemoryManager_AllocAligned(0, 64, __FILE__, __LINE__, true), nullptr);
  // Carve the pool blocks this test touches first, so that the live-block count
  // below moves with heap blocks only.
  for (size_t size : {110, 101, 200, 16384}) MemoryManager_Free(Alloc(size));
  struct Case {
    size_t size, alignment;
  } const cases[] = {{10, 64}, {1, 16384}, {3000, 256}, {100, 4096}, {50000, 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " aligned to " << c.alignment);
    const MemoryManagerHeapStats before = MemoryManager_HeapStats();
    auto* p = static_cast<unsigned char*>(MemoryManager_AllocAligned(c.size, c.alignment, __FILE__, __LINE__, true));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % c.alignment, 0u);
    EXPECT_TRUE(AllBytesAre(p, c.size, 0));

    const size_t underlyingSize = c.size + c.alignment - 1;
    const unsigned char* block = p;
    if (WordBefore(p, 8) == 0x1234ABCDu) {
      const uint32_t back = WordBefore(p, 4);
      EXPECT_TRUE(back & 0x80000000u);
      block = p - (back & 0x7FFFFFFFu);
      EXPECT_LT(size_t(p - block), c.alignment);
    }
    if (underlyingSize > 512 && underlyingSize != 16384) {
      EXPECT_EQ(HeaderOf(block).size, underlyingSize);
      EXPECT_TRUE(MemoryManager_IsValidBlock(p));
    } else {
      EXPECT_EQ(block, p);  // a pool element of that size is already aligned
    }

    // Realloc knows how many bytes lie behind the aligned address.
    std::memset(p, 0x5A, c.size);
    auto* q = static_cast<unsigned char*>(Realloc(p, c.size + 100));
    ASSERT_NE(q, nullptr);
    EXPECT_TRUE(AllBytesAre(q, c.size, 0x5A));
    MemoryManager_Free(q);
    EXPECT_EQ(MemoryManager_HeapStats().liveBlocks, before.liveBlocks);
  }
}

TEST(MemoryManagerRealloc, ShrinkWithinAClassMovesToANewElement) {
  auto* p = static_cast<unsigned char*>(Alloc(24));
  for (int i = 0; i < 24; ++i) p[i] = static_cast<unsigned char>(i + 1);
  auto* q = static_cast<unsigned char*>(Realloc(p, 20));
  ASSERT_NE(q, nullptr);
  EXPECT_NE(q, p);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(q[i], i + 1);
  // The old element went back to its free list, whose head is handed out next.
  void* again = Alloc(24);
  EXPECT_EQ(again, p);
  MemoryManager_Free(again);
  MemoryManager_Free(q);
}

TEST(MemoryManagerRealloc, SameSizeKeepsAndSizeZeroFrees) {
  const MemoryManagerHeapStats before = MemoryManager_HeapStats();
  void* heap = Alloc(1000);
  EXPECT_EQ(Realloc(heap, 1000), heap);
  EXPECT_EQ(Realloc(heap, 0), nullptr);
  EXPECT_EQ(MemoryManager_HeapStats().liveBlocks, before.liveBlocks);

  void* pooled = Alloc(100);
  EXPECT_EQ(Realloc(pooled, 0), nullptr);
  void* next = Alloc(100);
  EXPECT_EQ(next, pooled);
  MemoryManager_Free(next);
}

TEST(MemoryManagerRealloc, NullPointerGivesAZeroedBlock) {
  auto* dirty = static_cast<unsigned char*>(Alloc(100));
  std::memset(dirty, 0xAB, 128);
  MemoryManager_Free(dirty);
  void* p = Realloc(nullptr, 100);
  EXPECT_EQ(p, dirty);  // the same element, so the zeroes are the allocator's doing
  EXPECT_TRUE(AllBytesAre(p, 100, 0));
  MemoryManager_Free(p);
  EXPECT_EQ(Realloc(nullptr, 0), nullptr);
}

TEST(MemoryManagerRealloc, GrowingCopiesOldBytesAndZeroesTheRest) {
  // Pool to pool: the old size is the whole 32-byte element.
  auto* dirty = static_cast<unsigned char*>(Alloc(100));
  std::memset(dirty, 0xEE, 128);
  MemoryManager_Free(dirty);
  auto* small = static_cast<unsigned char*>(Alloc(20));
  std::memset(small, 0xCD, 32);
  auto* grown = static_cast<unsigned char*>(Realloc(small, 100));
  ASSERT_EQ(grown, dirty);
  EXPECT_TRUE(AllBytesAre(grown, 32, 0xCD));
  EXPECT_TRUE(AllBytesAre(grown + 32, 68, 0));

  // Pool to heap and back down to a pool element.
  std::memset(grown, 0x11, 100);
  auto* heap = static_cast<unsigned char*>(Realloc(grown, 3000));
  ASSERT_NE(heap, nullptr);
  EXPECT_EQ(HeaderOf(heap).size, 3000u);
  EXPECT_TRUE(AllBytesAre(heap, 100, 0x11));
  EXPECT_TRUE(AllBytesAre(heap + 128, 3000 - 128, 0));
  auto* shrunk = static_cast<unsigned char*>(Realloc(heap, 10));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_FALSE(MemoryManager_IsValidBlock(shrunk));
  EXPECT_TRUE(AllBytesAre(shrunk, 10, 0x11));
  MemoryManager_Free(shrunk);
}

TEST(MemoryManagerRealloc, FailureLeavesTheOldBlockAllocated) {
  auto* p = static_cast<unsigned char*>(Alloc(1000));
  std::memset(p, 0x42, 1000);
  EXPECT_EQ(Realloc(p, kHugeSize), nullptr);
  EXPECT_TRUE(MemoryManager_IsValidBlock(p));
  EXPECT_TRUE(AllBytesAre(p, 1000, 0x42));

  void* stored = p;
  EXPECT_EQ(MemoryManager_ReallocAndStore(&stored, kHugeSize, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(stored, p);
  void* moved = MemoryManager_ReallocAndStore(&stored, 2000, __FILE__, __LINE__);
  EXPECT_NE(moved, nullptr);
  EXPECT_EQ(stored, moved);
  EXPECT_EQ(MemoryManager_ReallocAndStore(&stored, 0, __FILE__, __LINE__), nullptr);
  EXPECT_EQ(stored, nullptr);
}

TEST(MemoryManagerRealloc, PointerItDidNotAllocIsLoggedAndLeftAlone) {
  LogCapture log;
  const std::string message = "Why are we reallocing a block that we didn't alloc?!\n";
  alignas(16) static unsigned char foreign[128];
  EXPECT_EQ(Realloc(foreign + 64, 100), nullptr);
  EXPECT_EQ(g_log, message);

  // Inside a pool block but not at an element.
  auto* element = static_cast<unsigned char*>(Alloc(64));
  g_log.clear();
  EXPECT_EQ(Realloc(element + 8, 100), nullptr);
  EXPECT_EQ(g_log, message);
  MemoryManager_Free(element);

  // A heap block with a damaged guard is not freed: once repaired it frees normally.
  auto* heap = static_cast<unsigned char*>(Alloc(1000));
  const MemoryManagerHeapStats before = MemoryManager_HeapStats();
  heap[-16] ^= 0xFF;
  g_log.clear();
  EXPECT_EQ(Realloc(heap, 2000), nullptr);
  EXPECT_EQ(g_log, message);
  EXPECT_EQ(MemoryManager_HeapStats().liveBlocks, before.liveBlocks);
  heap[-16] ^= 0xFF;
  MemoryManager_Free(heap);
  EXPECT_EQ(MemoryManager_HeapStats().liveBlocks, before.liveBlocks - 1);
}

TEST(MemoryManagerHelpers, CallocAndStrDup) {
  auto* dirty = static_cast<unsigned char*>(Alloc(15));
  std::memset(dirty, 0x99, 16);
  MemoryManager_Free(dirty);
  void* zeroed = MemoryManager_Calloc(3, 5);
  EXPECT_EQ(zeroed, dirty);
  EXPECT_TRUE(AllBytesAre(zeroed, 15, 0));
  MemoryManager_Free(zeroed);
  EXPECT_EQ(MemoryManager_Calloc(0, 5), nullptr);
  EXPECT_EQ(MemoryManager_Calloc(SIZE_MAX / 2, 3), nullptr);

  char* copy = MemoryManager_StrDup("kettle");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "kettle");
  MemoryManager_Free(copy);
  EXPECT_EQ(MemoryManager_StrDup(nullptr), nullptr);
}

TEST(MemoryManagerStats, FiguresFollowTheFreeListsAndTheHeap) {
  MemoryManager_Free(Alloc(64));  // the 64-byte class has a block from here on
  const int64_t freeBefore = MemoryManager_CountPoolBlocks();
  void* p = Alloc(64);
  EXPECT_EQ(MemoryManager_CountPoolBlocks(), freeBefore - 64);

  {
    LogCapture log;
    Figures f;
    MemoryManager_ReportStats(CollectFigure, &f, true);
    const MemoryManagerHeapStats heap = MemoryManager_HeapStats();
    const int64_t freeBytes = MemoryManager_CountPoolBlocks() + ObjectSlotPool_FreeBytes();
    EXPECT_EQ(f.freeBytes, freeBytes);
    EXPECT_EQ(f.totalUsed, heap.bytesInUse - freeBytes);
    EXPECT_EQ(f.peak, heap.peakBytes);
    MemoryManager_ReportStats(nullptr, nullptr, false);
    EXPECT_EQ(g_log, ReportLines(f));
  }
  MemoryManager_Free(p);
  EXPECT_EQ(MemoryManager_CountPoolBlocks(), freeBefore);
}

TEST(MemoryManagerFailure, ReportsFiguresThenPassesTheTextToTheHandler) {
  LogCapture log;
  HandlerCapture handler;
  Figures f;
  MemoryManager_ReportStats(CollectFigure, &f, true);
  EXPECT_EQ(Alloc(kHugeSize), nullptr);
  EXPECT_EQ(g_log, ReportLines(f));
  EXPECT_EQ(g_handlerCalls, 1);
  EXPECT_STREQ(g_handlerText, "Memory allocation failed: Attempting to allocate 18446744073709551607 bytes\n");
  EXPECT_EQ(g_handlerValue, 1);

  // Every allocation entry point reports through the same path.
  g_handlerCalls = 0;
  EXPECT_EQ(MemoryManager_AllocAligned(kHugeSize, 64, __FILE__, __LINE__, false), nullptr);
  EXPECT_EQ(MemoryManager_Calloc(SIZE_MAX / 2, 3), nullptr);
  char* kept = MemoryManager_StrDup("x");
  EXPECT_EQ(Realloc(kept, kHugeSize), nullptr);
  EXPECT_EQ(g_handlerCalls, 3);
  MemoryManager_Free(kept);
}

TEST(MemoryManagerFailure, WithoutAHandlerNothingIsPrinted) {
  LogCapture log;
  MemoryManager_SetFailureHandler(nullptr);
  EXPECT_EQ(Alloc(kHugeSize), nullptr);
  EXPECT_EQ(g_log, "");
}

std::string g_raised;
void RecordRaise(const char* text) { g_raised = text; }
struct RaisedScriptError {
  std::string text;
};
void ThrowRaise(const char* text) { throw RaisedScriptError{text}; }

TEST(MemoryManagerFailureHook, RaisesOnlyOnTheGameThread) {
  g_pfnMemoryFailureRaise = RecordRaise;
  g_raised.clear();
  std::thread([] { Memory_AllocFailureHook("from a worker", 1); }).join();
  EXPECT_EQ(g_raised, "");
  Memory_AllocFailureHook("from the game thread", 1);
  EXPECT_EQ(g_raised, "from the game thread");
  g_pfnMemoryFailureRaise = nullptr;
  Memory_AllocFailureHook("nothing to raise with", 1);  // must not crash
}

TEST(MemoryManagerOperatorNew, FailureThrowsAndNeverReturnsNull) {
  volatile size_t huge = kHugeSize;
  EXPECT_THROW(::operator delete(::operator new(huge)), std::bad_alloc);
  EXPECT_THROW(::operator delete(::operator new(huge, std::align_val_t(64))), std::bad_alloc);
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);
  EXPECT_EQ(::operator new[](huge, std::align_val_t(64), std::nothrow), nullptr);

  // With the runner's hook installed a worker still gets bad_alloc, and the game
  // thread gets the script error the hook raises.
  MemoryManager_SetFailureHandler(Memory_AllocFailureHook);
  g_pfnMemoryFailureRaise = ThrowRaise;
  bool workerGotBadAlloc = false;
  std::thread([&] {
    try {
      ::operator delete(::operator new(huge));
    } catch (const std::bad_alloc&) {
      workerGotBadAlloc = true;
    }
  }).join();
  EXPECT_TRUE(workerGotBadAlloc);
  std::string raised;
  try {
    ::operator delete(::operator new(huge));
  } catch (const RaisedScriptError& e) {
    raised = e.text;
  }
  EXPECT_EQ(raised, "Memory allocation failed: Attempting to allocate 18446744073709551607 bytes\n");
  EXPECT_EQ(::operator new(huge, std::nothrow), nullptr);  // the raise does not escape
  g_pfnMemoryFailureRaise = nullptr;
  MemoryManager_SetFailureHandler(nullptr);
}

TEST(MemoryManagerOperatorNew, AllocatesZeroedBlocksThroughTheMemoryManager) {
  const MemoryManagerHeapStats before = MemoryManager_HeapStats();
  auto* text = new char[2000];
  EXPECT_TRUE(MemoryManager_IsValidBlock(text));
  EXPECT_EQ(HeaderOf(text).size, 2000u);
  EXPECT_EQ(MemoryManager_HeapStats().bytesInUse, before.bytesInUse + 2000);
  delete[] text;
  EXPECT_EQ(MemoryManager_HeapStats().bytesInUse, before.bytesInUse);

  // Zero-sized requests still give distinct pointers.
  auto* a = new char[0];
  auto* b = new char[0];
  EXPECT_NE(a, nullptr);
  EXPECT_NE(a, b);
  delete[] a;
  delete[] b;

  struct alignas(256) Wide {
    unsigned char bytes[700];
  };
  auto* wide = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 256, 0u);
  EXPECT_TRUE(AllBytesAre(wide->bytes, sizeof wide->bytes, 0));
  delete wide;
  EXPECT_EQ(MemoryManager_HeapStats().liveBlocks, before.liveBlocks);
}

TEST(MemoryManagerMutex, HolderMayAllocateAndFree) {
  MemoryManager_Lock();
  MemoryManager_Lock();
  void* pooled = Alloc(48);
  void* heap = Alloc(5000);
  MemoryManager_Free(heap);
  MemoryManager_Free(Realloc(pooled, 200));
  MemoryManager_Unlock();
  MemoryManager_Unlock();
}

void LogToStderr(const char* text) { std::fputs(text, stderr); }

TEST(MemoryManagerDeathTest, FreeOfAnythingButItsOwnBlocksStops) {
  const char* report = "is not a block of the memory manager";
  EXPECT_DEATH(
      {
        MemoryManager_SetLogFunc(LogToStderr);
        auto* p = static_cast<unsigned char*>(Alloc(1000));
        p[-20] ^= 0x01;  // one bit of the low guard word
        MemoryManager_Free(p);
      },
      report);
  EXPECT_DEATH(
      {
        MemoryManager_SetLogFunc(LogToStderr);
        alignas(16) static unsigned char foreign[128];
        MemoryManager_Free(foreign + 64);
      },
      report);
  EXPECT_DEATH(
      {
        MemoryManager_SetLogFunc(LogToStderr);
        MemoryManager_Free(static_cast<char*>(Alloc(256)) + 16);
      },
      report);
}

TEST(MemoryManagerDeathTest, FreeListWrittenAfterAFreeStopsTheCheck) {
  EXPECT_DEATH(
      {
        MemoryManager_SetLogFunc(LogToStderr);
        static unsigned char elsewhere[64];
        void* p = Alloc(48);
        MemoryManager_Free(p);
        *static_cast<void**>(p) = elsewhere;  // a write after the free
        MemoryManager_CheckFreeLists();
      },
      "heap corrupt");
}

}  // namespace
