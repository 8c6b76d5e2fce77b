#include "host/HostFiles.h"

#include <dirent.h>
#include <stdio.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/HostProcess.h"

const char* Host_ProgramFolder() {
  static const std::string folder = [] {
    const std::string path = Host_ExecutablePath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  }();
  return folder.c_str();
}

bool Host_FileExists(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

bool Host_FolderExists(const char* path) {
  struct stat st;
  return path && *path && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool Host_PathExists(const char* path) {
  struct stat st;
  return path && *path && lstat(path, &st) == 0;
}

namespace {
bool CopyOut(const std::string& s, char* out, size_t outSize) {
  if (!out || s.size() + 1 > outSize) return false;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return true;
}

std::string Current() {
  char cwd[PATH_MAX];
  return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

// Resolves the longest existing leading part of an absolute path with realpath and
// appends the rest unchanged; "" when that cannot be done safely (a dangling link, a
// file where a folder should be, an unreadable folder).
std::string ResolveExisting(const std::string& path) {
  std::string head = path;
  while (head.size() > 1 && head.back() == '/') head.pop_back();
  std::string tail;
  for (;;) {
    char resolved[PATH_MAX];
    if (realpath(head.c_str(), resolved)) {
      std::string r(resolved);
      if (!tail.empty()) {
        if (r.back() != '/') r += '/';
        r += tail;
      }
      return r;
    }
    struct stat st;
    if (errno != ENOENT || lstat(head.c_str(), &st) == 0 || head == "/") return std::string();
    const size_t slash = head.rfind('/');
    if (slash == std::string::npos) return std::string();
    tail = tail.empty() ? head.substr(slash + 1) : head.substr(slash + 1) + "/" + tail;
    head = slash == 0 ? std::string("/") : head.substr(0, slash);
  }
}

std::atomic<unsigned> s_tempCounter{0};
}  // namespace

bool Host_CurrentFolder(char* out, size_t outSize) {
  const std::string cwd = Current();
  return !cwd.empty() && CopyOut(cwd, out, outSize);
}

bool Host_NormalisePath(const char* name, char* out, size_t outSize) {
  if (!name || !out || outSize == 0) return false;
  std::string raw(name);
  for (char& c : raw) {
    if (c == '\\') c = '/';
  }
  if (raw.empty() || raw[0] != '/') {
    const std::string cwd = Current();
    if (cwd.empty()) return false;
    raw = cwd + "/" + raw;
  }
  const bool trailing = raw.size() > 1 && raw.back() == '/';
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= raw.size()) {
    size_t slash = raw.find('/', start);
    if (slash == std::string::npos) slash = raw.size();
    const std::string segment = raw.substr(start, slash - start);
    if (segment == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!segment.empty() && segment != ".") {
      parts.push_back(segment);
    }
    start = slash + 1;
  }
  std::string full;
  for (const std::string& p : parts) full += "/" + p;
  if (full.empty()) full = "/";
  if (trailing && full.back() != '/') full += '/';
  return CopyOut(full, out, outSize);
}

bool Host_PathStaysInside(const char* path, const char* folder) {
  if (!path || !folder || path[0] != '/' || folder[0] != '/') return false;
  std::string root = ResolveExisting(folder);
  const std::string target = ResolveExisting(path);
  if (root.empty() || target.empty()) return false;
  if (root.back() != '/') root += '/';
  return target.compare(0, root.size(), root) == 0 || target + "/" == root;
}

void* Host_ReadWholeFile(const char* path, int64_t* size, int64_t maxSize, void* (*alloc)(size_t)) {
  if (!path || !*path || !alloc) return nullptr;
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 0 || st.st_size > maxSize) {
    close(fd);
    return nullptr;
  }
  const size_t n = (size_t)st.st_size;
  char* block = (char*)alloc(n + 1);
  if (!block) {
    close(fd);
    return nullptr;
  }
  size_t got = 0;
  while (got < n) {
    const ssize_t r = read(fd, block + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;  // a file that shrank: the rest stays as the block was made
    got += (size_t)r;
  }
  close(fd);
  block[n] = 0;
  if (size) *size = (int64_t)n;
  return block;
}

int Host_WriteWholeFile(const char* path, const void* bytes, size_t size) {
  if (!path || !*path) return ENOENT;
  char temp[PATH_MAX];
  const int len = std::snprintf(temp, sizeof temp, "%s.kwtmp-%d-%u", path, (int)getpid(), s_tempCounter++);
  if (len < 0 || (size_t)len >= sizeof temp) return ENAMETOOLONG;
  // O_EXCL: a link someone left under the temporary name is never followed.
  const int fd = open(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  const char* p = (const char*)bytes;
  size_t left = bytes ? size : 0;
  int error = 0;
  while (left > 0) {
    const ssize_t w = write(fd, p, left);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      error = w < 0 ? errno : EIO;
      break;
    }
    p += w;
    left -= (size_t)w;
  }
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp, path) != 0) error = errno;
  if (error != 0) unlink(temp);
  return error;
}

bool Host_DeleteFile(const char* path) { return path && *path && unlink(path) == 0; }

bool Host_MakeFolder(const char* path) { return path && *path && mkdir(path, 0777) == 0; }

bool Host_RemoveFolder(const char* path) { return path && *path && rmdir(path) == 0; }

int Host_Rename(const char* from, const char* to) {
  if (!from || !to) return EINVAL;
  return rename(from, to) == 0 ? 0 : errno;
}

int Host_RenameNoReplace(const char* from, const char* to) {
  if (!from || !to || !*from || !*to) return EINVAL;
  if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // No RENAME_NOREPLACE here: a hard link takes the new name only while it is free.
  struct stat st;
  if (lstat(from, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  if (link(from, to) != 0) return errno;
  return unlink(from) == 0 ? 0 : errno;
}

int Host_FileAttributes(const char* path) {
  struct stat st;
  if (!path || !*path || lstat(path, &st) != 0) return 0;
  int bits = 0;
  if (!(st.st_mode & S_IWUSR)) bits |= HOST_ATTR_READONLY;
  const char* slash = std::strrchr(path, '/');
  const char* name = slash ? slash + 1 : path;
  if (name[0] == '.' && name[1] != 0 && !(name[1] == '.' && name[2] == 0)) bits |= HOST_ATTR_HIDDEN;
  if (S_ISDIR(st.st_mode)) bits |= HOST_ATTR_DIRECTORY;
  if (S_ISREG(st.st_mode)) bits |= HOST_ATTR_ARCHIVE;
  return bits;
}

bool Host_MakeWritable(const char* path) {
  struct stat st;
  if (!path || lstat(path, &st) != 0) return false;
  return chmod(path, (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool Host_ListFolder(const char* path, HostFolderVisitor visit, void* user) {
  if (!path || !*path || !visit) return false;
  // A link in the folder's place is not listed: removing "its" entries would remove
  // those of whatever it points at.
  const int fd = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return false;
  }
  // The names are taken first, so the visitor may remove entries.
  std::vector<std::pair<std::string, bool>> entries;
  errno = 0;
  bool ok = true;
  for (;;) {
    dirent* e = readdir(dir);
    if (!e) {
      ok = errno == 0;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st;
    const bool isFolder = fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    entries.emplace_back(e->d_name, isFolder);
  }
  closedir(dir);
  if (!ok) return false;
  for (const auto& entry : entries) {
    if (!visit(entry.first.c_str(), entry.second, user)) return false;
  }
  return true;
}

namespace {
struct FontSearch {
  std::string wanted;
  std::string folder;
  std::string found;
  int depth;
};

bool VisitFontFolder(const char* name, bool isFolder, void* user) {
  FontSearch* s = static_cast<FontSearch*>(user);
  if (!isFolder) {
    if (s->wanted == name) {
      s->found = s->folder + "/" + name;
      return false;
    }
    return true;
  }
  if (s->depth >= 4) return true;
  FontSearch inner{s->wanted, s->folder + "/" + name, "", s->depth + 1};
  Host_ListFolder(inner.folder.c_str(), VisitFontFolder, &inner);
  if (inner.found.empty()) return true;
  s->found = inner.found;
  return false;
}
}  // namespace

bool Host_FindSystemFont(const char* name, char* out, size_t outSize) {
  if (!name || !*name || !out || outSize == 0) return false;
  out[0] = 0;
  // Only a plain file name: nothing that climbs out of the font folders.
  if (std::strchr(name, '/') || std::strchr(name, '\\') || std::strcmp(name, ".") == 0 ||
      std::strcmp(name, "..") == 0) {
    return false;
  }
  std::string wanted = name;
  if (wanted.find('.') == std::string::npos) wanted += ".ttf";
  const char* env = getenv("KW_SYSTEM_FONTS");
  std::string folders = env ? env : "/usr/share/fonts:/usr/local/share/fonts";
  size_t at = 0;
  while (at <= folders.size()) {
    const size_t end = folders.find(':', at);
    const std::string folder = folders.substr(at, end == std::string::npos ? std::string::npos : end - at);
    at = end == std::string::npos ? folders.size() + 1 : end + 1;
    if (folder.empty()) continue;
    FontSearch s{wanted, folder, "", 0};
    Host_ListFolder(folder.c_str(), VisitFontFolder, &s);
    if (!s.found.empty() && s.found.size() < outSize) {
      std::memcpy(out, s.found.c_str(), s.found.size() + 1);
      return true;
    }
  }
  return false;
}
