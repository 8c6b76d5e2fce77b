// The save-area sandbox and the whole-file operations on it.
#include "Files/IO/LoadSave.h"

#include <atomic>
#include <cstring>
#include <string>

#include "Files/Code/Console.h"
#include "Files/Code/RefString.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/Options.h"
#include "Files/Support/Support_File.h"
#include "Platform/JobManager.h"
#include "Platform/MemoryManager.h"
#include "Platform/Utilities.h"
#include "RunnerMain.h"
#include "host/HostFiles.h"

namespace {
// Paths are kept in areas of this size while they are mapped.
constexpr size_t PATH_AREA = 4096;
// Whole-file reads fill one block with a 32-bit size.
constexpr int64_t MAX_FILE_SIZE = 0x7FFFFFFE;

struct FilePathEntry {
  FilePathEntry* next;
  char* text;
  bool isPrefix;
};

// Entries are only ever put in front and the head is published last, so readers on
// other threads see whole entries without a lock.
struct LoadSaveState {
  std::atomic<FilePathEntry*> lists[2] = {nullptr, nullptr};

  void Reset() {
    for (auto& list : lists) {
      FilePathEntry* e = list.exchange(nullptr);
      while (e) {
        FilePathEntry* next = e->next;
        MemFree(e->text);
        delete e;
        e = next;
      }
    }
  }
};
LoadSaveState s_loadSave;

// Whether full lies in the folder whose prefix (ending in '/') is given, the folder
// itself included; the rest of full after the prefix goes to rest.
bool Within(const std::string& full, const std::string& prefix, std::string* rest) {
  if (prefix.empty()) return false;
  if (full.compare(0, prefix.size(), prefix) == 0) {
    *rest = full.substr(prefix.size());
    return true;
  }
  if (full.size() + 1 == prefix.size() && prefix.compare(0, full.size(), full) == 0) {
    rest->clear();
    return true;
  }
  return false;
}

// The prefix a folder text is compared as: with its trailing separator, so that
// "/game" does not take in "/gamex/file".
std::string FolderPrefix(const char* folder) {
  std::string f = folder ? folder : "";
  for (char& c : f) {
    if (c == '\\') c = '/';
  }
  if (!f.empty() && f.back() != '/') f += '/';
  return f;
}

// The working directory: the game file's folder, absent while no game file is named.
std::string WorkingDirectory() {
  if (!g_GameFile.name && !g_GameFile.fileName) return std::string();
  return FolderPrefix(GetGameDirectory());
}

bool Put(char* dest, size_t capacity, const std::string& text) {
  if (text.size() + 1 > capacity) {
    dest[0] = 0;
    return false;
  }
  std::memcpy(dest, text.c_str(), text.size() + 1);
  return true;
}

bool ListMatch(int list, const char* path, bool prefixesOnly) {
  if (list < 0 || list > 1 || !path) return false;
  const size_t len = std::strlen(path);
  for (FilePathEntry* e = s_loadSave.lists[list].load(std::memory_order_acquire); e; e = e->next) {
    const size_t n = std::strlen(e->text);
    if (e->isPrefix) {
      if (len >= n && std::memcmp(path, e->text, n) == 0) return true;
    } else if (!prefixesOnly && n == len && std::memcmp(path, e->text, n) == 0) {
      return true;
    }
  }
  return false;
}

struct AsyncRead {
  std::string path;
  LoadSaveReadCallback callback;
  void* user;
};

void RunAsyncRead(void* data) {
  AsyncRead* job = (AsyncRead*)data;
  int32_t size = 0;
  char* block = LoadSave_ReadFile(job->path.c_str(), &size);
  job->callback(block, block ? size : 0, job->user);
  delete job;
}

void* AllocBlock(size_t n) { return MemAlloc_CodeMain(n); }
}  // namespace

// --- mapping ---------------------------------------------------------------------------------

int LoadSave_SaveAreaPath(char* dest, size_t capacity, const char* name) {
  if (!dest || capacity == 0) return -1;
  dest[0] = 0;
  if (!name || !*name) return -1;
  char fullArea[PATH_AREA];
  char curArea[PATH_AREA];
  if (!Host_NormalisePath(name, fullArea, sizeof fullArea) || !Host_CurrentFolder(curArea, sizeof curArea)) {
    Console_DebugPrintf("Error! not allowing file operation with filename '%s'.\n", name);
    return 0;
  }
  const std::string full(fullArea);
  const std::string cur = FolderPrefix(curArea);
  const std::string save = FolderPrefix(GetSavePrePend());
  // Without a save area (a game without a name) nothing is saved and nothing is said.
  if (save.empty() && !g_GameOptions.sandboxOff) return 0;
  const std::string work = WorkingDirectory();
  const bool allowed = FilePathList_Match(FILE_PATH_LIST_WRITE, full.c_str());
  std::string result;
  std::string rest;
  bool inside = true;
  // A path already in the save area stays as it is, also when the save area lies
  // below the current folder.
  if (Within(full, save, &rest)) {
    result = full;
  } else if (Within(full, cur, &rest)) {
    result = save + rest;
  } else if (Within(full, work, &rest)) {
    result = save + rest;
  } else {
    inside = false;
    if (g_GameOptions.sandboxOff || allowed) result = full;
  }
  // A link inside the save area must not lead out of it.
  if (inside && !save.empty() && !g_GameOptions.sandboxOff && !allowed &&
      !Host_PathStaysInside(result.c_str(), save.c_str())) {
    result.clear();
  }
  if (save.empty() && inside) result.clear();
  if (result.empty() || !Put(dest, capacity, result)) {
    dest[0] = 0;
    Console_DebugPrintf("Error! not allowing file operation with filename '%s'.\n", full.c_str());
    return 0;
  }
  if (inside && allowed) Console_DebugPrintf("Warning! Save location - redirected to: '%s'\n", dest);
  return 0;
}

bool LoadSave_ExistingPath(char* dest, size_t capacity, const char* name) {
  if (!dest || capacity == 0) return false;
  dest[0] = 0;
  if (LoadSave_SaveFileExists(name)) return LoadSave_SaveAreaPath(dest, capacity, name) == 0 && dest[0];
  if (LoadSave_BundleFileExists(name)) return LoadSave_BundlePath(dest, capacity, name) == 0 && dest[0];
  return false;
}

int LoadSave_BundlePath(char* dest, size_t capacity, const char* name) {
  if (!dest || capacity == 0) return -1;
  dest[0] = 0;
  if (!name) return -1;
  if (!*name) return 0;  // no file: refused like any name outside
  char fullArea[PATH_AREA];
  char curArea[PATH_AREA];
  if (!Host_NormalisePath(name, fullArea, sizeof fullArea) || !Host_CurrentFolder(curArea, sizeof curArea)) return 0;
  const std::string full(fullArea);
  const std::string cur = FolderPrefix(curArea);
  const std::string work = WorkingDirectory();
  // Before a game file is named the program folder is the current one.
  const std::string prog = work.empty() ? cur : FolderPrefix(GetGameDirectory());
  std::string result;
  std::string rest;
  std::string ignored;
  if (Within(full, cur, &rest)) {
    result = Within(full, prog, &ignored) ? full : prog + rest;
  } else if (Within(full, work, &rest)) {
    result = prog + rest;
  } else if (g_GameOptions.sandboxOff || FilePathList_Match(FILE_PATH_LIST_READ, full.c_str())) {
    result = full;
  }
  if (!Put(dest, capacity, result)) dest[0] = 0;
  return 0;
}

// --- whole files -------------------------------------------------------------------------------

char* LoadSave_ReadFile(const char* path, int32_t* size) {
  int64_t n = 0;
  char* block = (char*)Host_ReadWholeFile(path, &n, MAX_FILE_SIZE, AllocBlock);
  if (block && size) *size = (int32_t)n;
  return block;
}

char* LoadSave_ReadSaveFile(const char* name, int32_t* size) {
  char path[2048];
  LoadSave_SaveAreaPath(path, sizeof path, name);
  return path[0] ? LoadSave_ReadFile(path, size) : nullptr;
}

char* LoadSave_ReadBundleFile(const char* name, int32_t* size) {
  char path[2048];
  LoadSave_BundlePath(path, sizeof path, name);
  return path[0] ? LoadSave_ReadFile(path, size) : nullptr;
}

bool LoadSave_ReadBundleFileAsync(const char* name, LoadSaveReadCallback callback, void* user) {
  if (!name || !callback || !g_pJobManager) return false;
  char path[2048];
  LoadSave_BundlePath(path, sizeof path, name);
  AsyncRead* job = new AsyncRead{path, callback, user};
  if (g_pJobManager->AddJob(RunAsyncRead, 0, job, -1, nullptr, 0, false) < 0) {
    delete job;
    return false;
  }
  return true;
}

bool LoadSave_FileExists(const char* path) { return Host_FileExists(path); }

bool LoadSave_SaveFileExists(const char* name) {
  char path[2048];
  LoadSave_SaveAreaPath(path, sizeof path, name);
  return path[0] && LoadSave_FileExists(path);
}

bool LoadSave_BundleFileExists(const char* name) {
  char path[2048];
  LoadSave_BundlePath(path, sizeof path, name);
  return path[0] && LoadSave_FileExists(path);
}

bool LoadSave_WriteSaveFile(const char* name, const void* bytes, int length) {
  char path[2048];
  LoadSave_SaveAreaPath(path, sizeof path, name);
  if (!path[0]) return false;
  char* folder = Path_GetDirectory(path, false);
  const bool made = !folder[0] || Directory_CreateRecursive(folder);
  MemFree(folder);
  if (!made) return false;
  return Host_WriteWholeFile(path, bytes, length > 0 ? (size_t)length : 0) == 0;
}

bool LoadSave_DeleteSaveFile(const char* name) {
  char path[2048];
  LoadSave_SaveAreaPath(path, sizeof path, name);
  return path[0] && Host_DeleteFile(path);
}

std::FILE* LoadSave_OpenFileUTF8(const char* path, const char* mode) {
  if (!path || !*path || !mode) return nullptr;
  return std::fopen(path, mode);
}

// --- allowed paths -----------------------------------------------------------------------------

void FilePathList_Add(int list, const char* text, bool isPrefix) {
  if (list < 0 || list > 1 || !text) return;
  FilePathEntry* e = new FilePathEntry{nullptr, QXStrDup(text), isPrefix};
  e->next = s_loadSave.lists[list].load(std::memory_order_relaxed);
  s_loadSave.lists[list].store(e, std::memory_order_release);
}

bool FilePathList_Match(int list, const char* path) { return ListMatch(list, path, false); }
bool FilePathList_MatchPattern(int list, const char* path) { return ListMatch(list, path, true); }

void LoadSave_Reset() { s_loadSave.Reset(); }
