#pragma once
// What the placeholder generators (assetgen, soundgen) share: their command line, and
// their output folder kept as a cache. An index file in the folder keeps each generated
// file's key (a hash of everything its bytes depend on) and size; a file whose key is
// unchanged and whose size still matches is left alone, so a run after an edit of the
// manifest makes only what the edited lines make. Files the previous index listed that
// a run neither kept nor made are removed: only plain files inside the folder, whatever
// a damaged index lists.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace gamedata {
struct Manifest;
}

namespace gencache {

struct Entry {
  uint64_t key = 0;
  uintmax_t size = 0;
};

class Cache {
 public:
  // Reads "<folder>/<program>.index"; files a missing or damaged index does not list
  // are made again.
  Cache(std::filesystem::path folder, std::string program);
  // Whether every one of the files is listed with this key and still has its listed
  // size; if so, they stay in the new index.
  bool Keep(const std::vector<std::string>& files, uint64_t key);
  // A file this run wrote.
  void Made(const std::string& file, uint64_t key, uintmax_t size);
  // Removes the files no longer listed and writes the index when it changed; false
  // when the index cannot be written.
  bool Finish();
  std::filesystem::path IndexPath() const { return folder_ / (program_ + ".index"); }

 private:
  std::filesystem::path folder_;
  std::string program_;
  std::map<std::string, Entry> old_, index_;
};

// FNV-1a of the text naming everything a file's bytes depend on.
uint64_t Key(const std::string& text);
// Writes the bytes through a temporary beside the file, making its folders first.
bool WriteFile(const std::filesystem::path& path, const std::string& bytes);
// The whole file; false when it cannot be opened.
bool ReadFile(const std::filesystem::path& path, std::string* bytes);

// "<program> <manifest folder> <output folder> [-j <threads>]": reads the manifest and
// makes the output folder. Returns -1 to go on, otherwise the exit code (2 for wrong
// arguments, 1 when the manifest cannot be read or the folder made) with the reason
// written to the standard error stream.
int Start(const char* program, int argc, char** argv, gamedata::Manifest* manifest, std::filesystem::path* folder,
          int* threads);

}  // namespace gencache
