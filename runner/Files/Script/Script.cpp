// The script table, its lookups, calls by index and the preparation step.
#include "Files/Script/Script.h"

#include "Files/Code/VM.h"

#include <cstdio>
#include <cstring>

#include "Files/Code/CallFrame.h"
#include "Files/Code/Code.h"
#include "Files/Code/Console.h"
#include "Files/Code/Error.h"
#include "Files/Code/QXObjectBase.h"
#include "Files/Code/RefString.h"
#include "Files/Run/GameFileReader.h"
#include "Files/Run/RoomChange.h"
#include "Platform/HashMap.h"
#include "Platform/MemoryManager.h"


ScriptTableState g_Scripts;

namespace {
uint32_t HashFunctionPointer(void* p) { return (uint32_t)(((uintptr_t)p >> 8) + 1); }
}  // namespace

struct ScriptFunctionCache : CHashMap<void*, CScript*, HashFunctionPointer> {
  using CHashMap::CHashMap;
};
struct ScriptCodeIndexCache : CHashMap<int32_t, CScript*, HashMap_HashInt> {
  using CHashMap::CHashMap;
};
struct ScriptStaticStructCache : CHashMap<int32_t, QXObjectBase*, HashMap_HashInt> {
  using CHashMap::CHashMap;
};

namespace {
constexpr int kNameBufferSize = 1024;
constexpr int kInlineArgs = 16;

// Answers point at records: they go when the records go, or a reload would find
// freed ones.
void ForgetCaches() {
  delete g_Scripts.byFunction;
  delete g_Scripts.byCodeIndex;
  delete g_Scripts.staticStructs;
  g_Scripts.byFunction = nullptr;
  g_Scripts.byCodeIndex = nullptr;
  g_Scripts.staticStructs = nullptr;
}

void FreeTable() {
  for (int i = 0; i < g_Scripts.count; ++i) {
    delete g_Scripts.items[i];
    MemFree(g_Scripts.names[i]);
  }
  MemFree(g_Scripts.items);
  MemFree(g_Scripts.names);
  g_Scripts.items = nullptr;
  g_Scripts.names = nullptr;
  g_Scripts.count = 0;
  ForgetCaches();
}

// The code objects of an earlier preparation; the indices stay.
void FreeGlobalInitCodes() {
  if (!g_Scripts.globalInitCodes) return;
  for (int i = 0; i < g_Scripts.globalInitCount; ++i) delete g_Scripts.globalInitCodes[i];
  MemFree(g_Scripts.globalInitCodes);
  g_Scripts.globalInitCodes = nullptr;
}

void FreeGlobalInit() {
  FreeGlobalInitCodes();
  MemFree(g_Scripts.globalInitIndices);
  g_Scripts.globalInitIndices = nullptr;
  g_Scripts.globalInitCount = 0;
}

int IndexOfId(int id) { return id >= SCRIPT_ID_BASE ? id - SCRIPT_ID_BASE : id; }

bool LoadFailed(int index, const char* reason) {
  Console_ReleasePrintf("Script_Load: script %d: %s\n", index, reason);
  FreeTable();
  return false;
}
}  // namespace

CScript::~CScript() { delete m_pCode; }

void Script_Init() {
  if (!g_Scripts.items) return;
  Console_ReleasePrintf("Script_Init called with Script_Main_number %d\n", g_Scripts.count);
  FreeTable();
}

bool Script_Load(const uint8_t* payload, uint32_t payloadSize, const uint8_t* image, uint32_t imageSize) {
  FreeTable();
  if (!payload || !image) return LoadFailed(-1, "the chunk is too short");
  // The payload lies inside the image; every word and text is read through the
  // bounds-checked reader.
  GameFileReader file(const_cast<uint8_t*>(image), imageSize);
  const uint64_t start = (uint64_t)(payload - image);
  GameFileCursor c(file, start, start + payloadSize);
  const uint32_t n = c.U32();
  if (!c.Ok()) return LoadFailed(-1, "the chunk is too short");
  if ((uint64_t)n * 4 > c.Remaining()) return LoadFailed(-1, "the script count does not fit the chunk");

  g_Scripts.items = (CScript**)MemAllocZero_CodeMain(sizeof(CScript*) * ((size_t)n + 1));
  g_Scripts.names = (char**)MemAllocZero_CodeMain(sizeof(char*) * ((size_t)n + 1));
  g_Scripts.count = (int)n;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t entry = c.U32();
    if (entry == 0) continue;  // a hole: the index exists without a script
    uint32_t nameOffset, codeIndex;
    if (!file.U32(entry, &nameOffset) || !file.U32((uint64_t)entry + 4, &codeIndex)) {
      return LoadFailed((int)i, "the entry lies outside the game data file");
    }
    const char* name = nullptr;
    if (!file.Text(nameOffset, &name) || !name) return LoadFailed((int)i, "the name lies outside the game data file");
    CScript* s = new CScript();
    s->m_pName = name;
    s->m_index = (int32_t)codeIndex;
    g_Scripts.items[i] = s;
    g_Scripts.names[i] = QXStrDup(name);
  }
  return true;
}

void Script_SetGlobalInitCodes(const int32_t* codeIndices, int count) {
  FreeGlobalInit();
  if (count <= 0 || !codeIndices) return;
  g_Scripts.globalInitIndices = (int32_t*)MemAlloc_CodeMain(sizeof(int32_t) * (size_t)count);
  std::memcpy(g_Scripts.globalInitIndices, codeIndices, sizeof(int32_t) * (size_t)count);
  g_Scripts.globalInitCount = count;
}

bool Script_Prepare() {
  // The shared method prototype is made by the object layer.
  for (int i = 0; i < g_Scripts.count; ++i) {
    CScript* s = g_Scripts.items[i];
    if (!s) continue;
    // A record binds to its compiled function, or else to its unit's byte code.
    CodeLinkEntry* entry = CodeLink_Get(s->m_index & 0x7FFFFFFF);
    if (entry && entry->function) {
      s->m_pFunction = entry;
      continue;
    }
    if (Code_HasByteCode(s->m_index)) {
      delete s->m_pCode;
      s->m_pCode = new CCode(s->m_index, 0);
      if (s->m_pCode->m_pVM) continue;
      char text[kNameBufferSize];
      std::snprintf(text, sizeof(text), "COMPILATION ERROR in Script: %s\nits byte code is damaged: %s", s->m_pName,
                    VM_PrepareError());
      ReportRuntimeErrorText(text);
      return false;
    }
    char text[kNameBufferSize];
    std::snprintf(text, sizeof(text),
                  "COMPILATION ERROR in Script: %s\ncode index %d is outside the compiled code table (%d entries)",
                  s->m_pName, s->m_index & 0x7FFFFFFF, CodeLink_Count());
    ReportRuntimeErrorText(text);
    return false;
  }

  // Every index is checked before any code runs, so a bad list runs nothing.
  for (int i = 0; i < g_Scripts.globalInitCount; ++i) {
    if (!CodeLink_Get(g_Scripts.globalInitIndices[i] & 0x7FFFFFFF) && !Code_HasByteCode(g_Scripts.globalInitIndices[i])) {
      ReportRuntimeError("Global initialisation code %d is outside the compiled code table (%d entries)",
                         g_Scripts.globalInitIndices[i], CodeLink_Count());
      return false;
    }
  }
  FreeGlobalInitCodes();
  if (g_Scripts.globalInitCount > 0) {
    g_Scripts.globalInitCodes = (CCode**)MemAllocZero_CodeMain(sizeof(CCode*) * (size_t)g_Scripts.globalInitCount);
  }
  for (int i = 0; i < g_Scripts.globalInitCount && g_Room.changeRequest != ROOM_CHANGE_END_GAME; ++i) {
    g_Scripts.globalInitCodes[i] = new CCode(g_Scripts.globalInitIndices[i], 0);
    RValueHolder scratch;
    Code_Execute(g_Globals.global, g_Globals.global, g_Scripts.globalInitCodes[i], scratch.get());
  }
  return true;
}

void Script_Free() {
  Console_ReleasePrintf("Script_Free called with %d and global %d\n", g_Scripts.count, g_Scripts.globalInitCount);
  Script_ResetState();
}

void Script_ResetState() {
  FreeTable();
  FreeGlobalInit();
  g_Scripts = ScriptTableState{};
}

int Script_Count() { return g_Scripts.count; }

CScript* Script_GetByIndex(int index) {
  if (index < 0 || index >= g_Scripts.count) return nullptr;
  return g_Scripts.items[index];
}

bool Script_Exists(int id) { return Script_GetByIndex(IndexOfId(id)) != nullptr; }

int Script_FindIndexByName(const char* name) {
  if (!name) return -1;
  for (int i = g_Scripts.count - 1; i >= 0; --i) {
    if (g_Scripts.names[i] && std::strcmp(g_Scripts.names[i], name) == 0) return i;
  }
  return -1;
}

int Script_GetIdByName(const char* name) {
  if (!name) return -1;
  char prefixed[kNameBufferSize];
  std::snprintf(prefixed, sizeof(prefixed), "kts_Script_%s", name);
  for (int i = g_Scripts.count - 1; i >= 0; --i) {
    if (g_Scripts.names[i] && (std::strcmp(g_Scripts.names[i], prefixed) == 0 || std::strcmp(g_Scripts.names[i], name) == 0)) {
      return i + SCRIPT_ID_BASE;
    }
  }
  return -1;
}

const char* Script_GetName(int id) {
  CScript* s = Script_GetByIndex(IndexOfId(id));
  if (!s) return "<undefined>";
  const char* name = g_Scripts.names[IndexOfId(id)];
  if (std::strncmp(name, "kts_Script_", 11) == 0) return name + 11;
  return name;
}

CScript* Script_FindByFunction(PFUNC_KTS function) {
  void* key = reinterpret_cast<void*>(function);
  if (!g_Scripts.byFunction) g_Scripts.byFunction = new ScriptFunctionCache(8);
  if (CScript** hit = g_Scripts.byFunction->Find(key)) return *hit;
  CScript* found = nullptr;
  for (int i = 0; i < g_Scripts.count && !found; ++i) {
    CScript* s = g_Scripts.items[i];
    if (s && s->m_pFunction && reinterpret_cast<void*>(s->m_pFunction->function) == key) found = s;
  }
  g_Scripts.byFunction->Insert(key, found);
  return found;
}

CScript* Script_FindById(int codeIndex) {
  if (!g_Scripts.byCodeIndex) g_Scripts.byCodeIndex = new ScriptCodeIndexCache(8);
  if (CScript** hit = g_Scripts.byCodeIndex->Find(codeIndex)) return *hit;
  CScript* found = nullptr;
  for (int i = 0; i < g_Scripts.count && !found; ++i) {
    CScript* s = g_Scripts.items[i];
    if (s && s->m_pCode && s->m_pCode->m_codeIndex == codeIndex) found = s;
  }
  g_Scripts.byCodeIndex->Insert(codeIndex, found);
  return found;
}

bool Script_CallByIndex(int id, QXObjectBase* self, QXObjectBase* other, int argc, RValue* result,
                        ScriptArgBlock* args) {
  CScript* s = Script_GetByIndex(IndexOfId(id));
  if (!s) return false;
  if (s->m_pCode) {
    // Byte code: the interpreter runs it with the block's arguments, which it releases.
    if (!s->m_pCode->m_pVM || s->m_pCode->m_pVM->m_size <= 0) return true;
    int available = args ? args->count : 0;
    if (argc > available) argc = available;
    if (argc < 0) argc = 0;
    RValue* savedArgs = g_Call.arguments;
    int savedCount = g_Call.argumentCount;
    g_Call.arguments = args ? args->values : nullptr;
    g_Call.argumentCount = argc;
    struct Restore {
      RValue* a;
      int n;
      ~Restore() {
        g_Call.arguments = a;
        g_Call.argumentCount = n;
      }
    } restore{savedArgs, savedCount};
    Code_Run(self, other, s->m_pCode, result);
    for (int i = 0; i < argc; ++i) RValue_Clear(&args->values[i]);
    return true;
  }
  // A record that preparation did not bind has nothing to call.
  if (!s->m_pFunction || !s->m_pFunction->function) return false;

  // Never hand out more arguments than the block holds.
  int available = args ? args->count : 0;
  if (argc > available) argc = available;
  if (argc < 0) argc = 0;

  struct ArgumentScope {
    RValue* savedArgs = g_Call.arguments;
    int savedCount = g_Call.argumentCount;
    RValue* inlinePointers[kInlineArgs];
    RValue** pointers = inlinePointers;
    ~ArgumentScope() {
      g_Call.arguments = savedArgs;
      g_Call.argumentCount = savedCount;
      if (pointers != inlinePointers) MemFree(pointers);
    }
  } scope;
  g_Call.arguments = args ? args->values : nullptr;
  g_Call.argumentCount = argc;
  if (argc > kInlineArgs) scope.pointers = (RValue**)MemAlloc_CodeMain(sizeof(RValue*) * (size_t)argc);
  for (int i = 0; i < argc; ++i) scope.pointers[i] = &args->values[i];

  reinterpret_cast<PFUNC_KTS>(s->m_pFunction->function)(self, other, result, argc, scope.pointers);
  return true;
}

QXObjectBase* Script_GetStaticStruct(int functionId) {
  if (functionId < SCRIPT_ID_BASE) return nullptr;
  int index = functionId - SCRIPT_ID_BASE;
  if (!g_Scripts.staticStructs) g_Scripts.staticStructs = new ScriptStaticStructCache(8);
  if (QXObjectBase** hit = g_Scripts.staticStructs->Find(index)) return *hit;

  QXObjectBase* found = nullptr;
  if (CScript* s = Script_GetByIndex(index)) {
    if (!s->m_pStaticStruct) s->m_pStaticStruct = Method_NewStaticStruct();
    found = s->m_pStaticStruct;
  } else {
    for (CCode* c = Code_FirstLive(); c; c = c->m_pNext) {
      if (c->m_codeIndex == index) {
        found = c->GetStaticStruct();
        break;
      }
    }
  }
  g_Scripts.staticStructs->Insert(index, found);
  return found;
}
