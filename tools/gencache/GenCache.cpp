#include "tools/gencache/GenCache.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "tools/gamedata/Manifest.h"

namespace fs = std::filesystem;

namespace gencache {
namespace {

// "<file> <key in hex> <size>" a line; anything else (a damaged index) is skipped, and
// its files are made again.
std::map<std::string, Entry> ReadIndex(const fs::path& path) {
  std::map<std::string, Entry> index;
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
    index[file] = Entry{k, size};
  }
  return index;
}

// A relative path of plain names: what the index may name for removal.
bool InsideFolder(const std::string& file) {
  if (file.empty() || file[0] == '/' || file.find('\\') != std::string::npos) return false;
  for (const fs::path& part : fs::path(file)) {
    if (part == ".." || part == "." || part.empty()) return false;
  }
  return true;
}

}  // namespace

Cache::Cache(fs::path folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)), old_(ReadIndex(IndexPath())) {}

bool Cache::Keep(const std::vector<std::string>& files, uint64_t key) {
  for (const std::string& file : files) {
    auto it = old_.find(file);
    std::error_code sizeError;
    const uintmax_t size = fs::file_size(folder_ / file, sizeError);
    if (it == old_.end() || it->second.key != key || sizeError || size != it->second.size) return false;
  }
  for (const std::string& file : files) index_[file] = old_.at(file);
  return true;
}

void Cache::Made(const std::string& file, uint64_t key, uintmax_t size) { index_[file] = Entry{key, size}; }

bool Cache::Finish() {
  std::error_code ec;
  // Only plain files inside the folder, whatever a damaged index lists.
  for (const auto& [file, entry] : old_) {
    if (index_.count(file) || !InsideFolder(file)) continue;
    if (fs::is_regular_file(fs::symlink_status(folder_ / file, ec))) fs::remove(folder_ / file, ec);
  }
  std::string text = "# " + program_ + " cache: <file> <key> <size>\n";
  for (const auto& [file, entry] : index_) {
    char line[64];
    std::snprintf(line, sizeof line, " %016" PRIx64 " %ju\n", entry.key, entry.size);
    text += file + line;
  }
  // Left alone when nothing changed, so that what depends on it is not made again.
  std::string before;
  ReadFile(IndexPath(), &before);
  return text == before || WriteFile(IndexPath(), text);
}

uint64_t Key(const std::string& text) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
  return h;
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

bool ReadFile(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  *bytes = s.str();
  return true;
}

int Start(const char* program, int argc, char** argv, gamedata::Manifest* manifest, fs::path* folder, int* threads) {
  auto usage = [program] {
    std::fprintf(stderr, "usage: %s <manifest folder> <output folder> [-j <threads>]\n", program);
    return 2;
  };
  if (argc != 3 && argc != 5) return usage();
  *threads = (int)std::min(4u, std::max(1u, std::thread::hardware_concurrency()));
  if (argc == 5) {
    if (std::strcmp(argv[3], "-j") != 0) return usage();
    *threads = std::atoi(argv[4]);
    if (*threads < 1 || *threads > 64) return usage();
  }
  std::string error;
  if (!gamedata::Manifest_Read(argv[1], manifest, &error)) {
    std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return 1;
  }
  *folder = argv[2];
  std::error_code ec;
  fs::create_directories(*folder, ec);
  if (ec) {
    std::fprintf(stderr, "%s: cannot make %s: %s\n", program, folder->c_str(), ec.message().c_str());
    return 1;
  }
  return -1;
}

}  // namespace gencache
