// The sampling pass: keys and buttons onto the actions of their own port only, the input
// lock, the pause, direction taps from the stick, the mouse buttons and the keyboard port's
// bookkeeping.
#include <gtest/gtest.h>

#include "InputWorld.h"

namespace {
namespace g = kts::global;
using kwtest::Show;

class Sampling : public kwtest::InputWorld {
 protected:
  // Port 0 the keyboard, port 1 the controller in slot 2.
  void TwoPorts() {
    kts::scr_input_setup_ports_mult();
    kts::scr_input_assign_slot_keyboard();
    kts::scr_input_assign_slot_controller(2);
  }
  static bool B(const kts::Value& v) { return v.AsReal() > 0.5; }
};

TEST_F(Sampling, KeysAndButtonsDriveTheActionsOfTheirOwnPortOnly) {
  TwoPorts();
  dev.Press(90);                 // Z: "a0" and "confirm" on the keyboard
  dev.HoldButton(2, 32770);      // B: "a2" and "cancel" on a controller
  dev.PressButton(0, 32769);     // a pad no port drives
  kts::scr_input_controller_update_all();
  EXPECT_TRUE(B(kts::scr_input_check_i(7, 0, 0)));
  EXPECT_TRUE(B(kts::scr_input_check_confirm_i(0, 0)));
  EXPECT_FALSE(B(kts::scr_input_check_i(7, 0, 1)));
  EXPECT_TRUE(B(kts::scr_input_check_i(9, 2, 1)));
  EXPECT_TRUE(B(kts::scr_input_check_cancel_i(2, 1)));
  EXPECT_FALSE(B(kts::scr_input_check_i(9, 2, 0)));
  EXPECT_FALSE(B(kts::scr_input_check_i(8, 0, 1))) << "slot 0's press";
  EXPECT_TRUE(B(kts::scr_input_check(12, 0)));
  EXPECT_TRUE(B(kts::scr_input_check(14, 2)));
  // The keyboard's row holds key codes: a pad button with the code of a bound key is no key.
  dev.Clear();
  dev.PressButton(2, 90);
  kts::scr_input_controller_update_all();
  EXPECT_FALSE(B(kts::scr_input_check(12, 0)));
  dev.Release(90);
  kts::scr_input_controller_update_all();
  EXPECT_TRUE(B(kts::scr_input_check_i(12, 1, 0)));
}

TEST_F(Sampling, ALockedPortIsBlankExceptToTheLockFreeChecks) {
  TwoPorts();
  g::inputLock[0] = true;
  dev.Press(90);
  kts::scr_input_controller_update_all();
  EXPECT_FALSE(B(kts::scr_input_check(12, 0)));
  EXPECT_FALSE(B(kts::scr_input_check_confirm_i(0, 0)));
  EXPECT_TRUE(B(kts::scr_input_check_confirm_iil(0, 0)));
  EXPECT_EQ(Show(g::inputNonLockNum), "1");
  EXPECT_EQ(kts::Value(g::inputNonLockBin).AsInt64(), 2);
}

TEST_F(Sampling, APauseBlanksThePortsButKeepsTheFolds) {
  TwoPorts();
  dev.Hold(37);
  dev.axes[{2, 32785}] = 0.5;
  kts::scr_input_controller_update_all();
  dev.paused = true;
  kts::scr_input_controller_update_all();
  EXPECT_FALSE(B(kts::scr_input_check_i(3, 2, 0)));
  EXPECT_EQ(kts::scr_input_check_axis_value_i(32785, 1).AsReal(), 0);
  EXPECT_TRUE(B(kts::scr_input_check(3, 2)));
  EXPECT_TRUE(B(kts::scr_input_check_iil(3, 2, 0)));
}

TEST_F(Sampling, TheStickTapsOncePerPushFromRest) {
  TwoPorts();
  struct Pass {
    double x;
    bool right, left;
  };
  // From a reset the stick must be seen at rest before a push counts; right to left with
  // no rest between gives no tap.
  const Pass passes[] = {{0.5, false, false},  {0, false, false},     {0.5, true, false}, {0.5, false, false},
                         {-0.5, false, false}, {0, false, false},     {0.3, false, false}, {-0.31, false, true},
                         {0, false, false},    {0.30001, false, false}};
  int n = 0;
  for (const Pass& p : passes) {
    dev.axes[{2, 32785}] = p.x;
    kts::scr_input_controller_update_all();
    EXPECT_EQ(B(kts::scr_input_check_i(4, 0, 1)), p.right) << "pass " << n;
    EXPECT_EQ(B(kts::scr_input_check_i(3, 0, 1)), p.left) << "pass " << n;
    EXPECT_FALSE(B(kts::scr_input_check_i(4, 2, 1))) << "taps press only";
    ++n;
  }
  dev.axes[{2, 32786}] = 0;
  kts::scr_input_controller_update_all();
  dev.axes[{2, 32786}] = 0.9;
  kts::scr_input_controller_update_all();
  EXPECT_TRUE(B(kts::scr_input_check_i(2, 0, 1)));
  EXPECT_EQ(kts::scr_input_check_axis_value_i(32786, 1).AsReal(), 0.9);
}

TEST_F(Sampling, MouseButtonsAddTheirActionsToTheKeyboardPortWhileAbilitiesAreUsable) {
  TwoPorts();
  g::mouseLC = true;
  g::mouseLH = true;
  g::mouseRR = true;
  kts::scr_input_controller_update_all();
  EXPECT_TRUE(B(kts::scr_input_check_i(5, 0, 0)));
  EXPECT_TRUE(B(kts::scr_input_check_i(5, 2, 0)));
  EXPECT_TRUE(B(kts::scr_input_check_i(6, 1, 0)));
  EXPECT_FALSE(B(kts::scr_input_check_i(5, 0, 1)));
  g::hbCanUse = false;
  kts::scr_input_controller_update_all();
  EXPECT_FALSE(B(kts::scr_input_check_i(5, 0, 0)));
  g::hbCanUse = true;
  g::config[16] = 0;
  kts::scr_input_controller_update_all();
  EXPECT_FALSE(B(kts::scr_input_check_i(5, 0, 0)));
}

TEST_F(Sampling, ASecondKeyboardPortBecomesAControllerPort) {
  TwoPorts();
  g::playerInputType[1] = 0;
  kts::scr_input_controller_update_all();
  EXPECT_EQ(Show(g::playerInputType[1]), "1");
  EXPECT_EQ(Show(g::playerInputForKeyboard), "0");
}

TEST_F(Sampling, ControllerActivityCountsHeldButtonsAndLeaningSticks) {
  struct Case {
    int code;
    double value;
    bool active;
  };
  const Case cases[] = {{32780, 1, true},   {32769, 1, true},      {32785, 0.26, true}, {32786, -0.3, true},
                        {32785, 0.25, false}, {32787, 0.9, false}, {0, 0, false}};
  for (const Case& c : cases) {
    dev.Clear();
    if (c.code >= 32785) {
      dev.axes[{3, c.code}] = c.value;
    } else if (c.code > 0) {
      dev.HoldButton(3, c.code);
    }
    EXPECT_EQ(B(kts::scr_input_controller_any(3)), c.active) << c.code << " " << c.value;
  }
}

TEST_F(Sampling, ATrailerRecordingOnTheHostLeavesTheKeyboardPortAsItStood) {
  TwoPorts();
  g::trailerMode = true;
  const struct {
    int obState;  // 0 offline, 1 host, 2 client
    bool kept;
  } cases[] = {{1, true}, {0, false}, {2, false}};
  for (const auto& c : cases) {
    g::obState = 0;
    dev.Clear();
    dev.Hold(90);
    kts::scr_input_controller_update_all();  // confirm held on the keyboard
    g::obState = c.obState;
    dev.Clear();
    dev.HoldButton(2, 32770);
    kts::scr_input_controller_update_all();  // the key let go
    EXPECT_EQ(B(kts::scr_input_check_i(12, 2, 0)), c.kept) << c.obState;
    EXPECT_TRUE(B(kts::scr_input_check_i(14, 2, 1))) << "the controller port follows its pad";
  }
}

}  // namespace
