// Chunk dispatch: the tag table and the main pass over the game data file.
#include "Files/Graphics/Effects.h"
#include "Files/Shader/Shader.h"
#include "Files/Run/ChunkDispatch.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Files/Background/Background.h"
#include "Files/Code/Function.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Font/Font.h"
#include "Files/Graphics/Camera.h"
#include "Files/Graphics/Texture.h"
#include "Files/Graphics/TextureGroups.h"
#include "Files/Object/Object.h"
#include "Files/Particle/Particle.h"
#include "Files/Path/Path.h"
#include "Files/Room/Layer.h"
#include "Files/Room/Room.h"
#include "Files/Run/Options.h"
#include "Files/Script/Script.h"
#include "Files/Sound/Audio_Main.h"
#include "Files/Sprite/Sprite.h"
#include "Files/Sprite/SpriteClass.h"
#include "Files/TimeLine/TimeLine.h"
#include "Platform/MemoryManager.h"

GameChunkState g_GameChunks;

namespace {
enum TagAction : uint8_t { TAG_READER, TAG_RECOGNISED, TAG_PENDING };

struct TagEntry {
  uint32_t tag;
  TagAction action;
  ChunkReader reader;
};

constexpr int MAX_TAGS = 96;

bool ReadHeaderAgain(const GameFileChunk& chunk) { return GEN8_Load(chunk); }

bool ReadCodeIds(const GameFileChunk& chunk, uint32_t* count, const uint8_t** list, const char* what) {
  GameFileCursor c = chunk.Cursor();
  uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the %s list holds fewer code ids than its count", what);
  *count = n;
  *list = chunk.file->Base() + c.Pos();
  return true;
}

bool GLOB_Load(const GameFileChunk& chunk) {
  if (!ReadCodeIds(chunk, &g_GameChunks.globalInitCount, &g_GameChunks.globalInitCodes, "global-initialisation")) {
    return false;
  }
  // The list in the file may be unaligned: the script table gets its own copy.
  std::vector<int32_t> codes(g_GameChunks.globalInitCount);
  for (uint32_t i = 0; i < g_GameChunks.globalInitCount; ++i) codes[i] = GameChunks_GlobalInitCode(i);
  Script_SetGlobalInitCodes(codes.data(), (int)codes.size());
  return true;
}


bool KWEN_Load(const GameFileChunk& chunk) {
  uint32_t n = 0;
  if (!ReadCodeIds(chunk, &n, &g_GameChunks.gameEndCodes, "game-end")) return false;
  g_GameChunks.gameEndCount = (int32_t)n;
  return true;
}

bool NINE_Load(const GameFileChunk&) {
  GameFile_LogError("Nine-slice resource type not handled yet\n");
  return true;
}

bool TPAG_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the texture-page item list holds fewer offsets than its count");
  g_GameChunks.pageItems = chunk.Payload();
  g_GameChunks.pageItemsSize = chunk.size;
  return true;
}

bool FEAT_Load(const GameFileChunk& chunk) {
  GameFileCursor c = chunk.Cursor();
  uint32_t n = c.Count(4);
  const char** texts = (const char**)MemAlloc_CodeMain(sizeof(const char*) * (n ? n : 1));
  for (uint32_t i = 0; i < n; ++i) texts[i] = c.Text();
  if (!c.Ok()) {
    MemFree(texts);
    return GameFile_Damaged("a feature name lies outside the file");
  }
  MemFree(g_GameChunks.features);
  g_GameChunks.features = texts;
  g_GameChunks.featureCount = n;
  return true;
}

// Old byte-code opcodes (bits 24-28) and the opcodes that replace them.
constexpr uint8_t kOldOpcodes[32] = {0,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                     20, 21, 21, 21, 21, 21, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31};

uint32_t OperandSize(uint32_t type) {
  if (type == 0 || type == 3) return 8;
  if (type == 1 || type == 2 || (type >= 4 && type <= 6)) return 4;
  return 0;
}

// Byte code written for the old format is rewritten in place to the current opcodes.
bool CODE_Load(const GameFileChunk& chunk) {
  if (g_GameFile.version >= 15) return true;
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  uint32_t n = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the code chunk holds fewer entries than its count");
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t entry = c.U32();
    if (entry == 0) continue;
    uint32_t length = 0;
    if (!file.U32((uint64_t)entry + 4, &length) || !file.Contains((uint64_t)entry + 8, length)) {
      return GameFile_Damaged("code entry %u lies outside the file", i);
    }
    uint8_t* code = file.Base() + entry + 8;
    for (uint32_t pos = 0; pos < length && length - pos >= 4;) {
      uint32_t word;
      std::memcpy(&word, code + pos, 4);
      uint32_t op = word >> 24;
      uint32_t next = kOldOpcodes[op & 31];
      uint32_t rewritten = (word & 0xE0FFFFFFu) | (next << 24);
      if (next == 21) rewritten = (rewritten & 0xFFFF00FFu) | (((op - 16) & 0xFF) << 8);
      std::memcpy(code + pos, &rewritten, 4);
      pos += 4;
      if (op & 0x40) {
        uint32_t skip = OperandSize((word >> 16) & 0xF);
        if (skip > length - pos) break;
        pos += skip;
      }
    }
  }
  return true;
}

TagEntry s_tags[MAX_TAGS];
int s_tagCount = 0;

void AddTag(const char* text, TagAction action, ChunkReader reader) {
  s_tags[s_tagCount++] = TagEntry{GameFile_TagFromText(text), action, reader};
}

// The embedded images stand in for the runner's own particle shapes of the same names.
bool EMBI_LoadWithShapes(const GameFileChunk& chunk) {
  if (!EMBI_Load(chunk)) return false;
  Particle_InitShapes();
  return true;
}

void InitTagTable() {
  if (s_tagCount) return;
  AddTag("GEN8", TAG_READER, ReadHeaderAgain);
  // The older header tags are read the same way as GEN8.
  AddTag("GEN7", TAG_READER, ReadHeaderAgain);
  AddTag("GENL", TAG_READER, ReadHeaderAgain);
  AddTag("GLOB", TAG_READER, GLOB_Load);
  AddTag("SCPT", TAG_READER, SCPT_Load);
  AddTag("FUNC", TAG_READER, FUNC_Load);
  AddTag("CODE", TAG_READER, CODE_Load);
  AddTag("NINE", TAG_READER, NINE_Load);
  AddTag("TPAG", TAG_READER, TPAG_Load);
  AddTag("KWEN", TAG_READER, KWEN_Load);
  AddTag("TXTR", TAG_READER, TXTR_Load);
  AddTag("FEAT", TAG_READER, FEAT_Load);
  AddTag("OPTN", TAG_READER, OPTN_Load);
  AddTag("OBJT", TAG_READER, Object_Load);
  AddTag("PATH", TAG_READER, Path_LoadChunk);
  AddTag("SOND", TAG_READER, Audio_Load);
  AddTag("AUDO", TAG_READER, Audio_LoadWAVs);
  AddTag("AGRP", TAG_READER, AudioGroup_LoadChunk);
  AddTag("EMBI", TAG_READER, EMBI_LoadWithShapes);
  AddTag("TGIN", TAG_READER, TGIN_Load);
  AddTag("SPRT", TAG_READER, SPRT_Load);
  AddTag("FONT", TAG_READER, FONT_Load);
  AddTag("PSEM", TAG_READER, PSEM_Load);
  AddTag("PSYS", TAG_READER, PSYS_Load);
  AddTag("BGND", TAG_READER, BGND_Load);
  AddTag("SHDR", TAG_READER, SHDR_Load);
  AddTag("FEDS", TAG_READER, FEDS_Load);
  // Read by the pre-pass, or nothing to do in this pass.
  static const char* const recognised[] = {"STRG", "VARI", "DAFL", "EXTN", "HELP", "RASP", "PSPS", "STAT"};
  for (const char* t : recognised) AddTag(t, TAG_RECOGNISED, nullptr);
  // Readers of later subsystems, registered as they arrive.
  static const char* const pending[] = {"LANG", "ROOM", "TMLN", "SEQN",
                                        "TAGS", "ACRV"};
  for (const char* t : pending) AddTag(t, TAG_PENDING, nullptr);
}

TagEntry* FindTag(uint32_t tag) {
  InitTagTable();
  for (int i = 0; i < s_tagCount; ++i) {
    if (s_tags[i].tag == tag) return &s_tags[i];
  }
  return nullptr;
}

int CountOr(int linkCount, uint32_t fileCount) { return linkCount >= 1 ? linkCount : (int)fileCount; }

void ResolveLinks(GameLinkRecord* link) {
  if (!link) return;
  Variable_InitCompiledList(link->instanceCount);
  for (int i = 0; i < link->variableCount; ++i) {
    GameLinkVariable& v = link->variables[i];
    if (!v.name) continue;
    if (v.id < VARIABLE_SCRIPT_BASE) {
      // A name the compiled code left without an id takes the one its name has in
      // the name table, so that messages print it; older files name variables from
      // the compiled list.
      const bool builtin = Variable_FindBuiltInIndex(v.name) >= 0;
      v.id = (g_Variables.byteCodeVersion >= 15 && !builtin) ? Variable_GetOrAddId(v.name) : Variable_FindAnyId(v.name);
    } else {
      Variable_SetCompiledNameAt(v.id - VARIABLE_SCRIPT_BASE, v.name);
      Variable_SetNameAt(v.id - VARIABLE_SCRIPT_BASE, v.name);
      Variable_AddName(v.name, v.id);
    }
  }
  for (int i = 0; i < link->functionCount; ++i) {
    GameLinkFunction& f = link->functions[i];
    Function_ResolveName(f.name, &f.index);
  }
  for (int i = 0; i < link->codeCount && link->codes; ++i) {
    GameLinkCode& code = link->codes[i];
    if (!code.functionIndex) continue;
    int index = -1;
    Function_ResolveName(code.name, &index);
    if (index > 0) *code.functionIndex = index;
  }
  if (link->resolved) link->resolved(link);
}
}  // namespace

bool SCPT_Load(const GameFileChunk& chunk) {
  return Script_Load(chunk.Payload(), chunk.size, chunk.file->Base(), chunk.file->Size());
}

bool Chunk_RegisterReader(const char* tag, ChunkReader reader) {
  if (!tag || std::strlen(tag) != 4) return false;
  TagEntry* e = FindTag(GameFile_TagFromText(tag));
  if (!e) {
    if (s_tagCount >= MAX_TAGS) return false;
    AddTag(tag, TAG_PENDING, nullptr);
    e = &s_tags[s_tagCount - 1];
  }
  e->reader = reader;
  e->action = reader ? TAG_READER : TAG_PENDING;
  return true;
}

bool Chunk_IsKnown(uint32_t tag) { return FindTag(tag) != nullptr; }

bool Chunk_HasReader(uint32_t tag) {
  TagEntry* e = FindTag(tag);
  return e && e->action == TAG_READER;
}

int32_t GameChunks_GlobalInitCode(uint32_t i) {
  if (!g_GameChunks.globalInitCodes || i >= g_GameChunks.globalInitCount) return -1;
  int32_t id;
  std::memcpy(&id, g_GameChunks.globalInitCodes + 4 * (size_t)i, 4);
  return id;
}

int32_t GameChunks_GameEndCode(int32_t i) {
  if (!g_GameChunks.gameEndCodes || i < 0 || i >= g_GameChunks.gameEndCount) return -1;
  int32_t id;
  std::memcpy(&id, g_GameChunks.gameEndCodes + 4 * (size_t)i, 4);
  return id;
}

bool TXTR_Load(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  uint32_t count = c.Count(4);
  if (!c.Ok()) return GameFile_Damaged("the texture chunk holds fewer entries than its count");
  TextureChunkEntry* entries = (TextureChunkEntry*)MemAlloc_CodeMain(sizeof(TextureChunkEntry) * (count ? count : 1));
  for (uint32_t i = 0; i < count; ++i) {
    GameFileCursor e(file, c.U32(), file.Size());
    TextureChunkEntry& t = entries[i];
    t.flags = e.U32();
    t.mipCount = e.U32();
    t.blobSize = e.U32();
    t.width = (uint16_t)e.U32();
    t.height = (uint16_t)e.U32();
    t.fileIndex = e.U32();
    uint32_t blob = e.U32();
    // Offset 0: the page lives in a texture file.
    t.blob = blob ? file.Bytes(blob, t.blobSize) : nullptr;
    if (!e.Ok() || (blob && !t.blob)) {
      MemFree(entries);
      return GameFile_Damaged("texture %u lies outside the file", i);
    }
  }
  int* ids = (int*)MemAlloc_CodeMain(sizeof(int) * (count ? count : 1));
  const bool made = Texture_CreatePages(entries, (int)count, ids);
  MemFree(entries);
  if (!made) {
    GameFile_Log("TXTR: textures are not supported yet, %u pages skipped\n", count);
    MemFree(ids);
    return true;
  }
  MemFree(g_GameChunks.textureIds);
  g_GameChunks.textureIds = ids;
  g_GameChunks.textureCount = (int)count;

  if (g_GameChunks.pageItems) {
    uint32_t itemsAt = file.OffsetOf(g_GameChunks.pageItems);
    GameFileCursor items(file, itemsAt, (uint64_t)itemsAt + g_GameChunks.pageItemsSize);
    uint32_t n = items.Count(4);
    for (uint32_t i = 0; i < n && items.Ok(); ++i) {
      uint64_t field = (uint64_t)items.U32() + 20;
      uint16_t raw = 0;
      if (!file.U16(field, &raw)) return GameFile_Damaged("texture-page item %u lies outside the file", i);
      int page = (int16_t)raw;
      if (page >= 0 && page < (int)count) {
        file.PutU16(field, (uint16_t)(g_GameChunks.textureIds[page] & 0xFFFF));
      } else {
        GameFile_LogError("what!!!!\n");
      }
    }
  }
  TextureGroups_AssignTextures(g_GameChunks.textureIds, g_GameChunks.textureCount);
  return true;
}

bool LoadGameData() {
  GameFile_Log("LoadGameData()\n");
  return LoadGameChunks(g_GameFile.image, g_GameFile.size);
}

bool LoadGameChunks(uint8_t* image, uint32_t size) {
  GameFileState& s = g_GameFile;
  GameFile_Log("initialise everything! %p, %u\n", (void*)image, size);
  // What an earlier pass kept pointed into its image; the global struct stays.
  GameChunkState kept = g_GameChunks;
  GameChunks_Free();
  g_GameChunks.globalStruct = kept.globalStruct;
  g_GameChunks.globalCount = kept.globalCount;
  g_GameChunks.instanceCount = kept.instanceCount;
  // The asset managers start afresh, in this order.
  Sprite_FreeAll();
  Background_ClearTable();
  Path_FreeAll();
  Script_Init();
  Font_InitFreeType();
  TimeLine_Init();
  Object_Init();
  Room_Init();
  Layer_InitSystem();
  if (s.modernRuntime) Camera_Reset();
  Options_Init();

  GameLinkRecord* link = s.link;
  if (!g_GameChunks.globalStruct) {
    g_GameChunks.globalCount = CountOr(link ? link->globalCount : 0, s.variGlobalCount);
    g_GameChunks.instanceCount = CountOr(link ? link->instanceCount : 0, s.variInstanceCount);
  }
  Variable_InitNames(g_GameChunks.globalCount, g_GameChunks.instanceCount);
  if (link) {
    for (int i = 0; i < g_GameChunks.globalCount && i < link->variableCount; ++i) {
      GameLinkVariable& v = link->variables[i];
      if (!v.name) continue;
      v.id = Variable_IdForName(v.name);
      Variable_AppendGlobalName(v.name);
    }
  }
  if (!g_GameChunks.globalStruct) {
    GC_CreateGlobals();
    g_GameChunks.globalStruct = g_Globals.global;
  }

  if (!image) return false;
  GameFile_UseImage(image, size);
  const GameFileReader& file = s.file;
  uint32_t sizeWord = 0;
  if (size <= 8 || !file.U32(4, &sizeWord) || sizeWord != size - 8) return true;
  char why[256];
  if (!GameFile_CheckFraming(file, why, sizeof(why))) return GameFile_Damaged("%s", why);

  bool result = true;
  uint32_t pos = 8;
  GameFileChunk chunk;
  while (GameFile_NextChunk(file, &pos, &chunk)) {
    char tag[5];
    GameFile_TagText(chunk.tag, tag);
    GameFile_Log("Process Chunk: %s   %u  (%4.2fMB)\n", tag, chunk.size, chunk.size / 1048576.0);
    if (chunk.size == 0) continue;
    TagEntry* e = FindTag(chunk.tag);
    if (!e) {
      GameFile_LogError("unknown Chunk %s:%d\n", tag, (int32_t)chunk.tag);
      // The first one is what the runner reports; the pass goes on.
      if (result && !s.errorText[0]) {
        std::snprintf(s.errorText, sizeof(s.errorText), "unknown Chunk %s:%d", tag, (int32_t)chunk.tag);
      }
      result = false;
    } else if (e->action == TAG_READER) {
      e->reader(chunk);
    } else if (e->action == TAG_PENDING) {
      GameFile_Log("Chunk %s: no reader yet, skipped\n", tag);
    }
    if (s.exitCode != 0) return false;  // a damaged file ends the load
  }

  TextureGroups_FindFallback();
  Font_FindSDFShader();
  ResolveLinks(link);
  return result;
}

void GameChunks_Free() {
  MemFree(g_GameChunks.features);
  MemFree(g_GameChunks.textureIds);
  g_GameChunks = GameChunkState{};
}
