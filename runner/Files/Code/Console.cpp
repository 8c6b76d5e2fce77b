// Log output of the runtime.
#include "Files/Code/Console.h"

#include <cstdarg>
#include <cstdio>

void Console_DebugPrintf(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fputs(line, stdout);
}

void Console_ReleasePrintf(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof(line), format, args);
  va_end(args);
  std::fputs(line, stdout);
}
