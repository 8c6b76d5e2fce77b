#pragma once
// The game data file: finding and reading it (with the options file and the
// debug-information file beside it), the header pre-pass that runs before the window
// exists, the header chunk and the two link chunks that patch byte code.
//
// The file is outside input. Everything taken from it goes through GameFileReader; a
// value that does not fit ends the load with a clear error (raised through the
// runtime-error report) and the exit code 1, never a read or a write outside the image.
#include <cstddef>
#include <cstdint>

#include "Files/Code/Code.h"
#include "Files/Run/GameFileReader.h"

class IniFile;

// Frames per second a game runs at when its data file gives no usable speed.
constexpr int GAMEFILE_DEFAULT_SPEED = 60;

// One chunk of a container: its tag and where its payload lies in the file.
struct GameFileChunk {
  uint32_t tag;
  uint32_t offset;  // file offset of the payload
  uint32_t size;    // payload size in bytes
  const GameFileReader* file;

  uint8_t* Payload() const { return file->Base() + offset; }
  uint32_t End() const { return offset + size; }
  GameFileCursor Cursor() const { return GameFileCursor(*file, offset, (uint64_t)offset + size); }
};

// Steps through the chunks of a container whose framing was checked (see
// GameFile_CheckFraming). pos starts at 8; false when no chunk is left.
bool GameFile_NextChunk(const GameFileReader& file, uint32_t* pos, GameFileChunk* out);
// Checks that every chunk header and payload lies inside the container; reports the
// first that does not (damaged file) and returns false.
bool GameFile_CheckFraming(const GameFileReader& file, char* why, size_t whySize);


// One entry of the texture chunk, checked against the file.
struct TextureChunkEntry {
  uint32_t flags;
  uint32_t mipCount;
  uint32_t blobSize;
  uint16_t width;
  uint16_t height;
  uint32_t fileIndex;  // the page's number among its group's texture files
  const uint8_t* blob;  // none when the page lives in a texture file
};

// What the runner keeps of the loaded file.
struct GameFileState {
  // Inputs set before the load (the process entry's command line).
  char* name;           // "-game" or data.win beside the executable; null when none
  bool inAWindow;       // "-inawindow": clear the full-screen bit
  bool steam;           // "-steam", or the header's flag 0x1000
  bool debugMode;       // "-debug", or "Debug" in options.ini
  bool trace;           // "-trace", or "Trace" in options.ini

  // The file.
  char* fileName;       // the name the file was loaded under
  char* workingFolder;  // up to and including the last '/' or '\'
  uint8_t* image;
  uint32_t size;
  bool ownsImage;
  GameFileReader file;
  bool inBundle;

  // Pre-pass.
  uint32_t stringCount;
  const uint8_t* stringList;  // stringCount u32 offsets
  const uint8_t* vari;
  uint32_t variWords;
  uint32_t variGlobalCount;
  uint32_t variInstanceCount;
  uint32_t variFlags;
  bool hasByteCode;
  const uint8_t* code;  // the CODE payload
  uint32_t codeSize;

  // Header.
  const uint8_t* header;
  uint32_t headerSize;
  int version;  // byte-code version
  bool debuggerDisabled;
  const char* configName;
  const char* gameName;
  const char* caption;  // null: "Made with Kettleworks"
  uint32_t gameId;
  uint8_t gameGuid[16];
  uint32_t lastInstanceId;
  uint32_t lastTileId;
  uint32_t major;
  bool modernRuntime;
  bool newCodeFormat;
  uint64_t featureMask;
  int32_t windowWidth;
  int32_t windowHeight;
  uint32_t flags;
  int32_t* roomOrder;
  int roomOrderCount;
  float gameSpeed;  // frames per second, finite and at least 1 once read
  bool gameSpeedRead;

  // options.ini
  IniFile* options;
  int orientLandscape;
  int orientLandscapeFlipped;
  int orientPortrait;
  int orientPortraitFlipped;

  // The debug-information file.
  uint8_t* debugImage;
  uint32_t debugSize;
  const uint8_t* dbgiEntries;  // dbgiCount entry numbers by code index
  uint32_t dbgiCount;
  const uint8_t* dbgiOffsets;  // dbgiOffsetCount file offsets into the debug file
  uint32_t dbgiOffsetCount;
  const uint8_t* debugScripts;  // past the first word of the debug SCPT chunk
  const uint8_t* debugInstances;
  uint32_t debugInstanceCount;

  GameLinkRecord* link;
  int codeCount;  // units of the link record

  // Outcome: 1 after a fatal load failure (the runner must exit with it).
  int exitCode;
  char errorText[1024];
  bool operator==(const GameFileState&) const = default;
};
extern GameFileState g_GameFile;

// Sets the game file name (the process entry decides it).
void GameFile_SetName(const char* name);
// Computes the working folder from a game file name and logs it.
void Runner_SetWorkingFolder(const char* name);

// Finds, reads and checks the game file; reads options.ini and the debug file.
// False when there is no game (exit code 1).
bool RunnerLoadGame();
// Makes an image the loaded file (not owned; an owned image it replaces is freed).
void GameFile_UseImage(uint8_t* image, uint32_t size);
// The header pre-pass over a file image (the image is patched in place).
bool ReadGameHeaderChunks(uint8_t* image, uint32_t size);
// The pre-pass over the image RunnerLoadGame read.
bool GameFile_ReadHeader();

bool VARI_Load(const GameFileChunk& chunk);
bool FUNC_Load(const GameFileChunk& chunk);
bool GEN8_Load(const GameFileChunk& chunk);
// The slot a VARI entry names; kind -6 (built-in scope) must name a built-in variable.
int VARI_FindSlot(const char* name, int32_t kind, int32_t id);

// The debug-information entry of a code unit, or null.
const uint8_t* DebugInfo_GetEntry(int codeIndex);

// Runs one load stage. A runtime error raised inside it is the fatal outcome: its
// message is kept in errorText and the exit code becomes 1. Returns the stage's result.
bool GameFile_RunStage(bool (*stage)());

// Reports a damaged file: "Error on load\nDamaged game data file: <detail>\n"; sets
// the exit code 1 and raises the text through the runtime-error report. Returns false
// (when the report does not throw).
[[gnu::format(printf, 1, 2)]] bool GameFile_Damaged(const char* format, ...);
// Log lines of the load. Progress lines belong to the start-up console, which
// discards them, and errors go to the release console; with the debug log on
// ("-debugoutput") every line goes to the debug console.
[[gnu::format(printf, 1, 2)]] void GameFile_Log(const char* format, ...);
[[gnu::format(printf, 1, 2)]] void GameFile_LogError(const char* format, ...);
void GameFile_SetDebugLog(bool on);

// Frees what the load made and clears the state (the inputs stay).
void GameFile_Free();
