#pragma once
// The runner's consoles. Three fixed ones exist for the life of the process: the
// start-up console, whose lines are discarded, and the debug and release consoles,
// which write each line to standard output, to the registered log callback and to
// the log file named for them. Error texts are assembled in error-stream consoles.
#include <cstdarg>
#include <cstdint>

class tagIConsole {
 public:
  constexpr tagIConsole() {}
  virtual ~tagIConsole() {}
  // Every console answers yes; callers use it to tell a console from nothing.
  virtual bool Query() { return true; }
  // printf-style; the error-stream console returns where the text was appended,
  // the others return null.
  virtual char* OutputV(const char* format, va_list args) = 0;
  [[gnu::format(printf, 2, 3)]] char* Output(const char* format, ...);
};

class TConsole : public tagIConsole {
 public:
  constexpr explicit TConsole(bool debug) : m_debug(debug) {}
  char* OutputV(const char* format, va_list args) override;
  bool m_debug;
};

class DummyConsole : public tagIConsole {
 public:
  constexpr DummyConsole() {}
  char* OutputV(const char*, va_list) override { return nullptr; }
};

// Collects its output in a growing text; store a NUL in m_pText[0] to empty it.
class TErrStreamConsole : public tagIConsole {
 public:
  static constexpr uint32_t kInitialCapacity = 102400;
  TErrStreamConsole();
  ~TErrStreamConsole() override;
  TErrStreamConsole(const TErrStreamConsole&) = delete;
  TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;
  char* OutputV(const char* format, va_list args) override;
  const char* Text() const { return m_pText ? m_pText : ""; }
  uint32_t m_capacity;
  char* m_pText;  // allocated on first output
};

extern tagIConsole* const g_pStartupConsole;
extern tagIConsole* const g_pDebugConsole;
extern tagIConsole* const g_pReleaseConsole;

// Log settings, filled by the command line ("-output", "-debugoutput",
// "-outputdebugstring") and the game header (newer runtime).
// Either name may be null or empty for none; the names are copied.
void Console_SetOutputFiles(const char* outputFile, const char* debugOutputFile);
// Kept for the command line and debug_event; this platform has no debugger output
// stream, so the flag changes nothing.
void Console_SetOutputDebugString(bool on);
bool Console_GetOutputDebugString();
// Whether the debug and release consoles print to standard output (on at start;
// "-headless" turns it off). Files, the log callback and the debugger still get lines.
void Console_SetStandardOutput(bool on);
// Newer runtime: output is cut at 4095 characters and line ends are normalised.
void Console_SetNewRuntime(bool on);
typedef void (*ConsoleLogCallback)(const char* text);
// The debug overlay registers the callback that receives every line; null removes it.
void Console_SetLogCallback(ConsoleLogCallback callback);
ConsoleLogCallback Console_GetLogCallback();
// Lines for a connected debugger; null while none is connected.
void Console_SetDebuggerSink(ConsoleLogCallback sink);

[[gnu::format(printf, 1, 2)]] void Console_DebugPrintf(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void Console_ReleasePrintf(const char* format, ...);
