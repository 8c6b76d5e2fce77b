// gamedata: builds game data files.
//   gamedata <description.txt> <output file>
//   gamedata --header <manifest folder> <header file>
//   gamedata --game <manifest folder> <link dump> <data file> [<sound folder> [<art folder>]]
//   gamedata --next-index <kind> <manifest folder>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "tools/gamedata/GameArt.h"
#include "tools/gamedata/GameBuild.h"
#include "tools/gamedata/GameDataWriter.h"
#include "tools/gamedata/Manifest.h"
#include "tools/gamedata/TextFormat.h"

namespace fs = std::filesystem;

namespace {

bool ReadText(const std::string& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// Writes the bytes unless the file already holds exactly them: what is built from an
// unchanged result keeps its time stamp, and so nothing after it is built again.
bool WriteIfChanged(const std::string& path, const std::string& bytes) {
  std::string old;
  if (ReadText(path, &old) && old == bytes) return true;
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temporary, path, ec);
  return !ec;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "gamedata: %s\n", message.c_str());
  return 1;
}

int Description(const char* input, const char* output) {
  std::string text;
  if (!ReadText(input, &text)) return Fail(std::string("cannot read ") + input);
  gamedata::GameData data;
  std::string error;
  if (!gamedata::ParseDescription(text, &data, &error)) return Fail(std::string(input) + ": " + error);
  std::vector<uint8_t> file;
  try {
    file = gamedata::Write(data);
  } catch (const std::exception& e) {
    return Fail(std::string(input) + ": " + e.what());
  }
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out.write((const char*)file.data(), (std::streamsize)file.size());
  if (!out) return Fail(std::string("cannot write ") + output);
  return 0;
}

// Messages name the manifest file and line.
bool ReadManifest(const char* folder, gamedata::Manifest* m, std::string* error) {
  return gamedata::Manifest_Read(folder, m, error);
}

int Header(const char* folder, const char* output) {
  gamedata::Manifest m;
  std::string error;
  if (!ReadManifest(folder, &m, &error)) return Fail(error);
  if (!WriteIfChanged(output, gamedata::Manifest_Header(m))) return Fail(std::string("cannot write ") + output);
  return 0;
}

// The data file, the files of its audio groups and its streamed sounds beside it (with
// the sound generator's folder; without it the sounds have no audio), its sprites,
// fonts and texture pages (with the asset generator's folder; without it there are
// none) and the run-time files: copied from their sources under assets/ or from the
// asset generator's folder, or empty placeholders.
int Game(const char* folder, const char* linkDump, const char* output, const char* sounds, const char* art) {
  gamedata::Manifest m;
  std::string error;
  if (!ReadManifest(folder, &m, &error)) return Fail(error);
  std::string dumpText;
  if (!ReadText(linkDump, &dumpText)) return Fail(std::string("cannot read ") + linkDump);
  gamedata::LinkDump dump;
  if (!gamedata::LinkDump_Parse(dumpText, &dump, &error)) return Fail(std::string(linkDump) + ": " + error);
  gamedata::GameData data;
  if (!gamedata::Game_Build(m, dump, &data, &error)) {
    return Fail(error.rfind("link dump", 0) == 0 ? std::string(linkDump) + ": " + error : error);
  }
  gamedata::GameAudio audio;
  if (sounds && !gamedata::Game_AddAudio(m, sounds, &data, &audio, &error)) return Fail(error);
  if (art && !gamedata::Game_AddArt(m, art, &data, &error)) return Fail(error);
  std::vector<uint8_t> file;
  try {
    file = gamedata::Write(data);
  } catch (const std::exception& e) {
    return Fail(std::string(output) + ": " + e.what());
  }
  const fs::path beside = fs::path(output).parent_path();
  for (size_t group = 1; group < data.audioGroups.size(); ++group) {
    const std::vector<uint8_t> bytes =
        gamedata::WriteAudioGroupFile(group < audio.groupFiles.size() ? audio.groupFiles[group] : std::vector<gamedata::AudioEntry>{});
    const fs::path path = beside / ("audiogroup" + std::to_string(group) + ".dat");
    if (!WriteIfChanged(path.string(), std::string(bytes.begin(), bytes.end()))) return Fail("cannot write " + path.string());
  }
  for (const gamedata::GameAudio::Copy& c : audio.streamed) {
    std::string bytes;
    if (!ReadText(c.from, &bytes)) return Fail("cannot read " + c.from);
    const fs::path path = beside / c.to;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!WriteIfChanged(path.string(), bytes)) return Fail("cannot write " + path.string());
  }
  const fs::path assets = fs::path(folder).parent_path();
  for (const gamedata::ManifestFile& f : m.files) {
    std::string bytes;
    if (!f.source.empty() && !ReadText((assets / f.source).string(), &bytes)) {
      return Fail(f.at.Where() + ": cannot read the source " + (assets / f.source).string());
    }
    const fs::path made = art ? fs::path(art) / gamedata::ArtFile_Runtime(f) : fs::path();
    if (art && f.Generated() && !ReadText(made.string(), &bytes)) {
      return Fail(f.at.Where() + ": " + f.path + " was not generated (" + made.string() + ")");
    }
    const fs::path path = beside / f.path;
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (!WriteIfChanged(path.string(), bytes)) return Fail("cannot write " + path.string());
  }
  if (!WriteIfChanged(output, std::string(file.begin(), file.end()))) return Fail(std::string("cannot write ") + output);
  return 0;
}

int NextIndex(const char* kind, const char* folder) {
  gamedata::Manifest m;
  std::string error;
  if (!ReadManifest(folder, &m, &error)) return Fail(error);
  const int index = gamedata::Manifest_FreeIndex(m, kind);
  if (index < 0) return Fail(std::string("unknown kind ") + kind);
  std::printf("%d\n", index);
  return 0;
}

int Usage() {
  std::fprintf(stderr,
               "usage: gamedata <description.txt> <output file>\n"
               "       gamedata --header <manifest folder> <header file>\n"
               "       gamedata --game <manifest folder> <link dump> <data file> [<sound folder> [<art folder>]]\n"
               "       gamedata --next-index <kind> <manifest folder>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && argv[1][0] != '-') return Description(argv[1], argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "--header") == 0) return Header(argv[2], argv[3]);
  if (argc >= 5 && argc <= 7 && std::strcmp(argv[1], "--game") == 0) {
    return Game(argv[2], argv[3], argv[4], argc >= 6 ? argv[5] : nullptr, argc == 7 ? argv[6] : nullptr);
  }
  if (argc == 4 && std::strcmp(argv[1], "--next-index") == 0) return NextIndex(argv[2], argv[3]);
  return Usage();
}
