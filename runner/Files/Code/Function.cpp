// The built-in function table.
#include "Files/Code/Function.h"

#include <cstring>

#include "Files/Extension/Extension.h"
#include "Files/Script/Script.h"
#include "Platform/MemoryManager.h"

BuiltinFunctionEntry* g_pBuiltinFunctions = nullptr;
int g_BuiltinFunctionCount = 0;
int g_BuiltinFunctionCapacity = 0;

void Function_Register(const char* name, TRoutine fn, int argc, bool /*flag*/) {
  if (g_BuiltinFunctionCount == g_BuiltinFunctionCapacity) {
    // Grows by a fixed step so that positions stay put and the table stays compact.
    g_BuiltinFunctionCapacity += FUNCTION_TABLE_GROWTH;
    g_pBuiltinFunctions = (BuiltinFunctionEntry*)MemoryManager_Realloc(
        g_pBuiltinFunctions, sizeof(BuiltinFunctionEntry) * (size_t)g_BuiltinFunctionCapacity, "Code_Function", __LINE__);
  }
  BuiltinFunctionEntry& e = g_pBuiltinFunctions[g_BuiltinFunctionCount++];
  e.name = name;
  e.fn = fn;
  e.argc = argc;
}

int Function_FindBuiltin(const char* name) {
  if (!name) return -1;
  for (int i = 0; i < g_BuiltinFunctionCount; ++i) {
    if (std::strcmp(g_pBuiltinFunctions[i].name, name) == 0) return i;
  }
  return -1;
}

void Function_Replace(const char* name, TRoutine fn) {
  int i = Function_FindBuiltin(name);
  if (i >= 0) g_pBuiltinFunctions[i].fn = fn;
}

bool Function_GetInfo(int index, const char** name, TRoutine* fn, int* argc) {
  if (index < 0 || index >= g_BuiltinFunctionCount) return false;
  const BuiltinFunctionEntry& e = g_pBuiltinFunctions[index];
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
  MemoryManager_Free(g_pBuiltinFunctions);
  g_pBuiltinFunctions = nullptr;
  g_BuiltinFunctionCount = 0;
  g_BuiltinFunctionCapacity = 0;
}
