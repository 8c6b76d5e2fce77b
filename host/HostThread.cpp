#include "host/HostThread.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

void Host_SetCurrentThreadName(const char* name) {
  if (!name) return;
  char shortName[16];
  std::strncpy(shortName, name, sizeof(shortName) - 1);
  shortName[sizeof(shortName) - 1] = '\0';
  pthread_setname_np(pthread_self(), shortName);
}

void Host_SleepMicroseconds(int64_t micros) {
  if (micros <= 0) return;
  timespec ts;
  ts.tv_sec = (time_t)(micros / 1000000);
  ts.tv_nsec = (long)((micros % 1000000) * 1000);
  // Relative sleep, resumed after signals so a wait is never cut short.
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
}

int Host_ProcessorCount() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (int)n : 1;
}
