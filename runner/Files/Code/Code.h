#pragma once
// Code objects: units of game code the runner runs by itself (a script asset's
// top-level code, an object event, a time-line moment, a room's or an instance's
// creation code, a global-initialisation code), known by their code index.
//
// Every unit is a native function compiled ahead of time. The compiled code
// registers its units in the link registry, whose position is the code index.
#include <cstdint>

#include "Files/Code/CallFrame.h"

class QXObjectBase;

// --- the link registry of the compiled code -------------------------------------------

// The place through which game code learns a unit's function id.
struct CodeLinkRef {
  const char* name;
  int32_t id;
};

typedef void (*PFUNC_KTS_ANY)();

struct CodeLinkEntry {
  const char* name;        // constant text of the compiled code
  PFUNC_KTS_ANY function;  // a PFUNC_KTS or a PFUNC_KTS_EVENT, chosen by the name
  CodeLinkRef* link;       // may be null
};

// Registers a unit and returns its code index. Names starting "kts_Script" or
// "kts_GlobalScript" are called with the script shape, every other with the event
// shape. Entries keep their address for the life of the registry.
int CodeLink_Register(const char* name, PFUNC_KTS function, CodeLinkRef* link = nullptr);
int CodeLink_Register(const char* name, PFUNC_KTS_EVENT function, CodeLinkRef* link = nullptr);
int CodeLink_Count();
// Null for an index outside the registry.
CodeLinkEntry* CodeLink_Get(int codeIndex);
void CodeLink_Clear();

// --- the compiled code's link record ---------------------------------------------------
// What the load needs of it: the variables and functions the compiled code names
// (resolved at load), its code units and an optional in-memory game data image.
// Counts below 1 mean "take the file's counts".
struct GameLinkVariable {
  const char* name;
  int32_t id;
};
struct GameLinkFunction {
  const char* name;
  int32_t index;
};
struct GameLinkCode {
  const char* name;
  int32_t* functionIndex;  // receives the unit's function index; null when none
};
struct GameLinkRecord {
  const uint8_t* image;  // an in-memory game data file, or null (read it from disk)
  uint32_t imageSize;
  int32_t globalCount;
  int32_t instanceCount;
  int32_t codeCount;
  GameLinkVariable* variables;
  int32_t variableCount;
  GameLinkFunction* functions;
  int32_t functionCount;
  GameLinkCode* codes;  // codeCount entries
  // Compiled code that learns its ids by name rather than carrying them fixed takes
  // them here: called at the end of the load, once every link above is resolved.
  void (*resolved)(const GameLinkRecord* record);
};

// The record of the registered compiled code; its code entries mirror the registry
// (the function index of a unit is written into its link).
GameLinkRecord* CodeLink_Record();
// Variables and functions the compiled code refers to, in link order.
int CodeLink_RegisterVariable(const char* name, int32_t id);
int CodeLink_RegisterFunction(const char* name);
void CodeLink_SetVariableCounts(int32_t globalCount, int32_t instanceCount);
void CodeLink_SetImage(const uint8_t* image, uint32_t size);
// The record's resolved hook (null: none).
void CodeLink_SetResolvedHook(void (*hook)(const GameLinkRecord* record));

// --- byte code --------------------------------------------------------------------------

// The byte code of a unit that has no native function, run by the interpreter (VM.h),
// which owns m_pPrepared.
class VMBuffer {
 public:
  VMBuffer() {}
  virtual ~VMBuffer();
  VMBuffer(const VMBuffer&) = delete;
  VMBuffer& operator=(const VMBuffer&) = delete;
  int32_t m_size = 0;
  int32_t m_numLocals = 0;
  int32_t m_argWord = 0;
  uint8_t* m_pBuffer = nullptr;
  void* m_pPrepared = nullptr;
  bool m_ownsBuffer = false;  // false when the code lies inside the loaded game data file

  // Builds the handler table and the index map unless they exist (or shares those of
  // another buffer over the same code), checking the code on the way: false, with
  // VM_PrepareError() saying why, for an instruction that runs past the end or a
  // jump that lands outside the unit or inside an instruction.
  bool Prepare();
  void FreePrepared();
};

// --- code objects ----------------------------------------------------------------------

constexpr int CODE_SHAPE_EVENT = 0;
constexpr int CODE_SHAPE_SCRIPT = 1;

class CCode {
 public:
  // The loaders pass kind 0 and get kind 1 (code).
  CCode(int codeIndex, int kind);
  ~CCode();
  CCode(const CCode&) = delete;
  CCode& operator=(const CCode&) = delete;

  // The static-variables struct of the unit, made on first request.
  QXObjectBase* GetStaticStruct();

  CCode* m_pNext = nullptr;
  int32_t m_kind = 0;
  const char* m_pText = nullptr;
  VMBuffer* m_pVM = nullptr;
  VMBuffer* m_pVMDebugInfo = nullptr;
  const char* m_pName = nullptr;
  int32_t m_codeIndex = 0;
  CodeLinkEntry* m_pFunction = nullptr;
  bool m_detached = false;  // a detached object is not in the list of live code objects
  int32_t m_shape = 0;      // CODE_SHAPE_*
  int32_t m_numLocals = 0;
  int32_t m_argCount = 0;
  int32_t m_flags = 0;
  QXObjectBase* m_pStaticStruct = nullptr;
};

// The code objects of the game: the table of room and instance creation codes, the
// list of every live code object and the old-execution switch. The link registry
// above is the compiled program's and lives for the process.
struct CodeState {
  CCode** table = nullptr;
  int tableCount = 0;
  int tableCapacity = 0;
  CCode* firstLive = nullptr;  // the live code objects, newest first
  int liveCount = 0;
  bool newExecution = true;  // "-oldexec" clears it: then no code object runs
  bool operator==(const CodeState&) const = default;
};
extern CodeState g_Code;

// The list of live code objects, newest first.
CCode* Code_FirstLive();
int Code_LiveCount();

// Makes the static-variables structs of scripts and code objects. The object layer
// installs its maker; until then no static struct is made.

// --- the code table (room and instance creation codes) --------------------------------

// Byte code of the game data file for a unit without a native function: whether the
// "CODE" chunk has an entry for the index, and the load of it into a code object
// (false, logged, for an entry outside the file or byte code that fails its checks).
bool Code_HasByteCode(int codeIndex);
bool Code_LoadByteCode(CCode* code, int codeIndex);

// Appends a code object for the code index (null for -1) and returns its position;
// -1, and nothing added, for any other index outside the link registry.
int Code_Add(int codeIndex, int kind);
// Null for a position outside 0 .. count - 1.
CCode* Code_GetByIndex(int position);
int Code_TableCount();
// Destroys every code object of the table (game end).
void Code_FreeTable();
// The table freed and the start values back (the live list empties itself as the code
// objects that own code go).
void Code_ResetState();

// Runs a code object with self and other; script-shaped units get no arguments and
// leave their result in result. Always reports success.
bool Code_Run(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result);
bool Code_Execute(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result);
// Runs the code object; when that fails the result becomes the string "ERROR".
void Code_RunOrError(QXObjectBase* self, QXObjectBase* other, CCode* code, RValue* result, int argument);
