// The built-in function table.
#include "Files/Code/Function.h"

#include <cstring>

#include "Files/Extension/Extension.h"
#include "Files/Script/Script.h"
#include "Platform/MemoryManager.h"

FunctionTableState g_Functions;

void Function_Register(const char* name, TRoutine fn, int argc, bool /*flag*/) {
  if (g_Functions.count == g_Functions.capacity) {
    // Grows by a fixed step so that positions stay put and the table stays compact.
    g_Functions.capacity += FUNCTION_TABLE_GROWTH;
    g_Functions.entries = (BuiltinFunctionEntry*)MemoryManager_Realloc(
        g_Functions.entries, sizeof(BuiltinFunctionEntry) * (size_t)g_Functions.capacity, "Code_Function", __LINE__);
  }
  BuiltinFunctionEntry& e = g_Functions.entries[g_Functions.count++];
  e.name = name;
  e.fn = fn;
  e.argc = argc;
}

int Function_FindBuiltin(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_Functions.count; ++i) {
    if (std::strcmp(g_Functions.entries[i].name, name) == 0) return i;
  }
  return -1;
}

void Function_Replace(const char* name, TRoutine fn) {
  int i = Function_FindBuiltin(name);
  if (i >= 0) g_Functions.entries[i].fn = fn;
}

bool Function_GetInfo(int index, const char** name, TRoutine* fn, int* argc) {
  if (index < 0 || index >= g_Functions.count) return false;
  const BuiltinFunctionEntry& e = g_Functions.entries[index];
  if (name) *name = e.name;
  if (fn) *fn = e.fn;
  if (argc) *argc = e.argc;
  return true;
}

bool Function_ResolveName(const char* name, int* index) {
  *index = -1;
  if (!name || !*name) return false;
  // Scripts come first, so a script named like a built-in replaces it; extension
  // functions (500000 + id) come next.
  int scriptId = Script_GetIdByName(name);
  if (scriptId >= 0) {
    *index = scriptId;
    return true;
  }
  int extensionId = Extension_FindFunctionIndex(name);
  if (extensionId >= 0) {
    *index = FUNCTION_INDEX_EXTENSION_BASE + extensionId;
    return true;
  }
  *index = Function_FindBuiltin(name);
  return *index >= 0;
}

void Function_FreeTable() {
  MemoryManager_Free(g_Functions.entries);
  g_Functions = FunctionTableState{};
}
