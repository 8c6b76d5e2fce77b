#pragma once
// The runtime's one microsecond clock and its waits. The clock source can be
// replaced (tests, and the frame loop's deterministic mode install a frame clock);
// by default it is the host's monotonic clock.
#include <cstdint>

// A time source: now() answers microseconds on any fixed origin; sleep() stands
// for a timer wait of that many microseconds. An installed clock must be safe to
// read from any thread; its sleep is only called by the game thread's waits.
struct TimingClock {
  int64_t (*now)(void* user);
  void (*sleep)(void* user, int64_t micros);
  void* user;
  // Called by Timing_FrameStart at the start of every frame; null for none.
  void (*frame)(void* user) = nullptr;
};

// Takes the start count from the current clock.
void Timing_Init();
// Microseconds since Timing_Init (or since the current clock was installed).
int64_t Timing_Time();
// The clock's own reading taken by Timing_Init: Timing_Time() plus it is the raw clock.
int64_t Timing_StartCount();
// Waits n microseconds. Imprecise: one timer wait. Precise: a timer wait for all
// but the last sleep-margin milliseconds, then a spin that pumps window messages.
void Timing_WaitMicroseconds(int64_t n, bool precise);
void Timing_Sleep(int64_t n, bool precise);

// Milliseconds the precise wait spins for at its end (10 at start).
int Timing_GetSleepMargin();
void Timing_SetSleepMargin(int millis);

// Installs a clock (kept by the caller until replaced); null restores the host
// clock. Either way the start count is taken from the new clock.
void Timing_SetClock(const TimingClock* clock);
bool Timing_ClockIsInjected();

// The frame clock of a game process whose time must not depend on the machine
// (KW_FRAME_CLOCK_US in test builds): time stands still while a frame works and is at
// least n x step when frame n starts; waits move it on as far as they wait. A step of 0
// or less puts the host clock back.
void Timing_UseFrameClock(int64_t stepMicros);
// The frame loop's call at the start of every frame.
void Timing_FrameStart();

// The window-message pump the precise wait runs while it spins; null for none.
typedef void (*TimingMessagePump)();
void Timing_SetMessagePump(TimingMessagePump pump);

// The imprecise wait of background threads (job workers, collector thread): always
// a real sleep on the host, so an installed test clock stays in the game thread's
// hands and is never advanced from another thread.
void Timing_BackgroundWait(int64_t micros);
