// Process entry of the runner.
#include <cstdio>
#include <cstring>

#include "RunnerMain.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
      std::printf("%s\n", KW_VERSION);
      return 0;
    }
  }
  return RunnerMain(argc, argv);
}
