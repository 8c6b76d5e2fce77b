// assetgen <manifest folder> <output folder> [-j <threads>]
//
// Draws the placeholder art of the asset manifest into the output folder
// (tools/gamedata/GameArt.h names the files): every sprite's strip, every image strip
// the game loads at run time, every font's glyph sheet and metrics, and copies of the
// DejaVu faces the run-time TrueType files name. The folder is a cache:
// "assetgen.index" keeps each file's key and size, and a file whose key is unchanged
// is left alone, so a run after an edit of the manifest makes only what the edited
// lines draw. Files no longer listed are removed (tools/gencache keeps the cache).
// Exit code 0 on success, 1 when the manifest cannot be read or a file cannot be
// made, 2 for wrong arguments.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/assetgen/Art.h"
#include "tools/gamedata/GameArt.h"
#include "tools/gamedata/ImageWriter.h"
#include "tools/gamedata/Manifest.h"
#include "tools/gencache/GenCache.h"

namespace fs = std::filesystem;

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  gamedata::Manifest manifest;
  fs::path folder;
  int threads = 0;
  if (const int code = gencache::Start("assetgen", argc, argv, &manifest, &folder, &threads); code >= 0) return code;
  const std::string sansFile = assetgen::Art_DejaVuFile("DejaVuSans", false);
  const std::string version = std::to_string(assetgen::kArtVersion);

  std::vector<Job> jobs;
  for (const gamedata::ManifestSprite& s : manifest.sprites) {
    Job job;
    job.file = gamedata::ArtFile_Sprite(s);
    job.key = gencache::Key("sprite " + version + " " + s.name + " " + std::to_string(s.width) + " " + std::to_string(s.height) + " " +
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
      job.key = gencache::Key("strip " + version + " " + name + " " + std::to_string(f.width) + " " + std::to_string(f.height) + " " +
                     std::to_string(f.frames) + " " + std::to_string(f.originX) + " " + std::to_string(f.originY));
      job.cost = int64_t(f.width) * f.height * f.frames;
      job.make = [&f, name, file = job.file](assetgen::TextFace* face, auto* out, std::string*) {
        const assetgen::Image img = assetgen::Art_Strip(name, f.width, f.height, f.frames, f.originX, f.originY, face);
        out->emplace_back(file, Bytes(assetgen::Art_EncodePNG(img)));
        return true;
      };
    } else {
      const std::string source = assetgen::Art_DejaVuFile(f.ttf, f.bold);
      job.key = gencache::Key("ttf " + version + " " + source);
      job.make = [&f, source, file = job.file](assetgen::TextFace*, auto* out, std::string* why) {
        std::string bytes;
        if (source.empty() || !gencache::ReadFile(source, &bytes)) {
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
    job.key = gencache::Key("font " + version + " " + source + " " + std::to_string(size));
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
  gencache::Cache cache(folder, "assetgen");
  std::vector<Job*> work;
  for (Job& job : jobs) {
    std::vector<std::string> files = {job.file};
    if (job.file.rfind("fonts/", 0) == 0) files.push_back(job.file.substr(0, job.file.size() - 4) + ".txt");
    if (!cache.Keep(files, job.key)) work.push_back(&job);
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
          if (!gencache::WriteFile(folder / file, bytes)) {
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
      for (const auto& [file, size] : job->made) cache.Made(file, job->key, size);
    } else {
      std::fprintf(stderr, "assetgen: %s: %s\n", job->at->Where().c_str(), job->error.c_str());
      ++failed;
    }
  }

  if (!cache.Finish()) {
    std::fprintf(stderr, "assetgen: cannot write %s\n", cache.IndexPath().c_str());
    return 1;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("assetgen: %zu images and fonts, %zu made, %zu cached (%.2f s)\n", jobs.size(), work.size(),
              jobs.size() - work.size(), seconds);
  return failed ? 1 : 0;
}
