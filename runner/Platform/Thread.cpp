// Mutexes and thread records over the standard library's threads and locks.
#include "Platform/Thread.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "host/HostThread.h"

void Mutex_Init(Mutex* mutex, const char*) {
  if (!mutex->m_pCS) mutex->m_pCS = new std::recursive_mutex();
}

void Mutex_InitNamed(Mutex* mutex, const char* name) { Mutex_Init(mutex, name); }

void Mutex_Destroy(Mutex* mutex) {
  delete static_cast<std::recursive_mutex*>(mutex->m_pCS);
  mutex->m_pCS = nullptr;
}

bool Mutex_Lock(Mutex* mutex) {
  static_cast<std::recursive_mutex*>(mutex->m_pCS)->lock();
  return true;
}

void Mutex_Unlock(Mutex* mutex) { static_cast<std::recursive_mutex*>(mutex->m_pCS)->unlock(); }

ThreadRecord::ThreadRecord() { Mutex_InitNamed(&m_termMutex, "TermMutex"); }

ThreadRecord::~ThreadRecord() {
  Thread_Join(this);
  Mutex_Destroy(&m_termMutex);
}

bool ThreadRecord::StopRequested() {
  MutexScope lock(&m_termMutex);
  return m_stop;
}

void ThreadRecord::RequestStop() {
  MutexScope lock(&m_termMutex);
  m_stop = true;
}

int Thread_EntryPoint(ThreadRecord* record) {
  if (record->m_pName) Host_SetCurrentThreadName(record->m_pName);
  int result = record->m_routine(record);
  record->m_running.store(false, std::memory_order_release);
  return result;
}

bool Thread_Start(ThreadRecord* record, ThreadRoutine routine, void* data, const char* name, int) {
  record->m_pData = data;
  record->m_routine = routine;
  record->m_pName = name;
  record->m_running.store(true, std::memory_order_release);
  // Priorities are left to the host scheduler: raising one needs privileges a game
  // does not have here, and lowering one gains nothing.
  try {
    record->m_pHandle = new std::thread(Thread_EntryPoint, record);
  } catch (const std::system_error& e) {
    record->m_lastError = e.code().value();
    record->m_running.store(false, std::memory_order_release);
    return false;
  }
  return true;
}

void Thread_Join(ThreadRecord* record) {
  std::thread* t = static_cast<std::thread*>(record->m_pHandle);
  if (!t) return;
  if (t->joinable()) t->join();
  delete t;
  record->m_pHandle = nullptr;
}
