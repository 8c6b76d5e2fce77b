// Variable identifiers, the built-in variable table and the name tables.
#include "Files/Code/Variable.h"

#include <cstring>
#include <vector>
#include <string>
#include <unordered_map>

#include "Files/Buffer/Buffer.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/ErrorReport.h"
#include "Files/Code/GC.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/Serialise.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"

BuiltinVariableEntry g_BuiltinVariables[VARIABLE_MAX_BUILTINS];
int g_BuiltinVariableCount = 0;
int g_InstanceBuiltinVariableCount = 0;
int g_VariableByteCodeVersion = 17;

namespace {
int s_globalCount = 0;
}  // namespace

namespace {
typedef std::unordered_map<std::string, int> NameMap;

NameMap* s_builtinNames = nullptr;
NameMap* s_scriptNames = nullptr;

// A growable list of owned name copies; null entries are free slots.
struct NameList {
  char** items = nullptr;
  int count = 0;
  int capacity = 0;

  void Reserve(int n) {
    if (n <= capacity) return;
    items = (char**)MemRealloc_CodeMain(items, sizeof(char*) * (size_t)n);
    for (int i = capacity; i < n; ++i) items[i] = nullptr;
    capacity = n;
  }
  void Free() {
    for (int i = 0; i < capacity; ++i) MemFree(items[i]);
    MemFree(items);
    items = nullptr;
    count = capacity = 0;
  }
  int Append(const char* name) {
    if (count == capacity) Reserve(capacity + 8);
    items[count] = QXStrDup(name);
    return count++;
  }
  // Stores within the sized table only: n comes from the game data file.
  bool SetAt(int n, const char* name) {
    if (n < 0 || n >= capacity) return false;
    MemFree(items[n]);
    items[n] = QXStrDup(name);
    if (count < n + 1) count = n + 1;
    return true;
  }
  int IndexOf(const char* name) const {
    for (int i = 0; i < count; ++i) {
      if (items[i] && std::strcmp(items[i], name) == 0) return i;
    }
    return -1;
  }
};

NameList s_nameTable;      // script variable n = entry n
NameList s_globalNames;    // globals in link order
NameList s_compiledNames;  // name source of old byte-code versions

uint8_t* s_globalMarks = nullptr;
int s_globalMarkCount = 0;

VariableMessageBoxHook s_messageBoxHook = ShowMessage;

void FreeGlobalMarks() {
  MemFree(s_globalMarks);
  s_globalMarks = nullptr;
  s_globalMarkCount = 0;
}

CodeLocalsEntry* s_locals = nullptr;
int s_localsCount = 0;

int MapFind(NameMap* map, const char* name) {
  if (!map || !name) return -1;
  auto it = map->find(name);
  return it == map->end() ? -1 : it->second;
}
}  // namespace

// --- built-in variables ------------------------------------------------------------------

void Variable_RegisterBuiltIn(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool) {
  if (g_BuiltinVariableCount >= VARIABLE_MAX_BUILTINS) {
    static const char kText[] = "INTERNAL ERROR: Adding too many variables";
    Console_ReleasePrintf("%s\n", kText);
    if (s_messageBoxHook) s_messageBoxHook(kText);
    return;
  }
  if (!s_builtinNames) s_builtinNames = new NameMap(128);
  BuiltinVariableEntry& e = g_BuiltinVariables[g_BuiltinVariableCount];
  MemFree(e.name);
  e.name = QXStrDup(name);
  e.getter = getter;
  e.setter = setter;
  e.settable = setter != nullptr;
  (*s_builtinNames)[name] = g_BuiltinVariableCount;
  ++g_BuiltinVariableCount;
}

void Variable_SetMessageBoxHook(VariableMessageBoxHook hook) { s_messageBoxHook = hook; }

void Variable_BeginGlobalBuiltIns() { g_InstanceBuiltinVariableCount = g_BuiltinVariableCount; }

int Variable_FindBuiltInIndex(const char* name) { return MapFind(s_builtinNames, name); }

const char* Variable_GetBuiltInName(int index) {
  if (index >= 0 && index < g_BuiltinVariableCount) return g_BuiltinVariables[index].name;
  return "<unknown built-in variable>";
}

bool Variable_GetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* out) {
  RValue_InitUnset(out);
  if (index < 0 || index >= g_BuiltinVariableCount || !g_BuiltinVariables[index].getter) return false;
  return g_BuiltinVariables[index].getter(self, arrayIndex, out);
}

bool Variable_SetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* value) {
  if (index < 0 || index >= g_BuiltinVariableCount || !g_BuiltinVariables[index].setter) return false;
  return g_BuiltinVariables[index].setter(self, arrayIndex, value);
}

void Variable_FreeBuiltIns() {
  for (BuiltinVariableEntry& e : g_BuiltinVariables) {
    MemFree(e.name);
    e = BuiltinVariableEntry{};
  }
  g_BuiltinVariableCount = 0;
  g_InstanceBuiltinVariableCount = 0;
  delete s_builtinNames;
  s_builtinNames = nullptr;
  FreeGlobalMarks();
}

// --- script variable names -------------------------------------------------------------

void Variable_InitNames(int globalCount, int nameCapacity) {
  s_globalCount = globalCount > 0 ? globalCount : 0;
  s_globalNames.Free();
  s_nameTable.Free();
  s_globalNames.Reserve(globalCount > 0 ? globalCount : 0);
  s_nameTable.Reserve(nameCapacity > 0 ? nameCapacity : 0);
  delete s_scriptNames;
  s_scriptNames = new NameMap(128);
}

bool Variable_NamesExist() { return s_scriptNames != nullptr; }

int Variable_IdForName(const char* name) {
  int g = s_globalNames.IndexOf(name);
  if (g >= 0) return g;
  int id = MapFind(s_scriptNames, name);
  if (id >= 0) return id;
  id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  if (!s_scriptNames) s_scriptNames = new NameMap(128);
  // The table grows when the loader's estimate was short rather than writing past it.
  int n = s_nameTable.Append(name);
  (*s_scriptNames)[name] = VARIABLE_SCRIPT_BASE + n;
  return VARIABLE_SCRIPT_BASE + n;
}

void Variable_AppendGlobalName(const char* name) { s_globalNames.Append(name); }

int Variable_GetOrAddId(const char* name) {
  int id = MapFind(s_scriptNames, name);
  if (id >= 0) return id;
  id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  if (!s_scriptNames) s_scriptNames = new NameMap(128);
  int n = -1;
  for (int i = 0; i < s_nameTable.count; ++i) {
    if (s_nameTable.items[i] == nullptr) {
      n = i;
      break;
    }
  }
  if (n >= 0) {
    s_nameTable.items[n] = QXStrDup(name);
  } else {
    n = s_nameTable.Append(name);
  }
  (*s_scriptNames)[name] = VARIABLE_SCRIPT_BASE + n;
  return VARIABLE_SCRIPT_BASE + n;
}

int Variable_FindAnyId(const char* name) {
  int id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  int i = s_compiledNames.IndexOf(name);
  if (i >= 0) return VARIABLE_SCRIPT_BASE + i;
  return VARIABLE_SCRIPT_BASE + s_compiledNames.Append(name);
}

int Variable_FindIdByName(const char* name) { return MapFind(s_scriptNames, name); }
int Variable_FindId(void*, const char* name) { return MapFind(s_scriptNames, name); }

void Variable_AddName(const char* name, int id) {
  if (!s_scriptNames) s_scriptNames = new NameMap(128);
  (*s_scriptNames)[name] = id;
}

int Variable_FindIdOfKind(const char* name, int kind) {
  int id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return MapFind(s_scriptNames, name);
  return -1;
}

const char* Variable_GetName(void*, int id) {
  if (id < VARIABLE_SCRIPT_BASE) return Variable_GetBuiltInName(id);
  int n = id - VARIABLE_SCRIPT_BASE;
  if (g_VariableByteCodeVersion >= 15) {
    // A free slot below the used count has no name: null, not the map's answer.
    if (n < s_nameTable.count) return s_nameTable.items[n];
    if (s_scriptNames) {
      for (const auto& entry : *s_scriptNames) {
        if (entry.second == id) return entry.first.c_str();
      }
    }
    return "<unknown variable>";
  }
  if (n < s_compiledNames.count && s_compiledNames.items[n]) return s_compiledNames.items[n];
  return "<unknown variable>";
}

int Variable_NameTableCount() { return s_nameTable.count; }

bool Variable_SetNameAt(int n, const char* name) { return s_nameTable.SetAt(n, name); }

void Variable_InitCompiledList(int count) {
  s_compiledNames.Free();
  s_compiledNames.Reserve(count > 0 ? count : 0);
}

bool Variable_SetCompiledNameAt(int n, const char* name) { return s_compiledNames.SetAt(n, name); }

void Variable_FreeNames() {
  s_nameTable.Free();
  s_globalNames.Free();
  s_compiledNames.Free();
  delete s_scriptNames;
  s_scriptNames = nullptr;
}

// --- global-variable marks ----------------------------------------------------------

void Variable_Global_Init() {
  FreeGlobalMarks();
  s_globalMarks = (uint8_t*)MemAllocZero_CodeMain(VARIABLE_GLOBAL_MARK_COUNT);
  s_globalMarkCount = VARIABLE_GLOBAL_MARK_COUNT;
}

int Variable_GlobalCount() { return s_globalCount; }

// --- the globals block of a saved game -----------------------------------------------------

static bool ReadS32(IBuffer* buffer, int* out) {
  RValue v;
  RValue_InitUndefined(&v);
  if (buffer->Read(BUFFER_S32, &v) != 0 || buffer->m_position > buffer->m_usedSize) return false;
  *out = RValue_AsInt32(&v);
  return true;
}

void SaveState_WriteGlobals(IBuffer* buffer) {
  RValue n;
  RValue_InitReal(&n, s_globalCount);
  buffer->Write(BUFFER_S32, &n);
  for (int i = 0; i < s_globalCount; ++i) {
    RValue* slot = g_pGlobal ? g_pGlobal->FindSlot(i) : nullptr;
    RValue undefined;
    RValue_InitUndefined(&undefined);
    RValue_WriteToBuffer(slot ? slot : &undefined, buffer);
  }
  RValue_InitReal(&n, s_globalMarkCount);
  buffer->Write(BUFFER_S32, &n);
  for (int i = 0; i < s_globalMarkCount; ++i) {
    RValue_InitReal(&n, s_globalMarks[i]);
    buffer->Write(BUFFER_S32, &n);
  }
}

bool SaveState_ReadGlobals(IBuffer* buffer) {
  int count = -1;
  if (!ReadS32(buffer, &count) || count != s_globalCount || !g_pGlobal) {
    ReportRuntimeError("Save game format has changed");
    return false;
  }
  // Everything is read before anything is stored, so a damaged save leaves the
  // running game's globals as they were. The errors below throw: what was read is
  // let go on every way out.
  struct ReadValues {
    std::vector<RValue> values;
    explicit ReadValues(int n) : values((size_t)n) {}
    ~ReadValues() {
      for (RValue& v : values) RValue_Clear(&v);
    }
  } read(count);
  std::vector<RValue>& values = read.values;
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) ok = RValue_ReadFromBuffer(&values[(size_t)i], buffer);
  int markCount = -1;
  ok = ok && ReadS32(buffer, &markCount) && markCount >= 0 && markCount <= buffer->m_usedSize / 4;
  std::vector<uint8_t> marks;
  for (int i = 0; ok && i < markCount; ++i) {
    int m = 0;
    ok = ReadS32(buffer, &m);
    marks.push_back(m != 0 ? 1 : 0);
  }
  if (!ok) {
    ReportRuntimeError("Save game format has changed");
    return false;
  }
  GCRootScope owner(g_pGlobal);
  for (int i = 0; i < count; ++i) RValue_Assign(g_pGlobal->GetOrCreateSlot(i), &values[(size_t)i]);
  FreeGlobalMarks();
  if (markCount > 0) {
    s_globalMarks = (uint8_t*)MemAllocZero_CodeMain((size_t)markCount);
    std::memcpy(s_globalMarks, marks.data(), (size_t)markCount);
    s_globalMarkCount = markCount;
  }
  return true;
}

int Variable_IsGlobalMarked(int id) {
  // Widened: id - 100000 must not wrap for the most negative ids.
  int64_t n = (int64_t)id - VARIABLE_SCRIPT_BASE;
  if (n < 0 || n >= s_globalMarkCount) return 0;
  return s_globalMarks[n];
}

// --- local-variable names ----------------------------------------------------------------

namespace {
// A name field: offset 0 names nothing (out stays null); any other offset must hold a
// text inside the file image.
bool ReadName(GameFileCursor& c, char** out) {
  const char* text = c.Text();
  *out = text ? QXStrDup(text) : nullptr;
  return c.Ok();
}
}  // namespace

void Code_FreeLocalNames() {
  for (int i = 0; i < s_localsCount; ++i) {
    CodeLocalsEntry& e = s_locals[i];
    MemFree(e.codeName);
    if (e.localNames) {
      for (uint32_t j = 0; j < e.localCount; ++j) MemFree(e.localNames[j]);
      MemFree(e.localNames);
    }
  }
  MemFree(s_locals);
  s_locals = nullptr;
  s_localsCount = 0;
}

bool Code_LoadLocalNames(const uint8_t* block, uint32_t blockSize, const uint8_t* image, uint32_t imageSize) {
  Code_FreeLocalNames();
  if (!block || !image) return false;
  // The block lies inside the image: words and names go through the bounds-checked reader.
  GameFileReader file(const_cast<uint8_t*>(image), imageSize);
  const uint64_t start = (uint64_t)(block - image);
  GameFileCursor r(file, start, start + blockSize);
  // Every entry takes at least 8 bytes: a count larger than the block can hold is
  // refused before anything is allocated for it.
  const uint32_t count = r.U32();
  if (!r.Ok() || (uint64_t)count * 8 > r.Remaining()) {
    Console_ReleasePrintf("Code_LoadLocalNames: the locals block is damaged\n");
    return false;
  }
  if (count > 0) s_locals = (CodeLocalsEntry*)MemAllocZero_CodeMain(sizeof(CodeLocalsEntry) * (size_t)count);
  for (uint32_t i = 0; i < count; ++i) {
    CodeLocalsEntry& e = s_locals[i];
    s_localsCount = (int)i + 1;  // so that a failure frees what this entry holds
    const uint32_t localCount = r.U32();
    bool ok = r.Ok() && ReadName(r, &e.codeName) && (uint64_t)localCount * 8 <= r.Remaining();
    if (ok && localCount > 0) {
      e.localNames = (char**)MemAllocZero_CodeMain(sizeof(char*) * (size_t)localCount);
      e.localCount = localCount;
      for (uint32_t j = 0; ok && j < localCount; ++j) {
        r.U32();  // the local's position, not used by this runner
        ok = r.Ok() && ReadName(r, &e.localNames[j]);
      }
    }
    if (!ok) {
      Console_ReleasePrintf("Code_LoadLocalNames: code entry %u of the locals block is damaged\n", i);
      Code_FreeLocalNames();
      return false;
    }
  }
  return true;
}

int Code_LocalsCount() { return s_localsCount; }

const CodeLocalsEntry* Code_GetLocals(int index) {
  if (index < 0 || index >= s_localsCount) return nullptr;
  return &s_locals[index];
}
