#include "Files/IO/Gesture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Files/Function/Function_OS.h"
#include "Files/IO/IO.h"
#include "Files/IO/WindowToRoom.h"
#include "Files/Object/Event.h"
#include "Files/Object/Instance.h"
#include "Files/Object/Object.h"
#include "Files/Object/ObjectLists.h"
#include "Files/Run/GameFile.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Platform/Timing.h"
#include "host/HostSystem.h"

GestureState g_Gestures;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr float kDegreesPerRadian = 57.295776f;

GestureSettings& Settings() { return g_Gestures.settings; }

void Dpi(float* x, float* y) {
  *x = 96, *y = 96;
  float dx = 0, dy = 0;
  if (Host_DisplayDpi(&dx, &dy) && dx > 0 && dy > 0) *x = dx, *y = dy;
}

bool Down(int device) { return IO_Mouse_Button_Down(1, device); }

TouchSample SampleOf(int device, int64_t now) {
  float dx, dy;
  Dpi(&dx, &dy);
  TouchSample s;
  s.time = now;
  s.x = IO_Mouse_GetRawX(device);
  s.y = IO_Mouse_GetRawY(device);
  s.fx = float(s.x) / dx;
  s.fy = float(s.y) / dy;
  return s;
}

// Room position of a window position, through the view when it is known.
void RoomOf(int view, float x, float y, int* rx, int* ry) {
  if (view >= 0 && GR_Window_To_View(view, int(x), int(y), rx, ry)) return;
  GR_Window_To_Room(int(x), int(y), rx, ry);
}

// A stamp from the event counter: instances made after it are left out.
int64_t Stamp() { return g_Instances.stageCounter++; }

bool Eligible(const CInstance* inst, int64_t stamp) {
  return inst && inst->IsActive() && inst->m_creationStep <= stamp;
}

// The instances of the objects handling (13, subtype) that hold the window position.
void CollectInstances(int subtype, float wx, float wy, std::vector<int32_t>& list, bool append) {
  if (!append) list.clear();
  int rx = 0, ry = 0;
  GR_Window_To_Room(int(wx), int(wy), &rx, &ry);
  const int64_t stamp = Stamp();
  for (int i = 0; i < ObjectList_Count(EVENT_GESTURE, subtype); ++i) {
    CObject* obj = Object_FindByIndex(ObjectList_Items(EVENT_GESTURE, subtype)[i]);
    if (!obj) continue;
    for (CObjectInstanceNode* node = obj->m_instances.first; node; node = node->next) {
      CInstance* inst = node->inst;
      if (!Eligible(inst, stamp) || !inst->Collision_Point(float(rx), float(ry), true)) continue;
      if (append && std::find(list.begin(), list.end(), inst->id) != list.end()) continue;
      list.push_back(inst->id);
    }
  }
}

void Queue(int kind, int map, const std::vector<int32_t>& instances) {
  g_Gestures.events.push_back(GestureEvent{kind, map, instances});
}

TouchTrack* FindTrack(int32_t touchId) {
  for (TouchTrack& t : g_Gestures.tracks) {
    if (t.touchId == touchId) return &t;
  }
  return nullptr;
}

// Angle of the vector from a to b in inches, from the positive y axis (0 to 2 pi);
// false for a zero-length vector.
bool AngleBetween(const TouchSample& a, const TouchSample& b, double* angle) {
  const double dx = double(b.fx) - a.fx, dy = double(b.fy) - a.fy;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0) return false;
  double r = std::acos(std::clamp(dy / len, -1.0, 1.0));
  if (dx < 0) r = 2 * kPi - r;
  *angle = r;
  return true;
}

double Wrap(double change) {
  while (change > kPi) change -= 2 * kPi;
  while (change < -kPi) change += 2 * kPi;
  return change;
}

}  // namespace

// --- recognisers ------------------------------------------------------------------------------------

class CGesture {
 public:
  enum Code { UNKNOWN = 0, TAP = 1, DOUBLE_TAP = 2, DRAG = 3, PINCH = 4, ROTATE = 5 };
  explicit CGesture(Code c, int64_t now) : id(g_Gestures.nextGestureId++), code(c), stateTime(now), lastUpdate(now) {}
  virtual ~CGesture() = default;
  virtual void Process(int64_t now) = 0;
  virtual bool UsesDevice(int device) const = 0;
  virtual bool UsesTouch(int32_t touchId) const = 0;
  virtual int TouchCount() const = 0;

  void Finish() { state = -1; }

  int32_t id;
  Code code;
  std::vector<int32_t> instances;
  int32_t state = 0;
  int64_t stateTime;
  int64_t lastUpdate;
};

namespace {

template <typename T, typename... A>
T* Append(A&&... args) {
  auto g = std::make_unique<T>(std::forward<A>(args)...);
  T* raw = g.get();
  g_Gestures.recognisers.push_back(std::move(g));
  return raw;
}

class CSingleFingerGesture : public CGesture {
 public:
  CSingleFingerGesture(Code c, int64_t now, int dev, int x, int y) : CGesture(c, now), device(dev) {
    curX = prevX = startX = x;
    curY = prevY = startY = y;
  }
  bool UsesDevice(int d) const override { return d == device; }
  bool UsesTouch(int32_t) const override { return false; }
  int TouchCount() const override { return 1; }

  void Update(int64_t) {
    if (!Down(device)) return;
    prevX = curX, prevY = curY;
    curX = IO_Mouse_GetRawX(device);
    curY = IO_Mouse_GetRawY(device);
    deltaX = curX - prevX, deltaY = curY - prevY;
    if (view == -1) view = GR_View_At_Window_Pos(curX, curY);
  }

  int BuildEventMap(int x, int y, int x2, int y2, int64_t) const {
    int rx, ry, rx2, ry2, sx, sy;
    RoomOf(view, float(x), float(y), &rx, &ry);
    RoomOf(view, float(x2), float(y2), &rx2, &ry2);
    RoomOf(view, float(startX), float(startY), &sx, &sy);
    float gx, gy, gx2, gy2, gsx, gsy;
    IO_WindowToGUI(float(x), float(y), &gx, &gy);
    IO_WindowToGUI(float(x2), float(y2), &gx2, &gy2);
    IO_WindowToGUI(float(startX), float(startY), &gsx, &gsy);
    const int map = DsMap_Create();
    const struct {
      const char* key;
      double value;
    } keys[] = {{"gesture", double(id)},
                {"touch", double(device)},
                {"posX", double(rx)},
                {"posY", double(ry)},
                {"rawposX", double(x)},
                {"rawposY", double(y)},
                {"guiposX", gx},
                {"guiposY", gy},
                {"diffX", double(rx - rx2)},
                {"diffY", double(ry - ry2)},
                {"rawdiffX", double(x - x2)},
                {"rawdiffY", double(y - y2)},
                {"guidiffX", double(gx - gx2)},
                {"guidiffY", double(gy - gy2)},
                {"rawstartposX", double(startX)},
                {"rawstartposY", double(startY)},
                {"guistartposX", gsx},
                {"guistartposY", gsy},
                {"viewstartposX", double(sx)},
                {"viewstartposY", double(sy)}};
    for (const auto& k : keys) DsMap_AddDouble(map, k.key, k.value);
    return map;
  }
  bool FastFrame() const { return Gesture_DistanceInInches(float(deltaX), float(deltaY)) > Settings().dragDistance; }

  int32_t device;
  int32_t view = -1;
  int32_t curX, curY, prevX, prevY, startX, startY;
  int32_t deltaX = 0, deltaY = 0;
};

class CGestureDrag : public CSingleFingerGesture {
 public:
  CGestureDrag(int64_t now, int dev, int x, int y) : CSingleFingerGesture(DRAG, now, dev, x, y) {}
  void Process(int64_t now) override {
    Update(now);
    if (state == 0) {
      Queue(GESTURE_DRAG_START, BuildEventMap(startX, startY, startX, startY, now), Listed());
      state = 1;
      return;
    }
    if (Down(device)) {
      if (curX != prevX || curY != prevY) {
        Queue(GESTURE_DRAGGING, BuildEventMap(curX, curY, prevX, prevY, now), instances);
      }
      return;
    }
    const double dt = double(now - lastUpdate) / 1000000.0;
    double vx = 0, vy = 0;
    if (dt != 0) {
      vx = std::trunc((curX - prevX) / dt);
      vy = std::trunc((curY - prevY) / dt);
    }
    const bool flick = Gesture_DistanceInInches(float(vx), float(vy)) > Settings().flickSpeed;
    const int map = BuildEventMap(curX, curY, prevX, prevY, now);
    DsMap_AddDouble(map, "isflick", flick ? 1 : 0);
    Queue(GESTURE_DRAG_END, map, instances);
    if (flick) {
      std::vector<int32_t> list = instances;
      CollectInstances(GESTURE_FLICK, float(curX), float(curY), list, true);
      Queue(GESTURE_FLICK, BuildEventMap(curX, curY, prevX, prevY, now), list);
    }
    Finish();
  }

 private:
  // The drag's own list, made when it starts: those at the start position for
  // dragging, drag end and flick join those for drag start.
  const std::vector<int32_t>& Listed() {
    CollectInstances(GESTURE_DRAG_START, float(startX), float(startY), instances, false);
    for (int kind : {GESTURE_DRAGGING, GESTURE_DRAG_END, GESTURE_FLICK}) {
      CollectInstances(kind, float(startX), float(startY), instances, true);
    }
    return instances;
  }
};

class CGestureTap : public CSingleFingerGesture {
 public:
  CGestureTap(int64_t now, int dev, int x, int y, Code c = TAP) : CSingleFingerGesture(c, now, dev, x, y) {}
  void Process(int64_t now) override {
    Update(now);
    if (Settings().tapCount) {
      Counting(now);
    } else {
      Single(now);
    }
  }

 protected:
  void QueueTap(int x, int y, int count, int64_t now) {
    const int map = BuildEventMap(x, y, prevX, prevY, now);
    DsMap_AddDouble(map, "tapcount", count);
    std::vector<int32_t> list;
    CollectInstances(GESTURE_TAP, float(x), float(y), list, false);
    Queue(GESTURE_TAP, map, list);
  }
  bool Near() const {
    return Gesture_DistanceInInches(float(curX - startX), float(curY - startY)) < Settings().doubleTapDistance;
  }

 private:
  void Counting(int64_t now);
  void Single(int64_t now);
  int32_t tapCount = 0;
};

class CGestureDoubleTap : public CGestureTap {
 public:
  CGestureDoubleTap(int64_t now, int dev, int x, int y) : CGestureTap(now, dev, x, y, DOUBLE_TAP) {}
  void Process(int64_t now) override {
    Update(now);
    if (Down(device)) {
      if (now - stateTime <= Settings().dragTime && !FastFrame()) return;
      if (!Settings().tapCount) {
        Append<CGestureDrag>(now, device, startX, startY);
        QueueTap(startX, startY, 1, now);
      }
      Finish();
      return;
    }
    const int map = BuildEventMap(curX, curY, prevX, prevY, now);
    std::vector<int32_t> list;
    CollectInstances(GESTURE_DOUBLE_TAP, float(curX), float(curY), list, false);
    Queue(GESTURE_DOUBLE_TAP, map, list);
    Finish();
  }
};

void CGestureTap::Counting(int64_t now) {
  if (state == 0) {
    tapCount = 1;
    QueueTap(curX, curY, tapCount, now);
    stateTime = now;
    state = 1;
    return;
  }
  if (state == 1) {
    if (now - stateTime > Settings().doubleTapTime) {
      Finish();
      return;
    }
    if (!Down(device)) return;
    if (Near()) {
      state = 2;
      stateTime = now;
      if (tapCount == 1) Append<CGestureDoubleTap>(now, device, curX, curY);
    } else {
      Finish();
    }
    return;
  }
  // State 2: the next touch is down.
  if (Down(device)) {
    if (now - stateTime <= Settings().dragTime && !FastFrame()) return;
    Append<CGestureDrag>(now, device, startX, startY);
    Finish();
    return;
  }
  ++tapCount;
  QueueTap(curX, curY, tapCount, now);
  stateTime = now;
  state = 1;
}

void CGestureTap::Single(int64_t now) {
  if (now - stateTime > Settings().doubleTapTime) {
    QueueTap(curX, curY, 1, now);
    Finish();
    return;
  }
  if (!Down(device)) return;
  if (Near()) {
    Append<CGestureDoubleTap>(now, device, curX, curY);
  } else {
    QueueTap(curX, curY, 1, now);
  }
  Finish();
}

class CGestureUnknown : public CSingleFingerGesture {
 public:
  CGestureUnknown(int64_t now, int dev, int x, int y) : CSingleFingerGesture(UNKNOWN, now, dev, x, y) {}
  void Process(int64_t now) override {
    Update(now);
    if (Down(device)) {
      if (now - stateTime > Settings().dragTime || FastFrame()) {
        Append<CGestureDrag>(now, device, startX, startY);
        Finish();
      }
      return;
    }
    CGestureTap* tap = Append<CGestureTap>(now, device, startX, startY);
    tap->curX = curX, tap->curY = curY;
    tap->prevX = prevX, tap->prevY = prevY;
    Finish();
  }
};

// Two touches followed by their ids; the centre is fixed when the gesture starts.
class CTwoFingerGesture : public CGesture {
 public:
  CTwoFingerGesture(Code c, int64_t now, int32_t a, int32_t b) : CGesture(c, now), touch1(a), touch2(b) {}
  bool UsesDevice(int d) const override {
    const TouchTrack* a = FindTrack(touch1);
    const TouchTrack* b = FindTrack(touch2);
    return (a && a->device == d) || (b && b->device == d);
  }
  bool UsesTouch(int32_t t) const override { return t == touch1 || t == touch2; }
  int TouchCount() const override { return 2; }

 protected:
  // Both tracks, or false when either is gone or released.
  bool Tracks(TouchTrack** a, TouchTrack** b) const {
    *a = FindTrack(touch1);
    *b = FindTrack(touch2);
    return *a && *b && !(*a)->released && !(*b)->released && (*a)->Count() > 0 && (*b)->Count() > 0;
  }
  static bool Moved(const TouchTrack& t) {
    const TouchSample* now = t.Back(0);
    const TouchSample* before = t.Back(1);
    return now && before && (now->x != before->x || now->y != before->y);
  }
  // The keys common to both kinds, then the centre's under its own names.
  int BuildEventMap(const char* centre) const {
    const int map = DsMap_Create();
    DsMap_AddDouble(map, "gesture", id);
    const TouchTrack* tracks[2] = {FindTrack(touch1), FindTrack(touch2)};
    DsMap_AddDouble(map, "touch1", tracks[0] ? tracks[0]->device : -1);
    DsMap_AddDouble(map, "touch2", tracks[1] ? tracks[1]->device : -1);
    for (int i = 0; i < 2; ++i) {
      const TouchSample* s = tracks[i] ? tracks[i]->Back(0) : nullptr;
      int rx = 0, ry = 0;
      float gx = 0, gy = 0;
      const int x = s ? s->x : 0, y = s ? s->y : 0;
      if (s) {
        RoomOf(view, float(x), float(y), &rx, &ry);
        IO_WindowToGUI(float(x), float(y), &gx, &gy);
      }
      const char* n = i == 0 ? "1" : "2";
      DsMap_AddDouble(map, (std::string("posX") + n).c_str(), s ? rx : 0);
      DsMap_AddDouble(map, (std::string("posY") + n).c_str(), s ? ry : 0);
      DsMap_AddDouble(map, (std::string("rawposX") + n).c_str(), x);
      DsMap_AddDouble(map, (std::string("rawposY") + n).c_str(), y);
      DsMap_AddDouble(map, (std::string("guiposX") + n).c_str(), gx);
      DsMap_AddDouble(map, (std::string("guiposY") + n).c_str(), gy);
    }
    int rx, ry;
    float gx, gy;
    RoomOf(view, centreX, centreY, &rx, &ry);
    IO_WindowToGUI(centreX, centreY, &gx, &gy);
    const std::string c = centre;
    DsMap_AddDouble(map, (c + "X").c_str(), rx);
    DsMap_AddDouble(map, (c + "Y").c_str(), ry);
    DsMap_AddDouble(map, ("raw" + c + "X").c_str(), centreX);
    DsMap_AddDouble(map, ("raw" + c + "Y").c_str(), centreY);
    DsMap_AddDouble(map, ("gui" + c + "X").c_str(), gx);
    DsMap_AddDouble(map, ("gui" + c + "Y").c_str(), gy);
    return map;
  }
  void Start(const TouchTrack& a, const TouchTrack& b, const int (&kinds)[4], int count) {
    centreX = (float(a.Back(0)->x) + float(b.Back(0)->x)) / 2;
    centreY = (float(a.Back(0)->y) + float(b.Back(0)->y)) / 2;
    CollectInstances(kinds[0], centreX, centreY, instances, false);
    for (int i = 1; i < count; ++i) CollectInstances(kinds[i], centreX, centreY, instances, true);
    view = GR_View_At_Window_Pos(int(centreX), int(centreY));
  }

  int32_t touch1, touch2;
  float centreX = 0, centreY = 0;
  int32_t view = -1;
};

class CGesturePinch : public CTwoFingerGesture {
 public:
  CGesturePinch(int64_t now, int32_t a, int32_t b) : CTwoFingerGesture(PINCH, now, a, b) {}
  void Process(int64_t) override {
    TouchTrack *a, *b;
    const bool live = Tracks(&a, &b);
    if (state == 0) {
      if (!live) {
        Finish();
        return;
      }
      static constexpr int kinds[4] = {GESTURE_PINCH_IN, GESTURE_PINCH_OUT, GESTURE_PINCH_START, GESTURE_PINCH_END};
      Start(*a, *b, kinds, 4);
      startDistance = previousDistance = Distance(*a, *b);
      QueueScaled(GESTURE_PINCH_START, 1, 1);
      state = 1;
      return;
    }
    if (!live) {
      QueueScaled(GESTURE_PINCH_END, 1, 1);
      Finish();
      return;
    }
    if (!Moved(*a) && !Moved(*b)) return;
    const float d = Distance(*a, *b);
    if (!(previousDistance > 0)) return;
    const float relative = d / previousDistance;
    const float absolute = startDistance > 0 ? d / startDistance : 1;
    previousDistance = d;
    if (relative > 1) QueueScaled(GESTURE_PINCH_OUT, relative, absolute);
    if (relative < 1) QueueScaled(GESTURE_PINCH_IN, relative, absolute);
  }

 private:
  static float Distance(const TouchTrack& a, const TouchTrack& b) {
    return std::hypot(a.Back(0)->fx - b.Back(0)->fx, a.Back(0)->fy - b.Back(0)->fy);
  }
  void QueueScaled(int kind, float relative, float absolute) {
    const int map = BuildEventMap("midpoint");
    DsMap_AddDouble(map, "relativescale", relative);
    DsMap_AddDouble(map, "absolutescale", absolute);
    Queue(kind, map, instances);
  }
  float startDistance = 0, previousDistance = 0;
};

class CGestureRotate : public CTwoFingerGesture {
 public:
  CGestureRotate(int64_t now, int32_t a, int32_t b) : CTwoFingerGesture(ROTATE, now, a, b) {}
  void Process(int64_t) override {
    TouchTrack *a, *b;
    const bool live = Tracks(&a, &b);
    if (state == 0) {
      if (!live) {
        Finish();
        return;
      }
      static constexpr int kinds[4] = {GESTURE_ROTATING, GESTURE_ROTATE_START, GESTURE_ROTATE_END, 0};
      Start(*a, *b, kinds, 3);
      double angle = 0;
      if (AngleBetween(*a->Back(0), *b->Back(0), &angle)) startAngle = previousAngle = angle;
      QueueAngles(GESTURE_ROTATE_START, 0, 0);
      state = 1;
      return;
    }
    if (!live) {
      QueueAngles(GESTURE_ROTATE_END, 0, accumulated * kDegreesPerRadian);
      Finish();
      return;
    }
    double angle = 0;
    if (!AngleBetween(*a->Back(0), *b->Back(0), &angle) || angle == previousAngle) return;
    const double change = Wrap(angle - previousAngle);
    accumulated += change;
    previousAngle = angle;
    QueueAngles(GESTURE_ROTATING, change * kDegreesPerRadian, accumulated * kDegreesPerRadian);
  }

 private:
  void QueueAngles(int kind, double relative, double absolute) {
    const int map = BuildEventMap("pivot");
    DsMap_AddDouble(map, "relativeangle", relative);
    DsMap_AddDouble(map, "absoluteangle", absolute);
    Queue(kind, map, instances);
  }
  double startAngle = 0, previousAngle = 0, accumulated = 0;
};

// --- the pass ------------------------------------------------------------------------------------------

void UpdateTouches(int64_t now) {
  auto& tracks = g_Gestures.tracks;
  std::vector<int32_t> gone;
  for (TouchTrack& t : tracks) {
    if (t.released) {
      gone.push_back(t.touchId);
    } else if (Down(t.device)) {
      t.Add(SampleOf(t.device, now));
    } else {
      t.released = true;
      t.releaseTime = now;
    }
  }
  tracks.erase(std::remove_if(tracks.begin(), tracks.end(),
                              [&](const TouchTrack& t) {
                                return std::find(gone.begin(), gone.end(), t.touchId) != gone.end();
                              }),
               tracks.end());
  for (int d = 0; d < GESTURE_DEVICE_COUNT; ++d) {
    if (!Down(d)) continue;
    bool tracked = false;
    for (const TouchTrack& t : tracks) tracked |= t.device == d;
    if (tracked) continue;
    TouchTrack t;
    t.device = d;
    t.touchId = g_Gestures.nextTouchId++;
    t.Add(SampleOf(d, now));
    t.start = *t.Back(0);
    tracks.push_back(t);
  }
}

// Whether a recogniser of two touches already follows the pair, or just one of them.
bool PairTaken(int32_t t1, int32_t t2, CGesture::Code code) {
  for (const auto& r : g_Gestures.recognisers) {
    if (r->TouchCount() != 2) continue;
    const bool u1 = r->UsesTouch(t1), u2 = r->UsesTouch(t2);
    if (u1 != u2) return true;
    if (u1 && u2 && r->code == code) return true;
  }
  return false;
}

void DetectPinch(int64_t now) {
  const GestureSettings& s = Settings();
  const double T = std::cos(s.pinchAngleTowards / kDegreesPerRadian);
  const double A = -std::cos(s.pinchAngleAway / kDegreesPerRadian);
  const double O = std::cos(s.oppositeAngle / kDegreesPerRadian);
  auto within = [&](double a) { return a >= A && a <= T; };
  const size_t n = g_Gestures.tracks.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      const TouchTrack& t1 = g_Gestures.tracks[i];
      const TouchTrack& t2 = g_Gestures.tracks[j];
      if (t1.released || t2.released || t1.Count() == 0 || t2.Count() == 0) continue;
      if (PairTaken(t1.touchId, t2.touchId, CGesture::PINCH)) continue;
      const TouchSample& l1 = *t1.Back(0);
      const TouchSample& l2 = *t2.Back(0);
      const double m1x = l1.fx - t1.start.fx, m1y = l1.fy - t1.start.fy;
      const double m2x = l2.fx - t2.start.fx, m2y = l2.fy - t2.start.fy;
      const double pd2 = double(s.pinchDistance) * s.pinchDistance;
      if (m1x * m1x + m1y * m1y <= pd2 && m2x * m2x + m2y * m2y <= pd2) continue;
      double ux = double(l2.fx) - l1.fx, uy = double(l2.fy) - l1.fy;
      const double ul = std::sqrt(ux * ux + uy * uy);
      if (ul > 0) {
        ux /= ul, uy /= ul;
      } else {
        ux = uy = 0;
      }
      const double n1 = std::sqrt(m1x * m1x + m1y * m1y), n2 = std::sqrt(m2x * m2x + m2y * m2y);
      const double a1 = n1 > 0 ? (ux * m1x + uy * m1y) / n1 : 0;
      const double a2 = n2 > 0 ? -(ux * m2x + uy * m2y) / n2 : 0;
      if (n1 >= 0.001 && n2 >= 0.001) {
        if ((m1x * m2x + m1y * m2y) / (n1 * n2) >= -O) continue;
        if (within(a1) && within(a2)) continue;
      } else if (n2 < 0.001) {
        if (within(a1)) continue;
      } else if (within(a2)) {
        continue;
      }
      Append<CGesturePinch>(now, t1.touchId, t2.touchId);
    }
  }
}

void DetectRotate(int64_t now) {
  const GestureSettings& s = Settings();
  const int64_t cutoff = now - s.rotateTime;
  const double limit = s.rotateAngle / kDegreesPerRadian;
  const size_t n = g_Gestures.tracks.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      const TouchTrack& t1 = g_Gestures.tracks[i];
      const TouchTrack& t2 = g_Gestures.tracks[j];
      if (t1.released || t2.released) continue;
      if (PairTaken(t1.touchId, t2.touchId, CGesture::ROTATE)) continue;
      int b1 = 0, b2 = 0;
      double sum = 0, previous = 0;
      bool havePrevious = false, reached = false;
      while (true) {
        const TouchSample* s1 = t1.Back(b1);
        const TouchSample* s2 = t2.Back(b2);
        if (!s1 || !s2) break;
        double angle;
        if (AngleBetween(*s1, *s2, &angle)) {
          if (havePrevious) {
            const double before = sum;
            sum += Wrap(angle - previous);
            if ((before > 0 && sum < 0) || (before < 0 && sum > 0)) break;
          }
          previous = angle;
          havePrevious = true;
        }
        // The pair that reaches back to the rotate time is the last one taken.
        if (std::min(s1->time, s2->time) <= cutoff) reached = true;
        if (s1->time < cutoff && s2->time < cutoff) break;
        if (s1->time >= s2->time) ++b1;
        if (s2->time >= s1->time) ++b2;
      }
      if (reached && std::fabs(sum) > limit) Append<CGestureRotate>(now, t1.touchId, t2.touchId);
    }
  }
}

void DispatchEvents() {
  for (size_t e = 0; e < g_Gestures.events.size(); ++e) {
    // Handlers may queue nothing (events are queued only by recognisers), but read the
    // record afresh each time all the same.
    const int kind = g_Gestures.events[e].kind;
    const std::vector<int32_t> list = g_Gestures.events[e].instances;
    const int64_t stamp = Stamp();
    g_Published.eventDataMap = g_Gestures.events[e].map;
    for (int32_t id : list) {
      CInstance* inst = CInstance_FindById(id);
      if (!Eligible(inst, stamp) || !inst->m_pObject || !inst->m_pObject->HasEvent(EVENT_GESTURE, kind)) continue;
      Perform_Event(inst, inst, EVENT_GESTURE, kind);
    }
    const int global = Gesture_EventSubtype(kind, true);
    for (int i = 0; i < ObjectList_Count(EVENT_GESTURE, global); ++i) {
      CObject* obj = Object_FindByIndex(ObjectList_Items(EVENT_GESTURE, global)[i]);
      if (!obj) continue;
      for (CObjectInstanceNode* node = obj->m_instances.first; node;) {
        CInstance* inst = node->inst;
        node = node->next;
        if (Eligible(inst, stamp)) Perform_Event(inst, inst, EVENT_GESTURE, global);
      }
    }
    g_Published.eventDataMap = -1;
  }
}

void FreeEvents() {
  for (GestureEvent& e : g_Gestures.events) DsMap_Destroy(e.map);
  g_Gestures.events.clear();
}

int CountHandlers() {
  int count = 0;
  for (int kind = 0; kind < GESTURE_KIND_COUNT; ++kind) {
    count += ObjectList_Count(EVENT_GESTURE, kind);
    count += ObjectList_Count(EVENT_GESTURE, GESTURE_GLOBAL_BASE + kind);
  }
  return count;
}

}  // namespace

// --- the public face -----------------------------------------------------------------------------------

void TouchTrack::Add(const TouchSample& s) {
  ring[write] = s;
  write = (write + 1) % GESTURE_TRACK_SAMPLES;
  if (write == oldest) oldest = (oldest + 1) % GESTURE_TRACK_SAMPLES;
}

const TouchSample* TouchTrack::Back(int n) const {
  if (n < 0 || n >= Count()) return nullptr;
  return &ring[(write - 1 - n + 2 * GESTURE_TRACK_SAMPLES) % GESTURE_TRACK_SAMPLES];
}

int Gesture_EventSubtype(int kind, bool global) {
  if (kind < 0 || kind >= GESTURE_KIND_COUNT) return -1;
  return global ? GESTURE_GLOBAL_BASE + kind : kind;
}

float Gesture_DistanceInInches(float dx, float dy) {
  float x, y;
  Dpi(&x, &y);
  return std::sqrt((dx / x) * (dx / x) + (dy / y) * (dy / y));
}

void Gesture_ProcessFrame() {
  if (!g_GameFile.modernRuntime) return;
  if (g_Gestures.handlerCount < 0) g_Gestures.handlerCount = CountHandlers();
  if (g_Gestures.handlerCount == 0) return;
  FreeEvents();
  const int64_t now = Timing_Time();
  UpdateTouches(now);

  auto& list = g_Gestures.recognisers;
  std::vector<CGesture*> finished;
  for (size_t i = 0; i < list.size(); ++i) {
    CGesture* g = list[i].get();
    g->Process(now);
    g->lastUpdate = now;
    if (g->state == -1) finished.push_back(g);
  }
  DispatchEvents();
  list.erase(std::remove_if(list.begin(), list.end(),
                            [&](const std::unique_ptr<CGesture>& g) {
                              return std::find(finished.begin(), finished.end(), g.get()) != finished.end();
                            }),
             list.end());

  for (int d = 0; d < GESTURE_DEVICE_COUNT; ++d) {
    if (!Down(d)) continue;
    bool claimed = false;
    for (const auto& g : list) claimed |= g->UsesDevice(d);
    if (!claimed) Append<CGestureUnknown>(now, d, IO_Mouse_GetRawX(d), IO_Mouse_GetRawY(d));
  }
  DetectPinch(now);
  DetectRotate(now);
}

void Gesture_FreeAll() {
  g_Gestures.recognisers.clear();
  FreeEvents();
}

void Gesture_Reset() {
  Gesture_FreeAll();
  g_Gestures = GestureState{};
}
