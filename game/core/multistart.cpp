// Several copies of the game side by side on one machine, for trying online play: a
// copy knows its place by how many parameters it was started with (3 for the first),
// tiles its window in two columns, names it "P1", "P2", ... and points its online
// settings at the first copy's lobby on the loopback address over the engine's own
// sockets.
#include "game/settings/settings.h"

namespace kts {

Value scr_init_multistart() {
  KTS_FRAME(scr_init_multistart);
  if (!global::multiStart) return undefined;
  for (Value i = 3; i <= global::multiStartInstances + 3; ++i) {
    if (parameter_count() != i) continue;

    if (i < global::multiStartInstances + 2) {
      // Ask for the next copy with this copy's parameters and one more. The launcher
      // entry is the extension stub: it starts nothing, and each further copy is
      // started by hand.
      Value args = "";
      for (Value p = 1; p < i; ++p) args += parameter_string(p) + " ";
      args += "-secondary";
      multistart_launch(parameter_string(0), args);
    }

    Value n = i - 3;
    Value column = n % 2;
    Value row = floor(n / 2);
    window_set_position(100 + (global::resolutionX + 40) * column, 60 + (global::resolutionY + 60) * row);
    window_set_caption("P" + string(i - 2));

    global::onlinePortNumber = 32770 + i;
    global::connectIp = "127.0.0.1";
    global::connectPort = 32790;
    global::obState = i64(0);
    global::obConnectSteamId = 0;
    global::steamMode = false;
    global::obLobbyType = i64(3);
  }
  return undefined;
}
KTS_SCRIPT(scr_init_multistart);

}  // namespace kts
