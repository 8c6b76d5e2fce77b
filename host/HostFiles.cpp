#include "host/HostFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>

const char* Host_ProgramFolder() {
  static const std::string folder = [] {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return std::string();
    std::string s(path, size_t(n));
    const size_t slash = s.rfind('/');
    return slash == std::string::npos ? std::string() : s.substr(0, slash + 1);
  }();
  return folder.c_str();
}

bool Host_FileExists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
