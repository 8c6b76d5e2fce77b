// The link dump: prints the game's sorted unit, variable and built-in names, one per
// line ("unit", "global", "variable", "builtinvar", "builtin" and the name), to
// standard output or into the named file. The file is left alone when it already holds
// the same names, so that the data file built from it is not built again.
//   kw_game_linkdump [file]
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "game/kts/Link.h"

int main(int argc, char** argv) {
  kts::Link_Init();
  if (argc < 2) {
    kts::Link_Dump(stdout);
    return 0;
  }
  const std::string path = argv[1];
  const std::string temporary = path + ".tmp";
  FILE* out = std::fopen(temporary.c_str(), "wb");
  if (!out) {
    std::fprintf(stderr, "kw_game_linkdump: cannot write %s\n", temporary.c_str());
    return 1;
  }
  kts::Link_Dump(out);
  if (std::fclose(out) != 0) return 1;
  std::ifstream a(path, std::ios::binary), b(temporary, std::ios::binary);
  std::stringstream oldText, newText;
  oldText << a.rdbuf();
  newText << b.rdbuf();
  if (a && oldText.str() == newText.str()) {
    std::remove(temporary.c_str());
    return 0;
  }
  return std::rename(temporary.c_str(), path.c_str()) == 0 ? 0 : 1;
}
