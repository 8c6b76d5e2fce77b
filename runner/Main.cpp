// Process entry of the runner. Until the runner can start a game it reports its
// version and usage.
#include <cstdio>
#include <cstring>

static void PrintUsage() {
  std::printf(
      "Kettleworks runner %s\n"
      "usage: kettleworks [-game <file>] [options]\n"
      "This build cannot run a game yet: it prints this text and exits.\n",
      KW_VERSION);
}

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-version") == 0) {
      std::printf("%s\n", KW_VERSION);
      return 0;
    }
  }
  PrintUsage();
  return 0;
}
