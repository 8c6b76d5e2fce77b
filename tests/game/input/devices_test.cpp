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
  CInstance* saver = nullptr;  // holds the default bindings

  void SetUp() override {
    SettingsWorld::SetUp();
    IO_Init();
    g_Window = GameWindow{};
    saver = Create("obj_input_save");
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

// Every action with a default binding, driven on its own port by a key through the event
// queue and by a button (or trigger) of a virtual controller.
TEST_F(Devices, EveryBoundActionFollowsItsDefaultKeyAndButton) {
  const int index = Host_PadAttachVirtual(true, 6, 15, 0);
  ASSERT_GE(index, 0);
  const int32_t id = Host_PadInstanceOf(index);
  Gamepad_Rescan();
  Http_ProcessRequests();
  InputScript join;
  join.Frame().KeyDown(65).Frame().KeyUp(65).Frame();
  join.Run([&](int) { BeginStep(); });
  Host_PadSetVirtualButton(id, 6, true);  // Start: the controller joins
  Gamepad_Poll();
  BeginStep();
  Host_PadSetVirtualButton(id, 6, false);
  Gamepad_Poll();
  BeginStep();
  ASSERT_EQ(Show(g::playerInputs), "2");
  int keys = -1, pad = -1;
  for (int p = 0; p < 2; ++p) (Show(g::playerInputType[p]) == "1" ? pad : keys) = p;
  ASSERT_GE(keys, 0);
  ASSERT_GE(pad, 0);

  // The controller codes 32769.. onto the virtual pad's buttons; a negative entry is a
  // trigger axis (-1 left, -2 right).
  const std::pair<int, int> padInput[] = {{32769, 0},  {32770, 1},  {32771, 2},  {32772, 3},  {32773, 9},
                                          {32774, 10}, {32775, -1}, {32776, -2}, {32777, 4},  {32778, 6},
                                          {32781, 11}, {32782, 12}, {32783, 13}, {32784, 14}};
  auto padSet = [&](int code, bool down) {
    for (auto [c, b] : padInput) {
      if (c != code) continue;
      if (b >= 0) Host_PadSetVirtualButton(id, b, down);
      else Host_PadSetVirtualAxis(id, b == -1 ? 4 : 5, down ? 32767 : -32768);  // a virtual trigger rests at the low end
      return true;
    }
    return false;
  };
  int driven = 0;
  for (int a = 1; a < 20; ++a) {
    SCOPED_TRACE("action " + std::to_string(a));
    const int key = int(kts::Value(kts::inputDefaultK.of(kts::Value(double(saver->id)))[a]).AsReal());
    if (key != -1) {
      InputScript s;
      // Left Shift reaches the runner as the Shift key, which it splits by side.
      const int sent = key == 160 ? 16 : key;
      s.Frame().KeyDown(sent).Frame().KeyUp(sent).Frame();
      std::vector<std::string> seen;
      s.Run([&](int) {
        BeginStep();
        seen.push_back(Action(a, keys) + " " + Action(a, pad));
      });
      EXPECT_EQ(seen, (std::vector<std::string>{"101 000", "010 000", "000 000"})) << "key " << key;
      ++driven;
    }
    const int button = int(kts::Value(kts::inputDefaultC.of(kts::Value(double(saver->id)))[a]).AsReal());
    if (button != -1) {
      ASSERT_TRUE(padSet(button, true)) << button;
      Gamepad_Poll();
      BeginStep();
      const std::string down = Action(a, pad) + " " + Action(a, keys);
      padSet(button, false);
      Gamepad_Poll();
      BeginStep();
      EXPECT_EQ(down + " / " + Action(a, pad), "101 000 / 010") << "button " << button;
      ++driven;
    }
  }
  EXPECT_EQ(driven, 18 + 16) << "every action but mouse_center has a key; all but three a button";
  ASSERT_TRUE(Host_PadDetachVirtual(index));
  Gamepad_Rescan();
  Http_ProcessRequests();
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
