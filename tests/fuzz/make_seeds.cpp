// Writes the fuzzer's seed corpus with the game data file writer: sound files at
// several byte-code versions, files with every chunk this reader handles, damaged ones,
// a debug-information file and an options file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tools/gamedata/GameDataWriter.h"

using namespace gamedata;

namespace {
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  std::vector<uint8_t> out;
  for (uint32_t w : words) {
    for (int i = 0; i < 4; ++i) out.push_back((uint8_t)(w >> (8 * i)));
  }
  return out;
}

GameData Full(int version) {
  GameData g;
  g.header.version = (uint8_t)version;
  g.header.displayName = "Seed";
  g.header.roomOrder = {0, 1, 2};
  g.code = {{"c0", Words({0x13000000, 0xA0000000, 0x41000000, 0, 0, 0x01000000, 0xA0000000}), 1, 0, 0},
            {"c1", Words({0, 0, 0, 0})}};
  g.variGlobals = 1;
  g.variInstances = 2;
  g.variables = {{"hp", -1, 0, {{0, 0}, {0, 20}}, false, 0, {}},
                 {"x", -1, -6, {{1, 0}}, false, 0, {}},
                 {"score", -5, 0, {}, false, 0, {}}};
  g.functions = {{"abs", -1, -1, {{1, version >= 15 ? 8u : 4u}}, false, 0, {}}};
  g.locals = {{"c0", {"i"}}};
  g.scripts = {{"init", 0, true}, {"", 0, false}};
  g.globals = {0, 1};
  g.textures = {{1, 0, 2, 2, 0, {1, 2, 3, 4}}};
  PageItem p;
  p.fields[10] = 0;
  g.pages = {p, p};
  Object a;
  a.name = "a";
  a.points = {{0, 0}, {4, 0}, {4, 4}};
  a.events = {{3, 0, 0}, {4, 1, 0}, {7, 10, 1}};
  Object b;
  b.name = "b";
  b.parent = 0;
  b.events = {{0, 0, 1}, {4, 0, 0}};
  Object hole;
  hole.present = false;
  g.objects = {a, b, hole};
  Path square;
  square.name = "square";
  square.points = {{0, 0, 100}, {100, 0, 50}, {100, 100, 100}, {0, 100, 100}};
  Path curve;
  curve.name = "curve";
  curve.smooth = true;
  curve.closed = false;
  curve.precision = 8;
  curve.points = {{0, 0, 100}, {400, 0, 100}, {400, 300, 100}};
  Path ring;  // closed and smooth: its closing point lands as the polyline grows
  ring.name = "ring";
  ring.smooth = true;
  ring.precision = 1;
  for (int i = 0; i < 10; ++i) ring.points.push_back({(float)(i % 3) * 90, (float)i * 70, 100});
  Path none;
  none.present = false;
  g.paths = {square, none, curve, ring};
  g.raw.push_back({"FEAT", Words({1, 0}), {{4, "feature"}}});
  g.raw.push_back({"KWEN", Words({1, 0}), {}});
  g.raw.push_back({"NINE", Words({0}), {}});
  Extension e;
  e.maker = "Seed";
  e.name = "seed_ext";
  ExtensionFile dll;
  dll.fileName = "seed.dll";
  dll.initFunction = "seed_init";
  dll.functions = {{"seed_add", 0, 11, 2, "seed_add", {2, 2}, {}}, {"seed_name", 2, 11, 1, "seed_name", {1}, {}}};
  ExtensionFile kts;
  kts.fileName = "seed.kts";
  kts.functions = {{"seed_script", 1, 11, 2, "seed_script", {}, {}}};
  e.files = {dll, kts};
  e.options = {{"flag", Base64("True"), 0}, {"count", Base64("2"), 1}};
  Extension hole2;
  hole2.present = false;
  g.extensions = {e, hole2};
  Room first;
  first.name = "first";
  first.caption = "Seed room";
  first.creationCode = 1;
  first.views.resize(2);
  first.views[0].visible = true;
  RoomInstance made;
  made.object = 0;
  made.id = 100001;
  made.creationCode = 0;
  first.instances = {made, RoomInstance{}};
  Room noRoom;
  noRoom.present = false;
  Room last;
  last.name = "last";
  last.persistent = true;
  g.rooms = {first, noRoom, last};
  return g;
}

void Save(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
  out.write((const char*)bytes.data(), (std::streamsize)bytes.size());
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds <corpus folder>\n");
    return 2;
  }
  std::string dir = argv[1];
  for (int v : {6, 9, 10, 11, 12, 13, 14, 15, 17}) {
    Save(dir, "full_v" + std::to_string(v), Write(Full(v)));
    GameData minimal;
    minimal.header.version = (uint8_t)v;
    Save(dir, "minimal_v" + std::to_string(v), Write(minimal));
  }
  GameData loop = Full(17);
  loop.variables[0].loop = true;
  loop.variables[0].extraCount = 3;
  Save(dir, "loop", Write(loop));
  GameData size = Full(17);
  size.damage.formSizeDelta = -1;
  Save(dir, "size", Write(size));
  GameData past = Full(14);
  past.damage.pastEndTag = "TXTR";
  past.damage.pastEndBy = 8;
  Save(dir, "pastend", Write(past));
  GameData cycle = Full(17);
  cycle.objects[0].parent = 1;
  Save(dir, "cycle", Write(cycle));
  GameData unknown = Full(17);
  unknown.raw.push_back({"ZZZZ", Words({1, 2}), {}});
  Save(dir, "unknown", Write(unknown));

  GameData debug;
  debug.raw = {{"DBGI", Words({2, 1, 0, 2, 0, 24}), {}},
               {"SCPT", Words({1, 2}), {}},
               {"INST", Words({1, 7}), {}}};
  debug.order = {"DBGI", "SCPT", "INST"};
  Save(dir, "debug", Write(debug));

  const char* ini = "[DEFAULT]\r\nOrientLandscape=True\r\nDebug=1\r\nTrace=0\r\n; c\r\nk='q'\r\n[Windows]\r\na=\"b\"\r\n";
  Save(dir, "options", std::vector<uint8_t>(ini, ini + std::strlen(ini)));
  return 0;
}
