// The memory manager's pools used by several threads at once: each thread other than
// the game thread allocates from a cached list of its own, blocks cross threads in
// both directions, and a thread's cache goes back to the shared lists when it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "Platform/MemoryManager.h"

namespace {
// The pools are off in a pass-through build; these tests turn them on (they may be
// turned on at any time: a block from before stays a heap block).
class MemoryThreadsTest : public ::testing::Test {
 protected:
  void SetUp() override { MemoryManager_InitForTests(); }
};

TEST_F(MemoryThreadsTest, ThreadsAllocatingAtOnceGetBlocksApartAndHandThemOver) {
  constexpr int kThreads = 3, kRounds = 200, kPerRound = 48;
  std::vector<std::vector<void*>> handed(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &handed] {
      for (int round = 0; round < kRounds; ++round) {
        void* mine[kPerRound];
        for (int i = 0; i < kPerRound; ++i) {
          const size_t size = 8u << (i % 7);
          mine[i] = MemoryManager_Alloc(size, __FILE__, __LINE__, false);
          std::memset(mine[i], t + 1, size);
        }
        // Nobody else wrote into them while they were this thread's.
        for (int i = 0; i < kPerRound; ++i) {
          EXPECT_EQ(static_cast<unsigned char*>(mine[i])[(8u << (i % 7)) - 1], t + 1);
          if (i % 5 == 0 && round % 10 == 0) {
            handed[(size_t)t].push_back(mine[i]);  // freed by the game thread below
          } else {
            MemoryManager_Free(mine[i]);
          }
        }
      }
    });
  }
  // The game thread allocates and frees alongside them.
  for (int round = 0; round < kRounds; ++round) {
    void* mine[kPerRound];
    for (void*& p : mine) p = MemoryManager_Alloc(64, __FILE__, __LINE__, false);
    for (void* p : mine) MemoryManager_Free(p);
  }
  for (std::thread& th : threads) th.join();
  std::vector<void*> all;
  for (const auto& h : handed) all.insert(all.end(), h.begin(), h.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  for (void* p : all) MemoryManager_Free(p);
}

TEST_F(MemoryThreadsTest, AThreadsCachedBlocksGoBackWhenItEnds) {
  // Enough free 64-byte elements on the shared list that the worker carves no block.
  std::vector<void*> warm;
  for (int i = 0; i < 4096; ++i) warm.push_back(MemoryManager_Alloc(64, __FILE__, __LINE__, false));
  for (void* p : warm) MemoryManager_Free(p);
  const int64_t freeBytes = MemoryManager_CountPoolBlocks();
  void* fromWorker = nullptr;
  std::thread([&] {
    for (int i = 0; i < 10; ++i) MemoryManager_Free(MemoryManager_Alloc(64, __FILE__, __LINE__, false));
    fromWorker = MemoryManager_Alloc(64, __FILE__, __LINE__, false);
  }).join();
  // Only the block the worker kept is in use; its cache went back with it.
  EXPECT_EQ(MemoryManager_CountPoolBlocks(), freeBytes - 64);
  MemoryManager_Free(fromWorker);
  EXPECT_EQ(MemoryManager_CountPoolBlocks(), freeBytes);
}
}  // namespace
