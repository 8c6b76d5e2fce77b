#pragma once
// Process services of the host: the main thread, the executable's path, environment
// variables, folders and moves for the start-up file tidying and the save area, and
// the handler of fatal signals.
#include <cstdint>

// Records the calling thread as the main thread; true on that thread afterwards.
void Host_MarkMainThread();
bool Host_IsMainThread();

// The executable's full path ("" when it cannot be found).
const char* Host_ExecutablePath();
// An environment variable, null when unset or empty.
const char* Host_GetEnv(const char* name);
// An environment variable as set ("" for one set empty), null when unset.
const char* Host_GetEnvRaw(const char* name);
// The absolute form of a path (relative paths are taken from the current folder),
// without resolving links; false when it does not fit.
bool Host_FullPath(const char* path, char* out, int outSize);

// Makes a folder and every missing parent with the given mode; true when it exists
// afterwards as a folder.
bool Host_MakeFolders(const char* path, unsigned mode);
// The permission bits of a path, -1 when it does not exist.
int Host_PathMode(const char* path);
// Makes a folder only its owner may enter: missing parents are made with mode 0700;
// the folder itself must be a real folder (a symbolic link in its place is refused,
// not followed) and gets mode 0700 when it has any other. Returns 0, or the errno
// value of the failure: ELOOP for a link, ENOTDIR for something else than a folder
// in its place, ENAMETOOLONG for a name too long for the file system, ...
int Host_MakePrivateFolder(const char* path);
// The text of an errno value.
const char* Host_ErrorText(int error);
// Calls visit for each plain file of the folder that a user would move: a regular
// file (not a link), not hidden (no leading '.'), writable by its owner. The names
// are taken before the first call, so the visitor may move files.
typedef void (*HostFileVisitor)(const char* name, void* user);
void Host_ListPlainFiles(const char* folder, HostFileVisitor visit, void* user);
// Makes a folder the current one; false on failure.
bool Host_SetCurrentFolder(const char* path);
// Moves the file `name` of a folder to `relative` ("a/b/c": folders, then the new
// name) inside the same folder. Each folder on the way is opened from the one before
// without following links: a symbolic link on the way is refused (ELOOP), a missing
// folder is made (with mode `mode`), and the move never replaces an existing entry.
// The segments must not be empty, "." or "..". Returns 0 or the errno of the failure.
int Host_MoveIntoSubfolder(const char* folder, const char* name, const char* relative, unsigned mode);

// Fatal signals (segmentation fault, bus error, illegal instruction, arithmetic
// error, abort) run the reporter on an alternate stack, then the process exits with
// code 1. The reporter may only use async-signal-safe services such as the two below.
typedef void (*HostCrashReporter)();
void Host_InstallCrashHandler(HostCrashReporter reporter);
// Writes text to the standard output with write(2): safe inside a signal handler.
void Host_CrashWrite(const char* text);
[[noreturn]] void Host_CrashExit(int code);
// Stops the process through a segmentation fault, as a crash would (the crash handler
// runs when it is installed).
[[noreturn]] void Host_RaiseFault();

// The process's private (anonymous resident) memory in bytes; -1 when unknown.
int64_t Host_ProcessPrivateBytes();
