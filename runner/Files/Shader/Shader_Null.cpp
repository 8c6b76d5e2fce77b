// No shader records are read from the game data file yet: no name finds one.
// Weak, so that a test program may link a stand-in of its own.
#include "Files/Shader/Shader.h"

[[gnu::weak]] Shader* Shader_FindByName(const char*) { return nullptr; }
