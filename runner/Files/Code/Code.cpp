// Code objects, the link registry of the compiled code and the code table.
#include "Files/Code/Code.h"

#include <cstring>
#include <vector>

#include "Files/Code/Console.h"
#include "Files/Code/CallFrame.h"
#include "Files/Code/Error.h"
#include "Files/Code/VM.h"
#include "Files/Debug/Profiler.h"
#include "Platform/MemoryManager.h"

CodeState g_Code;

namespace {
// Each entry is its own block so that code objects may keep pointers to entries
// while more units are registered.
CodeLinkEntry** s_links = nullptr;
int s_linkCount = 0;
int s_linkCapacity = 0;

int Register(const char* name, PFUNC_KTS_ANY function, CodeLinkRef* link) {
  if (s_linkCount == s_linkCapacity) {
    s_linkCapacity = s_linkCapacity ? s_linkCapacity * 2 : 256;
    s_links = (CodeLinkEntry**)MemRealloc_CodeMain(s_links, sizeof(CodeLinkEntry*) * (size_t)s_linkCapacity);
  }
  CodeLinkEntry* e = (CodeLinkEntry*)MemAlloc_CodeMain(sizeof(CodeLinkEntry));
  e->name = name;
  e->function = function;
  e->link = link;
  s_links[s_linkCount] = e;
  return s_linkCount++;
}

bool IsScriptShaped(const char* name) {
  return name && (std::strncmp(name, "kts_Script", 10) == 0 || std::strncmp(name, "kts_GlobalScript", 16) == 0);
}
}  // namespace

// --- link registry --------------------------------------------------------------------

int CodeLink_Register(const char* name, PFUNC_KTS function, CodeLinkRef* link) {
  return Register(name, reinterpret_cast<PFUNC_KTS_ANY>(function), link);
}

int CodeLink_Register(const char* name, PFUNC_KTS_EVENT function, CodeLinkRef* link) {
  return Register(name, reinterpret_cast<PFUNC_KTS_ANY>(function), link);
}

int CodeLink_Count() { return s_linkCount; }

CodeLinkEntry* CodeLink_Get(int codeIndex) {
  if (codeIndex < 0 || codeIndex >= s_linkCount) return nullptr;
  return s_links[codeIndex];
}

namespace {
std::vector<GameLinkVariable> s_linkVariables;
std::vector<GameLinkFunction> s_linkFunctions;
std::vector<GameLinkCode> s_linkCodes;
GameLinkRecord s_linkRecord;
}  // namespace

void CodeLink_Clear() {
  for (int i = 0; i < s_linkCount; ++i) MemFree(s_links[i]);
  MemFree(s_links);
  s_links = nullptr;
  s_linkCount = s_linkCapacity = 0;
  std::vector<GameLinkVariable>().swap(s_linkVariables);
  std::vector<GameLinkFunction>().swap(s_linkFunctions);
  std::vector<GameLinkCode>().swap(s_linkCodes);
  s_linkRecord = GameLinkRecord{};
}

int CodeLink_RegisterVariable(const char* name, int32_t id) {
  s_linkVariables.push_back(GameLinkVariable{name, id});
  return (int)s_linkVariables.size() - 1;
}

int CodeLink_RegisterFunction(const char* name) {
  s_linkFunctions.push_back(GameLinkFunction{name, -1});
  return (int)s_linkFunctions.size() - 1;
}

void CodeLink_SetVariableCounts(int32_t globalCount, int32_t instanceCount) {
  s_linkRecord.globalCount = globalCount;
  s_linkRecord.instanceCount = instanceCount;
}

void CodeLink_SetImage(const uint8_t* image, uint32_t size) {
  s_linkRecord.image = image;
  s_linkRecord.imageSize = size;
}

void CodeLink_SetResolvedHook(void (*hook)(const GameLinkRecord* record)) { s_linkRecord.resolved = hook; }

GameLinkRecord* CodeLink_Record() {
  s_linkCodes.clear();
  for (int i = 0; i < s_linkCount; ++i) {
    CodeLinkEntry* e = s_links[i];
    s_linkCodes.push_back(GameLinkCode{e->name, e->link ? &e->link->id : nullptr});
  }
  GameLinkRecord& r = s_linkRecord;
  r.codeCount = s_linkCount;
  r.codes = s_linkCodes.data();
  r.variables = s_linkVariables.data();
  r.variableCount = (int32_t)s_linkVariables.size();
  r.functions = s_linkFunctions.data();
  r.functionCount = (int32_t)s_linkFunctions.size();
  return &r;
}

// --- byte code ---------------------------------------------------------------------------

VMBuffer::~VMBuffer() {
  FreePrepared();
  if (m_ownsBuffer) MemFree(m_pBuffer);
  m_pBuffer = nullptr;
}

// --- code objects ----------------------------------------------------------------------

CCode::CCode(int codeIndex, int kind) {
  m_codeIndex = codeIndex & 0x7FFFFFFF;
  m_pText = "";
  // The native function when the compiled code has one, else the unit's byte code.
  m_pFunction = CodeLink_Get(m_codeIndex);
  if (m_pFunction && !m_pFunction->function) m_pFunction = nullptr;
  if (m_pFunction) {
    m_pName = m_pFunction->name;
    m_shape = IsScriptShaped(m_pName) ? CODE_SHAPE_SCRIPT : CODE_SHAPE_EVENT;
  } else if (codeIndex >= 0 || codeIndex < -1) {
    Code_LoadByteCode(this, codeIndex);
  }
  m_kind = kind + 1;
  if (codeIndex >= 0) {
    m_pNext = g_Code.firstLive;
    g_Code.firstLive = this;
    ++g_Code.liveCount;
  }
}

CCode::~CCode() {
  if (!m_detached) {
    for (CCode** p = &g_Code.firstLive; *p; p = &(*p)->m_pNext) {
      if (*p == this) {
        *p = m_pNext;
        --g_Code.liveCount;
        break;
      }
    }
  }
  delete m_pVM;
  delete m_pVMDebugInfo;
}

QXObjectBase* CCode::GetStaticStruct() {
  if (!m_pStaticStruct) m_pStaticStruct = Method_NewStaticStruct();
  return m_pStaticStruct;
}

CCode* Code_FirstLive() { return g_Code.firstLive; }
int Code_LiveCount() { return g_Code.liveCount; }


// --- code table ----------------------------------------------------------------------------

int Code_Add(int codeIndex, int kind) {
  // The index comes from the game data file: one the compiled code lacks is refused
  // here rather than run later.
  if (codeIndex != -1 && !CodeLink_Get(codeIndex & 0x7FFFFFFF) && !Code_HasByteCode(codeIndex)) {
    Console_ReleasePrintf("Code_Add: code index %d is outside the compiled code table (%d entries)\n", codeIndex,
                          CodeLink_Count());
    return -1;
  }
  if (g_Code.tableCount + 1 > g_Code.tableCapacity) {
    int capacity = (3 * g_Code.tableCapacity + 1) / 2;
    if (capacity == 0) capacity = CodeLink_Count();
    // Growth from an empty table must still make room for this entry.
    if (capacity < g_Code.tableCount + 1) capacity = g_Code.tableCount + 1;
    CCode** grown = (CCode**)MemRealloc_CodeMain(g_Code.table, sizeof(CCode*) * (size_t)capacity);
    if (!grown) return 0;
    g_Code.table = grown;
    g_Code.tableCapacity = capacity;
  }
  CCode* code = codeIndex != -1 ? new CCode(codeIndex, kind) : nullptr;
  if (code && !code->m_pFunction && !code->m_pVM) {
    // Byte code that failed its checks (the load logged why) is not run.
    delete code;
    return -1;
  }
  g_Code.table[g_Code.tableCount] = code;
  return g_Code.tableCount++;
}

CCode* Code_GetByIndex(int position) {
  if (position < 0 || position >= g_Code.tableCount) return nullptr;
  return g_Code.table[position];
}

int Code_TableCount() { return g_Code.tableCount; }

void Code_FreeTable() {
  for (int i = 0; i < g_Code.tableCount; ++i) delete g_Code.table[i];
  MemFree(g_Code.table);
  g_Code.table = nullptr;
  g_Code.tableCount = g_Code.tableCapacity = 0;
}

void Code_ResetState() {
  Code_FreeTable();
  g_Code.newExecution = true;
}

// --- running -------------------------------------------------------------------------------

bool Code_Run(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result) {
  if (!g_Code.newExecution) return true;
  g_Error.errorSuppressed = false;
  // An empty table entry (a room without creation code) runs nothing.
  if (!code || code->m_kind != 1) return true;
  if (code->m_pFunction && code->m_pFunction->function) {
    if (code->m_shape == CODE_SHAPE_SCRIPT) {
      reinterpret_cast<PFUNC_KTS>(code->m_pFunction->function)(self, other, result, 0, nullptr);
    } else {
      reinterpret_cast<PFUNC_KTS_EVENT>(code->m_pFunction->function)(self, other);
    }
  } else if (code->m_pVM && code->m_pVM->m_size > 0) {
    const bool profiled = g_Profiling;
    if (profiled) Profiler_PushSection(1, (uint32_t)code->m_codeIndex);
    struct Section {
      bool on;
      ~Section() {
        if (on && g_Profiling) Profiler_PopSection();
      }
    } section{profiled};
    VM_ExecCode(code, self, other, result, nullptr, g_Call.argumentCount, g_Call.arguments);
  }
  return true;
}

bool Code_Execute(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result) {
  return Code_Run(self, other, code, result);
}

void Code_RunOrError(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int) {
  if (!Code_Run(self, other, code, result)) {
    RValue_FreeIfCounted(result);
    RValue_InitString(result, "ERROR");
  }
}
