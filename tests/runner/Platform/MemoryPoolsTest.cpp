// The runtime's own pools (object slots, interpreter stacks) and the memory manager
// under several threads at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {

int64_t HeapBytes() { return MemoryManager_HeapStats().bytesInUse; }

// Takes items until one of them makes the pool carve a block (seen as the heap
// growing), checks that block's size, then that the block yields exactly
// perBlock items before the next carve. mostFree bounds the items the pool holds
// now. Everything taken is returned; the vector's room is reserved up front, since
// a vector that grew would allocate from the heap and pass for a carve.
template <class Take>
std::vector<void*> TakeThroughTwoCarves(Take take, int64_t blockBytes, size_t perBlock, size_t mostFree) {
  std::vector<void*> taken;
  taken.reserve(mostFree + 2 * perBlock + 16);
  int64_t heap = HeapBytes();
  for (;;) {
    taken.push_back(take());
    const int64_t now = HeapBytes();
    if (now != heap) {
      EXPECT_EQ(now - heap, blockBytes);
      heap = now;
      break;
    }
    if (taken.size() > mostFree) {
      ADD_FAILURE() << "no block was carved";
      return taken;
    }
  }
  for (size_t i = 1; i < perBlock; ++i) taken.push_back(take());
  EXPECT_EQ(HeapBytes(), heap);
  taken.push_back(take());
  EXPECT_EQ(HeapBytes(), heap + blockBytes);
  return taken;
}

// At least the number of free elements of the given size, across every pool.
size_t MostFree(size_t elementSize) { return size_t(MemoryManager_CountPoolBlocks()) / elementSize; }

TEST(ObjectSlotPool, GameThreadListIsLastInFirstOut) {
  void* a = ObjectSlotPool_Alloc();
  void* b = ObjectSlotPool_Alloc();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
  const int64_t freeBytes = ObjectSlotPool_FreeBytes();
  ObjectSlotPool_Free(a);
  EXPECT_EQ(ObjectSlotPool_FreeBytes(), freeBytes + 16);
  EXPECT_EQ(ObjectSlotPool_Alloc(), a);
  ObjectSlotPool_Free(b);
  ObjectSlotPool_Free(a);
  ObjectSlotPool_Free(nullptr);
}

TEST(ObjectSlotPool, BlocksOfOneMebibyteHold65535Slots) {
  std::vector<void*> slots = TakeThroughTwoCarves(ObjectSlotPool_Alloc, 0x100000 + 16 + 16, 65535,
                                                   size_t(ObjectSlotPool_FreeBytes()) / 16);
  std::sort(slots.begin(), slots.end());
  EXPECT_EQ(std::adjacent_find(slots.begin(), slots.end()), slots.end());
  for (void* s : slots) ObjectSlotPool_Free(s);
}

TEST(ObjectSlotPool, OtherThreadsGoThroughThePool) {
  void* mine = ObjectSlotPool_Alloc();
  ObjectSlotPool_Free(mine);  // now the head of the game thread's list
  void* theirs = nullptr;
  std::thread([&] { theirs = ObjectSlotPool_Alloc(); }).join();
  EXPECT_NE(theirs, mine);  // a worker never pops the game thread's list
  const int64_t freeBytes = ObjectSlotPool_FreeBytes();
  std::thread([&] { ObjectSlotPool_Free(theirs); }).join();
  EXPECT_EQ(ObjectSlotPool_FreeBytes(), freeBytes + 16);
  EXPECT_EQ(ObjectSlotPool_Alloc(), mine);
  ObjectSlotPool_Free(mine);
}

TEST(ObjectSlotPool, FreedChainGoesInFrontOfTheGameThreadList) {
  void* slots[3];
  for (void*& s : slots) s = ObjectSlotPool_Alloc();
  *static_cast<void**>(slots[0]) = slots[1];
  *static_cast<void**>(slots[1]) = slots[2];
  *static_cast<void**>(slots[2]) = nullptr;
  const int64_t freeBytes = ObjectSlotPool_FreeBytes();
  ObjectSlotPool_FreeChain(slots[0]);
  EXPECT_EQ(ObjectSlotPool_FreeBytes(), freeBytes + 48);
  for (void* s : slots) EXPECT_EQ(ObjectSlotPool_Alloc(), s);
  for (void* s : slots) ObjectSlotPool_Free(s);
}

TEST(InterpreterStackPool, FreeAnswersWhetherTheBlockIsItsOwn) {
  void* stack = InterpreterStackPool_Alloc();
  ASSERT_NE(stack, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(stack) % 32768, 0u);
  std::memset(stack, 0x33, 32768);
  EXPECT_FALSE(InterpreterStackPool_Free(static_cast<char*>(stack) + 16));
  EXPECT_TRUE(InterpreterStackPool_Free(stack));
  EXPECT_EQ(InterpreterStackPool_Alloc(), stack);
  EXPECT_TRUE(InterpreterStackPool_Free(stack));

  // A grown stack is an ordinary block: the caller frees it itself.
  void* grown = MemoryManager_Alloc(65536, __FILE__, __LINE__, false);
  EXPECT_FALSE(InterpreterStackPool_Free(grown));
  MemoryManager_Free(grown);
  EXPECT_FALSE(InterpreterStackPool_Free(nullptr));
}

TEST(InterpreterStackPool, BlocksOfOneMebibyteHold31Stacks) {
  std::vector<void*> stacks = TakeThroughTwoCarves(InterpreterStackPool_Alloc, 0x100000 + 32768 + 16, 31, MostFree(32768));
  for (void* s : stacks) EXPECT_TRUE(InterpreterStackPool_Free(s));
}

TEST(MemoryManagerPools, SizeClassBlockHoldsElementsAndFreeBytesFollow) {
  // The 256-byte class: 1 MiB per block, 4095 elements.
  auto take = [] { return MemoryManager_Alloc(200, __FILE__, __LINE__, false); };
  const int64_t freeBytes = MemoryManager_CountPoolBlocks();
  std::vector<void*> taken = TakeThroughTwoCarves(take, 0x100000 + 256 + 16, 4095, MostFree(256));
  // Two carves put 2 x 4095 elements in; all but the ones handed out are free.
  EXPECT_EQ(MemoryManager_CountPoolBlocks(), freeBytes + (2 * 4095 - int64_t(taken.size())) * 256);
  for (void* p : taken) MemoryManager_Free(p);
  EXPECT_EQ(MemoryManager_CountPoolBlocks(), freeBytes + 2 * 4095 * 256);
}

TEST(MemoryManagerPools, WhatTheGameThreadFreesServesOtherThreads) {
  // The 64-byte class holds 8191 elements per block.
  constexpr size_t kPerBlock = 8191;
  auto take = [] { return MemoryManager_Alloc(64, __FILE__, __LINE__, false); };
  std::vector<void*> mine, theirs;
  const size_t mostFree = MostFree(64);
  mine.reserve(mostFree + 2 * kPerBlock);
  theirs.reserve(mostFree + 2 * kPerBlock);
  // Empty the class: take until a block is carved, then the rest of that block.
  int64_t heap = HeapBytes();
  do mine.push_back(take());
  while (HeapBytes() == heap && mine.size() <= mostFree);
  ASSERT_NE(HeapBytes(), heap) << "no block was carved";
  for (size_t i = 1; i < kPerBlock; ++i) mine.push_back(take());
  heap = HeapBytes();

  for (void* p : mine) MemoryManager_Free(p);
  std::thread([&] {
    for (size_t i = 0; i < mine.size() / 2; ++i) theirs.push_back(take());
  }).join();
  EXPECT_EQ(HeapBytes(), heap) << "the worker had to carve a block";
  for (void* p : theirs) MemoryManager_Free(p);
}

TEST(MemoryManagerThreads, ConcurrentUseKeepsBlocksApart) {
  constexpr int kThreads = 4;
  constexpr int kSteps = 20000;
  constexpr int kLive = 64;
  static constexpr size_t kSizes[] = {8, 24, 100, 300, 512, 700, 3000, 16384};
  struct Block {
    unsigned char* p = nullptr;
    size_t size = 0;
    unsigned char fill = 0;
  };
  auto intact = [](const Block& b, size_t n) {
    for (size_t i = 0; i < n; ++i)
      if (b.p[i] != b.fill) return false;
    return true;
  };

  std::mutex handoffMutex;
  std::vector<Block> handoff;  // allocated on one thread, freed on another
  handoff.reserve(kThreads * kSteps);
  std::atomic<int> faults{0};

  auto worker = [&](int id) {
    Block live[kLive];
    uint32_t rng = 0x9E3779B9u * uint32_t(id + 1);
    auto next = [&] {
      rng ^= rng << 13;
      rng ^= rng >> 17;
      rng ^= rng << 5;
      return rng;
    };
    for (int step = 0; step < kSteps; ++step) {
      Block& b = live[next() % kLive];
      if (!b.p) {
        b.size = kSizes[next() % 8];
        b.fill = static_cast<unsigned char>(next() | 1);
        b.p = static_cast<unsigned char*>(MemoryManager_Alloc(b.size, __FILE__, __LINE__, false));
        std::memset(b.p, b.fill, b.size);
        continue;
      }
      if (!intact(b, b.size)) ++faults;
      switch (next() % 5) {
        case 0: {
          const size_t size = kSizes[next() % 8];
          Block moved = b;
          moved.p = static_cast<unsigned char*>(MemoryManager_Realloc(b.p, size, __FILE__, __LINE__));
          if (!intact(moved, std::min(size, b.size))) ++faults;
          moved.size = size;
          std::memset(moved.p, moved.fill, size);
          b = moved;
          break;
        }
        case 1: {
          std::lock_guard<std::mutex> lock(handoffMutex);
          handoff.push_back(b);
          b.p = nullptr;
          break;
        }
        case 2: {
          Block other;
          {
            std::lock_guard<std::mutex> lock(handoffMutex);
            if (!handoff.empty()) {
              other = handoff.back();
              handoff.pop_back();
            }
          }
          if (other.p) {
            if (!intact(other, other.size)) ++faults;
            MemoryManager_Free(other.p);
          }
          break;
        }
        case 3:
          // The way string releases free: under the manager's mutex.
          MemoryManager_Lock();
          MemoryManager_Free(b.p);
          MemoryManager_Unlock();
          b.p = nullptr;
          break;
        default:
          MemoryManager_Free(b.p);
          b.p = nullptr;
          break;
      }
      if (step % 16 == 0) ObjectSlotPool_Free(ObjectSlotPool_Alloc());
    }
    for (Block& b : live) {
      if (b.p && !intact(b, b.size)) ++faults;
      MemoryManager_Free(b.p);
    }
  };

  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
  for (std::thread& t : threads) t.join();
  for (const Block& b : handoff) {
    if (!intact(b, b.size)) ++faults;
    MemoryManager_Free(b.p);
  }
  EXPECT_EQ(faults.load(), 0);
  MemoryManager_CheckFreeLists();  // stops the process on a damaged list
}

}  // namespace
