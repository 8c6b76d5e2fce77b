#include "host/HostProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
std::thread::id s_mainThread;
bool s_mainThreadSet = false;

HostCrashReporter s_reporter = nullptr;
alignas(16) char s_altStack[64 * 1024];

void OnFatalSignal(int) {
  if (s_reporter) s_reporter();
  _exit(1);
}
}  // namespace

void Host_MarkMainThread() {
  s_mainThread = std::this_thread::get_id();
  s_mainThreadSet = true;
}

bool Host_IsMainThread() { return !s_mainThreadSet || std::this_thread::get_id() == s_mainThread; }

const char* Host_ExecutablePath() {
  static const std::string path = [] {
    char buffer[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, size_t(n)) : std::string();
  }();
  return path.c_str();
}

const char* Host_GetEnv(const char* name) {
  const char* value = Host_GetEnvRaw(name);
  return value && *value ? value : nullptr;
}

const char* Host_GetEnvRaw(const char* name) { return name ? std::getenv(name) : nullptr; }

bool Host_FullPath(const char* path, char* out, int outSize) {
  if (!path || !out || outSize <= 0) return false;
  std::string full;
  if (path[0] == '/') {
    full = path;
  } else {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    full = std::string(cwd) + "/" + path;
  }
  if (full.size() + 1 > size_t(outSize)) return false;
  std::memcpy(out, full.c_str(), full.size() + 1);
  return true;
}

bool Host_MakeFolders(const char* path, unsigned mode) {
  if (!path || !*path) return false;
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  for (size_t at = 1; at <= p.size(); ++at) {
    if (at != p.size() && p[at] != '/') continue;
    const std::string part = p.substr(0, at);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int Host_PathMode(const char* path) {
  struct stat st;
  if (!path || stat(path, &st) != 0) return -1;
  return int(st.st_mode & 07777);
}

int Host_MakePrivateFolder(const char* path) {
  if (!path || !*path) return ENOENT;
  std::string p(path);
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  const size_t slash = p.rfind('/');
  if (slash != std::string::npos && slash > 0 && !Host_MakeFolders(p.substr(0, slash).c_str(), 0700)) {
    return errno ? errno : ENOTDIR;
  }
  if (mkdir(p.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  const int fd = open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    struct stat st;
    if (lstat(p.c_str(), &st) == 0) return S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR;
    return error;
  }
  int result = 0;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    result = errno;
  } else if ((st.st_mode & 07777) != 0700 && fchmod(fd, 0700) != 0) {
    result = errno;
  }
  close(fd);
  return result;
}

const char* Host_ErrorText(int error) { return std::strerror(error); }

void Host_ListPlainFiles(const char* folder, HostFileVisitor visit, void* user) {
  DIR* dir = opendir(folder && *folder ? folder : ".");
  if (!dir) return;
  std::vector<std::string> names;
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;  // hidden, and the folder's own entries
    struct stat st;
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || !(st.st_mode & S_IWUSR)) continue;
    names.emplace_back(e->d_name);
  }
  closedir(dir);
  for (const std::string& name : names) visit(name.c_str(), user);
}

bool Host_SetCurrentFolder(const char* path) { return path && chdir(path) == 0; }

namespace {
// renameat2 without replacing; a file system without it gets a check, then a move.
int RenameAtNoReplace(int fromDir, const char* from, int toDir, const char* to) {
  if (renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st;
  if (fstatat(toDir, to, &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(fromDir, from, toDir, to) == 0 ? 0 : errno;
}
}  // namespace

int Host_MoveIntoSubfolder(const char* folder, const char* name, const char* relative, unsigned mode) {
  if (!folder || !name || !relative || !*relative) return EINVAL;
  const int base = open(*folder ? folder : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (base < 0) return errno;
  int at = base;
  int result = 0;
  const std::string path(relative);
  size_t start = 0;
  for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1) {
    const std::string segment = path.substr(start, slash - start);
    if (segment.empty() || segment == "." || segment == "..") {
      result = EINVAL;
      break;
    }
    int next = openat(at, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0 && errno == ENOENT) {
      // Made here, then opened without following: a link put in its place between
      // the two is refused like any other.
      if (mkdirat(at, segment.c_str(), mode) != 0 && errno != EEXIST) {
        result = errno;
        break;
      }
      next = openat(at, segment.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (next < 0) {
      result = errno == ENOTDIR ? ELOOP : errno;
      struct stat st;
      if (fstatat(at, segment.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode)) result = ENOTDIR;
      break;
    }
    if (at != base) close(at);
    at = next;
  }
  const std::string last = path.substr(start);
  if (result == 0 && (last.empty() || last == "." || last == "..")) result = EINVAL;
  if (result == 0) result = RenameAtNoReplace(base, name, at, last.c_str());
  if (at != base) close(at);
  close(base);
  return result;
}

void Host_InstallCrashHandler(HostCrashReporter reporter) {
  s_reporter = reporter;
  stack_t ss{};
  ss.ss_sp = s_altStack;
  ss.ss_size = sizeof s_altStack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_handler = OnFatalSignal;
  sigemptyset(&sa.sa_mask);
  // The signal stays blocked while the report runs: a second fault inside it ends
  // the process with the default action instead of looping.
  sa.sa_flags = SA_ONSTACK;
  for (int sig : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) sigaction(sig, &sa, nullptr);
}

void Host_CrashWrite(const char* text) {
  if (!text) return;
  size_t n = 0;
  while (text[n]) ++n;
  while (n > 0) {
    const ssize_t w = write(STDOUT_FILENO, text, n);
    if (w <= 0) {
      if (w < 0 && errno == EINTR) continue;
      return;
    }
    text += w;
    n -= size_t(w);
  }
}

void Host_CrashExit(int code) { _exit(code); }

void Host_RaiseFault() {
  raise(SIGSEGV);
  // A handler that returned, or a signal that was ignored: end as the fault would.
  _exit(1);
}

int64_t Host_ProcessPrivateBytes() {
  FILE* f = fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long long kib = -1;
  while (fgets(line, sizeof line, f)) {
    if (std::strncmp(line, "RssAnon:", 8) == 0) {
      if (sscanf(line + 8, "%lld", &kib) != 1) kib = -1;
      break;
    }
  }
  fclose(f);
  return kib < 0 ? -1 : (int64_t)kib * 1024;
}
