#include "host/HostFiles.h"

#include <sys/stat.h>

#include <string>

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
  return path && stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
