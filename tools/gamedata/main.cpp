// gamedata: builds a game data file from a text description.
//   gamedata <description.txt> <output file>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/TextFormat.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gamedata <description.txt> <output file>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "gamedata: cannot read %s\n", argv[1]);
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  gamedata::GameData data;
  std::string error;
  if (!gamedata::ParseDescription(text.str(), &data, &error)) {
    std::fprintf(stderr, "gamedata: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  std::vector<uint8_t> file;
  try {
    file = gamedata::Write(data);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gamedata: %s: %s\n", argv[1], e.what());
    return 1;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write((const char*)file.data(), (std::streamsize)file.size());
  if (!out) {
    std::fprintf(stderr, "gamedata: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
