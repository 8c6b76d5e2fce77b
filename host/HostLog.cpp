#include "host/HostLog.h"

#include <cstdarg>
#include <cstdio>

namespace {
HostLogSink s_sink = nullptr;
}  // namespace

void Host_SetLogSink(HostLogSink sink) { s_sink = sink; }

void Host_Log(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (s_sink) {
    s_sink(line);
  } else {
    std::fputs(line, stderr);
  }
}
