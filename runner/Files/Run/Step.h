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

// The legacy joystick position of the operating system: axes 0-65535, button bits.
struct LegacyJoystickState {
  uint32_t x;
  uint32_t y;
  uint32_t buttons;
};

// What the step uses of subsystems that do not exist yet; each is wired when its
// subsystem arrives. A null member leaves its stage or test doing nothing.
struct StepServices {
  // Stages of other subsystems, called in their place in the step.
  void (*networkEvents)();  // the socket pass
  void (*collisions)();     // the collision stage (rooms without a physics world)
  void (*particles)();      // particle systems with automatic update
  // The room's sequences perform an event before the instances do: (3, 1), (3, 0) and
  // (3, 2) around the step events, (7, subtype) for asynchronous results.
  void (*sequenceEvent)(int type, int subtype);
  // The precise point-in-instance test of the mouse events (null: never inside).
  bool (*pointInInstance)(CInstance* inst, float x, float y);
  // Recomputes a bounding box whose dirty flag is set (null: the stored box is used).
  void (*computeBoundingBox)(CInstance* inst);
  // A camera's inverse view-projection matrix (row vectors); false when no camera has
  // that id. It maps the unit square onto the view's area in the room: (-1, +1) to the
  // view's bottom-left corner and (+1, -1) to its top-right one.
  bool (*cameraInverseViewProjection)(int cameraId, float matrix[16]);
  // A sprite's playback speed: frames per game frame, or per second when *perSecond
  // is set (null: 1 per game frame).
  float (*spritePlaybackSpeed)(int spriteIndex, bool* perSecond);
  // The operating system's legacy joystick calls for joysticks 0 and 1 (null: fail).
  bool (*joystickGetPos)(int joystick);
  bool (*joystickGetPosEx)(int joystick, LegacyJoystickState* out);
  // Time lines: the moment count of a time line (-1 or 0 when it has none or does not
  // exist), a moment's time in steps, and performing a moment on an instance.
  int (*timeLineMomentCount)(int timeLine);
  double (*timeLineMomentTime)(int timeLine, int moment);
  void (*timeLineMoment)(CInstance* inst, int timeLine, int moment);
};
extern StepServices g_StepServices;

// The frame's elapsed microseconds (`delta_time`), set by the frame before its step.
extern int64_t g_DeltaTimeMicros;
// Set to have the next step perform Draw event 65 on every instance first.
extern bool g_DrawEvent65Requested;

// --- the step ---------------------------------------------------------------------------
// One game step; returns early when a room change is requested.
void Run_Step();
// Applies and empties the lists of changes queued during a stage.
void Instance_ApplyDeferredChanges();
// Back to the state at program start: the joystick answer and presence, the mouse
// position and the Draw 65 request.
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
