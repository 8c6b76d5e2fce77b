// Job workers, the game-thread job queue and task tokens.
#include "Platform/JobManager.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"
#include "host/HostThread.h"

namespace {
std::atomic<int64_t> s_nextJobId{0};
constexpr int kInitialQueueCapacity = 8;
constexpr int64_t kWorkerIdleWait = 250;
// An idle worker re-checks its stop flag at least this often.
constexpr auto kWorkerIdleTimeout = std::chrono::milliseconds(100);

struct WakeSignal {
  std::mutex m;
  std::condition_variable cv;
};

int WorkerThreadMain(ThreadRecord* record) {
  JobWorker* w = static_cast<JobWorker*>(record->m_pData);
  while (!record->StopRequested()) {
    if (w->m_count.load(std::memory_order_acquire) > 0) {
      w->m_state.store(1, std::memory_order_relaxed);
      bool ran = false;
      try {
        ran = w->m_pManager->RunOneJob(w);
      } catch (const QXKTSException& e) {
        // A runtime error has no script to catch it on a worker thread: report it
        // and keep the worker alive rather than ending the process.
        Console_ReleasePrintf("%s", e.Message());
        ran = true;
      }
      if (ran) continue;
    }
    w->m_state.store(2, std::memory_order_relaxed);
    // An empty queue sleeps until a job arrives, so idle workers cost nothing;
    // jobs held back by their tokens are polled.
    if (w->m_count.load(std::memory_order_acquire) == 0) {
      w->WaitForWork();
    } else {
      Timing_BackgroundWait(kWorkerIdleWait);
    }
  }
  return 0;
}

void FreeJob(Job* job) {
  MemFree(job->deps);
  MemFree(job);
}
}  // namespace

struct JobManager::TokenMap : CHashMap<int32_t, int32_t, HashMap_HashInt> {
  TokenMap() : CHashMap(128) {}
};

JobWorker::JobWorker(JobManager* manager, int index, bool withThread) : m_index(index), m_pManager(manager) {
  if (withThread) {
    m_pThread = new ThreadRecord();
    m_pWake = new WakeSignal();
  }
  m_capacity = kInitialQueueCapacity;
  m_pQueue = (Job**)MemAllocZero_CodeMain(sizeof(Job*) * (size_t)m_capacity);
  Mutex_InitNamed(&m_lock, "JobWorker");
}

JobWorker::~JobWorker() {
  delete m_pThread;
  delete static_cast<WakeSignal*>(m_pWake);
  // Jobs never run are dropped with their records.
  int32_t count = m_count.load();
  for (int32_t i = 0, idx = m_readIndex; i < count; ++i, idx = (idx + 1) % m_capacity) FreeJob(m_pQueue[idx]);
  MemFree(m_pQueue);
  Mutex_Destroy(&m_lock);
}

void JobWorker::WaitForWork() {
  WakeSignal* w = static_cast<WakeSignal*>(m_pWake);
  if (!w) return;
  std::unique_lock<std::mutex> lock(w->m);
  w->cv.wait_for(lock, kWorkerIdleTimeout, [this] {
    return m_count.load(std::memory_order_acquire) > 0 || m_pThread->StopRequested();
  });
}

void JobWorker::Wake() {
  WakeSignal* w = static_cast<WakeSignal*>(m_pWake);
  if (!w) return;
  { std::lock_guard<std::mutex> lock(w->m); }
  w->cv.notify_one();
}

JobManager::JobManager() {
  m_pTokens = new TokenMap();
  Mutex_InitNamed(&m_lock, "JobManager");
}

JobManager::~JobManager() {
  StopThreads();
  for (int i = 0; i < m_numWorkers; ++i) delete m_pWorkers[i];
  MemFree(m_pWorkers);
  delete m_pGameThread;
  delete m_pTokens;
  Mutex_Destroy(&m_lock);
}

int JobManager::WorkerCountFor(int processors) { return processors - 2 > 1 ? processors - 2 : 1; }

void JobManager::CreateWorkers(int processors) {
  if (processors <= 0) processors = Host_ProcessorCount();
  m_numWorkers = WorkerCountFor(processors);
  m_pWorkers = (JobWorker**)MemAlloc_CodeMain(sizeof(JobWorker*) * (size_t)m_numWorkers);
  for (int i = 0; i < m_numWorkers; ++i) m_pWorkers[i] = new JobWorker(this, i, true);
  m_pGameThread = new JobWorker(this, -1, false);
}

void JobManager::StartThreads() {
  for (int i = 0; i < m_numWorkers; ++i) {
    JobWorker* w = m_pWorkers[i];
    if (w->m_pThread && !w->m_pThread->m_pHandle)
      Thread_Start(w->m_pThread, WorkerThreadMain, w, "Job Worker Thread", THREAD_PRIORITY_NORMAL);
  }
}

void JobManager::StopThreads() {
  for (int i = 0; i < m_numWorkers; ++i) {
    if (m_pWorkers[i]->m_pThread) m_pWorkers[i]->m_pThread->RequestStop();
    m_pWorkers[i]->Wake();
  }
  for (int i = 0; i < m_numWorkers; ++i) {
    if (m_pWorkers[i]->m_pThread) Thread_Join(m_pWorkers[i]->m_pThread);
  }
}

bool JobManager::AcquireTaskToken(int32_t token) {
  MutexScope lock(&m_lock);
  int32_t* count = m_pTokens->Find(token);
  if (!count) {
    ReportRuntimeError("JobManager::AcquireTaskToken() - token %d doesn't exist\n", token);
    return false;
  }
  ++*count;
  return true;
}

int32_t JobManager::CreateTaskToken() {
  MutexScope lock(&m_lock);
  if (m_tokenCounter < 0) m_tokenCounter = 0;
  int32_t token = m_tokenCounter;
  m_tokenCounter = (int32_t)((uint32_t)m_tokenCounter + 1u);
  m_pTokens->Insert(token, 1);
  return token;
}

void JobManager::ReleaseTaskToken(int32_t token) {
  MutexScope lock(&m_lock);
  int32_t* count = m_pTokens->Find(token);
  if (!count) {
    // A token this manager handed out and that has left the map was released once
    // too often: its count is spent.
    if (token >= 0 && token < m_tokenCounter) {
      ReportRuntimeError(
          "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n", token,
          -1);
    } else {
      ReportRuntimeError("JobManager::ReleaseTaskToken() - token %d doesn't exist\n", token);
    }
    return;
  }
  if (*count == 1) {
    m_pTokens->Delete(token);
  } else if (*count <= 0) {
    ReportRuntimeError(
        "JobManager::ReleaseTaskToken() - token %d has invalid refcount %d - have you missed an acquire?\n", token,
        *count - 1);
  } else {
    --*count;
  }
}

bool JobManager::TokenExists(int32_t token) {
  MutexScope lock(&m_lock);
  return m_pTokens->Contains(token);
}

void JobManager::Enqueue(JobWorker* w, Job* job) {
  MutexScope lock(&w->m_lock);
  int32_t count = w->m_count.load(std::memory_order_relaxed);
  if (count >= w->m_capacity - 1) {
    int32_t oldCap = w->m_capacity;
    int32_t newCap = oldCap ? oldCap * 2 : 2;
    Job** q = (Job**)MemRealloc_CodeMain(w->m_pQueue, sizeof(Job*) * (size_t)newCap);
    if (w->m_writeIndex < w->m_readIndex) {
      // Unwrap: the entries before the write index follow the old end.
      std::memcpy(q + oldCap, q, sizeof(Job*) * (size_t)w->m_writeIndex);
      w->m_writeIndex += oldCap;
    }
    w->m_pQueue = q;
    w->m_capacity = newCap;
  }
  w->m_pQueue[w->m_writeIndex] = job;
  w->m_writeIndex = (w->m_writeIndex + 1) % w->m_capacity;
  count = w->m_count.fetch_add(1, std::memory_order_release) + 1;
  if (count > w->m_highestCount) w->m_highestCount = count;
}

int64_t JobManager::AddJob(JobFunction fn, int64_t value, void* data, int32_t token, const int32_t* deps,
                           int numDeps, bool gameThreadOnly) {
  if (!fn) return -1;
  JobWorker* target = nullptr;
  if (m_numWorkers == 0 || gameThreadOnly) {
    target = m_pGameThread;
  } else {
    int probes = m_numWorkers < 8 ? m_numWorkers : 8;
    int32_t best = 0x7FFFFFFF;
    for (int p = 0; p < probes; ++p) {
      JobWorker* w = m_pWorkers[m_numWorkers > 8 ? std::rand() % m_numWorkers : p];
      int32_t load = w->m_count.load(std::memory_order_relaxed);
      if (load == 0) {
        target = w;
        break;
      }
      if (load < best) {
        best = load;
        target = w;
      }
    }
  }
  if (!target) return -1;
  if (token >= 0 && !AcquireTaskToken(token)) token = -1;

  Job* job = (Job*)MemAlloc_CodeMain(sizeof(Job));
  job->id = s_nextJobId.fetch_add(1, std::memory_order_relaxed);
  job->fn = fn;
  job->value = value;
  job->data = data;
  job->token = token;
  job->numDeps = (deps && numDeps > 0) ? numDeps : 0;
  job->deps = nullptr;
  if (job->numDeps) {
    job->deps = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)job->numDeps);
    std::memcpy(job->deps, deps, sizeof(int32_t) * (size_t)job->numDeps);
  }
  int64_t id = job->id;
  Enqueue(target, job);
  target->Wake();
  return id;
}

bool JobManager::RunOneJob(JobWorker* w) {
  if (w->m_count.load(std::memory_order_acquire) <= 0) return false;
  Job* job = nullptr;
  {
    MutexScope lock(&w->m_lock);
    int32_t count = w->m_count.load(std::memory_order_relaxed);
    for (int32_t i = 0, idx = w->m_readIndex; i < count; ++i, idx = (idx + 1) % w->m_capacity) {
      Job* candidate = w->m_pQueue[idx];
      bool ready = true;
      if (candidate->numDeps) {
        MutexScope tokens(&m_lock);
        for (int d = 0; d < candidate->numDeps && ready; ++d) ready = !m_pTokens->Contains(candidate->deps[d]);
      }
      if (ready) {
        job = candidate;
        w->m_pQueue[idx] = w->m_pQueue[w->m_readIndex];
        break;
      }
    }
    if (!job) return false;
    w->m_readIndex = (w->m_readIndex + 1) % w->m_capacity;
    w->m_count.fetch_sub(1, std::memory_order_release);
  }
  w->m_currentJob.store(job->id, std::memory_order_relaxed);
  struct Cleanup {
    JobWorker* w;
    Job* job;
    ~Cleanup() {
      w->m_currentJob.store(-1, std::memory_order_relaxed);
      FreeJob(job);
    }
  } cleanup{w, job};
  job->fn(job->data);
  if (job->token >= 0) ReleaseTaskToken(job->token);
  return true;
}

int64_t JobManager::RunMainThreadJobs(int64_t budget) {
  if (!m_pGameThread || m_pGameThread->m_count.load(std::memory_order_acquire) == 0) return budget;
  int64_t start = Timing_Time();
  int64_t spent = 0;
  while (m_pGameThread->m_count.load(std::memory_order_acquire) > 0 && spent < budget) {
    // Jobs still waiting for a token cannot run this frame: stop instead of
    // spinning away the rest of the budget.
    if (!RunOneJob(m_pGameThread)) break;
    spent = Timing_Time() - start;
  }
  int64_t left = budget - spent;
  return left > 0 ? left : 0;
}
