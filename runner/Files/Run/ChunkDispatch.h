#pragma once
// The main pass over the game data file: every chunk is handed to the reader its tag
// is registered with. Readers of later subsystems register themselves as they arrive
// (Chunk_RegisterReader); until then their tags are known but skipped with a log line.
#include <cstdint>

#include "Files/Run/GameFile.h"

// A chunk reader; offsets inside the payload are file offsets, read through
// chunk.file. Returns false when it failed (the pass goes on).
typedef bool (*ChunkReader)(const GameFileChunk& chunk);

// Registers (or replaces) the reader of a four-letter tag; a null reader leaves the
// tag known but without a reader. A tag not in the table becomes known. False for a
// tag that is not four characters or when the table is full.
bool Chunk_RegisterReader(const char* tag, ChunkReader reader);
// Whether the main pass knows a tag, and whether a reader handles it.
bool Chunk_IsKnown(uint32_t tag);
bool Chunk_HasReader(uint32_t tag);

// "LoadGameData()": the main pass over the loaded file.
bool LoadGameData();
// The main pass; true when every chunk tag was known.
bool LoadGameChunks(uint8_t* image, uint32_t size);

bool TXTR_Load(const GameFileChunk& chunk);

// What the main pass keeps for later subsystems.
struct GameChunkState {
  uint32_t globalInitCount;  // "GLOB": global-initialisation code ids
  const uint8_t* globalInitCodes;
  int32_t gameEndCount;  // "KWEN": code ids run by game_end
  const uint8_t* gameEndCodes;
  const uint8_t* pageItems;  // "TPAG" payload, patched by TXTR_Load
  uint32_t pageItemsSize;
  const char** features;  // "FEAT"
  uint32_t featureCount;
  int* textureIds;  // "TXTR": texture id of each page
  int textureCount;
  void* globalStruct;
  int globalCount;
  int instanceCount;
  bool operator==(const GameChunkState&) const = default;
};
extern GameChunkState g_GameChunks;

// Code id i of the GLOB and KWEN lists (-1 outside the list).
int32_t GameChunks_GlobalInitCode(uint32_t i);
// The script chunk's reader (the script table).
bool SCPT_Load(const GameFileChunk& chunk);
int32_t GameChunks_GameEndCode(int32_t i);

// Frees what the main pass made and clears its state.
void GameChunks_Free();
