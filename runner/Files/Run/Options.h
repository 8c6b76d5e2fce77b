#pragma once
// The runner's settings besides the command line (CommandLine.h): the start-up keys of
// options.ini, the options chunk "OPTN" of the game data file with its named constants,
// the release-mode switch and the test for pointers into the loaded game data.
//
// They are read in this order: the command line, then options.ini, then the chunk. A
// later source wins unless the command line fixed the value (vertex-buffer method,
// manual vertical sync, sleep margin); the chunk's "@@SleepMargin" wins over both.
#include <cstdint>

#include "Files/Code/CallFrame.h"

class IniFile;
struct GameFileChunk;

// Vertex-buffer methods.
constexpr int OPTIONS_VB_SINGLE = 0;
constexpr int OPTIONS_VB_MULTIPLE = 1;
constexpr int OPTIONS_VB_NONE = 2;

// Crash handling.
constexpr int OPTIONS_CRASHDUMP_OFF = 0;
constexpr int OPTIONS_CRASHDUMP_NORMAL = 1;
constexpr int OPTIONS_CRASHDUMP_FULL = 2;

// Window placement ("-monitor").
constexpr int OPTIONS_MONITOR_MAIN = 0;
constexpr int OPTIONS_MONITOR_NUMBERED = 1;
constexpr int OPTIONS_MONITOR_SPAN = 2;

// Bits of the runner debug flags word.
constexpr uint32_t RUNNER_DEBUG_TIMING_WINDOW = 0x2;
constexpr uint32_t RUNNER_DEBUG_AUDIO_WINDOW = 0x10;
constexpr uint32_t RUNNER_DEBUG_AUDIO_TEXT = 0x20;
constexpr uint32_t RUNNER_DEBUG_TEXTURE_GROUPS = 0x80;
constexpr uint32_t RUNNER_DEBUG_OVERLAY_ON = 0x40000000;

// Process-wide settings from the command line and options.ini. The game file name,
// in-a-window, platform mode, debug mode and trace live in g_GameFile; code execution
// is g_Code.newExecution; the sleep margin is the timing module's. Texts are owned here
// (memory manager) and freed by CommandLine_Free.
struct RunnerOptions {
  uint32_t debugFlags = 0;          // the runner debug flags word
  bool vmTrace = false;             // "-vmtrace"
  bool extensionsDisabled = false;  // "-ext": calls into extension libraries are not made
  bool showErrorDialogs = true;     // cleared by "-noerrors"; set again when the asset chunks load
  bool audioDisabled = false;       // "-noaudio"
  bool recordInput = false;         // "-record"
  bool playbackInput = false;       // "-playback"
  char* inputFile = nullptr;        // the file of "-record" or "-playback"
  char* exitGame = nullptr;         // "-exit": the game file started when this game ends
  char* folder = nullptr;           // "-dir" (stored only)
  char* debugInfoPath = nullptr;    // "-qxdebugpath" (stored only)
  int crashDumpMode = OPTIONS_CRASHDUMP_OFF;
  char* crashDumpFolder = nullptr;  // "-minidumpdir"
  char* outputFile = nullptr;       // "-output"
  char* debugOutputFile = nullptr;  // "-debugoutput"; the debug console then replaces the start-up console
  bool outputDebugString = false;   // "-outputdebugstring"
  bool headless = false;            // "-headless"
  char* profileDumpFile = nullptr;  // "-profiledump" file and interval (seconds)
  int profileInterval = 0;
  bool sleepMarginFixed = false;    // "-sleepmargin" given: options.ini's value is ignored
  int vertexBufferMethod = OPTIONS_VB_SINGLE;
  bool vertexBufferFixed = false;   // "-multivb" or "-novb" given
  bool manualVSync = false;
  bool manualVSyncFixed = false;    // "-manualvsync" given
  bool noDirectInput = false;       // DirectInput and the legacy joystick stage off
  bool wallpaper = false;           // live-wallpaper mode
  bool networkDebug = false;        // "-networkdebug"
  int monitorChoice = OPTIONS_MONITOR_MAIN;
  int monitorNumber = 0;
  bool releaseMode = false;         // SetReleaseMode
  bool operator==(const RunnerOptions&) const = default;
};
extern RunnerOptions g_Options;

// What the options chunk sets. Settings no part of the runner reads yet are kept for
// the run under their position in the chunk.
struct GameOptions {
  bool fullScreen = false;          // forced off by "-inawindow"
  bool option1 = false;
  bool audioEnabled = false;        // while clear the audio system does nothing
  bool option3 = false;
  bool showCursor = true;           // the window cursor is applied only while set
  int32_t numberA = 100;
  bool option5 = false;
  bool option6 = false;
  uint32_t windowColour = 0xFFFFFF;
  bool option8 = false;
  int32_t numberB = 0;
  bool altEnterFullScreen = true;   // Alt+Enter switches full screen
  bool options10to14[5] = {true, true, true, true, true};
  int32_t numberC = 0;
  bool freezeWhenInactive = false;  // the game is frozen while its window is not active
  bool option16 = true;
  const char* text = nullptr;       // inside the game data file; null for none
  bool option17 = false;
  int32_t flag56 = 255;
  bool option18 = true;
  bool option20 = false;
  bool abortOnError = false;        // every runtime error aborts
  bool option22 = false;
  bool option23 = false;
  bool option24 = false;
  bool option25 = false;
  bool integerBoundingBoxes = false;  // whole-number bounding boxes, no epsilon in the motion grids
  bool sandboxOff = false;            // file access outside the sandbox
  // Array copy-on-write is g_Arrays.copyOnWrite.

  // Named constants: "@@DrawColour" sets both draw colours; the four version
  // constants set the game version; every other constant is kept by name. The texts
  // lie inside the game data file; the slot of a version constant stays null.
  uint32_t defaultDrawColour = 0;
  uint32_t drawColour = 0;
  int32_t version[4] = {0, 0, 0, 0};  // major, minor, build, revision
  const char** constantNames = nullptr;
  const char** constantValues = nullptr;
  int constantCount = 0;
  bool operator==(const GameOptions&) const = default;
};
extern GameOptions g_GameOptions;

// Puts the settings the chunk can set to their start values; runs when the asset
// chunks load, before the chunk is read. Audio, options 23 to 25, whole-number boxes,
// the sandbox and copy-on-write keep their values (they start with the program).
void Options_Init();

// Applies the start-up keys of options.ini (the pre-graphics library hook, the
// vertex-buffer method, the alternate sync method and the sleep margin). Missing keys
// leave the values as they are.
void ReadOptionsIni(IniFile* ini);

// Reads the payload of the options chunk. False, and nothing changed, when the
// layout version is not 2 or the payload does not fit in the file.
bool Options_ReadChunk(const GameFileChunk& chunk);
// The chunk reader of the main pass: a refused chunk fails the load.
bool OPTN_Load(const GameFileChunk& chunk);

// Release mode: the data-structure and vertex-buffer modules register, by name, a
// checking and a plain implementation of their built-ins; SetReleaseMode puts the
// plain ones (true) or the checking ones (false) into the function table.
void Options_AddReleaseModeSwap(const char* name, TRoutine checked, TRoutine plain);
struct ReleaseSwap;
struct ReleaseSwapList {
  ReleaseSwap* items = nullptr;
  int count = 0;
  bool operator==(const ReleaseSwapList&) const = default;
};
extern ReleaseSwapList g_ReleaseSwaps;
void SetReleaseMode(bool on);

// True when the pointer lies inside the loaded game data file (the address just past
// its last byte counts as inside); strings and tables there are never freed.
bool IsInWADMemory(const void* p);

// The extension loader's entry for the pre-graphics library hook of options.ini: the
// library file list and the argument text. Extension_PreGraphicsLoader by default
// (it logs the hook and loads no library); with null the key is logged and skipped.
typedef void (*OptionsPreGraphicsLoader)(const char* fileList, const char* argument);
void Options_SetPreGraphicsLoader(OptionsPreGraphicsLoader loader);

// Frees what the chunk reading kept and the release-mode swaps and puts every option
// of the chunk back to its start value; release mode is off again.
void Options_Free();
