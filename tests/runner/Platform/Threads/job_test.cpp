// Threads, mutexes and the job manager.
#include <gtest/gtest.h>

#include <dirent.h>

#include <atomic>
#include <fstream>
#include <string>
#include <vector>

#include "Files/Code/Error.h"
#include "Files/Code/Variable.h"
#include "Platform/JobManager.h"
#include "Platform/Thread.h"
#include "fixtures/FrameClock.h"
#include "host/HostClock.h"
#include "host/HostThread.h"

namespace {
// Threads of this process whose kernel name is the given one.
int CountThreadsNamed(const std::string& name) {
  int n = 0;
  DIR* dir = opendir("/proc/self/task");
  if (!dir) return -1;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + e->d_name + "/comm");
    std::string line;
    std::getline(comm, line);
    if (line == name) ++n;
  }
  closedir(dir);
  return n;
}

// Waits (really) until the condition holds or 10 s pass.
template <typename F>
bool WaitFor(F done) {
  int64_t end = Host_MonotonicMicroseconds() + 10000000;
  while (!done()) {
    if (Host_MonotonicMicroseconds() > end) return false;
    Host_SleepMicroseconds(200);
  }
  return true;
}

int SetFlag(ThreadRecord* r) {
  static_cast<std::atomic<int>*>(r->m_pData)->store(1);
  return 7;
}

TEST(ThreadTest, StartRunsTheRoutineAndJoinWaitsForIt) {
  std::atomic<int> flag{0};
  ThreadRecord record;
  ASSERT_TRUE(Thread_Start(&record, SetFlag, &flag, "Test Thread", THREAD_PRIORITY_NORMAL));
  Thread_Join(&record);
  EXPECT_EQ(flag.load(), 1);
  EXPECT_FALSE(record.m_running.load());
  EXPECT_FALSE(record.StopRequested());
  record.RequestStop();
  EXPECT_TRUE(record.StopRequested());
}

TEST(ThreadTest, MutexIsRecursive) {
  Mutex m;
  Mutex_InitNamed(&m, "TestMutex");
  EXPECT_TRUE(Mutex_Lock(&m));
  EXPECT_TRUE(Mutex_Lock(&m));
  Mutex_Unlock(&m);
  Mutex_Unlock(&m);
  Mutex_Destroy(&m);
  EXPECT_EQ(m.m_pCS, nullptr);
}

TEST(JobManagerTest, WorkerCountIsProcessorsLessTwoAtLeastOne) {
  const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}, {16, 14}};
  for (auto [processors, workers] : cases) EXPECT_EQ(JobManager::WorkerCountFor(processors), workers) << processors;
}

void CountJob(void* data) { static_cast<std::atomic<int>*>(data)->fetch_add(1); }

TEST(JobManagerTest, WorkersAreNamedAndRunQueuedJobs) {
  JobManager jm;
  jm.CreateWorkers();
  int expected = JobManager::WorkerCountFor(Host_ProcessorCount());
  ASSERT_EQ(jm.WorkerCount(), expected);
  jm.StartThreads();
  // The kernel keeps 15 characters of "Job Worker Thread".
  EXPECT_TRUE(WaitFor([&] { return CountThreadsNamed("Job Worker Thre") == expected; }));

  std::atomic<int> ran{0};
  int32_t token = jm.CreateTaskToken();
  for (int i = 0; i < 50; ++i) EXPECT_GE(jm.AddJob(CountJob, i, &ran, token, nullptr, 0, false), 0);
  EXPECT_TRUE(WaitFor([&] { return ran.load() == 50; }));
  // Every job gave its reference back: only the creator's remains.
  EXPECT_TRUE(WaitFor([&] {
    for (int i = 0; i < jm.WorkerCount(); ++i)
      if (jm.Worker(i)->m_currentJob.load() != -1) return false;
    return true;
  }));
  jm.ReleaseTaskToken(token);
  EXPECT_FALSE(jm.TokenExists(token));
  jm.StopThreads();
  EXPECT_EQ(CountThreadsNamed("Job Worker Thre"), 0);
}

TEST(JobManagerTest, AJobWaitsForItsDependencyToken) {
  JobManager jm;
  jm.CreateWorkers(4);
  std::atomic<int> ran{0};
  int32_t token = jm.CreateTaskToken();
  jm.AddJob(CountJob, 0, &ran, -1, &token, 1, true);
  EXPECT_EQ(jm.RunMainThreadJobs(1000), 1000 - 0) << "blocked jobs do not eat the budget";
  EXPECT_EQ(ran.load(), 0);
  jm.ReleaseTaskToken(token);
  jm.RunMainThreadJobs(1000000);
  EXPECT_EQ(ran.load(), 1);
}

TEST(JobManagerTest, TokenErrors) {
  // Runtime errors become catchable exceptions once the variable names exist.
  Variable_GetOrAddId("job_test_name");
  JobManager jm;
  jm.CreateWorkers(4);
  int32_t token = jm.CreateTaskToken();
  jm.ReleaseTaskToken(token);
  const struct {
    int32_t token;
    const char* message;
  } cases[] = {
      {token, "JobManager::ReleaseTaskToken() - token 0 has invalid refcount -1 - have you missed an acquire?\n"},
      {77, "JobManager::ReleaseTaskToken() - token 77 doesn't exist\n"},
  };
  for (const auto& c : cases) {
    try {
      jm.ReleaseTaskToken(c.token);
      ADD_FAILURE() << "no error for token " << c.token;
    } catch (const QXKTSException& e) {
      EXPECT_STREQ(e.Message(), c.message);
    }
  }
  std::atomic<int> ran{0};
  try {
    jm.AddJob(CountJob, 0, &ran, 55, nullptr, 0, true);
    ADD_FAILURE() << "no error";
  } catch (const QXKTSException& e) {
    EXPECT_STREQ(e.Message(), "JobManager::AcquireTaskToken() - token 55 doesn't exist\n");
  }
  EXPECT_EQ(jm.GameThreadWorker()->m_count.load(), 0);
  EXPECT_TRUE(jm.TokenExists(jm.CreateTaskToken())) << "the lock was released by the errors";
}

FrameClock* s_clock = nullptr;
std::vector<int>* s_order = nullptr;
void TimedJob(void* data) {
  s_order->push_back((int)(intptr_t)data);
  s_clock->Advance(300);
}

TEST(JobManagerTest, GameThreadJobsRunInsideTheBudget) {
  FrameClock clock;
  clock.Install();
  s_clock = &clock;
  const struct {
    int queued;
    int64_t budget;
    int ran;
    int64_t left;
  } cases[] = {
      {5, 1000, 4, 0},      // 0, 300, 600, 900 are below the budget; 1200 is not
      {2, 1000, 2, 400},
      {3, 0, 0, 0},
      {0, 750, 0, 750},     // empty queue: the budget comes back unchanged
  };
  for (const auto& c : cases) {
    JobManager jm;
    jm.CreateWorkers(4);
    std::vector<int> order;
    s_order = &order;
    for (int i = 0; i < c.queued; ++i) jm.AddJob(TimedJob, 0, (void*)(intptr_t)i, -1, nullptr, 0, true);
    EXPECT_EQ(jm.RunMainThreadJobs(c.budget), c.left) << c.queued << " jobs, budget " << c.budget;
    EXPECT_EQ((int)order.size(), c.ran);
    for (int i = 0; i < (int)order.size(); ++i) EXPECT_EQ(order[i], i);
  }
}

void RecordJob(void* data) { s_order->push_back((int)(intptr_t)data); }

TEST(JobManagerTest, RingQueueGrowsAndKeepsOrderWhenWrapped) {
  JobManager jm;
  jm.CreateWorkers(4);
  JobWorker* q = jm.GameThreadWorker();
  std::vector<int> order;
  s_order = &order;
  int next = 0;
  auto add = [&] { jm.AddJob(RecordJob, 0, (void*)(intptr_t)next++, -1, nullptr, 0, true); };
  for (int i = 0; i < 6; ++i) add();
  for (int i = 0; i < 3; ++i) jm.RunOneJob(q);
  for (int i = 0; i < 4; ++i) add();
  ASSERT_EQ(q->m_count.load(), 7);
  ASSERT_EQ(q->m_capacity, 8);
  ASSERT_LT(q->m_writeIndex, q->m_readIndex) << "the ring has wrapped";
  add();
  EXPECT_EQ(q->m_capacity, 16);
  EXPECT_EQ(q->m_highestCount, 8);
  while (jm.RunOneJob(q)) {
  }
  std::vector<int> expected;
  for (int i = 0; i < next; ++i) expected.push_back(i);
  EXPECT_EQ(order, expected);
}
}  // namespace
