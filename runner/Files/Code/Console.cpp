// Log output of the runtime.
#include "Files/Code/Console.h"
#include "Files/Debug/Debugger.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

namespace {
constexpr int kLineBufferSize = 4096;
// Lines come from any thread (the audio and network threads log too): one line at a
// time reaches the debugger's buffer, the callbacks and the files. Recursive, since a
// sink may itself write a line.
std::recursive_mutex s_outputLock;
constexpr int kErrFormatBufferSize = 16384;

DummyConsole s_startupConsole;
TConsole s_debugConsole(true);
TConsole s_releaseConsole(false);

char* s_outputFile = nullptr;       // "-output": the release console's file
char* s_debugOutputFile = nullptr;  // "-debugoutput": the debug console's file
bool s_outputDebugString = false;
bool s_newRuntime = false;
bool s_standardOutput = true;
ConsoleLogCallback s_logCallback = nullptr;
ConsoleLogCallback s_debuggerSink = nullptr;

// One shared buffer: error texts are built on the game thread only.
char s_errFormat[kErrFormatBufferSize];

char* CopyName(const char* name) { return (name && *name) ? QXStrDup(name) : nullptr; }

void AppendToFile(const char* path, const char* text) {
  // Opened per line so that the file is complete whenever the process dies.
  FILE* f = std::fopen(path, "a+");
  if (!f) return;
  std::fputs(text, f);
  std::fclose(f);
}

// Writes the text with each CR LF and each LF CR pair reduced to one LF.
void WriteNormalised(const char* text) {
  const char* run = text;
  const char* p = text;
  while (*p) {
    if ((p[0] == '\r' && p[1] == '\n') || (p[0] == '\n' && p[1] == '\r')) {
      std::fwrite(run, 1, (size_t)(p - run), stdout);
      std::fputc('\n', stdout);
      p += 2;
      run = p;
    } else {
      ++p;
    }
  }
  std::fwrite(run, 1, (size_t)(p - run), stdout);
}
}  // namespace

tagIConsole* const g_pStartupConsole = &s_startupConsole;
tagIConsole* const g_pDebugConsole = &s_debugConsole;
tagIConsole* const g_pReleaseConsole = &s_releaseConsole;

char* tagIConsole::Output(const char* format, ...) {
  va_list args;
  va_start(args, format);
  char* r = OutputV(format, args);
  va_end(args);
  return r;
}

char* TConsole::OutputV(const char* format, va_list args) {
  if (!format) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(s_outputLock);
  if (!s_newRuntime && s_standardOutput) {
    // The older runtime writes straight through, whatever the length.
    va_list copy;
    va_copy(copy, args);
    std::vfprintf(stdout, format, copy);
    va_end(copy);
  }
  char text[kLineBufferSize];
  std::vsnprintf(text, sizeof(text), format, args);
  Debug_AppendOutput(text);
  if (s_debuggerSink) s_debuggerSink(text);
  if (s_logCallback) s_logCallback(text);
  // s_outputDebugString: no debugger output stream exists on this platform.
  const char* file = m_debug ? s_debugOutputFile : s_outputFile;
  if (file) AppendToFile(file, text);
  if (s_newRuntime && s_standardOutput) WriteNormalised(text);
  if (s_standardOutput) std::fflush(stdout);
  return nullptr;
}

TErrStreamConsole::TErrStreamConsole() : m_capacity(kInitialCapacity), m_pText(nullptr) {}

TErrStreamConsole::~TErrStreamConsole() { MemFree(m_pText); }

char* TErrStreamConsole::OutputV(const char* format, va_list args) {
  if (!format) return nullptr;
  int n = std::vsnprintf(s_errFormat, sizeof(s_errFormat), format, args);
  if (n < 0) n = 0;
  if (n >= kErrFormatBufferSize) n = kErrFormatBufferSize - 1;
  if (!m_pText) {
    m_pText = (char*)MemAlloc_CodeMain(m_capacity);
    m_pText[0] = '\0';
  }
  size_t len = std::strlen(m_pText);
  if (len + (size_t)n + 2 >= m_capacity) {
    m_capacity += (uint32_t)n + 1024;
    m_pText = (char*)MemRealloc_CodeMain(m_pText, m_capacity);
  }
  char* at = m_pText + len;
  std::memcpy(at, s_errFormat, (size_t)n + 1);
  return at;
}

void Console_SetOutputFiles(const char* outputFile, const char* debugOutputFile) {
  MemFree(s_outputFile);
  MemFree(s_debugOutputFile);
  s_outputFile = CopyName(outputFile);
  s_debugOutputFile = CopyName(debugOutputFile);
}

void Console_SetOutputDebugString(bool on) { s_outputDebugString = on; }
bool Console_GetOutputDebugString() { return s_outputDebugString; }
void Console_SetStandardOutput(bool on) { s_standardOutput = on; }
void Console_SetNewRuntime(bool on) { s_newRuntime = on; }
void Console_SetLogCallback(ConsoleLogCallback callback) { s_logCallback = callback; }
ConsoleLogCallback Console_GetLogCallback() { return s_logCallback; }
void Console_SetDebuggerSink(ConsoleLogCallback sink) { s_debuggerSink = sink; }

void Console_DebugPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  g_pDebugConsole->OutputV(format, args);
  va_end(args);
}

void Console_ReleasePrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  g_pReleaseConsole->OutputV(format, args);
  va_end(args);
}
