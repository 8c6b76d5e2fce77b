// The game's program: the runner with the game's compiled code, linked before the data
// file beside it loads.
#include <cstdio>
#include <cstring>

#include "RunnerMain.h"
#include "game/kts/Link.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
      std::printf("%s\n", KW_VERSION);
      return 0;
    }
  }
  kts::Link_Init();
  return RunnerMain(argc, argv);
}
