#pragma once
// Touch gestures: taps, double taps, drags, flicks, pinches and rotations recognised
// from button 1 of pointing devices 0-9 (the mouse's left button is device 0) and
// delivered as Gesture events (type 13) with a ds_map in event_data. Once per step the
// mouse stage runs the pass: touches are sampled, the recognisers advance, the events
// they queued are performed, and new touches and pairs of touches start recognisers.
// Distances are inches of the display (pixels through its DPI), times microseconds.
// Nothing is done at all unless the game runs the newer runtime paths and some object
// handles a Gesture event when the first pass looks. Game thread only.
#include <cstdint>
#include <memory>
#include <vector>

constexpr int GESTURE_KIND_COUNT = 13;
constexpr int GESTURE_GLOBAL_BASE = 64;
constexpr int GESTURE_DEVICE_COUNT = 10;
constexpr int GESTURE_TRACK_SAMPLES = 64;

enum GestureKind {
  GESTURE_TAP = 0,
  GESTURE_DOUBLE_TAP = 1,
  GESTURE_DRAG_START = 2,
  GESTURE_DRAGGING = 3,
  GESTURE_DRAG_END = 4,
  GESTURE_FLICK = 5,
  GESTURE_PINCH_START = 6,
  GESTURE_PINCH_IN = 7,
  GESTURE_PINCH_OUT = 8,
  GESTURE_PINCH_END = 9,
  GESTURE_ROTATE_START = 10,
  GESTURE_ROTATING = 11,
  GESTURE_ROTATE_END = 12,
};

// The event subtype of a kind: the instance subtype, or the global one 64 higher; -1
// for a kind outside 0-12.
int Gesture_EventSubtype(int kind, bool global);

struct GestureSettings {
  int64_t dragTime = 160000;
  float dragDistance = 0.1f;
  float flickSpeed = 2.0f;
  int64_t doubleTapTime = 100000;
  float doubleTapDistance = 0.1f;
  float pinchDistance = 0.1f;
  float pinchAngleTowards = 45.0f;
  float pinchAngleAway = 45.0f;
  float oppositeAngle = 45.0f;
  float rotateAngle = 5.0f;
  int64_t rotateTime = 160000;
  bool tapCount = true;
  bool operator==(const GestureSettings&) const = default;
};

struct TouchSample {
  int64_t time = 0;
  int32_t x = 0, y = 0;     // window pixels
  float fx = 0, fy = 0;     // inches
  bool operator==(const TouchSample&) const = default;
};

struct TouchTrack {
  int32_t device = 0;
  int32_t touchId = 0;
  TouchSample start;
  TouchSample ring[GESTURE_TRACK_SAMPLES];
  int32_t write = 0, oldest = 0;
  bool released = false;
  int64_t releaseTime = -1;

  void Add(const TouchSample& s);
  int Count() const { return (write - oldest + GESTURE_TRACK_SAMPLES) % GESTURE_TRACK_SAMPLES; }
  // The n-th sample back from the latest (0 the latest); null past the oldest.
  const TouchSample* Back(int n) const;
};

class CGesture;

struct GestureEvent {
  int kind = 0;
  int map = -1;
  std::vector<int32_t> instances;
};

struct GestureState {
  GestureSettings settings;
  std::vector<TouchTrack> tracks;
  std::vector<std::unique_ptr<CGesture>> recognisers;
  std::vector<GestureEvent> events;
  int32_t nextTouchId = 0;
  int32_t nextGestureId = 0;
  int32_t handlerCount = -1;  // objects with Gesture events, counted by the first pass

  // As a started process has it.
  bool IsStart() const {
    return settings == GestureSettings{} && tracks.empty() && recognisers.empty() && events.empty() &&
           nextTouchId == 0 && nextGestureId == 0 && handlerCount == -1;
  }
};
extern GestureState g_Gestures;

// The per-step pass (the mouse stage, before any other mouse event).
void Gesture_ProcessFrame();
// Deletes every recogniser and every queued event with its map (game end).
void Gesture_FreeAll();
// Everything back to a process start, settings and tracks included.
void Gesture_Reset();
// The 22 gesture_* built-ins.
void Gesture_RegisterFunctions();

// Inches of a pixel distance through the display DPI (96 when the display has none).
float Gesture_DistanceInInches(float dx, float dy);
