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
  char* name;
  TGetVarRoutine getter;
  TSetVarRoutine setter;
  bool settable;
};

extern BuiltinVariableEntry g_BuiltinVariables[VARIABLE_MAX_BUILTINS];
extern int g_BuiltinVariableCount;
extern int g_InstanceBuiltinVariableCount;

// --- built-in variables ------------------------------------------------------------
void Variable_RegisterBuiltIn(const char* name, TGetVarRoutine getter, TSetVarRoutine setter, bool flag);
int Variable_FindBuiltInIndex(const char* name);
const char* Variable_GetBuiltInName(int index);
bool Variable_GetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* out);
bool Variable_SetBuiltInByIndex(QXObjectBase* self, int index, int arrayIndex, RValue* value);
void Variable_FreeBuiltIns();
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
const char* Variable_GetName(void* context, int id);
int Variable_NameTableCount();
// Puts a name at entry n of the name table (the used count rises to at least n + 1).
void Variable_SetNameAt(int n, const char* name);
// Sizes the compiled-variable list (the name source of old byte-code versions).
void Variable_InitCompiledList(int count);
void Variable_SetCompiledNameAt(int n, const char* name);
// Byte-code version of the loaded game data file; selects the name source.
extern int g_VariableByteCodeVersion;
void Variable_FreeNames();
