// Fonts until they exist: none to free, no shader to find.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Font/Font.h"

[[gnu::weak]] void Font_FreeAll() {}
[[gnu::weak]] void Font_FindSDFShader() {}
