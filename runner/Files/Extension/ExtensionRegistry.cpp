#include "Files/Extension/ExtensionRegistry.h"

#include <cstring>

#include "Platform/MemoryManager.h"

namespace {
struct Entry {
  const char* package;  // the registering code's texts
  const char* function;  // null for an initialisation entry
  TRoutine routine;
  ExtensionInterfaceInit init;
};

Entry* s_entries = nullptr;
int s_count = 0;
int s_capacity = 0;

bool Same(const char* a, const char* b) {
  if (!a || !b) return a == b;
  return std::strcmp(a, b) == 0;
}

Entry* Find(const char* package, const char* function) {
  if (!package) return nullptr;
  for (int i = 0; i < s_count; ++i) {
    if (Same(s_entries[i].package, package) && Same(s_entries[i].function, function)) return &s_entries[i];
  }
  return nullptr;
}

Entry* Slot(const char* package, const char* function) {
  if (Entry* e = Find(package, function)) return e;
  if (s_count == s_capacity) {
    s_capacity = s_capacity ? 2 * s_capacity : 16;
    s_entries = (Entry*)MemRealloc_CodeMain(s_entries, sizeof(Entry) * (size_t)s_capacity);
  }
  Entry* e = &s_entries[s_count++];
  *e = Entry{package, function, nullptr, nullptr};
  return e;
}
}  // namespace

void ExtensionRegistry_Add(const char* package, const char* function, TRoutine routine) {
  if (!package || !function) return;
  Slot(package, function)->routine = routine;
}

void ExtensionRegistry_AddInitialise(const char* package, ExtensionInterfaceInit init) {
  if (!package) return;
  Slot(package, nullptr)->init = init;
}

TRoutine ExtensionRegistry_Find(const char* package, const char* function) {
  if (!function) return nullptr;
  Entry* e = Find(package, function);
  return e ? e->routine : nullptr;
}

ExtensionInterfaceInit ExtensionRegistry_FindInitialise(const char* package) {
  Entry* e = Find(package, nullptr);
  return e ? e->init : nullptr;
}

void ExtensionRegistry_Clear() {
  MemFree(s_entries);
  s_entries = nullptr;
  s_count = s_capacity = 0;
}
