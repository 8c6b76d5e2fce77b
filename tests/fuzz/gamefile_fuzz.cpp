// Feeds arbitrary bytes to the game data file reader: as the game file (container walk,
// header pre-pass, main pass with the chunk readers that exist), as the options file
// and as the debug-information file beside it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Object.h"
#include "Files/Code/Code.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Graphics/Texture.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

namespace {
const uint8_t* s_data;
size_t s_size;

bool GetNothing(QXObjectBase*, int, RValue*) { return true; }
void RunNothing(QXObjectBase*, QXObjectBase*) {}
void CallNothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

bool SamePath(char* out, size_t size, const char* name) {
  std::snprintf(out, size, "%s", name);
  return true;
}
bool AlwaysThere(const char*) { return true; }
// Every file the load asks for holds the input.
uint8_t* ReadInput(const char*, uint32_t* size) {
  uint8_t* copy = (uint8_t*)MemAlloc_CodeMain(s_size + 1);
  if (s_size) std::memcpy(copy, s_data, s_size);
  copy[s_size] = 0;
  *size = (uint32_t)s_size;
  return copy;
}
}  // namespace

// Textures are made, so that the texture-page items are patched with their ids.
bool Texture_CreatePages(const TextureChunkEntry* entries, int count, int* ids) {
  for (int page = 0; page < count; ++page) ids[page] = (int)(entries[page].width + page);
  return true;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The load's errors would fill the log with every damaged input.
  Console_SetStandardOutput(false);
  g_GameFileIO.bundlePath = SamePath;
  g_GameFileIO.fileExists = AlwaysThere;
  g_GameFileIO.readFile = ReadInput;
  Variable_RegisterBuiltIn("x", GetNothing, nullptr, false);
  Variable_RegisterBuiltIn("y", GetNothing, nullptr, false);
  Function_Register("abs", CallNothing, 1, false);
  Function_Register("sqrt", CallNothing, 1, false);
  // Two compiled units for the code indices of rooms and their instances.
  CodeLink_Register("kts_Room_fuzz0", RunNothing);
  CodeLink_Register("kts_Room_fuzz1", RunNothing);
  Room_RegisterChunkReader();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  s_data = data;
  s_size = size;
  GameFile_SetName("/fuzz/game.win");
  if (GameFile_RunStage(RunnerLoadGame) && GameFile_RunStage(GameFile_ReadHeader)) {
    GameFile_RunStage(LoadGameData);
  }
  DebugInfo_GetEntry(0);
  DebugInfo_GetEntry(1);
  Object_Init();
  Room_DeleteAll();
  Code_FreeTable();
  Path_FreeAll();
  GameChunks_Free();
  GameFile_Free();
  Variable_FreeNames();
  return 0;
}
