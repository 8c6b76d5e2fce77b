// The link dump: prints the game's sorted unit, variable and built-in names, one per
// line ("unit", "global", "variable", "builtinvar", "builtin" and the name).
#include <cstdio>

#include "game/kts/Link.h"

int main() {
  kts::Link_Init();
  kts::Link_Dump(stdout);
  return 0;
}
