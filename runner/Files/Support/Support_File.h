#pragma once
// File and folder helpers of the runner's file layer. Paths are used as given: mapping
// them into the save area or the program folder is the caller's task (LoadSave.h).
// Texts are UTF-8; '\' and '/' both separate folders.

// True when the path exists and is neither a folder nor a device.
bool File_Exists(const char* path);
bool Directory_Exists(const char* path);
// Creates one folder; true on success.
bool Directory_Create(const char* path);
// Creates the folder and every missing parent; true when it exists afterwards. One
// trailing separator is ignored.
bool Directory_CreateRecursive(const char* path);
// Removes the folder with everything in it; true when the folder itself went. A link
// inside is removed as a link: what it points at is never touched.
bool Directory_DeleteRecursive(const char* path);
// Renames; 0 on success.
int File_Rename(const char* oldPath, const char* newPath);
// New memory-manager texts (MemFree): the part after the last separator (or the whole
// path); from the last '.' of the whole path on (or ""); the drive letter and colon a
// path starts with (or "").
char* FileName_GetName(const char* path);
char* FileName_GetExtension(const char* path);
char* FileName_GetDrive(const char* path);
// The process's current folder as a new text.
char* GetWorkingDirectory();
// Sets the runner's temporary folder from the environment ("temp", "tmp", then
// "TMPDIR", else "/tmp"), without adding a separator.
void GetTempDirectory();
// A new copy of the temporary folder (temp_directory).
char* TempDirectory_Get();
// Creates the missing folders of the folder part of a path; true when they exist.
bool CreateDirectoriesForFile(const char* path);
