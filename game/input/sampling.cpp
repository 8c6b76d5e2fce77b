// The per-step sampling pass: every active port's twenty actions from its keyboard keys
// and controller buttons, direction taps from the left stick, the mouse buttons on the
// keyboard port, the unlocked copies, the input lock and the any-player folds. Runs with
// the input controller as self (the tap flags are its own).
#include "game/input/input.h"

namespace kts {

Value scr_input_controller_update_all() {
  KTS_FRAME(scr_input_controller_update_all);
  namespace g = global;
  if (os_is_paused()) {
    for (Value p = 0; p < g::playerInputs; ++p) {
      for (Value a = 0; a < 20; ++a) {
        g::inputPressed[p][a] = false;
        g::inputHeld[p][a] = false;
        g::inputReleased[p][a] = false;
      }
      g::inputXAxis[p] = 0;
      g::inputYAxis[p] = 0;
    }
    return undefined;
  }

  g::inputNonLockNum = 0;
  g::inputNonLockBin = i64(0);
  bool keyboardSeen = false;
  for (Value p = 0; p < g::playerInputs; ++p) {
    if (g::playerInputType[p] == 0) {
      if (keyboardSeen) {
        g::playerInputType[p] = 1;
      } else {
        keyboardSeen = true;
        g::playerInputForKeyboard = p;
      }
      // Trailer recordings on the host keep the keyboard port as it stood.
      if (g::trailerMode && scr_obswitch(false, true, false)) continue;
    }

    for (Value a = 0; a < 20; ++a) scr_input_controller_update_single(p, a);

    if (p == g::playerInputForKeyboard && g::config[16] != 0 && g::hbCanUse) {
      Value lc = g::config[18];
      g::inputPressed[p][lc] = g::inputPressed[p][lc] || g::mouseLC;
      g::inputHeld[p][lc] = g::inputHeld[p][lc] || g::mouseLH;
      g::inputReleased[p][lc] = g::inputReleased[p][lc] || g::mouseLR;
      Value mc = g::config[19];
      g::inputPressed[p][mc] = g::inputPressed[p][mc] || g::mouseMC;
      g::inputHeld[p][mc] = g::inputHeld[p][mc] || g::mouseMH;
      g::inputReleased[p][mc] = g::inputReleased[p][mc] || g::mouseMR;
      Value rc = g::config[20];
      g::inputPressed[p][rc] = g::inputPressed[p][rc] || g::mouseRC;
      g::inputHeld[p][rc] = g::inputHeld[p][rc] || g::mouseRH;
      g::inputReleased[p][rc] = g::inputReleased[p][rc] || g::mouseRR;
    }

    if (g::playerInputType[p] == 1) {
      Value slot = g::playerInputControllerSlot[p];
      g::inputXAxis[p] = gamepad_axis_value(slot, 32785);
      g::inputYAxis[p] = gamepad_axis_value(slot, 32786);
      scr_input_controller_update_cs_dir(p);
    } else {
      g::inputXAxis[p] = 0;
      g::inputYAxis[p] = 0;
    }

    for (Value a = 0; a < 20; ++a) {
      g::inputPressedIIL[p][a] = g::inputPressed[p][a];
      g::inputHeldIIL[p][a] = g::inputHeld[p][a];
      g::inputReleasedIIL[p][a] = g::inputReleased[p][a];
    }
    g::inputXAxisIIL[p] = g::inputXAxis[p];
    g::inputYAxisIIL[p] = g::inputYAxis[p];

    if (g::inputLock[p]) {
      for (Value a = 0; a < 20; ++a) {
        g::inputPressed[p][a] = false;
        g::inputHeld[p][a] = false;
        g::inputReleased[p][a] = false;
      }
      g::inputXAxis[p] = 0;
      g::inputYAxis[p] = 0;
    } else {
      g::inputNonLockNum += 1;
      g::inputNonLockBin = g::inputNonLockBin | i64(int64_t{1} << p.AsInt());
    }
  }

  for (Value a = 0; a < 20; ++a) {
    g::inputPressedAny[a] = false;
    g::inputHeldAny[a] = false;
    g::inputReleasedAny[a] = false;
  }
  for (Value p = 0; p < g::playerInputs; ++p) {
    for (Value a = 0; a < 20; ++a) {
      g::inputPressedAny[a] = g::inputPressedAny[a] || g::inputPressed[p][a];
      g::inputHeldAny[a] = g::inputHeldAny[a] || g::inputHeld[p][a];
      g::inputReleasedAny[a] = g::inputReleasedAny[a] || g::inputReleased[p][a];
    }
  }
  return undefined;
}
KTS_SCRIPT(scr_input_controller_update_all);

Value scr_input_controller_update_single(const Value& p, const Value& a) {
  KTS_FRAME(scr_input_controller_update_single);
  namespace g = global;
  Value k = scr_input_get_vkey(p, a);
  Value c = scr_input_get_ckey(p, a);
  // The keyboard port's row holds key codes, which must never be read as buttons.
  Value s = g::playerInputType[p] == 1 ? g::playerInputControllerSlot[p] : Value(-1);
  g::inputPressed[p][a] = (k >= 0 && keyboard_check_pressed(k)) || (c >= 0 && s >= 0 && gamepad_button_check_pressed(s, c));
  g::inputHeld[p][a] = (k >= 0 && keyboard_check(k)) || (c >= 0 && s >= 0 && gamepad_button_check(s, c));
  g::inputReleased[p][a] = (k >= 0 && keyboard_check_released(k)) || (c >= 0 && s >= 0 && gamepad_button_check_released(s, c));
  return undefined;
}
KTS_SCRIPT(scr_input_controller_update_single);

Value scr_input_controller_update_cs_dir(const Value& p) {
  KTS_FRAME(scr_input_controller_update_cs_dir);
  namespace g = global;
  Value x = g::inputXAxis[p];
  if (tapOnceNeutralH[p]) {
    if (abs(x) - 0.3 > 0.00001) {
      tapOnceNeutralH[p] = false;
      if (x > 0) {
        g::inputPressed[p][4] = true;
      } else {
        g::inputPressed[p][3] = true;
      }
    }
  } else {
    tapOnceNeutralH[p] = x == 0;
  }
  Value y = g::inputYAxis[p];
  if (tapOnceNeutralV[p]) {
    if (abs(y) - 0.3 > 0.00001) {
      tapOnceNeutralV[p] = false;
      if (y > 0) {
        g::inputPressed[p][2] = true;
      } else {
        g::inputPressed[p][1] = true;
      }
    }
  } else {
    tapOnceNeutralV[p] = y == 0;
  }
  return undefined;
}
KTS_SCRIPT(scr_input_controller_update_cs_dir);

Value scr_input_controller_any(const Value& s) {
  KTS_FRAME(scr_input_controller_any);
  static constexpr double kButtons[] = {32769, 32770, 32771, 32772, 32782, 32781, 32783, 32784,
                                        32777, 32773, 32775, 32774, 32776, 32778, 32779, 32780};
  for (double code : kButtons) {
    if (gamepad_button_check(s, code)) return true;
  }
  if (abs(gamepad_axis_value(s, 32785)) - 0.25 > 0.00001) return true;
  if (abs(gamepad_axis_value(s, 32786)) - 0.25 > 0.00001) return true;
  return false;
}
KTS_SCRIPT(scr_input_controller_any);

}  // namespace kts
