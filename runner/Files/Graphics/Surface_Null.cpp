// Surfaces until they exist: none to free, and no application surface.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Surface.h"

[[gnu::weak]] void GR_Surface_FreeAll() {}
[[gnu::weak]] bool GR_AppSurface_InUse() { return false; }
[[gnu::weak]] bool GR_AppSurface_GetSize(int*, int*) { return false; }
[[gnu::weak]] void GR_AppSurface_Enable() {}
