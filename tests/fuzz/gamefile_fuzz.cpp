// Feeds arbitrary bytes to the game data file reader: as the game file (container walk,
// header pre-pass, main pass with the chunk readers that exist, texture pages, groups,
// embedded images and sprites among them), as the options file
// and as the debug-information file beside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/Variable.h"
#include "Files/Object/Object.h"
#include "Files/Code/Code.h"
#include "Files/Path/Path.h"
#include "Files/Room/Room.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"
#include "Files/Font/Font.h"
#include "Files/Language/Language.h"
#include "Files/Particle/ParticleState.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/Background/Background.h"
#include "Files/Tags/Tags.h"
#include "Platform/MemoryManager.h"

namespace {
// The input is written to game.win in a folder of the fuzzer's own; options.ini and the
// debug-information file beside it are links to it, so every file the load reads holds
// the input.
std::string s_folder;
std::string s_game;

bool GetNothing(QXObjectBase*, int, RValue*) { return true; }
void RunNothing(QXObjectBase*, QXObjectBase*) {}
void CallNothing(RValue&, QXObjectBase*, QXObjectBase*, int, RValue*) {}

void RemoveFolder() {
  for (const char* name : {"game.win", "options.ini", "game.qxdebug"}) unlink((s_folder + "/" + name).c_str());
  rmdir(s_folder.c_str());
}

bool WriteInput(const uint8_t* data, size_t size) {
  FILE* f = std::fopen(s_game.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The load's errors would fill the log with every damaged input.
  Console_SetStandardOutput(false);
  // In memory where the system offers it: the input is written for every run.
  char shm[] = "/dev/shm/kw_fuzz_XXXXXX";
  char tmp[] = "/tmp/kw_fuzz_XXXXXX";
  const char* folder = mkdtemp(shm);
  if (!folder) folder = mkdtemp(tmp);
  if (!folder) std::abort();
  s_folder = folder;
  s_game = s_folder + "/game.win";
  if (symlink("game.win", (s_folder + "/options.ini").c_str()) != 0 ||
      symlink("game.win", (s_folder + "/game.qxdebug").c_str()) != 0) {
    std::abort();
  }
  std::atexit(RemoveFolder);
  Variable_RegisterBuiltIn("x", GetNothing, nullptr, false);
  Variable_RegisterBuiltIn("y", GetNothing, nullptr, false);
  Function_Register("abs", CallNothing, 1, false);
  Function_Register("sqrt", CallNothing, 1, false);
  // Two compiled units for the code indices of rooms and their instances.
  CodeLink_Register("kts_Room_fuzz0", RunNothing);
  CodeLink_Register("kts_Room_fuzz1", RunNothing);
  Room_RegisterChunkReader();
  Tags_RegisterChunkReader();
  Language_RegisterChunkReader();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  if (!WriteInput(data, size)) std::abort();
  GameFile_SetName(s_game.c_str());
  if (GameFile_RunStage(RunnerLoadGame) && GameFile_RunStage(GameFile_ReadHeader)) {
    GameFile_RunStage(LoadGameData);
  }
  DebugInfo_GetEntry(0);
  DebugInfo_GetEntry(1);
  Object_Init();
  // Particle systems made for the rooms' elements, the asset types and assets.
  Particle_ResetState();
  Room_DeleteAll();
  Code_FreeTable();
  Path_FreeAll();
  // Fonts read their glyph and kerning records in place: look some up.
  for (int i = 0; i < g_Fonts.count; ++i) {
    if (CFontKW* f = Font_Get(i)) {
      for (uint32_t ch : {32u, 65u, 0x25AFu, 0x10041u}) CFontKW::FindKerning(65, f->FindGlyph(ch));
      const uint32_t text[] = {65, 86, 32, 0};
      f->StringWidth(text, 1);
    }
  }
  Font_ResetState();
  // Sprites point into the file; their nine-slice settings go to the collector.
  Sprite_ResetState();
  Background_ResetState();
  Tags_ResetState();
  Language_ResetState();
  GC_CollectAll();
  // The pages' textures, the texture groups and the embedded images name the file.
  GR_Texture_FreeAll();
  TextureGroups_ResetState();
  Texture_ResetState();
  GameChunks_Free();
  GameFile_Free();
  Variable_FreeNames();
  return 0;
}
