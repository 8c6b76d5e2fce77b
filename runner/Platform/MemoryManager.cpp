// Plain C-heap stand-in, replaced by the pooled memory manager.
#include "Platform/MemoryManager.h"
#include <cstdlib>
#include <cstring>
#include <mutex>
static std::recursive_mutex g_m;
void MemoryManager_Init() {}
bool MemoryManager_PoolsEnabled() { return false; }
void* MemoryManager_Alloc(size_t size, const char*, int, bool zero) { if (!size) return nullptr; return zero ? calloc(1,size) : malloc(size); }
void* MemoryManager_Realloc(void* p, size_t size, const char*, int) { return realloc(p, size); }
void MemoryManager_Free(void* p) { free(p); }
void MemoryManager_Lock() { g_m.lock(); }
void MemoryManager_Unlock() { g_m.unlock(); }
void* ObjectSlotPool_Alloc() { return malloc(16); }
void ObjectSlotPool_Free(void* s) { free(s); }
void* MemoryManager_AllocBlock(size_t size, const char* f, int l, bool zero) { return MemoryManager_Alloc(size, f, l, zero); }
void* MemoryManager_Calloc(size_t count, size_t size) { return calloc(count, size); }
char* MemoryManager_StrDup(const char* text) { return text ? strdup(text) : nullptr; }
