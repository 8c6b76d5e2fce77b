// The input controller's Begin Step: the quiet window, the single-player device switch,
// one join per step in multiplayer, and a lost controller reopening the joins.
#include <gtest/gtest.h>

#include "Files/Object/Event.h"
#include "InputWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Controller : public kwtest::InputWorld {
 protected:
  CInstance* controller = nullptr;

  void SetUp() override {
    InputWorld::SetUp();
    g::mouseMoved = false;
    g::mouseLC = false;
    g::mouseRC = false;
    g::mouseMC = false;
    g::config[41] = 0;
    controller = Create("obj_input_controller");
  }
  void RoomStart(bool handheld) {
    g::config[41] = handheld;
    Perform_Event(controller, controller, 7, 4);
    // The quiet window is over.
    kts::noNewInputsFor.of(kts::Value(double(controller->id))) = 0;
  }
  void BeginStep() { Perform_Event(controller, controller, 3, 1); }
};

TEST_F(Controller, NothingJoinsOrIsSampledInTheQuietWindow) {
  RoomStart(false);
  const kts::Value self(double(controller->id));
  kts::noNewInputsFor.of(self) = 300;
  kts::noNewInputsAt.of(self) = kts::Value(kts::current_time) + 100000;
  dev.Hold(65);
  BeginStep();
  EXPECT_EQ(Show(g::playerInputs), "0");
  kts::noNewInputsAt.of(self) = kts::Value(kts::current_time) - 1000;
  BeginStep();
  EXPECT_EQ(Show(g::playerInputs), "1");
}

TEST_F(Controller, SinglePlayerPortZeroFollowsTheDeviceUsedLast) {
  RoomStart(true);
  for (int s = 0; s < 8; ++s) g::playerInputControllerPluggedIn[s] = true;
  dev.Press(90);
  BeginStep();
  EXPECT_EQ(Show(g::playerInputType[0]), "0");
  EXPECT_EQ(Show(g::playerInputControllerSlot[0]), "8");
  EXPECT_TRUE(kts::scr_input_check_confirm_i(0, 0).AsReal() > 0.5);
  // Two controllers and the keyboard in one step: the highest slot wins.
  dev.HoldButton(1, 32769);
  dev.HoldButton(6, 32769);
  BeginStep();
  EXPECT_EQ(Show(g::playerInputType[0]), "1");
  EXPECT_EQ(Show(g::playerInputControllerSlot[0]), "6");
  // The keyboard still acts on port 0.
  EXPECT_TRUE(kts::scr_input_check_i(7, 0, 0).AsReal() > 0.5);
}

TEST_F(Controller, MultiplayerJoinsOneDevicePerStepAndALostControllerReopensJoining) {
  RoomStart(false);
  for (int s = 0; s < 8; ++s) g::playerInputControllerPluggedIn[s] = true;
  dev.Hold(65);
  dev.HoldButton(2, 32778);
  BeginStep();
  EXPECT_EQ(Show(g::playerInputs), "1");
  EXPECT_EQ(Show(g::playerInputForKeyboard), "0");
  BeginStep();
  EXPECT_EQ(Show(g::playerInputs), "2");
  EXPECT_EQ(Show(g::playerInputForController[2]), "1");
  BeginStep();  // no new device: the pass samples
  EXPECT_TRUE(kts::scr_input_check_i(18, 2, 1).AsReal() > 0.5);
  // Fill every port, then lose one controller.
  for (int s : {0, 1, 3, 4, 5, 6, 7}) {
    dev.HoldButton(s, 32769);
    BeginStep();
  }
  EXPECT_EQ(Show(g::playerInputs), "9");
  BeginStep();
  EXPECT_FALSE(kts::Value(kts::acceptingNewPlayers.of(kts::Value(double(controller->id)))).AsReal() > 0.5);
  g::playerInputControllerPluggedIn[2] = false;
  g::playerInputForController[2] = -1;
  BeginStep();
  EXPECT_EQ(Show(g::playerInputType[1]), "3");
  EXPECT_EQ(Show(g::playerInputControllerSlot[1]), "-1");
  BeginStep();
  EXPECT_TRUE(kts::Value(kts::acceptingNewPlayers.of(kts::Value(double(controller->id)))).AsReal() > 0.5);
}

}  // namespace
