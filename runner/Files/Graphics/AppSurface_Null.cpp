// The application surface until the room drawer makes one: not in use, no size.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Surface.h"

[[gnu::weak]] bool GR_AppSurface_InUse() { return false; }
[[gnu::weak]] bool GR_AppSurface_GetSize(int*, int*) { return false; }
[[gnu::weak]] void GR_AppSurface_Enable() {}
