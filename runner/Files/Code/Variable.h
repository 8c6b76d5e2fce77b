#pragma once
// Variable identifiers: 0..499 built-in variables (per-instance ones first),
// 100000 + n script variables named in the script-variable name table, -1 none.
#include <cstdint>

#include "Files/Code/RValue.h"

class QXObjectBase;

constexpr int VARIABLE_SCRIPT_BASE = 100000;
constexpr int VARIABLE_BUILTIN_LIMIT = 10000;  // below this an id counts as a built-in index
constexpr int VARIABLE_MAX_BUILTINS = 500;

typedef bool (*TGetVarRoutine)(QXObjectBase* self, int arrayIndex, RValue* out);
typedef bool (*TSetVarRoutine)(QXObjectBase* self, int arrayIndex, RValue* value);

struct BuiltinVariableEntry {
  char* name = nullptr;
  TGetVarRoutine getter = nullptr;
  TSetVarRoutine setter = nullptr;
  bool settable = false;
  bool operator==(const BuiltinVariableEntry&) const = default;
};

// A growable list of owned name copies; null entries are free slots.
struct VariableNameList {
  char** items = nullptr;
  int count = 0;
  int capacity = 0;
  void Reserve(int n);
  void Free();
  int Append(const char* name);
  // Stores within the sized table only: n comes from the game data file.
  bool SetAt(int n, const char* name);
  int IndexOf(const char* name) const;
  bool operator==(const VariableNameList&) const = default;
};
struct VariableNameMap;
struct CodeLocalsEntry;

// The built-in variable table and the name tables of the game's variables.
struct VariableState {
  BuiltinVariableEntry builtins[VARIABLE_MAX_BUILTINS] = {};
  int builtinCount = 0;
  int instanceBuiltinCount = 0;  // the per-instance ones come first
  VariableNameMap* builtinNames = nullptr;
  // Byte-code version of the loaded game data file; selects the name source.
  int byteCodeVersion = 17;
  int globalCount = 0;  // slots 0 .. count-1 of the global struct
  VariableNameMap* scriptNames = nullptr;
  VariableNameList nameTable;      // script variable n = entry n
  VariableNameList globalNames;    // globals in link order
  VariableNameList compiledNames;  // name source of old byte-code versions
  uint8_t* globalMarks = nullptr;
  int globalMarkCount = 0;
  // The local-variable names of the code entries.
  CodeLocalsEntry* locals = nullptr;
  int localsCount = 0;
  bool operator==(const VariableState&) const = default;
};
extern VariableState g_Variables;
// Frees every table: the start values.
void Variable_ResetState();

// --- built-in variables ------------------------------------------------------------
void Variable_RegisterBuiltIn(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool flag);
int Variable_FindBuiltInIndex(const char* name);
const char* Variable_GetBuiltInName(int index);
bool Variable_GetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* out);
bool Variable_SetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* value);
void Variable_FreeBuiltIns();
// Shows the text of a refused registration (the 501st built-in); the runner's message
// box by default, replaceable in tests.
typedef void (*VariableMessageBoxHook)(const char* text);
void Variable_SetMessageBoxHook(VariableMessageBoxHook hook);
// Marks the end of the per-instance group: every variable registered so far is per instance.
void Variable_BeginGlobalBuiltIns();

// --- script variable names ------------------------------------------------------------
void Variable_InitNames(int globalCount, int nameCapacity);
bool Variable_NamesExist();
int Variable_IdForName(const char* name);
// Appends to the global-name list (globals of the link record, in link order).
void Variable_AppendGlobalName(const char* name);
int Variable_GetOrAddId(const char* name);
int Variable_FindAnyId(const char* name);
int Variable_FindIdByName(const char* name);
int Variable_FindId(void* context, const char* name);
void Variable_AddName(const char* name, int id);
int Variable_FindIdOfKind(const char* name, int kind);
// The name of an identifier: a built-in's name, a script variable's from the name
// table or the map, else "<unknown ...>"; null for a free slot of the name table.
const char* Variable_GetName(void* context, int id);
int Variable_NameTableCount();
// Puts a name at entry n of the name table (the used count rises to at least n + 1).
// False, and nothing stored, when n is outside the table the loader sized.
bool Variable_SetNameAt(int n, const char* name);
// Sizes the compiled-variable list (the name source of old byte-code versions).
void Variable_InitCompiledList(int count);
// False, and nothing stored, when n is outside the list's size.
bool Variable_SetCompiledNameAt(int n, const char* name);
void Variable_FreeNames();

// --- global-variable marks ------------------------------------------------------------
constexpr int VARIABLE_GLOBAL_MARK_COUNT = 10000;
// Makes the marks, all clear (once the game data is loaded).
void Variable_Global_Init();
// The mark of a script variable id; 0 for any id outside the marks.
int Variable_IsGlobalMarked(int id);
// The number of global variables of the loaded game (slots 0 .. count-1 of the global struct).
int Variable_GlobalCount();

// The globals block of a saved game: the global count, each global's value, the marks.
class IBuffer;
void SaveState_WriteGlobals(IBuffer* buffer);
bool SaveState_ReadGlobals(IBuffer* buffer);

// --- local-variable names of the code entries ----------------------------------------------
struct CodeLocalsEntry {
  char* codeName;  // null when the file names none
  uint32_t localCount;
  char** localNames;  // localCount names; an entry is null when the file names none
};
// Builds the table from the locals block of the code-function chunk. Name offsets
// count from the start of the file image. False (and an empty table) when the block
// or a name lies outside the image.
bool Code_LoadLocalNames(const uint8_t* block, uint32_t blockSize, const uint8_t* image, uint32_t imageSize);
int Code_LocalsCount();
const CodeLocalsEntry* Code_GetLocals(int index);
void Code_FreeLocalNames();
