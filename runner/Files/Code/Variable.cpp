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
#include "Files/Code/SavedGlobals.h"
#include "Files/Code/Serialise.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Code/RefString.h"
#include "Platform/MemoryManager.h"
#include "Platform/StateReset.h"

VariableState g_Variables;

struct VariableNameMap : std::unordered_map<std::string, int> {
  using unordered_map::unordered_map;
};

void VariableNameList::Reserve(int n) {
  if (n <= capacity) return;
  items = (char**)MemRealloc_CodeMain(items, sizeof(char*) * (size_t)n);
  for (int i = capacity; i < n; ++i) items[i] = nullptr;
  capacity = n;
}

void VariableNameList::Free() {
  for (int i = 0; i < capacity; ++i) MemFree(items[i]);
  MemFree(items);
  items = nullptr;
  count = capacity = 0;
}

int VariableNameList::Append(const char* name) {
  if (count == capacity) Reserve(capacity + 8);
  items[count] = QXStrDup(name);
  return count++;
}

bool VariableNameList::SetAt(int n, const char* name) {
  if (n < 0 || n >= capacity) return false;
  MemFree(items[n]);
  items[n] = QXStrDup(name);
  if (count < n + 1) count = n + 1;
  return true;
}

int VariableNameList::IndexOf(const char* name) const {
  for (int i = 0; i < count; ++i) {
    if (items[i] && std::strcmp(items[i], name) == 0) return i;
  }
  return -1;
}

namespace {
typedef VariableNameMap NameMap;

VariableMessageBoxHook s_messageBoxHook = ShowMessage;

void FreeGlobalMarks() {
  MemFree(g_Variables.globalMarks);
  g_Variables.globalMarks = nullptr;
  g_Variables.globalMarkCount = 0;
}

int MapFind(NameMap* map, const char* name) {
  if (!map || !name) return -1;
  auto it = map->find(name);
  return it == map->end() ? -1 : it->second;
}
}  // namespace

// --- built-in variables ------------------------------------------------------------------

void Variable_RegisterBuiltIn(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool) {
  if (g_Variables.builtinCount >= VARIABLE_MAX_BUILTINS) {
    static const char kText[] = "INTERNAL ERROR: Adding too many variables";
    Console_ReleasePrintf("%s\n", kText);
    if (s_messageBoxHook) s_messageBoxHook(kText);
    return;
  }
  if (!g_Variables.builtinNames) g_Variables.builtinNames = new NameMap(128);
  BuiltinVariableEntry& e = g_Variables.builtins[g_Variables.builtinCount];
  MemFree(e.name);
  e.name = QXStrDup(name);
  e.getter = getter;
  e.setter = setter;
  e.settable = setter != nullptr;
  (*g_Variables.builtinNames)[name] = g_Variables.builtinCount;
  ++g_Variables.builtinCount;
}

void Variable_SetMessageBoxHook(VariableMessageBoxHook hook) { s_messageBoxHook = hook; }

void Variable_BeginGlobalBuiltIns() { g_Variables.instanceBuiltinCount = g_Variables.builtinCount; }

int Variable_FindBuiltInIndex(const char* name) { return MapFind(g_Variables.builtinNames, name); }

const char* Variable_GetBuiltInName(int index) {
  if (index >= 0 && index < g_Variables.builtinCount) return g_Variables.builtins[index].name;
  return "<unknown built-in variable>";
}

bool Variable_GetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* out) {
  RValue_InitUnset(out);
  if (index < 0 || index >= g_Variables.builtinCount || !g_Variables.builtins[index].getter) return false;
  return g_Variables.builtins[index].getter(self, arrayIndex, out);
}

bool Variable_SetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* value) {
  if (index < 0 || index >= g_Variables.builtinCount || !g_Variables.builtins[index].setter) return false;
  return g_Variables.builtins[index].setter(self, arrayIndex, value);
}

void Variable_FreeBuiltIns() {
  for (BuiltinVariableEntry& e : g_Variables.builtins) {
    MemFree(e.name);
    e = BuiltinVariableEntry{};
  }
  g_Variables.builtinCount = 0;
  g_Variables.instanceBuiltinCount = 0;
  delete g_Variables.builtinNames;
  g_Variables.builtinNames = nullptr;
  FreeGlobalMarks();
}

// --- script variable names -------------------------------------------------------------

void Variable_InitNames(int globalCount, int nameCapacity) {
  g_Variables.globalCount = globalCount > 0 ? globalCount : 0;
  g_Variables.globalNames.Free();
  g_Variables.nameTable.Free();
  g_Variables.globalNames.Reserve(globalCount > 0 ? globalCount : 0);
  g_Variables.nameTable.Reserve(nameCapacity > 0 ? nameCapacity : 0);
  delete g_Variables.scriptNames;
  g_Variables.scriptNames = new NameMap(128);
}

bool Variable_NamesExist() { return g_Variables.scriptNames != nullptr; }

int Variable_IdForName(const char* name) {
  int g = g_Variables.globalNames.IndexOf(name);
  if (g >= 0) return g;
  int id = MapFind(g_Variables.scriptNames, name);
  if (id >= 0) return id;
  id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  if (!g_Variables.scriptNames) g_Variables.scriptNames = new NameMap(128);
  // The table grows when the loader's estimate was short rather than writing past it.
  int n = g_Variables.nameTable.Append(name);
  (*g_Variables.scriptNames)[name] = VARIABLE_SCRIPT_BASE + n;
  return VARIABLE_SCRIPT_BASE + n;
}

void Variable_AppendGlobalName(const char* name) { g_Variables.globalNames.Append(name); }

int Variable_GetOrAddId(const char* name) {
  int id = MapFind(g_Variables.scriptNames, name);
  if (id >= 0) return id;
  id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  if (!g_Variables.scriptNames) g_Variables.scriptNames = new NameMap(128);
  int n = -1;
  for (int i = 0; i < g_Variables.nameTable.count; ++i) {
    if (g_Variables.nameTable.items[i] == nullptr) {
      n = i;
      break;
    }
  }
  if (n >= 0) {
    g_Variables.nameTable.items[n] = QXStrDup(name);
  } else {
    n = g_Variables.nameTable.Append(name);
  }
  (*g_Variables.scriptNames)[name] = VARIABLE_SCRIPT_BASE + n;
  return VARIABLE_SCRIPT_BASE + n;
}

int Variable_FindAnyId(const char* name) {
  int id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  int i = g_Variables.compiledNames.IndexOf(name);
  if (i >= 0) return VARIABLE_SCRIPT_BASE + i;
  return VARIABLE_SCRIPT_BASE + g_Variables.compiledNames.Append(name);
}

int Variable_FindIdByName(const char* name) { return MapFind(g_Variables.scriptNames, name); }
int Variable_FindId(void*, const char* name) { return MapFind(g_Variables.scriptNames, name); }

void Variable_AddName(const char* name, int id) {
  if (!g_Variables.scriptNames) g_Variables.scriptNames = new NameMap(128);
  (*g_Variables.scriptNames)[name] = id;
}

int Variable_FindIdOfKind(const char* name, int kind) {
  int id = Variable_FindBuiltInIndex(name);
  if (id >= 0) return id;
  if (kind == 0 || kind == 1 || kind == 2 || kind == 4) return MapFind(g_Variables.scriptNames, name);
  return -1;
}

const char* Variable_GetName(void*, int id) {
  if (id < VARIABLE_SCRIPT_BASE) return Variable_GetBuiltInName(id);
  int n = id - VARIABLE_SCRIPT_BASE;
  if (g_Variables.byteCodeVersion >= 15) {
    // A free slot below the used count has no name: null, not the map's answer.
    if (n < g_Variables.nameTable.count) return g_Variables.nameTable.items[n];
    if (g_Variables.scriptNames) {
      for (const auto& entry : *g_Variables.scriptNames) {
        if (entry.second == id) return entry.first.c_str();
      }
    }
    return "<unknown variable>";
  }
  if (n < g_Variables.compiledNames.count && g_Variables.compiledNames.items[n]) return g_Variables.compiledNames.items[n];
  return "<unknown variable>";
}

int Variable_NameTableCount() { return g_Variables.nameTable.count; }

bool Variable_SetNameAt(int n, const char* name) { return g_Variables.nameTable.SetAt(n, name); }

void Variable_InitCompiledList(int count) {
  g_Variables.compiledNames.Free();
  g_Variables.compiledNames.Reserve(count > 0 ? count : 0);
}

bool Variable_SetCompiledNameAt(int n, const char* name) { return g_Variables.compiledNames.SetAt(n, name); }

void Variable_FreeNames() {
  g_Variables.nameTable.Free();
  g_Variables.globalNames.Free();
  g_Variables.compiledNames.Free();
  delete g_Variables.scriptNames;
  g_Variables.scriptNames = nullptr;
}

void Variable_ResetState() {
  Variable_FreeBuiltIns();
  Variable_FreeNames();
  Code_FreeLocalNames();
  State_Renew(&g_Variables);
}

// --- global-variable marks ----------------------------------------------------------

void Variable_Global_Init() {
  FreeGlobalMarks();
  g_Variables.globalMarks = (uint8_t*)MemAllocZero_CodeMain(VARIABLE_GLOBAL_MARK_COUNT);
  g_Variables.globalMarkCount = VARIABLE_GLOBAL_MARK_COUNT;
}

int Variable_GlobalCount() { return g_Variables.globalCount; }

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
  RValue_InitReal(&n, g_Variables.globalCount);
  buffer->Write(BUFFER_S32, &n);
  for (int i = 0; i < g_Variables.globalCount; ++i) {
    RValue* slot = g_Globals.global ? g_Globals.global->FindSlot(i) : nullptr;
    RValue undefined;
    RValue_InitUndefined(&undefined);
    RValue_WriteToBuffer(slot ? slot : &undefined, buffer);
  }
  RValue_InitReal(&n, g_Variables.globalMarkCount);
  buffer->Write(BUFFER_S32, &n);
  for (int i = 0; i < g_Variables.globalMarkCount; ++i) {
    RValue_InitReal(&n, g_Variables.globalMarks[i]);
    buffer->Write(BUFFER_S32, &n);
  }
}

SavedGlobals::~SavedGlobals() {
  for (RValue& v : values) RValue_Clear(&v);
}

bool SaveState_ParseGlobals(IBuffer* buffer, SavedGlobals* out) {
  int count = -1;
  if (!ReadS32(buffer, &count) || count != g_Variables.globalCount || !g_Globals.global) {
    ReportRuntimeError("Save game format has changed");
    return false;
  }
  // Nothing is stored here: a damaged save leaves the running game's globals as they
  // were. The errors below throw; what was read is let go with *out.
  std::vector<RValue>& values = out->values;
  values.assign((size_t)count, RValue{});
  for (RValue& v : values) RValue_InitUndefined(&v);
  bool ok = true;
  for (int i = 0; i < count && ok; ++i) ok = RValue_ReadFromBuffer(&values[(size_t)i], buffer);
  int markCount = -1;
  ok = ok && ReadS32(buffer, &markCount) && markCount >= 0 && markCount <= buffer->m_usedSize / 4;
  std::vector<uint8_t>& marks = out->marks;
  marks.clear();
  for (int i = 0; ok && i < markCount; ++i) {
    int m = 0;
    ok = ReadS32(buffer, &m);
    marks.push_back(m != 0 ? 1 : 0);
  }
  if (!ok) {
    ReportRuntimeError("Save game format has changed");
    return false;
  }
  return true;
}

void SaveState_ApplyGlobals(const SavedGlobals& saved) {
  const int count = (int)saved.values.size();
  GCRootScope owner(g_Globals.global);
  for (int i = 0; i < count; ++i) RValue_Assign(g_Globals.global->GetOrCreateSlot(i), &saved.values[(size_t)i]);
  FreeGlobalMarks();
  const int markCount = (int)saved.marks.size();
  if (markCount > 0) {
    g_Variables.globalMarks = (uint8_t*)MemAllocZero_CodeMain((size_t)markCount);
    std::memcpy(g_Variables.globalMarks, saved.marks.data(), (size_t)markCount);
    g_Variables.globalMarkCount = markCount;
  }
}

bool SaveState_ReadGlobals(IBuffer* buffer) {
  SavedGlobals saved;
  if (!SaveState_ParseGlobals(buffer, &saved)) return false;
  SaveState_ApplyGlobals(saved);
  return true;
}

int Variable_IsGlobalMarked(int id) {
  // Widened: id - 100000 must not wrap for the most negative ids.
  int64_t n = (int64_t)id - VARIABLE_SCRIPT_BASE;
  if (n < 0 || n >= g_Variables.globalMarkCount) return 0;
  return g_Variables.globalMarks[n];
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
  for (int i = 0; i < g_Variables.localsCount; ++i) {
    CodeLocalsEntry& e = g_Variables.locals[i];
    MemFree(e.codeName);
    if (e.localNames) {
      for (uint32_t j = 0; j < e.localCount; ++j) MemFree(e.localNames[j]);
      MemFree(e.localNames);
    }
  }
  MemFree(g_Variables.locals);
  g_Variables.locals = nullptr;
  g_Variables.localsCount = 0;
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
  if (count > 0) g_Variables.locals = (CodeLocalsEntry*)MemAllocZero_CodeMain(sizeof(CodeLocalsEntry) * (size_t)count);
  for (uint32_t i = 0; i < count; ++i) {
    CodeLocalsEntry& e = g_Variables.locals[i];
    g_Variables.localsCount = (int)i + 1;  // so that a failure frees what this entry holds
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

int Code_LocalsCount() { return g_Variables.localsCount; }

const CodeLocalsEntry* Code_GetLocals(int index) {
  if (index < 0 || index >= g_Variables.localsCount) return nullptr;
  return &g_Variables.locals[index];
}
