// The collector thread: hand-over, deferred releases on the game thread and the
// switch back to freeing on the game thread.
#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <thread>

#include "runner/Files/Code/GC/GCTestWorld.h"
#include "Files/Code/Array.h"
#include "Files/Code/RefString.h"
#include "host/HostClock.h"

namespace {
class GCThreadTest : public GCWorld {
 protected:
  void SetUp() override {
    GCWorld::SetUp();
    g_GCFlags.threadedSweep = true;
    GC_StartThread();
    // The first sweep takes the threaded setting; start from a finished collection.
    GC_Collect(0);
    WaitIdle();
    GC_ApplyDeferredReleases();
  }
  static void WaitIdle() {
    int64_t end = Host_MonotonicMicroseconds() + 10000000;
    while (!GC_ThreadIdle() && Host_MonotonicMicroseconds() < end) std::this_thread::yield();
    ASSERT_TRUE(GC_ThreadIdle()) << "the collector thread did not finish";
  }
};

bool ThreadNamed(const char* name) {
  DIR* dir = opendir("/proc/self/task");
  bool found = false;
  while (dirent* e = dir ? readdir(dir) : nullptr) {
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) found = true;
  }
  if (dir) closedir(dir);
  return found;
}

TEST_F(GCThreadTest, ReleasesFoundByTheCollectorThreadWaitForTheGameThread) {
  int64_t end = Host_MonotonicMicroseconds() + 10000000;
  while (!ThreadNamed("GC Thread") && Host_MonotonicMicroseconds() < end) std::this_thread::yield();
  EXPECT_TRUE(ThreadNamed("GC Thread"));
  RValue text;
  RValue_InitString(&text, "kept by the test");
  QXObjectBase* s = NewStruct();
  s->m_pClassName = "Locals";
  s->m_getHook = g_pDefaultGetHook;
  RValue_Assign(s->GetMemberForWrite("text"), &text);
  ASSERT_EQ(text.pRefString->m_refCount, 2);
  int32_t requested = g_GC.requested.load();
  int pooled = ObjectPool_Count(OBJECT_KIND_STRUCT);

  GC_Collect(0);
  EXPECT_EQ(g_GC.requested.load(), requested + 1) << "the sweep handed the struct over";
  WaitIdle();
  EXPECT_FALSE(Registered(s));
  EXPECT_EQ(text.pRefString->m_refCount, 2) << "the collector thread never touches a count";
  EXPECT_GE(g_GC.deferred.count, 1);

  GC_ApplyDeferredReleases();
  EXPECT_EQ(text.pRefString->m_refCount, 1);
  EXPECT_EQ(g_GC.deferred.count, 0);
  EXPECT_EQ(ObjectPool_Count(OBJECT_KIND_STRUCT), pooled + 1) << "the struct came back to the game thread's pool";
  QXObjectBase* reused = NewStruct();
  ASSERT_EQ(reused, s);
  EXPECT_EQ(reused->m_pClassName, nullptr) << "a reused struct starts like a new one";
  EXPECT_EQ(reused->m_getHook, nullptr);
  EXPECT_FALSE(reused->HasMember("text"));
  RValue_Clear(&text);
}

TEST_F(GCThreadTest, ArrayFreedOnTheThreadIsDeletedOnItsNextPass) {
  RValue text;
  RValue_InitString(&text, "element");
  RValue* slot = g_Globals.global->GetMemberForWrite("list");
  RValue_Assign(RefArray_ElementForWrite(slot, 1), &text);
  RValue_SetUndefined(slot);  // drops the array

  // The global struct remembered the young array in generation 0's set, so a
  // collection of generation 0 alone still counts it as a root.
  GC_Collect(1);
  WaitIdle();
  ASSERT_EQ(g_GC.deferred.arrayCount, 1) << "kept until its queued element has been released";
  EXPECT_EQ(text.pRefString->m_refCount, 2);
  GC_ApplyDeferredReleases();
  EXPECT_EQ(text.pRefString->m_refCount, 1);

  NewStruct();  // something for the next hand-over
  GC_Collect(1);
  WaitIdle();
  EXPECT_EQ(g_GC.deferred.arrayCount, 0);
  GC_ApplyDeferredReleases();
  RValue_Clear(&text);
}

// Holders and the arrays they hold die in one hand-over, in both table orders and with
// arrays in a ring: the thread queues the releases and deletes the arrays only on its
// next pass, after the game thread applied them.
TEST_F(GCThreadTest, DyingHoldersAndTheirArraysInAnyTableOrder) {
  Holders h = HoldersInBothTableOrders();
  for (RValue& a : h.arrays) RValue_Clear(&a);
  const int32_t before = g_GC.table.liveCount;
  GC_Collect(0);
  WaitIdle();
  GC_ApplyDeferredReleases();
  NewStruct();  // the next hand-over deletes the arrays
  GC_Collect(0);
  WaitIdle();
  GC_ApplyDeferredReleases();
  EXPECT_EQ(g_GC.deferred.arrayCount, 0);
  for (QXObjectBase* s : h.structs) EXPECT_FALSE(Registered(s));
  EXPECT_LE(g_GC.table.liveCount, before - (int32_t)(h.arrays.size() + h.structs.size()));
}

TEST_F(GCThreadTest, SwitchingThreadedSweepingOffFreesOnTheGameThread) {
  g_GCFlags.threadedSweep = false;
  GC_Collect(0);  // this sweep still hands over; it takes the new setting for the next
  WaitIdle();
  GC_ApplyDeferredReleases();
  int32_t requested = g_GC.requested.load();
  QXObjectBase* s = NewStruct();
  int pooled = ObjectPool_Count(OBJECT_KIND_STRUCT);
  GC_Collect(0);
  EXPECT_FALSE(Registered(s));
  EXPECT_EQ(g_GC.requested.load(), requested) << "nothing handed over";
  EXPECT_EQ(ObjectPool_Count(OBJECT_KIND_STRUCT), pooled + 1) << "freed at once on the game thread";
}

TEST_F(GCThreadTest, CollectAllWaitsForTheThread) {
  for (int i = 0; i < 100; ++i) NewStruct()->SetMemberReal("x", i, 0);
  int pooled = ObjectPool_Count(OBJECT_KIND_STRUCT);
  GC_CollectAll();
  EXPECT_TRUE(GC_ThreadIdle());
  EXPECT_EQ(g_GC.deferred.count, 0);
  EXPECT_GE(ObjectPool_Count(OBJECT_KIND_STRUCT), pooled + 100);
}
}  // namespace
