#pragma once
// The language chunk: a table of text entries with one string per entry for each of
// several languages. Read at load time and kept (pointers into the loaded game data);
// nothing else reads it. Game thread only.
#include <cstdint>
#include <vector>

struct GameFileChunk;

struct LanguageRecord {
  const char* name = nullptr;
  const char* region = nullptr;
  std::vector<const char*> strings;  // one per entry; null for none
  bool operator==(const LanguageRecord&) const = default;
};

struct LanguageState {
  int32_t languageCount = 0;
  int32_t entryCount = 0;
  std::vector<const char*> entryNames;
  std::vector<LanguageRecord> languages;
  int32_t current = -1;
  bool operator==(const LanguageState&) const = default;
};
extern LanguageState g_Language;

// The LANG reader: counts and offsets that do not fit the file fail the load.
bool LANG_Load(const GameFileChunk& chunk);
void Language_RegisterChunkReader();
void Language_ResetState();
