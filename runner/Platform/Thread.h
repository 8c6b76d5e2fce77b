#pragma once
// Mutexes and thread records: the runtime's thin wrappers over the host's threads
// and recursive locks. The collector thread, job workers and other subsystems'
// threads all start through Thread_Start.
#include <atomic>
#include <cstdint>

// A recursive lock. The lock object lives on the heap so that a Mutex can sit in
// plain structs and be set up and torn down explicitly.
struct Mutex {
  void* m_pCS = nullptr;
};

void Mutex_Init(Mutex* mutex, const char* name);
void Mutex_InitNamed(Mutex* mutex, const char* name);
void Mutex_Destroy(Mutex* mutex);
bool Mutex_Lock(Mutex* mutex);
void Mutex_Unlock(Mutex* mutex);

// Holds a mutex for a scope, released on every exit including exceptions.
struct MutexScope {
  Mutex* m;
  explicit MutexScope(Mutex* mutex) : m(mutex) { Mutex_Lock(m); }
  ~MutexScope() { Mutex_Unlock(m); }
  MutexScope(const MutexScope&) = delete;
  MutexScope& operator=(const MutexScope&) = delete;
};

struct ThreadRecord;
typedef int (*ThreadRoutine)(ThreadRecord* record);

// Priorities accepted by Thread_Start.
constexpr int THREAD_PRIORITY_BELOW_NORMAL = 0;
constexpr int THREAD_PRIORITY_NORMAL = 1;
constexpr int THREAD_PRIORITY_TIME_CRITICAL = 2;

struct ThreadRecord {
  void* m_pHandle = nullptr;  // the host thread, null until started
  int32_t m_lastError = 0;    // error of a failed start
  bool m_stop = false;        // guarded by m_termMutex
  std::atomic<bool> m_running{false};
  void* m_pData = nullptr;
  ThreadRoutine m_routine = nullptr;
  const char* m_pName = nullptr;
  Mutex m_termMutex;  // "TermMutex"

  ThreadRecord();
  ~ThreadRecord();
  ThreadRecord(const ThreadRecord&) = delete;
  ThreadRecord& operator=(const ThreadRecord&) = delete;

  // The stop flag, read and written under "TermMutex".
  bool StopRequested();
  void RequestStop();
};

bool Thread_Start(ThreadRecord* record, ThreadRoutine routine, void* data, const char* name, int priority);
int Thread_EntryPoint(ThreadRecord* record);
// Waits without limit for the thread to end; nothing when it was never started.
void Thread_Join(ThreadRecord* record);
