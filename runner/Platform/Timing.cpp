// The microsecond clock and the timer and spin waits.
#include "Platform/Timing.h"

#include <atomic>

#include "host/HostClock.h"
#include "host/HostThread.h"

namespace {
constexpr int64_t kMaxWait = 3000000;

int64_t HostNow(void*) { return Host_MonotonicMicroseconds(); }
void HostSleep(void*, int64_t micros) { Host_SleepMicroseconds(micros); }
const TimingClock kHostClock = {HostNow, HostSleep, nullptr};

std::atomic<const TimingClock*> s_clock{&kHostClock};
std::atomic<int64_t> s_startCount{0};
std::atomic<int> s_sleepMargin{10};
TimingMessagePump s_pump = nullptr;

inline int64_t ClockNow() {
  const TimingClock* c = s_clock.load(std::memory_order_acquire);
  return c->now(c->user);
}
inline void ClockSleep(int64_t micros) {
  const TimingClock* c = s_clock.load(std::memory_order_acquire);
  c->sleep(c->user, micros);
}
}  // namespace

void Timing_Init() { s_startCount.store(ClockNow(), std::memory_order_relaxed); }

int64_t Timing_Time() { return ClockNow() - s_startCount.load(std::memory_order_relaxed); }
int64_t Timing_StartCount() { return s_startCount.load(std::memory_order_relaxed); }

int Timing_GetSleepMargin() { return s_sleepMargin.load(std::memory_order_relaxed); }
void Timing_SetSleepMargin(int millis) { s_sleepMargin.store(millis, std::memory_order_relaxed); }

void Timing_SetClock(const TimingClock* clock) {
  s_clock.store(clock ? clock : &kHostClock, std::memory_order_release);
  Timing_Init();
}

bool Timing_ClockIsInjected() { return s_clock.load(std::memory_order_acquire) != &kHostClock; }

namespace {
struct ProcessFrameClock {
  std::atomic<int64_t> now{0};
  int64_t step = 0;
  int64_t frames = 0;
  TimingClock clock;
};
ProcessFrameClock s_frameClock;

int64_t FrameClockNow(void* user) { return static_cast<ProcessFrameClock*>(user)->now.load(std::memory_order_relaxed); }
void FrameClockSleep(void* user, int64_t micros) {
  static_cast<ProcessFrameClock*>(user)->now.fetch_add(micros, std::memory_order_relaxed);
}
void FrameClockFrame(void* user) {
  ProcessFrameClock* c = static_cast<ProcessFrameClock*>(user);
  const int64_t due = ++c->frames * c->step;
  if (c->now.load(std::memory_order_relaxed) < due) c->now.store(due, std::memory_order_relaxed);
}
}  // namespace

void Timing_UseFrameClock(int64_t stepMicros) {
  if (stepMicros <= 0) {
    if (s_clock.load(std::memory_order_acquire) == &s_frameClock.clock) Timing_SetClock(nullptr);
    return;
  }
  s_frameClock.now.store(0, std::memory_order_relaxed);
  s_frameClock.step = stepMicros;
  s_frameClock.frames = 0;
  s_frameClock.clock = TimingClock{FrameClockNow, FrameClockSleep, &s_frameClock, FrameClockFrame};
  Timing_SetClock(&s_frameClock.clock);
}

void Timing_FrameStart() {
  const TimingClock* c = s_clock.load(std::memory_order_acquire);
  if (c->frame) c->frame(c->user);
}

void Timing_SetMessagePump(TimingMessagePump pump) { s_pump = pump; }

void Timing_WaitMicroseconds(int64_t n, bool precise) {
  if (n <= 0) return;
  if (n > kMaxWait) n = kMaxWait;
  if (!precise) {
    ClockSleep(n);
    return;
  }
  int64_t start = Timing_Time();
  int64_t timerMillis = (n - (int64_t)Timing_GetSleepMargin() * 1000) / 1000;
  if (timerMillis > 0) ClockSleep(timerMillis * 1000);
  bool injected = Timing_ClockIsInjected();
  int64_t last = -1;
  for (;;) {
    if (s_pump) s_pump();
    int64_t now = Timing_Time();
    if (now >= start + n || now < start) break;
    // A test clock only moves when told to: time it does not pass by itself during
    // the spin is handed to its sleep, so the wait ends instead of spinning forever.
    if (injected && now == last) ClockSleep(start + n - now);
    last = now;
  }
}

void Timing_Sleep(int64_t n, bool precise) { Timing_WaitMicroseconds(n, precise); }

void Timing_BackgroundWait(int64_t micros) { Host_SleepMicroseconds(micros); }
