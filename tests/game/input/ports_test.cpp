// Input ports: the set-ups, devices joining the lowest free port, the full set, releases,
// the switched-off device families, the disconnected test and the controller type.
#include <gtest/gtest.h>

#include "InputWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Ports : public kwtest::InputWorld {
 protected:
  static bool B(const kts::Value& v) { return v.AsReal() > 0.5; }
};

TEST_F(Ports, DevicesJoinTheLowestFreePortUntilAllNineAreTaken) {
  kts::scr_input_setup_ports_mult();
  EXPECT_EQ(Show(g::playerInputs), "0");
  EXPECT_EQ(Show(kts::noNewInputsFor), "300");
  kts::scr_input_assign_slot_controller(5);
  kts::scr_input_assign_slot_keyboard();
  EXPECT_EQ(Show(g::playerInputType[0]), "1");
  EXPECT_EQ(Show(g::playerInputControllerSlot[0]), "5");
  EXPECT_EQ(Show(g::playerInputForController[5]), "0");
  EXPECT_EQ(Show(g::playerInputControllerSlot[1]), "8");
  EXPECT_EQ(Show(g::playerInputForKeyboard), "1");
  for (int s = 0; s < 8; ++s) {
    if (s != 5) kts::scr_input_assign_slot_controller(s);
  }
  EXPECT_EQ(Show(g::playerInputs), "9");
  EXPECT_FALSE(B(kts::acceptingNewPlayers));
  kts::scr_input_assign_slot_controller(6);  // a tenth device changes nothing
  EXPECT_EQ(Show(g::playerInputForController[6]), "7");
  // A released port is taken again before the set grows.
  g::inputI2P = 0;
  for (int i = 0; i < 9; ++i) g::inputI2P[i] = i == 3 ? -1000 : i;
  kts::scr_input_disconnect_unassigned();
  EXPECT_EQ(Show(g::playerInputType[3]), "3");
  EXPECT_EQ(Show(g::playerInputControllerSlot[3]), "-1");
  kts::scr_input_assign_slot_controller(4);
  EXPECT_EQ(Show(g::playerInputControllerSlot[3]), "4");
  EXPECT_EQ(Show(g::playerInputs), "9");
}

TEST_F(Ports, TheSinglePlayerSetUpKeepsTheLastDeviceOnPortZero) {
  g::playerInputType[0] = 1;
  g::playerInputControllerSlot[0] = 2;
  g::playerInputType[1] = 0;
  kts::scr_input_setup_ports_single();
  EXPECT_FALSE(B(g::multiplayerMode));
  EXPECT_EQ(Show(g::playerInputType[0]), "1");
  EXPECT_EQ(Show(g::playerInputControllerSlot[0]), "2");
  EXPECT_EQ(Show(g::playerInputType[1]), "3");
  EXPECT_EQ(Show(g::playerInputForController), "[ 0,0,0,0,0,0,0,0 ]");
  EXPECT_EQ(Show(g::playerInputs), "1");
  EXPECT_EQ(Show(g::inputXAxisIIL[4]), "0");
}

TEST_F(Ports, SwitchedOffFamiliesLoseTheirDevices) {
  kts::scr_input_setup_ports_mult();
  kts::scr_input_assign_slot_keyboard();
  kts::scr_input_assign_slot_controller(1);
  for (int s = 0; s < 8; ++s) g::playerInputControllerPluggedIn[s] = true;
  g::config[39] = 1;
  g::config[40] = 1;
  kts::scr_input_disconnect_disabled();
  EXPECT_EQ(Show(g::playerInputControllerPluggedIn), "[ 0,0,0,0,1,1,1,1 ]");
  EXPECT_EQ(Show(g::playerInputForKeyboard), "-1");
  EXPECT_EQ(Show(g::playerInputType[0]), "3");
  EXPECT_EQ(Show(g::playerInputType[1]), "1") << "found disconnected by the next Begin Step";
  EXPECT_TRUE(B(kts::scr_input_check_disconnected(1)));
}

TEST_F(Ports, DisconnectedTestAndControllerType) {
  struct Case {
    int type, slot;
    bool plugged, ps4;
    bool disconnected;
    const char* kind;
  };
  const Case cases[] = {
      {0, 8, false, false, false, "1"}, {2, -1, false, false, false, "4"}, {3, -1, false, false, false, "0"},
      {1, 2, true, false, false, "2"},  {1, 5, true, false, false, "3"},   {1, 2, true, true, false, "3"},
      {1, 2, false, false, true, "2"},  {1, -1, true, false, true, "2"},   {1, 8, true, false, true, "3"},
      {7, 0, true, false, false, "undefined"},
  };
  for (const Case& c : cases) {
    g::playerInputType[4] = c.type;
    g::playerInputControllerSlot[4] = c.slot;
    for (int s = 0; s < 8; ++s) g::playerInputControllerPluggedIn[s] = c.plugged;
    g::config[37] = c.ps4;
    EXPECT_EQ(B(kts::scr_input_check_disconnected(4)), c.disconnected) << c.type << " " << c.slot;
    EXPECT_EQ(Show(kts::scr_input_get_controller_type(4)), c.kind) << c.type << " " << c.slot;
  }
}

}  // namespace
