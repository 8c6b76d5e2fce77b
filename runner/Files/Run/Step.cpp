// The step: its stages in their order, the walks over the instances of the objects
// that handle an event, and the changes applied between stages.
#include "Files/Run/Step.h"

#include <cmath>
#include <initializer_list>

#include "Files/Animation/Sequence.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/EffectsManager.h"
#include "Files/IO/Gamepad.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/IO.h"
#include "Files/Networking/Network.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Object/SpatialIndex.h"
#include "Files/Particle/Particle.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Async.h"
#include "Files/Run/FrameBody.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Run/RoomChange.h"
#include "Files/Run/TimeSource.h"
#include "Files/Sprite/Sprite.h"
#include "Files/TimeLine/TimeLine.h"

StepState g_Step;

namespace {
// Other event subtypes.
constexpr int OTHER_OUTSIDE_ROOM = 0;
constexpr int OTHER_INTERSECT_BOUNDARY = 1;
constexpr int OTHER_ANIMATION_END = 7;
constexpr int OTHER_END_OF_PATH = 8;
constexpr int OTHER_OUTSIDE_VIEW0 = 40;
constexpr int OTHER_BOUNDARY_VIEW0 = 50;
// Mouse event subtypes.
constexpr int MOUSE_NO_BUTTON = 3;
constexpr int MOUSE_ENTER = 10;
constexpr int MOUSE_LEAVE = 11;
constexpr int MOUSE_GLOBAL_PRESSED = 12;
constexpr int MOUSE_GLOBAL_RELEASED = 13;
constexpr int MOUSE_WHEEL_UP = 60;
constexpr int MOUSE_WHEEL_DOWN = 61;

inline int64_t TakeThreshold() { return g_Instances.stageCounter++; }

// The walks chase pointers through records spread over the heap: each asks, through
// its list's lookahead, for the records some places ahead of it, so that their cache
// lines are on the way while it works on the current one. The motion walks read the
// first two lines of the instance's own fields; an event handler also reads the
// object header and the variable slots.
constexpr int32_t kLookahead = 16;
inline void PrefetchInstance(const void* record) {
  const char* p = static_cast<const char*>(record) + sizeof(QXObjectBase);
  PrefetchLine(p);
  PrefetchLine(p + 64);
}
// Lines 1 to 5: the object header to the inline slots (Instance.h).
inline void PrefetchInstanceForCode(const void* record) {
  const char* p = static_cast<const char*>(record);
  PrefetchLine(p + 64);
  PrefetchLine(p + 128);
  PrefetchLine(p + 192);
  PrefetchLine(p + 256);
  PrefetchLine(p + 320);
}
inline void PrefetchAhead(const CRoomInstanceList& list, const CInstance* inst) {
  if (const WalkLookahead::Entry* e = list.lookahead.Ahead(inst->m_roomSlot, kLookahead)) PrefetchInstance(e->record);
}
// The lines a test of the box reads: the flags and position, the object and the
// skeleton, the box and the index entry (Instance.h).
inline void PrefetchInstanceForBox(const void* record) {
  const CInstance* inst = static_cast<const CInstance*>(record);
  PrefetchLine(&inst->m_instFlags);
  PrefetchLine(&inst->m_pObject);
  PrefetchLine(&inst->bbox_left);
}
template <void (*PrefetchRecord)(const void*) = PrefetchInstanceForCode>
inline void PrefetchAhead(const CObjectInstanceList& list, const CObjectInstanceNode* node) {
  if (const WalkLookahead::Entry* e = list.lookahead.Ahead(node->slot, kLookahead)) {
    PrefetchLine(e->record);
    PrefetchRecord(e->extra);
  }
}

inline bool Visitable(const CInstance* inst, int64_t threshold) {
  return inst->IsActive() && inst->m_creationStep <= threshold;
}

// Visits the instances of every object listed for (type, subtype): objects in list
// order, each one's own instances oldest first. The successor is taken before the
// visit, so the visited instance may be destroyed; the list is read again for each
// object, so a handler that rebuilds the lists does not leave the walk reading freed
// storage. PrefetchRecord names the lines of each instance the visit reads: by
// default those an event handler's code reads.
template <void (*PrefetchRecord)(const void*) = PrefetchInstanceForCode, typename Visit>
void WalkHandling(int type, int subtype, int64_t threshold, Visit&& visit) {
  for (int i = 0; i < ObjectList_Count(type, subtype); ++i) {
    CObject* obj = Object_FindByIndex(ObjectList_Items(type, subtype)[i]);
    if (!obj) continue;
    for (CObjectInstanceNode* node = obj->m_instances.first; node;) {
      CInstance* inst = node->inst;
      PrefetchAhead<PrefetchRecord>(obj->m_instances, node);
      node = node->next;
      if (Visitable(inst, threshold)) visit(inst);
    }
  }
}

// The event on every instance of the objects that handle it, with its own threshold.
void PerformForHandlers(int type, int subtype) {
  WalkHandling(type, subtype, TakeThreshold(), [&](CInstance* inst) { Perform_Event(inst, inst, type, subtype); });
}

// Nothing of the motion stage would change the instance: no velocity, friction,
// gravity, path or skeleton, and a position that moving by zero leaves as it is (not
// NaN, which marks the box out of date on every move).
inline bool Resting(const CInstance* inst) {
  return inst->hspeed == 0 && inst->vspeed == 0 && inst->friction == 0 && inst->gravity == 0 && !inst->m_pPathState &&
         !inst->m_pSkeleton && inst->x == inst->x && inst->y == inst->y;
}

// After a stage: the queued changes, and whether the step must end (a room change).
inline bool EndAfterStage() {
  Instance_ApplyDeferredChanges();
  return g_Room.changeRequest != ROOM_CHANGE_NONE;
}

// --- the room's edges and views ------------------------------------------------------------

bool HasSpriteOrMask(const CInstance* inst) {
  return Sprite_Exists(inst->sprite_index) || Sprite_Exists(inst->mask_index);
}

void RefreshBox(CInstance* inst) {
  if (inst->m_instFlags & INSTFLAG_BBOX_DIRTY) inst->Compute_BoundingBox(true);
}

struct PreparedView {
  int index;
  float left, top, right, bottom;  // whole numbers
  float marker;                    // 0: not rotated
  float vx[4], vy[4];              // corners
  float ex[4], ey[4];              // edges: corner k + 1 minus corner k
};

// Which side of edge k a point lies on: inside the view is negative on every edge.
inline float Side(const PreparedView& v, int k, float px, float py) {
  return (py - v.vy[k]) * v.ex[k] - (px - v.vx[k]) * v.ey[k];
}

void SetBounds(PreparedView* v) {
  float minX = v->vx[0], maxX = v->vx[0], minY = v->vy[0], maxY = v->vy[0];
  for (int k = 1; k < 4; ++k) {
    minX = std::fmin(minX, v->vx[k]);
    maxX = std::fmax(maxX, v->vx[k]);
    minY = std::fmin(minY, v->vy[k]);
    maxY = std::fmax(maxY, v->vy[k]);
  }
  v->left = std::trunc(minX);
  v->top = std::trunc(minY);
  v->right = std::trunc(maxX);
  v->bottom = std::trunc(maxY);
}

void PrepareView(const CRoomView& view, int index, PreparedView* v) {
  *v = PreparedView{};
  v->index = index;
  if (g_GameFile.modernRuntime) {
    float m[16];
    if (!Camera_GetInverseViewProjection(view.cameraId, m)) return;  // no camera: an empty rectangle at 0
    static const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    for (int k = 0; k < 4; ++k) {
      const float a = corner[k][0], b = corner[k][1];
      v->vx[k] = a * m[0] + b * m[4] + m[12];
      v->vy[k] = a * m[1] + b * m[5] + m[13];
    }
    SetBounds(v);
    v->marker = -1;
  } else if (std::fabs(view.angle) <= 0.0001f) {
    v->left = std::nearbyint(view.x);
    v->top = std::nearbyint(view.y);
    v->right = std::nearbyint(view.x + view.width);
    v->bottom = std::nearbyint(view.y + view.height);
    const float xs[4] = {v->left, v->right, v->right, v->left};
    const float ys[4] = {v->top, v->top, v->bottom, v->bottom};
    for (int k = 0; k < 4; ++k) {
      v->vx[k] = xs[k];
      v->vy[k] = ys[k];
    }
  } else {
    const float a = -view.angle * 0.017453292f;
    const float c = std::cos(a), s = std::sin(a);
    const float cx = view.x + view.width / 2, cy = view.y + view.height / 2;
    const float hw = view.width / 2, hh = view.height / 2;
    v->vx[0] = cx - hw * c + hh * s;
    v->vy[0] = cy + hw * s + hh * c;
    v->vx[1] = cx + hw * c + hh * s;
    v->vy[1] = cy - hw * s + hh * c;
    v->vx[2] = cx + hw * c - hh * s;
    v->vy[2] = cy - hw * s - hh * c;
    v->vx[3] = cx - hw * c - hh * s;
    v->vy[3] = cy + hw * s - hh * c;
    SetBounds(v);
    v->marker = view.angle;
  }
  for (int k = 0; k < 4; ++k) {
    v->ex[k] = v->vx[(k + 1) & 3] - v->vx[k];
    v->ey[k] = v->vy[(k + 1) & 3] - v->vy[k];
  }
}

inline bool BoxPastView(const CInstance* inst, const PreparedView& v) {
  return inst->bbox_right < v.left || inst->bbox_left > v.right || inst->bbox_bottom < v.top ||
         inst->bbox_top > v.bottom;
}

// The box's corners, (left, top) clockwise.
inline void BoxCorners(const CInstance* inst, float cx[4], float cy[4]) {
  cx[0] = cx[3] = inst->bbox_left;
  cx[1] = cx[2] = inst->bbox_right;
  cy[0] = cy[1] = inst->bbox_top;
  cy[2] = cy[3] = inst->bbox_bottom;
}

// Some edge of the view has all four corners on or beyond it.
bool BoxBeyondAnEdge(const CInstance* inst, const PreparedView& v) {
  float cx[4], cy[4];
  BoxCorners(inst, cx, cy);
  for (int k = 0; k < 4; ++k) {
    int beyond = 0;
    for (int c = 0; c < 4; ++c) beyond += Side(v, k, cx[c], cy[c]) >= 0;
    if (beyond == 4) return true;
  }
  return false;
}

bool BoxCornerOnAPositiveSide(const CInstance* inst, const PreparedView& v) {
  float cx[4], cy[4];
  BoxCorners(inst, cx, cy);
  for (int k = 0; k < 4; ++k) {
    for (int c = 0; c < 4; ++c) {
      if (Side(v, k, cx[c], cy[c]) > 0) return true;
    }
  }
  return false;
}

bool OutsideView(CInstance* inst, const PreparedView& v) {
  if (HasSpriteOrMask(inst)) {
    RefreshBox(inst);
    if (BoxPastView(inst, v)) return true;
    return v.marker != 0 && BoxBeyondAnEdge(inst, v);
  }
  if (inst->x < v.left || inst->x > v.right || inst->y < v.top || inst->y > v.bottom) return true;
  if (v.marker == 0) return false;
  for (int k = 0; k < 4; ++k) {
    if (Side(v, k, inst->x, inst->y) >= 0) return true;
  }
  return false;
}

bool OnViewBoundary(CInstance* inst, const PreparedView& v) {
  if (!HasSpriteOrMask(inst)) return false;
  RefreshBox(inst);
  if (BoxPastView(inst, v)) return false;
  if (v.marker == 0) {
    return inst->bbox_right >= v.right || inst->bbox_left <= v.left || inst->bbox_bottom >= v.bottom ||
           inst->bbox_top <= v.top;
  }
  if (BoxBeyondAnEdge(inst, v)) return false;
  return BoxCornerOnAPositiveSide(inst, v);
}

// --- time lines ----------------------------------------------------------------------------

// The first moment whose time is at least t (the count when none).
int FirstMomentFrom(int timeLine, int count, double t) {
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (TimeLine_MomentTime(timeLine, mid) >= t) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo;
}

// The last moment whose time is at most t (-1 when none).
int LastMomentUpTo(int timeLine, int count, double t) {
  if (std::isnan(t)) return -1;
  int lo = 0, hi = count;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (TimeLine_MomentTime(timeLine, mid) > t) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  return lo - 1;
}

void RunTimeLine(CInstance* inst, CInstancePathState* ps, int timeLine, int count) {
  const float p = ps->timeline_position, s = ps->timeline_speed, q = ps->timeline_positionprevious;
  const float target = p + s;
  auto perform = [&](int moment) {
    if (g_Room.changeRequest != ROOM_CHANGE_NONE) return false;
    Perform_TimelineMoment(inst, timeLine, moment);
    return true;
  };
  const int end = FirstMomentFrom(timeLine, count, target);
  if (s > 0 || s == 0) {
    // With speed 0, the moments between the previous position and one a script set.
    for (int k = FirstMomentFrom(timeLine, count, s > 0 ? p : q); k < end; ++k) {
      if (!perform(k)) break;
    }
  } else {
    for (int k = LastMomentUpTo(timeLine, count, p); k > end; --k) {
      if (!perform(k)) break;
    }
  }
  if (ps->timeline_position == p) ps->timeline_position = target;
  ps->timeline_positionprevious = p;
  if (inst->m_instFlags & INSTFLAG_TIMELINE_LOOP) {
    const double lastTime = TimeLine_MomentTime(timeLine, count - 1);
    if (s >= 0 && ps->timeline_position > lastTime) {
      ps->timeline_position = 0;
    } else if (s < 0 && ps->timeline_position < 0) {
      ps->timeline_position = (float)lastTime;
    }
  }
}

// --- mouse events ------------------------------------------------------------------------

inline bool PointInInstance(CInstance* inst) {
  return inst->Collision_Point(g_Step.mouseX, g_Step.mouseY, true);
}

// A mouse event performed only on the instances under the mouse.
void PerformHitTested(int subtype) {
  WalkHandling(EVENT_MOUSE, subtype, TakeThreshold(), [&](CInstance* inst) {
    if (PointInInstance(inst)) Perform_Event(inst, inst, EVENT_MOUSE, subtype);
  });
}

// The flag index of a button of device 0 (the only device that raises mouse events).
inline int ButtonAt(int button) { return button - 1; }

void MouseHeldEvents() {
  bool any = false;
  for (int b = 1; b <= 3; ++b) {
    if (!g_IO.current.buttonDown[ButtonAt(b)] && !g_IO.current.buttonPressed[ButtonAt(b)]) continue;
    any = true;
    PerformHitTested(b - 1);
    Perform_MouseEventAll(49 + b);
  }
  if (!any) PerformHitTested(MOUSE_NO_BUTTON);
}

// Tests each instance of the objects listed for enter or leave once, then performs
// the enter and leave events the tests call for.
void MouseEnterLeaveEvents() {
  const int64_t stamp = TakeThreshold();
  for (int subtype : {MOUSE_ENTER, MOUSE_LEAVE}) {
    for (int i = 0; i < ObjectList_Count(EVENT_MOUSE, subtype); ++i) {
      CObject* obj = Object_FindByIndex(ObjectList_Items(EVENT_MOUSE, subtype)[i]);
      if (!obj) continue;
      for (CObjectInstanceNode* node = obj->m_instances.first; node; node = node->next) {
        CInstance* inst = node->inst;
        if (!inst->IsActive() || inst->m_creationStep >= stamp) continue;
        inst->m_creationStep = stamp;
        const uint32_t state = PointInInstance(inst) ? 1u : 2u;
        inst->m_mouseOver = (((inst->m_mouseOver & 3u) ^ state) << 2) | state;
      }
    }
  }
  WalkHandling(EVENT_MOUSE, MOUSE_ENTER, TakeThreshold(), [](CInstance* inst) {
    if ((inst->m_mouseOver & 5u) == 5u) Perform_Event(inst, inst, EVENT_MOUSE, MOUSE_ENTER);
  });
  WalkHandling(EVENT_MOUSE, MOUSE_LEAVE, TakeThreshold(), [](CInstance* inst) {
    if ((inst->m_mouseOver & 0xAu) == 0xAu) Perform_Event(inst, inst, EVENT_MOUSE, MOUSE_LEAVE);
  });
}
}  // namespace

// --- animation -------------------------------------------------------------------------------

void CInstance::AdvanceAnimation() {
  const bool hasSprite = Sprite_Exists(sprite_index);
  if (!g_GameFile.modernRuntime || !hasSprite) {
    image_index += image_speed;
  } else {
    bool perSecond = false;
    const float spriteSpeed = Sprite_GetPlaybackSpeed(sprite_index, &perSecond);
    if (!perSecond) {
      image_index += image_speed * spriteSpeed;
    } else {
      const double gameSpeed = FrameTimer_GetSpeed(&g_FrameLoop.timer);
      if (gameSpeed != 0) image_index += (float)(spriteSpeed / gameSpeed) * image_speed;
    }
  }
  // One wrap at most, so a jump of several loops comes back over several steps.
  const float frames = hasSprite ? (float)Sprite_GetFrameCount(sprite_index) : 0.0f;
  if (image_index >= frames) {
    image_index -= frames;
  } else if (image_index < 0) {
    image_index += frames;
  } else {
    return;
  }
  Perform_Event(this, this, EVENT_OTHER, OTHER_ANIMATION_END);
}

// --- the stages ------------------------------------------------------------------------------

bool Step_PreviousPositionsAndAnimation() {
  CRoom* room = g_Room.current;
  if (!room || !room->m_active.head) return false;
  bool anyTimeLine = false;
  // Instances made by an animation-end event are not advanced in the step that made them.
  CInstance* last = room->m_active.tail;
  for (CInstance* inst = room->m_active.head; inst;) {
    CInstance* next = inst == last ? nullptr : inst->m_pRoomNext;
    PrefetchAhead(room->m_active, inst);
    if (inst->IsActive()) {
      inst->xprevious = inst->x;
      inst->yprevious = inst->y;
      if (inst->m_pPathState) inst->m_pPathState->path_positionprevious = inst->m_pPathState->path_position;
      inst->AdvanceAnimation();
      if (inst->m_instFlags & INSTFLAG_TIMELINE_RUNNING) anyTimeLine = true;
    }
    inst = next;
  }
  return anyTimeLine;
}

void Step_PerformStepEvent(int subtype) { PerformForHandlers(EVENT_STEP, subtype); }

void Step_Alarms() {
  const int64_t threshold = TakeThreshold();
  for (int i = 0; i < INSTANCE_ALARM_COUNT; ++i) {
    WalkHandling(EVENT_ALARM, i, threshold, [i](CInstance* inst) {
      int32_t& a = inst->alarm[i];
      if (a >= 0) --a;
      if (a == 0) Perform_Event(inst, inst, EVENT_ALARM, i);
    });
  }
}

void Step_TimeLines() {
  CRoom* room = g_Room.current;
  const int64_t threshold = TakeThreshold();
  if (!room) return;
  for (CInstance* inst = room->m_active.head; inst;) {
    CInstance* next = inst->m_pRoomNext;
    CInstancePathState* ps = inst->m_pPathState;
    if (Visitable(inst, threshold) && (inst->m_instFlags & INSTFLAG_TIMELINE_RUNNING) && ps &&
        ps->timeline_index >= 0) {
      const int timeLine = ps->timeline_index;
      const int count = TimeLine_MomentCount(timeLine);
      if (count > 0) RunTimeLine(inst, ps, timeLine, count);
    }
    inst = next;
  }
}

void Step_KeyboardEvents() {
  const IOCurrentState& io = g_IO.current;
  bool anyDown = io.anyKeyDown || io.anyKeyPressed;
  bool anyPressed = io.anyKeyPressed != 0;
  bool anyReleased = io.anyKeyReleased != 0;
  // Codes 0 to 7 stand for no key, any key and the mouse buttons: never key events.
  for (int k = 8; k < IO_KEY_COUNT; ++k) {
    if (io.keyDown[k] || io.keyPressed[k]) {
      PerformForHandlers(EVENT_KEYBOARD, k);
      anyDown = true;
      if (io.keyPressed[k]) {
        PerformForHandlers(EVENT_KEYPRESS, k);
        anyPressed = true;
      }
    }
    if (io.keyReleased[k]) {
      PerformForHandlers(EVENT_KEYRELEASE, k);
      anyReleased = true;
    }
  }
  // Subtype 1 any key, 0 no key: one of the two runs for each type every step.
  PerformForHandlers(EVENT_KEYBOARD, anyDown ? 1 : 0);
  PerformForHandlers(EVENT_KEYPRESS, anyPressed ? 1 : 0);
  PerformForHandlers(EVENT_KEYRELEASE, anyReleased ? 1 : 0);
}

void Step_JoystickEvents() {
  if (g_Options.noDirectInput) return;
  if (!g_Step.joystickChecked) {
    // Decided once for the run: objects changed later do not switch the stage on.
    g_Step.joystickChecked = true;
    int handlers = 0;
    for (int base : {16, 31}) {
      for (int s = base; s < base + 4; ++s) handlers += ObjectList_Count(EVENT_MOUSE, s);
      for (int s = base + 5; s < base + 13; ++s) handlers += ObjectList_Count(EVENT_MOUSE, s);
    }
    g_Step.joystickHandled = handlers > 0;
  }
  if (!g_Step.joystickHandled) return;
  if (g_Step.joystickPresence & STEP_JOYSTICK_REDETECT) {
    g_Step.joystickPresence &= ~STEP_JOYSTICK_REDETECT;
    for (int j = 0; j < 2; ++j) {
      if (Joystick_GetPos(j)) {
        g_Step.joystickPresence |= 1u << j;
      } else {
        g_Step.joystickPresence &= ~(1u << j);
      }
    }
  }
  if ((g_Step.joystickPresence & 3u) == 0) return;
  for (int j = 0; j < 2; ++j) {
    if (!(g_Step.joystickPresence & (1u << j))) continue;
    LegacyJoystickState state{};
    if (!Joystick_GetPosEx(j, &state)) continue;
    const int base = j == 0 ? 16 : 31;  // left, right, up, down, then buttons 1-8 from base + 5
    if (state.x < 20000) Perform_MouseEventAll(base);
    if (state.x > 44000) Perform_MouseEventAll(base + 1);
    if (state.y < 20000) Perform_MouseEventAll(base + 2);
    if (state.y > 44000) Perform_MouseEventAll(base + 3);
    for (int n = 1; n <= 8; ++n) {
      if (state.buttons & (1u << (n - 1))) Perform_MouseEventAll(base + 4 + n);
    }
  }
}

void Step_InstanceMouseEvents() {
  Gesture_ProcessFrame();
  // The room position of the mouse, through the view under it.
  g_Step.mouseX = IO_Mouse_X(0);
  g_Step.mouseY = IO_Mouse_Y(0);
  const bool heldFirst = !g_GameFile.modernRuntime;
  if (heldFirst) MouseHeldEvents();
  for (int b = 1; b <= 3; ++b) {
    if (!g_IO.current.buttonPressed[ButtonAt(b)]) continue;
    PerformHitTested(3 + b);
    Perform_MouseEventAll(MOUSE_GLOBAL_PRESSED);
    Perform_MouseEventAll(52 + b);
  }
  if (!heldFirst) MouseHeldEvents();
  for (int b = 1; b <= 3; ++b) {
    if (!g_IO.current.buttonReleased[ButtonAt(b)]) continue;
    PerformHitTested(6 + b);
    Perform_MouseEventAll(MOUSE_GLOBAL_RELEASED);
    Perform_MouseEventAll(55 + b);
  }
  MouseEnterLeaveEvents();
  if (g_IO.current.wheelUp[0]) Perform_MouseEventAll(MOUSE_WHEEL_UP);
  if (g_IO.current.wheelDown[0]) Perform_MouseEventAll(MOUSE_WHEEL_DOWN);
}

void Step_Motion() {
  CRoom* room = g_Room.current;
  const int64_t step = TakeThreshold();
  if (!room) return;
  // The successor is read after the instance moved, so instances made during the
  // stage move too; only their end-of-path event waits for the next step.
  for (CInstance* inst = room->m_active.head; inst; inst = inst->m_pRoomNext) {
    PrefetchAhead(room->m_active, inst);
    if (!inst->IsActive() || Resting(inst)) continue;
    inst->ApplyFrictionGravity();
    if (inst->FollowPath() && inst->m_creationStep <= step) Perform_Event(inst, inst, EVENT_OTHER, OTHER_END_OF_PATH);
    inst->SetPosition(inst->x + inst->hspeed, inst->y + inst->vspeed);
  }
}

void Step_OutsideRoomEvents() {
  CRoom* room = g_Room.current;
  if (!room) return;
  const float width = (float)room->m_width, height = (float)room->m_height;

  WalkHandling<PrefetchInstanceForBox>(EVENT_OTHER, OTHER_OUTSIDE_ROOM, TakeThreshold(), [&](CInstance* inst) {
    bool inside;
    if (HasSpriteOrMask(inst)) {
      RefreshBox(inst);
      inside = inst->bbox_right >= 0 && inst->bbox_left <= width && inst->bbox_bottom >= 0 && inst->bbox_top <= height;
    } else {
      inside = inst->x >= 0 && inst->x <= width && inst->y >= 0 && inst->y <= height;
    }
    // Once each time the instance leaves the room.
    if (!inside && !(inst->m_instFlags & INSTFLAG_OUTSIDE_ROOM)) {
      Perform_Event(inst, inst, EVENT_OTHER, OTHER_OUTSIDE_ROOM);
    }
    if (inside) {
      inst->m_instFlags &= ~INSTFLAG_OUTSIDE_ROOM;
    } else {
      inst->m_instFlags |= INSTFLAG_OUTSIDE_ROOM;
    }
  });

  WalkHandling<PrefetchInstanceForBox>(EVENT_OTHER, OTHER_INTERSECT_BOUNDARY, TakeThreshold(), [&](CInstance* inst) {
    bool crossing;
    if (HasSpriteOrMask(inst)) {
      RefreshBox(inst);
      crossing = inst->bbox_left < 0 || inst->bbox_right > width || inst->bbox_top < 0 || inst->bbox_bottom > height;
    } else {
      crossing = inst->x < 0 || inst->x > width || inst->y < 0 || inst->y > height;
    }
    if (crossing) Perform_Event(inst, inst, EVENT_OTHER, OTHER_INTERSECT_BOUNDARY);
  });

  if (!room->m_viewsEnabled) return;
  PreparedView views[ROOM_VIEW_COUNT];
  int viewCount = 0;
  for (int n = 0; n < ROOM_VIEW_COUNT; ++n) {
    if (room->m_views[n].visible) PrepareView(room->m_views[n], n, &views[viewCount++]);
  }
  if (viewCount == 0) return;
  const int64_t outsideThreshold = TakeThreshold();
  for (int i = 0; i < viewCount; ++i) {
    const PreparedView& v = views[i];
    const int subtype = OTHER_OUTSIDE_VIEW0 + v.index;
    WalkHandling(EVENT_OTHER, subtype, outsideThreshold, [&](CInstance* inst) {
      if (OutsideView(inst, v)) Perform_Event(inst, inst, EVENT_OTHER, subtype);
    });
  }
  const int64_t boundaryThreshold = TakeThreshold();
  for (int i = 0; i < viewCount; ++i) {
    const PreparedView& v = views[i];
    const int subtype = OTHER_BOUNDARY_VIEW0 + v.index;
    WalkHandling(EVENT_OTHER, subtype, boundaryThreshold, [&](CInstance* inst) {
      if (OnViewBoundary(inst, v)) Perform_Event(inst, inst, EVENT_OTHER, subtype);
    });
  }
}

void Perform_Event_Async(int subtype) {
  if (subtype < 60 || subtype > 80 || subtype == 65 || (subtype >= 76 && subtype <= 79)) return;
  Sequence_PerformEvent(EVENT_OTHER, subtype);
  // No room-change gate and no catch: an error goes to whoever asked for the delivery.
  WalkHandling(EVENT_OTHER, subtype, TakeThreshold(), [subtype](CInstance* inst) {
    Perform_Event_ObjectDirect(inst, inst, inst->object_index, EVENT_OTHER, subtype);
  });
}

void Perform_MouseEventAll(int subtype) { PerformForHandlers(EVENT_MOUSE, subtype); }

// --- the step ----------------------------------------------------------------------------------

void Instance_ApplyDeferredChanges() {
  if (g_Instances.pendingActivation.count > 0) Instance_ApplyReactivations();
  Instance_ApplyPendingObjectChanges();
  // Each instance whose depth changed goes to the layer of its new depth. The count is
  // read again every time: a move may queue more.
  CRoom* room = g_Room.current;
  for (int i = 0; room && i < g_Instances.pendingDepth.count; ++i) {
    CInstance* inst = g_Instances.pendingDepth.items[i];
    if (inst->m_instFlags & INSTFLAG_ON_LAYER) {
      UpdateInstanceLayer(room, inst);
    } else {
      Layer_AddInstanceByDepth(room, inst);
    }
  }
  g_Instances.pendingDepth.count = 0;
  ParticleSystem_ApplyDepthQueue();
}

void Run_Step() {
  if (g_Step.drawEvent65Requested) {
    g_Step.drawEvent65Requested = false;
    Perform_Event_All(EVENT_DRAW, 65);
  }
  const bool anyTimeLine = Step_PreviousPositionsAndAnimation();

  if (g_Room.current) g_Room.current->UpdateLayers();
  Sequence_PerformEvent(EVENT_STEP, EVENT_STEP_BEGIN);
  Step_PerformStepEvent(EVENT_STEP_BEGIN);
  if (EndAfterStage()) return;
  Network_Process();
  if (EndAfterStage()) return;
  if (anyTimeLine) {
    Step_TimeLines();
    if (EndAfterStage()) return;
  }
  Step_TimeSources(g_Step.deltaTimeMicros);
  if (EndAfterStage()) return;
  Step_Alarms();
  if (EndAfterStage()) return;
  Step_KeyboardEvents();
  if (EndAfterStage()) return;
  Step_JoystickEvents();
  if (EndAfterStage()) return;
  Step_InstanceMouseEvents();
  if (EndAfterStage()) return;
  Layers_StepFX(g_Room.current);
  Sequence_UpdateRoom();
  if (EndAfterStage()) return;
  Sequence_PerformEvent(EVENT_STEP, EVENT_STEP_NORMAL);
  Step_PerformStepEvent(EVENT_STEP_NORMAL);
  if (EndAfterStage()) return;
  Sequence_DispatchQueuedEvents();
  Sequence_ClearEventQueue();
  if (EndAfterStage()) return;
  Step_Motion();
  if (EndAfterStage()) return;
  Step_OutsideRoomEvents();
  if (EndAfterStage()) return;
  Http_ProcessRequests();
  if (EndAfterStage()) return;
  Step_Collisions();
  if (EndAfterStage()) return;
  Sequence_PerformEvent(EVENT_STEP, EVENT_STEP_END);
  Step_PerformStepEvent(EVENT_STEP_END);
  if (EndAfterStage()) return;
  ParticleSystems_UpdateAll();
}

void Step_Reset() { g_Step = StepState{}; }
