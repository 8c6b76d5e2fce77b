// options.ini start-up keys, the options chunk, release mode and the game-data test.
#include "Files/Run/Options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Files/Base/IniFile.h"
#include "Files/Code/Array.h"
#include "Files/Code/Console.h"
#include "Files/Code/Function.h"
#include "Files/Run/GameFile.h"
#include "Files/Support/NativeLibrary.h"
#include "Platform/MemoryManager.h"
#include "Platform/Timing.h"

RunnerOptions g_Options;
GameOptions g_GameOptions;

struct ReleaseSwap {
  const char* name;
  TRoutine checked;
  TRoutine plain;
};
ReleaseSwapList g_ReleaseSwaps;

namespace {
// The extension loader logs the hook and loads nothing.
OptionsPreGraphicsLoader s_preGraphicsLoader = Extension_PreGraphicsLoader;

int IniInteger(const char* text) { return (int)std::strtol(text, nullptr, 10); }

const char* SectionValue(const IniSection* s, const char* key) {
  for (const IniKey* k = s->keys; k; k = k->next) {
    if (std::strcmp(k->key, key) == 0) return k->value;
  }
  return nullptr;
}

void FreeConstants() {
  MemFree(g_GameOptions.constantNames);
  MemFree(g_GameOptions.constantValues);
  g_GameOptions.constantNames = nullptr;
  g_GameOptions.constantValues = nullptr;
  g_GameOptions.constantCount = 0;
}

// The settings of one options chunk, read whole before any of them is applied.
struct ChunkSettings {
  bool current;     // the current layout (high bit of the first word)
  uint32_t flags;   // current layout: the flags word
  uint32_t words[36];  // older layout: one word per setting
  uint32_t numbers[5];  // A, window colour, B, C, flag at 56 (current layout)
  const char* text;
  uint32_t count;
  uint32_t pairsAt;  // file offset of the first {name, value} pair

  bool Flag(int bit, int word) const { return current ? ((flags >> bit) & 1u) != 0 : words[word] != 0; }
};

// Fills the settings from the payload; the reason it cannot, or null.
const char* ReadSettings(const GameFileChunk& chunk, ChunkSettings* s) {
  const GameFileReader& file = *chunk.file;
  GameFileCursor c = chunk.Cursor();
  uint32_t first = c.U32();
  if (!c.Ok()) return "the options chunk is shorter than its first word";
  s->current = (first & 0x80000000u) != 0;
  if (s->current) {
    uint32_t version = c.U32();
    if (!c.Ok()) return "the options chunk ends before its layout version";
    if (version != 2) {
      static char why[96];
      std::snprintf(why, sizeof(why), "the options chunk has layout version %u (only 2 is read)", version);
      return why;
    }
    s->flags = c.U32();
    static const uint32_t kNumberAt[5] = {16, 20, 36, 40, 56};
    for (int i = 0; i < 5; ++i) {
      c.Seek(chunk.offset + kNumberAt[i]);
      s->numbers[i] = c.U32();
    }
    c.Seek(chunk.offset + 52);
    uint32_t textAt = c.U32();
    c.Seek(chunk.offset + 60);
    s->count = c.Count(8);
    if (!c.Ok()) return "the options chunk is too short for its settings and named constants";
    if (!file.Text(textAt, &s->text)) return "the options chunk's text lies outside the file";
  } else {
    s->words[0] = first;
    for (int i = 1; i < 35; ++i) s->words[i] = c.U32();
    s->count = c.Count(8);
    if (!c.Ok()) return "the options chunk is too short for its settings and named constants";
    if (!file.Text(s->words[26], &s->text)) return "the options chunk's text lies outside the file";
  }
  s->pairsAt = c.Pos();
  for (uint32_t i = 0; i < s->count; ++i) {
    const char* name = nullptr;
    const char* value = nullptr;
    if (!file.Text(c.U32(), &name) || !file.Text(c.U32(), &value)) {
      return "a named constant of the options chunk lies outside the file";
    }
  }
  return nullptr;
}

void ApplySettings(const ChunkSettings& s) {
  GameOptions& o = g_GameOptions;
  auto number = [&](int index, int word) -> uint32_t { return s.current ? s.numbers[index] : s.words[word]; };
  o.fullScreen = s.Flag(0, 0) && !g_GameFile.inAWindow;
  o.option1 = s.Flag(1, 1);
  o.audioEnabled = s.Flag(2, 2);
  o.option3 = s.Flag(3, 3);
  o.showCursor = s.Flag(4, 4);
  o.numberA = (int32_t)number(0, 5);
  o.option5 = s.Flag(5, 6);
  o.option6 = s.Flag(6, 7);
  o.windowColour = number(1, 8);
  o.option8 = s.Flag(8, 13);
  o.numberB = (int32_t)number(2, 14);
  o.altEnterFullScreen = s.Flag(9, 15);
  for (int i = 0; i < 5; ++i) o.options10to14[i] = s.Flag(10 + i, 16 + i);
  o.numberC = (int32_t)number(3, 21);
  o.freezeWhenInactive = s.Flag(15, 22);
  o.option16 = s.Flag(16, 23);
  o.text = s.text;
  o.option17 = s.Flag(17, 27);
  o.flag56 = number(4, 28) != 0 ? 1 : 0;
  o.option18 = s.Flag(18, 29);
  o.option20 = s.Flag(20, 31);
  o.abortOnError = s.Flag(21, 32);
  o.option22 = s.Flag(22, 33);
  if (g_GameFile.version >= 5) o.option23 = s.Flag(23, 34);
  if (s.current) {
    o.option24 = s.Flag(24, 0);
    o.option25 = s.Flag(25, 0);
    o.integerBoundingBoxes = s.Flag(27, 0);
    o.sandboxOff = s.Flag(28, 0);
    g_Arrays.copyOnWrite = s.Flag(29, 0);
  } else {
    o.option24 = o.option25 = false;
  }
}

bool IsFirstPassConstant(const char* name) {
  return name && (std::strcmp(name, "@@SleepMargin") == 0 || std::strcmp(name, "@@DrawColour") == 0);
}

void ApplyConstants(const GameFileReader& file, const ChunkSettings& s) {
  GameOptions& o = g_GameOptions;
  GameFileCursor c(file, s.pairsAt, (uint64_t)s.pairsAt + 8ull * s.count);
  auto next = [&](const char** name, const char** value) {
    file.Text(c.U32(), name);
    file.Text(c.U32(), value);
    if (!*value) *value = "";
  };
  // First pass: the two constants that set runner values directly.
  uint32_t firstPass = 0;
  for (uint32_t i = 0; i < s.count; ++i) {
    const char *name, *value;
    next(&name, &value);
    if (!IsFirstPassConstant(name)) continue;
    ++firstPass;
    if (std::strcmp(name, "@@SleepMargin") == 0) {
      Timing_SetSleepMargin((int)std::strtol(value, nullptr, 10));
    } else {
      o.defaultDrawColour = o.drawColour = (uint32_t)std::strtoul(value, nullptr, 0);
    }
  }
  // Second pass: the game version and the table of the others.
  FreeConstants();
  int slots = (int)(s.count - firstPass);
  if (slots > 0) {
    o.constantNames = (const char**)MemAllocZero_CodeMain(sizeof(const char*) * (size_t)slots);
    o.constantValues = (const char**)MemAllocZero_CodeMain(sizeof(const char*) * (size_t)slots);
    o.constantCount = slots;
  }
  static const char* const kVersions[4] = {"@@VersionMajor", "@@VersionMinor", "@@VersionBuild",
                                           "@@VersionRevision"};
  c.Seek(s.pairsAt);
  int slot = 0;
  for (uint32_t i = 0; i < s.count; ++i) {
    const char *name, *value;
    next(&name, &value);
    if (IsFirstPassConstant(name)) continue;
    int version = -1;
    for (int v = 0; v < 4 && name; ++v) {
      if (std::strcmp(name, kVersions[v]) == 0) version = v;
    }
    if (version >= 0) {
      o.version[version] = (int32_t)std::strtol(value, nullptr, 10);
    } else {
      o.constantNames[slot] = name;
      o.constantValues[slot] = value;
    }
    ++slot;
  }
}

// Applies a chunk; the reason it was refused, or null.
const char* ReadChunk(const GameFileChunk& chunk) {
  ChunkSettings s{};
  if (const char* why = ReadSettings(chunk, &s)) return why;
  ApplySettings(s);
  ApplyConstants(*chunk.file, s);
  return nullptr;
}
}  // namespace

void Options_Init() {
  GameOptions& o = g_GameOptions;
  GameOptions keep = o;
  FreeConstants();
  o = GameOptions{};
  // These start with the program, not with each game.
  o.audioEnabled = keep.audioEnabled;
  o.option23 = keep.option23;
  o.option24 = keep.option24;
  o.option25 = keep.option25;
  o.integerBoundingBoxes = keep.integerBoundingBoxes;
  o.sandboxOff = keep.sandboxOff;
  o.defaultDrawColour = keep.defaultDrawColour;
  o.drawColour = keep.drawColour;
  g_Options.showErrorDialogs = true;
}

void ReadOptionsIni(IniFile* ini) {
  if (!ini) return;
  for (const IniSection* s = ini->Sections(); s; s = s->next) {
    const char* files = SectionValue(s, "PreGraphicsInitFile");
    if (!files) continue;
    const char* argument = SectionValue(s, "PreGraphicsInitArg");
    if (s_preGraphicsLoader) {
      s_preGraphicsLoader(files, argument ? argument : "");
    } else {
      // No extension loader yet: nothing can be loaded.
      Console_DebugPrintf("Failed to initialized extension, tried files: %s.\n", files);
    }
  }
  RunnerOptions& o = g_Options;
  if (!o.vertexBufferFixed) {
    if (const char* v = ini->value("Windows", "VertexBufferMethod")) {
      int method = IniInteger(v);
      if (method >= OPTIONS_VB_SINGLE && method <= OPTIONS_VB_NONE) o.vertexBufferMethod = method;
    }
  }
  if (!o.manualVSyncFixed) {
    if (const char* v = ini->value("Windows", "AlternateSyncMethod")) o.manualVSync = IniInteger(v) != 0;
  }
  if (!o.sleepMarginFixed) {
    if (const char* v = ini->value("Windows", "SleepMargin")) {
      int margin = IniInteger(v);
      Timing_SetSleepMargin(margin < 0 ? 0 : margin);
    }
  }
}

bool Options_ReadChunk(const GameFileChunk& chunk) { return ReadChunk(chunk) == nullptr; }

bool OPTN_Load(const GameFileChunk& chunk) {
  if (const char* why = ReadChunk(chunk)) return GameFile_Damaged("%s", why);
  return true;
}

void Options_AddReleaseModeSwap(const char* name, TRoutine checked, TRoutine plain) {
  g_ReleaseSwaps.items = (ReleaseSwap*)MemRealloc_CodeMain(g_ReleaseSwaps.items, sizeof(ReleaseSwap) * (size_t)(g_ReleaseSwaps.count + 1));
  g_ReleaseSwaps.items[g_ReleaseSwaps.count++] = ReleaseSwap{name, checked, plain};
  Function_Replace(name, g_Options.releaseMode ? plain : checked);
}

void SetReleaseMode(bool on) {
  g_Options.releaseMode = on;
  for (int i = 0; i < g_ReleaseSwaps.count; ++i) Function_Replace(g_ReleaseSwaps.items[i].name, on ? g_ReleaseSwaps.items[i].plain : g_ReleaseSwaps.items[i].checked);
}

bool IsInWADMemory(const void* p) {
  const uint8_t* base = g_GameFile.image;
  if (!base || !p) return false;
  const uint8_t* q = (const uint8_t*)p;
  return q >= base && q <= base + g_GameFile.size;
}

void Options_SetPreGraphicsLoader(OptionsPreGraphicsLoader loader) { s_preGraphicsLoader = loader; }

void Options_Free() {
  FreeConstants();
  g_GameOptions = GameOptions{};
  MemFree(g_ReleaseSwaps.items);
  g_ReleaseSwaps = ReleaseSwapList{};
  g_Options.releaseMode = false;
}
