// The settings holders: one instance each for the whole game, keeping the key tables of
// the key-configuration, save and configuration files as their own variables.
#include "game/settings/settings.h"

namespace kts {

KTS_EVENT(obj_input_save, Create, 0) {
  namespace g = global;
  g::playerInputControllerSlotsMax = 8;
  g::playerInputMax = 9;
  g::networkInputMax = 12;
  g::playerInputs = 1;

  g::playerInputType = 0;
  Value p = 0;
  while (p < g::playerInputMax) {
    g::playerInputType[p] = 3;
    p += 1;
  }
  while (p < g::networkInputMax) {
    g::playerInputType[p] = 2;
    p += 1;
  }

  g::playerInputControllerPluggedIn = 0;
  g::playerInputForController = 0;
  for (Value c = 0; c < g::playerInputControllerSlotsMax; ++c) {
    g::playerInputControllerPluggedIn[c] = false;
    g::playerInputForController[c] = 0;
  }

  g::playerInputForKeyboard = 0;
  g::playerInputControllerSlot = 0;
  g::inputBuffering = 0;
  g::inputHoldEnabled = 0;
  g::inputRumbleEnabled = 0;
  for (Value port = 0; port < g::networkInputMax; ++port) {
    g::playerInputControllerSlot[port] = -1;
    g::inputBuffering[port] = 800;
    g::inputHoldEnabled[port] = false;
    g::inputRumbleEnabled[port] = true;
  }

  g::mouseLC = false;
  g::mouseLH = false;
  g::mouseLR = false;
  g::mouseMC = false;
  g::mouseMH = false;
  g::mouseMR = false;
  g::mouseRC = false;
  g::mouseRH = false;
  g::mouseRR = false;
  scr_input_init();
}

KTS_EVENT(obj_save_manager, Create, 0) { scr_init_save(); }

KTS_EVENT(obj_config_manager, Create, 0) {
  scr_init_config();
  // The marker of the Lunar lock; lifting the lock destroys it.
  if (global::lunarLock) instance_create(0, 0, obj_lunarLimiter);
}

}  // namespace kts
