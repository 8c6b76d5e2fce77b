// Touch gestures: taps with their count, double taps, drags with the flick on a fast
// release, pinches and rotations of two touches, who receives them, and the settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Function.h"
#include "Files/Code/Error.h"
#include "Files/IO/Gesture.h"
#include "Files/IO/IO.h"
#include "Files/Run/GameFile.h"
#include "Files/Support/Support_Data_Structures.h"
#include "Files/Variable/BuiltinVariables.h"
#include "Window.h"
#include "fixtures/Builtins.h"
#include "fixtures/FakeSprites.h"
#include "fixtures/FrameClock.h"
#include "fixtures/InputScript.h"
#include "fixtures/MiniWorld.h"
#include "fixtures/RunnerTest.h"

namespace {

std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

double MapValue(const char* key) {
  CDS_Map* map = DsMap_Get(g_Published.eventDataMap);
  if (!map) return NAN;
  RValue k;
  RValue_InitUndefined(&k);
  RValue_SetStaticString(&k, key);
  CHashNode* n = map->Find(&k);
  RValue_Destroy(&k);
  return n ? RValue_AsReal(&n->value) : NAN;
}

std::string Num(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// "<subtype>" with the keys that tell the gesture apart: the tap count, the flick flag,
// the scale and the angle, where the map has them.
void Record(QXObjectBase* self, QXObjectBase*) {
  KTSFrame frame("gesture", 1, self);
  std::string s = std::to_string(g_Error.eventSubtype);
  for (const char* key : {"tapcount", "isflick", "absolutescale", "absoluteangle"}) {
    const double v = MapValue(key);
    if (!std::isnan(v)) s += std::string(" ") + key + "=" + Num(v);
  }
  Seen().push_back(s);
}

// The one-touch map's keys, in the order they are added, then the extras.
const char* const kOneTouchKeys[] = {
    "gesture",      "touch",        "posX",         "posY",         "rawposX",       "rawposY",       "guiposX",
    "guiposY",      "diffX",        "diffY",        "rawdiffX",     "rawdiffY",      "guidiffX",      "guidiffY",
    "rawstartposX", "rawstartposY", "guistartposX", "guistartposY", "viewstartposX", "viewstartposY"};

struct KeptMap {
  int subtype;
  int size;
  std::vector<double> values;  // kOneTouchKeys in order
  double Get(const char* key) const {
    for (size_t i = 0; i < std::size(kOneTouchKeys); ++i) {
      if (std::string(kOneTouchKeys[i]) == key) return values[i];
    }
    return NAN;
  }
};
std::vector<KeptMap>& Kept() {
  static std::vector<KeptMap> kept;
  return kept;
}
void Keep(QXObjectBase* self, QXObjectBase* other) {
  Record(self, other);
  KeptMap k{g_Error.eventSubtype, DsMap_Get(g_Published.eventDataMap)->Size(), {}};
  for (const char* key : kOneTouchKeys) k.values.push_back(MapValue(key));
  Kept().push_back(k);
}

class GestureTest : public kwtest::RunnerTest {
 protected:
  FrameClock clock{16667};
  kwtest::MiniWorld world;
  int pad = -1;

  void SetUp() override {
    clock.Install();
    IO_Init();
    for (TouchPointer& p : g_TouchPointers) p = TouchPointer{};
    Seen().clear();
    g_GameFile.modernRuntime = true;
    g_GameFile.major = 2;
    kwtest::InstallSprites();
    pad = world.AddObject("pad");
    world.Object(pad)->m_sprite = kwtest::AddSprite(0, 0, 99, 99);
    for (int kind = 0; kind < GESTURE_KIND_COUNT; ++kind) world.Handle(pad, EVENT_GESTURE, kind, Record);
    world.Link();
    world.Create(pad, 0, 0);  // covers window pixels 0-99
    ASSERT_FLOAT_EQ(Gesture_DistanceInInches(96, 0), 1.0f) << "the tests count 96 pixels an inch";
  }
  void TearDown() override {
    kwtest::UninstallSprites();
    clock.Uninstall();
  }
  // Runs the script: each frame its events, the input update, the gesture pass, then
  // the clock moves one frame.
  void Run(InputScript& s) {
    s.Run([&](int) {
      Gesture_ProcessFrame();
      clock.NextFrame();
    });
  }
  // Frames with nothing happening.
  void Idle(int frames) {
    for (int i = 0; i < frames; ++i) {
      IO_Update();
      Gesture_ProcessFrame();
      clock.NextFrame();
    }
  }
  using Events = std::vector<std::string>;
};

TEST_F(GestureTest, AQuickTapIsOneTapWithCountOne) {
  InputScript s;
  s.Frame().MouseMove(40, 40).MouseDown(1, 40, 40).Frame().MouseUp(1, 40, 40);
  Run(s);
  Idle(12);
  EXPECT_EQ(Seen(), (Events{"0 tapcount=1"}));
  EXPECT_EQ(g_Published.eventDataMap, -1) << "event_data outside the event";
  Idle(1);
  EXPECT_EQ(DsMap_CountInUse(nullptr, nullptr), 0) << "the maps go at the start of the next pass";
}

TEST_F(GestureTest, TapsCountOnAndASecondQuickTapIsADoubleTap) {
  InputScript s;
  s.Frame().MouseMove(40, 40).MouseDown(1, 40, 40).Frame().MouseUp(1, 40, 40);
  s.Frame().MouseDown(1, 42, 40).Frame().MouseUp(1, 42, 40);
  Run(s);
  Idle(12);
  EXPECT_EQ(Seen(), (Events{"0 tapcount=1", "0 tapcount=2", "1"}));
}

TEST_F(GestureTest, WithoutTapCountingASingleTapWaitsForTheDoubleTapTime) {
  g_Gestures.settings.tapCount = false;
  InputScript single;
  single.Frame().MouseMove(40, 40).MouseDown(1, 40, 40).Frame().MouseUp(1, 40, 40);
  Run(single);
  Idle(4);  // 67 ms after the release: still within the double-tap time
  EXPECT_EQ(Seen(), Events{});
  Idle(4);
  EXPECT_EQ(Seen(), (Events{"0 tapcount=1"}));

  Seen().clear();
  InputScript twice;
  twice.Frame().MouseDown(1, 40, 40).Frame().MouseUp(1, 40, 40).Frame().MouseDown(1, 40, 40).Frame().MouseUp(1, 40, 40);
  Run(twice);
  Idle(12);
  EXPECT_EQ(Seen(), (Events{"1"})) << "a double tap raises no tap";
}

TEST_F(GestureTest, AHeldTouchDragsAndAFastReleaseFlicks) {
  struct Case {
    const char* what;
    int lastStep;  // pixels moved in the frame before the release
    Events want;
  };
  // 16.7 ms a frame: 4 pixels a frame is 240 px/s, 2.5 inches a second at 96 DPI;
  // 1 pixel is 60 px/s.
  const Case cases[] = {
      {"fast", 4, {"2", "3", "3", "4 isflick=1", "5"}},
      {"slow", 1, {"2", "3", "3", "4 isflick=0"}},
  };
  for (const Case& c : cases) {
    Seen().clear();
    InputScript s;
    s.Frame().MouseMove(20, 20).MouseDown(1, 20, 20);
    for (int i = 0; i < 11; ++i) s.Frame();  // held still past the drag time
    s.Frame().MouseMove(21, 20).Frame().Frame().MouseMove(21 + c.lastStep, 20).Frame().MouseUp(1, 21 + c.lastStep, 20);
    Run(s);
    Idle(2);
    EXPECT_EQ(Seen(), c.want) << c.what;
  }
}

TEST_F(GestureTest, OneTouchMapsCarryTheGestureItsDeviceAndItsPositions) {
  const int keeper = world.AddObject("keeper");
  for (int kind : {GESTURE_TAP, GESTURE_DRAG_START, GESTURE_DRAG_END}) {
    world.Handle(keeper, EVENT_GESTURE, Gesture_EventSubtype(kind, true), Keep);
  }
  world.Link();
  world.Create(keeper, 500, 500);
  Kept().clear();
  InputScript s;
  s.Frame().MouseMove(40, 30).MouseDown(1, 40, 30).Frame().MouseUp(1, 40, 30);
  s.Frame().Frame().Frame().Frame().Frame().Frame().Frame();
  s.Frame().MouseMove(60, 70).MouseDown(1, 60, 70).Frame().MouseMove(80, 75).Frame().MouseUp(1, 80, 75);
  Run(s);
  Idle(2);
  ASSERT_EQ(Kept().size(), 3u) << ::testing::PrintToString(Seen());
  const KeptMap& tap = Kept()[0];
  EXPECT_EQ(tap.subtype, 64);
  EXPECT_EQ(tap.size, 21) << "twenty keys and the tap count";
  EXPECT_EQ(tap.Get("touch"), 0);
  EXPECT_EQ(tap.Get("rawposX"), 40);
  EXPECT_EQ(tap.Get("rawposY"), 30);
  EXPECT_EQ(tap.Get("posX"), 40) << "a room without views takes window positions as they are";
  EXPECT_EQ(tap.Get("rawstartposX"), 40);
  const KeptMap& start = Kept()[1];
  EXPECT_EQ(start.subtype, 66);
  EXPECT_EQ(start.size, 20);
  EXPECT_GT(start.Get("gesture"), tap.Get("gesture")) << "every recogniser has a new id";
  EXPECT_EQ(start.Get("rawposX"), 60) << "a drag starts where the touch went down";
  EXPECT_EQ(start.Get("rawdiffX"), 0);
  const KeptMap& end = Kept()[2];
  EXPECT_EQ(end.subtype, 68);
  EXPECT_EQ(end.size, 21) << "and the flick flag";
  EXPECT_EQ(end.Get("rawposX"), 80);
  EXPECT_EQ(end.Get("rawdiffX"), 20);
  EXPECT_EQ(end.Get("rawdiffY"), 5);
  EXPECT_EQ(end.Get("diffX"), 20);
  EXPECT_EQ(end.Get("rawstartposY"), 70);
  EXPECT_EQ(end.Get("gesture"), start.Get("gesture"));
}

TEST_F(GestureTest, AMoveFasterThanTheDragDistanceStartsADragAtOnce) {
  InputScript s;
  s.Frame().MouseMove(20, 20).MouseDown(1, 20, 20).Frame().MouseMove(40, 20).Frame().MouseUp(1, 40, 20);
  Run(s);
  Idle(2);
  ASSERT_FALSE(Seen().empty());
  EXPECT_EQ(Seen().front(), "2");
  EXPECT_EQ(std::count(Seen().begin(), Seen().end(), "0 tapcount=1"), 0) << "no tap";
}

TEST_F(GestureTest, TwoTouchesMovingApartPinchOutAndLiftingOneEndsIt) {
  InputScript s;
  // The first contact takes slot 0, the mouse's: the two after it are devices 1 and 2.
  s.Frame().PointerDown(99, 0, 0).PointerDown(1, 40, 50).PointerDown(2, 60, 50);
  for (int i = 1; i <= 6; ++i) s.Frame().PointerMove(1, 40 - 4 * i, 50).PointerMove(2, 60 + 4 * i, 50);
  s.Frame().PointerUp(2, 84, 50).Frame();
  Run(s);
  Idle(2);
  std::vector<std::string> pinch;
  for (const std::string& e : Seen()) {
    if (e[0] >= '6' && e[0] <= '9') pinch.push_back(e.substr(0, 1));
  }
  ASSERT_GE(pinch.size(), 3u) << ::testing::PrintToString(Seen());
  EXPECT_EQ(pinch.front(), "6");
  EXPECT_EQ(pinch.back(), "9");
  EXPECT_EQ(std::count(pinch.begin(), pinch.end(), "7"), 0) << "never in";
  // The absolute scale grows above 1.
  double last = 0;
  for (const std::string& e : Seen()) {
    if (e[0] != '8') continue;
    const double scale = std::stod(e.substr(e.find('=') + 1));
    EXPECT_GT(scale, 1);
    EXPECT_GT(scale, last);
    last = scale;
  }
}

TEST_F(GestureTest, TwoTouchesTurningRotateWithoutAJumpAcrossTheYAxis) {
  // Two touches on a circle of radius 30 around (50, 50), turning 4 degrees a frame;
  // the line between them starts 60 degrees short of the positive y axis and crosses it
  // after the rotation has started.
  InputScript s;
  auto at = [](double deg, int* x, int* y) {
    const double r = deg / 57.295776;
    *x = int(std::lround(50 + 30 * std::sin(r)));
    *y = int(std::lround(50 + 30 * std::cos(r)));
  };
  for (int i = 0; i < 26; ++i) {
    int x1, y1, x2, y2;
    at(-60 + 4 * i + 180, &x1, &y1);
    at(-60 + 4 * i, &x2, &y2);
    s.Frame();
    if (i == 0) {
      s.PointerDown(99, 0, 0).PointerDown(1, x1, y1).PointerDown(2, x2, y2);
    } else {
      s.PointerMove(1, x1, y1).PointerMove(2, x2, y2);
    }
  }
  s.Frame().PointerUp(1, 0, 0).PointerUp(2, 0, 0);
  Run(s);
  Idle(2);
  std::vector<double> angles;
  bool started = false, ended = false;
  for (const std::string& e : Seen()) {
    if (e.rfind("10 ", 0) == 0) started = true;
    if (e.rfind("12 ", 0) == 0) ended = true;
    if (e.rfind("11 ", 0) == 0) angles.push_back(std::stod(e.substr(e.find('=') + 1)));
  }
  EXPECT_TRUE(started) << ::testing::PrintToString(Seen());
  EXPECT_TRUE(ended);
  ASSERT_FALSE(angles.empty());
  for (size_t i = 1; i < angles.size(); ++i) EXPECT_LT(std::fabs(angles[i] - angles[i - 1]), 10) << i;
  EXPECT_GT(angles.size(), 10u);
  EXPECT_GT(angles.back(), 30) << "turning one way, no wrap";
  EXPECT_LT(angles.back(), 100);
}

TEST_F(GestureTest, EventsGoToInstancesUnderTheTouchAndToGlobalHandlers) {
  const int watcher = world.AddObject("watcher");
  world.Handle(watcher, EVENT_GESTURE, Gesture_EventSubtype(GESTURE_TAP, true), Record);
  world.Link();
  world.Create(watcher, 500, 500);
  InputScript s;
  s.Frame().MouseMove(150, 150).MouseDown(1, 150, 150).Frame().MouseUp(1, 150, 150);  // outside the pad
  s.Frame();
  s.Frame().MouseMove(50, 50).MouseDown(1, 50, 50).Frame().MouseUp(1, 50, 50);
  Run(s);
  Idle(12);
  EXPECT_EQ(Seen(), (Events{"64 tapcount=1", "0 tapcount=1", "64 tapcount=1"}));
}

// A world whose objects handle no Gesture event when the first pass looks.
class GestureFreeWorld : public kwtest::RunnerTest {
 protected:
  FrameClock clock{16667};
  kwtest::MiniWorld world;
  void SetUp() override {
    clock.Install();
    IO_Init();
    Seen().clear();
    g_GameFile.modernRuntime = true;
    kwtest::InstallSprites();
  }
  void TearDown() override {
    kwtest::UninstallSprites();
    clock.Uninstall();
  }
  void Tap() {
    InputScript s;
    s.Frame().MouseMove(40, 40).MouseDown(1, 40, 40).Frame().MouseUp(1, 40, 40);
    for (int i = 0; i < 12; ++i) s.Frame();
    s.Run([&](int) {
      Gesture_ProcessFrame();
      clock.NextFrame();
    });
  }
};

TEST_F(GestureFreeWorld, NoHandlerAtTheFirstPassMeansNoGesturesForTheRun) {
  const int pad = world.AddObject("pad");
  world.Object(pad)->m_sprite = kwtest::AddSprite(0, 0, 99, 99);
  world.Link();
  Tap();
  // A handler that comes later is never served.
  world.Handle(pad, EVENT_GESTURE, GESTURE_TAP, Record);
  world.Link();
  world.Create(pad, 0, 0);
  Tap();
  EXPECT_EQ(Seen(), std::vector<std::string>{});
  EXPECT_TRUE(g_Gestures.tracks.empty()) << "touches are not even sampled";
}

TEST_F(GestureFreeWorld, TheOlderRuntimeHasNoGestures) {
  g_GameFile.modernRuntime = false;
  const int pad = world.AddObject("pad");
  world.Object(pad)->m_sprite = kwtest::AddSprite(0, 0, 99, 99);
  world.Handle(pad, EVENT_GESTURE, GESTURE_TAP, Record);
  world.Link();
  world.Create(pad, 0, 0);
  Tap();
  EXPECT_EQ(Seen(), std::vector<std::string>{});
  EXPECT_EQ(Gesture_EventSubtype(12, true), 76);
  EXPECT_EQ(Gesture_EventSubtype(13, false), -1);
}

TEST_F(GestureTest, SettingsRoundTripThroughTheBuiltins) {
  Gesture_RegisterFunctions();
  auto call = [](const char* name, std::vector<double> args) {
    std::vector<RValue> values;
    for (double a : args) values.push_back(kwtest::Real(a));
    RValue result = kwtest::Undefined();
    kwtest::CallBuiltin(name, values, &result);
    return RValue_Kind(result) == VALUE_REAL ? RValue_AsReal(&result) : NAN;
  };
  const struct {
    const char* set;
    const char* get;
    double value, read;
  } cases[] = {
      {"gesture_drag_time", "gesture_get_drag_time", 0.2500009, 0.25},  // whole microseconds
      {"gesture_double_tap_time", "gesture_get_double_tap_time", 0.3, 0.3},
      {"gesture_rotate_time", "gesture_get_rotate_time", 1, 1},
      {"gesture_flick_speed", "gesture_get_flick_speed", 3.5, 3.5},
      {"gesture_pinch_angle_away", "gesture_get_pinch_angle_away", 30, 30},
      {"gesture_tap_count", "gesture_get_tap_count", 0, 0},
  };
  EXPECT_EQ(call("gesture_get_drag_time", {}), 0.16);
  EXPECT_EQ(call("gesture_get_tap_count", {}), 1);
  for (const auto& c : cases) {
    call(c.set, {c.value});
    EXPECT_NEAR(call(c.get, {}), c.read, 1e-6) << c.set;
  }
  EXPECT_EQ(g_Gestures.settings.dragTime, 250000);
}

}  // namespace
