// The language chunk's reader.
#include "Files/Language/Language.h"

#include "Files/Run/ChunkDispatch.h"
#include "Files/Run/GameFile.h"

LanguageState g_Language;

void Language_ResetState() { g_Language = LanguageState{}; }

bool LANG_Load(const GameFileChunk& chunk) {
  g_Language = LanguageState{};
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  c.U32();
  const int32_t languages = c.S32();
  const int32_t entries = c.S32();
  if (!c.Ok()) return GameFile_Damaged("the language chunk is too short");
  if (languages <= 0 || entries <= 0) return true;
  // Every offset must fit the chunk: L records of E + 2 words after E names.
  const uint64_t room = c.Remaining() / 4;
  if (uint64_t(entries) > room || uint64_t(languages) > (room - uint64_t(entries)) / (uint64_t(entries) + 2)) {
    return GameFile_Damaged("the language table does not fit its chunk");
  }
  LanguageState s;
  s.languageCount = languages;
  s.entryCount = entries;
  const auto text = [&](const char** out) { return file.Text(c.U32(), out); };
  s.entryNames.resize(size_t(entries));
  for (const char*& name : s.entryNames) {
    if (!text(&name)) return GameFile_Damaged("a language entry name lies outside the file");
  }
  s.languages.resize(size_t(languages));
  for (LanguageRecord& r : s.languages) {
    if (!text(&r.name) || !text(&r.region)) return GameFile_Damaged("a language name lies outside the file");
    r.strings.resize(size_t(entries));
    for (const char*& t : r.strings) {
      if (!text(&t)) return GameFile_Damaged("a language string lies outside the file");
    }
  }
  s.current = 0;
  g_Language = std::move(s);
  return true;
}

void Language_RegisterChunkReader() { Chunk_RegisterReader("LANG", LANG_Load); }
