// Feeds arbitrary text to the asset manifest reader and the link dump reader, and what
// they accept to the game data file build and the writer. The input is the manifest's
// text, then optionally a line "%%" and the link dump's. The manifest's text also goes
// to the reader of the asset generator's font metrics.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/gamedata/GameArt.h"
#include "tools/gamedata/GameBuild.h"
#include "tools/gamedata/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find("\n%%\n");
  const std::string manifestText = input.substr(0, cut);
  const std::string dumpText = cut == std::string::npos ? std::string() : input.substr(cut + 4);

  gamedata::Manifest manifest;
  std::string error;
  gamedata::FontMetrics metrics;
  if (gamedata::FontMetrics_Parse(manifestText, &metrics, &error)) (void)gamedata::FontMetrics_Text(metrics);
  if (!gamedata::Manifest_Parse(manifestText, "fuzz.txt", &manifest, &error)) return 0;
  if (!gamedata::Manifest_Check(manifest, &error)) return 0;
  (void)gamedata::Manifest_Header(manifest);
  (void)gamedata::Manifest_FreeIndex(manifest, "object");
  gamedata::LinkDump dump;
  if (!gamedata::LinkDump_Parse(dumpText, &dump, &error)) return 0;
  gamedata::GameData game;
  if (!gamedata::Game_Build(manifest, dump, &game, &error)) return 0;
  try {
    (void)gamedata::Write(game);
  } catch (const std::exception&) {
    // The writer refuses what it cannot write; that is an answer, not a fault.
  }
  return 0;
}
