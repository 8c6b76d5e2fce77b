#pragma once
// The runner's file handles in place of C runtime ones: the whole file is read into a
// buffer when it is opened and written back whole when it is closed, so the many small
// reads and writes of the text-file built-ins touch only memory and every file passes
// the sandbox (LoadSave.h). Nothing reaches the disk before the close.
#include <cstddef>

class IBuffer;

struct LoadSaveFile {
  IBuffer* buffer = nullptr;  // grow kind, alignment 1
  char* fileName = nullptr;   // set for handles that write
  bool writeBack = false;
};

// Mode letters: 'r' or 'a' read the file (program folder first, then the save area),
// 'w', 'a' or '+' write it back at close, 'a' starts at the end, 't' skips a UTF-8
// byte-order mark. Null only for a read-only open of a file found nowhere.
LoadSaveFile* LoadSave_fopen(const char* name, const char* mode);
// Writes a writing handle's used bytes to the save area (folders made) and frees it.
void LoadSave_fclose(LoadSaveFile* file);
size_t LoadSave_fread(void* destination, size_t elementSize, size_t count, LoadSaveFile* file);
size_t LoadSave_fwrite(const void* bytes, size_t elementSize, size_t count, LoadSaveFile* file);
// Base 0 from the start, 1 from the position, 2 from the end; other bases do nothing.
// Returns the position.
int LoadSave_fseek(LoadSaveFile* file, int offset, int base);
int LoadSave_ftell(LoadSaveFile* file);
bool LoadSave_feof(LoadSaveFile* file);
// At the end, or at a CR or LF.
bool LoadSave_feoln(LoadSaveFile* file);
// The byte at the position; at or past the end 255 (the end-of-file marker), the
// position still moving on.
int LoadSave_fgetc(LoadSaveFile* file);
// Writes the text with every LF not preceded by CR written as CR LF; the bytes written.
int LoadSave_fputs(LoadSaveFile* file, const char* text);
// Skips white space and reads a number as strtod does; the characters consumed (0 and
// the real 0 when no number starts there).
int LoadSave_freadreal(LoadSaveFile* file, double* out);
