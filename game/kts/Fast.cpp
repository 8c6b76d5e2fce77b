// Built-ins the layer calls through the runner's typed entry points rather than
// through the function table.
#include <cstring>

#include "Files/Function/Function_Game.h"
#include "game/kts/Internal.h"

namespace kts {

Value instance_destroy(In b0, In b1, End) {
  RValue args[2];
  int n = 0;
  for (const In* a : {&b0, &b1}) {
    if (!a->Get()) break;
    std::memcpy(&args[n++], a->Get(), sizeof(RValue));
  }
  KTS_instance_destroy(g_pCurrentSelf, g_pCurrentOther, n, args);
  return Value();
}

}  // namespace kts
