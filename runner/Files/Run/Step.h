#pragma once
// One game step: a fixed sequence of stages (Begin Step, time lines, time sources,
// alarms, input events, Step, motion, the room's edges, asynchronous results,
// collisions, End Step, ...). After every stage the changes instances asked for
// (reactivation, a change of object, of depth) are applied, and the step ends at once
// when a room change is pending.
//
// Stages that walk instances take the stage counter as their threshold and advance
// it; an instance stamped above the threshold was made while the walk ran and is not
// visited by it (it does get the later stages). Stages of event (type, subtype) visit
// only the instances of the objects listed for that event, per object oldest first.
//
// Game thread only.
#include <cstdint>

class CInstance;

// The legacy joystick presence before the stage has asked the system.
constexpr uint32_t STEP_JOYSTICK_REDETECT = 0x10000;

// What the step keeps between calls.
struct StepState {
  // The frame's elapsed microseconds (`delta_time`), set by the frame before its step.
  int64_t deltaTimeMicros = 0;
  // Set to have the next step perform Draw event 65 on every instance first.
  bool drawEvent65Requested = false;
  // The legacy joystick stage's answers, kept for the run.
  bool joystickChecked = false;
  bool joystickHandled = false;
  uint32_t joystickPresence = STEP_JOYSTICK_REDETECT;
  // The mouse position in the room at the latest mouse stage.
  float mouseX = 0;
  float mouseY = 0;
  bool operator==(const StepState&) const = default;
};
extern StepState g_Step;

// --- the step ---------------------------------------------------------------------------
// One game step; returns early when a room change is requested.
void Run_Step();
// Applies and empties the lists of changes queued during a stage.
void Instance_ApplyDeferredChanges();
// Back to the state at program start.
void Step_Reset();

// --- the stages -------------------------------------------------------------------------
// Previous positions and animation; true when some active instance runs a time line.
bool Step_PreviousPositionsAndAnimation();
// Step events: subtype 0 Step, 1 Begin Step, 2 End Step.
void Step_PerformStepEvent(int subtype);
void Step_TimeLines();
void Step_Alarms();
void Step_KeyboardEvents();
void Step_JoystickEvents();
void Step_InstanceMouseEvents();
// Friction, gravity, paths (with their end-of-path events) and speeds.
void Step_Motion();
void Step_OutsideRoomEvents();

// Performs asynchronous Other event subtype (60 to 80, not 65 or 76 to 79) on the
// room's sequences and on every instance of the objects that handle it.
void Perform_Event_Async(int subtype);
// Performs Mouse event subtype on every instance of the objects that handle it.
void Perform_MouseEventAll(int subtype);
