// The sandbox until it exists: a name is a path on the local disk as it stands, there is
// no save area, and no file can be read through it.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/IO/LoadSave.h"

#include <cstdio>

[[gnu::weak]] bool LoadSave_BundlePath(char* out, size_t size, const char* name) {
  if (!out || size == 0) return false;
  std::snprintf(out, size, "%s", name ? name : "");
  return true;
}

[[gnu::weak]] bool LoadSave_SaveAreaPath(char* out, size_t size, const char*) {
  if (out && size) out[0] = 0;
  return false;
}

[[gnu::weak]] char* LoadSave_ReadSaveFile(const char*, int32_t*) { return nullptr; }
[[gnu::weak]] char* LoadSave_ReadBundleFile(const char*, int32_t*) { return nullptr; }

[[gnu::weak]] bool LoadSave_BundleFileExists(const char* name) {
  char path[1024];
  if (!LoadSave_BundlePath(path, sizeof path, name)) return false;
  std::FILE* f = std::fopen(path, "rb");
  if (f) std::fclose(f);
  return f != nullptr;
}
