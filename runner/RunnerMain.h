#pragma once
// The life of the runner inside the process: the entry with its restart loop, the
// start-up and shut-down sequences, the registration of the built-in groups, the
// message pump, the folders the runner works with (the executable's, the game's and
// the save area) and the crash report.
//
// Game (main) thread only, except the crash report, which runs in a signal handler.

// --- the process ------------------------------------------------------------------------------
// The process entry: runs the game named by the command line (or data.win beside the
// executable), then every game "-exit" names after it, in this process. Returns the
// exit code. In test builds KW_FRAME_CLOCK_US=<step> gives the process a frame clock
// (Timing_UseFrameClock).
int RunnerMain(int argc, char** argv);

// Pumps every waiting window message; nothing on any other thread than the one that
// entered RunnerMain. A quit message clears the running flag and sets the
// quit-received flag.
void ProcessMessages();
// Posts the quit message (an error dialog that ends the game).
void Window_PostQuit();

// Flags of the pass loop.
extern bool g_fQuitReceived;
extern bool g_fRestart;

// --- folders ----------------------------------------------------------------------------------
// The executable's full path (cached).
const char* Exe_GetPath();
// The game file's folder followed by a separator, computed once per run: the text
// before the last '/' of the game file name, else before its last '\'; "/" for a name
// without either.
const char* GetGameDirectory();
// The save area: <base>/<game name>/ where the base is $KW_SAVE_ROOT, else
// $XDG_DATA_HOME, else $HOME/.local/share. The game name comes from the game data file
// and is made safe for one folder name (separators and control characters become '_',
// "." and ".." become "_"). Computed once per run (empty while the game has no name);
// the folder is made, with mode 0700, by SaveArea_Create.
const char* GetSavePrePend();
// Makes the save area a folder only the user may enter (an existing one is tightened
// to mode 0700). A link or anything else than a folder in its place, or a name too
// long for a folder, is refused with a log line: false. True also when the game has
// no save area.
bool SaveArea_Create();
// Forgets the game folder and the save area: the next run computes them anew.
void Runner_ForgetFolders();

// Files in the folder whose names hold '@' name the folders they belong in: "a@b@c"
// is moved to a/b/c, the folders made. A name with an empty, "." or ".." segment (one
// that would leave the folder) is refused and left where it is, and so is a name one
// of whose folders is a symbolic link (or not a folder): no move and no new folder
// ever goes through a link. Hidden and read-only files, folders and anything else
// than plain files are left alone. Returns the number of files moved.
int Runner_MoveEncodedFiles(const char* folder);
// The path a '@'-encoded file name stands for ("a@b@c" is "a/b/c"); false when the
// name holds no '@' or a segment is empty, "." or "..".
bool EncodedName_ToPath(const char* name, char* out, int outSize);

// --- the runner's life ------------------------------------------------------------------------
// Puts every subsystem back to its start: whatever the game made is freed (rooms and
// instances before the objects they point at, the objects before the collector, the
// collector before the tables the loader filled) and every state struct holds its
// defaults again. Serves the restart of the process body with another game and the
// tests. The process's own services (memory manager, consoles, clock, window, the
// collector's thread and statistics, the job manager, the compiled code's link
// registry) are not touched.
void Runner_ResetAll();
// The first start-up step, before the game file is read; true on success.
bool Runner_InitServices();
// The logged initialisation: loads the game, creates the window, prepares and starts
// the game. False when the game cannot run (the exit code is then set).
bool Runner_Init();
// Registers the built-in function groups in their fixed order.
void InitKTSFunctions();
// The three steps after the main loop, in this order.
void Runner_InputShutdown();
void Runner_Shutdown();
void Runner_SetupRestart();
// A request to run another game once this one ends (game_change): the target game
// file and an optional exit argument for it.
void Runner_SetPendingGameChange(const char* target, const char* exitArgument);
// game_change: once this game ends, the runner starts again in place with the
// parameters as its command line, its working folder the current one with the given
// folder appended. Always true (the request is taken).
bool Runner_RequestRestartWith(const char* workingDirectory, const char* parameters);

// The command line the next pass parses (the first token is the program path).
const char* Runner_CommandLine();
void Runner_SetCommandLine(const char* text);

// --- the crash report ---------------------------------------------------------------------------
// Installs the handler of fatal signals (crash reporting: "-minidump",
// "-fullminidump", "-headless"). It writes the script call stack and the running
// built-in to standard output with async-signal-safe calls only, then ends the
// process with exit code 1. No dump file is written on this platform.
void Crash_Install();
// The report itself (also what the handler runs).
void Crash_WriteReport();
