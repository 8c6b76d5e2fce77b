// The frame body around the step, the room-change handling at the end of a frame
// and the pieces a frame override calls.
#include "Files/Run/FrameBody.h"

#include "Files/Code/GC.h"
#include "Files/Debug/Debugger.h"
#include "Files/Debug/Profiler.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics_API/RenderStateManager.h"
#include "Files/Graphics_API/VertexBatch.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Room/Room.h"
#include "Files/Room/RoomDraw.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameSave.h"
#include "Files/Run/GameStart.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"
#include "Files/Run/Step.h"
#include "Files/Sound/Video.h"
#include "Platform/Timing.h"
#include "Window.h"

namespace {
FrameOverrideFn s_override = nullptr;
int64_t s_overrideContext = 0;  // the rollback layer keeps its own state; this is what it is handed
int64_t s_confirmedFrame = 0;
int64_t s_destroyFrame = 0;
bool s_rollbackActive = false;

inline bool NoRoomChange() { return g_RoomChangeRequest == ROOM_CHANGE_NONE; }

// Steps 2 and 3 of the frame body: delta_time, the (empty) collector marker and the
// render-state reset.
void FrameStart() {
  const int64_t now = Timing_Time();
  g_DeltaTimeMicros = now - g_FrameBodyPreviousStart;
  g_FrameBodyPreviousStart = now;
  Profiler_BeginMarker(MARKER_GARBAGE_COLLECTOR, "Garbage Collector");
  Profiler_EndMarker();
  g_RenderStateManager.Reset();
}

void Input() {
  Profiler_BeginMarker(MARKER_IO, "IO&Vantreo");
  IO_Update();
  if (Window_TakePauseRequest()) Pause_Register();
  Pause_UpdateFrame();
  Profiler_EndMarker();
}

void DrawAndScroll() {
  Profiler_BeginMarker(MARKER_DRAW, "Draw");
  TextureLoader_Update();
  if (g_pCurrentRoom) g_pCurrentRoom->RemoveDeadInstances();
  if (g_fDrawEventsEnabled) {
    Draw_Screen();
    Instance_ApplyDeferredChanges();
  }
  Profiler_EndMarker();
  Profiler_BeginMarker(MARKER_SCROLL, "Scroll");
  Room_ScrollBackgrounds();
  Video_Update();
  Instance_ApplyDeferredChanges();
  ++g_FrameNumber;
  Profiler_EndMarker();
}

void Collect() {
  Profiler_BeginMarker(MARKER_GARBAGE_COLLECTOR, "Garbage Collector");
  GC_Collect(-1);
  Profiler_EndMarker();
}
}  // namespace

int32_t g_FrameNumber = 0;
int64_t g_FrameBodyPreviousStart = 0;

void Frame_DefaultDrawScreen() {
  // Colours are 0x00BBGGRR.
  CRoom* room = g_pCurrentRoom;
  const uint32_t c = room && room->m_showColour ? room->m_colour : g_GameOptions.windowColour;
  GR_Clear(0xFF000000u | (c & 0xFFFFFF), 1.0f, 0, 1);
}

void Run_FrameBody() {
  if (s_override) {
    s_override(&s_overrideContext);
    return;
  }
  FrameStart();
  GameSave_ApplyPendingBufferLoad();
  Input();
  // A game frozen while its window is inactive reads input and nothing else.
  if (g_GameOptions.freezeWhenInactive && !g_Window.hasFocus) return;
  Profiler_BeginMarker(MARKER_UPDATE, "Update");
  Run_Step();
  Profiler_EndMarker();
  if (!NoRoomChange()) return;
  DrawAndScroll();
  if (NoRoomChange()) Collect();
}

bool Run_HandleRoomChange() {
  const int request = g_RoomChangeRequest;
  if (request == ROOM_CHANGE_NONE) return false;
  if (request == ROOM_CHANGE_END_GAME || request == ROOM_CHANGE_ABORT) {
    g_fRunning = false;
    return true;
  }
  if (request == ROOM_CHANGE_LOAD_GAME) {
    g_RoomChangeRequest = ROOM_CHANGE_NONE;
    IO_Clear();
    GameSave_LoadPending();
    return false;
  }
  if (request == ROOM_CHANGE_RESTART) {
    EndGame();
    Gamepad_ReportDiscovered();
    // The debugger's restart ends here.
    g_fDebuggerRestartPending = false;
    Debug_OnRoomChange();
    StartGame();
    return false;
  }
  if (request >= 0) SwitchRoom(request);
  return false;
}

void Instance_ClearPendingQueues() {
  g_PendingObjectChange.count = 0;
  g_PendingDepth.count = 0;
}

void Instance_ApplyReactivations() {
  if (g_pCurrentRoom) {
    g_pCurrentRoom->ApplyPendingActivations();
  } else {
    g_PendingActivation.count = 0;
  }
}

// --- the frame override --------------------------------------------------------------------------

void SetFrameOverride(FrameOverrideFn fn) { s_override = fn; }
void* GetFrameOverrideContext() { return &s_overrideContext; }

void Run_GarbageCollectForOverride(void*) { FrameStart(); }
void Run_IO(void*) { Input(); }
void Run_StepForOverride(void*) { Run_Step(); }
void Run_Draw(void*) {
  if (NoRoomChange()) DrawAndScroll();
}
void Run_GarbageCollect(void*) {
  if (NoRoomChange()) Collect();
}
bool Run_HandleRoomChangeForOverride(void*) { return Run_HandleRoomChange(); }

int64_t GetConfirmedFrame() { return s_confirmedFrame; }
void SetConfirmedFrame(int64_t frame) { s_confirmedFrame = frame; }
int64_t GetDestroyFrame() { return s_destroyFrame; }
void SetDestroyFrame(int64_t frame) { s_destroyFrame = frame; }
void Rollback_SetActive(bool active) { s_rollbackActive = active; }
bool Rollback_IsActive() { return s_rollbackActive; }

void FrameBody_Reset() {
  s_override = nullptr;
  s_confirmedFrame = s_destroyFrame = 0;
  s_rollbackActive = false;
  g_FrameNumber = 0;
  g_FrameBodyPreviousStart = Timing_Time();
}
