#pragma once
// The save-area sandbox that every file operation goes through: a name maps into the
// program (bundle) folder or into the per-user save area, or is refused; whole-file
// reads follow the same rules, a refused name reading as missing.
#include <cstddef>
#include <cstdint>

// Maps a name into the program folder / the save area; false (and "" in out) when
// refused.
bool LoadSave_BundlePath(char* out, size_t size, const char* name);
bool LoadSave_SaveAreaPath(char* out, size_t size, const char* name);

// A new memory-manager block holding the whole file and a terminating 0 (freed with
// MemFree), its size stored when asked; null when the file cannot be read.
char* LoadSave_ReadSaveFile(const char* name, int32_t* size);
char* LoadSave_ReadBundleFile(const char* name, int32_t* size);
// Whether a name maps into the program folder and names a file that opens for reading.
bool LoadSave_BundleFileExists(const char* name);
