#pragma once
// The save-area sandbox that every file operation goes through, and the whole-file
// operations built on it. A name is mapped into the save area (the game's own folder
// of the user's data, where every write goes) or into the program folder (where the
// game data file lies); a path outside both is refused unless the game turned the
// sandbox off or the user picked it in a file dialog. A refused name maps to "", on
// which every file operation fails, so it reads as a missing file.
//
// The mapping functions may be called from any thread; the allowed-path lists are
// changed on the game thread only.
#include <cstddef>
#include <cstdint>
#include <cstdio>

// --- mapping ----------------------------------------------------------------------------------
// Both write the mapped path into dest (at most capacity - 1 bytes and a zero) and
// return 0, or -1 for a missing name (null; for the save area also ""). A refused name,
// and one whose mapping does not fit, gives "" and 0; the save area logs the refusal.
int LoadSave_SaveAreaPath(char* dest, size_t capacity, const char* name);
int LoadSave_BundlePath(char* dest, size_t capacity, const char* name);
// The path of the file a name stands for where it exists: the save area's first, else
// the program folder's. False (dest "") when it is in neither.
bool LoadSave_ExistingPath(char* dest, size_t capacity, const char* name);

// --- whole files -------------------------------------------------------------------------------
// A new memory-manager block of size + 1 bytes holding the file and a zero (MemFree),
// its size stored when asked; null when it cannot be read. The path is not mapped.
char* LoadSave_ReadFile(const char* path, int32_t* size);
char* LoadSave_ReadSaveFile(const char* name, int32_t* size);
char* LoadSave_ReadBundleFile(const char* name, int32_t* size);
// Reads a program-folder file on a job-manager worker and calls back there with the
// block (now the callback's, or null) and its size. False for a null name or callback,
// or when the job could not be queued.
typedef void (*LoadSaveReadCallback)(char* block, int32_t size, void* user);
bool LoadSave_ReadBundleFileAsync(const char* name, LoadSaveReadCallback callback, void* user);
// True when the path (not mapped) is a file that opens for reading.
bool LoadSave_FileExists(const char* path);
bool LoadSave_SaveFileExists(const char* name);
bool LoadSave_BundleFileExists(const char* name);
// Writes a file of the save area whole: its folders are made, then the bytes replace the
// file in one step (a crash leaves the old file or the new one, never a part). False when
// it cannot be written.
bool LoadSave_WriteSaveFile(const char* name, const void* bytes, int length);
bool LoadSave_DeleteSaveFile(const char* name);
// A C file stream on a path (not mapped), or null.
std::FILE* LoadSave_OpenFileUTF8(const char* path, const char* mode);

// --- allowed paths -----------------------------------------------------------------------------
// Files the user picked in a file dialog, the "temprloc" group option and the extension
// callbacks: the read list lets the program-folder mapping keep such a path, the write
// list the save-area mapping. New entries go first; they live until the process ends.
// Entries compare code point by code point, case-sensitively; a prefix entry matches
// every path that begins with it.
enum FilePathListKind : int32_t {
  FILE_PATH_LIST_READ = 0,
  FILE_PATH_LIST_WRITE = 1,
};
void FilePathList_Add(int list, const char* text, bool isPrefix);
bool FilePathList_Match(int list, const char* path);
// Only the prefix entries.
bool FilePathList_MatchPattern(int list, const char* path);

// The sandbox's state back to its start (both lists emptied).
void LoadSave_Reset();
