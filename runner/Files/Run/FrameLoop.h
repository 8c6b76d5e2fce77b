#pragma once
// The frame loop: one frame per call of Run_Frame. It waits until the next frame is
// due (spending the wait on game-thread jobs and on deleting pooled objects), then,
// holding the buffer mutex ("g_FrameLoop.bufferMutex"), runs the frame body (Files/Run/FrameBody.h),
// presents and carries out a requested room change. It owns the frame timer (the
// clock of the game speed), the frames-per-second count and the scheduler resolution.
//
// Game thread only.
#include <cstdint>

struct Mutex;
class JobManager;

// --- the frame timer ---------------------------------------------------------------------------
struct CFrameTimer {
  int64_t elapsed = 0;  // total of the tick deltas while not paused
  int64_t tick = 0;     // the clock's current time
  bool paused = false;
  double speed = 0;  // frames per second; 0 or less: unset
  int64_t delta = 0;  // length of the last tick
  bool operator==(const CFrameTimer&) const = default;
};

// Sets the speed, clears elapsed, delta and the paused flag; tick becomes now when the
// speed is positive, else 0.
void FrameTimer_SetSpeed(CFrameTimer* timer, double fps);
void FrameTimer_Reset(CFrameTimer* timer);
// With a speed the tick advances by exactly trunc(1 000 000 / speed), whatever the
// real time, so the rate does not drift with late frames; without one it is now.
void FrameTimer_Tick(CFrameTimer* timer);
// The speed when positive; else 1 000 000 / delta when delta is positive; else 30.
double FrameTimer_GetSpeed(const CFrameTimer* timer);

// --- pacing ------------------------------------------------------------------------------------
// Microseconds to wait before the next frame: 1 000 000 / rate less the time the
// previous frame's work took, clamped to 0 .. 1 000 000; 0 when not paced. The rate
// must be at least 1.
int64_t FramePacing_Wait(int targetRate, int64_t spentMicros, bool paced);
// Whether vertical blanks already pace the frame: the refresh rate lies within 0.1 of
// an integer multiple n (1 <= n < 5) of the target rate. *swapInterval receives n
// when they do.
bool FramePacing_VBlankPaces(double refreshRate, int targetRate, int* swapInterval);

// The frame loop's bookkeeping.
struct FrameLoopState {
  CFrameTimer timer;  // the game speed's clock
  // The game's running flag: set by Run_Start, cleared by a quit message or a request
  // to end the game. While it is clear Run_Frame only waits.
  bool running = false;
  // Set while the debugger holds the game: frames only tick audio, serve the debugger
  // and count.
  bool pausedByDebugger = false;
  bool drawEventsEnabled = true;  // draw_enable_drawevent
  // The lock every frame's work holds; extension code takes it before touching buffers
  // from another thread. Made by BufferMutex_Create, freed by BufferMutex_Free.
  Mutex* bufferMutex = nullptr;
  int targetRate = 60;
  int64_t lastFrameTime = 0;   // Timing_Time at the start of the latest frame
  int64_t frameStartTime = 0;  // when the work of the latest frame began
  int64_t secondStart = 0;
  int framesThisSecond = 0;
  int fps = 0;  // frames counted in the last completed second
  uint64_t frameCounter = 0;
  // Vertical blanks a present waits for: set each frame while the display layer can pace
  // by them (vertical sync, the timing method and the refresh rate are the display's).
  int swapInterval = 0;
  bool pacingOn = true;  // the debugger switches pacing off and on
  bool operator==(const FrameLoopState&) const = default;
};
extern FrameLoopState g_FrameLoop;

// The job manager whose game-thread jobs run inside the wait; null for none. The
// runner makes it with its worker threads at start-up and deletes it at shutdown.
extern JobManager* g_pJobManager;

void BufferMutex_Create();
void BufferMutex_Free();

// One frame; returns the target rate for the next frame.
int Run_Frame();
// Back to the start values, the buffer mutex freed.
void FrameLoop_Reset();
// The clock readings of a loop (and frame body) that starts now, and the collector's
// view of the game speed (runner start-up and tests, after the reset).
void FrameLoop_Start();

// scheduler_resolution_set: ends the period set before (restoring the sleep margin);
// a period of 1 ms or more is clamped to the device range, begun, remembered, and the
// sleep margin lowered to it.
void SetSchedulerResolution(int millis);
// The period set, -1 when none.
int GetSchedulerResolution();
