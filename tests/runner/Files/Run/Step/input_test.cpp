// The input stages: keyboard events from the current key state, instance mouse
// events (hit-tested, global, enter and leave, wheel) and legacy joystick events.
#include <string>
#include <vector>

#include "Files/Graphics_API/DisplayM.h"
#include "runner/Files/Run/Step/StepWorld.h"

namespace {
using kwtest::StepWorld;
using kwtest::Trace;
typedef std::vector<std::string> Lines;

class KeyboardTest : public StepWorld {
 protected:
  void SetUp() override {
    StepWorld::SetUp();
    const int k = world.AddObject("k");
    for (int type : {EVENT_KEYBOARD, EVENT_KEYPRESS, EVENT_KEYRELEASE}) {
      for (int subtype : {0, 1, 5, (int)'A'}) world.Handle(k, type, subtype);
    }
    world.Link();
    world.Create(k);
  }
  Lines Stage() {
    Trace().clear();
    Step_KeyboardEvents();
    return Trace();
  }
};

TEST_F(KeyboardTest, KeysRaiseTheirEventsAndTheAnyKeyEvents) {
  EXPECT_EQ(Stage(), (Lines{"k:5.0@k", "k:9.0@k", "k:10.0@k"}));
  // Pressed and released between two frames: all three once.
  g_IO.current.keyPressed['A'] = 1;
  g_IO.current.keyReleased['A'] = 1;
  EXPECT_EQ(Stage(), (Lines{"k:5.65@k", "k:9.65@k", "k:10.65@k", "k:5.1@k", "k:9.1@k", "k:10.1@k"}));
  IO_Init();
  g_IO.current.keyDown['A'] = 1;  // held
  EXPECT_EQ(Stage(), (Lines{"k:5.65@k", "k:5.1@k", "k:9.0@k", "k:10.0@k"}));
  // Codes below 8 are recorded but raise nothing.
  IO_Init();
  g_IO.current.keyDown[5] = g_IO.current.keyPressed[5] = 1;
  EXPECT_EQ(Stage(), (Lines{"k:5.0@k", "k:9.0@k", "k:10.0@k"}));
  // The any-key flags input playback restores count as keys.
  IO_Init();
  g_IO.current.anyKeyPressed = 1;
  EXPECT_EQ(Stage(), (Lines{"k:5.1@k", "k:9.1@k", "k:10.0@k"}));
}

class MouseTest : public StepWorld {
 protected:
  CInstance* left = nullptr;
  CInstance* right = nullptr;

  void SetUp() override {
    StepWorld::SetUp();
    // Two objects with every mouse event: "L" sits under the mouse, "R" does not.
    const int l = world.AddObject("L");
    const int r = world.AddObject("R");
    for (int o : {l, r}) {
      for (int subtype : {0, 3, 4, 7, 10, 11, 12, 13, 50, 53, 56, 60, 61}) world.Handle(o, EVENT_MOUSE, subtype);
    }
    world.Link();
    left = world.Create(l, 10, 0);
    right = world.Create(r, 90, 0);
    // 30 x 10 from the position: the mouse at (20, 0) is over L where it starts only.
    kwtest::InstallSprites();
    const int sprite = kwtest::AddSprite(0, 0, 29, 9);
    left->SetSpriteIndex(sprite);
    right->SetSpriteIndex(sprite);
    g_IO.current.x[0] = g_IO.pending.mouseX = 20;
  }
  void TearDown() override {
    kwtest::UninstallSprites();
    StepWorld::TearDown();
  }
  Lines Stage() {
    Trace().clear();
    Step_InstanceMouseEvents();
    IO_Update();  // the next frame: pressed, released and wheel flags go
    return Trace();
  }
};

TEST_F(MouseTest, ButtonEventsHitTestedAndGlobalInTheRuntimesOrder) {
  // No button: the no-button event under the mouse; L is entered.
  EXPECT_EQ(Stage(), (Lines{"L:6.3@L", "L:6.10@L"}));
  // Older runtime: held events before the pressed ones.
  g_IO.pending.buttonDown[0] = g_IO.pending.buttonPressed[0] = 1;
  IO_StartFrame();
  EXPECT_EQ(Stage(), (Lines{"L:6.0@L", "L:6.50@L", "R:6.50@R", "L:6.4@L", "L:6.12@L", "R:6.12@R", "L:6.53@L",
                            "R:6.53@R"}));
  // Current runtime: pressed first.
  g_GameFile.modernRuntime = true;
  g_IO.current.buttonPressed[0] = 1;
  EXPECT_EQ(Stage(), (Lines{"L:6.4@L", "L:6.12@L", "R:6.12@R", "L:6.53@L", "R:6.53@R", "L:6.0@L", "L:6.50@L",
                            "R:6.50@R"}));
  // Released with L moved away: global release events, L is left, and the wheel.
  left->SetPosition(90, 0);
  g_IO.current.buttonDown[0] = g_IO.pending.buttonDown[0] = 0;
  g_IO.current.buttonReleased[0] = 1;
  g_IO.current.wheelUp[0] = 1;
  EXPECT_EQ(Stage(), (Lines{"L:6.13@L", "R:6.13@R", "L:6.56@L", "R:6.56@R", "L:6.11@L", "L:6.60@L", "R:6.60@R"}));
  // Outside and staying outside: nothing more.
  EXPECT_EQ(Stage(), (Lines{}));
  // Back under the mouse: entered again.
  left->SetPosition(10, 0);
  EXPECT_EQ(Stage(), (Lines{"L:6.3@L", "L:6.10@L"}));
}

TEST_F(MouseTest, WithoutSpritesNothingIsUnderTheMouse) {
  kwtest::UninstallSprites();
  g_IO.current.buttonPressed[0] = 1;
  g_IO.current.wheelDown[0] = 1;
  EXPECT_EQ(Stage(), (Lines{"L:6.50@L", "R:6.50@R", "L:6.12@L", "R:6.12@R", "L:6.53@L", "R:6.53@R", "L:6.61@L",
                            "R:6.61@R"}));
}

TEST_F(MouseTest, TheMouseIsHitTestedAtItsRoomPosition) {
  // A window twice the room's size: the mouse at window x 60 is over room x 30, on L.
  const DisplayState saved = g_Display;
  g_Display.windowWidth = world.Room().m_width * 2;
  g_Display.windowHeight = world.Room().m_height * 2;
  g_IO.current.x[0] = 60;
  EXPECT_EQ(Stage(), (Lines{"L:6.3@L", "L:6.10@L"}));
  EXPECT_EQ(g_Step.mouseX, 30);
  // Window x 200 is room x 100, over R.
  g_IO.current.x[0] = 200;
  EXPECT_EQ(Stage(), (Lines{"R:6.3@R", "R:6.10@R", "L:6.11@L"}));
  g_Display = saved;
}

class JoystickTest : public StepWorld {
 protected:
  static int probes;
  static LegacyJoystickState states[2];
  static bool readable[2];

  void SetUp() override {
    StepWorld::SetUp();
    probes = 0;
    states[0] = LegacyJoystickState{0, 32768, 0x4};      // left, button 3
    states[1] = LegacyJoystickState{32768, 60000, 0x81};  // down, buttons 1 and 8
    readable[0] = readable[1] = true;
    kwtest::Fakes().Joystick_GetPos = [](int j) {
      ++probes;
      return j == 0 || j == 1;
    };
    kwtest::Fakes().Joystick_GetPosEx = [](int j, LegacyJoystickState* s) {
      *s = states[j];
      return readable[j];
    };
  }
  void Handle() {
    const int o = world.AddObject("j");
    for (int subtype : {16, 17, 23, 34, 36, 43}) world.Handle(o, EVENT_MOUSE, subtype);
    world.Link();
    world.Create(o);
  }
  Lines Stage() {
    Trace().clear();
    Step_JoystickEvents();
    return Trace();
  }
};
int JoystickTest::probes = 0;
LegacyJoystickState JoystickTest::states[2];
bool JoystickTest::readable[2];

TEST_F(JoystickTest, DirectionsAndButtonsOfBothJoysticks) {
  Handle();
  EXPECT_EQ(Stage(), (Lines{"j:6.16@j", "j:6.23@j", "j:6.34@j", "j:6.36@j", "j:6.43@j"}));
  readable[0] = false;  // a failed read skips that joystick
  states[1].y = 32768;
  EXPECT_EQ(Stage(), (Lines{"j:6.36@j", "j:6.43@j"}));
  EXPECT_EQ(probes, 2);  // presence is probed once
}

TEST_F(JoystickTest, NoHandlersAtTheFirstStepOrNoDirectInputSwitchTheStageOff) {
  Stage();  // nothing handles a joystick event yet: decided for the run
  Handle();
  EXPECT_EQ(Stage(), (Lines{}));
  EXPECT_EQ(probes, 0);
  Step_Reset();
  g_Options.noDirectInput = true;
  EXPECT_EQ(Stage(), (Lines{}));
  EXPECT_EQ(probes, 0);
  g_Options.noDirectInput = false;
  kwtest::Fakes().Joystick_GetPos = [](int) { return false; };  // none plugged in
  EXPECT_EQ(Stage(), (Lines{}));
}
}  // namespace
