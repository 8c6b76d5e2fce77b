// The process entry and its restart loop, the message pump, the runner's folders,
// the start-up file tidying and the crash report.
#include "RunnerMain.h"

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Function.h"
#include "Files/Run/CommandLine.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/GameFile.h"
#include "Files/Run/GameStart.h"
#include "Files/Run/Options.h"
#include "Platform/Timing.h"
#include "Window.h"
#include "host/HostFiles.h"
#include "host/HostLog.h"
#include "host/HostProcess.h"
#include "host/HostWindow.h"

bool g_fQuitReceived = false;
bool g_fRestart = false;

namespace {
std::string s_commandLine;
std::string s_gameDirectory;
std::string s_savePrePend;

// The command line as one text: every argument in double quotes (the tokenizer drops
// them again), so arguments with blanks stay whole. A '"' inside an argument cannot
// be expressed in this syntax and is left out.
std::string JoinArguments(int argc, char** argv) {
  std::string text;
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) continue;
    if (!text.empty()) text += ' ';
    text += '"';
    for (const char* c = argv[i]; *c; ++c) {
      if (*c != '"') text += *c;
    }
    text += '"';
  }
  return text;
}

// The folder a file name may be used as: no separator, not "." or "..", no control
// characters.
std::string SafeFolderName(const char* name) {
  std::string s;
  for (const char* c = name; *c; ++c) {
    const unsigned char ch = (unsigned char)*c;
    s += (ch == '/' || ch == '\\' || ch < 0x20) ? '_' : (char)ch;
  }
  if (s.empty() || s == "." || s == "..") return std::string(1, '_');
  return s;
}

}  // namespace

// --- the process -------------------------------------------------------------------------------

void ProcessMessages() {
  if (!Host_IsMainThread()) return;
  if (Window_ProcessEvents()) {
    g_FrameLoop.running = false;
    g_fQuitReceived = true;
  }
}

void Window_PostQuit() { Host_PostQuit(); }

const char* Runner_CommandLine() { return s_commandLine.c_str(); }
void Runner_SetCommandLine(const char* text) { s_commandLine = text ? text : ""; }

int RunnerMain(int argc, char** argv) {
  g_ProcessExitCode = 0;
  Host_MarkMainThread();
#ifdef KW_TEST_SWITCHES
  // Test builds: a game process whose clock moves a fixed step per frame, so that its
  // game time, time-outs and clock-seeded randomness do not depend on the machine.
  if (const char* step = Host_GetEnv("KW_FRAME_CLOCK_US")) Timing_UseFrameClock(std::atoll(step));
#endif
  // The host's own lines belong in the debug console with the runner's.
  Host_SetLogSink([](const char* line) { Console_DebugPrintf("%s", line); });
  s_commandLine = JoinArguments(argc, argv);
  Runner_MoveEncodedFiles(".");

  bool headless = false;
  do {
    g_fRestart = false;
    const std::string beside = std::string(Host_ProgramFolder()) + "data.win";
    GameFile_SetName(Host_FileExists(beside.c_str()) ? beside.c_str() : nullptr);
    ParseCommandLine(s_commandLine.c_str());
    if (g_Options.crashDumpMode != OPTIONS_CRASHDUMP_OFF) Crash_Install();
    if (g_GameFile.name) {
      char full[4096];
      if (Host_FullPath(g_GameFile.name, full, sizeof full)) GameFile_SetName(full);
    }
    if (!Runner_InitServices()) return 0;
    SetSchedulerResolution(1);

    Runner_Init();
    Window_Focus();
    if (!g_Options.headless) {
      while (g_FrameLoop.running) {
        Window_SaveTouchPointers();
        Run_Frame();
        ProcessMessages();
      }
    }
    if (!g_FrameLoop.running) EndGame();

    Runner_InputShutdown();
    Window_PostQuit();
    Runner_Shutdown();
    Runner_SetupRestart();
    headless = g_Options.headless && !g_fRestart;
    Runner_ResetAll();
    // Freeing the command line switched standard output back on; a headless run stays
    // silent to its last line.
    if (headless) Console_SetStandardOutput(false);
  } while (g_fRestart);

  if (GetSchedulerResolution() >= 0) SetSchedulerResolution(0);
  if (headless) Console_SetStandardOutput(true);
  return g_ProcessExitCode;
}

// --- folders -----------------------------------------------------------------------------------

const char* Exe_GetPath() { return Host_ExecutablePath(); }

const char* GetGameDirectory() {
  if (!s_gameDirectory.empty()) return s_gameDirectory.c_str();
  const char* name = g_GameFile.fileName ? g_GameFile.fileName : g_GameFile.name;
  std::string n = name ? name : "";
  size_t cut = n.rfind('/');
  if (cut == std::string::npos) cut = n.rfind('\\');
  s_gameDirectory = (cut == std::string::npos ? std::string() : n.substr(0, cut)) + "/";
  return s_gameDirectory.c_str();
}

const char* GetSavePrePend() {
  if (!s_savePrePend.empty() || !g_GameFile.gameName || !*g_GameFile.gameName) return s_savePrePend.c_str();
  std::string base;
  if (const char* root = Host_GetEnv("KW_SAVE_ROOT")) {
    base = root;
  } else if (const char* data = Host_GetEnv("XDG_DATA_HOME")) {
    base = data;
  } else if (const char* home = Host_GetEnv("HOME")) {
    base = std::string(home) + "/.local/share";
  } else {
    return s_savePrePend.c_str();
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  s_savePrePend = base + "/" + SafeFolderName(g_GameFile.gameName) + "/";
  Console_DebugPrintf("SavePrePend = %s\n", s_savePrePend.c_str());
  return s_savePrePend.c_str();
}

bool SaveArea_Create() {
  const char* folder = GetSavePrePend();
  if (!*folder) return true;  // no save area: file operations stay relative
  const int error = Host_MakePrivateFolder(folder);
  if (error == 0) return true;
  if (error == ELOOP) {
    Console_ReleasePrintf("The save folder %s is a symbolic link: the game keeps its files only in a folder of its own\n",
                          folder);
  } else if (error == ENOTDIR) {
    Console_ReleasePrintf("The save folder %s cannot be made: something that is not a folder is in its place\n", folder);
  } else if (error == ENAMETOOLONG) {
    Console_ReleasePrintf("The save folder %s cannot be made: the game's name is too long for a folder name\n", folder);
  } else {
    Console_ReleasePrintf("The save folder %s cannot be made: %s\n", folder, Host_ErrorText(error));
  }
  return false;
}

bool EncodedName_ToPath(const char* name, char* out, int outSize) {
  if (!name || !std::strchr(name, '@') || outSize <= 0) return false;
  std::string path;
  const char* segment = name;
  for (;;) {
    const char* end = std::strchr(segment, '@');
    const std::string part = end ? std::string(segment, size_t(end - segment)) : std::string(segment);
    // An empty first segment would make the path absolute; "." and ".." climb out.
    if (part.empty() || part == "." || part == "..") return false;
    path += part;
    if (!end) break;
    path += '/';
    segment = end + 1;
  }
  if (path.size() + 1 > size_t(outSize)) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

int Runner_MoveEncodedFiles(const char* folder) {
  struct {
    int moved = 0;
    std::string folder;
  } state;
  state.folder = folder && *folder ? folder : ".";
  if (state.folder.back() != '/') state.folder += '/';
  Host_ListPlainFiles(state.folder.c_str(), [](const char* name, void* user) {
    auto* s = static_cast<decltype(state)*>(user);
    char relative[2048];
    if (!std::strchr(name, '@')) return;
    if (!EncodedName_ToPath(name, relative, sizeof relative)) {
      Console_DebugPrintf("Not moving %s: its name would leave the folder\n", name);
      return;
    }
    const int error = Host_MoveIntoSubfolder(s->folder.c_str(), name, relative, 0777);
    if (error == 0) {
      ++s->moved;
    } else if (error == ELOOP || error == ENOTDIR) {
      Console_DebugPrintf("Not moving %s: a folder its name spells is a link or not a folder\n", name);
    }
  }, &state);
  return state.moved;
}

void Runner_ForgetFolders() {
  s_gameDirectory.clear();
  s_savePrePend.clear();
}

// --- the crash report --------------------------------------------------------------------------

namespace {
// Decimal text of a non-negative number without the C library (async-signal-safe).
void WriteNumber(long long value) {
  char digits[24];
  int n = 0;
  if (value < 0) {
    Host_CrashWrite("-");
    value = -value;
  }
  do {
    digits[n++] = (char)('0' + value % 10);
    value /= 10;
  } while (value > 0 && n < (int)sizeof digits);
  char text[25];
  for (int i = 0; i < n; ++i) text[i] = digits[n - 1 - i];
  text[n] = 0;
  Host_CrashWrite(text);
}
}  // namespace

void Crash_WriteReport() {
  Host_CrashWrite("\nException detected during headless!\nKTS stack frame is!\n");
  // A damaged stack may link back on itself: the walk stops after a fixed number.
  int shown = 0;
  for (const StackTraceEntry* e = g_Call.stackTrace; e && shown < 256; e = e->next, ++shown) {
    Host_CrashWrite(e->name ? e->name : "");
    if (e->line >= 0) {
      Host_CrashWrite(":");
      WriteNumber((long long)e->line + 1);
    }
    Host_CrashWrite("\n");
  }
  if (g_Call.builtin && g_Call.builtin->name) {
    Host_CrashWrite("Failing function is\n");
    Host_CrashWrite(g_Call.builtin->name);
    Host_CrashWrite("\n");
  }
}

void Crash_Install() { Host_InstallCrashHandler(Crash_WriteReport); }
