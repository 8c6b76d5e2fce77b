// The command-line tokenizer, the parameter list and the option table.
#include "Files/Run/CommandLine.h"

#include <cstdlib>
#include <cstring>

#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/GC.h"
#include "Files/Code/RefString.h"
#include "Files/Run/GameFile.h"
#include "Files/Code/VM.h"
#include "Files/Run/Options.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

CommandLineState g_CommandLine;

namespace {
char s_token[COMMANDLINE_TOKEN_MAX + 1];
void ClearParameters() {
  for (int i = 0; i < g_CommandLine.parameterCount; ++i) {
    MemFree(g_CommandLine.parameters[i]);
    g_CommandLine.parameters[i] = nullptr;
  }
  g_CommandLine.parameterCount = 0;
}

void SetText(char** field, const char* value) {
  MemFree(*field);
  *field = (value && *value) ? QXStrDup(value) : nullptr;
}

// With "-debugoutput" the debug console takes the start-up console's place: the
// lines of the load are no longer discarded.
void ApplyConsoleFiles() { Console_SetOutputFiles(g_Options.outputFile, g_Options.debugOutputFile); }

int Decimal(const char* text) { return (int)std::strtol(text, nullptr, 10); }

typedef void (*OptionApply)(const char* const* values);

struct OptionEntry {
  const char* name;
  int valueCount;
  OptionApply apply;
};

void Nothing(const char* const*) {}

// In the order tokens are compared with them; the first match applies.
const OptionEntry kOptions[] = {
    {"-debug", 0,
     [](const char* const*) {
       // Only while no game file is known: neither data.win beside the program nor
       // an earlier "-game".
       if (g_GameFile.name) return;
       g_GameFile.debugMode = true;
       g_Options.debugFlags = RUNNER_DEBUG_OVERLAY_ON | RUNNER_DEBUG_TIMING_WINDOW;
     }},
    {"-trace", 0, [](const char* const*) { g_GameFile.trace = true; }},
    {"-vmtrace", 0,
     [](const char* const*) {
       g_Options.vmTrace = true;
       g_VMSwitches.trace = true;
     }},
    {"-ext", 0, [](const char* const*) { g_Options.extensionsDisabled = true; }},
    {"-noerrors", 0, [](const char* const*) { g_Options.showErrorDialogs = false; }},
    {"-oldexec", 0, [](const char* const*) { g_Code.newExecution = false; }},
    {"-noaudio", 0, [](const char* const*) { g_Options.audioDisabled = true; }},
    {"-inawindow", 0, [](const char* const*) { g_GameFile.inAWindow = true; }},
    {"-minidump", 0, [](const char* const*) { g_Options.crashDumpMode = OPTIONS_CRASHDUMP_NORMAL; }},
    {"-fullminidump", 0, [](const char* const*) { g_Options.crashDumpMode = OPTIONS_CRASHDUMP_FULL; }},
    {"-outputdebugstring", 0,
     [](const char* const*) {
       g_Options.outputDebugString = true;
       Console_SetOutputDebugString(true);
     }},
    {"-minidumpdir", 1, [](const char* const* v) { SetText(&g_Options.crashDumpFolder, v[0]); }},
    {"-game", 1,
     [](const char* const* v) {
       GameFile_SetName(v[0]);
       g_CommandLine.gameOptionWithoutName = !*v[0];
     }},
    {"-exit", 1, [](const char* const* v) { SetText(&g_Options.exitGame, v[0]); }},
    {"-dir", 1, [](const char* const* v) { SetText(&g_Options.folder, v[0]); }},
    {"-qxdebugpath", 1, [](const char* const* v) { SetText(&g_Options.debugInfoPath, v[0]); }},
    {"-record", 1,
     [](const char* const* v) {
       g_Options.recordInput = true;
       SetText(&g_Options.inputFile, v[0]);
     }},
    {"-steam", 0, [](const char* const*) { g_GameFile.steam = true; }},
    {"-software", 0, Nothing},
    {"-intel", 0, Nothing},
    {"-audiodebug", 0,
     [](const char* const*) { g_Options.debugFlags |= RUNNER_DEBUG_OVERLAY_ON | RUNNER_DEBUG_AUDIO_WINDOW; }},
    {"-networkdebug", 0, [](const char* const*) { g_Options.networkDebug = true; }},
    {"-vanillaGFX", 0, Nothing},
    {"-playback", 1,
     [](const char* const* v) {
       g_Options.playbackInput = true;
       SetText(&g_Options.inputFile, v[0]);
     }},
    {"-output", 1,
     [](const char* const* v) {
       SetText(&g_Options.outputFile, v[0]);
       ApplyConsoleFiles();
     }},
    {"-debugoutput", 1,
     [](const char* const* v) {
       SetText(&g_Options.debugOutputFile, v[0]);
       ApplyConsoleFiles();
       GameFile_SetDebugLog(true);
     }},
    {"-headless", 0,
     [](const char* const*) {
       g_Options.headless = true;
       g_Options.crashDumpMode = OPTIONS_CRASHDUMP_NORMAL;
       g_GCFlags.headless = true;
       Console_SetStandardOutput(false);
     }},
    {"-profiledump", 2,
     [](const char* const* v) {
       SetText(&g_Options.profileDumpFile, v[0]);
       g_Options.profileInterval = Decimal(v[1]);
     }},
    {"-sleepmargin", 1,
     [](const char* const* v) {
       Timing_SetSleepMargin(Decimal(v[0]));
       g_Options.sleepMarginFixed = true;
     }},
    {"-multivb", 0,
     [](const char* const*) {
       g_Options.vertexBufferMethod = OPTIONS_VB_MULTIPLE;
       g_Options.vertexBufferFixed = true;
     }},
    {"-novb", 0,
     [](const char* const*) {
       g_Options.vertexBufferMethod = OPTIONS_VB_NONE;
       g_Options.vertexBufferFixed = true;
     }},
    {"-compresstextures", 0, Nothing},
    {"-manualvsync", 0,
     [](const char* const*) {
       g_Options.manualVSync = true;
       g_Options.manualVSyncFixed = true;
     }},
    {"-nodirectinput", 0, [](const char* const*) { g_Options.noDirectInput = true; }},
    {"-runTest", 0, Nothing},
    {"-nosteamrestart", 0, Nothing},
    {"-wallpaper", 0, [](const char* const*) { g_Options.wallpaper = true; }},
    {"-monitor", 1,
     [](const char* const* v) {
       if (std::strcmp(v[0], "span") == 0) {
         g_Options.monitorChoice = OPTIONS_MONITOR_SPAN;
       } else if (std::strcmp(v[0], "main") == 0) {
         g_Options.monitorChoice = OPTIONS_MONITOR_MAIN;
       } else {
         g_Options.monitorChoice = OPTIONS_MONITOR_NUMBERED;
         g_Options.monitorNumber = Decimal(v[0]);
       }
     }},
};

const OptionEntry* FindOption(const char* token) {
  for (const OptionEntry& e : kOptions) {
    if (std::strcmp(e.name, token) == 0) return &e;
  }
  return nullptr;
}
}  // namespace

int CommandLine_NextToken(int pos, const char* text) {
  s_token[0] = 0;
  if (!text || pos < 0) return pos;
  // Bytes compare unsigned: UTF-8 lead and continuation bytes are never separators.
  const unsigned char* t = (const unsigned char*)text;
  int at = pos;
  while (t[at] && t[at] < '!') ++at;
  if (!t[at]) return pos;
  bool quoted = false;
  int n = 0;
  while (t[at] && (quoted || t[at] >= '!')) {
    if (t[at] == '"') {
      quoted = !quoted;
    } else if (n < COMMANDLINE_TOKEN_MAX) {
      s_token[n++] = (char)t[at];
    }
    ++at;
  }
  s_token[n] = 0;
  if (g_CommandLine.parameterCount < COMMANDLINE_MAX_PARAMETERS) g_CommandLine.parameters[g_CommandLine.parameterCount++] = QXStrDup(s_token);
  return at;
}

const char* CommandLine_Token() { return s_token; }

void ParseCommandLine(const char* text) {
  g_Code.newExecution = true;
  g_Options.debugFlags = 0;
  g_GameFile.debugMode = false;
  g_Options.extensionsDisabled = false;
  g_Options.recordInput = false;
  g_Options.playbackInput = false;
  g_Options.audioDisabled = false;
  g_GameFile.inAWindow = false;
  g_CommandLine.gameOptionWithoutName = false;
  ClearParameters();
  if (!text) return;

  int pos = CommandLine_NextToken(0, text);  // the program path
  char values[2][COMMANDLINE_TOKEN_MAX + 1];
  const char* valueTexts[2] = {values[0], values[1]};
  for (;;) {
    int next = CommandLine_NextToken(pos, text);
    if (next == pos) break;
    pos = next;
    const OptionEntry* option = FindOption(s_token);
    if (!option) continue;  // not an option: it stays in the parameter list
    for (int i = 0; i < option->valueCount; ++i) {
      pos = CommandLine_NextToken(pos, text);
      std::memcpy(values[i], s_token, sizeof(s_token));
    }
    option->apply(valueTexts);
  }
}

bool CommandLine_GameOptionWithoutName() { return g_CommandLine.gameOptionWithoutName; }

int CommandLine_ParameterCount() { return g_CommandLine.parameterCount; }

const char* CommandLine_Parameter(int index) {
  return (index >= 0 && index < g_CommandLine.parameterCount) ? g_CommandLine.parameters[index] : nullptr;
}

void CommandLine_Free() {
  ClearParameters();
  s_token[0] = 0;
  g_CommandLine.gameOptionWithoutName = false;
  RunnerOptions& o = g_Options;
  char** texts[] = {&o.inputFile,       &o.exitGame,   &o.folder,          &o.debugInfoPath,
                    &o.crashDumpFolder, &o.outputFile, &o.debugOutputFile, &o.profileDumpFile};
  for (char** text : texts) SetText(text, nullptr);
  bool releaseMode = o.releaseMode;  // not a command-line setting
  o = RunnerOptions{};
  o.releaseMode = releaseMode;
  ApplyConsoleFiles();
  Console_SetOutputDebugString(false);
  Console_SetStandardOutput(true);
  g_Code.newExecution = true;
  g_GCFlags.headless = false;
  Timing_SetSleepMargin(10);
  g_GameFile.debugMode = g_GameFile.trace = g_GameFile.inAWindow = g_GameFile.steam = false;
}
