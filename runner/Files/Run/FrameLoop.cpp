// The frame loop: the frame timer, pacing, the wait and the frame's work under the
// buffer mutex.
#include "Files/Run/FrameLoop.h"

#include <atomic>
#include <cmath>

#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics_API/DisplayM.h"
#include "Files/Graphics_API/Graphics.h"
#include "Files/IO/IO.h"
#include "Files/Room/Room.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/RoomChange.h"
#include "Files/Run/TimeSource.h"
#include "Files/Sound/Audio.h"
#include "Platform/JobManager.h"
#include "Platform/Thread.h"
#include "Platform/Timing.h"
#include "Window.h"

FrameLoopState g_FrameLoop;
JobManager* g_pJobManager = nullptr;

namespace {
constexpr double MICROS_PER_SECOND = 1000000.0;
constexpr int64_t MAX_WAIT = 1000000;
constexpr double MAX_TICK_STEP = 1e12;

// The collector thread paces itself by the game speed; it reads this copy, which the
// frame loop's state does not hold because another thread reads it.
std::atomic<double> s_gcGameSpeed{60.0};
double GCGameSpeed() { return s_gcGameSpeed.load(std::memory_order_relaxed); }

// A rate taken from a speed: whole frames per second, at least 1 (a game speed
// between 0 and 1 would otherwise divide by zero when the wait is computed).
int RateOf(double speed) {
  const double r = std::trunc(speed);
  if (!(r >= 1)) return 1;
  if (r > 1000000) return 1000000;
  return (int)r;
}

// The rate the room asks for without the frame timer: its speed, raised to 1.
int RoomRate() {
  CRoom* room = g_Room.current;
  if (!room) return 60;
  if (room->m_speed < 1) room->m_speed = 1;
  return room->m_speed;
}

// The scheduler resolution: this platform's timers need no period, so the range is
// 1..1000 ms and beginning one always succeeds.
constexpr int TIMER_PERIOD_MIN = 1;
constexpr int TIMER_PERIOD_MAX = 1000;
int s_schedulerPeriod = -1;
int s_savedSleepMargin = 10;

// The display-reset countdown of a resize: nine frames apply the pending size, the
// tenth prepares the graphics frame anew.
void DisplayResetCountdown() {
  int& countdown = g_Window.displayResetCountdown;
  if (countdown > 1) {
    Window_ApplyPendingSize();
    --countdown;
  } else if (countdown == 1) {
    Graphics_PrepareFrame();
    countdown = 0;
  }
}

// The frame's work; false when the game ended during it.
bool FrameWork() {
  Audio_Tick();
  if (!g_FrameLoop.pausedByDebugger) {
    DisplayResetCountdown();
    Graphics_StartFrame();
    const bool profiled = g_Profiling;
    if (profiled) Profiler_BeginStep();
    Run_FrameBody();
    if (profiled) Profiler_EndStep();
    IO_DrawVirtualKeys();
    const bool present = g_Room.changeRequest < 0 && g_FrameLoop.drawEventsEnabled;
    Graphics_Present(present);
    if (Run_HandleRoomChange()) return false;
  }
  Debug_NetworkTick();
  return true;
}
}  // namespace

// --- the frame timer ---------------------------------------------------------------------------

void FrameTimer_SetSpeed(CFrameTimer* timer, double fps) {
  timer->speed = fps;
  timer->elapsed = 0;
  timer->delta = 0;
  timer->paused = false;
  timer->tick = fps > 0 ? Timing_Time() : 0;
  if (timer == &g_FrameLoop.timer && fps > 0) s_gcGameSpeed.store(RateOf(fps), std::memory_order_relaxed);
}

void FrameTimer_Reset(CFrameTimer* timer) { FrameTimer_SetSpeed(timer, timer->speed); }

void FrameTimer_Tick(CFrameTimer* timer) {
  const int64_t old = timer->tick;
  if (timer->speed > 0) {
    // A tiny speed (1e-30) gives a step no 64-bit count can hold: one frame a
    // million seconds is as slow as the timer goes.
    const double step = MICROS_PER_SECOND / timer->speed;
    timer->tick += step < MAX_TICK_STEP ? (int64_t)step : (int64_t)MAX_TICK_STEP;
  } else {
    timer->tick = Timing_Time();
  }
  timer->delta = timer->tick - old;
  if (!timer->paused) timer->elapsed += timer->delta;
}

double FrameTimer_GetSpeed(const CFrameTimer* timer) {
  if (timer->speed > 0) return timer->speed;
  if (timer->delta > 0) return MICROS_PER_SECOND / (double)timer->delta;
  return 30;
}

// --- pacing ------------------------------------------------------------------------------------

int64_t FramePacing_Wait(int targetRate, int64_t spentMicros, bool paced) {
  if (!paced) return 0;
  if (targetRate < 1) targetRate = 1;
  double x = MICROS_PER_SECOND / targetRate - (double)spentMicros;
  if (!(x > 0)) return 0;
  // Clamped before the conversion: a clock that went far back must not overflow it.
  return x < (double)MAX_WAIT ? (int64_t)x : MAX_WAIT;
}

bool FramePacing_VBlankPaces(double refreshRate, int targetRate, int* swapInterval) {
  if (targetRate < 1) return false;
  const double m = refreshRate / targetRate;
  double f = m - std::floor(m);
  double n = std::floor(m);
  if (f > 1 - f) {
    n = std::ceil(m);
    f = 1 - f;
  }
  // A refresh rate far below the target (an unknown one reads 0) is no multiple of it:
  // the present call would not pace the frame, so the frame must sleep.
  if (!(f < 0.1) || n < 1 || n >= 5) return false;
  *swapInterval = (int)n;
  return true;
}

// --- the buffer mutex --------------------------------------------------------------------------

void BufferMutex_Create() {
  if (g_FrameLoop.bufferMutex) return;
  g_FrameLoop.bufferMutex = new Mutex();
  Mutex_InitNamed(g_FrameLoop.bufferMutex, "g_FrameLoop.bufferMutex");
}

void BufferMutex_Free() {
  if (!g_FrameLoop.bufferMutex) return;
  Mutex_Destroy(g_FrameLoop.bufferMutex);
  delete g_FrameLoop.bufferMutex;
  g_FrameLoop.bufferMutex = nullptr;
}

// --- the frame ---------------------------------------------------------------------------------

int Run_Frame() {
  FrameLoopState& S = g_FrameLoop;
  StringPool_FreeAll();
  Timing_FrameStart();

  const int64_t now = Timing_Time();
  TimeSource_AddRealTime(now - S.lastFrameTime);
  S.lastFrameTime = now;
  if (now < S.frameStartTime) S.frameStartTime = now;

  bool paced = true;
  int rate;
  if (g_GameFile.modernRuntime) {
    FrameTimer_Tick(&g_FrameLoop.timer);
    paced = g_FrameLoop.timer.speed > 0;
    rate = paced ? RateOf(FrameTimer_GetSpeed(&g_FrameLoop.timer)) : 60;
  } else {
    rate = RoomRate();
  }
  S.targetRate = rate;
  s_gcGameSpeed.store(rate, std::memory_order_relaxed);

  // The profiler's own time in the last frame is no work of the game's.
  const int64_t spent = S.lastFrameTime - S.frameStartTime - Profiler_PublishedOverhead();
  int64_t wait = FramePacing_Wait(rate, spent, paced);
  if (S.pacingOn) {
    if (Display_VBlankPacingAvailable()) {
      S.swapInterval = Display_GetVsync() ? 1 : 0;
      int n = 0;
      if (paced && FramePacing_VBlankPaces(Display_GetRefreshRate(), rate, &n)) {
        if (n > S.swapInterval) S.swapInterval = n;
        wait = 0;
      }
    }
    Profiler_BeginMarker(MARKER_TIMING_WAIT, "TimingWait");
    if (g_pJobManager) wait = g_pJobManager->RunMainThreadJobs(wait);
    if (wait > 0) wait = ObjectPool_TrimWithinBudget(wait);
    if (wait > 0) Timing_WaitMicroseconds(wait, true);
    Profiler_EndMarker();
  }
  if (!g_FrameLoop.running) return 60;  // a quit message arrived during the wait

  S.frameStartTime = Timing_Time();
  if (now < S.secondStart) S.secondStart = now;
  if (now / 1000000 > S.secondStart / 1000000) {
    S.fps = S.framesThisSecond;
    S.secondStart = now;
    S.framesThisSecond = 0;
  }
  ++S.framesThisSecond;

  {
    if (!g_FrameLoop.bufferMutex) BufferMutex_Create();
    MutexScope lock(g_FrameLoop.bufferMutex);
    Profiler_BeginFrame();
    try {
      if (!FrameWork()) {
        Profiler_EndFrame();
        return 60;
      }
    } catch (const QXKTSException& e) {
      Error_ReportUnhandledException(&e.value);
    }
    Profiler_EndFrame();
  }
  ++S.frameCounter;
  if (g_GameFile.modernRuntime) return RateOf(FrameTimer_GetSpeed(&g_FrameLoop.timer));
  return RoomRate();
}

void FrameLoop_Reset() {
  BufferMutex_Free();
  g_FrameLoop = FrameLoopState{};
}

void FrameLoop_Start() {
  const int64_t now = Timing_Time();
  g_FrameLoop.lastFrameTime = g_FrameLoop.frameStartTime = g_FrameLoop.secondStart = now;
  FrameBody_Start();
  g_pGCGameSpeed = GCGameSpeed;
}

// --- the scheduler resolution ------------------------------------------------------------------

void SetSchedulerResolution(int millis) {
  if (s_schedulerPeriod >= 0) {
    Console_DebugPrintf("Unsetting previous scheduler resolution of %d\n", s_schedulerPeriod);
    s_schedulerPeriod = -1;
    Timing_SetSleepMargin(s_savedSleepMargin);
  }
  if (millis <= 0) return;
  if (millis < TIMER_PERIOD_MIN) millis = TIMER_PERIOD_MIN;
  if (millis > TIMER_PERIOD_MAX) millis = TIMER_PERIOD_MAX;
  s_schedulerPeriod = millis;
  Console_DebugPrintf("Setting scheduler resolution to %d\n", millis);
  s_savedSleepMargin = Timing_GetSleepMargin();
  if (millis < s_savedSleepMargin) Timing_SetSleepMargin(millis);
}

int GetSchedulerResolution() { return s_schedulerPeriod; }
