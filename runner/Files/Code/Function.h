#pragma once
// The built-in function table: every engine function that scripts can call, in
// registration order. Call indices: 0..count-1 built-ins, 100000 + n scripts,
// 500000 + n extension functions, -1 unresolved.
#include <cstdint>

#include "Files/Code/CallFrame.h"

constexpr int FUNCTION_INDEX_SCRIPT_BASE = 100000;
constexpr int FUNCTION_INDEX_EXTENSION_BASE = 500000;
constexpr int FUNCTION_TABLE_GROWTH = 500;

struct BuiltinFunctionEntry {
  const char* name;  // owned by the registering code
  TRoutine fn;
  int32_t argc;  // -1: any number
};

// The built-in function table, filled at start-up in a fixed order: table positions
// are the built-ins' call indices.
struct FunctionTableState {
  BuiltinFunctionEntry* entries = nullptr;
  int count = 0;
  int capacity = 0;
  bool operator==(const FunctionTableState&) const = default;
};
extern FunctionTableState g_Functions;

void Function_Register(const char* name, TRoutine fn, int argc, bool flag);
void Function_Replace(const char* name, TRoutine fn);
// First table position whose name matches byte for byte, -1 when none.
int Function_FindBuiltin(const char* name);
bool Function_GetInfo(int index, const char** name, TRoutine* fn, int* argc);
// Scripts first, then extension functions, then the built-in table.
bool Function_ResolveName(const char* name, int* index);
void Function_FreeTable();

