#pragma once
// The file group of built-in functions ("File.."): numbered binary and text file
// handles, whole files and folders, file search, file-name dissection, the command
// line and the environment; its registrar also registers the INI, HTTP, JSON and ZIP
// built-ins in their table places. Every name a script gives passes the save-area
// rules (Files/IO/LoadSave.h): reads look in the save area first, then in the program
// folder; writes go to the save area.
#include <cstdint>

struct LoadSaveFile;

constexpr int FILE_SLOTS = 32;  // slot 0 is never used: handles run from 1 to 31

struct FileSlot {
  char* fileName = nullptr;  // the resolved path (owned)
  int32_t mode = 0;
  LoadSaveFile* handle = nullptr;
  bool operator==(const FileSlot&) const = default;
};

enum TextFileMode : int32_t {
  TEXT_FILE_CLOSED = 0,
  TEXT_FILE_READ = 1,
  TEXT_FILE_WRITE = 2,
};

struct FileState {
  FileSlot bin[FILE_SLOTS];
  uint8_t binOpen[FILE_SLOTS] = {};
  FileSlot text[FILE_SLOTS];
  int32_t textMode[FILE_SLOTS] = {};
  // The search of file_find_first / file_find_next.
  int32_t findIndex = 0;
  int32_t findCount = 0;
  char** findNames = nullptr;
  bool findActive = false;
  bool operator==(const FileState&) const = default;
};
extern FileState g_File;

// Empties both slot tables, then registers the 68 built-ins of the group in their
// table order (file, INI, HTTP, JSON, ZIP, load_csv).
void InitFileFunctions();
// Runner shut-down: every open binary handle is closed (written back as its mode
// says), text handles are let go unwritten, the search is dropped.
void File_CloseAll();
// The runner's reset: every handle let go without writing.
void File_Reset();

// The command line's parameters for engine code: the count, and a new copy of one
// (null out of range).
int Parameter_Count();
char* Parameter_String(int index);

// Wildcard match of a file search: '*' any run, '?' any one character, compared byte
// for byte; "*.*" matches every name.
bool File_MatchMask(const char* mask, const char* name);
