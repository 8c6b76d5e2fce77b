// assetgen <manifest folder> <output folder> [-j <threads>]
//
// Draws the placeholder art of the asset manifest into the output folder
// (tools/gamedata/GameArt.h names the files): every sprite's strip, every image strip
// the game loads at run time, every font's glyph sheet and metrics, and copies of the
// DejaVu faces the run-time TrueType files name. The folder is a cache:
// "assetgen.index" keeps each file's key and size, and a file whose key is unchanged
// is left alone, so a run after an edit of the manifest makes only what the edited
// lines draw. Files no longer listed are removed.
// Exit code 0 on success, 1 when the manifest cannot be read or a file cannot be
// made, 2 for wrong arguments.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/Art.h"
#include "tools/gamedata/GameArt.h"
#include "tools/gamedata/ImageWriter.h"
#include "tools/gamedata/Manifest.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kIndexName = "assetgen.index";

struct Cached {
  uint64_t key = 0;
  uintmax_t size = 0;
};

// "<file> <key in hex> <size>" a line; anything else (a damaged index) is skipped, and
// its files are made again.
std::map<std::string, Cached> ReadIndex(const fs::path& path) {
  std::map<std::string, Cached> index;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string file, key;
    uintmax_t size = 0;
    if (!(fields >> file >> key >> size) || file[0] == '#') continue;
    char* end = nullptr;
    const uint64_t k = std::strtoull(key.c_str(), &end, 16);
    if (*end) continue;
    index[file] = Cached{k, size};
  }
  return index;
}

bool WriteFile(const fs::path& path, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
    if (!out) return false;
  }
  fs::rename(temporary, path, ec);
  return !ec;
}

bool ReadText(const fs::path& path, std::string* text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *text = s.str();
  return true;
}

// A relative path of plain names: what the index may name for removal.
bool InsideFolder(const std::string& file) {
  if (file.empty() || file[0] == '/' || file.find('\\') != std::string::npos) return false;
  for (const fs::path& part : fs::path(file)) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

uint64_t Hash(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
}

// One file to make: its key is a hash of everything its bytes depend on.
struct Job {
  std::string file;
  uint64_t key = 0;
  int64_t cost = 0;  // pixels, for the order of the work
  const gamedata::ManifestLine* at = nullptr;
  // Makes the files' bytes; more than one file for a font (sheet and metrics).
  std::function<bool(assetgen::TextFace*, std::vector<std::pair<std::string, std::string>>*, std::string*)> make;
  std::vector<std::pair<std::string, uintmax_t>> made;
  std::string error;
  bool ok = false;
};

std::string Bytes(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

int Usage() {
  std::fprintf(stderr, "usage: assetgen <manifest folder> <output folder> [-j <threads>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) return Usage();
  int threads = (int)std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (argc == 5) {
    if (std::strcmp(argv[3], "-j") != 0) return Usage();
    threads = std::atoi(argv[4]);
    if (threads < 1 || threads > 64) return Usage();
  }
  const auto start = std::chrono::steady_clock::now();
  gamedata::Manifest manifest;
  std::string error;
  if (!gamedata::Manifest_Read(argv[1], &manifest, &error)) {
    std::fprintf(stderr, "assetgen: %s\n", error.c_str());
    return 1;
  }
  const fs::path folder = argv[2];
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    std::fprintf(stderr, "assetgen: cannot make %s: %s\n", folder.c_str(), ec.message().c_str());
    return 1;
  }
  const std::string sansFile = assetgen::Art_DejaVuFile("DejaVuSans", false);
  const std::string version = std::to_string(assetgen::kArtVersion);

  std::vector<Job> jobs;
  for (const gamedata::ManifestSprite& s : manifest.sprites) {
    Job job;
    job.file = gamedata::ArtFile_Sprite(s);
    job.key = Hash("sprite " + version + " " + s.name + " " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
                   std::to_string(s.frames) + " " + std::to_string(s.originX) + " " + std::to_string(s.originY));
    job.cost = int64_t(s.width) * s.height * s.frames;
    job.at = &s.at;
    job.make = [&s, file = job.file](assetgen::TextFace* face, auto* out, std::string*) {
      const assetgen::Image img = assetgen::Art_Strip(s.name, s.width, s.height, s.frames, s.originX, s.originY, face);
      out->emplace_back(file, Bytes(assetgen::Art_EncodePNG(img)));
      return true;
    };
    jobs.push_back(std::move(job));
  }
  for (const gamedata::ManifestFile& f : manifest.files) {
    if (!f.Generated()) continue;
    Job job;
    job.file = gamedata::ArtFile_Runtime(f);
    job.at = &f.at;
    if (f.frames > 0) {
      // Named after the file, without its folder and extension.
      const std::string name = fs::path(f.path).stem().string();
      job.key = Hash("strip " + version + " " + name + " " + std::to_string(f.width) + " " + std::to_string(f.height) + " " +
                     std::to_string(f.frames) + " " + std::to_string(f.originX) + " " + std::to_string(f.originY));
      job.cost = int64_t(f.width) * f.height * f.frames;
      job.make = [&f, name, file = job.file](assetgen::TextFace* face, auto* out, std::string*) {
        const assetgen::Image img = assetgen::Art_Strip(name, f.width, f.height, f.frames, f.originX, f.originY, face);
        out->emplace_back(file, Bytes(assetgen::Art_EncodePNG(img)));
        return true;
      };
    } else {
      const std::string source = assetgen::Art_DejaVuFile(f.ttf, f.bold);
      job.key = Hash("ttf " + version + " " + source);
      job.make = [&f, source, file = job.file](assetgen::TextFace*, auto* out, std::string* why) {
        std::string bytes;
        if (source.empty() || !ReadText(source, &bytes)) {
          *why = "the face '" + f.ttf + "' is not a DejaVu face this machine has (fonts-dejavu-core)";
          return false;
        }
        out->emplace_back(file, bytes);
        return true;
      };
    }
    jobs.push_back(std::move(job));
  }
  for (const gamedata::ManifestFont& fnt : manifest.fonts) {
    Job job;
    job.file = gamedata::ArtFile_FontSheet(fnt);
    const std::string source = assetgen::Art_DejaVuFile(fnt.face, fnt.bold);
    const int size = fnt.size > 0 ? fnt.size : 16;
    job.key = Hash("font " + version + " " + source + " " + std::to_string(size));
    job.cost = 512 * 64;
    job.at = &fnt.at;
    job.make = [&fnt, source, size](assetgen::TextFace*, auto* out, std::string* why) {
      if (source.empty()) {
        *why = "the face '" + fnt.face + "' is not a DejaVu face (DejaVuSans, DejaVuSerif, DejaVuSansMono)";
        return false;
      }
      assetgen::FontSheet sheet;
      if (!assetgen::Art_RasteriseFont(source, size, &sheet, why)) return false;
      out->emplace_back(gamedata::ArtFile_FontSheet(fnt),
                        Bytes(gamedata::EncodePNG(sheet.metrics.width, sheet.metrics.height, sheet.rgba)));
      out->emplace_back(gamedata::ArtFile_FontMetrics(fnt), gamedata::FontMetrics_Text(sheet.metrics));
      return true;
    };
    jobs.push_back(std::move(job));
  }

  // What is cached: every file of the job listed with its key and of its size.
  const std::map<std::string, Cached> old = ReadIndex(folder / kIndexName);
  std::map<std::string, Cached> index;
  std::vector<Job*> work;
  auto cachedSize = [&](const std::string& file, uint64_t key) -> bool {
    auto it = old.find(file);
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(folder / file, sizeError);
    return it != old.end() && it->second.key == key && !sizeError && size == it->second.size;
  };
  for (Job& job : jobs) {
    std::vector<std::string> files = {job.file};
    if (job.file.rfind("fonts/", 0) == 0) files.push_back(job.file.substr(0, job.file.size() - 4) + ".txt");
    bool all = true;
    for (const std::string& f : files) all = all && cachedSize(f, job.key);
    if (all) {
      for (const std::string& f : files) index[f] = old.at(f);
    } else {
      work.push_back(&job);
    }
  }

  // The largest first, so that no thread is left with a long strip at the end.
  std::sort(work.begin(), work.end(), [](const Job* a, const Job* b) { return a->cost > b->cost; });
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  auto run = [&] {
    assetgen::TextFace face;
    std::string why;
    const bool haveFace = face.Open(sansFile, &why);
    for (size_t i = next++; i < work.size(); i = next++) {
      Job& job = *work[i];
      if (!haveFace) {
        job.error = why;
        continue;
      }
      try {
        std::vector<std::pair<std::string, std::string>> out;
        if (!job.make(&face, &out, &job.error)) continue;
        job.ok = true;
        for (const auto& [file, bytes] : out) {
          if (!WriteFile(folder / file, bytes)) {
            job.ok = false;
            job.error = "cannot write " + (folder / file).string();
            break;
          }
          job.made.emplace_back(file, bytes.size());
        }
      } catch (const std::exception& e) {
        job.error = e.what();
      }
    }
  };
  for (int t = 0; t < std::min<int>(threads, (int)work.size()); ++t) workers.emplace_back(run);
  for (std::thread& w : workers) w.join();
  int failed = 0;
  for (const Job* job : work) {
    if (job->ok) {
      for (const auto& [file, size] : job->made) index[file] = Cached{job->key, size};
    } else {
      std::fprintf(stderr, "assetgen: %s: %s\n", job->at->Where().c_str(), job->error.c_str());
      ++failed;
    }
  }

  // Only plain files inside the folder, whatever a damaged index lists.
  for (const auto& [file, entry] : old) {
    if (index.count(file) || !InsideFolder(file)) continue;
    if (fs::is_regular_file(fs::symlink_status(folder / file, ec))) fs::remove(folder / file, ec);
  }
  std::string text = "# assetgen cache: <file> <key> <size>\n";
  for (const auto& [file, entry] : index) {
    char line[64];
    std::snprintf(line, sizeof line, " %016" PRIx64 " %ju\n", entry.key, entry.size);
    text += file + line;
  }
  std::string before;
  ReadText(folder / kIndexName, &before);
  if (text != before && !WriteFile(folder / kIndexName, text)) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", (folder / kIndexName).c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("assetgen: %zu images and fonts, %zu made, %zu cached (%.2f s)\n", jobs.size(), work.size(),
              jobs.size() - work.size(), seconds);
  return failed ? 1 : 0;
}
