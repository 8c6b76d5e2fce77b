// Layers until they exist: no room has any.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Room/Layer.h"

[[gnu::weak]] void Layer_InitSystem() {}
[[gnu::weak]] bool Layer_Find(int, float*, bool*) { return false; }
[[gnu::weak]] bool Layer_GetIdFromName(const char*, int*) { return false; }
[[gnu::weak]] void Layer_AddInstance(CInstance*, int) {}
[[gnu::weak]] void Layer_RemoveInstance(CInstance*) {}
[[gnu::weak]] void Layer_AddGCRoots(int) {}
