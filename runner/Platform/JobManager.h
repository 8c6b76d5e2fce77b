#pragma once
// The job manager: worker threads that run queued jobs, a queue of jobs that must
// run on the game thread inside the frame wait, and task tokens through which a job
// can wait for a group of others.
#include <atomic>
#include <cstdint>

#include "Platform/Thread.h"

typedef void (*JobFunction)(void* data);

struct Job {
  int64_t id;
  JobFunction fn;
  int64_t value;  // stored with the job, not used when it runs
  void* data;
  int32_t token;  // released after the run, -1 none
  int32_t* deps;  // tokens that must be gone before the job may run
  int32_t numDeps;
};

class JobManager;

// One queue: a worker thread's, or the game thread's (index -1, no thread).
struct JobWorker {
  ThreadRecord* m_pThread = nullptr;
  Job** m_pQueue = nullptr;  // ring of job pointers
  int32_t m_capacity = 0;
  int32_t m_readIndex = 0;
  int32_t m_writeIndex = 0;
  std::atomic<int32_t> m_count{0};
  int32_t m_highestCount = 0;
  int32_t m_index = -1;
  std::atomic<int32_t> m_state{2};  // 1 running jobs, 2 idle
  std::atomic<int64_t> m_currentJob{-1};
  Mutex m_lock;  // "JobWorker"
  JobManager* m_pManager = nullptr;
  void* m_pWake = nullptr;  // wakes the idle worker thread when a job arrives

  // Blocks an idle worker until its queue has a job or it is asked to stop.
  void WaitForWork();
  void Wake();

  JobWorker(JobManager* manager, int index, bool withThread);
  ~JobWorker();
  JobWorker(const JobWorker&) = delete;
  JobWorker& operator=(const JobWorker&) = delete;
};

class JobManager {
 public:
  JobManager();
  ~JobManager();
  JobManager(const JobManager&) = delete;
  JobManager& operator=(const JobManager&) = delete;

  // max(1, processors - 2).
  static int WorkerCountFor(int processors);
  // Makes the worker records for the given processor count (0: the machine's).
  void CreateWorkers(int processors = 0);
  // Starts "Job Worker Thread" for every worker record.
  void StartThreads();
  // Asks every worker thread to stop and waits for it.
  void StopThreads();

  // Queues a job; answers its id, or -1 when there is no function or no queue.
  int64_t AddJob(JobFunction fn, int64_t value, void* data, int32_t token, const int32_t* deps, int numDeps,
                 bool gameThreadOnly);
  int32_t CreateTaskToken();
  void ReleaseTaskToken(int32_t token);
  bool TokenExists(int32_t token);
  // Runs game-thread jobs within the budget; answers the budget left, at least 0.
  int64_t RunMainThreadJobs(int64_t budgetMicros);
  // Runs the first job of the queue whose dependencies are gone; false when none ran.
  bool RunOneJob(JobWorker* worker);

  int WorkerCount() const { return m_numWorkers; }
  JobWorker* Worker(int i) { return m_pWorkers[i]; }
  JobWorker* GameThreadWorker() { return m_pGameThread; }

 private:
  struct TokenMap;
  JobWorker** m_pWorkers = nullptr;
  int m_numWorkers = 0;
  JobWorker* m_pGameThread = nullptr;
  int32_t m_tokenCounter = 0;
  TokenMap* m_pTokens = nullptr;
  Mutex m_lock;  // "JobManager"

  void Enqueue(JobWorker* worker, Job* job);
  bool AcquireTaskToken(int32_t token);
};
