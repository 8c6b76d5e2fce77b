#pragma once
// The world of the game-time, window and camera tests: the game loaded with the
// controllers at their game indices (so `with` on an object index reaches them), a frame
// clock as the runtime's clock, the battle flow's pause and hit-stop as stand-ins written
// from their description, views 0 and 1 with cameras of their own,
// and the window, display and surface built-ins replaced by a recorder whose
// answers (display size, focus, full screen) the test sets.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Files/Code/Conversion.h"
#include "Files/Code/Function.h"
#include "Files/Object/Event.h"
#include "Files/Room/Room.h"
#include "Files/Run/Step.h"
#include "fixtures/FrameClock.h"
#include "fixtures/game/GameWorld.h"
#include "game/presentation/presentation.h"
#include "game/settings/settings.h"

namespace kwtest {

struct FakeWindow {
  // Every recorded call, "name arg arg ..." (numbers in full).
  std::vector<std::string> calls;
  double displayWidth = 1920, displayHeight = 1080;
  bool focus = true;
  bool fullscreen = false;  // what window_get_fullscreen answers
  static FakeWindow& Get() {
    static FakeWindow w;
    return w;
  }
  // A property of a view by its legacy code, through the real views and cameras.
  double View(int view, int property) const { return kts::compat_view_get(property, view).AsReal(); }
  void SetView(int view, int property, double value) { kts::compat_view_set(property, view, value); }
};

namespace fakewindow {
inline std::string Text(const RValue* v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", RValue_ToReal(v));
  return text;
}
inline void Record(const char* name, int argc, const RValue* args) {
  std::string line = name;
  for (int i = 0; i < argc; ++i) line += " " + Text(&args[i]);
  FakeWindow::Get().calls.push_back(line);
}
#define KWTEST_WINDOW_RECORDER(fname, text)                                                 \
  inline void fname(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) { \
    Record(text, argc, args);                                                               \
    RValue_SetReal(&result, 0);                                                             \
  }
KWTEST_WINDOW_RECORDER(SetSize, "window_set_size")
KWTEST_WINDOW_RECORDER(Center, "window_center")
KWTEST_WINDOW_RECORDER(SetSizeable, "window_set_sizeable")
KWTEST_WINDOW_RECORDER(SurfaceResize, "surface_resize")
KWTEST_WINDOW_RECORDER(SetGuiSize, "display_set_gui_size")
KWTEST_WINDOW_RECORDER(DisplayReset, "display_reset")
#undef KWTEST_WINDOW_RECORDER
inline void SetFullscreen(RValue& result, QXObjectBase*, QXObjectBase*, int argc, RValue* args) {
  Record("window_set_fullscreen", argc, args);
  RValue_SetReal(&result, 0);
}
inline void GetFullscreen(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetBool(&r, FakeWindow::Get().fullscreen);
}
inline void HasFocus(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetBool(&r, FakeWindow::Get().focus);
}
inline void DisplayWidth(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&r, FakeWindow::Get().displayWidth);
}
inline void DisplayHeight(RValue& r, QXObjectBase*, QXObjectBase*, int, RValue*) {
  RValue_SetReal(&r, FakeWindow::Get().displayHeight);
}
}  // namespace fakewindow

// The battle flow's pause and hit-stop, as the game's pause and hit-stop describe them.
namespace battleflow {
namespace g = kts::global;
inline void Pause(bool on) {
  if (kts::Value(g::isPaused) == kts::Value(on)) return;
  if (on) {
    if (g::frameStopTime > 0) g::totalPauseTime += (kts::current_time - g::roomStartTime) - g::lastRecordedTime;
    g::lastRecordedTime = kts::current_time - g::roomStartTime;
  } else {
    g::totalPauseTime += (kts::current_time - g::roomStartTime) - g::lastRecordedTime;
  }
  g::frameStopTime = 0;
  g::isPaused = on;
}
inline void FrameStop(double d) {
  if (!kts::scr_should_update()) return;
  g::lastRecordedTime = kts::current_time - g::roomStartTime;
  kts::Value duration = d;
  if (g::gameTimeSpeed > 1) duration = duration / g::gameTimeSpeed;
  g::frameStopTime = kts::current_time + duration;
}
}  // namespace battleflow

class ClockWorld : public GameWorld {
 protected:
  FrameClock clock{20000, 5000000};
  CInstance* manager = nullptr;
  CInstance* timed = nullptr;  // an instance that carries timers

  void SetUp() override {
    clock.Install();
    GameWorld::SetUp();
    FakeWindow::Get() = FakeWindow{};
    std::vector<ObjectSpec> objects;
    static std::vector<std::string> names;
    names.clear();
    for (int i = 0; i <= kts::obj_viewController + 1; ++i) names.push_back("obj_place_" + std::to_string(i));
    names[kts::obj_time_manager] = "obj_time_manager";
    names[kts::obj_resolutionController] = "obj_resolutionController";
    names[kts::obj_stage_3d] = "obj_stage_3d";
    names[kts::obj_viewController] = "obj_viewController";
    names[kts::obj_viewController + 1] = "obj_timed";
    for (const std::string& n : names) objects.push_back({n.c_str()});
    Load(objects);

    Function_Replace("window_set_size", fakewindow::SetSize);
    Function_Replace("window_center", fakewindow::Center);
    Function_Replace("window_set_sizeable", fakewindow::SetSizeable);
    Function_Replace("window_set_fullscreen", fakewindow::SetFullscreen);
    Function_Replace("window_get_fullscreen", fakewindow::GetFullscreen);
    Function_Replace("window_has_focus", fakewindow::HasFocus);
    Function_Replace("surface_resize", fakewindow::SurfaceResize);
    Function_Replace("display_get_width", fakewindow::DisplayWidth);
    Function_Replace("display_get_height", fakewindow::DisplayHeight);
    Function_Replace("display_set_gui_size", fakewindow::SetGuiSize);
    Function_Replace("display_reset", fakewindow::DisplayReset);
    // Views 0 and 1 show cameras of their own, at 0, 0 with no size.
    for (int view : {0, 1}) {
      kts::view_set_camera(view, kts::camera_create());
      FakeWindow::Get().SetView(view, 10, 0);
    }

    namespace g = kts::global;
    g::config = 0;
    for (int i = 0; i < 42; ++i) g::config[i] = 0;
    g::config[8] = 1600;
    g::config[9] = 900;
    g::config[11] = 60;
    g::config[12] = 2;
    g::multiStart = false;
    g::multiStartResize = true;
    g::isLoading = false;
    g::uiState = 0;
    BattleRoom();
    g::gameResX = 1920;
    g::gameResY = 1080;
    g::resolutionX = 1600;
    g::resolutionY = 900;
    g::percentStepGt = 0;
    g::percentStepCt = 0;
    g_Room.currentIndex = 2;

    timed = Create("obj_timed");
    self_ = std::make_unique<AsSelf>(timed);
    kts::scr_reset_game_time();
  }
  void TearDown() override {
    self_.reset();
    GameWorld::TearDown();
    clock.Uninstall();
  }

  // The battle field and view as the start-up initialiser leaves them.
  static void BattleRoom() {
    namespace g = kts::global;
    g::bfZoom = 1;
    g::bfZoomTarget = 1;
    g::bfZoomLerpSpeed = 30;
    g::bfWidthDef = 1920;
    g::bfHeightDef = 1080;
    g::bfWidth = 1920;
    g::bfHeight = 1080;
    g::bfCenterX = 960;
    g::bfCenterY = 540;
    g::bfMinX = 0;
    g::bfMinY = 0;
    g::bfMaxX = 1920;
    g::bfMaxY = 1080;
    g::viewX = 960;
    g::viewY = 540;
    g::viewZoom = 1;
    g::viewWidthDef = 1920;
    g::viewHeightDef = 1080;
    g::viewWidth = 1920;
    g::viewHeight = 1080;
  }

  // The time manager, made with its room (Create, then Room Start).
  void MakeManager() {
    manager = Create("obj_time_manager");
    Perform_Event(manager, manager, EVENT_OTHER, 4);
  }
  // One frame of the game: the clock moves, then the runner's whole step.
  void Frame(int64_t micros = 0) {
    clock.Advance(micros ? micros : clock.Step());
    Run_Step();
  }
  static double Real(const kts::Value& v) { return v.AsReal(); }
  static double Now() { return Real(kts::current_time); }
  static std::vector<std::string>& Calls() { return FakeWindow::Get().calls; }

 private:
  std::unique_ptr<AsSelf> self_;
};

}  // namespace kwtest
