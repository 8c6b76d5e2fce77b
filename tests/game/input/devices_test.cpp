// The input controller on the runner's own devices: keys pushed through the window's
// event queue, and an SDL virtual controller announced, read and lost through the pad
// events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Files/IO/Gamepad.h"
#include "Files/IO/IO.h"
#include "Files/Object/Event.h"
#include "Files/Run/Async.h"
#include "Window.h"
#include "fixtures/InputScript.h"
#include "game/input/input.h"
#include "game/settings/SettingsWorld.h"
#include "host/HostGamepad.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Devices : public kwtest::SettingsWorld {
 protected:
  CInstance* controller = nullptr;

  void SetUp() override {
    SettingsWorld::SetUp();
    IO_Init();
    g_Window = GameWindow{};
    Create("obj_input_save");
    for (int p = 0; p < 4; ++p) g::playerRemove[0][p] = false;
    g::hbCanUse = true;
    g::trailerMode = false;
    g::mouseMoved = false;
    g::mouseLC = false;
    g::mouseRC = false;
    g::mouseMC = false;
    for (int i : {37, 38, 39, 40, 41}) g::config[i] = 0;
    controller = Create("obj_input_controller");
    Perform_Event(controller, controller, 7, 4);  // Room Start: the multiplayer set-up
    kts::noNewInputsFor.of(Self()) = 0;
  }
  void TearDown() override {
    Gamepad_Quit();
    SettingsWorld::TearDown();
  }
  kts::Value Self() const { return kts::Value(double(controller->id)); }
  void BeginStep() { Perform_Event(controller, controller, 3, 1); }
  // Pressed, released and held of an action on a port, as "prh".
  static std::string Action(int action, int port) {
    std::string s;
    for (int mode : {0, 1, 2}) s += kts::scr_input_check_i(action, mode, port).AsReal() > 0.5 ? '1' : '0';
    return s;
  }
};

TEST_F(Devices, KeysFromTheEventQueueJoinAndDriveThePort) {
  InputScript s;
  s.Frame().KeyDown(65)  // any key: the keyboard joins
      .Frame().KeyUp(65)
      .Frame().KeyDown(90)  // Z: confirm and attack 0
      .Frame()
      .Frame().KeyUp(90)
      .Frame().KeyDown(38).KeyDown(88);  // up and cancel in one frame
  std::vector<std::string> seen;
  s.Run([&](int) {
    BeginStep();
    seen.push_back(Show(g::playerInputForKeyboard) + " " + Action(12, 0) + " " + Action(7, 0) + " " + Action(1, 0) +
                   " " + Action(14, 0));
  });
  EXPECT_EQ(seen, (std::vector<std::string>{"0 000 000 000 000", "0 000 000 000 000", "0 101 101 000 000",
                                            "0 001 001 000 000", "0 010 010 000 000", "0 000 000 101 101"}));
  EXPECT_TRUE(kts::scr_input_check(1, 0).AsReal() > 0.5) << "folded into any port";
}

TEST_F(Devices, AVirtualControllerIsAnnouncedJoinsIsReadAndIsLost) {
  const int index = Host_PadAttachVirtual(true, 6, 15, 0);
  ASSERT_GE(index, 0);
  const int32_t id = Host_PadInstanceOf(index);
  Gamepad_Rescan();
  Http_ProcessRequests();  // the pad event reaches the controller's system event
  EXPECT_EQ(Show(g::playerInputControllerPluggedIn[0]), "1");
  EXPECT_EQ(Show(g::playerInputs), "0");

  Host_PadSetVirtualButton(id, 6, true);  // Start
  Gamepad_Poll();
  BeginStep();
  EXPECT_EQ(Show(g::playerInputs), "1");
  EXPECT_EQ(Show(g::playerInputType[0]), "1");
  EXPECT_EQ(Show(g::playerInputControllerSlot[0]), "0");

  Host_PadSetVirtualButton(id, 6, false);
  Host_PadSetVirtualButton(id, 1, true);  // B: cancel
  Gamepad_Poll();
  BeginStep();
  EXPECT_EQ(Action(14, 0), "101");
  EXPECT_EQ(Action(18, 0), "010") << "Start let go";
  // The stick inside the dead zone the pad event set reads nothing; past it, left.
  Host_PadSetVirtualAxis(id, 0, -6000);
  Gamepad_Poll();
  BeginStep();
  EXPECT_EQ(Show(kts::scr_input_check_axis_value_i(32785, 0)), "0");
  Host_PadSetVirtualAxis(id, 0, -32768);
  Gamepad_Poll();
  BeginStep();
  EXPECT_LT(kts::scr_input_check_axis_value_i(32785, 0).AsReal(), -0.99);

  ASSERT_TRUE(Host_PadDetachVirtual(index));
  Gamepad_Rescan();
  Gamepad_Poll();
  Http_ProcessRequests();
  EXPECT_EQ(Show(g::playerInputControllerPluggedIn[0]), "0");
  EXPECT_EQ(Show(g::playerInputForController[0]), "-1");
  BeginStep();
  EXPECT_EQ(Show(g::playerInputType[0]), "3") << "the port is free again";
}

TEST_F(Devices, PadEventsOfASwitchedOffFamilyAreIgnored) {
  g::config[39] = 1;  // the first four pads are off
  const int index = Host_PadAttachVirtual(true, 6, 15, 0);
  ASSERT_GE(index, 0);
  Gamepad_Rescan();
  Http_ProcessRequests();
  EXPECT_EQ(Show(g::playerInputControllerPluggedIn[0]), "0");
  ASSERT_TRUE(Host_PadDetachVirtual(index));
  Gamepad_Rescan();
  Http_ProcessRequests();
}

}  // namespace
