// The parts of the resource group whose owners have not landed: their tables find
// nothing and their blocks register nothing.
#include "Files/Function/Function_Resource.h"

[[gnu::weak]] int ShaderAsset_FindByName(const char*) { return -1; }
[[gnu::weak]] const char* ShaderAsset_GetName(int) { return nullptr; }
