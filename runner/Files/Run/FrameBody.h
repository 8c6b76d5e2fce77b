#pragma once
// The frame body: the game work of one frame around the step (Files/Run/Step.h):
// input, the step, the draw pass, the per-frame collection and the requested room
// change. A rollback layer may take the frame body over through the frame override and
// call the same pieces in its own order.
//
// Game thread only, with the buffer mutex held.
#include <cstdint>

class CInstance;

// Profiler marker colours (ARGB).
constexpr uint32_t MARKER_UPDATE = 0xFF0000FF;
constexpr uint32_t MARKER_GARBAGE_COLLECTOR = 0xFFFF0000;
constexpr uint32_t MARKER_IO = 0xFF00FF00;
constexpr uint32_t MARKER_DRAW = 0xFF00FFFF;
constexpr uint32_t MARKER_SCROLL = 0xFF008080;
constexpr uint32_t MARKER_TIMING_WAIT = 0xFF804040;

typedef void (*FrameOverrideFn)(void* context);

// What the frame body keeps between frames.
struct FrameBodyState {
  // Frames drawn since game preparation.
  int32_t frameNumber = 0;
  // When the previous frame body began (delta_time counts from it); Run_Start sets it.
  int64_t previousStart = 0;
  // The rollback layer's replacement of the frame's stages, and what it is handed (the
  // rollback layer keeps its own state).
  FrameOverrideFn override = nullptr;
  int64_t overrideContext = 0;
  // Rollback frame numbers and the rollback-active flag.
  int64_t confirmedFrame = 0;
  int64_t destroyFrame = 0;
  bool rollbackActive = false;
  bool operator==(const FrameBodyState&) const = default;
};
extern FrameBodyState g_FrameBody;

// --- the frame ---------------------------------------------------------------------------------
void Run_FrameBody();
// Acts on the room-change request; true when the game ends (the running flag is then
// clear).
bool Run_HandleRoomChange();

// The frame's drawing and the legacy backgrounds' scrolling after it: the room
// drawer's Draw_Screen and Room_ScrollBackgrounds. Test programs that run frames put
// stand-ins here.
struct FrameServices {
  void (*drawScreen)();
  void (*scrollBackgrounds)();
};
extern FrameServices g_FrameServices;

// The drawing until graphics exist: clears the window to the colour the room shows
// (the room's colour, or the window colour of the options) and leaves the present to
// the end of the frame.
void Frame_DefaultDrawScreen();

// Empties the pending object-change and depth lists without applying them (start-up).
void Instance_ClearPendingQueues();
// Moves the instances of the pending activation list into the room's lists (room end).
void Instance_ApplyReactivations();

// --- the frame override of the rollback layer ---------------------------------------------------
// Installs (null removes) the function Run_FrameBody calls in place of its own stages.
void SetFrameOverride(FrameOverrideFn fn);
void* GetFrameOverrideContext();
// The pieces the override calls; each ignores the context.
void Run_GarbageCollectForOverride(void* context);  // delta_time and the render-state reset
void Run_IO(void* context);                         // input and the pause event
void Run_StepForOverride(void* context);            // Run_Step
void Run_Draw(void* context);                       // draw and scroll, unless a room change is pending
void Run_GarbageCollect(void* context);             // the collection, unless a room change is pending
bool Run_HandleRoomChangeForOverride(void* context);

// Rollback frame numbers and the rollback-active flag. Rollback is never active until
// the rollback layer exists.
int64_t GetConfirmedFrame();
void SetConfirmedFrame(int64_t frame);
int64_t GetDestroyFrame();
void SetDestroyFrame(int64_t frame);
void Rollback_SetActive(bool active);
bool Rollback_IsActive();

// Back to the start values: no override, no previous frame body, frame number 0.
void FrameBody_Reset();
// The previous frame body began now (game start; tests).
void FrameBody_Start();
