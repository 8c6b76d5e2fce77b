// Distance-field fonts until their shader lookup exists: nothing to find.
// Weak, so that a test program may link a stand-in of its own.
#include "Files/Font/Font.h"

[[gnu::weak]] void Font_FindSDFShader() {}
