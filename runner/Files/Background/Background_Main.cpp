// The background table: the BGND chunk's records and their names.
#include <cstring>

#include "Files/Background/Background.h"
#include "Files/Graphics/Texture.h"
#include "Files/Run/GameFile.h"
#include "Platform/MemoryManager.h"

BackgroundState g_Backgrounds;

namespace {
void FreeTable(bool texturesToo) {
  BackgroundState& t = g_Backgrounds;
  if (!t.records) {
    if (t.names) MemFree(t.names);
    t = BackgroundState{};
    return;
  }
  for (int i = 0; i < t.count; ++i) {
    if (t.records[i]) {
      if (texturesToo) t.records[i]->FreeTexture();
      CBackground_Delete(t.records[i]);
    }
    if (t.names && t.names[i]) MemFree(t.names[i]);
  }
  MemFree(t.records);
  MemFree(t.names);
  t = BackgroundState{};
}
}  // namespace

bool BGND_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  const uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the background list does not fit its chunk");
  FreeTable(false);
  BackgroundState& t = g_Backgrounds;
  if (n) {
    t.records = (CBackground**)MemAllocZero_CodeMain(sizeof(CBackground*) * n);
    t.names = (char**)MemAllocZero_CodeMain(sizeof(char*) * n);
  }
  t.count = int32_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t at = c.U32();
    if (at == 0) continue;
    const char* name = nullptr;
    uint32_t nameAt = 0;
    if (!chunk.file->U32(at, &nameAt) || !chunk.file->Text(nameAt, &name)) {
      return GameFile_Damaged("the name of background %u lies outside the file", i);
    }
    CBackground* b = new CBackground();
    if (!b->LoadFromChunk(chunk, at)) {
      CBackground_Delete(b);
      return GameFile_Damaged("background %u (%s) does not fit the file", i, name ? name : "");
    }
    if (t.names[i]) MemFree(t.names[i]);
    t.names[i] = MemoryManager_StrDup(name ? name : "");
    t.records[i] = b;
  }
  return true;
}

CBackground* Background_Data(int index) {
  if (index < 0 || index >= g_Backgrounds.count || !g_Backgrounds.records) return nullptr;
  return g_Backgrounds.records[index];
}

bool Background_Exists(int index) { return Background_Data(index) != nullptr; }

int Background_FindByName(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_Backgrounds.count; ++i) {
    if (g_Backgrounds.records[i] && g_Backgrounds.names[i] && std::strcmp(g_Backgrounds.names[i], name) == 0) return i;
  }
  return -1;
}

const char* Background_GetName(int index) {
  if (!Background_Exists(index) || !g_Backgrounds.names[index]) return "<undefined>";
  return g_Backgrounds.names[index];
}

void Background_ClearTable() {
  if (!g_Backgrounds.records) return;
  FreeTable(false);
}

void Background_FreeAll() { FreeTable(true); }

// The texture table is reset on its own: the ids are not released one by one.
void Background_ResetState() { FreeTable(false); }

void Background_InitTextures() {
  for (int i = 0; i < g_Backgrounds.count; ++i) {
    CBackground* b = g_Backgrounds.records[i];
    if (!b) continue;
    b->CreateTexture();
    b->MakeTPE();
  }
}

bool Background_GetTileAnimation(int tileset, int64_t* frameMicros, int* frameCount) {
  const CBackground* b = Background_Data(tileset);
  if (!b) return false;
  *frameMicros = b->frameTime;
  *frameCount = b->framesPerTile;
  return true;
}

bool Background_GetSize(int index, int* width, int* height) {
  const CBackground* b = Background_Data(index);
  if (!b) return false;
  *width = b->width;
  *height = b->height;
  return true;
}

TPE* Background_GetTPE(int index) {
  CBackground* b = Background_Data(index);
  return b ? b->tpe : nullptr;
}
