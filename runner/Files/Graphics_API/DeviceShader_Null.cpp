// Game shaders until they exist: none to make or release.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics_API/DeviceShader.h"

[[gnu::weak]] void GR_Shaders_RecreateUser() {}
[[gnu::weak]] void GR_Shaders_ReleaseUser() {}
