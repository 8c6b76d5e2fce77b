// Reading the game data file, its options and debug files, and the header pre-pass.
#include "Files/Run/GameFile.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/IniFile.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/Function.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Code/Variable.h"
#include "Files/Extension/Extension.h"
#include "Files/IO/LoadSave.h"
#include "Files/Run/FrameLoop.h"
#include "Files/Run/Options.h"
#include "Files/Room/Room.h"
#include "Platform/MemoryManager.h"
#include "RunnerMain.h"
#include "host/HostFiles.h"

GameFileState g_GameFile;

namespace {
bool s_debugLog = false;

// The whole file in a memory-manager block (freed with MemFree); null when unreadable.
uint8_t* ReadWholeFile(const char* path, uint32_t* size) {
  *size = 0;
  if (!Host_FileExists(path)) return nullptr;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return nullptr;
  uint8_t* data = nullptr;
  long length = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) length = std::ftell(f);
  // The container's size word is 32 bits: a larger file cannot be a game data file.
  if (length >= 0 && (unsigned long)length <= 0xFFFFFFF0ul && std::fseek(f, 0, SEEK_SET) == 0) {
    data = (uint8_t*)MemAlloc_CodeMain((size_t)length + 1);
    if (std::fread(data, 1, (size_t)length, f) == (size_t)length) {
      data[length] = 0;
      *size = (uint32_t)length;
    } else {
      MemFree(data);
      data = nullptr;
    }
  }
  std::fclose(f);
  return data;
}

constexpr uint32_t TAG_STRG = GameFile_Tag("STRG");
constexpr uint32_t TAG_CODE = GameFile_Tag("CODE");
constexpr uint32_t TAG_VARI = GameFile_Tag("VARI");
constexpr uint32_t TAG_GEN7 = GameFile_Tag("GEN7");
constexpr uint32_t TAG_GEN8 = GameFile_Tag("GEN8");
constexpr uint32_t TAG_GENL = GameFile_Tag("GENL");
constexpr uint32_t TAG_EXTN = GameFile_Tag("EXTN");
constexpr uint32_t TAG_DBGI = GameFile_Tag("DBGI");
constexpr uint32_t TAG_SCPT = GameFile_Tag("SCPT");
constexpr uint32_t TAG_INST = GameFile_Tag("INST");

void Logv(bool error, const char* format, va_list args) {
  char line[1024];
  std::vsnprintf(line, sizeof(line), format, args);
  if (s_debugLog) {
    Console_DebugPrintf("%s", line);
  } else if (error) {
    Console_ReleasePrintf("%s", line);
  }
}

void SetFatal(const char* text) {
  g_GameFile.exitCode = 1;
  std::snprintf(g_GameFile.errorText, sizeof(g_GameFile.errorText), "%s", text);
}

// A runtime error that ends the start-up: kept, then raised through the report.
bool LoadError(const char* text) {
  SetFatal(text);
  ReportRuntimeErrorText(text);
  return false;
}

char* ReplaceName(const char* path, const char* from, const char* with) {
  size_t keep = (size_t)(from - path);
  size_t withLen = std::strlen(with);
  char* out = (char*)MemAlloc_CodeMain(keep + withLen + 1);
  std::memcpy(out, path, keep);
  std::memcpy(out + keep, with, withLen + 1);
  return out;
}

int IniInteger(const char* text) { return (int)std::strtol(text, nullptr, 10); }

// "True" and "False" exactly; anything else counts as its integer value.
int IniOrientation(const char* text) {
  if (std::strcmp(text, "True") == 0) return 1;
  if (std::strcmp(text, "False") == 0) return 0;
  return IniInteger(text) != 0 ? 1 : 0;
}

void ReadOptionsFile(const char* gameName) {
  const char* sep = std::strrchr(gameName, '/');
  if (!sep) sep = std::strrchr(gameName, '\\');
  if (!sep) return;
  char* path = ReplaceName(gameName, sep, "/options.ini");
  GameFile_Log("Checking if INIFile exists at %s\n", path);
  if (Host_FileExists(path)) {
    GameFile_Log("INIFile %s Exists, loading....\n", path);
    uint32_t size = 0;
    uint8_t* text = ReadWholeFile(path, &size);
    delete g_GameFile.options;
    g_GameFile.options = new IniFile(path, (const char*)text, (int)size);
    MemFree(text);
    IniFile* ini = g_GameFile.options;
    ReadOptionsIni(ini);
    struct {
      const char* key;
      int* out;
    } orientations[] = {{"OrientLandscape", &g_GameFile.orientLandscape},
                        {"OrientLandscapeFlipped", &g_GameFile.orientLandscapeFlipped},
                        {"OrientPortrait", &g_GameFile.orientPortrait},
                        {"OrientPortraitFlipped", &g_GameFile.orientPortraitFlipped}};
    for (auto& o : orientations) {
      if (const char* v = ini->value("DEFAULT", o.key)) *o.out = IniOrientation(v);
    }
    if (const char* v = ini->value("DEFAULT", "Debug")) {
      if (IniInteger(v) != 0) {
        // The same debug mode as "-debug".
        g_GameFile.debugMode = true;
        g_Options.debugFlags = RUNNER_DEBUG_OVERLAY_ON | RUNNER_DEBUG_TIMING_WINDOW;
      }
    }
    if (const char* v = ini->value("DEFAULT", "Trace")) g_GameFile.trace = IniInteger(v) != 0;
  }
  MemFree(path);
}

void DropDebugFile() {
  MemFree(g_GameFile.debugImage);
  g_GameFile.debugImage = nullptr;
  g_GameFile.debugSize = 0;
  g_GameFile.dbgiEntries = g_GameFile.dbgiOffsets = nullptr;
  g_GameFile.dbgiCount = g_GameFile.dbgiOffsetCount = 0;
  g_GameFile.debugScripts = g_GameFile.debugInstances = nullptr;
  g_GameFile.debugInstanceCount = 0;
}

// The debug file is an aid, not part of the game: a damaged one is dropped with a
// log line and the game loads without it.
bool ReadDebugChunks(const GameFileReader& file) {
  char why[256];
  if (!GameFile_CheckFraming(file, why, sizeof(why))) {
    GameFile_LogError("Debug information file is damaged (%s); ignored\n", why);
    return false;
  }
  uint32_t pos = 8;
  GameFileChunk chunk;
  while (GameFile_NextChunk(file, &pos, &chunk)) {
    char tag[5];
    GameFile_TagText(chunk.tag, tag);
    GameFile_Log("Process Chunk: %s   %d\n", tag, (int)chunk.size);
    if (chunk.size == 0) continue;
    GameFileCursor c = chunk.Cursor();
    if (chunk.tag == TAG_DBGI) {
      g_GameFile.dbgiCount = c.Count(4);
      g_GameFile.dbgiEntries = file.Base() + c.Pos();
      c.Skip((uint64_t)g_GameFile.dbgiCount * 4);
      g_GameFile.dbgiOffsetCount = c.Count(4);
      g_GameFile.dbgiOffsets = file.Base() + c.Pos();
    } else if (chunk.tag == TAG_SCPT) {
      c.U32();
      g_GameFile.debugScripts = file.Base() + c.Pos();
    } else if (chunk.tag == TAG_INST) {
      g_GameFile.debugInstanceCount = c.U32();
      g_GameFile.debugInstances = file.Base() + c.Pos();
    } else {
      continue;
    }
    if (!c.Ok()) {
      GameFile_LogError("Debug information file is damaged (chunk %s too short); ignored\n", tag);
      return false;
    }
  }
  return true;
}

void ReadDebugFile(const char* gameName) {
  const char* dot = std::strrchr(gameName, '.');
  if (!dot) return;
  char* path = ReplaceName(gameName, dot, ".qxdebug");
  if (Host_FileExists(path)) {
    uint32_t size = 0;
    uint8_t* data = ReadWholeFile(path, &size);
    uint32_t sizeWord = 0;
    if (data) {
      g_GameFile.debugImage = data;
      g_GameFile.debugSize = size;
      GameFileReader file(data, size);
      if (file.U32(4, &sizeWord) && size >= 8 && sizeWord == size - 8) {
        if (!ReadDebugChunks(file)) DropDebugFile();
      } else {
        GameFile_LogError("Debug information file %s has an unexpected size; ignored\n", path);
        DropDebugFile();
      }
    }
  }
  MemFree(path);
}

int64_t SignExtend(uint32_t value, int bits) {
  uint32_t sign = 1u << (bits - 1);
  uint32_t masked = value & ((sign << 1) - 1);
  return (int64_t)(int32_t)(masked ^ sign) - (int64_t)(int32_t)sign;
}

// The position of the room-order count word for a byte-code version.
uint32_t RoomOrderOffset(int v) {
  if (v < 8) return 11 * 4;
  if (v < 10) return 25 * 4;
  if (v == 10) return 26 * 4;
  if (v == 11) return 28 * 4;
  if (v == 12) return 30 * 4;
  if (v == 13) return 31 * 4;
  return 32 * 4;
}

bool ReadHeaderText(const GameFileReader& file, uint32_t offset, const char** out, const char* what) {
  if (!file.Text(offset, out)) return GameFile_Damaged("the %s text of the header lies outside the file", what);
  return true;
}

// The header as the pre-pass reads it.
bool ReadHeader(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  GameFileState& s = g_GameFile;
  GameFileCursor c = chunk.Cursor();
  uint32_t w[30] = {};
  uint32_t need = 12;  // w0..w11
  for (uint32_t i = 0; i < need && i < 30; ++i) w[i] = c.U32();
  if (!c.Ok()) return GameFile_Damaged("the header chunk is %u bytes long", chunk.size);
  int v = (int)((w[0] >> 8) & 0xFF);
  need = v >= 12 ? 30 : v >= 10 ? 26 : v >= 8 ? 18 : 12;
  for (uint32_t i = 12; i < need; ++i) w[i] = c.U32();
  if (!c.Ok()) return GameFile_Damaged("the header chunk is %u bytes long", chunk.size);

  s.header = chunk.Payload();
  s.headerSize = chunk.size;
  s.version = v;
  g_Variables.byteCodeVersion = v;
  s.debuggerDisabled = (w[0] & 0xFF) != 0;
  if (!ReadHeaderText(file, w[2], &s.configName, "configuration name")) return false;
  if (!s.configName) s.configName = "Default";
  if (!ReadHeaderText(file, w[10], &s.gameName, "game name")) return false;
  s.gameId = w[5];
  std::memcpy(s.gameGuid, &w[6], 16);
  if (v >= 8 && (w[17] & 0x1000)) s.steam = true;
  if (v >= 10 && w[25] != 0) {
    if (!ReadHeaderText(file, w[25], &s.caption, "display name")) return false;
  }
  s.featureMask = v >= 12 ? ((uint64_t)w[29] << 32) | w[28] : ~(uint64_t)0;
  if (v >= 8) {
    s.windowWidth = (int32_t)w[15];
    s.windowHeight = (int32_t)w[16];
    s.flags = w[17];
    if (s.inAWindow) s.flags &= ~1u;
  }
  s.newCodeFormat = v >= 15;
  GameFile_Log("InitKTSFunctions\n");
  s.major = w[11];
  s.modernRuntime = w[11] >= 2;
  InitKTSFunctions();
  return true;
}

// Follows one occurrence chain: at most count words, each inside the image. The
// budget caps the words a link chunk may patch in all (no valid file has more
// occurrences than words), so a looping chain cannot run long.
struct ChainWalk {
  const GameFileReader& file;
  uint64_t budget;

  bool Take(uint32_t count, const char* kind, const char* name) {
    if (count > budget) {
      return GameFile_Damaged("%s %s claims %u occurrences, more than the file can hold", kind, name, count);
    }
    budget -= count;
    return true;
  }
};
}  // namespace


void GameFile_SetDebugLog(bool on) { s_debugLog = on; }

void GameFile_Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Logv(false, format, args);
  va_end(args);
}

void GameFile_LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Logv(true, format, args);
  va_end(args);
}

bool GameFile_Damaged(const char* format, ...) {
  char detail[768];
  va_list args;
  va_start(args, format);
  std::vsnprintf(detail, sizeof(detail), format, args);
  va_end(args);
  char text[1024];
  std::snprintf(text, sizeof(text), "Error on load\nDamaged game data file: %s\n", detail);
  return LoadError(text);
}

bool GameFile_NextChunk(const GameFileReader& file, uint32_t* pos, GameFileChunk* out) {
  uint32_t tag = 0, size = 0;
  if (!file.U32(*pos, &tag) || !file.U32((uint64_t)*pos + 4, &size)) return false;
  if (!file.Contains((uint64_t)*pos + 8, size)) return false;
  *out = GameFileChunk{tag, *pos + 8, size, &file};
  *pos += 8 + size;
  return true;
}

bool GameFile_CheckFraming(const GameFileReader& file, char* why, size_t whySize) {
  uint64_t pos = 8;
  while (pos < file.Size()) {
    uint32_t tag = 0, size = 0;
    if (!file.U32(pos, &tag) || !file.U32(pos + 4, &size)) {
      std::snprintf(why, whySize, "%u stray bytes after the last chunk", (unsigned)(file.Size() - pos));
      return false;
    }
    if (!file.Contains(pos + 8, size)) {
      char t[5];
      GameFile_TagText(tag, t);
      std::snprintf(why, whySize, "chunk %s at %u (size %u) runs past the end of the file", t, (unsigned)pos, size);
      return false;
    }
    pos += 8 + (uint64_t)size;
  }
  return true;
}

void GameFile_SetName(const char* name) {
  MemFree(g_GameFile.name);
  g_GameFile.name = (name && *name) ? QXStrDup(name) : nullptr;
}

void Runner_SetWorkingFolder(const char* name) {
  if (g_GameFile.workingFolder || !name) return;
  const char* slash = std::strrchr(name, '/');
  const char* back = std::strrchr(name, '\\');
  const char* sep = (slash && back) ? (slash > back ? slash : back) : (slash ? slash : back);
  size_t n = sep ? (size_t)(sep - name) + 1 : 0;
  g_GameFile.workingFolder = (char*)MemAlloc_CodeMain(n + 1);
  std::memcpy(g_GameFile.workingFolder, name, n);
  g_GameFile.workingFolder[n] = 0;
  GameFile_Log("###################################\n");
  GameFile_Log("####!!!!$$$$$$ pwd - %s\n", g_GameFile.workingFolder);
  GameFile_Log("###################################\n");
}

bool RunnerLoadGame() {
  GameFileState& s = g_GameFile;
  GameFile_Log("RunnerLoadGame: %s\n", s.name ? s.name : "(null)");
  s.link = CodeLink_Record();
  s.codeCount = s.link ? s.link->codeCount : 0;

  char name[4096];
  bool fromMemory = s.link && s.link->image;
  if (fromMemory) {
    std::snprintf(name, sizeof(name), "%s", Exe_GetPath());
  } else if (s.name) {
    Runner_SetWorkingFolder(s.name);
    char mapped[4096] = "";
    LoadSave_BundlePath(mapped, sizeof(mapped), s.name);
    s.inBundle = mapped[0] && Host_FileExists(mapped);
    if (!s.inBundle) {
      GameFile_Log("not in bundle\n");
      // A name the save area refuses stays as given; reading it then fails.
      LoadSave_SaveAreaPath(mapped, sizeof(mapped), s.name);
      if (!mapped[0]) std::snprintf(mapped, sizeof(mapped), "%s", s.name);
    }
    std::snprintf(name, sizeof(name), "%s", mapped);
    GameFile_Log("RunnerLoadGame() - %s\n", name);
  } else {
    // There is no open-file dialog here: without a name the runner stops, headless or not.
    GameFile_Log("RunnerLoadGame() - no game file was named\n");
    SetFatal("No game file was named");
    return false;
  }

  MemFree(s.fileName);
  s.fileName = QXStrDup(name);
  Runner_SetWorkingFolder(s.fileName);
  GameFile_Log("QXG Game launching. Game file: %s\n", s.fileName);

  ReadOptionsFile(s.fileName);
  ReadDebugFile(s.fileName);

  GameFile_Log("Reading File %s\n", s.fileName);
  uint8_t* data = nullptr;
  uint32_t size = 0;
  if (fromMemory) {
    size = s.link->imageSize;
    data = (uint8_t*)MemAlloc_CodeMain((size_t)size + 1);
    std::memcpy(data, s.link->image, size);  // patched in place by the link chunks
  } else {
    data = ReadWholeFile(s.fileName, &size);
  }
  if (data) {
    GameFile_Log("Loaded File %s(%d)\n", s.fileName, (int)size);
  } else {
    GameFile_LogError("FAILED to load File %s\n", s.fileName);
    char text[1024];
    std::snprintf(text, sizeof(text), "Unable to find game!!: %s", s.fileName);
    ShowMessage(text);
    SetFatal(text);
    return false;
  }
  if (s.ownsImage) MemFree(s.image);
  s.image = data;
  s.size = size;
  s.ownsImage = true;
  s.file = GameFileReader(s.image, s.size);
  if (size >= 4 && (std::memcmp(data, "FORM", 4) == 0 || std::memcmp(data, "MROF", 4) == 0)) {
    GameFile_Log("IFF wad found\n");
  }
  return true;
}

void GameFile_UseImage(uint8_t* image, uint32_t size) {
  GameFileState& s = g_GameFile;
  if (s.image != image) {
    if (s.ownsImage) MemFree(s.image);
    s.ownsImage = false;
  }
  s.image = image;
  s.size = size;
  s.file = GameFileReader(image, size);
}

bool ReadGameHeaderChunks(uint8_t* image, uint32_t size) {
  GameFileState& s = g_GameFile;
  GameFile_UseImage(image, size);
  const GameFileReader& file = s.file;

  uint32_t sizeWord = 0;
  if (!file.U32(4, &sizeWord) || sizeWord != size - 8) {
    char text[1024];
    std::snprintf(text, sizeof(text), "Error attempting to load wad file with unexpected size %d szFORM %d\n",
                  (int)size, (int)sizeWord);
    return LoadError(text);
  }
  char why[256];
  if (!GameFile_CheckFraming(file, why, sizeof(why))) return GameFile_Damaged("%s", why);

  uint32_t pos = 8;
  GameFileChunk chunk;
  while (GameFile_NextChunk(file, &pos, &chunk)) {
    if (chunk.size == 0) continue;
    switch (chunk.tag) {
      case TAG_STRG: {
        GameFile_Log("ID_STRG\n");
        GameFileCursor c = chunk.Cursor();
        uint32_t count = c.Count(4);
        if (!c.Ok()) return GameFile_Damaged("the string table holds fewer offsets than its count");
        s.stringCount = count;
        s.stringList = file.Base() + c.Pos();
        break;
      }
      case TAG_CODE:
        GameFile_Log("Code_Load()\n");
        s.hasByteCode = true;
        s.code = chunk.Payload();
        s.codeSize = chunk.size;
        break;
      case TAG_VARI:
        GameFile_Log("VARI_Load()\n");
        if (!VARI_Load(chunk)) return false;
        s.vari = chunk.Payload();
        s.variWords = chunk.size / 4;
        break;
      case TAG_GEN7:
      case TAG_GEN8:
      case TAG_GENL:
        GameFile_Log("Get Header Information\n");
        if (!ReadHeader(chunk)) return false;
        break;
      case TAG_EXTN:
        Extension_Load(chunk);
        if (s.exitCode != 0) return false;  // a damaged chunk ends the load
        Extension_Prepare();
        break;
      default:
        break;
    }
    if (s.exitCode != 0) return false;
  }
  return true;
}

bool GameFile_ReadHeader() {
  if (!g_GameFile.image) return false;
  return ReadGameHeaderChunks(g_GameFile.image, g_GameFile.size);
}

int VARI_FindSlot(const char* name, int32_t kind, int32_t) {
  if (kind == -6) return Variable_FindBuiltInIndex(name);
  return Variable_IdForName(name);
}

bool VARI_Load(const GameFileChunk& chunk) {
  GameFileState& s = g_GameFile;
  const GameFileReader& file = *chunk.file;
  if (chunk.size < 32) {
    Variable_InitNames(0, 0);
    return true;
  }
  ChainWalk walk{file, file.Size() / 4};
  GameFileCursor c = chunk.Cursor();
  bool newFormat = s.version >= 15;
  if (newFormat) {
    uint32_t globals = c.U32();
    uint32_t instances = c.U32();
    uint32_t flags = c.U32();
    // Each variable needs at least a name in the file: larger counts are damage.
    if (globals > file.Size() / 4 || instances > file.Size() / 4) {
      return GameFile_Damaged("the variable chunk declares %u global and %u instance variables", globals, instances);
    }
    s.variGlobalCount = globals;
    s.variInstanceCount = instances == 0 ? 2 : instances;
    s.variFlags = flags;
    Variable_InitNames((int)globals, (int)((chunk.size + 7) / 20));
  }
  const uint32_t entrySize = newFormat ? 20 : 12;
  while (c.Remaining() >= entrySize) {
    uint32_t nameOffset = c.U32();
    if (nameOffset == 0) break;
    int32_t kind = 0, id = 0;
    if (newFormat) {
      kind = c.S32();
      id = c.S32();
    }
    uint32_t count = c.U32();
    uint32_t address = c.U32();
    const char* name = nullptr;
    if (!file.Text(nameOffset, &name)) return GameFile_Damaged("a variable name lies outside the file");
    int slot = newFormat ? VARI_FindSlot(name, id == -6 ? -6 : kind, id) : Variable_IdForName(name);
    if (slot < 0) {
      char text[1024];
      std::snprintf(text, sizeof(text), "Error on load\nUnable to find variable %s\n", name);
      return LoadError(text);
    }
    if (!walk.Take(count, "variable", name)) return false;
    const int distanceBits = newFormat ? 28 : 29;
    int64_t at = address;
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t word = 0;
      if (at < 0 || !file.U32((uint64_t)at + 4, &word)) {
        return GameFile_Damaged("an occurrence of variable %s lies outside the file", name);
      }
      file.PutU32((uint64_t)at + 4, (word & 0xF8000000u) | ((uint32_t)slot & 0x07FFFFFFu));
      at += SignExtend(word, distanceBits);
    }
  }
  return true;
}

bool FUNC_Load(const GameFileChunk& chunk) {
  const GameFileReader& file = *chunk.file;
  bool newFormat = g_GameFile.version >= 15;
  ChainWalk walk{file, file.Size() / 4};
  GameFileCursor c = chunk.Cursor();
  uint32_t entries = newFormat ? c.Count(12) : chunk.size / 12;
  if (!c.Ok()) return GameFile_Damaged("the function chunk holds fewer entries than its count");
  for (uint32_t e = 0; e < entries; ++e) {
    uint32_t nameOffset = c.U32();
    uint32_t count = c.U32();
    uint32_t address = c.U32();
    if (nameOffset == 0 && !newFormat) break;
    const char* name = nullptr;
    if (!file.Text(nameOffset, &name) || !name) return GameFile_Damaged("a function name lies outside the file");
    int index = -1;
    Function_ResolveName(name, &index);
    if (index < 0) {
      char text[1024];
      std::snprintf(text, sizeof(text), "Error on load\nUnable to find function %s\n", name);
      return LoadError(text);
    }
    if (!walk.Take(count, "function", name)) return false;
    int64_t at = (int64_t)address + (newFormat ? 0 : 4);
    for (uint32_t i = 0; i < count; ++i) {
      int32_t old = 0;
      if (at < 0 || !file.S32((uint64_t)at, &old)) {
        return GameFile_Damaged("an occurrence of function %s lies outside the file", name);
      }
      file.PutU32((uint64_t)at, (uint32_t)index);
      at += old;
    }
  }
  if (newFormat) {
    GameFileChunk rest{chunk.tag, c.Pos(), chunk.End() - c.Pos(), &file};
    Code_LoadLocalNames(rest.Payload(), rest.size, file.Base(), file.Size());
  }
  return true;
}

bool GEN8_Load(const GameFileChunk& chunk) {
  GameFileState& s = g_GameFile;
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  uint32_t w0 = c.U32();
  s.header = chunk.Payload();
  s.headerSize = chunk.size;
  s.version = (int)((w0 >> 8) & 0xFF);
  const int v = s.version;
  if (!c.Ok() || chunk.size < 48) return GameFile_Damaged("the header chunk is %u bytes long", chunk.size);
  uint32_t lastInstance = 0, lastTile = 0, major = 0;
  file.U32(chunk.offset + 12, &lastInstance);
  file.U32(chunk.offset + 16, &lastTile);
  file.U32(chunk.offset + 20, &s.gameId);
  file.U32(chunk.offset + 44, &major);
  std::memcpy(s.gameGuid, chunk.Payload() + 24, 16);
  s.lastInstanceId = lastInstance;
  s.lastTileId = lastTile;
  Room_SetLastIds(lastInstance, lastTile);
  if (v >= 8) {
    uint32_t wh[3];
    GameFileCursor w = GameFileCursor(file, chunk.offset + 60, chunk.End());
    for (uint32_t& x : wh) x = w.U32();
    if (!w.Ok()) return GameFile_Damaged("the header chunk is %u bytes long", chunk.size);
    s.windowWidth = (int32_t)wh[0];
    s.windowHeight = (int32_t)wh[1];
    s.flags = wh[2];
    if (s.inAWindow) s.flags &= ~1u;
  }

  GameFileCursor order(file, (uint64_t)chunk.offset + RoomOrderOffset(v), chunk.End());
  uint32_t count = order.Count(4);
  if (!order.Ok()) return GameFile_Damaged("the room order does not fit in the header chunk");
  MemFree(s.roomOrder);
  s.roomOrder = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (count ? count : 1));
  for (uint32_t i = 0; i < count; ++i) s.roomOrder[i] = order.S32();
  s.roomOrderCount = (int)count;
  Room_SetOrder(s.roomOrder, s.roomOrderCount);

  s.major = major;
  if (v >= 14 && major >= 2) {
    order.Skip(40);
    float speed = order.F32();
    if (!order.Ok()) return GameFile_Damaged("the game speed lies past the end of the header chunk");
    // Infinity or a fraction of a frame a second would spin or stall the frame loop,
    // and 0 or less would run it unpaced: the game runs at the usual rate instead.
    if (!(std::isfinite(speed) && speed >= 1)) {
      GameFile_LogError("%g is not a usable game speed: running at %d frames per second\n", (double)speed,
                        GAMEFILE_DEFAULT_SPEED);
      speed = (float)GAMEFILE_DEFAULT_SPEED;
    }
    s.gameSpeed = speed;
    s.gameSpeedRead = true;
    FrameTimer_SetSpeed(&g_FrameLoop.timer, speed);
  }
  return true;
}

const uint8_t* DebugInfo_GetEntry(int codeIndex) {
  const GameFileState& s = g_GameFile;
  if (!s.debugImage || !s.dbgiEntries || codeIndex < 0 || (uint32_t)codeIndex >= s.dbgiCount) return nullptr;
  uint32_t entry = 0, offset = 0;
  std::memcpy(&entry, s.dbgiEntries + 4 * (size_t)codeIndex, 4);
  if (entry >= s.dbgiOffsetCount) return nullptr;
  std::memcpy(&offset, s.dbgiOffsets + 4 * (size_t)entry, 4);
  if (offset == 0 || offset >= s.debugSize) return nullptr;
  return s.debugImage + offset;
}

bool GameFile_RunStage(bool (*stage)()) {
  try {
    return stage();
  } catch (const QXKTSException& e) {
    if (g_GameFile.exitCode == 0) SetFatal(e.Message());
    g_GameFile.exitCode = 1;
    const char* text = g_GameFile.errorText;
    size_t n = std::strlen(text);
    GameFile_LogError(n > 0 && text[n - 1] == '\n' ? "%s" : "%s\n", text);
    return false;
  }
}

void GameFile_Free() {
  GameFileState& s = g_GameFile;
  MemFree(s.name);
  MemFree(s.fileName);
  MemFree(s.workingFolder);
  if (s.ownsImage) MemFree(s.image);
  MemFree(s.roomOrder);
  delete s.options;
  DropDebugFile();
  s = GameFileState{};
}
