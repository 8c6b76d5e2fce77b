// The checks: modes, ports that are not local, the input lock, removed players, the
// confirm and cancel pairs and the axes, read from arrays a test fills by hand.
#include <gtest/gtest.h>

#include "game/input/input.h"
#include "game/settings/SettingsWorld.h"

namespace {
namespace g = kts::global;
using kts::Value;

class Checks : public kwtest::SettingsWorld {
 protected:
  void SetUp() override {
    SettingsWorld::SetUp();
    Create("obj_input_save");
    for (const auto* a : {&g::inputPressed, &g::inputReleased, &g::inputHeld, &g::inputPressedIIL,
                          &g::inputReleasedIIL, &g::inputHeldIIL}) {
      for (int port = 0; port < 12; ++port) {
        for (int action = 0; action < 20; ++action) (*a)[port][action] = false;
      }
    }
    for (int action = 0; action < 20; ++action) {
      g::inputPressedAny[action] = false;
      g::inputReleasedAny[action] = false;
      g::inputHeldAny[action] = false;
    }
    for (int port = 0; port < 12; ++port) {
      g::inputXAxis[port] = 0;
      g::inputYAxis[port] = 0;
      g::inputXAxisIIL[port] = 0;
      g::inputYAxisIIL[port] = 0;
    }
    for (int p = 0; p < 4; ++p) {
      g::playerRemove[0][p] = false;
      g::inputP2I[p] = p;
    }
    g::playerInputType[0] = 0;
    g::playerInputType[1] = 1;
  }
  static bool B(const Value& v) { return v.AsReal() > 0.5; }
};

TEST_F(Checks, TheModePicksTheArrayAndAnyOtherModeMatchesNothing) {
  g::inputPressed[1][7] = true;
  g::inputReleased[1][8] = true;
  g::inputHeld[1][9] = true;
  g::inputPressedAny[7] = true;
  g::inputHeldAny[9] = true;
  g::inputPressedIIL[1][7] = true;
  struct Case {
    int action;
    Value mode;
    bool any, port, iil;
  };
  const Case cases[] = {
      {7, 0, true, true, true},     {7, 2, false, false, false},  {8, 1, false, true, false},
      {9, 2, true, true, false},    {9, 2.0000001, true, true, false}, {7, 3, false, false, false},
      {7, -1, false, false, false}, {7, kts::undefined, false, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(B(kts::scr_input_check(c.action, c.mode)), c.any) << c.action << " " << kwtest::Show(c.mode);
    EXPECT_EQ(B(kts::scr_input_check_i(c.action, c.mode, 1)), c.port) << c.action << " " << kwtest::Show(c.mode);
    EXPECT_EQ(B(kts::scr_input_check_iil(c.action, c.mode, 1)), c.iil) << c.action << " " << kwtest::Show(c.mode);
  }
}

TEST_F(Checks, PortsThatAreNotLocalReadAsNothingButTheirLockFreeArraysStillAnswer) {
  struct Case {
    int port;
    int type;
    bool nonlocal;
  };
  const Case cases[] = {{0, 0, false}, {1, 1, false}, {2, 2, true}, {3, 3, true}, {-1, 0, true}};
  for (const Case& c : cases) {
    if (c.port >= 0) {
      g::playerInputType[c.port] = c.type;
      g::inputHeld[c.port][1] = true;
      g::inputHeldIIL[c.port][1] = true;
      g::inputXAxis[c.port] = 0.5;
      g::inputXAxisIIL[c.port] = 0.25;
    }
    EXPECT_EQ(B(kts::scr_input_check_nonlocal(c.port)), c.nonlocal) << c.port;
    EXPECT_EQ(B(kts::scr_input_check_i(1, 2, c.port)), !c.nonlocal) << c.port;
    EXPECT_EQ(kts::scr_input_check_axis_value_i(32785, c.port).AsReal(), c.nonlocal ? 0 : 0.5) << c.port;
    if (c.port >= 0) {
      EXPECT_TRUE(B(kts::scr_input_check_iil(1, 2, c.port))) << c.port;
      EXPECT_EQ(kts::scr_input_check_axis_value_iil(32785, c.port).AsReal(), 0.25) << c.port;
    }
  }
}

TEST_F(Checks, ALockedPortIsHeardOnlyByTheLockFreeChecks) {
  g::inputPressedIIL[0][12] = true;
  EXPECT_FALSE(B(kts::scr_input_check_confirm_i(0, 0)));
  EXPECT_TRUE(B(kts::scr_input_check_confirm_iil(0, 0)));
}

TEST_F(Checks, ARemovedPlayerIsRefusedOnlyByTheActionCheck) {
  g::inputP2I[2] = 1;
  g::playerRemove[0][2] = true;
  g::inputPressed[1][12] = true;
  g::inputYAxis[1] = -1;
  EXPECT_FALSE(B(kts::scr_input_check_p(12, 0, 2)));
  EXPECT_TRUE(B(kts::scr_input_check_confirm_p(0, 2)));
  EXPECT_EQ(kts::scr_input_check_axis_value_p(32786, 2).AsReal(), -1);
  g::playerRemove[0][2] = false;
  EXPECT_TRUE(B(kts::scr_input_check_p(12, 0, 2)));
}

TEST_F(Checks, EitherKeyOfAPairAnswers) {
  g::inputPressedAny[13] = true;
  g::inputPressedAny[14] = true;
  g::inputReleased[0][15] = true;
  g::inputHeldIIL[1][13] = true;
  EXPECT_TRUE(B(kts::scr_input_check_confirm(0)));
  EXPECT_TRUE(B(kts::scr_input_check_cancel(0)));
  EXPECT_FALSE(B(kts::scr_input_check_confirm(1)));
  EXPECT_TRUE(B(kts::scr_input_check_cancel_i(1, 0)));
  EXPECT_FALSE(B(kts::scr_input_check_cancel_i(0, 0)));
  EXPECT_TRUE(B(kts::scr_input_check_confirm_iil(2, 1)));
  EXPECT_FALSE(B(kts::scr_input_check_cancel_iil(2, 1)));
  EXPECT_TRUE(B(kts::scr_input_check_cancel_p(1, 0)));
}

TEST_F(Checks, OnlyTheLeftStickAxesAreRead) {
  g::inputXAxis[0] = 0.75;
  g::inputYAxis[0] = -0.5;
  g::inputXAxisIIL[0] = 0.75;
  EXPECT_EQ(kts::scr_input_check_axis_value_i(32785, 0).AsReal(), 0.75);
  EXPECT_EQ(kts::scr_input_check_axis_value_i(32786, 0).AsReal(), -0.5);
  EXPECT_EQ(kts::scr_input_check_axis_value_i(32787, 0).AsReal(), 0);
  EXPECT_EQ(kts::scr_input_check_axis_value_iil(32787, 0).AsReal(), 0);
  EXPECT_EQ(kts::scr_input_check_axis_value_p(32788, 0).AsReal(), 0);
}

}  // namespace
