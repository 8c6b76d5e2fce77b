// Surfaces until they exist: none to free, no application surface, none to read or write.
// Weak, so that a test program may link stand-ins of its own.
#include "Files/Graphics/Surface.h"

[[gnu::weak]] void GR_Surface_FreeAll() {}
[[gnu::weak]] bool GR_AppSurface_InUse() { return false; }
[[gnu::weak]] bool GR_AppSurface_GetSize(int*, int*) { return false; }
[[gnu::weak]] void GR_AppSurface_Enable() {}
[[gnu::weak]] bool GR_Surface_Exists(int) { return false; }
[[gnu::weak]] int GR_Surface_Get_Width(int) { return -1; }
[[gnu::weak]] int GR_Surface_Get_Height(int) { return -1; }
[[gnu::weak]] int GR_Surface_Get_Format(int) { return 0; }
[[gnu::weak]] int GR_Surface_Format_Bytes_Per_Pixel(int) { return 4; }
[[gnu::weak]] void* GR_Surface_Get_Texture(int) { return nullptr; }
[[gnu::weak]] void* GR_Texture_Read_Rect(void*, int, int, int, int) { return nullptr; }
[[gnu::weak]] void GR_Texture_Write_Rect(const void*, void*, int, int, int, int) {}
[[gnu::weak]] void SurfaceStack_ForgetCamera(int) {}
