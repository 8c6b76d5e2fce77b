// Controller rumble: only controller ports with rumble on get a rumble object, a newer
// request replaces the port's older one, and the object starts the motors of the port's
// controller at its alarm and stops them when its time has run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Files/Object/Event.h"
#include "InputWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

std::vector<std::string>& Motors() {
  static std::vector<std::string> m;
  return m;
}

class Vibration : public kwtest::InputWorld {
 protected:
  std::vector<CInstance*> rumbles;

  void SetUp() override {
    InputWorld::SetUp();
    Motors().clear();
    Function_Replace("gamepad_set_vibration", [](RValue& r, QXObjectBase*, QXObjectBase*, int, RValue* a) {
      char line[64];
      std::snprintf(line, sizeof line, "%g %g %g", RValue_AsReal(&a[0]), RValue_AsReal(&a[1]), RValue_AsReal(&a[2]));
      Motors().push_back(line);
      RValue_SetReal(&r, 0);
    });
    kts::scr_input_setup_ports_mult();
    kts::scr_input_assign_slot_keyboard();
    kts::scr_input_assign_slot_controller(3);
    kts::scr_input_assign_slot_controller(5);
  }
  // Asks for a rumble and notes the rumble object the request made, if any.
  void Vibrate(double port, double left, double right, double time) {
    int newest = -1;
    for (int i = 0; i < int(Count()); ++i) {
      newest = std::max(newest, kwtest::Builtin("instance_find", {kts::obj_controller_vibrate, i}).AsInt());
    }
    kts::scr_input_vibrate_input(port, left, right, time);
    for (int i = 0; i < int(Count()); ++i) {
      const int id = kwtest::Builtin("instance_find", {kts::obj_controller_vibrate, i}).AsInt();
      if (id > newest && (rumbles.empty() || id > rumbles.back()->id)) rumbles.push_back(CInstance_FindById(id));
    }
  }
  static double Count() { return kts::Value(kts::instance_number(kts::obj_controller_vibrate)).AsReal(); }
  static kts::Value Id(CInstance* i) { return kts::Value(double(i->id)); }
  // Moves a rumble's clock timer to one past its time, so that its next step's update
  // reaches the time.
  static void TimeUp(CInstance* r) {
    kwtest::AsSelf as(r);
    kts::scr_timect_set(kts::time + 1);
  }
};

TEST_F(Vibration, OnlyAControllerPortWithRumbleOnGetsARumble) {
  Vibrate(1, 0.5, 0.5, 300);
  ASSERT_EQ(Count(), 1);
  EXPECT_EQ(Show(kts::inputId.of(Id(rumbles[0]))), "1");
  EXPECT_EQ(Show(kts::time.of(Id(rumbles[0]))), "300");
  Vibrate(0, 1, 1, 800);  // the keyboard's
  Vibrate(9, 1, 1, 800);  // a network port's
  g::inputRumbleEnabled[2] = false;
  Vibrate(2, 1, 1, 800);
  EXPECT_EQ(Count(), 1);
  // A request that creates nothing still removes the port's running rumble.
  g::playerInputType[1] = 3;
  Vibrate(1, 1, 1, 800);
  EXPECT_EQ(Count(), 0);
}

TEST_F(Vibration, ANewerRequestReplacesThePortsRumbleAndOthersRunBesideIt) {
  Vibrate(1, 1, 1, 800);
  Vibrate(2, 0.5, 0.5, 300);
  Vibrate(1, 0.8, 0.8, 500);
  ASSERT_EQ(rumbles.size(), 3u);
  EXPECT_EQ(Count(), 2);
  for (CInstance* r : {rumbles[1], rumbles[2]}) Perform_Event(r, r, 2, 0);
  EXPECT_EQ(Motors(), (std::vector<std::string>{"5 0.5 0.5", "3 0.8 0.8"}));
  Perform_Event(rumbles[2], rumbles[2], 3, 0);
  EXPECT_EQ(Count(), 2) << "its time has not run";
  TimeUp(rumbles[2]);
  Perform_Event(rumbles[2], rumbles[2], 3, 0);
  EXPECT_EQ(Motors().back(), "3 0 0");
  EXPECT_EQ(Count(), 1);
}

}  // namespace
