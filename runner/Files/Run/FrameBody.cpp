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
inline bool NoRoomChange() { return g_Room.changeRequest == ROOM_CHANGE_NONE; }

// Steps 2 and 3 of the frame body: delta_time, the (empty) collector marker and the
// render-state reset.
void FrameStart() {
  const int64_t now = Timing_Time();
  g_Step.deltaTimeMicros = now - g_FrameBody.previousStart;
  g_FrameBody.previousStart = now;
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
  if (g_Room.current) g_Room.current->RemoveDeadInstances();
  if (g_FrameLoop.drawEventsEnabled) {
    g_FrameServices.drawScreen();
    Instance_ApplyDeferredChanges();
  }
  Profiler_EndMarker();
  Profiler_BeginMarker(MARKER_SCROLL, "Scroll");
  g_FrameServices.scrollBackgrounds();
  Video_Update();
  Instance_ApplyDeferredChanges();
  ++g_FrameBody.frameNumber;
  Profiler_EndMarker();
}

void Collect() {
  Profiler_BeginMarker(MARKER_GARBAGE_COLLECTOR, "Garbage Collector");
  GC_Collect(-1);
  Profiler_EndMarker();
}
}  // namespace

FrameBodyState g_FrameBody;
FrameServices g_FrameServices = {Draw_Screen, Room_ScrollBackgrounds};

void Frame_DefaultDrawScreen() {
  // Colours are 0x00BBGGRR.
  CRoom* room = g_Room.current;
  const uint32_t c = room && room->m_showColour ? room->m_colour : g_GameOptions.windowColour;
  GR_Clear(0xFF000000u | (c & 0xFFFFFF), 1.0f, 0, 1);
}

void Run_FrameBody() {
  if (g_FrameBody.override) {
    g_FrameBody.override(&g_FrameBody.overrideContext);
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
  const int request = g_Room.changeRequest;
  if (request == ROOM_CHANGE_NONE) return false;
  if (request == ROOM_CHANGE_END_GAME || request == ROOM_CHANGE_ABORT) {
    g_FrameLoop.running = false;
    return true;
  }
  if (request == ROOM_CHANGE_LOAD_GAME) {
    g_Room.changeRequest = ROOM_CHANGE_NONE;
    IO_Clear();
    GameSave_LoadPending();
    return false;
  }
  if (request == ROOM_CHANGE_RESTART) {
    EndGame();
    Gamepad_ReportDiscovered();
    // The debugger's restart ends here.
    g_Room.debuggerRestartPending = false;
    Debug_OnRoomChange();
    StartGame();
    return false;
  }
  if (request >= 0) SwitchRoom(request);
  return false;
}

void Instance_ClearPendingQueues() {
  g_Instances.pendingObjectChange.count = 0;
  g_Instances.pendingDepth.count = 0;
}

void Instance_ApplyReactivations() {
  if (g_Room.current) {
    g_Room.current->ApplyPendingActivations();
  } else {
    g_Instances.pendingActivation.count = 0;
  }
}

// --- the frame override --------------------------------------------------------------------------

void SetFrameOverride(FrameOverrideFn fn) { g_FrameBody.override = fn; }
void* GetFrameOverrideContext() { return &g_FrameBody.overrideContext; }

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

int64_t GetConfirmedFrame() { return g_FrameBody.confirmedFrame; }
void SetConfirmedFrame(int64_t frame) { g_FrameBody.confirmedFrame = frame; }
int64_t GetDestroyFrame() { return g_FrameBody.destroyFrame; }
void SetDestroyFrame(int64_t frame) { g_FrameBody.destroyFrame = frame; }
void Rollback_SetActive(bool active) { g_FrameBody.rollbackActive = active; }
bool Rollback_IsActive() { return g_FrameBody.rollbackActive; }

void FrameBody_Reset() { g_FrameBody = FrameBodyState{}; }

void FrameBody_Start() { g_FrameBody.previousStart = Timing_Time(); }
