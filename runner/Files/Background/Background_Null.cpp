// Backgrounds until they exist: there are none to free.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Background/Background.h"

[[gnu::weak]] void Background_FreeAll() {}
[[gnu::weak]] void Background_InitTextures() {}
[[gnu::weak]] bool Background_GetTileAnimation(int, int64_t*, int*) { return false; }
[[gnu::weak]] bool Background_GetSize(int, int*, int*) { return false; }
[[gnu::weak]] TPE* Background_GetTPE(int) { return nullptr; }
