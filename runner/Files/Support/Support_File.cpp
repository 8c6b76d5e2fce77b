// File and folder helpers over the host's file system.
#include "Files/Support/Support_File.h"

#include <cstring>
#include <string>

#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"
#include "Platform/Utilities.h"
#include "host/HostFiles.h"
#include "host/HostProcess.h"

namespace {
// The temporary folder, set at start and replaced when set again.
struct SupportFileState {
  std::string tempDirectory;
  void Reset() { tempDirectory.clear(); }
};
SupportFileState s_supportFile;

std::string Slashes(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  return p;
}

bool DeleteEntry(const char* name, bool isFolder, void* user) {
  const std::string path = *(const std::string*)user + "/" + name;
  if (isFolder) return Directory_DeleteRecursive(path.c_str());
  if (Host_DeleteFile(path.c_str())) return true;
  // A read-only file is made writable first, as its owner may.
  return Host_MakeWritable(path.c_str()) && Host_DeleteFile(path.c_str());
}
}  // namespace

bool File_Exists(const char* path) { return Host_FileExists(Slashes(path).c_str()); }

bool Directory_Exists(const char* path) { return Host_FolderExists(Slashes(path).c_str()); }

bool Directory_Create(const char* path) { return Host_MakeFolder(Slashes(path).c_str()); }

bool Directory_CreateRecursive(const char* path) {
  if (!path || !*path) return false;
  std::string p = Slashes(path);
  if (p.size() > 1 && p.back() == '/') p.pop_back();
  if (p.size() <= 2 || Directory_Exists(p.c_str())) return true;
  char* parent = Path_GetDirectory(p.c_str(), false);
  const std::string up = parent ? parent : "";
  MemFree(parent);
  if (up == p) return true;
  // "/a" has no folder part: its parent is the root.
  if (!up.empty() && !Directory_CreateRecursive(up.c_str())) return false;
  // Made meanwhile by someone else counts as made.
  return Directory_Create(p.c_str()) || Directory_Exists(p.c_str());
}

bool Directory_DeleteRecursive(const char* path) {
  if (!path || !*path) return false;
  std::string p = Slashes(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  if (!Host_ListFolder(p.c_str(), DeleteEntry, &p)) return false;
  return Host_RemoveFolder(p.c_str());
}

int File_Rename(const char* oldPath, const char* newPath) {
  return Host_Rename(Slashes(oldPath).c_str(), Slashes(newPath).c_str()) == 0 ? 0 : -1;
}

char* FileName_GetName(const char* path) {
  if (!path) return QXStrDup("");
  const char* cut = nullptr;
  for (const char* c = path; *c; ++c) {
    if (*c == '/' || *c == '\\') cut = c;
  }
  return QXStrDup(cut ? cut + 1 : path);
}

char* FileName_GetExtension(const char* path) {
  const char* dot = path ? std::strrchr(path, '.') : nullptr;
  return QXStrDup(dot ? dot : "");
}

char* FileName_GetDrive(const char* path) {
  if (path && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) && path[1] == ':') {
    const char drive[3] = {path[0], ':', 0};
    return QXStrDup(drive);
  }
  return QXStrDup("");
}

char* GetWorkingDirectory() {
  char cwd[4096];
  return QXStrDup(Host_CurrentFolder(cwd, sizeof cwd) ? cwd : "");
}

void GetTempDirectory() {
  const char* found = nullptr;
  for (const char* name : {"temp", "tmp", "TMPDIR"}) {
    if ((found = Host_GetEnv(name))) break;
  }
  std::string t = found ? found : "/tmp";
  if (t.size() > 256) t.resize(256);
  s_supportFile.tempDirectory = t;
}

char* TempDirectory_Get() { return QXStrDup(s_supportFile.tempDirectory.c_str()); }

bool CreateDirectoriesForFile(const char* path) {
  char* folder = Path_GetDirectory(path, false);
  const bool ok = !folder || !folder[0] || Directory_CreateRecursive(folder);
  MemFree(folder);
  return ok;
}
