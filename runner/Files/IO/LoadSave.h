#pragma once
// Whole-file reads through the save-area rules: names map into the save area or into
// the game's own files (the program folder); a refused name reads as missing.
#include <cstdint>

// A new memory-manager block holding the whole file and a terminating 0 (freed with
// MemFree), its size stored when asked; null when the file cannot be read.
char* LoadSave_ReadSaveFile(const char* name, int32_t* size);
char* LoadSave_ReadBundleFile(const char* name, int32_t* size);
